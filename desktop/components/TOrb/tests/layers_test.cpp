// Tests of layers: sources, bounds and searches, zoom ranges, rendering of tiny and hidden objects,
// title alignment, interruption every 256 objects, metadata records and failing sources.
#include "canvashost.h"
#include "OrbXML.h"

#include <gtest/gtest.h>

namespace {

int32_t U(double degrees) { return DegreesToOrbUnits(degrees); }

// A source that makes its objects on demand: a small square per index, titled "n<i>".
class TMadeSource : public TOrbFileReader {
    ORB_CLASS(TMadeSource, TOrbFileReader)
public:
    using TOrbFileReader::TOrbFileReader;
    static TOrbRoot *NewInstance(TOrbRoot *owner) { return new TMadeSource(static_cast<TOrbBase *>(owner)); }
    bool InternalOpen() override { return FileName() != QLatin1String("missing"); }
    TOrbObject *ReadObject(int32_t i, bool) override
    {
        ++Reads;
        auto *o = new TGeoDataObject;
        TPointStore &c = *o->Chains().GetChain(0);
        // All on the near side of the sphere turned to 0, 0, each a few pixels across.
        const double x = i % 100 * 0.5 - 25, y = i / 100 % 80 * 0.5 - 20;
        for (const auto &[dx, dy] : {std::pair{0.0, 0.0}, {0.45, 0.0}, {0.45, 0.45}, {0.0, 0.45}})
            c.Add(DegreesToPoint(x + dx, y + dy));
        o->SetClosed(true);
        o->Title = QStringLiteral("n%1").arg(i);
        o->ID = i + 1000;
        return o;
    }
    int Reads = 0;
};

TMadeSource *MadeLayer(TCanvasOrb &g, int count, TOrbLayer **layer = nullptr)
{
    auto *l = new TOrbLayer(&g);
    auto *s = new TMadeSource(&g);
    s->SetCount(count);
    l->SetObjectSource(s);
    if (layer)
        *layer = l;
    return s;
}

class TCountingOrb : public TCanvasOrb {
public:
    using TCanvasOrb::TCanvasOrb;
    bool ObjectRender(TOrbObject *, uint16_t) override
    {
        ++Rendered;
        return true;
    }
};

} // namespace

TEST(Layers, SourcesBoundsLifetimeAndSearches)
{
    TCanvasOrb g;
    TOrbLayer *first = nullptr, *second = nullptr;
    TMadeSource *a = MadeLayer(g, 0, &first);
    EXPECT_EQ(a->GetBounds(), (TOrbRect{0, 0, 1, 1})); // no objects
    a->SetCount(3);
    TMadeSource *b = MadeLayer(g, 3, &second);
    EXPECT_EQ(g.Store().Count(), 2);
    // Bounds near the ends of the 32-bit range add up in 64 bits.
    b->GetObjectData(0)->Bounds = {INT32_MIN + 2, INT32_MIN + 2, INT32_MAX, INT32_MAX};
    b->GetObjectData(0)->State = osBoundsValid;
    const TOrbRect far = b->GetBounds();
    EXPECT_EQ(far.Left, -OrbHalfCircle);
    EXPECT_EQ(far.Height, INT32_MAX); // more than 32 bits hold: saturated, not wrapped

    // Titles: after an object of the second layer, the first is passed over.
    TOrbObject *n1 = b->GetObject(1);
    EXPECT_EQ(g.Store().FindObjectByTitle(QStringLiteral("N2"), n1), b->GetObject(2));
    EXPECT_EQ(g.Store().FindObjectByTitle(QStringLiteral("n0"), n1), nullptr);
    EXPECT_EQ(g.Store().FindObjectByTitle(QStringLiteral("n0"), nullptr), a->GetObject(0));
    EXPECT_EQ(g.Store().FindObjectByID(1002), a->GetObject(2));
    a->Name = QStringLiteral("Countries");
    EXPECT_EQ(g.Store().IndexOfName(QStringLiteral("COUNTRIES")), 0); // unnamed: the source's name
    second->SetName(QStringLiteral("  Cities "));
    EXPECT_EQ(g.Store().LayerByName(QStringLiteral("cities")), second);
    EXPECT_THROW(g.Store().GetLayer(2), EOrbException);

    // The single selection: the same object again does nothing, even when deselected since.
    g.Store().SetSelectedObject(n1);
    EXPECT_EQ(g.Store().SelectedCount(), 1);
    n1->SetSelected(false);
    g.Store().SetSelectedObject(n1);
    EXPECT_EQ(g.Store().SelectedCount(), 0);
    g.Store().SetSelectedObject(a->GetObject(0));
    EXPECT_EQ(g.Store().GetSelected(0), a->GetObject(0));

    // The last layer letting go frees its source; the layer then makes an empty one.
    g.Notes.clear();
    second->SetObjectSource(nullptr);
    EXPECT_EQ(std::count(g.Notes.begin(), g.Notes.end(), 4), 1);
    EXPECT_EQ(std::find(g.Sources.begin(), g.Sources.end(), b), g.Sources.end());
    EXPECT_EQ(second->GetObjectSource()->Count(), 0);
    // A source shared by two layers lives while either shows it.
    second->SetObjectSource(a);
    first->SetObjectSource(nullptr);
    EXPECT_NE(std::find(g.Sources.begin(), g.Sources.end(), a), g.Sources.end());
    EXPECT_EQ(second->ObjectSource(), a);
}

TEST(Layers, ZoomRangeAndUnits)
{
    TCanvasOrb g;
    TOrbLayer *l = nullptr;
    MadeLayer(g, 1, &l);
    l->SetZoomUnits(TOrbUnitTypes::Kilometer);
    l->SetZoomMin(10);
    l->SetZoomMax(30);
    // 10 km = 485,961 and 30 km = 1,457,883 global units of altitude.
    struct TCase {
        int32_t Altitude;
        bool Shown;
    };
    for (const TCase &c : {TCase{400000, false}, TCase{500000, true}, TCase{1400000, true}, TCase{1520000, false}}) {
        g.P().SetAltitude(c.Altitude);
        ASSERT_NEAR(g.P().Altitude(), c.Altitude, 20000);
        EXPECT_EQ(l->IsVisibleAtAltitude(), c.Shown) << c.Altitude;
    }
    TOrbLayer *m = nullptr;
    MadeLayer(g, 1, &m);
    m->SetZoomMax(60);
    m->SetZoomUnits(TOrbUnitTypes::Degree);
    EXPECT_EQ(m->ZoomMax(), 1); // 60 nautical miles are one degree
    EXPECT_TRUE(m->Modified);
}

TEST(Layers, RenderDrawsTinyObjectsAsOnePixelAndSkipsHiddenPresenters)
{
    TCanvasOrb g;
    TOrbLayer *l = nullptr;
    TMadeSource *s = MadeLayer(g, 2, &l);
    // Records from a cache: bounds valid, no object made yet. One is a tenth of a pixel.
    const TOrbRect tiny{U(10), U(10), 10, 10}, big{U(20), U(20), U(5), U(5)};
    for (int i = 0; i < 2; ++i) {
        s->GetObjectData(i)->Bounds = i ? big : tiny;
        s->GetObjectData(i)->State = osBoundsValid | osClosed;
        s->GetObjectData(i)->PresenterID = 1;
    }
    auto *p = new TPolygonPresenter(&g, 1);
    l->Presenters().Add(p);
    l->Render();
    EXPECT_EQ(s->Reads, 1); // only the big one is made
    const auto pixels = g.Recorder.Of("pixel");
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0]->Tools.PenColor, 0x808080u);
    QPoint at;
    g.P().PointToScreen(MakePoint(U(10), U(10)), at);
    EXPECT_EQ(pixels[0]->Points[0], at);
    EXPECT_EQ(g.Recorder.Count("polygon"), 1);

    g.Recorder.Shapes.clear();
    p->Hidden = true;
    l->Render();
    EXPECT_EQ(g.Recorder.Count("polygon"), 0);
    // Layers fade their colours toward the target through the canvas.
    p->Hidden = false;
    p->PolyBrush().SetBrushColor(0x0000FF);
    l->LayerColorAdjustPercent = 100;
    l->LayerColorAdjustTarget = 0x00FF00;
    l->Render();
    ASSERT_EQ(g.Recorder.Count("polygon"), 1);
    EXPECT_EQ(g.Recorder.Of("polygon")[0]->Tools.BrushColor, 0x00FF00u);
}

TEST(Layers, TitlesFollowTheirAlignment)
{
    struct TCase {
        TTitleAlignment Align;
        int Flags, Dx, Dy;
    };
    const TCase cases[] = {
        {TTitleAlignment::taCenter, 30, 0, 0},     {TTitleAlignment::taLeft, 26, -5, 0},
        {TTitleAlignment::taRight, 24, 5, 0},      {TTitleAlignment::taTopLeft, 10, -5, -5},
        {TTitleAlignment::taTop, 14, 0, -5},       {TTitleAlignment::taTopRight, 8, 5, -5},
        {TTitleAlignment::taBottomLeft, 2, -5, 5}, {TTitleAlignment::taBottom, 6, 0, 5},
        {TTitleAlignment::taBottomRight, 0, 5, 5},
    };
    for (const TCase &c : cases) {
        TCanvasOrb g;
        TOrbObjectSource source(&g);
        TGeoDataObject *o = OrbTestObject(&source, {{0, 0}}, false);
        o->Title = QStringLiteral("Here");
        TPointPresenter p(&g, 1);
        p.TitleAlignment = c.Align;
        p.TitleOffset = 5;
        TOrbLayer layer(&g);
        layer.RenderObjectTitle(o, &p);
        const auto texts = g.Recorder.Of("text");
        ASSERT_EQ(texts.size(), 1u) << int(c.Align);
        QPoint at;
        g.P().PointToScreen(o->GetCentroid(), at);
        EXPECT_EQ(texts[0]->Tools.TextAlign, c.Flags);
        EXPECT_EQ(texts[0]->Points[0], at + QPoint(c.Dx, c.Dy)) << int(c.Align);
    }
    // No title without alignment, or with a font under the minimum height.
    TCanvasOrb g;
    TOrbObjectSource source(&g);
    TGeoDataObject *o = OrbTestObject(&source, {{0, 0}}, false);
    o->Title = QStringLiteral("Here");
    TPointPresenter p(&g, 1);
    TOrbLayer layer(&g);
    layer.RenderObjectTitle(o, &p);
    p.TitleAlignment = TTitleAlignment::taTop;
    p.TitleFont().SetFontSize(4); // below the minimum of 5
    layer.RenderObjectTitle(o, &p);
    EXPECT_EQ(g.Recorder.Count("text"), 0);
}

TEST(Layers, InterruptionIsSeenOnlyEvery256Objects)
{
    for (bool noInterrupt : {false, true}) {
        TCountingOrb g;
        g.Options |= goInterruptable;
        TOrbLayer *l = nullptr;
        MadeLayer(g, 1000, &l);
        l->SetNoInterrupt(noInterrupt);
        g.InterruptAt = 300;
        l->Render();
        // Checkpoints at 0, 256 and 512: the flag is up by 512.
        EXPECT_EQ(g.Rendered, noInterrupt ? 1000 : 513);
    }
}

TEST(Layers, MetadataCommonPartRoundTripsAndRefusesImpossibleCounts)
{
    TCanvasOrb g;
    TOrbLayer *l = nullptr;
    TMadeSource *s = MadeLayer(g, 3, &l);
    s->Presenters().Add(new TPolygonPresenter(&g, 4));
    s->GetObject(1);
    TOrbStreamWriter w;
    s->WriteMetaData(w);
    const QByteArray bytes = w.Bytes();

    TOrbLayer *m = nullptr;
    TMadeSource *back = MadeLayer(g, 0, &m);
    TOrbMemoryStream stream(bytes);
    TOrbStreamReader r(&stream);
    back->ReadMetaData(r);
    ASSERT_EQ(back->Count(), 3);
    EXPECT_EQ(back->Reads, 0);
    EXPECT_EQ(back->GetObjectBounds(1), s->GetObjectBounds(1));
    EXPECT_EQ(back->GetObjectState(1), osBoundsValid | osClosed);
    ASSERT_NE(back->Presenters().FindByID(4, false), nullptr);
    back->SetObjectPresenterID(2, 4);
    back->SetCapacity(2); // the entries beyond go, the count follows
    EXPECT_EQ(back->Count(), 2);
    back->SetCapacity(5);
    EXPECT_EQ(back->Count(), 2);
    // A count far beyond the data raises before anything is allocated.
    QByteArray bad = bytes;
    const qsizetype countAt = bytes.size() - 3 * 21 - 4;
    bad[countAt + 3] = char(0x7F);
    TOrbMemoryStream badStream(bad);
    TOrbStreamReader badReader(&badStream);
    EXPECT_THROW(MadeLayer(g, 0)->ReadMetaData(badReader), EOrbException);
}

TEST(Layers, AStoreStopsLoadingAtALayerWhoseSourceDoesNotOpen)
{
    RegisterOrbClass<TMadeSource>();
    TCanvasOrb g;
    TOrbLayer *a = nullptr, *b = nullptr, *c = nullptr;
    MadeLayer(g, 2, &a)->SetFileName(QStringLiteral("one"));
    MadeLayer(g, 2, &b)->SetFileName(QStringLiteral("missing"));
    MadeLayer(g, 2, &c)->SetFileName(QStringLiteral("three"));
    a->SetName(QStringLiteral("A"));
    a->SetShowTitles(false);
    a->Presenters().Add(new TPointPresenter(&g, 3));
    std::unique_ptr<OrbXML_Element> e(g.Store().SaveEnvironment());
    g.Store().LoadEnvironment(e.get());
    ASSERT_EQ(g.Store().Count(), 1);
    TOrbLayer *loaded = g.Store().GetLayer(0);
    EXPECT_EQ(loaded->GetName(), QStringLiteral("A"));
    EXPECT_FALSE(loaded->ShowTitles());
    EXPECT_NE(loaded->Presenters().FindByID(3, false), nullptr);
    EXPECT_EQ(loaded->ObjectSource()->ClassName(), QStringLiteral("TMadeSource"));
    EXPECT_TRUE(loaded->ObjectSource()->Active());
    // An unknown source class raises and leaves no half-loaded layer behind.
    OrbXML_Document doc;
    doc.Parse(QStringLiteral("<S>\n<Layer Class=\"TOrbLayer\">\n<Objects Class=\"TNoSource\">\n</Objects>\n</Layer>\n</S>\n"));
    EXPECT_THROW(g.Store().LoadEnvironment(OrbXML_Element::FindElement(doc.Root(), QStringLiteral("S"), 0)), EOrbException);
    EXPECT_EQ(g.Store().Count(), 0);
}
