// Windows file-name masks for listings of PC cards and folders, where Qt's own wildcards
// would drop names without an extension from "*.*".
#include "uFileMask.h"

namespace {

// Plain wildcard match, iterative with one back-track point for the last "*".
bool globMatches(const QString &mask, const QString &name)
{
    qsizetype m = 0, n = 0, star = -1, back = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            star = m++;
            back = n;
        } else if (star >= 0) {
            m = star + 1;
            n = ++back;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

} // namespace

bool MatchesFileMask(const QString &mask, const QString &name)
{
    if (mask.isEmpty() || mask == QLatin1String("*") || mask == QLatin1String("*.*"))
        return true;
    if (globMatches(mask, name))
        return true;
    // "name.*" also finds "name"; "*." finds the names without an extension
    if (mask.endsWith(QLatin1String(".*")))
        return !name.contains(QLatin1Char('.')) && globMatches(mask.chopped(2), name);
    if (mask.endsWith(QLatin1Char('.')))
        return !name.contains(QLatin1Char('.')) && globMatches(mask.chopped(1), name);
    return false;
}
