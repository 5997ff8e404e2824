#include "uAboutText.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The version text, or a null text when the file has none.
QString versionOf(const QString &folder, const QString &fileName)
{
    QString name = fileName;
    // "Hestren.dll" is looked up as "libhestren.so.version", in lower case; "Spotforge.exe" keeps
    // its name and case and becomes "Spotforge.exe.version".
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name = QStringLiteral("lib") + name.left(name.size() - 4).toLower() + QStringLiteral(".so");
    QFile f(folder + QLatin1Char('/') + name + QStringLiteral(".version"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    // Only the first line counts, and no more than 64 bytes of it.
    return QString::fromLatin1(f.readLine(64)).trimmed();
}

} // namespace

QString GetFileVersion(const QString &folder, const QString &fileName)
{
    const QString version = versionOf(folder, fileName);
    return version.isNull() ? QStringLiteral("Unknown") : version;
}

QString AboutText(const TAboutInfo &i)
{
    QStringList lines = i.CopyRight;
    const int t = i.ProductType;
    if (t == 1) lines << QStringLiteral("Pocket PC");
    else if (t == 2) lines << QStringLiteral("Palm");
    else if (t >= 3 && t <= 5) lines << QStringLiteral("Wyv") + i.DeviceModel;
    else if (t == 6) lines << i.DeviceModel;
    lines << QString();
    // the word for a missing version is the language's, not always English
    auto version = [&](const QString &file) {
        const QString v = versionOf(i.ProgramFolder, file);
        // The "v" goes before a found version only; UnknownVersion is shown exactly as the caller
        // gave it.
        return v.isNull() ? i.UnknownVersion : QStringLiteral("v") + v;
    };
    lines << (t == 6 ? QStringLiteral("RDQ-71 Desktop:\t\t") : QStringLiteral("Trailon Desktop:\t\t")) +
                 version(i.ProgramFile);
    lines << QStringLiteral("Desktop Lang:\t\tv") + i.LanguageVersion;
    lines << QStringLiteral("POI Compiler:\t\t") + version(QStringLiteral("Spotforge.exe"));
    lines << QStringLiteral("POI Editor:\t\t") + version(QStringLiteral("Spotwright.exe"));
    lines << QStringLiteral("Basemap:\t\t\t") + version(QStringLiteral("Rootcast.exe"));
    // A type outside 1 to 6, such as the default 0, gets no line here.
    if (t == 1 || t == 5) lines << QStringLiteral("Hestren.dll:\t\t") + version(QStringLiteral("Hestren.dll"));
    else if (t == 2) lines << QStringLiteral("Doralin.dll:\t") + version(QStringLiteral("Doralin.dll"));
    else if (t == 3 || t == 4 || t == 6)
        lines << QStringLiteral("Pellador.dll:\t\t") + version(QStringLiteral("Pellador.dll"));
    lines << QStringLiteral("Ostrabel.dll:\t\t") + version(QStringLiteral("ostrabel.dll"));
    lines << QString();
    if (!i.InstalledAppVersion.isEmpty())
        lines << (t == 6 ? QStringLiteral("RDQ-71:\t\t\tv") : QStringLiteral("Trailon:\t\t\tv")) +
                     i.InstalledAppVersion;
    // "00.00.0000" stands for no version to show, so it adds no line.
    if (t >= 3 && t <= 6 && i.BootLoaderVersion != QLatin1String("00.00.0000"))
        lines << QStringLiteral("Bootloader:\t\tv") + i.BootLoaderVersion;
    return lines.join(QLatin1Char('\n'));
}
