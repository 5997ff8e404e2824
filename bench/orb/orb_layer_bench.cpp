// Opens layer files with the globe's readers beside a plain shapelib loop and GDAL's ogrinfo:
// the first open (scan and cache), the reopen from the cache, and the peak memory of indexing
// at two object-cache capacities, on the countries and a large file made from them.
// Usage: orb_layer_bench [repetitions]   (--index FILE KB: one indexing run; --shots DIR: the
// countries through the shape-file and MIF readers on Mercator, as pictures)

#include "Orb4.h"
#include "OrbUtils.h"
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

#include <cstdio>
#include <cstdlib>

namespace {

bool Run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One globe for every open: a new one would allocate its screen point lists each time.
TOrb4 &Globe()
{
    static TOrb4 *globe = new TOrb4;
    return *globe;
}

// Opens a file with its reader on the globe, makes no object beyond the scan's, closes it.
void OpenLayer(const QString &file, int32_t capacityKB = 10240)
{
    TOrb4 &globe = Globe();
    globe.MetaDataLocation = TSaveMetaDataLocation::smdWithDataFile;
    globe.CacheCapacity = capacityKB;
    TOrbFileReader *reader = file.endsWith(QLatin1String(".mif")) ? static_cast<TOrbFileReader *>(new TOrbMIFReader(&globe))
                                                                    : new TOrbSHPReader(&globe);
    (new TOrbLayer(&globe))->SetObjectSource(reader);
    reader->SetFileName(file);
    reader->Open();
    if (reader->Count() <= 0)
        std::fprintf(stderr, "%s: nothing read\n", qPrintable(file));
    globe.LayerStore()->Clear();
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

// The process's peak resident memory in KB (VmHWM: unlike the rusage figure, it does not
// carry the parent's peak across the exec).
long PeakKB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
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

// The countries through one reader on Mercator, titled by name, saved as a picture.
void Shoot(const QString &file, int32_t titleColumn, const QString &picture)
{
    TOrb4 globe;
    globe.SetScrollBars(TScrollStyle::ssNone);
    globe.resize(1024, 700);
    globe.Color = 0x301000;
    globe.SetSurfaceColor(0x905020);
    globe.MetaDataLocation = TSaveMetaDataLocation::smdDiscard;
    globe.show();
    QCoreApplication::processEvents();
    const int index = AddLayerFromFile(globe, file);
    if (index < 0)
        return;
    TOrbObjectSource *source = globe.LayerStore()->GetLayer(index)->ObjectSource();
    if (auto *shp = dynamic_cast<TOrbSHPReader *>(source))
        shp->SetTitleColumn(titleColumn);
    if (auto *mif = dynamic_cast<TOrbMIFReader *>(source))
        mif->SetTitleColumn(titleColumn);
    globe.LayerStore()->GetLayer(index)->SetShowTitles(true);
    TOrbProjection &p = *globe.Projection();
    p.SetProjectionClass(QStringLiteral("TMercatorPrj"));
    p.SetScaleFactor(0);
    globe.GraticuleDrawMode = TGraticuleDraw::gdBehind;
    globe.RenderPicture();
    globe.grab().save(picture);
    std::printf("%s: %d objects\n", qPrintable(picture), source->Count());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QLatin1String(argv[1]) == QLatin1String("--reopen")) {
        for (int i = std::atoi(argv[3]); i > 0; --i)
            OpenLayer(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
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
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--shots")) {
        const QString shp = dir.filePath(QStringLiteral("countries.shp")), mif = dir.filePath(QStringLiteral("countries.mif"));
        Run(QStringLiteral("ogr2ogr"), {shp, QStringLiteral(KX_NATURALEARTH_DIR "/naturalearth_lowres.shp")});
        Run(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-dsco"), QStringLiteral("FORMAT=MIF"),
                                        QStringLiteral("-lco"), QStringLiteral("ENCODING=CP1252"), mif, shp});
        const QString out = QString::fromLocal8Bit(argv[2]);
        Shoot(shp, 2, out + QStringLiteral("/countries-shp-mercator.png"));
        Shoot(mif, 2, out + QStringLiteral("/countries-mif-mercator.png"));
        return 0;
    }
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
