// The table of language code forms: one row per kind, one column per desktop language.
// Matching is exact: the caller upper-cases the command line's code.
#include "uLanguageForms.h"

#include <array>

// Finds the code's column in codes, then reads that column of the kind's row: kind 3 with "SWE" is
// column 9, giving "SVE".
QString LanguageCodeForm(int kind, const QString &code)
{
    // This order fixes the columns of every row below; a new language needs the same position in
    // each, and a larger TRow.
    static const char *const codes[] = {"UK", "US", "AUS", "DEU", "FRA", "ITA", "ESN", "NLD", "DAN", "SWE"};
    using TRow = std::array<const char *, 10>;
    static const TRow k1 = {"UK", "ENG", "AUS", "DEU", "FRA", "ITA", "ESN", "NLD", "DAN", "SWE"};
    static const TRow k2 = {"UK", "US", "AUS", "DEU", "FRA", "ITA", "ESN", "NLD", "DAN", "SWE"};
    static const TRow k3 = {"UK", "US", "AU", "DEU", "FRA", "ITA", "ESN", "NLD", "DAN", "SVE"};
    static const TRow k4 = {"UK", "US", "AUS", "DEU", "FRA", "ITA", "ESN", "NLD", "DAN", "SVE"};
    static const TRow k7 = {"ENU", "ENU", "ENU", "DEU", "FRA", "ITA", "ESN", "NLD", "DAN", "SWE"};
    static const TRow k8 = {"UK_english", "US_english", "AUS_english", "Deutsch", "Francais",
                            "Italiano",   "Espanol",    "Nederlands",  "Dansk",   "Svenska"};
    static const TRow k10 = {"UK", "US", "UK", "DEU", "FRA", "ITA", "ESN", "NLD", "DAN", "SWE"};
    // Indexed by kind itself, so slot 0 is only a filler; kinds 4, 5, 6, 9 and 13 share k4.
    static const TRow *const rows[14] = {nullptr, &k1, &k2, &k3, &k4, &k4, &k4, &k7, &k8, &k4, &k10, &k10, &k10, &k4};
    // Keeps the lookup off the null slot 0 and inside the 14 entries.
    if (kind < 1 || kind > 13)
        return {};
    for (size_t i = 0; i < std::size(codes); ++i)
        if (code == QLatin1String(codes[i]))
            return QString::fromLatin1((*rows[kind])[i]);
    return {};
}
