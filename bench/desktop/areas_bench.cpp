// The coverage areas of a generated map CD (its zones and the 177 Natural Earth countries as
// areas): UpdateMapPresenters and a globe frame showing every area, beside a plain shapelib
// loop reading the same attribute (the area code) of every record.
//   areas_bench [rounds] [width] [height]
#include "Orb4.h"
#include "mapcd.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "ufrmMapDownloader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <shapefil.h>
#include <vector>

namespace {

// Samples are kept in milliseconds: nanoseconds divided by 1e6. print sorts them in place, so the
// order of the rounds is gone afterwards, and it needs at least one sample because it reads the
// front and the middle element.
struct TTimes {
    std::vector<double> ms;
    void add(const QElapsedTimer &t) { ms.push_back(double(t.nsecsElapsed()) / 1e6); }
    void print(const char *what)
    {
        std::sort(ms.begin(), ms.end());
        // Sorted upwards, so the front is the fastest round. The middle index rounds up for an
        // even count: with 20 samples it is index 10, the eleventh smallest.
        std::printf("%-34s best %8.2f ms, median %8.2f ms\n", what, ms.front(), ms[ms.size() / 2]);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, which picks its platform plugin then. A value
    // already in the environment wins, so the bench can still be run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1024, height = argc > 3 ? std::atoi(argv[3]) : 768;
    QTemporaryDir dir;
    mapcd::Options o;
    o.cd = dir.filePath("cd").toStdString();
    o.program = dir.path().toStdString();
    o.townSide = 4;
    std::vector<mapcd::Zone> zones;
    std::string error;
    if (!mapcd::writeCD(o, zones, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";D=" + dir.filePath("cd").toLocal8Bit() + ",cdrom,KXEU1_01");
    qputenv("KX_UNIT_ROOT", dir.filePath("units").toLocal8Bit()); // no unit
    TLanguageTransformManager::CreateManager("eng");
    TLanguageTransformManager::TransformManager().SetLibraryFolder(QStringLiteral(KX_DESKTOP_BIN_DIR));
    TLanguageTransformManager::TransformManager().SetLibraryPrefix("mi");
    QDir::setCurrent(QStringLiteral(KX_DESKTOP_BIN_DIR));
    TTimes update, frame, plain;
    int areas = 0;
    QString table;
    {
        // The window lives only in this block, so it is destroyed before the two managers are
        // freed below. The globe reference ends with it.
        TfrmMapDownloader w(TStartup{{"uk", "WYV"}, dir.path() + "/"});
        w.show();
        TOrb4 &globe = *w.globe();
        globe.setFixedSize(width, height);
        w.adjustSize();
        QApplication::processEvents();
        w.TurnGlobeTo(50, 9);
        // Copied out of the window because the plain loop reads the table after the window is
        // gone.
        table = w.dcaShapeBase() + ".dbf";
        // One pass more than asked for, the first being left out of both sets: 20 rounds make 21
        // passes and 20 samples.
        for (int r = 0; r < rounds + 1; ++r) {
            QElapsedTimer t;
            t.start();
            w.UpdateMapPresenters(w.dcaLayerIndex());
            if (r > 0) update.add(t); // the first fills the caches
            // Starting the same timer again leaves the update out of the frame's figure.
            t.start();
            globe.RenderPicture();
            if (r > 0) frame.add(t);
        }
        areas = int(w.dcaList().size()) - 1;
        w.close();
    }
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        // Opening and closing the table are part of the measured time in each round.
        t.start();
        DBFHandle dbf = DBFOpen(table.toLocal8Bit().constData(), "rb");
        if (!dbf) return 1;
        const int field = DBFGetFieldIndex(dbf, "DCA");
        int codes = 0;
        for (int i = 0; i < DBFGetRecordCount(dbf); ++i)
            codes += std::strlen(DBFReadStringAttribute(dbf, i, field)) == 4;
        DBFClose(dbf);
        plain.add(t);
        // Using the count keeps the reads from being dropped as unused work. It also ends the run
        // with an error if no record had a four-character code.
        if (codes == 0) return 1;
    }
    TNavRAPIManager::FreeInstance();
    TLanguageTransformManager::FreeManager();
    std::printf("%d coverage areas, %dx%d globe, %d rounds\n", areas, width, height, rounds);
    update.print("UpdateMapPresenters:");
    frame.print("globe frame with every area:");
    plain.print("plain shapelib loop over the codes:");
    // The countries alone give 177 areas, so a higher count shows that zones of the generated CD
    // were listed too.
    return areas > 177 ? 0 : 1;
}
