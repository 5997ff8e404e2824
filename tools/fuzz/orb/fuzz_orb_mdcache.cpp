// libFuzzer harness: bytes as the metadata cache beside a small fixed data file of each reader
// (the first byte picks shape file, interchange file or layer file); whatever the cache says,
// the layer opens from it or from a scan, and every object is made and drawn.

#include "OrbLYRMapper.h"
#include "OrbMIFMapper.h"
#include "OrbSHPMapper.h"
#include "OrbStreams.h"
#include "fuzzorb.h"

#include <QDateTime>

namespace {

void Age(const QString &name)
{
    QFile f(name);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime);
}

// The three data files, written once with an old date so that every cache is fresh.
QString DataFile(int kind)
{
    static const QStringList files = [] {
        const QString dir = fuzzorb_folder("mdcache");
        for (const char *part : {"shp", "shx", "dbf"})
            QFile::copy(QStringLiteral(ORB_FUZZ_DATA "/naturalearth_cities.") + QLatin1String(part), dir + QStringLiteral("/d.") + QLatin1String(part));
        const QByteArray mif = "Version 300\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\nColumns 1\n  name Char(9)\nData\n"
                               "Point 10 50\n    Symbol (35,0,12)\nRegion 1\n 3\n0 0\n1 0\n0 1\n    Pen (1,2,0)\n    Brush (2,255,0)\n"
                               "Pline Multiple 2\n 2\n0 0\n1 1\n 2\n2 2\n3 3\nText \"t\"\n 0 0 1 1\n";
        fuzzorb_write(dir + QStringLiteral("/d.mif"), reinterpret_cast<const uint8_t *>(mif.constData()), size_t(mif.size()));
        fuzzorb_write(dir + QStringLiteral("/d.mid"), reinterpret_cast<const uint8_t *>("\"a\"\n\"b\"\n\"c\"\n\"d\"\n"), 16);
        TOrbStreamWriter w;
        OrbStreamVersion = OrbCurrentStreamVersion;
        w.WriteWord(OrbCurrentStreamVersion);
        w.WriteOrbRect({0, 0, 10, 10});
        w.WriteInteger(3);
        w.WriteShortString(QStringLiteral("TGeoDataObject"));
        for (int n = 0; n < 3; ++n) {
            TGeoDataObject o;
            for (int k = 0; k < 3; ++k)
                o.Chains().GetChain(0)->Add(DegreesToPoint(n + k % 2, k / 2));
            o.WriteToStream(w);
        }
        w.WriteInteger(0);
        fuzzorb_write(dir + QStringLiteral("/d.lyr"), reinterpret_cast<const uint8_t *>(w.Bytes().constData()), size_t(w.Bytes().size()));
        for (const char *part : {"shp", "shx", "dbf", "mif", "mid", "lyr"})
            Age(dir + QStringLiteral("/d.") + QLatin1String(part));
        return QStringList{dir + QStringLiteral("/d.shp"), dir + QStringLiteral("/d.mif"), dir + QStringLiteral("/d.lyr")};
    }();
    return files[kind];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzorb_start("fuzz_orb_mdcache");
    if (size < 1)
        return 0;
    const int kind = data[0] % 3;
    const QString file = DataFile(kind);
    fuzzorb_write(file + QStringLiteral(".md"), data + 1, size - 1);
    TOrb4 &globe = fuzzorb_globe();
    const fuzzorb_cleanup cleanup;
    globe.MetaDataLocation = TSaveMetaDataLocation::smdWithDataFile;
    TOrbFileReader *reader = nullptr;
    if (kind == 0)
        reader = new TOrbSHPReader(&globe);
    else if (kind == 1)
        reader = new TOrbMIFReader(&globe);
    else
        reader = new TOrbLYRReader(&globe);
    fuzzorb_open(reader, file);
    return 0;
}
