// The shape-file and attribute-table readers: the Natural Earth countries, hand-made files
// for each kind and each kind of damage, titles and IDs, and the metadata cache tail.

#include "OrbDBFReader.h"
#include "OrbMetaData.h"
#include "OrbSHPMapper.h"
#include "OrbXML.h"
#include "fileorb.h"
#include "gdal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A reader owned by the test: the base frees a source only when its last layer lets go.
std::unique_ptr<TOrbSHPReader> Open(TOrbBase &g, const QString &file, int32_t titleColumn = -1, double divisor = 1, double shift = 0)
{
    // The divisor and shift go in before Open, because opening turns the file's coordinates into
    // object bounds with them. The title column could also follow later, as
    // TitlesAndIDsFromTheTable does. The reader keeps working with the globe it is given, so
    // declare the globe before the reader in a test, and the reader then goes first.
    auto r = std::make_unique<TOrbSHPReader>(&g);
    r->LongXDivisor = divisor;
    r->LongXShift = shift;
    r->SetTitleColumn(titleColumn);
    r->SetFileName(file);
    r->Open();
    return r;
}

// The cast is unchecked and so is the index: callers first assert the count, then ask for objects
// below it.
TGeoDataObject &Geo(TOrbSHPReader &r, int i) { return *static_cast<TGeoDataObject *>(r.GetObject(i)); }

// Adds up the points of the chains only. An object read from a point record has no chains and
// gives 0, which is why AgainstGDAL puts 1 in its place.
int32_t PointCount(TGeoDataObject &o)
{
    int32_t n = 0;
    for (int c = 0; c < o.Chains().GetCount(); ++c)
        n += o.Chains().GetChain(c)->GetCount();
    return n;
}

QString Countries() { return QStringLiteral(ORB_TEST_DATA "/naturalearth_lowres.shp"); }

// Copies the countries into dir, each file under the extension given.
QString CopyCountries(const QTemporaryDir &dir, const QString &shp = QStringLiteral("shp"), const QString &shx = QStringLiteral("shx"),
                      const QString &dbf = QStringLiteral("dbf"))
{
    // Only the first pair spells out its type; the other braces convert to it. QFile::copy refuses
    // to overwrite, so dir must not hold these names yet. The check is an EXPECT because ASSERT
    // macros cannot be used in a function that returns a value.
    for (const auto &[from, to] : {std::pair{QStringLiteral("shp"), shp}, {QStringLiteral("shx"), shx}, {QStringLiteral("dbf"), dbf}})
        EXPECT_TRUE(QFile::copy(QStringLiteral(ORB_TEST_DATA "/naturalearth_lowres.") + from, dir.filePath(QStringLiteral("countries.") + to)));
    return dir.filePath(QStringLiteral("countries.") + shp);
}

// ---- hand-made files, written with shapelib and then damaged byte by byte

struct TShape {
    // The type of this one record. It may differ from the file's type, as when a null record sits
    // in a polygon file.
    int Type = SHPT_POLYGON;
    // Index in Points at which each part starts: {0, 4} splits eight points into two parts of
    // four, and {0, 4, 4} puts an empty part between them. Left empty for points, multipoints and
    // null records.
    std::vector<int> Parts;
    std::vector<std::pair<double, double>> Points;
};

// Writes the shapes as t.shp with its index, and a table t.dbf only when names are given. The base
// name is fixed, so a second call with the same dir replaces the files of the first. One name per
// shape keeps table rows and records in step.
QString WriteShapes(const QTemporaryDir &dir, int fileType, const std::vector<TShape> &shapes, const QStringList &names = {})
{
    const QString base = dir.filePath(QStringLiteral("t"));
    SHPHandle h = SHPCreate(QFile::encodeName(base).constData(), fileType);
    EXPECT_NE(h, nullptr);
    for (const TShape &s : shapes) {
        std::vector<double> x, y;
        for (const auto &[px, py] : s.Points) {
            x.push_back(px);
            y.push_back(py);
        }
        // With no parts a null pointer goes in with a count of 0. SHPCreateObject copies the
        // coordinates, so x and y may go out of scope after this shape.
        SHPObject *o = SHPCreateObject(s.Type, -1, int(s.Parts.size()), s.Parts.empty() ? nullptr : s.Parts.data(), nullptr,
                                       int(x.size()), x.data(), y.data(), nullptr, nullptr);
        // An entity number of -1 appends, so records keep the order of shapes and row i of the
        // table belongs to shape i.
        EXPECT_GE(SHPWriteObject(h, -1, o), 0);
        SHPDestroyObject(o);
    }
    // Closing writes the final header and index. The file has to be closed before Patch or a
    // reader touches it.
    SHPClose(h);
    if (!names.isEmpty()) {
        DBFHandle d = DBFCreate(QFile::encodeName(base + QStringLiteral(".dbf")).constData());
        DBFAddField(d, "NAME", FTString, 20, 0);
        // Column 1 holds 100 plus the row index, so the third shape has 102. With two columns, 2
        // is the first title column past the end of the table.
        DBFAddField(d, "CODE", FTInteger, 6, 0);
        for (int i = 0; i < names.size(); ++i) {
            DBFWriteStringAttribute(d, i, 0, names[i].toLatin1().constData());
            DBFWriteIntegerAttribute(d, i, 1, 100 + i);
        }
        DBFClose(d);
    }
    return base + QStringLiteral(".shp");
}

// Overwrites bytes in place and leaves the rest of the file alone. A failed ASSERT leaves only
// this function: the test is marked as failed, but the caller carries on.
void Patch(const QString &file, qint64 at, const QByteArray &bytes)
{
    QFile f(file);
    // ReadWrite keeps the contents; WriteOnly alone would truncate the file to nothing.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Takes the bytes in the machine's own order, so the tests count on a little-endian host. The
// QByteArray copies them, so nothing points at v after the return.
QByteArray Le32(int32_t v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

// Five points, the last repeating the first to close the ring. The damage offsets further down
// depend on exactly one part and five points.
const TShape Square{SHPT_POLYGON, {0}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}};

} // namespace

TEST(SHPReader, NaturalEarthCountries)
{
    TFileOrb g;
    auto r = Open(g, Countries(), 2);
    ASSERT_TRUE(r->Active());
    // Asserted rather than expected, because the checks below index objects up to 159.
    ASSERT_EQ(r->Count(), 177);
    EXPECT_EQ(r->Name, QStringLiteral("naturalearth_lowres.shp"));
    for (int i = 0; i < r->Count(); ++i) {
        TGeoDataObject &o = Geo(*r, i);
        // IDs count table rows from 1, while object indices count from 0.
        ASSERT_EQ(o.ID, i + 1);
        EXPECT_TRUE(o.Closed()) << i;
        EXPECT_FALSE(o.Hidden()) << i;
        EXPECT_FALSE(o.Title.isEmpty()) << i;
    }
    // Names, parts and point counts as the file's own records hold them (22 points of Fiji
    // in 3 parts, and so on); the table's code page is Latin, so the 0xF4 is an o circumflex.
    const struct {
        int Index;
        const char *Title;
        int Chains, Points;
    } known[] = {{0, "Fiji", 3, 22}, {1, "Tanzania", 1, 52}, {18, "Russia", 13, 607}, {60, "C\u00f4te d'Ivoire", 1, 46}, {159, "Antarctica", 8, 661}};
    for (const auto &k : known) {
        TGeoDataObject &o = Geo(*r, k.Index);
        EXPECT_EQ(o.Title, QString::fromUtf8(k.Title));
        EXPECT_EQ(o.Chains().GetCount(), k.Chains) << k.Title;
        EXPECT_EQ(PointCount(o), k.Points) << k.Title;
    }
    // Tanzania lies within 29.34 to 40.32 east and 11.72 to 0.95 south.
    const TOrbRect tz = r->GetObjectBounds(1);
    EXPECT_NEAR(OrbUnitsToDegrees(tz.Left), 29.34, 0.001);
    // Left is widened before the addition. At 5,400,000 units to the degree, a left edge of 180
    // degrees plus a width of 360 would be 2,916,000,000, more than a 32-bit integer holds.
    EXPECT_NEAR(OrbUnitsToDegrees(int64_t(tz.Left) + tz.Width), 40.3166, 0.001);
    // Taking the smaller and the larger of the two edges gives south and north whichever edge Top
    // is and whatever sign Height has.
    EXPECT_NEAR(OrbUnitsToDegrees(std::min(tz.Top, tz.Top + tz.Height)), -11.7209, 0.001);
    EXPECT_NEAR(OrbUnitsToDegrees(std::max(tz.Top, tz.Top + tz.Height)), -0.95, 0.001);
    // Antarctica reaches the pole and no further north than 63.27 south.
    const TOrbRect an = r->GetObjectBounds(159);
    EXPECT_NEAR(OrbUnitsToDegrees(std::min(an.Top, an.Top + an.Height)), -90, 0.001);
    EXPECT_NEAR(OrbUnitsToDegrees(std::max(an.Top, an.Top + an.Height)), -63.2707, 0.001);
    // Russia spans 41.15 to 81.25 north.
    const TOrbRect ru = r->GetObjectBounds(18);
    EXPECT_NEAR(OrbUnitsToDegrees(std::min(ru.Top, ru.Top + ru.Height)), 41.1514, 0.001);
    EXPECT_NEAR(OrbUnitsToDegrees(std::max(ru.Top, ru.Top + ru.Height)), 81.2504, 0.001);
    r->Close();
    EXPECT_EQ(r->Count(), 0);
}

TEST(SHPReader, AgainstGDAL)
{
    // GDAL serves as an independent second reader. Without its tools the test is skipped, not
    // failed.
    if (!gdal::Available())
        GTEST_SKIP() << "ogr2ogr is not installed (Debian gdal-bin)";
    QTemporaryDir dir;
    const struct {
        const char *Name;
        int Count, TitleColumn;
    } sets[] = {{"naturalearth_lowres", 177, 2}, {"naturalearth_cities", 243, 0}};
    for (const auto &set : sets) {
        SCOPED_TRACE(set.Name);
        const QString file = QStringLiteral(ORB_TEST_DATA "/") + QLatin1String(set.Name) + QStringLiteral(".shp");
        const gdal::TSummary summary = gdal::Summary(file);
        const std::vector<gdal::TFeature> features = gdal::Features(file, dir.path());
        ASSERT_EQ(summary.Count, set.Count);
        // The loop below uses one index for both lists, so both lengths must be certain before it
        // starts.
        ASSERT_EQ(int(features.size()), set.Count);
        TFileOrb g;
        auto r = Open(g, file, set.TitleColumn);
        ASSERT_EQ(r->Count(), set.Count);
        // Collects the points of the whole set, while box further down starts afresh for each
        // object; add feeds both.
        gdal::TBox all;
        for (int i = 0; i < r->Count(); ++i) {
            TGeoDataObject &o = Geo(*r, i);
            const gdal::TFeature &f = features[size_t(i)];
            EXPECT_EQ(o.ID, i + 1);
            EXPECT_EQ(o.Title, f.Fields.value(set.TitleColumn)) << i;
            // Points: a point object keeps its one point as its centroid.
            EXPECT_EQ(o.Chains().GetCount() == 0 ? 1 : PointCount(o), f.Points) << i;
            gdal::TBox box;
            const auto add = [&](const TOrbPoint &p) {
                box.Add(OrbUnitsToDegrees(p.Longitude), OrbUnitsToDegrees(p.Latitude));
                all.Add(OrbUnitsToDegrees(p.Longitude), OrbUnitsToDegrees(p.Latitude));
            };
            if (o.Chains().GetCount() == 0)
                add(o.GetCentroid());
            for (int c = 0; c < o.Chains().GetCount(); ++c)
                for (int v = 0; v < o.Chains().GetChain(c)->GetCount(); ++v)
                    add(o.Chains().GetChain(c)->GetPoint(v));
            // Within the rounding to global units (1/5,400,000 degree).
            const double unit = 1.0 / 5400000;
            EXPECT_NEAR(box.MinX, f.Box.MinX, unit) << i;
            EXPECT_NEAR(box.MinY, f.Box.MinY, unit) << i;
            EXPECT_NEAR(box.MaxX, f.Box.MaxX, unit) << i;
            EXPECT_NEAR(box.MaxY, f.Box.MaxY, unit) << i;
        }
        // ogrinfo prints the extent with six decimals.
        EXPECT_NEAR(all.MinX, summary.Extent.MinX, 1e-6);
        // The printed extent is off by up to 5e-7 and a coordinate by up to one unit, about
        // 1.85e-7. Together that stays below 1e-6.
        EXPECT_NEAR(all.MinY, summary.Extent.MinY, 1e-6);
        EXPECT_NEAR(all.MaxX, summary.Extent.MaxX, 1e-6);
        EXPECT_NEAR(all.MaxY, summary.Extent.MaxY, 1e-6);
    }
}

TEST(SHPReader, CompanionFilesInAnyCase)
{
    QTemporaryDir dir;
    TFileOrb g;
    auto r = Open(g, CopyCountries(dir, QStringLiteral("SHP"), QStringLiteral("Shx"), QStringLiteral("DBF")), 2);
    ASSERT_EQ(r->Count(), 177);
    // The title can only come from the table, so this shows that the .DBF was found. The count
    // alone proves less, since a shape file without its index also gives 177.
    EXPECT_EQ(Geo(*r, 18).Title, QStringLiteral("Russia"));
}

// A shape file without its index: the records are found by reading the file through.
TEST(SHPReader, WithoutItsIndex)
{
    QTemporaryDir dir;
    const QString file = CopyCountries(dir);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("countries.shx"))));
    TFileOrb g, h;
    auto alone = Open(g, file, 2);
    auto indexed = Open(h, Countries(), 2);
    ASSERT_EQ(alone->Count(), 177);
    for (int i = 0; i < alone->Count(); ++i) {
        TGeoDataObject &a = Geo(*alone, i), &b = Geo(*indexed, i);
        // Equal point counts, titles and centroids show that reading through finds the same
        // records, in the same order, as the index does.
        ASSERT_EQ(PointCount(a), PointCount(b)) << i;
        EXPECT_EQ(a.Title, b.Title) << i;
        EXPECT_EQ(a.GetCentroid(), b.GetCentroid()) << i;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("countries.shx")))) << "the folder is left as it was";
    // records cut off at the end: those before the cut are read
    QTemporaryDir cut;
    const QString shorter = CopyCountries(cut);
    // The index has to go here too, so that the records are found from the shortened file itself.
    ASSERT_TRUE(QFile::remove(cut.filePath(QStringLiteral("countries.shx"))));
    QFile f(shorter);
    // Ten bytes are less than one polygon record, so only the last of the 177 records is damaged
    // and 176 remain.
    ASSERT_TRUE(f.resize(f.size() - 10));
    TFileOrb k;
    auto partial = Open(k, shorter, 2);
    EXPECT_EQ(partial->Count(), 176);
}

TEST(SHPReader, TitlesAndIDsFromTheTable)
{
    QTemporaryDir dir;
    const std::vector<TShape> shapes{Square, Square, Square};
    // One globe serves both readers. The inner block destroys the first reader before the files
    // under it are written again.
    TFileOrb g;
    {
        auto r = Open(g, WriteShapes(dir, SHPT_POLYGON, shapes));
        ASSERT_EQ(r->Count(), 3);
        // Without a table there is neither a title nor a row number, so the ID stays 0.
        EXPECT_EQ(Geo(*r, 2).Title, QString());
        EXPECT_EQ(Geo(*r, 2).ID, 0);
    }
    WriteShapes(dir, SHPT_POLYGON, shapes, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    auto r = Open(g, dir.filePath(QStringLiteral("t.shp")));
    // With a table but title column -1, the object keeps its default title and still takes its ID
    // from the row.
    EXPECT_EQ(Geo(*r, 1).Title, QStringLiteral("New Object"));
    EXPECT_EQ(Geo(*r, 1).ID, 2);
    // A new title column takes effect without reopening: the next object fetched already has its
    // title from it.
    r->SetTitleColumn(0);
    EXPECT_EQ(Geo(*r, 0).Title, QStringLiteral("one"));
    EXPECT_EQ(Geo(*r, 2).Title, QStringLiteral("three"));
    r->SetTitleColumn(1);
    EXPECT_EQ(Geo(*r, 2).Title, QStringLiteral("102"));
    r->SetTitleColumn(2);
    // A column past the last one gives an empty title, not the default one, and the ID is
    // unaffected.
    EXPECT_EQ(Geo(*r, 2).Title, QString());
    EXPECT_EQ(Geo(*r, 2).ID, 3);
}

TEST(SHPReader, KindsAndParts)
{
    const struct {
        const char *Name;
        int FileType;
        TShape Shape;
        // Chains expected in the object, which can be fewer than the parts: {0, 4, 4} has an empty
        // middle part and yields 2. A point yields 0 and keeps its position as the centroid.
        int Chains;
        bool Closed;
    } cases[] = {
        {"two parts", SHPT_POLYGON, {SHPT_POLYGON, {0, 4}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {5, 5}, {5, 6}, {6, 6}, {5, 5}}}, 2, true},
        {"empty part", SHPT_POLYGON, {SHPT_POLYGON, {0, 4, 4}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {5, 5}, {5, 6}, {6, 6}, {5, 5}}}, 2, true},
        {"polyline", SHPT_ARC, {SHPT_ARC, {0}, {{0, 0}, {3, 4}}}, 1, false},
        {"multipoint", SHPT_MULTIPOINT, {SHPT_MULTIPOINT, {}, {{0, 0}, {3, 4}, {5, 5}}}, 1, false},
        {"polygon z", SHPT_POLYGONZ, {SHPT_POLYGONZ, {0}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}}}, 1, true},
        {"polyline m", SHPT_ARCM, {SHPT_ARCM, {0}, {{0, 0}, {3, 4}}}, 1, false},
        {"point", SHPT_POINT, {SHPT_POINT, {}, {{3, 4}}}, 0, false},
        {"point z", SHPT_POINTZ, {SHPT_POINTZ, {}, {{3, 4}}}, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        TFileOrb g;
        // The shape is written twice and the second copy is checked, so a reader that misjudges
        // the length of the first record would show up.
        auto r = Open(g, WriteShapes(dir, c.FileType, {c.Shape, c.Shape}));
        ASSERT_EQ(r->Count(), 2);
        TGeoDataObject &o = Geo(*r, 1);
        EXPECT_FALSE(o.Hidden());
        EXPECT_EQ(o.Closed(), c.Closed);
        EXPECT_EQ(o.Chains().GetCount(), c.Chains);
        if (c.Chains == 0) {
            EXPECT_EQ(o.GetCentroid().Longitude, DegreesToOrbUnits(3));
            EXPECT_EQ(o.GetCentroid().Latitude, DegreesToOrbUnits(4));
        } else {
            // Holds for the empty part as well: dropping it must not lose any of the eight points.
            EXPECT_EQ(PointCount(o), int(c.Shape.Points.size()));
            // The last chain must begin at the point where the last part starts. For {0, 4} that
            // is Points[4], at 5, 5. A multipoint has no parts, so its one chain is expected to
            // begin at its first point, 0, 0.
            EXPECT_EQ(o.Chains().GetChain(c.Chains - 1)->GetPoint(0), DegreesToPoint(c.Shape.Parts.empty() ? 0 : c.Shape.Points[size_t(c.Shape.Parts.back())].first,
                                                                                     c.Shape.Parts.empty() ? 0 : c.Shape.Points[size_t(c.Shape.Parts.back())].second));
        }
    }
}

TEST(SHPReader, DivisorAndShift)
{
    QTemporaryDir dir;
    TFileOrb g;
    auto r = Open(g, WriteShapes(dir, SHPT_POINT, {{SHPT_POINT, {}, {{36000, 10}}}, {SHPT_POINT, {}, {{18000, 20}}}}), -1, 100, -180);
    // The division comes before the shift: 36000 / 100 - 180 = 180. The other order would give
    // 358.2. The second point gives 18000 / 100 - 180 = 0, and latitudes stay as they were.
    EXPECT_EQ(Geo(*r, 0).GetCentroid().Longitude, DegreesToOrbUnits(180));
    EXPECT_EQ(Geo(*r, 0).GetCentroid().Latitude, DegreesToOrbUnits(10));
    EXPECT_EQ(Geo(*r, 1).GetCentroid().Longitude, 0);
}

TEST(SHPReader, DamagedRecordsBecomeEmptyHiddenObjectsAndKeepTheirRows)
{
    // Record offsets in the hand-made file: each square polygon record is 8 + 44 + 4 + 80 bytes.
    constexpr int Record = 8 + 44 + 4 + 5 * 16;
    // Damage is aimed at the second record, which starts at byte 100 + 136 = 236. After its 8-byte
    // header the type is at 0, the part count at 36, the point count at 40, the part start at 44
    // and the first x at 48. "Record beyond the file" turns .shp into .shx and patches the second
    // index entry instead.
    const struct {
        const char *Name;
        std::function<void(const QString &)> Damage;
    } cases[] = {
        {"null record", [](const QString &) {}},
        {"part start past the points", [](const QString &f) { Patch(f, 100 + Record + 8 + 44, Le32(9)); }},
        {"more points than the record holds", [](const QString &f) { Patch(f, 100 + Record + 8 + 40, Le32(100000)); }},
        {"negative part count", [](const QString &f) { Patch(f, 100 + Record + 8 + 36, Le32(-1)); }},
        {"record beyond the file", [](const QString &f) { Patch(f.left(f.size() - 1) + QLatin1Char('x'), 100 + 8, QByteArray("\x7f\xff\xff\x00", 4)); }},
        {"multipatch", [](const QString &f) { Patch(f, 100 + Record + 8, Le32(SHPT_MULTIPATCH)); }},
        {"not a number", [](const QString &f) { Patch(f, 100 + Record + 8 + 44 + 4, QByteArray("\x00\x00\x00\x00\x00\x00\xf8\x7f", 8)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        TShape middle = Square;
        // The name is wrapped because comparing two char pointers would compare addresses. This
        // case has no bytes to patch: the null record is written as such.
        if (QByteArray(c.Name) == "null record")
            middle = {SHPT_NULL, {}, {}};
        const QString file = WriteShapes(dir, SHPT_POLYGON, {Square, middle, Square}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Runs after WriteShapes has closed the files and before the reader opens them.
        c.Damage(file);
        TFileOrb g;
        auto r = Open(g, file, 0);
        ASSERT_EQ(r->Count(), 3);
        EXPECT_TRUE(Geo(*r, 1).Hidden());
        EXPECT_EQ(Geo(*r, 1).Chains().GetCount(), 0);
        // The damaged record still takes its own row. If it were dropped, "b" would move to the
        // third shape and every later title and ID would be wrong.
        EXPECT_EQ(Geo(*r, 1).Title, QStringLiteral("b"));
        EXPECT_FALSE(Geo(*r, 2).Hidden());
        EXPECT_EQ(Geo(*r, 2).Title, QStringLiteral("c"));
        EXPECT_EQ(Geo(*r, 2).ID, 3);
    }
}

TEST(SHPReader, HeaderAndTableErrors)
{
    QTemporaryDir dir;
    const QString file = WriteShapes(dir, SHPT_POLYGON, {Square}, {QStringLiteral("a")});
    const QString dbf = dir.filePath(QStringLiteral("t.dbf"));
    // Each case names the file to patch, the offset, the new bytes and the exact message expected.
    // The shape file's messages end with its path; the table's does not.
    const struct {
        const char *Name;
        QString Patched;
        qint64 At;
        QByteArray Bytes;
        QString Message;
    } cases[] = {
        {"file code", file, 0, QByteArray("\x00\x00\x27\x0b", 4), QStringLiteral("Invalid SHP file ") + file},
        {"version", file, 28, Le32(999), QStringLiteral("Invalid SHP file version ") + file},
        {"table version", dbf, 0, QByteArray("\x30"), QStringLiteral("Unsupported DBase III version in Stream")},
    };
    TFileOrb g;
    // The same reader goes through all the cases, so a failed Open must also leave it fit to be
    // opened again.
    TOrbSHPReader r(&g);
    r.SetFileName(file);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString saved = c.Patched + QStringLiteral(".bak");
        // QFile::copy does not overwrite, and the first two cases both back up t.shp, so the older
        // backup has to go first. The damaged file is removed before restoring for the same
        // reason.
        QFile::remove(saved);
        QFile::copy(c.Patched, saved);
        Patch(c.Patched, c.At, c.Bytes);
        try {
            r.Open();
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(QString::fromStdString(e.what()), c.Message);
        }
        EXPECT_FALSE(r.Active());
        EXPECT_EQ(r.Count(), 0);
        QFile::remove(c.Patched);
        QFile::copy(saved, c.Patched);
    }
    // With every file restored, the reader that has failed three times opens normally.
    r.Open();
    EXPECT_TRUE(r.Active());
    r.Close();
    // A missing file leaves the source closed without an error.
    r.SetFileName(dir.filePath(QStringLiteral("none.shp")));
    r.Open();
    EXPECT_FALSE(r.Active());
}

TEST(DBFReader, ATableWithoutFieldsAndRecordsPastTheEnd)
{
    QTemporaryDir dir;
    // Version 3, a date, two records, a header of 33 bytes (no descriptors), records of 1 byte.
    QByteArray bytes("\x03\x7e\x01\x01", 4);
    // The parts add up to the stated header length: 4 + 4 + 4 + 20 bytes and the 0x0D terminator
    // make 33, or 0x21. Each of the two records is a single space, the deletion flag, and 0x1A
    // ends the file.
    bytes += Le32(2) + QByteArray("\x21\x00\x01\x00", 4) + QByteArray(20, '\0') + "\x0d" + "  " + "\x1a";
    const QString file = dir.filePath(QStringLiteral("empty.dbf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TOrbDBFReader d(file);
    EXPECT_EQ(d.FieldCount(), 0);
    EXPECT_EQ(d.RecordCount(), 2);
    // Records count from 1, so this is the last one that exists; the empty field below comes from
    // having no columns.
    d.GotoRecord(2);
    EXPECT_EQ(d.GetField(0), QString());

    const QString names = WriteShapes(dir, SHPT_POLYGON, {Square}, {QStringLiteral("only")});
    // Cuts off "shp" and keeps the dot, so t.shp becomes t.dbf.
    TOrbDBFReader t(names.left(names.size() - 3) + QStringLiteral("dbf"));
    ASSERT_EQ(t.FieldCount(), 2);
    t.GotoRecord(1);
    EXPECT_EQ(t.GetField(0), QStringLiteral("only"));
    t.GotoRecord(2);
    // Past the single record the field is empty; the text of the record read before must not
    // linger.
    EXPECT_EQ(t.GetField(0), QString());
    EXPECT_EQ(t.GetField(-1), QString());
    t.GotoRecord(0); // nothing: the record stays
    // Still empty because the position is still 2. Had 0 moved to the first record, "only" would
    // come back.
    EXPECT_EQ(t.GetField(0), QString());
}

namespace {

struct TCacheFixture {
    // Declared first and so destroyed last: the folder outlives the globe that works on files in
    // it.
    QTemporaryDir Dir;
    TFileOrb Globe;
    QString File;
    QString Cache;
    TCacheFixture()
    {
        // Set before anything is opened, so that the first scan already leaves its cache beside
        // the data file.
        Globe.Location = TSaveMetaDataLocation::smdWithDataFile;
        File = CopyCountries(Dir);
        Cache = File + QStringLiteral(".md");
    }
    // Sets the modification time relative to now, so the tests can put data and cache in a
    // definite order without waiting for the clock to move on.
    void SetDate(const QString &file, int secondsFromNow)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow), QFileDevice::FileModificationTime));
    }
    // Opens, checks a few objects and says whether the open scanned the file.
    bool OpenScans(double divisor = 1)
    {
        // Messages pile up in Progress over several opens. Without clearing, the "Mapping" of an
        // earlier scan would be taken for one of this open.
        Globe.Progress.clear();
        // The reader is local, so its source is released on return and the next call opens the
        // file anew.
        auto r = Open(Globe, File, 2, divisor);
        EXPECT_EQ(r->Count(), 177);
        // Guards the indexing below, since a function returning bool cannot use ASSERT.
        if (r->Count() == 177) {
            EXPECT_EQ(Geo(*r, 18).Title, QStringLiteral("Russia"));
            EXPECT_EQ(Geo(*r, 176).ID, 177);
            EXPECT_TRUE(Geo(*r, 0).Closed());
        }
        return Globe.Progress.contains(QStringLiteral("Mapping"));
    }
};

} // namespace

TEST(SHPCache, ASecondOpenReadsTheCacheUntilTheDataChanges)
{
    TCacheFixture f;
    EXPECT_TRUE(f.OpenScans());
    ASSERT_TRUE(QFile::exists(f.Cache));
    f.SetDate(f.Cache, -60);
    // The data is now a minute older than the cache, so the cache is believed and the open does
    // not scan.
    f.SetDate(f.File, -120);
    EXPECT_FALSE(f.OpenScans());
    // A newer data file is scanned again and its cache replaced, so the next open is quick.
    f.SetDate(f.File, -30);
    // Data at -30 is newer than the cache at -60, which forces a scan.
    EXPECT_TRUE(f.OpenScans());
    EXPECT_GE(QFileInfo(f.Cache).lastModified(), QFileInfo(f.File).lastModified());
    EXPECT_FALSE(f.OpenScans());
    // Other scale values than the cache's: scanned with the reader's own, and replaced.
    EXPECT_TRUE(f.OpenScans(2));
    EXPECT_FALSE(f.OpenScans(2));
    auto r = Open(f.Globe, f.File, 2, 2);
    // The cache written with divisor 2 holds bounds that are already scaled, so Tanzania's west
    // edge is at 29.34 / 2 = 14.67 degrees.
    EXPECT_NEAR(OrbUnitsToDegrees(r->GetObjectBounds(1).Left), 29.34 / 2, 0.001);
}

TEST(SHPCache, TheCacheOfAnotherFileIsNotBelieved)
{
    TCacheFixture f;
    EXPECT_TRUE(f.OpenScans());
    // Another shape file of the same name and the same count, its first records swapped.
    const QString shx = f.Dir.filePath(QStringLiteral("countries.shx"));
    QFile x(shx);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    // The index has a header of 100 bytes and then 8 bytes for each record, so these 16 are the
    // entries of the first two records.
    const QByteArray entries = x.readAll().mid(100, 16);
    x.close();
    Patch(shx, 100, entries.mid(8) + entries.left(8));
    // Both files are dated before the cache just written, so their dates give no reason to rescan.
    // Only the changed record offsets can show that the cache belongs to other data.
    f.SetDate(f.File, -60);
    f.SetDate(shx, -60);
    // The checks inside OpenScans still hold after the swap: object 0 is now Tanzania, also
    // closed, and objects 18 and 176 have not moved.
    EXPECT_TRUE(f.OpenScans());
    // A discarding globe neither reads nor writes one.
    QFile::remove(f.Cache);
    f.Globe.Location = TSaveMetaDataLocation::smdDiscard;
    EXPECT_TRUE(f.OpenScans());
    // The second open has to scan again as well, which shows that the first left nothing behind to
    // read.
    EXPECT_TRUE(f.OpenScans());
    EXPECT_FALSE(QFile::exists(f.Cache));
}

TEST(SHPCache, TwoPointsAgainstTheirBytes)
{
    QTemporaryDir dir;
    TFileOrb g;
    g.Location = TSaveMetaDataLocation::smdWithDataFile;
    const QString file = WriteShapes(dir, SHPT_POINT, {{SHPT_POINT, {}, {{1, 2}}}, {SHPT_POINT, {}, {{-3, 4}}}});
    // The returned reader is a temporary and is gone at the end of this statement, so the cache is
    // read only after the source has been let go.
    Open(g, file);
    QFile c(file + QStringLiteral(".md"));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QByteArray bytes = c.readAll();
    const auto le = [](int32_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    QByteArray expected("\x03\x01", 2);
    expected += le(0) + le(2);
    // A point's bounds are the point with no extent; neither object is closed.
    expected += le(5400000) + le(10800000) + le(0) + le(0) + le(0) + "F";
    // At 5,400,000 units to the degree, -3 is -16,200,000 and 4 is 21,600,000. Longitude comes
    // before latitude.
    expected += le(-16200000) + le(21600000) + le(0) + le(0) + le(0) + "F";
    // Two doubles of 1.0 and then two of 0.0, in line with the divisor of 1 and the shift of 0
    // this file was opened with.
    expected += QByteArray("\0\0\0\0\0\0\xf0\x3f", 8) + QByteArray("\0\0\0\0\0\0\xf0\x3f", 8) + QByteArray(16, '\0');
    expected += le(-1) + le(128);
    // Records at 100 and 128 (8 bytes of header, 20 of point), no attribute rows; the index
    // grows by 128 entries at a time, the rest zero.
    expected += le(100) + le(0) + le(128) + le(0) + QByteArray(126 * 8, '\0');
    // Compared as spaced hex, so a mismatch prints readable bytes.
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST(SHPReader, EnvironmentAttributesRoundTrip)
{
    TFileOrb g;
    TOrbSHPReader a(&g);
    a.LongXDivisor = 100;
    a.LatYDivisor = 50;
    a.LongXShift = -180;
    // One shift has a fraction, to show that decimals survive being saved as text. Since -90.5 is
    // exact in binary, EXPECT_EQ can be used on it.
    a.LatYShift = -90.5;
    a.SetTitleColumn(3);
    a.SetFileName(Countries());
    // The caller owns the element that SaveEnvironment returns; LoadEnvironment below only gets a
    // plain pointer to it.
    std::unique_ptr<OrbXML_Element> e(a.SaveEnvironment());
    TOrbSHPReader b(&g);
    b.LoadEnvironment(e.get());
    EXPECT_EQ(b.LongXDivisor, 100);
    EXPECT_EQ(b.LatYDivisor, 50);
    EXPECT_EQ(b.LongXShift, -180);
    EXPECT_EQ(b.LatYShift, -90.5);
    EXPECT_EQ(b.TitleColumn(), 3);
    EXPECT_EQ(b.FileName(), Countries());
    // Reads the attribute directly, which fixes its name in the XML. A wrong name used alike in
    // saving and loading would pass the checks above.
    EXPECT_EQ(OrbXML_Element::GetAttribute(e.get(), QStringLiteral("LongXDivisor"), QString()).toDouble(), 100);
}
