// Opens layer files with the globe's readers beside a plain shapelib loop and GDAL's ogrinfo:
// the first open (scan and cache), the reopen from the cache, and the peak memory of indexing
// at two object-cache capacities, on the countries and a large file made from them.
// Usage: orb_layer_bench [repetitions]   (orb_layer_bench --index FILE KB: one indexing run)

#include "Orb4.h"
#include "OrbMIFMapper.h"
#include "OrbSHPMapper.h"
#include "interleave.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <shapefil.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool Run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Opens a file with its reader on a globe, makes no object beyond the scan's, closes it.
void OpenLayer(const QString &file, int32_t capacityKB = 10240)
{
    TOrb4 globe;
    globe.MetaDataLocation = TSaveMetaDataLocation::smdWithDataFile;
    globe.CacheCapacity = capacityKB;
    TOrbFileReader *reader = file.endsWith(QLatin1String(".mif")) ? static_cast<TOrbFileReader *>(new TOrbMIFReader(&globe))
                                                                    : new TOrbSHPReader(&globe);
    (new TOrbLayer(&globe))->SetObjectSource(reader);
    reader->SetFileName(file);
    reader->Open();
    if (reader->Count() <= 0)
        std::fprintf(stderr, "%s: nothing read\n", qPrintable(file));
}

// Every record through shapelib, as a program without the globe would read them.
void ShapelibLoop(const QString &file)
{
    SHPHandle h = SHPOpen(QFile::encodeName(file).constData(), "rb");
    if (!h)
        return;
    int count = 0;
    SHPGetInfo(h, &count, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i)
        if (SHPObject *o = SHPReadObject(h, i))
            SHPDestroyObject(o);
    SHPClose(h);
}

long PeakKB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void Compare(const char *title, const QString &file, int reps)
{
    const QString cache = file + QStringLiteral(".md");
    const bool shp = file.endsWith(QLatin1String(".shp"));
    std::vector<BenchSide> sides = {
        {"first open (scan, cache)", [&] {
             QFile::remove(cache);
             OpenLayer(file);
         }},
        {"reopen from the cache", [&] {
             // The first side removes it; made again here when this side runs first.
             if (!QFile::exists(cache))
                 OpenLayer(file);
             OpenLayer(file);
         }},
        {"ogrinfo -al -q", [&] { Run(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-q"), file}); }},
    };
    if (shp)
        sides.insert(sides.begin() + 2, BenchSide{"shapelib loop", [&] { ShapelibLoop(file); }});
    bench_interleave(sides, reps, 1);
    std::printf("%s (%.1f MB): opens per second, min - median; ratio = first side / this side\n", title,
                QFileInfo(file).size() / 1e6);
    bench_report(sides, 1, 1, "/s");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QLatin1String(argv[1]) == QLatin1String("--index")) {
        const QString file = QString::fromLocal8Bit(argv[2]);
        QFile::remove(file + QStringLiteral(".md"));
        const long before = PeakKB();
        OpenLayer(file, std::atoi(argv[3]));
        std::printf("%ld %ld\n", before, PeakKB());
        return 0;
    }
    const int reps = argc > 1 ? std::atoi(argv[1]) : 5;
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty()) {
        std::fprintf(stderr, "needs GDAL's ogr2ogr and ogrinfo (Debian gdal-bin)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString countries = dir.filePath(QStringLiteral("countries.shp")), big = dir.filePath(QStringLiteral("big.shp"));
    const QString source = QStringLiteral(KX_NATURALEARTH_DIR "/naturalearth_lowres.shp");
    // The countries with a point every 0.001 degree along every border.
    if (!Run(QStringLiteral("ogr2ogr"), {countries, source}) ||
        !Run(QStringLiteral("ogr2ogr"), {QStringLiteral("-segmentize"), QStringLiteral("0.001"), big, source})) {
        std::fprintf(stderr, "ogr2ogr failed\n");
        return 1;
    }
    for (const QString &shp : {countries, big}) {
        QString mif = shp;
        mif.replace(QLatin1String(".shp"), QLatin1String(".mif"));
        Run(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-dsco"),
                                        QStringLiteral("FORMAT=MIF"), QStringLiteral("-lco"), QStringLiteral("ENCODING=CP1252"), mif, shp});
    }
    std::printf("load %s, %d interleaved repetitions\n", bench_loadAverage().c_str(), reps);
    Compare("countries SHP", countries, reps);
    Compare("countries MIF", dir.filePath(QStringLiteral("countries.mif")), reps);
    Compare("large SHP", big, reps);
    Compare("large MIF", dir.filePath(QStringLiteral("big.mif")), std::max(1, reps / 2));

    // Peak resident memory of a process that indexes the large file, per cache capacity.
    std::printf("peak RSS while indexing (a process of its own each; MB before - after opening)\n");
    for (const char *kb : {"1024", "10240"})
        for (const QString &file : {big, dir.filePath(QStringLiteral("big.mif"))}) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--index"), file, QLatin1String(kb)});
            p.waitForFinished(600000);
            const QStringList kbs = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
            std::printf("  %-5s CacheCapacity %5s KB: %6.1f - %6.1f MB\n", qPrintable(QFileInfo(file).suffix()), kb,
                        kbs.value(0).toDouble() / 1024, kbs.value(1).toDouble() / 1024);
        }
    return 0;
}
