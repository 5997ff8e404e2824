// The language code of the command line spelled the way each consumer wants it: files
// beside the program, child programs, manuals and help pages each name a kind.
#pragma once

#include <QString>

// The form of kind 1..13 of an upper-case code; empty for an unknown kind or code.
QString LanguageCodeForm(int kind, const QString &code);
