// Layer files on a globe: each reader chosen by the file's extension, environment files that
// name shape, interchange and layer files, a store whose file has gone, and the object cache
// while a large file is indexed.

#include "Orb4.h"
#include "OrbLYRMapper.h"
#include "OrbMIFMapper.h"
#include "OrbPresenters.h"
#include "OrbSHPMapper.h"
#include "OrbStreams.h"
#include "OrbUtils.h"
#include "OrbXML.h"
#include "gdal.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The assertions leave only this helper, so a failed write is recorded and the calling test
// carries on. The file is closed when f goes out of scope, so its bytes are on disk before a
// reader opens it.
void Write(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A layer file of two triangles.
QByteArray LayerFile()
{
    TOrbStreamWriter w;
    // The same version goes into the shared OrbStreamVersion and into the file's first word, so
    // the objects and the header cannot disagree.
    OrbStreamVersion = OrbCurrentStreamVersion;
    w.WriteWord(OrbCurrentStreamVersion);
    w.WriteOrbRect({0, 0, 10, 10});
    // The count has to match the passes of the loop below, and the class name is written once
    // ahead of both objects, not before each.
    w.WriteInteger(2);
    w.WriteShortString(QStringLiteral("TGeoDataObject"));
    for (int n = 0; n < 2; ++n) {
        TGeoDataObject o;
        // n moves the triangle one degree east: the first has corners (0,0), (1,0), (0,1), the
        // second (1,0), (2,0), (1,1).
        for (const auto &[x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}})
            o.Chains().GetChain(0)->Add(DegreesToPoint(n + x, y));
        // Closed before it is written, or the bytes would describe an open line.
        o.SetClosed(true);
        o.WriteToStream(w);
    }
    w.WriteInteger(0);
    return w.Bytes();
}

// Two points and one region of three corners, in the same order as the three rows of places.mid:
// Kassel is the point at 10, 50, Erfurt the one at 11, 51.
const QByteArray kMIF = "Version 300\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\nColumns 1\n  name Char(9)\nData\n"
                        "Point 10 50\nPoint 11 51\nRegion 1\n 3\n0 0\n1 0\n0 1\n";

// The three kinds of layer file in one folder: countries.shp, places.mif and triangles.lyr.
struct TLayerFiles {
    // Deletes the folder with its contents on destruction. Both tests declare the globe after it,
    // so the globe goes first.
    QTemporaryDir Dir;
    TLayerFiles()
    {
        // A shape file is a set of files sharing one base name, so all four parts are renamed
        // alike. EXPECT is used because a fatal assertion cannot return from a constructor.
        for (const char *part : {"shp", "shx", "dbf", "cpg"})
            EXPECT_TRUE(QFile::copy(QStringLiteral(ORB_TEST_DATA "/naturalearth_lowres.") + QLatin1String(part),
                                    Path(QStringLiteral("countries.") + QLatin1String(part))));
        Write(Path(QStringLiteral("places.mif")), kMIF);
        Write(Path(QStringLiteral("places.mid")), "\"Kassel\"\n\"Erfurt\"\n\"Square\"\n");
        Write(Path(QStringLiteral("triangles.lyr")), LayerFile());
        Write(Path(QStringLiteral("notes.txt")), "nothing to show\n");
    }
    QString Path(const QString &name) const { return Dir.filePath(name); }
};

} // namespace

TEST(LayerFiles, AddLayerFromFileChoosesTheReaderByExtension)
{
    TLayerFiles files;
    // Companions in another letter case than the data file.
    ASSERT_TRUE(QFile::copy(files.Path(QStringLiteral("places.mif")), files.Path(QStringLiteral("upper.MIF"))));
    // The names occur only in the .mid file, so the title Kassel expected for upper.MIF shows that
    // its companion was found despite the different case.
    ASSERT_TRUE(QFile::copy(files.Path(QStringLiteral("places.mid")), files.Path(QStringLiteral("upper.Mid"))));
    TOrb4 globe;
    globe.MetaDataLocation = TSaveMetaDataLocation::smdDiscard;
    const struct {
        const char *File, *Class;
        int Count;
        const char *FirstTitle;
    } cases[] = {
        {"countries.shp", "TOrbSHPReader", 177, "New Object"},
        {"places.mif", "TOrbMIFReader", 3, "Kassel"},
        {"upper.MIF", "TOrbMIFReader", 3, "Kassel"},
        {"triangles.lyr", "TOrbLYRReader", 2, ""},
        // Another extension: a layer with the empty default source.
        {"notes.txt", "TOrbObjectSource", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        const int index = AddLayerFromFile(globe, files.Path(QLatin1String(c.File)));
        // The cases share one globe and its layers pile up, so each new layer must be the last:
        // index 0 for the first case, 4 for the fifth.
        ASSERT_EQ(index, globe.LayerStore()->Count() - 1);
        TOrbObjectSource *source = globe.LayerStore()->GetLayer(index)->ObjectSource();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->ClassName(), QLatin1String(c.Class));
        EXPECT_TRUE(source->Active());
        ASSERT_EQ(source->Count(), c.Count);
        // A null title marks the case with no object to ask for. The empty string of triangles.lyr
        // is still compared, so its first object must have no title.
        if (c.FirstTitle) {
            EXPECT_EQ(source->GetObject(0)->Title, QLatin1String(c.FirstTitle));
        }
    }
    // A missing file makes no layer.
    EXPECT_EQ(AddLayerFromFile(globe, files.Path(QStringLiteral("gone.mif"))), -1);
    // Still the five layers of the table, as AddLayerFromFile returns before making a layer when
    // the name does not resolve.
    EXPECT_EQ(globe.LayerStore()->Count(), int(std::size(cases)));
}

TEST(LayerFiles, EnvironmentFilesNameEachKindAndStopAtAMissingFile)
{
    TLayerFiles files;
    const QString env = files.Path(QStringLiteral("globe.env"));
    // Builds the layers on a globe that is gone when the lambda returns, so whatever a later globe
    // shows must come from the saved file.
    const auto save = [&](const QStringList &layers) {
        TOrb4 globe;
        globe.SetDataDirectory(files.Dir.path());
        for (const QString &name : layers)
            EXPECT_GE(AddLayerFromFile(globe, files.Path(name)), 0);
        // Layer 1 is places.mif by the order of the list passed in; the cast keeps the call away
        // from other readers.
        if (auto *mif = dynamic_cast<TOrbMIFReader *>(globe.LayerStore()->GetLayer(1)->ObjectSource()))
            mif->SetTitleColumn(0);
        OrbXML_Document doc;
        auto *orb = new OrbXML_Element;
        orb->AddAttribute(QStringLiteral("DataDirectory"), files.Dir.path());
        orb->AddElement(QStringLiteral("LayerStore"), globe.LayerStore()->SaveEnvironment());
        doc.Root()->AddElement(QStringLiteral("TOrb"), orb);
        doc.SaveToFile(env);
    };
    save({QStringLiteral("countries.shp"), QStringLiteral("places.mif"), QStringLiteral("triangles.lyr")});
    {
        // The inner block destroys this globe, and any file it holds, before places.mif is
        // removed.
        TOrb4 globe;
        globe.SetEnvironmentFile(env);
        const struct {
            const char *Class;
            int Count;
        } expected[] = {{"TOrbSHPReader", 177}, {"TOrbMIFReader", 3}, {"TOrbLYRReader", 2}};
        // Fatal, because the loop below indexes three layers.
        ASSERT_EQ(globe.LayerStore()->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            TOrbObjectSource *s = globe.LayerStore()->GetLayer(i)->ObjectSource();
            EXPECT_EQ(s->ClassName(), QLatin1String(expected[i].Class));
            EXPECT_TRUE(s->Active());
            EXPECT_EQ(s->Count(), expected[i].Count);
        }
        EXPECT_EQ(globe.LayerStore()->GetLayer(1)->ObjectSource()->GetObject(1)->Title, QStringLiteral("Erfurt"));
    }
    // The second layer's file has gone: only the first is loaded.
    ASSERT_TRUE(QFile::remove(files.Path(QStringLiteral("places.mif"))));
    TOrb4 globe;
    globe.SetEnvironmentFile(env);
    // One, not two: triangles.lyr is still there, but it comes after the missing file and loading
    // ends at that point.
    ASSERT_EQ(globe.LayerStore()->Count(), 1);
    EXPECT_EQ(globe.LayerStore()->GetLayer(0)->ObjectSource()->ClassName(), QStringLiteral("TOrbSHPReader"));
}

TEST(LayerFiles, IndexingALargeFileKeepsTheObjectCacheWithinItsCapacity)
{
    if (!gdal::Available())
        GTEST_SKIP() << "ogr2ogr is not installed (Debian gdal-bin)";
    QTemporaryDir dir;
    // The countries with a point every 0.01 degree along their borders: about 15 MB.
    const QString big = dir.filePath(QStringLiteral("big.shp"));
    // ogr2ogr takes the destination before the source.
    gdal::Run(QStringLiteral("ogr2ogr"), {QStringLiteral("-segmentize"), QStringLiteral("0.01"), big,
                                          QStringLiteral(ORB_TEST_DATA "/naturalearth_lowres.shp")});
    // Guards the test itself: with a small file the cache might never fill and the limits below
    // would hold without being tried.
    ASSERT_GT(QFileInfo(big).size(), 10'000'000);
    // The capacity counts units of 1024 bytes, so these are 1,048,576 and 4,194,304 bytes.
    for (const int32_t capacity : {1024, 4096}) {
        SCOPED_TRACE(capacity);
        TOrb4 globe;
        globe.MetaDataLocation = TSaveMetaDataLocation::smdDiscard;
        globe.CacheCapacity = capacity;
        int64_t largest = 0, highest = 0;
        int reductions = 0;
        globe.OnReduceCacheMemory = [&] { ++reductions; };
        auto *reader = new TOrbSHPReader(&globe);
        (new TOrbLayer(&globe))->SetObjectSource(reader);
        // Naming the file and opening it are separate steps here, so the callback below is in
        // place before the scan starts.
        reader->SetFileName(big);
        // Watches the total as the scan makes each object, before that object is counted.
        globe.OnObjectCreate = [&](TOrbObject *o) {
            largest = std::max(largest, o->GetObjectSize());
            highest = std::max(highest, globe.CacheTotal());
        };
        reader->Open();
        ASSERT_EQ(reader->Count(), 177);
        // The last object is counted after its own callback has run, so the total is sampled once
        // more.
        highest = std::max(highest, globe.CacheTotal());
        EXPECT_GT(reductions, 0);
        // Never more than the capacity, but for the one object being made.
        EXPECT_LE(highest, int64_t(capacity) * 1024 + largest);
        // At rest no object is in the making, so the allowance is not added: the total fits the
        // capacity, or is at most one object larger than the whole cache.
        EXPECT_LE(globe.CacheTotal(), std::max(int64_t(capacity) * 1024, largest));
    }
}
