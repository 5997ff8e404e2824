// A frame of the main window's globe with the time-zone layer (the world set the build writes
// beside the program), the GPS view's sky objects and the day/night shading, beside the same
// frame without shading, interleaved.
//   globeframe_bench [frames] [width] [height]
#include "Orb4.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "ufrmFindCity.h"
#include "ufrmMapDownloader.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 40;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1024, height = argc > 3 ? std::atoi(argv[3]) : 768;
    QTemporaryDir dir;
    if (!QFile::link(QStringLiteral(KX_DESKTOP_BIN_DIR "/ShapeFiles"), dir.filePath("ShapeFiles"))) {
        std::fprintf(stderr, "no ShapeFiles beside the program in %s\n", KX_DESKTOP_BIN_DIR);
        return 1;
    }
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit());
    TLanguageTransformManager::CreateManager("eng");
    TLanguageTransformManager::TransformManager().SetLibraryFolder(QStringLiteral(KX_DESKTOP_BIN_DIR));
    TLanguageTransformManager::TransformManager().SetLibraryPrefix("mi");
    QDir::setCurrent(QStringLiteral(KX_DESKTOP_BIN_DIR)); // where the window finds its libraries, as the program does
    qputenv("KX_UNIT_ROOT", dir.filePath("units").toLocal8Bit()); // no unit: nothing is detected
    int shown = 0;
    std::vector<double> shaded, plain;
    {
        TfrmMapDownloader w(TStartup{{"uk", "WYV"}, dir.path() + "/"});
        w.show();
        TOrb4 &globe = *w.globe();
        globe.setFixedSize(width, height);
        w.adjustSize();
        QApplication::processEvents();
        // the sky view of a receiver in Belgium: twelve satellites round it and its position
        w.NMEA.GPSLatitude = 50.8;
        w.NMEA.GPSLongitude = 4.4;
        for (int i = 0; i < TNMEAState::kSlots; ++i) {
            w.NMEA.SatPRN[size_t(i)] = i + 1;
            w.NMEA.SatElevation[size_t(i)] = 10 + 6 * i;
            w.NMEA.SatAzimuth[size_t(i)] = 30 * i;
            w.NMEA.SatSNR[size_t(i)] = 5 * i;
        }
        const std::array<TOrbPoint, TNMEAState::kSlots> points = SkyPoints(w.NMEA);
        for (int i = 0; i < TNMEAState::kSlots; ++i) w.DrawSatCircle(i, points[size_t(i)]);
        w.DrawGPSPosition();
        w.TurnGlobeTo(50.8, 4.4);
        QAction *dayNight = w.MenuItem(QStringLiteral("mShowDayNight"));
        for (int f = 0; f < 2 * frames + 2; ++f) {
            const bool shade = f % 2 == 0;
            if (dayNight->isChecked() != shade) dayNight->trigger();
            QElapsedTimer t;
            t.start();
            globe.RenderPicture();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (f >= 2) // the first two fill the layer caches
                (shade ? shaded : plain).push_back(ms);
        }
        for (TOrbObject *o : w.skyObjects()) shown += o && !o->Hidden();
        w.close();
    }
    TNavRAPIManager::FreeInstance();
    TLanguageTransformManager::FreeManager();
    std::sort(shaded.begin(), shaded.end());
    std::sort(plain.begin(), plain.end());
    std::printf("%dx%d, %d frames each, %d sky objects shown\n", width, height, frames, shown);
    std::printf("with day and night: best %7.2f ms, median %7.2f ms\n", shaded.front(), shaded[shaded.size() / 2]);
    std::printf("without shading:    best %7.2f ms, median %7.2f ms\n", plain.front(), plain[plain.size() / 2]);
    return shown == 13 ? 0 : 1;
}
