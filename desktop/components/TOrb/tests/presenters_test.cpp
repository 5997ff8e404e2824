// Tests of presenters: the store's ids and fallback to the global store, point marks of every type,
// size limits and hit boxes, poly fills of closed objects, matching, records and environment.
#include "canvashost.h"
#include "OrbXML.h"

#include <gtest/gtest.h>

namespace {

// Little-endian records assembled by hand.
struct TBytes {
    // Grows with each call; the methods return the object itself so that a record can be written
    // as one chain in field order.
    QByteArray B;
    TBytes &i32(int32_t v)
    {
        // Lowest byte first: 300 becomes 2C 01 00 00. The unsigned cast lets negative values
        // through as two's complement, so -6 becomes FA FF FF FF.
        for (int i = 0; i < 4; ++i)
            B.append(char(uint32_t(v) >> (8 * i) & 0xFF));
        return *this;
    }
    TBytes &i16(int16_t v)
    {
        B.append(char(v & 0xFF)).append(char(uint16_t(v) >> 8));
        return *this;
    }
    TBytes &u8(uint8_t v)
    {
        B.append(char(v));
        return *this;
    }
    TBytes &str(const char *s)
    {
        // One length byte and then the characters, with no terminator; an empty string is a single
        // zero byte.
        B.append(char(qstrlen(s))).append(s);
        return *this;
    }
    // The default title font: black, pixels, 9, angle 0, no style, "Arial".
    TBytes &titleFont() { return i32(0).u8(16).i16(9).i16(0).u8(0).str("Arial"); }
};

QByteArray Write(TOrbPresenter &p)
{
    TOrbStreamWriter w;
    p.WriteToStream(w);
    return w.Bytes();
}

// Reads one presenter from a record of the given version. When asked, it also reports how many
// bytes were left over: 0 shows that the reader took exactly the whole record.
template <class T> std::unique_ptr<T> Read(TOrbBase *globe, const QByteArray &bytes, uint16_t version, qint64 *left = nullptr)
{
    // The version reaches the reader through this global, so it must be set before ReadFromStream
    // and put back afterwards, or later tests would read and write in the old layout.
    OrbStreamVersion = version;
    // The id 0 is only a placeholder; the record brings its own.
    auto p = std::make_unique<T>(globe, 0);
    TOrbMemoryStream s(bytes);
    TOrbStreamReader r(&s);
    p->ReadFromStream(r);
    OrbStreamVersion = OrbCurrentStreamVersion;
    if (left)
        *left = s.Size() - s.Position;
    return p;
}

} // namespace

TEST(Presenters, StoreGivesIdsDeclinesDuplicatesAndFallsBackToTheGlobalStore)
{
    TCanvasOrb g;
    TOrbPresenterStore store(&g);
    // Id 0 asks the store to choose one, and the store owns what it accepts, so these are not
    // deleted here.
    for (int32_t want : {1, 2, 3})
        EXPECT_EQ(store.Add(new TPointPresenter(&g, 0)), want);
    EXPECT_TRUE(store.Modified);
    // Held by a smart pointer because the store will refuse it: id 2 is taken, Add returns that
    // id, and the object remains the caller's to free.
    auto duplicate = std::make_unique<TPolyPresenter>(&g, 2);
    EXPECT_EQ(store.Add(duplicate.get()), 2);
    EXPECT_FALSE(store.Contains(duplicate.get())); // declined: still ours
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Add(nullptr), 0);
    EXPECT_EQ(store.Add(new TPolyPresenter(&g, 10)), 10);
    // The next id is one above the highest in use, 10 + 1, and not the count plus one, which would
    // be 5.
    EXPECT_EQ(store.Add(new TPolyPresenter(&g, 0)), 11);

    // The layer store's global presenters are -1 (point) and -2 (poly).
    EXPECT_EQ(store.FindByID(-1, false), nullptr);
    ASSERT_NE(store.FindByID(-1, true), nullptr);
    EXPECT_EQ(store.FindByID(-1, true)->ClassName(), QStringLiteral("TPointPresenter"));
    EXPECT_EQ(store.FindByID(-2, true)->ClassName(), QStringLiteral("TPolyPresenter"));
    EXPECT_EQ(store.FindByID(99, true), nullptr);

    TOrbPresenter *two = store.FindByID(2, false);
    // Remove only detaches the presenter and hands ownership back, hence the delete below.
    store.Remove(two);
    EXPECT_EQ(store.FindByID(2, false), nullptr);
    delete two;
    TOrbPresenterStore copy(&g);
    copy.Assign(store);
    ASSERT_EQ(copy.Count(), store.Count());
    // Assign makes new presenters rather than sharing pointers, so each store can free its own.
    EXPECT_NE(copy.GetPresenter(0), store.GetPresenter(0));
    // After id 2 has gone the order is 1, 3, 10, 11, so index 3 holds 11.
    EXPECT_EQ(copy.GetPresenter(3)->PresenterID, 11);
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_FALSE(store.Modified);
    EXPECT_THROW(TOrbPresenterStore(nullptr), EOrbException);
    EXPECT_THROW(TPointPresenter(nullptr, 1), EOrbException);
}

TEST(Presenters, PointMarksOfEveryType)
{
    struct TCase {
        TPointPresenterType Type;
        const char *Shape;
        std::vector<QPoint> Offsets; // of the polygon, h = 3
    };
    // Offsets count from the point's screen position, and screen y grows downwards: the upward
    // triangle has its tip at (0, -3). With the default size of 6, half the size gives h = 3.
    const TCase cases[] = {
        {TPointPresenterType::ppCircle, "ellipse", {}},
        {TPointPresenterType::ppSquare, "rect", {}},
        {TPointPresenterType::ppDot, "pixel", {{0, 0}}},
        {TPointPresenterType::ppDiamond, "polygon", {{0, -3}, {3, 0}, {0, 3}, {-3, 0}}},
        {TPointPresenterType::ppTriangleUp, "polygon", {{3, 3}, {0, -3}, {-3, 3}}},
        {TPointPresenterType::ppTriangleDown, "polygon", {{-3, -3}, {0, 3}, {3, -3}}},
        {TPointPresenterType::ppTriangleLeft, "polygon", {{3, 3}, {-3, 0}, {3, -3}}},
        {TPointPresenterType::ppTriangleRight, "polygon", {{-3, -3}, {3, 0}, {-3, 3}}},
        {TPointPresenterType::ppNone, "", {}},
        {TPointPresenterType::ppImage, "", {}}, // no picture: nothing
    };
    for (const TCase &c : cases) {
        // A new globe for each type keeps the recorder free of marks from the case before.
        TCanvasOrb g;
        TOrbObjectSource source(&g);
        TGeoDataObject *o = OrbTestObject(&source, {{0, 0}, {10, 0}}, false);
        TPointPresenter p(&g, 1);
        p.PointType = c.Type;
        p.PointPen().SetPenColor(0x123456);
        p.RenderObject(o, 0x8020);
        QPoint at;
        g.P().PointToScreen({0, 0, 0}, at);
        // An empty shape name means that nothing at all may be drawn.
        if (!*c.Shape) {
            EXPECT_TRUE(g.Recorder.Shapes.empty()) << int(c.Type);
            continue;
        }
        const auto shapes = g.Recorder.Of(c.Shape);
        // Stops the test here on a wrong count, since the lines below index the first mark.
        ASSERT_EQ(shapes.size(), 2u) << int(c.Type); // one mark per point
        if (c.Type == TPointPresenterType::ppCircle || c.Type == TPointPresenterType::ppSquare) {
            EXPECT_EQ(shapes[0]->Box, QRect(at.x() - 3, at.y() - 3, 6, 6));
        }
        // Circle and square list no offsets, so this loop does nothing for them; their box was
        // checked above.
        for (size_t i = 0; i < c.Offsets.size(); ++i)
            EXPECT_EQ(shapes[0]->Points[i], at + c.Offsets[i]) << int(c.Type);
        if (c.Type == TPointPresenterType::ppDot) {
            EXPECT_EQ(shapes[0]->Tools.PenColor, 0x123456u); // not colour-adjusted
        }
    }
}

TEST(Presenters, MaximumSizeCentroidMarkAndHitBox)
{
    TCanvasOrb g;
    TOrbObjectSource source(&g);
    TPointPresenter p(&g, 1);
    // Caps the default size of 6 at 4, so the box below reaches 2 pixels to each side.
    p.SetMaxPointSize(4);
    // An object without points still gets one mark, placed at its centroid.
    TGeoDataObject *pointless = TOrbObject::CreateIn<TGeoDataObject>(&source);
    pointless->SetCentroid(DegreesToPoint(20, 10));
    p.RenderObject(pointless, 0x8020);
    const auto marks = g.Recorder.Of("ellipse");
    ASSERT_EQ(marks.size(), 1u);
    QPoint at;
    g.P().PointToScreen(DegreesToPoint(20, 10), at);
    EXPECT_EQ(marks[0]->Box, QRect(at.x() - 2, at.y() - 2, 4, 4));
    // The hit box is the mark's size in ground units around the centroid.
    const int32_t half = OrbRound32(4 / g.P().ScaleFactor()) / 2;
    // The mark's 4 pixels divided by the scale give its ground width, and half of that lies on
    // each side. One unit inside must hit and one unit outside must miss; the edge itself is left
    // open because of rounding.
    EXPECT_TRUE(p.HitTest(MakePoint(DegreesToOrbUnits(20) + half - 1, DegreesToOrbUnits(10)), 0, pointless));
    EXPECT_FALSE(p.HitTest(MakePoint(DegreesToOrbUnits(20) + half + 1, DegreesToOrbUnits(10)), 0, pointless));
}

TEST(Presenters, PolyPresentersFillOnlyClosedObjectsAndForceTheirKind)
{
    TCanvasOrb g;
    TOrbObjectSource source(&g);
    // Created open, so the poly presenter below draws only a line although the three points could
    // form a triangle.
    TGeoDataObject *o = OrbTestObject(&source, {{0, 0}, {10, 0}, {10, 10}}, false);
    TPolyPresenter poly(&g, 1);
    poly.PolyPen().Init(0x00FF00, TPenStyle::psSolid, 3, TOrbUnitTypes::Pixel);
    poly.RenderObject(o, 0x8020);
    EXPECT_EQ(g.Recorder.Count("polyline"), 1);
    EXPECT_EQ(g.Recorder.Of("polyline")[0]->Tools.PenWidth, 3);
    TPolygonPresenter polygon(&g, 2);
    polygon.RenderObject(o, 0x8020);
    EXPECT_TRUE(o->Closed()); // changed for good
    EXPECT_EQ(g.Recorder.Count("polygon"), 1);
    TPolylinePresenter line(&g, 3);
    // The polyline presenter opens the object again, undoing what the polygon presenter did, so
    // the next drawing depends on which presenter came last.
    line.RenderObject(o, 0x8022);
    EXPECT_FALSE(o->Closed());
    EXPECT_EQ(g.Recorder.Count("polyline"), 2);
    // Selected objects take the globe's selection pen.
    poly.RenderObject(o, 0x8060);
    // The recorder still holds the earlier shapes, so only the last one belongs to the selected
    // drawing.
    EXPECT_EQ(g.Recorder.Shapes.back().Tools.PenColor, g.SelectedPenColor());
}

TEST(Presenters, FindMatchingComparesToolsAndSettings)
{
    TCanvasOrb g;
    TOrbPresenterStore store(&g);
    // Gets id 1 and the point presenter below gets id 2; those are the numbers FindMatching
    // returns, with 0 for no match.
    auto *poly = new TPolygonPresenter(&g, 0);
    poly->PolyPen().SetPenColor(0xFF);
    store.Add(poly);
    auto *point = new TPointPresenter(&g, 0);
    point->PointType = TPointPresenterType::ppSquare;
    point->SetPointSize(8);
    store.Add(point);
    TOrbPen red, blue;
    red.Init(0xFF, TPenStyle::psSolid, 1, TOrbUnitTypes::Pixel);
    blue.Init(0xFF0000, TPenStyle::psSolid, 1, TOrbUnitTypes::Pixel);
    TOrbFont other;
    other.Init(QStringLiteral("Courier"), 0, 9, TOrbUnitTypes::Pixel, 0, 0);
    struct TCase {
        const TOrbPen *Pen;
        const TOrbFont *Title;
        int32_t Want;
    };
    // A null tool is not compared, so the second case matches with no pen given. The last case has
    // the right pen but another title font, and a single difference is enough to refuse.
    for (const TCase &c : {TCase{&red, nullptr, 1}, TCase{nullptr, nullptr, 1}, TCase{&blue, nullptr, 0}, TCase{&red, &other, 0}})
        EXPECT_EQ(TPolyPresenter::FindMatching(store, c.Pen, c.Title, nullptr), c.Want);
    // Only the type and size are compared with the stored square of size 8; the two calls after it
    // change one of them each and find nothing.
    EXPECT_EQ(TPointPresenter::FindMatching(store, nullptr, nullptr, nullptr, nullptr, TPointPresenterType::ppSquare, TOrbUnitTypes::Pixel, 8, QString()), 2);
    EXPECT_EQ(TPointPresenter::FindMatching(store, nullptr, nullptr, nullptr, nullptr, TPointPresenterType::ppSquare, TOrbUnitTypes::Pixel, 6, QString()), 0);
    EXPECT_EQ(TPointPresenter::FindMatching(store, nullptr, nullptr, nullptr, nullptr, TPointPresenterType::ppCircle, TOrbUnitTypes::Pixel, 8, QString()), 0);
}

TEST(Presenters, RecordsFollowTheStreamVersion)
{
    TCanvasOrb g;
    // Reading: the title offset is absent before $0301, a byte up to $03FF, then an Int32.
    struct TCase {
        uint16_t Version;
        QByteArray Bytes;
        int32_t Offset;
    };
    // The same record in three layouts: id, title offset, name, alignment and title font. The
    // offset 300 would not fit in the single byte of the middle layout, so it proves that the full
    // Int32 is read.
    const TCase cases[] = {
        {0x0300, TBytes().i32(7).str("Old").u8(3).titleFont().B, 0},
        {0x03FF, TBytes().i32(7).u8(12).str("Old").u8(3).titleFont().B, 12},
        {0x0405, TBytes().i32(7).i32(300).str("Old").u8(3).titleFont().B, 300},
    };
    for (const TCase &c : cases) {
        // A polyline presenter: the pen record follows ($0300 pens have a byte width).
        QByteArray bytes = c.Bytes;
        // From $0400 a pen has an Int32 width followed by a unit byte; before that it ends with a
        // one-byte width.
        bytes += c.Version >= 0x0400 ? TBytes().i32(0xFF).u8(0).i32(2).u8(16).B : TBytes().i32(0xFF).u8(0).u8(2).B;
        qint64 left = -1;
        auto p = Read<TPolylinePresenter>(&g, bytes, c.Version, &left);
        // An offset read with the wrong width would shift every later field, and the count of
        // leftover bytes would show it.
        EXPECT_EQ(left, 0) << c.Version;
        EXPECT_EQ(p->PresenterID, 7);
        EXPECT_EQ(p->TitleOffset, c.Offset) << c.Version;
        EXPECT_EQ(p->Name, QStringLiteral("Old"));
        EXPECT_EQ(p->TitleAlignment, TTitleAlignment::taRight);
        EXPECT_EQ(p->PolyPen().PenWidth(), 2);
    }

    // Writing at the current version, byte for byte.
    TPointPresenter p(&g, 5);
    p.Name = QStringLiteral("P");
    p.TitleOffset = 4;
    p.SetPointSize(6);
    p.SetMaxPointSize(10);
    p.SymbolIndex = 65;
    // The drawing tools close the record, after the sizes and the symbol, so they can be shared by
    // the comparisons below while the size fields change.
    const QByteArray tools = TBytes().i32(0).u8(0).i32(1).u8(16)                                // pen
                                 .i32(0xFFFFFF).i32(0xFFFFFF).u8(0)                             // brush
                                 .i32(0).u8(16).i16(9).i16(0).u8(0).str("WingDings").B;         // point font
    const QByteArray head = TBytes().i32(5).i32(4).str("P").u8(0).titleFont().u8(uint8_t(TPointPresenterType::ppCircle)).u8(16).B;
    // A negative size tells the reader that a maximum follows: size 6 with maximum 10 is written
    // as -6, 10. Without a maximum the size stands alone.
    EXPECT_EQ(Write(p), head + TBytes().i32(-6).i32(10).i16(65).str("").B + tools);
    auto back = Read<TPointPresenter>(&g, Write(p), OrbCurrentStreamVersion);
    EXPECT_EQ(back->PointSize(), 6);
    EXPECT_EQ(back->MaxPointSize(), 10);
    EXPECT_EQ(back->SymbolIndex, 65);

    // Size 0 with a maximum: the maximum is not written, since the reader would not look
    // for it; the rest of the record stays in step.
    p.SetPointSize(0);
    EXPECT_EQ(Write(p), head + TBytes().i32(0).i16(65).str("").B + tools);
    qint64 left = -1;
    back = Read<TPointPresenter>(&g, Write(p), OrbCurrentStreamVersion, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back->SymbolIndex, 65);
    // The point font is the last field, so reading its name correctly shows that nothing before it
    // slipped.
    EXPECT_EQ(back->PointFont().FontName(), QStringLiteral("WingDings"));
    // A negative size would announce a maximum that is not there: it is refused.
    p.SetMaxPointSize(0);
    p.SetPointSize(-3);
    EXPECT_EQ(p.PointSize(), 0);
    EXPECT_EQ(Write(p), head + TBytes().i32(0).i16(65).str("").B + tools);
    // A record cut short raises.
    EXPECT_THROW(Read<TPointPresenter>(&g, Write(p).left(20), OrbCurrentStreamVersion), EOrbException);
}

TEST(Presenters, EnvironmentElementsRoundTripThroughAStore)
{
    TCanvasOrb g;
    TOrbPresenterStore store(&g);
    auto *point = new TPointPresenter(&g, 4);
    // Type, sizes, visibility and alignment are set explicitly so that the values read back can be
    // compared field by field.
    point->PointType = TPointPresenterType::ppDiamond;
    point->SetPointSize(7);
    point->SetMaxPointSize(12);
    point->Hidden = true;
    point->TitleAlignment = TTitleAlignment::taBottom;
    store.Add(point);
    auto *poly = new TPolygonPresenter(&g, 9);
    poly->PolyBrush().SetBrushColor(0x00FF00);
    store.Add(poly);
    // The caller owns the element returned.
    std::unique_ptr<OrbXML_Element> e(store.SaveEnvironment());
    TOrbPresenterStore back(&g);
    back.Add(new TPointPresenter(&g, 1)); // cleared on loading
    back.LoadEnvironment(e.get());
    // Two, not three: the presenter with id 1 added above is gone, so loading replaces the
    // contents instead of adding to them.
    ASSERT_EQ(back.Count(), 2);
    // The cast checks that the saved class was created again, not just some presenter with the
    // same id.
    auto *p = dynamic_cast<TPointPresenter *>(back.FindByID(4, false));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PointType, TPointPresenterType::ppDiamond);
    EXPECT_EQ(p->PointSize(), 7);
    EXPECT_EQ(p->MaxPointSize(), 12);
    EXPECT_TRUE(p->Hidden);
    EXPECT_EQ(p->TitleAlignment, TTitleAlignment::taBottom);
    auto *q = dynamic_cast<TPolygonPresenter *>(back.FindByID(9, false));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->PolyBrush().BrushColor(), 0x00FF00u);

    // Unknown classes raise; a missing "Class" names no class at all.
    OrbXML_Document doc;
    doc.Parse(QStringLiteral("<Presenters>\n<Presenter Class=\"TNoSuchPresenter\">\n</Presenter>\n</Presenters>\n"));
    // A class name that matches no presenter raises an error instead of skipping the entry.
    EXPECT_THROW(back.LoadEnvironment(OrbXML_Element::FindElement(doc.Root(), QStringLiteral("Presenters"), 0)), EOrbException);
}
