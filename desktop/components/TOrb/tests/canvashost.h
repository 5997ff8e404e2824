/*
 * Lets canvas, layer and presenter code run against a real canvas and projection while the drawing
 * calls end in a list that tests can inspect. Drawing goes from the canvas to the recorder, which
 * stores each primitive with its points or box and its tool state. The host also receives the
 * layer notifications, keeps the list of object sources from them and counts redraws and created
 * objects. Its parts refer to each other, so the order in which they are built and destroyed
 * matters.
 */
#pragma once
// A globe host with a real TOrbCanvas whose primitives go to a recorder, a layer store and
// the layer notifications, for tests of the canvas, presenters and layers without a window.

#include "OrbCanvas.h"
#include "OrbLayers.h"
#include "OrbProjections.h"

#include <memory>
#include <vector>

class TRecordingBackend : public IOrbCanvasBackend {
public:
    // What decides which fields are filled: Points for polygon, polyline, pixel and text, Box for
    // the others. FillRect adds the kind "fill".
    struct TShape {
        QString What; // "polygon", "polyline", "ellipse", "rect", "pixel", "text", "image"
        std::vector<QPoint> Points;
        QRect Box;
        TOrbToolState Tools;
        QString Text;
    };
    std::vector<TShape> Shapes;

    // The points are copied, so a record stays valid when the caller reuses its buffer for the
    // next shape.
    void Polygon(const QPoint *p, int n, const TOrbToolState &t) override { Shapes.push_back({"polygon", {p, p + n}, {}, t, {}}); }
    void Polyline(const QPoint *p, int n, const TOrbToolState &t) override { Shapes.push_back({"polyline", {p, p + n}, {}, t, {}}); }
    void Ellipse(const QRect &r, const TOrbToolState &t) override { Shapes.push_back({"ellipse", {}, r, t, {}}); }
    void Rectangle(const QRect &r, const TOrbToolState &t) override { Shapes.push_back({"rect", {}, r, t, {}}); }
    // No tool state is passed here, so the colour is kept as the brush colour; SetPixel keeps its
    // colour as the pen colour.
    void FillRect(const QRect &r, TColor c) override
    {
        TOrbToolState t;
        t.BrushColor = c;
        Shapes.push_back({"fill", {}, r, t, {}});
    }
    void SetPixel(int x, int y, TColor c) override
    {
        TOrbToolState t;
        t.PenColor = c;
        Shapes.push_back({"pixel", {QPoint(x, y)}, {}, t, {}});
    }
    void TextOut(int x, int y, const QString &s, const TOrbToolState &t) override { Shapes.push_back({"text", {QPoint(x, y)}, {}, t, s}); }
    // A fixed 8 by 12 pixels per character makes layouts independent of the installed fonts: "abc"
    // measures 24 by 12.
    QSize TextExtent(const QString &s, const TOrbToolState &) override { return {8 * int(s.size()), 12}; }
    void StretchDraw(const QRect &r, const QImage &) override { Shapes.push_back({"image", {}, r, {}, {}}); }

    int Count(const char *what) const
    {
        int n = 0;
        for (const TShape &s : Shapes)
            n += s.What == QLatin1String(what);
        return n;
    }
    // The pointers lead into Shapes, and further drawing may move its elements, so use them before
    // anything else is drawn.
    std::vector<const TShape *> Of(const char *what) const
    {
        std::vector<const TShape *> out;
        for (const TShape &s : Shapes)
            if (s.What == QLatin1String(what))
                out.push_back(&s);
        return out;
    }
};

class TCanvasOrb : public TOrbBase {
public:
    explicit TCanvasOrb(int w = 800, int h = 600, int dpi = 96)
    {
        // Projections are chosen by class name, so the classes must be registered first.
        OrbRegisterAllClasses();
        OrbAcquirePointBuffers();
        FCanvas = std::make_unique<TOrbCanvas>(this, dpi);
        FProjection = std::make_unique<TOrbProjection>(this);
        FCanvas->SetSize(w, h, dpi);
        FProjection->SetOrigin(QPoint(w / 2, h / 2));
        // Zero is not kept as the scale: a test reads a positive ScaleFactor right after
        // construction.
        FProjection->SetScaleFactor(0);
        FCanvas->SetBackend(&Recorder);
        FLayers = std::make_unique<TOrbLayerStore>(this);
    }
    ~TCanvasOrb() override
    {
        FLayers.reset();
        // Deleting a source may send code 4, which erases it from Sources, so the loop runs over a
        // copy. The canvas and projection still exist at this point.
        for (TOrbObjectSource *s : std::vector<TOrbObjectSource *>(Sources))
            delete s;
        FCanvas.reset();
        FProjection.reset();
        OrbReleasePointBuffers();
    }
    int CanvasWidth() const override { return FCanvas->Width(); }
    int CanvasHeight() const override { return FCanvas->Height(); }
    TOrbProjection *Projection() const override { return FProjection.get(); }
    IOrbCanvas *Canvas() const override { return FCanvas.get(); }
    uint32_t OrbOptions() const override { return Options; }
    TOrbLayerStore *LayerStore() const override { return FLayers.get(); }
    // -1 never interrupts; 3 interrupts once Rendered reaches 3. Nothing in this class raises
    // Rendered, so the test must do it.
    bool Interrupted() const override { return InterruptAt >= 0 && Rendered >= InterruptAt; }
    void Redraw() override { ++Redraws; }
    // The code alone decides the type of item, and the casts are unchecked: 0 brings a layer, 2 a
    // new source and 4 a source that goes.
    void LayerNotify(int code, TOrbRoot *item) override
    {
        Notes.push_back(code);
        if (code == 0 && FLayers)
            FLayers->Add(static_cast<TOrbLayer *>(item));
        if (code == 2)
            Sources.push_back(static_cast<TOrbObjectSource *>(item));
        if (code == 4)
            std::erase(Sources, static_cast<TOrbObjectSource *>(item));
    }
    void ObjectCreated(TOrbObject *) override { ++Created; }

    TOrbCanvas &C() const { return *FCanvas; }
    TOrbProjection &P() const { return *FProjection; }
    TOrbLayerStore &Store() const { return *FLayers; }

    TRecordingBackend Recorder;
    uint32_t Options = goCache3DPoints | goDoubleBuffered;
    int Redraws = 0, Created = 0;
    int InterruptAt = -1, Rendered = 0;
    std::vector<int> Notes;
    std::vector<TOrbObjectSource *> Sources;

private:
    std::unique_ptr<TOrbCanvas> FCanvas;
    std::unique_ptr<TOrbProjection> FProjection;
    std::unique_ptr<TOrbLayerStore> FLayers;
};

// A geographic object of one chain given in degrees.
inline TGeoDataObject *OrbTestObject(TOrbObjectSource *source, std::initializer_list<std::pair<double, double>> points, bool closed)
{
    auto *o = TOrbObject::CreateIn<TGeoDataObject>(source);
    TPointStore &chain = *o->Chains().GetChain(0);
    for (const auto &[lon, lat] : points)
        chain.Add(DegreesToPoint(lon, lat));
    o->SetClosed(closed);
    // The points went straight into the chain, so the object is told of them only here, after the
    // last one.
    o->Changed();
    return o;
}
