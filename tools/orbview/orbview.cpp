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

struct TShot {
    const char *File;
    const char *Model;
    double XRot, YRot, Zoom;
    bool Transparent, Night;
};

void Shoot(TOrb4 &globe, const TShot &s, const QString &dir)
{
    globe.Projection()->SetProjectionClass(QLatin1String(s.Model));
    globe.Projection()->SetScaleFactor(0);
    globe.Projection()->SetFloatProperty(pcXRotation, s.XRot);
    globe.Projection()->SetFloatProperty(pcYRotation, s.YRot);
    if (s.Zoom > 1) {
        const QRect v = globe.ViewRect();
        const int w = int(v.width() / s.Zoom), h = int(v.height() / s.Zoom);
        // Zoomed round western Europe: the centre of the view stays where the sphere puts it.
        globe.ZoomToRect(QRect(v.width() / 2 - w / 2, v.height() / 2 - h / 2, w, h));
    }
    globe.SetOrbOptions(s.Transparent ? globe.OrbOptions() | goTransparentOrb : globe.OrbOptions() & ~uint32_t(goTransparentOrb));
    globe.GraticuleDrawMode = QLatin1String(s.File).contains(QLatin1String("nograticule")) ? TGraticuleDraw::gdNone : TGraticuleDraw::gdBehind;
    globe.OnRender = nullptr;
    if (s.Night)
        globe.OnRender = [&globe] {
            TOrbPoint sun;
            globe.RenderDayNight(0x402010, 0x806040, sun, 1, SolsticeNoon());
        };
    globe.RenderPicture();
    const QString file = dir + QLatin1Char('/') + QLatin1String(s.File);
    globe.grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int shots = int(args.indexOf(QStringLiteral("--shots")));
    QSize size(800, 600);
    if (const int i = int(args.indexOf(QStringLiteral("--size"))); i > 0 && i + 1 < args.size()) {
        const QStringList wh = args[i + 1].split(QLatin1Char('x'));
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    TOrb4 globe;
    globe.SetScrollBars(TScrollStyle::ssNone);
    globe.resize(size);
    globe.Color = 0x301000;
    globe.SetSurfaceColor(0x905020);
    globe.GraticulePenColour = 0xA0A0A0;
    if (!OrbAddNaturalEarth(globe)) {
        std::fprintf(stderr, "orbview: cannot read the Natural Earth shape files\n");
        return 1;
    }
    if (shots > 0 && shots + 1 < args.size()) {
        const QString dir = args[shots + 1];
        QDir().mkpath(dir);
        static const TShot list[] = {
            {"sphere.png", "TSphericalPrj", 20, -10, 1, false, false},
            {"sphere-night.png", "TSphericalPrj", 20, -80, 1, false, true},
            {"sphere-nograticule.png", "TSphericalPrj", 20, -10, 1, false, false},
            {"sphere-transparent.png", "TSphericalPrj", 40, 20, 1, true, false},
            {"mercator.png", "TMercatorPrj", 0, -170, 1, false, false},
            {"platecarree-night.png", "TCartesianPrj", 0, 0, 1, false, true},
            {"sinusoidal.png", "TSinusoidalPrj", 0, 0, 1, false, false},
            {"sphere-zoom.png", "TSphericalPrj", 48, -5, 20, false, false},
        };
        for (const TShot &s : list)
            Shoot(globe, s, dir);
        return 0;
    }
    globe.show();
    return app.exec();
}
