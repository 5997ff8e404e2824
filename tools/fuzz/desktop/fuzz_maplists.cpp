// Any bytes as a medium's curmaps.ini and the CD's MapInfo.ini (split at the byte 0x01): every
// list value read back from its comma form and written again, and every zone the catalogue
// names read as the download reads it. A written list of names must read back to the same names.
#include "uIniFile.h"
#include "uMapLists.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

QString writeText(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_maplists";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\x01');
    const QString curmaps = writeText(dir, "curmaps.ini", split < 0 ? input : input.left(split));
    const QString catalogue = writeText(dir, "MapInfo.ini", split < 0 ? QByteArray() : input.mid(split + 1));

    const TIniFile lists(curmaps);
    for (const QString &section : lists.ReadSections())
        for (int c = 0; c < dcCount; ++c) {
            QStringList items = FromCommaText(lists.ReadString(section, DownloadCategoryName(c), QString()));
            items.removeAll(QString()); // written unquoted, an empty name is no item
            const QString written = CommaText(items);
            if (FromCommaText(written) != items)
                std::abort(); // a list the desktop writes must read back whole
        }

    const TIniFile control(catalogue);
    for (const QString &section : control.ReadSections()) {
        if (!section.startsWith(QLatin1String("area"), Qt::CaseInsensitive))
            continue;
        TDownloadZone zone;
        if (ReadDownloadZone(catalogue, section.mid(4).toInt(), zone)) {
            TIniFile out(dir.filePath(QStringLiteral("out.ini")));
            zone.Files[dcMaps] = FromCommaText(zone.Points);
            WriteCurmapsSection(out, zone);
            WriteDCASection(out, zone);
            (void)ZoneSizeText(int64_t(zone.Points.size()) << 20);
            (void)CategoryTooLongForUnit(zone, zone.Files);
        }
    }
    return 0;
}
