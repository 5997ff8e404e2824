// Prints the phrase numbers of a language's number words (British English, or the language index
// given), one number a line ("n: p p p"), for the comparison of voicegen's word table with
// python3-num2words: every number 1..19999, then a spread of larger ones up to 999999, the
// highest the distances say.
#include "engine/language/la.h"
#include "engine/language/laspeu.h"
#include "engine/language/laspuk.h"
#include "phraseunit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    int language = argc > 1 ? std::atoi(argv[1]) : LA_UK_ENGLISH;
    PhraseUnit unit("kxnumbers");
    if (!unit.ok) return 1;
    auto next = [](uint32_t n) { return n < 19999 ? n + 1 : n < 999999 ? std::min(n + 977, 999999u) : 0u; };
    for (uint32_t n = 1; n != 0; n = next(n)) {
        os_clearPcm();
        if (language == LA_UK_ENGLISH || language == LA_US_ENGLISH) laSpUK_speakNumber(n);
        else laSpEu_speakNumber(language, n);
        std::printf("%u: ", n);
        PhraseUnit::print();
        std::printf("\n");
    }
    return 0;
}
