// Installing map zones of about 100 MB onto a simulated unit's memory, its card and a PC
// card through the map download, beside a plain copy of the same files in the same run.
//   install_bench [zones] [MB per file] [bytes per status poll]   (six files a zone)
#include "Commons.h"
#include "benchunit.h"
#include "uLanguageTransform.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "unitlayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBenchSet set = benchArgs(argc, argv);
    // The first argument counts zones here, though benchArgs stores it as a file count. Without it
    // the count would be that struct's default of 20, hence the test of argc.
    const int zones = argc > 1 ? set.fileCount : 4;
    if (argc <= 2)
        set.megabytes = 4; // 4 zones x 6 files x 4 MB = 96 MB
    // From here on the set describes one zone: a file of each of the six kinds.
    set.fileCount = 6;
    QTemporaryDir dir;
    TLanguageTransformManager::CreateManager("none");
    InitProductIdentity("WYV");
    TNavRAPIManager::SetSessionParameters("Bench", QStringLiteral(KX_DESKTOP_BIN_DIR "/libostrabel.so"), 2000, 0, 0,
                                          dir.filePath("journal.log"), false);
    TransferPollMs = 1;
    TBenchSet unitSet = set;
    // Only for sizing the unit, which gets room for three times this set: 4 zones x 6 files x 4 MB
    // = 96 MB, so 288 MB.
    unitSet.fileCount = 6 * zones;
    const std::string units = benchUnit(dir, unitSet);
    // Drive F: is backed by the card folder; the same letter is handed to SetPCCardDrive further
    // down.
    qputenv("KX_DRIVES", ("F=" + dir.filePath("card")).toLocal8Bit() + ",removable");
    QDir().mkpath(dir.filePath("card/korvex"));
    QDir().mkpath(dir.filePath("work"));
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    // The root is tested first, so no connection is tried when the unit could not be set up.
    if (units.empty() || !session->Connect()) {
        std::fprintf(stderr, "install_bench: no simulated unit\n");
        return 1;
    }
    // the CD: per zone one file of each kind, named as the download sorts them
    const char *kinds[dcCount] = {"Arcs", "Polys", "POIs", "Maps", "Sounds", "Topo"};
    // Letters, folder names and suffixes are read with the same index, so the three tables must
    // keep one order.
    const char letters[] = "APIRST";
    const char *suffixes[dcCount] = {".ARC", ".PLY", ".POI", ".MAP", ".SND", ".TOP"};
    QStringList all;
    for (int z = 0; z < zones; ++z)
        for (int c = 0; c < dcCount; ++c) {
            // A count of one makes benchFiles number each file 000. It also restarts its generator
            // on every call, so files of equal length hold the same bytes.
            TBenchSet one = set;
            one.fileCount = 1;
            // The last arg puts a literal %1 back into the name for benchFiles to fill in. Zone 3
            // with kind 2 gives "Z003I%1.POI" and then Z003I000.POI in cd/Data/POIs.
            const QString name = QString("Z%1%2%3").arg(z, 3, 10, QChar('0')).arg(QChar(letters[c])).arg("%1") + suffixes[c];
            all += benchFiles(dir.filePath(QString("cd/Data/") + kinds[c]), name, one);
        }
    const double mb = double(zones) * int(dcCount) * set.megabytes;
    std::printf("install_bench: %d zones, %.0f MB per medium\n", zones, mb);

    QElapsedTimer plain;
    plain.start();
    QDir().mkpath(dir.filePath("plain"));
    // One flat folder is enough, as zone number and kind letter make each name unique; QFile::copy
    // would not overwrite an existing one.
    for (const QString &f : all)
        QFile::copy(f, dir.filePath("plain/") + QFileInfo(f).fileName());
    const double plainSeconds = seconds(plain);
    std::printf("  plain copy            %7.1f MB/s\n", mb / plainSeconds);

    const struct {
        uint8_t area;
        const char *name;
    } media[] = {{0, "unit memory"}, {1, "card in the unit"}, {2, "PC card"}};
    // The PC card's drive is named before the list of cards is refreshed, and the card is selected
    // by its index in that list after the refresh.
    session->SetPCCardDrive("F:");
    session->RefreshStorageCards();
    session->SelectStorageCard(0);
    // Each medium receives the same zones from the same source files, so the three figures can be
    // compared with each other and with the plain copy.
    for (const auto &m : media) {
        QElapsedTimer t;
        t.start();
        int installed = 0;
        for (int z = 0; z < zones; ++z) {
            TDownloadZone zone;
            zone.ID = z;
            // Has to match the start of the file names written above: zone 3 is Z003 in both.
            zone.Code = QString("Z%1").arg(z, 3, 10, QChar('0'));
            zone.Name = zone.Code;
            TDownloadTarget target;
            target.Area = m.area;
            target.RootFolder = "korvex\\";
            // Folder names on the target, in the same order as kinds. They differ from the
            // source's: Sounds is read from, sound is written to.
            const char *folders[dcCount] = {"arcs", "polys", "pois", "maps", "sound", "topo"};
            for (int c = 0; c < dcCount; ++c)
                target.Folders[size_t(c)] = QString("korvex\\%1\\").arg(folders[c]);
            // A new batch for every zone, so nothing collected for one zone carries over to the
            // next.
            TDownloadBatch batch;
            TMapDownloadProgressAction action(session, zone, target, dir.filePath("cd/Data"), {true, true, true, true, true, true},
                                              batch, dir.filePath("work"));
            installed += action.Run();
        }
        const double s = seconds(t);
        // With the default 96 MB, 2 s for 4 zones prints as 48.0 MB/s and 500.0 ms per zone.
        std::printf("  %-20s  %7.1f MB/s  %6.1f ms per zone  (%d of %d zones)\n", m.name, mb / s, s * 1000 / zones, installed, zones);
    }
    TNavRAPIManager::FreeInstance();
    TLanguageTransformManager::FreeManager();
    return 0;
}
