// orbview: shows the globe control with Natural Earth countries and cities. With --shots DIR
// it writes screenshots under several projections (graticule, night shading) and exits.
// Usage: orbview [--shots DIR] [--size WxH]

#include "naturalearth.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <cstdio>

namespace {

// 2024-06-21 12:00 UTC as days since 30 December 1899.
double SolsticeNoon() { return double(QDate(1899, 12, 30).daysTo(QDate(2024, 6, 21))) + 0.5; }

// One row of the screenshot table. Texture comes last and has a default, so a row may stop after
// Graticule; a Zoom of 1 or less keeps the whole view.
struct TShot {
    const char *File;
    const char *Model;
    double XRot, YRot, Meridian, Zoom;
    bool Transparent, Night, Graticule, Texture = false;
};

// A surface texture of twelve 30-degree bands of longitude, shades of blue.
void SetBands(TOrb4 &globe)
{
    QImage bands(360, 180, QImage::Format_Indexed8);
    QList<QRgb> palette;
    // The table is filled to 256 entries, but the pixels use only indexes 0 to 11, so the shades
    // run from (20, 60, 120) to (108, 170, 230).
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(20 + i * 8, 60 + i * 10, 120 + i * 10));
    bands.setColorTable(palette);
    // Integer division gives the band: columns 0 to 29 take index 0, and columns 330 to 359 take
    // index 11.
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x)
            bands.setPixel(x, y, uint(x / 30));
    globe.SurfaceTexture().Assign(bands);
}

void Setup(TOrb4 &globe, const QSize &size)
{
    globe.SetScrollBars(TScrollStyle::ssNone);
    globe.resize(size);
    globe.Color = 0x301000;
    globe.SetSurfaceColor(0x905020);
    globe.GraticulePenColour = 0xA0A0A0;
    // Shown (offscreen for shots) so that the canvas takes the window's size before the
    // projection fits the globe to it.
    globe.show();
    QCoreApplication::processEvents();
}

// Each shot builds its own globe, so no projection, option or handler carries over to the next
// one. False means that the layers could not be loaded, and then no file is written.
bool Shoot(const TShot &s, const QSize &size, const QString &dir)
{
    TOrb4 globe;
    Setup(globe, size);
    if (!OrbAddNaturalEarth(globe))
        return false;
    TOrbProjection &p = *globe.Projection();
    p.SetProjectionClass(QLatin1String(s.Model));
    p.SetFloatProperty(pcXRotation, s.XRot);
    p.SetFloatProperty(pcYRotation, s.YRot);
    p.SetFloatProperty(pcCentralMeridian, s.Meridian);
    p.SetScaleFactor(0);
    // The zoom rectangle has the view's proportions and shares its centre: with Zoom 20, a view of
    // 800 by 600 gives 40 by 30 pixels at (380, 285).
    if (s.Zoom > 1) {
        const QRect v = globe.ViewRect();
        const int w = int(v.width() / s.Zoom), h = int(v.height() / s.Zoom);
        globe.ZoomToRect(QRect(v.width() / 2 - w / 2, v.height() / 2 - h / 2, w, h));
    }
    if (s.Texture)
        SetBands(globe);
    if (s.Transparent)
        globe.SetOrbOptions(globe.OrbOptions() | goTransparentOrb);
    globe.GraticuleDrawMode = s.Graticule ? TGraticuleDraw::gdBehind : TGraticuleDraw::gdNone;
    // The handler refers to the local globe, so it must not be used after this function returns.
    // It has to be set before the picture is rendered; the fixed moment keeps the shading the same
    // from run to run.
    if (s.Night)
        globe.OnRender = [&globe] {
            TOrbPoint sun;
            globe.RenderDayNight(0x402010, 0x806040, sun, 1, SolsticeNoon());
        };
    globe.RenderPicture();
    const QString file = dir + QLatin1Char('/') + QLatin1String(s.File);
    globe.grab().save(file);
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A missing option gives -1 and index 0 is the program's name, so only a positive index counts
    // as found.
    const int shots = int(args.indexOf(QStringLiteral("--shots")));
    QSize size(800, 600);
    // A size without a following value, or one that does not split into exactly two parts at the
    // x, leaves 800 by 600.
    if (const int i = int(args.indexOf(QStringLiteral("--size"))); i > 0 && i + 1 < args.size()) {
        const QStringList wh = args[i + 1].split(QLatin1Char('x'));
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    // Without a directory after it, --shots is ignored and the interactive window opens.
    if (shots > 0 && shots + 1 < args.size()) {
        const QString dir = args[shots + 1];
        QDir().mkpath(dir);
        static const TShot list[] = {
            {"sphere.png", "TSphericalPrj", 20, -10, 0, 1, false, false, true},
            {"sphere-night.png", "TSphericalPrj", 20, -80, 0, 1, false, true, true},
            {"sphere-transparent.png", "TSphericalPrj", 40, 20, 0, 1, true, false, true},
            {"sphere-zoom.png", "TSphericalPrj", 48, -5, 0, 20, false, false, true},
            {"mercator-fiji.png", "TMercatorPrj", 0, 0, 170, 1, false, false, true},
            {"platecarree-night.png", "TCartesianPrj", 0, 0, 0, 1, false, true, true},
            {"sinusoidal.png", "TSinusoidalPrj", 0, 0, 0, 1, false, false, true},
            {"albers.png", "TAlbersEqualAreaConicPrj", 0, 0, 0, 1, false, false, true},
            {"sphere-texture.png", "TSphericalPrj", 20, -10, 0, 1, false, false, true, true},
            {"platecarree-texture.png", "TCartesianPrj", 0, 0, 0, 1, false, false, true, true},
        };
        // The first shot that fails ends the run with status 1; pictures written before it stay.
        for (const TShot &s : list)
            if (!Shoot(s, size, dir))
                return 1;
        return 0;
    }
    TOrb4 globe;
    Setup(globe, size);
    if (!OrbAddNaturalEarth(globe)) {
        std::fprintf(stderr, "orbview: cannot read the Natural Earth shape files\n");
        return 1;
    }
    globe.show();
    return app.exec();
}
