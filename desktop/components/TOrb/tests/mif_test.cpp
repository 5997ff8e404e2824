// The MIF/MID reader: headers, each object kind in every version, style clauses and the
// presenters they make, titles paired with their rows, damaged files, the cache tail, and
// GDAL's conversion of the Natural Earth files beside the shape-file reader.

#include "commalocale.h"
#include "OrbMIFMapper.h"
#include "OrbPresenters.h"
#include "OrbSHPMapper.h"
#include "OrbXML.h"
#include "fileorb.h"
#include "gdal.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Column 0 is the name and column 1 the code. Objects are appended directly after the blank line.
// It is a plain pointer, so it has to be wrapped in QByteArray before anything is added to it.
const char *const kHeader = "Version 300\n"
                            "Charset \"WindowsLatin1\"\n"
                            "Delimiter \",\"\n"
                            "CoordSys Earth Projection 1, 104\n"
                            "Columns 2\n"
                            "  name Char(20)\n"
                            "  code Integer\n"
                            "Data\n\n";

// Creates or replaces the whole file, which the cache tests use to swap the data under an existing
// cache. A failed assertion leaves this helper but not the test that called it.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A MIF file (and a MID file when rows are given) in a folder of its own.
struct TMIF {
    QTemporaryDir Dir;
    TFileOrb Globe;
    QString File;
    explicit TMIF(const QByteArray &mif, const QByteArray &mid = QByteArray())
    {
        File = Dir.filePath(QStringLiteral("t.mif"));
        WriteFile(File, mif);
        // Null, not empty, means no attribute file: the default argument writes none, while
        // QByteArray("") would write an empty one.
        if (!mid.isNull())
            WriteFile(Dir.filePath(QStringLiteral("t.mid")), mid);
    }
    // Opens a new reader on the file. The progress list is cleared first, so Scanned speaks of the
    // latest open only. The reader is given a pointer to Globe and must not outlive this struct.
    std::unique_ptr<TOrbMIFReader> Open(int32_t titleColumn = 0)
    {
        Globe.Progress.clear();
        auto r = std::make_unique<TOrbMIFReader>(&Globe);
        // Set before the open, so the first objects made already take their titles from this
        // column. Columns count from 0.
        r->SetTitleColumn(titleColumn);
        r->SetFileName(File);
        r->Open();
        return r;
    }
    // The reader reports "Mapping" when it goes through the data file itself; if the text is
    // missing after an open, the cache was used.
    bool Scanned() const { return Globe.Progress.contains(QStringLiteral("Mapping")); }
    void SetDate(const QString &file, int secondsFromNow)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow), QFileDevice::FileModificationTime));
    }
};

// The cast is unchecked, so this is only for readers whose objects are all TGeoDataObject. The
// reference is good only while the reader lives.
TGeoDataObject &Geo(TOrbObjectSource &r, int i) { return *static_cast<TGeoDataObject *>(r.GetObject(i)); }

// Points per chain, in chain order. A point or text object has no chains and gives an empty list,
// which the tests use to tell it from a line.
std::vector<int> ChainSizes(TGeoDataObject &o)
{
    std::vector<int> sizes;
    for (int c = 0; c < o.Chains().GetCount(); ++c)
        sizes.push_back(o.Chains().GetChain(c)->GetCount());
    return sizes;
}

// Gives the presenter whose ID the object carries. Callers put the result through dynamic_cast and
// check for null, which also proves the presenter's class.
TOrbPresenter *PresenterOf(TOrbMIFReader &r, int i) { return r.Presenters().FindByID(r.GetObject(i)->PresenterID, false); }

// Every shown kind, each followed by a kind this reader passes over, in the version given.
QByteArray KindsFile(int version)
{
    // Ten objects, of which seven are shown: NONE, Ellipse and Collection are passed over. The
    // Region and Pline inside the collection belong to it and must not count as objects. The
    // next-to-last polyline has its point count on the following line instead of beside the word.
    return QByteArray("Version ") + QByteArray::number(version) +
           "\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\nColumns 1\n  name Char(20)\nData\n"
           "Point 1 2\n    Symbol (35,0,12)\n"
           "NONE\n"
           "Region 2\n  4\n0 0\n0 1\n1 1\n0 0\n  3\n5 5\n5 6\n6 5\n    Pen (1,2,0)\n    Brush (2,16777215,0)\n    Center 0.5 0.5\n"
           "Ellipse 0 0 1 1\n    Pen (1,2,0)\n"
           "Pline 5\n1 1\n2 2\n3 3\n4 4\n5 5\n    Pen (1,2,0)\n    Smooth\n"
           "Line 0 0 10 10\n    Pen (1,2,0)\n"
           "Pline Multiple 2\n  2\n0 0\n1 1\n  3\n2 2\n3 3\n4 4\n"
           "Collection 2\nRegion 1\n  3\n0 0\n1 0\n0 1\nPen (1,2,0)\nPline 2\n7 7\n8 8\n"
           "Pline\n  2\n-1 -1\n-2 -2\n"
           "Point 3 4\n";
}

// One row for each of the ten objects, including those passed over. If a skipped object did not
// use up its row, every later title would be wrong: "region" would come out as "none".
const QByteArray kKindsRows = "\"point\",\n\"none\"\n\"region\"\n\"ellipse\"\n\"pline\"\n\"line\"\n\"multi\"\n\"collection\"\n\"bare\"\n\"last\"\n";

} // namespace

TEST(MIFReader, EveryKindInEveryVersionWithItsOwnRow)
{
    // One rule for polylines in every version; objects passed over keep their rows.
    for (int version : {1, 300, 450, 650}) {
        SCOPED_TRACE(version);
        // The same text is opened under each version number, so any rule that depended on the
        // version would give different chains here.
        TMIF f(KindsFile(version), kKindsRows);
        auto r = f.Open();
        ASSERT_TRUE(r->Active());
        const struct {
            const char *Title;
            std::vector<int> Chains;
            bool Closed;
        } expected[] = {{"point", {}, false}, {"region", {4, 3}, true}, {"pline", {5}, false}, {"line", {2}, false},
                        {"multi", {2, 3}, false}, {"bare", {2}, false}, {"last", {}, false}};
        // Stops the test on a wrong count, because the loop below indexes the expected list with
        // the reader's count.
        ASSERT_EQ(r->Count(), int(std::size(expected)));
        for (int i = 0; i < r->Count(); ++i) {
            TGeoDataObject &o = Geo(*r, i);
            EXPECT_EQ(o.Title, QLatin1String(expected[i].Title)) << i;
            EXPECT_EQ(ChainSizes(o), expected[i].Chains) << i;
            EXPECT_EQ(o.Closed(), expected[i].Closed) << i;
        }
        // "Point 1 2" gives longitude first, then latitude. The next check takes the latitude of
        // the last object, "Point 3 4", and so covers the other half.
        EXPECT_EQ(Geo(*r, 0).GetCentroid().Longitude, DegreesToOrbUnits(1));
        EXPECT_EQ(Geo(*r, 6).GetCentroid().Latitude, DegreesToOrbUnits(4));
        // The third point of the second ring is "6 5", so the rings keep their order and their own
        // points.
        EXPECT_EQ(Geo(*r, 1).Chains().GetChain(1)->GetPoint(2).Longitude, DegreesToOrbUnits(6));
        EXPECT_EQ(r->Version(), version);
    }
}

TEST(MIFReader, HeaderVariants)
{
    const QByteArray object = "Point 1 2\n";
    // Opens is false for coordinate systems that are not longitude and latitude. Those must be
    // refused for the header alone, since the object after it is valid in each case.
    const struct {
        const char *Header;
        const char *Row;
        bool Opens;
        const char *Delimiter;
        const char *Title;
    } cases[] = {
        {"Version 300\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\nColumns 2\n a Char(5)\n b Char(5)\nData\n", "x,\"y\"", true, ",", "y"},
        // Without a Delimiter line the rows are split at tabs.
        {"Version 300\nCoordSys Earth Projection 1, 104\nColumns 2\n a Char(5)\n b Char(5)\nData\n", "x,1\ty", true, "\t", "y"},
        {"Version 300\nDelimiter \"|\"\nCoordSys Earth Projection 1,104\nColumns 2\n a Char(5)\n b Char(5)\nData\n", "x|y|z", true, "|", "y"},
        // A Columns count larger than the lines before Data.
        {"Version 300\nDelimiter \",\"\nColumns 3\n a Char(5)\n b Char(5)\nData\n", "x,y", true, ",", "y"},
        // No CoordSys: longitude and latitude by the format's rule.
        {"Version 300\nDelimiter \",\"\nColumns 2\n a Char(5)\n b Char(5)\nData\n", "x,y", true, ",", "y"},
        // A quoted name keeps its delimiter; a short row gives "".
        {"Version 300\nDelimiter \",\"\nCoordSys Earth Projection 1, 0\nColumns 2\n a Char(5)\n b Char(5)\nData\n", "\"a,b\"", true, ",", ""},
        {"Version 300\nCoordSys NonEarth Units \"m\" Bounds (0, 0) (10, 10)\nData\n", "x", false, "", ""},
        {"Version 300\nCoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, 500000, 0\nData\n", "x", false, "", ""},
        {"Version 300\nCoordSys Earth Projection 10, 104\nData\n", "x", false, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Header);
        TMIF f(QByteArray(c.Header) + object, QByteArray(c.Row) + "\n");
        if (!c.Opens) {
            try {
                f.Open();
                // Without this, a file that opened by mistake would pass the case in silence, as
                // the check on the message sits in the handler.
                ADD_FAILURE() << "opened";
            } catch (const EOrbException &e) {
                EXPECT_EQ(e.Message, QStringLiteral("MIF Import only supports Lat/Long tables."));
            }
            continue;
        }
        // The title comes from the second field, so it shows how the row was split. "x,1" and "y"
        // with a tab between them give "y"; split at the comma, the second field would begin with
        // 1.
        auto r = f.Open(1);
        ASSERT_EQ(r->Count(), 1);
        EXPECT_EQ(r->MIDDelimiter, QLatin1String(c.Delimiter));
        EXPECT_EQ(Geo(*r, 0).Title, QLatin1String(c.Title));
        // Names are kept as "name=type". The header that announces three columns also gives just
        // these two, so the Data line was not swallowed as a third.
        EXPECT_EQ(r->MIDColumnNames, QStringList({QStringLiteral("a=Char(5)"), QStringLiteral("b=Char(5)")}));
    }
    // The CoordSys line is kept whole.
    TMIF f(QByteArray(kHeader) + object, "\"n\",1\n");
    EXPECT_EQ(f.Open()->MIFCoordSys, QStringLiteral("CoordSys Earth Projection 1, 104"));
}

TEST(MIFReader, TitlesWithoutAnAttributeFile)
{
    TMIF f(KindsFile(300));
    auto r = f.Open();
    ASSERT_EQ(r->Count(), 7);
    // Without rows, titles depend on the kind: points get none, regions "New Polygon", and Pline
    // and Line alike "New Polyline".
    const char *titles[] = {"", "New Polygon", "New Polyline", "New Polyline", "New Polyline", "New Polyline", ""};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Geo(*r, i).Title, QLatin1String(titles[i])) << i;
    // A title column past the row's last gives "".
    TMIF g(KindsFile(300), kKindsRows);
    // The reader returned by Open is a temporary that lives to the end of this statement, so the
    // title has to be used within it.
    EXPECT_EQ(Geo(*g.Open(5), 1).Title, QString());
}

TEST(MIFReader, StyleClauses)
{
    // The file writes colours with red in the high byte, TColor with red in the low one. So 255,
    // blue in the file, becomes 0xFF0000, and 65535, green and blue, becomes 0xFFFF00.
    const struct {
        const char *Clauses;
        TColor PenColour;
        TPenStyle PenStyle;
        // Widths end up between 1 and 2047 here: "x" gives 1 and 99999 gives 2047.
        int PenWidth;
        // Patterns that name no hatch fall back to solid, as 70 and -3 do. Pattern 1 is clear, and
        // there the colours stay 0.
        TOrbBrushStyle BrushStyle;
        TColor BrushColour, BrushBack;
    } cases[] = {
        {"Pen (1,2,0)\nBrush (1,0,0)", 0, TPenStyle::psSolid, 1, bsClear, 0, 0},
        {"Pen (1,1,0)\nBrush (70,255)", 0, TPenStyle::psClear, 1, bsSolid, 0xFF0000, 0},
        // Red in the format is the low byte here; a pen width that is no number is 1.
        {"Pen (x,5,16711680)\nBrush (2,16711680,65280)", 255, TPenStyle::psDash, 1, bsSolid, 255, 0x00FF00},
        {"Pen (3,11,255)\nBrush (5,65535,16776960)", 0xFF0000, TPenStyle::psDot, 3, bsBDiagonal, 0xFFFF00, 0x00FFFF},
        {"Pen (2,15,0)\nBrush (10,0)", 0, TPenStyle::psDashDot, 2, 39, 0, 0},
        {"Pen (2,22,0)\nBrush (68,0)", 0, TPenStyle::psDashDotDot, 2, 57, 0, 0},
        {"Pen (99999,73,0)\nBrush (-3,0)", 0, TPenStyle::psInsideFrame, 2047, bsSolid, 0, 0},
        {"Pen (1, 18, 0)\nBrush(3, 0)", 0, TPenStyle::psSolid, 1, bsHorizontal, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Clauses);
        // A region is used because its polygon presenter holds both a pen and a brush, so one
        // object can check both clauses.
        TMIF f(QByteArray(kHeader) + "Region 1\n 3\n0 0\n1 0\n0 1\n" + c.Clauses + "\n");
        auto r = f.Open();
        ASSERT_EQ(r->Count(), 1);
        // The cast gives null for a missing presenter as well as for one of another class, so the
        // next line covers both.
        auto *p = dynamic_cast<TPolygonPresenter *>(PresenterOf(*r, 0));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PolyPen().PenColor(), c.PenColour);
        EXPECT_EQ(p->PolyPen().PenStyle(), c.PenStyle);
        EXPECT_EQ(p->PolyPen().PenWidth(), c.PenWidth);
        EXPECT_EQ(p->PolyPen().PenUnit(), TOrbUnitTypes::Pixel);
        EXPECT_EQ(p->PolyBrush().BrushStyle(), c.BrushStyle);
        EXPECT_EQ(p->PolyBrush().BrushColor(), c.BrushColour);
        EXPECT_EQ(p->PolyBrush().BrushBkColor(), c.BrushBack);
    }
}

TEST(MIFReader, ClausesCarryFromObjectToObjectAndPresentersAreShared)
{
    // The reader keeps a current pen and brush while it scans. A clause replaces them, and an
    // object without clauses takes what the objects before it left. The order of these eight
    // objects is therefore part of the test.
    TMIF f(QByteArray(kHeader) +
           "Region 1\n 3\n0 0\n1 0\n0 1\n  Pen (2,2,255)\n  Brush (2,65280)\n"
           "Region 1\n 3\n0 0\n1 0\n0 1\n  Pen (2,2,255)\n  Brush (2,65280)\n"
           // No clauses: the ones before apply.
           "Region 1\n 3\n0 0\n1 0\n0 1\n"
           "Pline 2\n0 0\n1 1\n"
           // A polyline leaves a black solid brush behind it.
           "Region 1\n 3\n0 0\n1 0\n0 1\n"
           "Pline 2\n0 0\n1 1\n  Pen (4,2,0)\n"
           "Line 0 0 1 1\n"
           "Point 0 0\n");
    auto r = f.Open();
    ASSERT_EQ(r->Count(), 8);
    const int32_t first = r->GetObject(0)->PresenterID;
    // If no presenter were assigned, all IDs could be 0 and the equalities below would prove
    // nothing.
    EXPECT_NE(first, 0);
    EXPECT_EQ(r->GetObject(1)->PresenterID, first);
    EXPECT_EQ(r->GetObject(2)->PresenterID, first);
    // The polyline has no clauses: it takes the blue pen of the regions, but not their green
    // brush, as its brush colour is 0.
    auto *line = dynamic_cast<TPolylinePresenter *>(PresenterOf(*r, 3));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->PolyPen().PenColor(), 0xFF0000u);
    EXPECT_EQ(line->PolyBrush().BrushColor(), 0u);
    // Same pen and brush as the polyline, yet a region needs a polygon presenter.
    auto *region = dynamic_cast<TPolygonPresenter *>(PresenterOf(*r, 4));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->PolyBrush().BrushColor(), 0u);
    EXPECT_EQ(region->PolyPen().PenColor(), 0xFF0000u);
    auto *second = dynamic_cast<TPolylinePresenter *>(PresenterOf(*r, 5));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->PolyPen().PenWidth(), 4);
    // Line and Pline share one presenter when pen and brush agree, although they are different
    // words in the file.
    EXPECT_EQ(r->GetObject(6)->PresenterID, r->GetObject(5)->PresenterID);
    auto *point = dynamic_cast<TPointPresenter *>(PresenterOf(*r, 7));
    ASSERT_NE(point, nullptr);
    // Points have no pen clause of their own here, yet the current width of 4 reaches their
    // presenter as well.
    EXPECT_EQ(point->PointPen().PenWidth(), 4);
    // One for the first three regions, one for the polyline after them, one for the region with
    // the black brush, one shared by the wide polyline and the line, and one for the point.
    EXPECT_EQ(r->Presenters().Count(), 5);
}

TEST(MIFReader, TextObjects)
{
    // The first text has its string on the next line, the second beside the word. Spacing, Justify
    // and Label lines follow the first and must not be taken for objects.
    TMIF f(QByteArray(kHeader) +
           "Text\n  \"Two\\nLines\"\n  10 20 12 21\n  Font (\"Arial Narrow\",1,12,16711680)\n  Angle 45\n  Spacing 1.5\n"
           "  Justify Center\n  Label Line Arrow 11 20\n"
           "Text \"Inline\"\n  -5 -5 -4 -3\n"
           "Point 7 8\n",
           "\"a\",1\n\"b\",2\n\"c\",3\n");
    auto r = f.Open();
    ASSERT_EQ(r->Count(), 3);
    TGeoDataObject &t = Geo(*r, 0);
    // The file holds a backslash and an n, the format's mark for a line break inside a string; the
    // title gets a space in its place.
    EXPECT_EQ(t.Title, QStringLiteral("Two Lines"));
    // A text is placed at the first corner of its box, 10 20, and not at the middle.
    EXPECT_EQ(t.GetCentroid().Longitude, DegreesToOrbUnits(10));
    EXPECT_EQ(t.GetCentroid().Latitude, DegreesToOrbUnits(20));
    EXPECT_EQ(t.Chains().GetCount(), 0);
    auto *p = dynamic_cast<TPointPresenter *>(PresenterOf(*r, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->TitleFont().FontName(), QStringLiteral("Arial Narrow"));
    EXPECT_EQ(p->TitleFont().FontColor(), 255u);
    EXPECT_EQ(p->TitleFont().FontUnit(), TOrbUnitTypes::Meter);
    // A degree of latitude is 5,400,000 global units, 48.596... of them to the metre.
    EXPECT_EQ(p->TitleFont().FontSize(), OrbRound32(5400000 / 48.59611231101511879L));
    // Angles are kept in tenths of a degree, so 45 becomes 450.
    EXPECT_EQ(p->TitleFont().FontAngle(), 450);
    EXPECT_EQ(p->TitleFont().FontStyle(), 0);
    // The Font clause changes the title font only; the font of the point symbol keeps its own name
    // and size.
    EXPECT_EQ(p->PointFont().FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(p->PointFont().FontSize(), 9);
    EXPECT_EQ(p->PointPen().PenColor(), 0u);
    // The text on the kind's line; its angle is its own, its box two degrees high.
    TGeoDataObject &inline_ = Geo(*r, 1);
    EXPECT_EQ(inline_.Title, QStringLiteral("Inline"));
    auto *q = dynamic_cast<TPointPresenter *>(PresenterOf(*r, 1));
    ASSERT_NE(q, nullptr);
    // The Font clause carries over to the next text but the angle does not: this text has neither
    // clause, and gets Arial Narrow at angle 0.
    EXPECT_EQ(q->TitleFont().FontAngle(), 0);
    EXPECT_EQ(q->TitleFont().FontName(), QStringLiteral("Arial Narrow"));
    EXPECT_EQ(q->TitleFont().FontSize(), OrbRound32(2 * 5400000 / 48.59611231101511879L));
    // A text takes no title from its row, yet owns it.
    EXPECT_EQ(Geo(*r, 2).Title, QStringLiteral("c"));
}

// A German user's locale: the files still read "." as their separator, and write it.
TEST(MIFReader, NumbersUnderACommaLocale)
{
    TCommaLocale german;
    // Where no comma locale can be set, the checks below would pass without testing anything, so
    // the test reports itself as skipped.
    if (!german.Active())
        GTEST_SKIP() << TCommaLocale::Reason();
    TMIF f(QByteArray(kHeader) + "Text \"Inline\"\n  -5 -5 -4 -3\n  Angle 12.5\n", "\"a\",1\n");
    auto r = f.Open();
    ASSERT_EQ(r->Count(), 1);
    auto *p = dynamic_cast<TPointPresenter *>(PresenterOf(*r, 0));
    ASSERT_NE(p, nullptr);
    // 12.5 degrees make 125 tenths. Had the locale's separator been used, the fraction could not
    // have come through.
    EXPECT_EQ(p->TitleFont().FontAngle(), 125);
    EXPECT_DOUBLE_EQ(double(StrToExtended(QStringLiteral("12.5"))), 12.5);
    // The comma form is refused even under this locale, because accepting it would make the
    // meaning of a file depend on the user's settings.
    EXPECT_THROW(StrToExtended(QStringLiteral("12,5")), EOrbException);
    EXPECT_EQ(OrbFloatToStr(12.5L), QStringLiteral("12.5"));
    // an environment value goes through a save and a load unchanged
    OrbXML_Element e;
    // The value is small on purpose: written with six fixed decimals it would come back as
    // 0.000001.
    e.AddFloatAttribute(QStringLiteral("Scale"), 0.000001234L);
    EXPECT_DOUBLE_EQ(double(OrbXML_Element::GetFloatAttribute(&e, QStringLiteral("Scale"), 0)), 0.000001234);
}

TEST(MIFReader, DamagedFilesFailTheOpen)
{
    const struct {
        const char *Objects;
        // An empty word in a message means the input ran out: a missing value is read as "" and
        // then fails to convert. The region that claims 2000000000 points therefore stops after
        // its two real ones. A collection's count is parsed too, although collections are not
        // shown.
        const char *Message;
    } cases[] = {
        {"Point 1 abc\n", "StrToExtended: Conversion failed for abc"},
        {"Point 1 nan\n", "StrToExtended: Conversion failed for nan"},
        {"Point 1 1e300\n", "StrToExtended: Conversion failed for 1e300"},
        // a text's angle takes the same numbers as its corners
        {"Text \"t\"\n  1 2 3 4\n  Angle nan\n", "StrToExtended: Conversion failed for nan"},
        {"Text \"t\"\n  1 2 3 4\n  Angle -inf\n", "StrToExtended: Conversion failed for -inf"},
        {"Region x\n", "'x' is not a valid integer value"},
        // Counts are not believed beyond the lines there are.
        {"Region 1\n 2000000000\n0 0\n1 1\n", "StrToExtended: Conversion failed for "},
        {"Pline Multiple 2\n 2\n0 0\n1 1\n", "'' is not a valid integer value"},
        {"Line 0 0 1\n", "StrToExtended: Conversion failed for "},
        {"Text\n \"t\"\n 1 2\n", "StrToExtended: Conversion failed for "},
        {"Region 1\n 3\n0 0\n1 0\n0 1\nPen (1,x,0)\n", "'x' is not a valid integer value"},
        {"Region 1\n 3\n0 0\n1 0\n0 1\nBrush (1)\n", "'' is not a valid integer value"},
        {"Collection q\n", "'q' is not a valid integer value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Objects);
        // The valid point comes first, so the count of 0 after the failure shows that objects
        // already found are dropped as well.
        TMIF f(QByteArray(kHeader) + "Point 0 0\n" + c.Objects);
        // The reader is made here rather than by f.Open, because it has to outlive the exception
        // to be inspected.
        TOrbMIFReader r(&f.Globe);
        r.SetFileName(f.File);
        try {
            r.Open();
            ADD_FAILURE() << "opened";
        } catch (const EOrbException &e) {
            EXPECT_EQ(e.Message, QLatin1String(c.Message));
        }
        EXPECT_FALSE(r.Active());
        EXPECT_EQ(r.Count(), 0);
        EXPECT_EQ(r.Presenters().Count(), 0);
    }
    // A missing file does not open, and raises nothing.
    TFileOrb g;
    TOrbMIFReader r(&g);
    r.SetFileName(QStringLiteral("/nonexistent/x.mif"));
    // Not wrapped in a handler: an exception from here would fail the test.
    r.Open();
    EXPECT_FALSE(r.Active());
}

TEST(MIFReader, LineEndsAndWordsOfEveryKind)
{
    // CR LF and lone CR ends, blank lines and tabs between words.
    TMIF f("Version 300\r\nDelimiter \",\"\r\nCoordSys Earth Projection 1, 104\r\nColumns 1\r\n name Char(9)\r\nData\r\n\r\n"
           "Pline\t2\r\n\t1.5\t-2.25\r\n\r\n3   4\r\nPoint 5 6\r",
           "\"one\"\r\n\"two\"\r");
    auto r = f.Open();
    // Both lone CR ends must count as line ends, or the last point or its row would be lost.
    ASSERT_EQ(r->Count(), 2);
    EXPECT_EQ(Geo(*r, 0).Title, QStringLiteral("one"));
    EXPECT_EQ(Geo(*r, 1).Title, QStringLiteral("two"));
    // The first point stands behind a tab and is followed by a blank line, so its values prove
    // that both are skipped.
    const TOrbPoint p = Geo(*r, 0).Chains().GetChain(0)->GetPoint(0);
    EXPECT_EQ(p.Longitude, DegreesToOrbUnits(1.5));
    EXPECT_EQ(p.Latitude, DegreesToOrbUnits(-2.25));
}

TEST(MIFReader, TextOfTheRowsInTheirCharset)
{
    // Windows-1252 unless the header says UTF-8.
    for (const bool utf8 : {false, true}) {
        QByteArray header(kHeader);
        // For Windows-1252 this replaces the name by itself and leaves the header as it was.
        header.replace("WindowsLatin1", utf8 ? "UTF-8" : "WindowsLatin1");
        // The same text in two encodings. The euro sign is the telling one: it is byte 0x80 in
        // Windows-1252, where Latin-1 has a control character, so decoding as Latin-1 would not
        // pass.
        TMIF f(header + "Point 0 0\nText \"" + (utf8 ? "S\xc3\xa3o" : "S\xe3o") + "\"\n 0 0 1 1\n",
               QByteArray(utf8 ? "\"C\xc3\xb4te \xe2\x82\xac\"" : "\"C\xf4te \x80\"") + ",1\n\"x\",2\n");
        auto r = f.Open();
        ASSERT_EQ(r->Count(), 2);
        // This title comes from the attribute file and the next from the text object in the MIF
        // file, so the charset line is shown to govern both.
        EXPECT_EQ(Geo(*r, 0).Title, QString::fromUtf8("C\u00f4te \u20ac"));
        EXPECT_EQ(Geo(*r, 1).Title, QString::fromUtf8("S\u00e3o"));
    }
}

TEST(MIFReader, TitleColumnAndEnvironmentAttributes)
{
    TMIF f(QByteArray(kHeader) + "Point 0 0\n", "\"Oslo\",47\n");
    auto r = f.Open();
    EXPECT_EQ(Geo(*r, 0).Title, QStringLiteral("Oslo"));
    // A change makes the objects again with the other column.
    r->SetTitleColumn(1);
    EXPECT_EQ(Geo(*r, 0).Title, QStringLiteral("47"));
    // The caller owns the element that SaveEnvironment returns.
    std::unique_ptr<OrbXML_Element> e(r->SaveEnvironment());
    TOrbMIFReader b(&f.Globe);
    // This reader was given no file or column, so every value checked below comes from the saved
    // element.
    b.LoadEnvironment(e.get());
    EXPECT_EQ(b.TitleColumn(), 1);
    EXPECT_EQ(b.MIDDelimiter, QStringLiteral(","));
    EXPECT_EQ(b.MIFCoordSys, QStringLiteral("CoordSys Earth Projection 1, 104"));
    EXPECT_EQ(b.FileName(), f.File);
}

// ---- the cache

TEST(MIFCache, ReopensFromTheCacheUntilEitherFileChanges)
{
    TMIF f(KindsFile(300), kKindsRows);
    f.Globe.Location = TSaveMetaDataLocation::smdWithDataFile;
    const QString cache = f.File + QStringLiteral(".md"), mid = f.Dir.filePath(QStringLiteral("t.mid"));
    // Opens the file, checks that the result is the same whichever way it was read, and returns
    // true if the data file was scanned. Nothing in the checks depends on the source, so a cache
    // that restores too little fails here.
    const auto check = [&](int titleColumn = 0) {
        auto r = f.Open(titleColumn);
        EXPECT_EQ(r->Count(), 7);
        if (r->Count() == 7) {
            // The rows have no fourth column, so column 3 gives an empty title, while column 0
            // gives the name.
            EXPECT_EQ(Geo(*r, 6).Title, titleColumn == 0 ? QStringLiteral("last") : QString());
            EXPECT_EQ(ChainSizes(Geo(*r, 1)), (std::vector<int>{4, 3}));
            EXPECT_TRUE(dynamic_cast<TPolygonPresenter *>(PresenterOf(*r, 1)));
            // The column names come from the header, so after a cached open this shows that they
            // were stored in the cache.
            EXPECT_EQ(r->MIDColumnNames, QStringList{QStringLiteral("name=Char(20)")});
        }
        return f.Scanned();
    };
    EXPECT_TRUE(check());
    ASSERT_TRUE(QFile::exists(cache));
    // Dates are set by hand because files written within moments of each other may not differ.
    // Both sources are now older than the cache, by 120 seconds against 60.
    f.SetDate(f.File, -120);
    f.SetDate(mid, -120);
    f.SetDate(cache, -60);
    EXPECT_FALSE(check());
    // The reader's own title column applies, whatever the cache was written with.
    EXPECT_FALSE(check(3));
    // A newer data file, or a newer attribute file, is scanned and the cache replaced.
    f.SetDate(f.File, -30);
    EXPECT_TRUE(check());
    EXPECT_FALSE(check());
    // The same again with the roles changed: the data file is old, and only the attribute file is
    // newer than the cache.
    f.SetDate(cache, -60);
    f.SetDate(f.File, -120);
    f.SetDate(mid, -30);
    EXPECT_TRUE(check());
    EXPECT_FALSE(check());
}

TEST(MIFCache, TheCacheOfAnotherFileIsNotBelieved)
{
    TMIF f(KindsFile(300), kKindsRows);
    f.Globe.Location = TSaveMetaDataLocation::smdWithDataFile;
    const QString cache = f.File + QStringLiteral(".md");
    f.Open();
    ASSERT_TRUE(QFile::exists(cache));
    f.SetDate(cache, 60);
    // Another file of the same name: one more line before the objects moves every position.
    WriteFile(f.File, KindsFile(300).replace("Data\n", "Data\n\n"));
    // The rewrite gave the file the present time. Dating it back, and the cache ahead, makes the
    // dates speak for the cache, so only its content can give it away.
    f.SetDate(f.File, -60);
    f.SetDate(cache, 60);
    // With the old positions, each object would be looked for one byte too early. The right title
    // also shows that the rows were matched again.
    EXPECT_EQ(Geo(*f.Open(), 1).Title, QStringLiteral("region"));
    EXPECT_TRUE(f.Scanned());
    // Another header: the positions may fit, the cache does not.
    f.Open();
    // "Version 301" is as long as "Version 300", so every position in the old cache still points
    // at an object. Only a comparison of the header can refuse it.
    WriteFile(f.File, KindsFile(300).replace("Version 300", "Version 301"));
    f.SetDate(f.File, -60);
    f.SetDate(cache, 60);
    f.Open();
    EXPECT_TRUE(f.Scanned());
    // A cache cut short.
    QFile c(cache);
    ASSERT_TRUE(c.open(QIODevice::ReadWrite));
    ASSERT_TRUE(c.resize(c.size() - 3));
    c.close();
    // Cutting the file changed its date, so it is set ahead again to leave the missing bytes as
    // the only reason for a scan.
    f.SetDate(cache, 60);
    EXPECT_EQ(f.Open()->Count(), 7);
    EXPECT_TRUE(f.Scanned());
}

TEST(MIFCache, WrittenOnCloseWhenMissingAndNeverWhenDiscarding)
{
    TMIF f(KindsFile(300), kKindsRows);
    f.Globe.Location = TSaveMetaDataLocation::smdWithDataFile;
    const QString cache = f.File + QStringLiteral(".md");
    auto r = f.Open();
    // The open has already written the cache. It is taken away while the reader is still open, so
    // only Close can bring it back.
    ASSERT_TRUE(QFile::remove(cache));
    r->Close();
    EXPECT_TRUE(QFile::exists(cache));
    f.SetDate(cache, 60);
    f.Open();
    // Shows that the cache written on close is complete and can be read, not merely present.
    EXPECT_FALSE(f.Scanned());
    QFile::remove(cache);
    // The location is changed between readers, with no cache on disk, so neither the open nor the
    // close below may create one.
    f.Globe.Location = TSaveMetaDataLocation::smdDiscard;
    f.Open()->Close();
    f.Open();
    EXPECT_TRUE(f.Scanned());
    EXPECT_FALSE(QFile::exists(cache));
}

// ---- GDAL's conversion of the Natural Earth files

TEST(MIFReader, AgainstGDALAndTheShapeFileReader)
{
    if (!gdal::Available())
        GTEST_SKIP() << "ogr2ogr is not installed (Debian gdal-bin)";
    // The counts are fixed here so that a conversion that loses features fails at once, instead of
    // both readers being compared over too few objects.
    const struct {
        const char *Name;
        int Count, TitleColumn;
    } sets[] = {{"naturalearth_lowres", 177, 2}, {"naturalearth_cities", 243, 0}};
    // Recoded to Windows-1252, or kept in UTF-8 and said so in the header (this GDAL writes
    // no UTF-8 charset line itself).
    for (const bool utf8 : {false, true})
    for (const auto &set : sets) {
        SCOPED_TRACE(set.Name);
        SCOPED_TRACE(utf8);
        QTemporaryDir dir;
        // ORB_TEST_DATA is a string literal set by the build, so it joins the slash at compile
        // time.
        const QString shp = QStringLiteral(ORB_TEST_DATA "/") + QLatin1String(set.Name) + QStringLiteral(".shp");
        const QString mif = dir.filePath(QLatin1String(set.Name) + QStringLiteral(".mif"));
        // ToMIF only reports whether the output exists; the new folder makes sure that it is not
        // one left from an earlier conversion.
        ASSERT_TRUE(gdal::ToMIF(shp, mif, utf8 ? QStringList() : QStringList{QStringLiteral("-lco"), QStringLiteral("ENCODING=CP1252")}));
        if (utf8) {
            QFile f(mif);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray text = f.readAll();
            f.close();
            // If GDAL wrote another charset name, the replacement would change nothing and the
            // UTF-8 round would test the wrong decoding, so that is ruled out first.
            ASSERT_TRUE(text.contains("Charset \"Neutral\""));
            WriteFile(mif, text.replace("Charset \"Neutral\"", "Charset \"UTF-8\""));
        }
        // GDAL reads its own output back, which gives a count and an extent that depend on neither
        // of the two readers.
        const gdal::TSummary summary = gdal::Summary(mif);
        ASSERT_EQ(summary.Count, set.Count);
        TFileOrb g;
        TOrbMIFReader m(&g);
        m.SetTitleColumn(set.TitleColumn);
        m.SetFileName(mif);
        m.Open();
        // The shape file is the source of the conversion, so object i is the same feature in both
        // readers and can be compared by index.
        TOrbSHPReader s(&g);
        s.SetTitleColumn(set.TitleColumn);
        s.SetFileName(shp);
        s.Open();
        ASSERT_EQ(m.Count(), set.Count);
        ASSERT_EQ(s.Count(), set.Count);
        // Collects every point read from the MIF file. A new box is inside out, with its minimum
        // above its maximum, so the first point sets all four sides.
        gdal::TBox ours;
        for (int i = 0; i < m.Count(); ++i) {
            TGeoDataObject &a = Geo(m, i), &b = Geo(s, i);
            EXPECT_EQ(a.Title, b.Title) << i;
            EXPECT_FALSE(a.Title.isEmpty()) << i;
            EXPECT_EQ(a.Closed(), b.Closed()) << i;
            EXPECT_EQ(ChainSizes(a), ChainSizes(b)) << i;
            // The MIF prints 15 digits: within a global unit of the shape file's points.
            const TOrbRect ra = m.GetObjectBounds(i), rb = s.GetObjectBounds(i);
            EXPECT_NEAR(ra.Left, rb.Left, 1) << i;
            EXPECT_NEAR(ra.Top, rb.Top, 1) << i;
            // A width is the difference of two edges, each of which may be off by one unit, so it
            // may be off by two.
            EXPECT_NEAR(ra.Width, rb.Width, 2) << i;
            EXPECT_NEAR(ra.Height, rb.Height, 2) << i;
            for (int c = 0; c < a.Chains().GetCount(); ++c)
                for (int v = 0; v < a.Chains().GetChain(c)->GetCount(); ++v) {
                    const TOrbPoint pa = a.Chains().GetChain(c)->GetPoint(v), pb = b.Chains().GetChain(c)->GetPoint(v);
                    ours.Add(OrbUnitsToDegrees(pa.Longitude), OrbUnitsToDegrees(pa.Latitude));
                    // Ends the test at the first point that is out of place, rather than reporting
                    // each of the many points after it.
                    ASSERT_NEAR(pa.Longitude, pb.Longitude, 1) << i;
                    ASSERT_NEAR(pa.Latitude, pb.Latitude, 1) << i;
                }
            // Cities are points without chains, so the loop above does nothing for them and their
            // position is compared through the centroid.
            if (a.Chains().GetCount() == 0) {
                const TOrbPoint pa = a.GetCentroid(), pb = b.GetCentroid();
                ours.Add(OrbUnitsToDegrees(pa.Longitude), OrbUnitsToDegrees(pa.Latitude));
                EXPECT_NEAR(pa.Longitude, pb.Longitude, 1) << i;
                EXPECT_NEAR(pa.Latitude, pb.Latitude, 1) << i;
            }
        }
        // ogrinfo prints six decimals.
        EXPECT_NEAR(ours.MinX, summary.Extent.MinX, 1e-6);
        EXPECT_NEAR(ours.MinY, summary.Extent.MinY, 1e-6);
        EXPECT_NEAR(ours.MaxX, summary.Extent.MaxX, 1e-6);
        EXPECT_NEAR(ours.MaxY, summary.Extent.MaxY, 1e-6);
    }
}
