// File-name masks as Windows reads them: "*" and "?" without regard to case, "*.*"
// matches every name (also one without an extension) and a final ".*" may match nothing.
#pragma once

#include <QString>

bool MatchesFileMask(const QString &mask, const QString &name);
