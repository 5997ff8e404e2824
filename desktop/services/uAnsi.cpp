// Windows-1252 conversion through Qt's ICU-backed converters; a Latin-1 fallback keeps
// a build without ICU working for the plain ASCII the files mostly hold.
#include "uAnsi.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char *const kAnsiCodePage = "windows-1252";

} // namespace

QString AnsiToString(const QByteArray &bytes)
{
    QStringDecoder decoder(kAnsiCodePage);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray StringToAnsi(const QString &text)
{
    QStringEncoder encoder(kAnsiCodePage);
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}
