// Placing one argument into a message pattern of the language tables, and the
// table lookup that every service form uses.
#include "uFormat.h"

#include "uLanguageTransform.h"

namespace {

QString replaceFirst(QString pattern, const QString &marker, const QString &value)
{
    const qsizetype at = pattern.indexOf(marker);
    if (at >= 0)
        pattern.replace(at, marker.size(), value);
    return pattern;
}

} // namespace

QString FormatText(const QString &pattern, const QString &text)
{
    return replaceFirst(pattern, QStringLiteral("%s"), text);
}

QString FormatNumber(const QString &pattern, qint64 number)
{
    return replaceFirst(pattern, QStringLiteral("%d"), QString::number(number));
}

QString LangText(const QString &section, const QString &ident, const QString &key, const QString &def)
{
    return TLanguageTransformManager::TransformManager().TransformSingleString(section, ident, key, def);
}

QString MessageText(const QString &key, const QString &def)
{
    return LangText(QStringLiteral("Messages"), key, QStringLiteral("Caption"), def);
}
