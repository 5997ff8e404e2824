// Tests of the globe's pens, brushes and fonts: the 52 brush patterns, pen widths by unit and
// altitude, hatches and patterns, font limits, stream records, clamping, copies and registration.
#include "OrbAttributes.h"
#include "OrbXML.h"
#include "testorb.h"

#include <gtest/gtest.h>

namespace {

// The stream version is process-wide: each case sets it and puts it back.
struct TVersion {
    // Saved takes the old version in the initialiser list, before the body overwrites it. The
    // destructor restores it on any way out of the scope, including an ASSERT that returns early,
    // so a later case does not inherit this version.
    explicit TVersion(uint16_t v) : Saved(OrbStreamVersion) { OrbStreamVersion = v; }
    ~TVersion() { OrbStreamVersion = Saved; }
    uint16_t Saved;
};

// Each call uses a writer of its own, so the result is the bytes of this one tool and can be
// compared with a hex string or fed to FromRecord.
template <class T> QByteArray Record(const T &tool)
{
    TOrbStreamWriter w;
    tool.WriteToStream(w);
    return w.Bytes();
}

// The position check makes each caller test the record's length too: a reader that skips a field
// or takes one too many fails here even if the values it did read look right.
template <class T> std::unique_ptr<T> FromRecord(const QByteArray &bytes)
{
    auto t = std::make_unique<T>();
    TOrbMemoryStream s(bytes);
    TOrbStreamReader r(&s);
    t->ReadFromStream(r);
    EXPECT_EQ(s.Position, s.Size());
    return t;
}

// The tool goes out as text and is parsed again, so the formatting and parsing of each attribute
// are tested and not just the element tree. The class name serves as the tag on the way out and as
// the search key on the way back.
template <class T> std::unique_ptr<T> ThroughEnvironment(T &tool)
{
    std::unique_ptr<OrbXML_Element> e(tool.SaveEnvironment());
    OrbXML_Document doc;
    // release() ends the unique_ptr's ownership as the element joins the tree; keeping both owners
    // would delete it twice.
    doc.Root()->AddElement(tool.ClassName(), e.release());
    OrbXML_Document back;
    back.Parse(doc.AsText());
    auto t = std::make_unique<T>();
    t->LoadEnvironment(OrbXML_Element::FindElement(back.Root(), tool.ClassName(), 0));
    return t;
}

// Searches from the newest call backwards. ADD_FAILURE does not stop the test, so an empty call is
// returned and the caller's own comparison still runs.
TRecordingCanvas::TCall LastCall(const TRecordingCanvas &c, const char *what)
{
    for (auto it = c.Calls.rbegin(); it != c.Calls.rend(); ++it)
        if (it->What == QLatin1String(what))
            return *it;
    ADD_FAILURE() << "no call " << what;
    return {};
}

} // namespace

TEST(BrushPatterns, FiftyTwoPatternsDecodeHighestBitLeftmost)
{
    // rows as the resource table gives them, top row first
    const char *rows[52] = {
        "7FFFF7FF7FFFF7FF", "00FFFFFFFFFFFFFF", "0000FFFFFFFFFFFF", "00FFFFFF00FFFFFF", "0000FFFF0000FFFF",
        "00FF00FF00FF00FF", "7F7F7F7F7F7F7F7F", "3F3F3F3F3F3F3F3F", "7777777777777777", "3333333333333333",
        "5555555555555555", "FEFDFBF7EFDFBF7F", "FCF9F3E7CF9F3F7E", "EEDDBB77EEDDBB77", "CC993366CC993366",
        "1122448811224488", "7FBFDFEFF7FBFDFE", "3F9FCFE7F3F9FC7E", "77BBDDEE77BBDDEE", "3399CC663399CC66",
        "8844221188442211", "007F7F7F7F7F7F7F", "00003F3F3F3F3F3F", "0077777700777777", "0000333300003333",
        "0055005500550055", "7DBBD7EFD7BB7DFE", "3C99C3E7C3993C7E", "55BB55EE55BB55EE", "3333CCCC3333CCCC",
        "4ECFFCE4273FF372", "7FEFFDDFFEF7BFFB", "55FF55FF55FF55FF", "7FBFDFFFFDFBF7FF", "7FFFFFFFF7FFFFFF",
        "7FFFFFFFFFFFFFFF", "7DBBC6BB7DFEFEFE", "078BDDB870E8DD8E", "AA5FBFBFAAF5FBFB", "DFAF77777777FAFD",
        "40FF40404F4F4F4F", "007F7F7F00F7F7F7", "55FF7FFF77FF7FFF", "F7E3DD3E7FFEFDFB", "77EBDDBE77FF55FF",
        "BF5FFFFFFBF5FFFF", "FC7BB7CFF3FDFEFE", "7F7FBEC1F7F7EB1C", "EFDFAB5500FDFBF7", "8876707088670707",
        "FFF7EBD5AAD5EBF7", "D7EBDDB663C66DBB",
    };
    // Style 8 is rows[0] and style 59 is rows[51]; 7 and 60, tried below, are the nearest numbers
    // outside the range.
    for (int style = 8; style <= 59; ++style) {
        const QByteArray want = QByteArray::fromHex(rows[style - 8]);
        const QImage img = OrbBrushPatternImage(style);
        // The size has to be right before pixelIndex is called for all 64 positions, hence ASSERT
        // and not EXPECT.
        ASSERT_EQ(img.size(), QSize(8, 8)) << style;
        EXPECT_EQ(img.color(0), qRgb(0, 0, 0));
        EXPECT_EQ(img.color(1), qRgb(255, 255, 255));
        // One byte is one row, and bit 7 - x belongs to column x. In style 8 the first byte 7F
        // leaves only x = 0 at index 0 (black), and the third byte F7 only x = 4.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(img.pixelIndex(x, y), (uint8_t(want[y]) >> (7 - x)) & 1) << style << " " << x << "," << y;
    }
    uint8_t r[8];
    EXPECT_FALSE(OrbBrushPattern(7, r));
    EXPECT_FALSE(OrbBrushPattern(60, r));
    EXPECT_TRUE(OrbBrushPatternImage(60).isNull());
}

TEST(Pens, WidthFollowsTheUnitAndIsRemadeOnlyWhenTheAltitudeChanges)
{
    TRecordingCanvas c, other; // the canvases outlive the pens made for them
    c.PixelsPerUnit = 2;
    TOrbPen pixel;
    // The pen is created by Apply, not by the constructor: the first recorded call is this one.
    pixel.Apply(&c, false);
    ASSERT_EQ(c.Count(QStringLiteral("pen")), 1);
    EXPECT_EQ(c.Calls[0].B, 0); // width 0: one pixel wide
    EXPECT_EQ(pixel.Handle(), c.Live.back());

    TOrbPen ground;
    ground.Init(0x112233, TPenStyle::psDash, 100, TOrbUnitTypes::Meter);
    ground.Apply(&c, false);
    // The canvas scale counts pixels per 1000 global units, so the width is size times unit factor
    // times 2 / 1000, rounded.
    EXPECT_EQ(LastCall(c, "pen").B, OrbRound32(100 * OrbUnitFactor(TOrbUnitTypes::Meter) * 2 / 1000.0L));
    ground.Apply(&c, false);
    EXPECT_EQ(c.Count(QStringLiteral("pen")), 2); // same altitude: kept
    // Altitude and scale change together here, as they do in a zoom. The altitude is what tells
    // the pen that its pixel width is out of date.
    c.AltitudeValue = 10;
    c.PixelsPerUnit = 20; // zoomed in
    ground.Apply(&c, false);
    EXPECT_EQ(c.Count(QStringLiteral("pen")), 3);
    pixel.Apply(&c, false);
    EXPECT_EQ(c.Count(QStringLiteral("pen")), 3); // a pixel pen ignores the zoom

    // With true, the canvas's own selection pen is selected in place of this pen's handle.
    ground.Apply(&c, true);
    EXPECT_EQ(c.Calls[c.Calls.size() - 2].A, int64_t(c.SelectedPen()));

    // a new colour adjustment re-makes every tool on the next Apply
    c.Generation = 1;
    // The pixel pen ignored the zoom but must follow the generation, since its colour passes
    // through AdjustColor when the handle is made. That brings the count from 3 to 4.
    pixel.Apply(&c, false);
    EXPECT_EQ(c.Count(QStringLiteral("pen")), 4);
    EXPECT_EQ(LastCall(c, "pen").C, int64_t(c.AdjustColor(0)));
    // setters re-make a made pen at once
    pixel.SetPenColor(0xFF);
    EXPECT_EQ(c.Count(QStringLiteral("pen")), 5);

    // another canvas: the old handle is given back first
    pixel.Apply(&other, false);
    EXPECT_EQ(other.Count(QStringLiteral("pen")), 1);
    // Five pens were made on this canvas and one is alive, so each re-make also deleted the handle
    // it replaced.
    EXPECT_EQ(c.Live.size(), 1u); // only the ground pen is left there
}

TEST(Brushes, SolidHatchedClearAndPatterns)
{
    TRecordingCanvas c;
    // The last two columns are compared with the call's A and B. For a plain brush they are kind
    // and hatch; for a pattern they are 8 and 8 whatever the style, so the picture itself is
    // checked through LastPattern after the loop.
    const struct { TOrbBrushStyle style; const char *what; int64_t kind, hatch; } cases[] = {
        {bsSolid, "brush", int(TOrbBrushKind::Solid), 0},
        {bsClear, "brush", int(TOrbBrushKind::Null), 0},
        {bsHorizontal, "brush", int(TOrbBrushKind::Hatched), 0},
        {bsDiagCross, "brush", int(TOrbBrushKind::Hatched), 5},
        {8, "pattern", 8, 8},
        {59, "pattern", 8, 8},
    };
    for (const auto &k : cases) {
        TOrbBrush b;
        b.Init(0x00FF00, k.style);
        b.Apply(&c, false);
        // Calls pile up over the whole loop and the creation is followed by others, so the search
        // runs backwards to find the creation that belongs to this brush.
        const auto made = std::find_if(c.Calls.rbegin(), c.Calls.rend(), [](const auto &call) {
            return call.What == QStringLiteral("brush") || call.What == QStringLiteral("pattern");
        });
        ASSERT_NE(made, c.Calls.rend());
        EXPECT_EQ(made->What, QLatin1String(k.what)) << int(k.style);
        EXPECT_EQ(made->A, k.kind) << int(k.style);
        EXPECT_EQ(made->B, k.hatch) << int(k.style);
        EXPECT_EQ(c.Calls.back().What, QStringLiteral("select"));
    }
    // The last case in the table is style 59; adding a row after it would change the picture
    // expected here.
    EXPECT_EQ(c.LastPattern, OrbBrushPatternImage(59));

    // equal colour and background: the pattern's 1 bits stay transparent
    c.Calls.clear();
    TOrbBrush pattern;
    pattern.Init(0x0000FF, 20);
    pattern.Apply(&c, false);
    EXPECT_EQ(c.Count(QStringLiteral("bkcolor")), 0);
    // Counted from the end: background mode, text colour, then the selection, which the loop above
    // showed to be last. A monochrome pattern takes its colours from the canvas, so they have to
    // be set along with it.
    EXPECT_EQ(c.Calls[c.Calls.size() - 3].What, QStringLiteral("bkmode"));
    EXPECT_EQ(c.Calls[c.Calls.size() - 3].A, 1);
    EXPECT_EQ(c.Calls[c.Calls.size() - 2].What, QStringLiteral("textcolor"));
    EXPECT_EQ(c.Calls[c.Calls.size() - 2].A, 0x0000FF);
    // Init had made the background equal to the colour. Once they differ, the background must be
    // painted, which shows as a bkcolor call.
    pattern.SetBrushBkColor(0xFFFFFF);
    pattern.Apply(&c, false);
    EXPECT_EQ(c.Count(QStringLiteral("bkcolor")), 1);

    // no resource, no handle: nothing is selected
    c.Calls.clear();
    TOrbBrush missing;
    missing.Init(0, 200);
    missing.Apply(&c, false);
    EXPECT_EQ(missing.Handle(), 0u);
    EXPECT_EQ(c.Count(QStringLiteral("select")), 0);

    TOrbBrush chosen;
    // A default brush is enough, because the canvas's selection brush is used and not the brush's
    // own style or colour.
    chosen.Apply(&c, true);
    EXPECT_EQ(c.Calls.back().A, int64_t(c.SelectedBrush()));
}

TEST(Fonts, HeightLimitsStyleAndSelection)
{
    TRecordingCanvas c;
    c.MinText = 6;
    c.MaxText = 40;
    TOrbFont f;
    f.Init(QStringLiteral("Arial"), 0x123456, 4, TOrbUnitTypes::Pixel, 450, fsBold | fsItalic);
    // The size is 4 pixels and the smallest text height 6, so no font is made and the handle stays
    // 0.
    f.Apply(&c, false);
    EXPECT_EQ(f.Handle(), 0u); // below the smallest text height: no text
    EXPECT_EQ(c.Count(QStringLiteral("select")), 0);
    f.SetFontSize(100);
    f.Apply(&c, false);
    ASSERT_NE(f.Handle(), 0u);
    // 100 pixels are cut to MaxText, 40. The sign is negative because a negative font height means
    // the height of the characters without the internal leading.
    EXPECT_EQ(c.LastFont.Height, -40); // capped at the largest
    EXPECT_EQ(c.LastFont.Weight, 700);
    EXPECT_TRUE(c.LastFont.Italic);
    EXPECT_FALSE(c.LastFont.Underline);
    EXPECT_EQ(c.LastFont.Escapement, 450);
    EXPECT_EQ(c.LastFont.FaceName, QStringLiteral("Arial"));
    EXPECT_EQ(c.Calls.back().What, QStringLiteral("bkmode"));
    EXPECT_EQ(c.Calls[c.Calls.size() - 2].A, 0x123456);
    f.Apply(&c, true);
    // Selection changes only the text colour set before the background mode; the size and face
    // stay the font's own.
    EXPECT_EQ(c.Calls[c.Calls.size() - 2].A, int64_t(c.SelectedPenColor()));
    // a setter lets the handle go (to the system font); the next Apply makes a new one
    f.SetFontColor(0);
    EXPECT_EQ(f.Handle(), 0u);
    EXPECT_EQ(c.Calls.back().What, QStringLiteral("delete"));
    // The system font is selected before the delete, since a font must not be deleted while a
    // canvas still has it selected.
    EXPECT_EQ(c.Calls[c.Calls.size() - 2].A, int(TOrbStockObject::SystemFont));
}

TEST(Tools, StreamRecordsRoundTripAndFollowTheVersion)
{
    // 1029 is 0x0405, one above the 0x0404 used below for brushes without a background colour.
    TVersion current(1029);
    TOrbPen pen;
    pen.Init(0x00A0B0C0, TPenStyle::psDot, 300, TOrbUnitTypes::Kilometer);
    // Numbers are little-endian: the colour 00A0B0C0 becomes c0b0a000 and the width 300 (0x12C)
    // becomes 2c010000. Style and unit take one byte each.
    EXPECT_EQ(Record(pen).toHex(), QByteArray("c0b0a000" "02" "2c010000" "03"));
    EXPECT_TRUE(FromRecord<TOrbPen>(Record(pen))->SameAs(pen));

    TOrbBrush brush;
    brush.Init(0x10, 33);
    brush.SetBrushBkColor(0x20);
    EXPECT_EQ(Record(brush).toHex(), QByteArray("10000000" "20000000" "21"));
    EXPECT_TRUE(FromRecord<TOrbBrush>(Record(brush))->SameAs(brush));

    TOrbFont font;
    font.Init(QStringLiteral("Tahoma"), 0xFF, -12, TOrbUnitTypes::Meter, -900, fsUnderline);
    // Size and angle are signed 16-bit values: -12 is FFF4, written f4ff, and -900 is FC7C,
    // written 7cfc. The name follows its length, 6.
    EXPECT_EQ(Record(font).toHex(), QByteArray("ff000000" "09" "f4ff" "7cfc" "04" "06") + QByteArray("Tahoma").toHex());
    auto back = FromRecord<TOrbFont>(Record(font));
    EXPECT_TRUE(back->SameAs(font));
    // SameAs ignores the case of the font name, so comparing the bytes is the stricter check.
    EXPECT_EQ(Record(*back), Record(font));

    {
        // The six bytes are colour, style and a single width byte, 07. FromRecord also proves that
        // the reader does not look for a unit after them.
        TVersion old(0x0300); // one width byte and no unit
        auto p = FromRecord<TOrbPen>(QByteArray::fromHex("0000ff00" "00" "07"));
        EXPECT_EQ(p->PenWidth(), 7);
        EXPECT_EQ(p->PenUnit(), TOrbUnitTypes::Pixel);
        EXPECT_EQ(p->PenColor(), 0x00FF0000u);
    }
    {
        TVersion old(0x0404); // no background colour: it is the colour
        auto b = FromRecord<TOrbBrush>(QByteArray::fromHex("33000000" "02"));
        EXPECT_EQ(b->BrushBkColor(), 0x33u);
        EXPECT_EQ(b->BrushStyle(), bsHorizontal);
    }
    // a unit byte beyond the table is a damaged record
    TOrbMemoryStream s(QByteArray::fromHex("00000000" "00" "01000000" "40"));
    // Both old versions are out of scope, so the record is read as 1029: width 1, then unit 0x40.
    // The reader is used directly because the exception itself is the result wanted.
    TOrbStreamReader r(&s);
    TOrbPen damaged;
    EXPECT_THROW(damaged.ReadFromStream(r), EOrbException);
}

TEST(Tools, FontSizesBeyondTheRecordAreClampedNotWrapped)
{
    TOrbFont f;
    // The setters accept values wider than the record's 16 bits. Cut to their low 16 bits, 40000
    // would come back as -25536 and -70000 as -4464, a plausible but wrong size and angle.
    f.SetFontSize(40000);
    f.SetFontAngle(-70000);
    auto back = FromRecord<TOrbFont>(Record(f));
    EXPECT_EQ(back->FontSize(), 32767);
    EXPECT_EQ(back->FontAngle(), -32768);
}

TEST(Tools, EnvironmentCopyAndComparison)
{
    TOrbPen pen;
    pen.Init(0x0000FF, TPenStyle::psDashDot, 3, TOrbUnitTypes::NauticalMile);
    std::unique_ptr<OrbXML_Element> e(pen.SaveEnvironment());
    // Red is the low byte of a colour, so 0x0000FF is saved under the name clRed.
    EXPECT_EQ(OrbXML_Element::GetAttribute(e.get(), QStringLiteral("Color"), QString()), QStringLiteral("clRed"));
    EXPECT_EQ(OrbXML_Element::GetAttribute(e.get(), QStringLiteral("Unit"), QString()), QStringLiteral("NM"));
    EXPECT_TRUE(ThroughEnvironment(pen)->SameAs(pen));

    TOrbBrush brush;
    brush.Init(0x123456, 40);
    // This comes after Init, which sets the background to the brush colour.
    brush.SetBrushBkColor(0xFFFFFF);
    EXPECT_TRUE(ThroughEnvironment(brush)->SameAs(brush));

    TOrbFont font;
    font.Init(QStringLiteral("WingDings"), 0xC0C0C0, 9, TOrbUnitTypes::Inch, 10, fsStrikeOut);
    EXPECT_TRUE(ThroughEnvironment(font)->SameAs(font));

    // Clone returns the base type and the caller owns the copy. The casts below hold because the
    // copy has the class of its source.
    std::unique_ptr<TOrbAttribute> copy(font.Clone());
    EXPECT_TRUE(copy->SameAs(font));
    static_cast<TOrbFont &>(*copy).SetFontName(QStringLiteral("wingdings"));
    EXPECT_TRUE(copy->SameAs(font)); // names compare without case
    static_cast<TOrbFont &>(*copy).SetFontSize(10);
    EXPECT_FALSE(copy->SameAs(font));
    // Tools of different classes are never equal, so SameAs has to check the class before it
    // compares fields.
    EXPECT_FALSE(pen.SameAs(brush));

    // a missing attribute keeps the current value; a nil element loads nothing
    OrbXML_Document doc;
    doc.Parse(QStringLiteral("<TOrbPen Width=\"9\" />"));
    TOrbPen partial;
    partial.Init(0x0000FF, TPenStyle::psDot, 1, TOrbUnitTypes::Meter);
    // Only Width is in the element: it goes from 1 to 9 while the unit set by Init stays Meter.
    partial.LoadEnvironment(OrbXML_Element::FindElement(doc.Root(), QStringLiteral("TOrbPen"), 0));
    EXPECT_EQ(partial.PenWidth(), 9);
    EXPECT_EQ(partial.PenUnit(), TOrbUnitTypes::Meter);
    partial.LoadEnvironment(nullptr);
    EXPECT_EQ(partial.PenWidth(), 9);
    EXPECT_EQ(OrbStringToColor(QStringLiteral("$00FF8000")), 0x00FF8000u);
    EXPECT_THROW(OrbStringToColor(QStringLiteral("clNoSuch")), EOrbException);
}

TEST(Tools, RegisteredByNameAndHandlesGoBackWhenDestroyed)
{
    // Files name their classes as text, so a missing registration would show only when such a file
    // is loaded.
    for (const char *name : {"TOrbPen", "TOrbBrush", "TOrbFont", "TGeoDataObject", "TBitmapObject", "TPetersPrj"})
        EXPECT_TRUE(IsOrbClassRegistered(QLatin1String(name))) << name;
    TRecordingCanvas c;
    {
        TOrbPen p;
        TOrbBrush b;
        TOrbFont f;
        // The font gets a size and a unit so that Apply does make a handle; the count of 3 below
        // depends on it.
        f.SetFontSize(12);
        f.SetFontUnit(TOrbUnitTypes::Pixel);
        p.Apply(&c, false);
        b.Apply(&c, false);
        f.Apply(&c, false);
        EXPECT_EQ(c.Live.size(), 3u);
    }
    // The inner block destroys the tools while the canvas is still alive, which their destructors
    // need in order to delete the handles.
    EXPECT_TRUE(c.Live.empty());
}
