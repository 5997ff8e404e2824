// The one-argument message patterns of the language tables ("%s", "%d").
#pragma once

#include <QString>

// The first "%s" of the pattern becomes the text; the rest stays as written.
QString FormatText(const QString &pattern, const QString &text);
// The first "%d" of the pattern becomes the decimal number.
QString FormatNumber(const QString &pattern, qint64 number);
// The language table's text, or the English default.
QString LangText(const QString &section, const QString &ident, const QString &key, const QString &def);
// A message of the table's "Messages" section ("<key>.Caption"), or the English default.
QString MessageText(const QString &key, const QString &def);
