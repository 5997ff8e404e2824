// Rendering cost of the globe: Natural Earth countries at 1024 x 768 under the sphere and
// Mercator, whole and zoomed 20 times, beside QPainter drawing the same recorded primitives
// into an image in the same run; and the day-night shading beside classifying every pixel.
// Usage: orb_render_bench [frames]

#include "naturalearth.h"

#include <QApplication>
#include <QDate>
#include <QPainter>
#include <chrono>
#include <cstdio>

#include "OrbPainterBackend.h"

namespace {

// Returns fractional milliseconds, so frames shorter than a millisecond still count; the steady
// clock keeps a change of the system time out of the result.
double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the primitives of one frame to draw them again without the globe's work.
class TTape : public IOrbCanvasBackend {
public:
    // Kind decides which fields hold data: polygons and polylines use Points, fills, ellipses and
    // rectangles use Box, pixels and texts keep their position in Points[0].
    struct TItem {
        int Kind; // 0 polygon, 1 polyline, 2 fill, 3 ellipse, 4 rectangle, 5 pixel, 6 text
        std::vector<QPoint> Points;
        QRect Box;
        TOrbToolState Tools;
        QString Text;
    };
    // Kept in drawing order, which Replay must follow because later primitives paint over earlier
    // ones.
    std::vector<TItem> Items;
    // Copies the points, so an item does not depend on the caller's array once the call returns.
    void Polygon(const QPoint *p, int n, const TOrbToolState &t) override { Items.push_back({0, {p, p + n}, {}, t, {}}); }
    void Polyline(const QPoint *p, int n, const TOrbToolState &t) override { Items.push_back({1, {p, p + n}, {}, t, {}}); }
    void FillRect(const QRect &r, TColor c) override
    {
        // A fill has only a colour, so it travels in BrushColor, and a pixel's in PenColor; Replay
        // reads them back from the same places.
        TOrbToolState t;
        t.BrushColor = c;
        Items.push_back({2, {}, r, t, {}});
    }
    void Ellipse(const QRect &r, const TOrbToolState &t) override { Items.push_back({3, {}, r, t, {}}); }
    void Rectangle(const QRect &r, const TOrbToolState &t) override { Items.push_back({4, {}, r, t, {}}); }
    void SetPixel(int x, int y, TColor c) override
    {
        TOrbToolState t;
        t.PenColor = c;
        Items.push_back({5, {QPoint(x, y)}, {}, t, {}});
    }
    void TextOut(int x, int y, const QString &s, const TOrbToolState &t) override { Items.push_back({6, {QPoint(x, y)}, {}, t, s}); }
    // A fixed estimate without any font: a five-letter text measures 40 by 12.
    QSize TextExtent(const QString &s, const TOrbToolState &) override { return {8 * int(s.size()), 12}; }
    void StretchDraw(const QRect &, const QImage &) override {}

    void Replay(IOrbCanvasBackend &b) const
    {
        for (const TItem &i : Items) {
            switch (i.Kind) {
            case 0: b.Polygon(i.Points.data(), int(i.Points.size()), i.Tools); break;
            case 1: b.Polyline(i.Points.data(), int(i.Points.size()), i.Tools); break;
            case 2: b.FillRect(i.Box, i.Tools.BrushColor); break;
            case 3: b.Ellipse(i.Box, i.Tools); break;
            case 4: b.Rectangle(i.Box, i.Tools); break;
            case 5: b.SetPixel(i.Points[0].x(), i.Points[0].y(), i.Tools.PenColor); break;
            default: b.TextOut(i.Points[0].x(), i.Points[0].y(), i.Text, i.Tools); break;
            }
        }
    }
};

// Times whole frames through the globe, then records one frame's primitives and times drawing just
// those; prints nothing if the layer cannot be added.
void Frames(const char *model, double zoom, int frames)
{
    TOrb4 globe;
    globe.SetScrollBars(TScrollStyle::ssNone);
    globe.resize(1024, 768);
    if (!OrbAddShapeLayer(globe, OrbNaturalEarthFile("naturalearth_lowres.shp"), 0x3C8C3C, 0x1E461E))
        return;
    // Counts from here to the end of the recording, so the printed figure is a total over all
    // frames, not a count per frame.
    int created = 0;
    globe.OnObjectCreate = [&](TOrbObject *) { ++created; };
    globe.Projection()->SetProjectionClass(QLatin1String(model));
    globe.Projection()->SetFloatProperty(pcXRotation, 45);
    globe.Projection()->SetFloatProperty(pcYRotation, -10);
    globe.Projection()->SetScaleFactor(0);
    if (zoom > 1) {
        const QRect v = globe.ViewRect();
        // Cuts a centred rectangle out of the view: at zoom 20 a 1024 x 768 view gives 51 x 38
        // pixels with its corner at (487, 365).
        const int w = int(v.width() / zoom), h = int(v.height() / zoom);
        globe.ZoomToRect(QRect(v.width() / 2 - w / 2, v.height() / 2 - h / 2, w, h));
    }
    globe.RenderPicture(); // sizes the canvas
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        globe.Redraw();
        globe.RenderPicture();
    }
    const double frame = Ms(start) / frames;

    TTape tape;
    globe.OrbCanvas()->SetBackend(&tape);
    globe.PaintBackground();
    globe.RenderLayers();
    // The tape is destroyed before the globe, so the canvas must let go of it first.
    globe.OrbCanvas()->SetBackend(nullptr);
    QImage image(1024, 768, QImage::Format_RGB888);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        // Made anew for each frame, so setting up and ending the painter is part of the replay
        // time.
        QPainter painter(&image);
        TOrbPainterBackend backend(&painter);
        tape.Replay(backend);
    }
    const double replay = Ms(start) / frames;
    std::printf("%-14s zoom %4.0fx: %7.2f ms/frame, QPainter alone %7.2f ms (ratio %.2f), %zu primitives, %d objects created\n",
                model, zoom, frame, replay, frame / replay, tape.Items.size(), created);
}

void DayNight(int frames)
{
    TOrb4 globe;
    globe.SetScrollBars(TScrollStyle::ssNone);
    globe.resize(1024, 768);
    globe.RenderPicture();
    // Days since 30 December 1899 with the time as a fraction: 21 June 2024 is day 45464, and the
    // half makes it 45464.5, midday.
    const double noon = double(QDate(1899, 12, 30).daysTo(QDate(2024, 6, 21))) + 0.5;
    for (int cell : {1, 4}) {
        const auto start = std::chrono::steady_clock::now();
        TOrbPoint sun;
        for (int i = 0; i < frames; ++i)
            globe.RenderDayNight(0x402010, 0x806040, sun, cell, noon);
        std::printf("RenderDayNight cell %d: %7.2f ms/frame\n", cell, Ms(start) / frames);
    }
    // Every pixel projected back and classified, as a plain loop would.
    TCustomProjectionModel *model = globe.Projection()->Model();
    const auto start = std::chrono::steady_clock::now();
    long night = 0;
    for (int i = 0; i < frames; ++i)
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (model->XYToPointLL(x, y, 0)) {
                    // XYToPointLL leaves its result in entry 0 of the shared buffer, longitude in
                    // x and latitude in y, so it must be read before the next call.
                    const TOrbCartesian c = PointToCartesian(MakePoint(ScreenPointBuffer[0].x(), ScreenPointBuffer[0].y()));
                    // Tests against a fixed plane, so each frame gives the same count; printing it
                    // also keeps the loop from being optimised away.
                    night += c.X < 0;
                }
    std::printf("every pixel classified:  %7.2f ms/frame (%ld)\n", Ms(start) / frames, night / frames);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number; at least one frame keeps the per-frame divisions
    // valid.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    for (const char *model : {"TSphericalPrj", "TMercatorPrj"})
        for (double zoom : {1.0, 20.0})
            Frames(model, zoom, frames);
    // A quarter of the frames, 5 by default; the minimum of 1 matters below 4, where the division
    // gives 0.
    DayNight(std::max(1, frames / 4));
    return 0;
}
