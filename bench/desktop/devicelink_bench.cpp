// Copies a 100 MB map set to a simulated unit through the device link, beside a plain file
// copy of the same files: the ratio is what the device-link layer costs.
//   devicelink_bench [files] [MB per file] [bytes per status poll]
#include "Commons.h"
#include "benchunit.h"
#include "unitlayout.h"
#include "uNavRAPIImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

namespace {

double plainCopy(const QStringList &files, const QString &target)
{
    QDir().mkpath(target);
    QElapsedTimer t;
    t.start();
    for (const QString &f : files)
        std::filesystem::copy_file(f.toStdString(), (target + "/" + QFileInfo(f).fileName()).toStdString(),
                                   std::filesystem::copy_options::overwrite_existing);
    return double(t.nsecsElapsed()) / 1e9;
}

double deviceCopy(TNavRAPIImpl *session, const QStringList &files, const QString &folder)
{
    QElapsedTimer t;
    t.start();
    session->CreateDirectory(folder, 0);
    for (const QString &f : files) {
        session->PushFile(f, folder + "\\" + QFileInfo(f).fileName(), 0);
        bool active = true;
        int32_t fileBytes = 0, doneBytes = 0;
        while (active)
            session->GetPushStatus(active, fileBytes, doneBytes);
        if (session->GetPushExitStatus(0) > 1) {
            std::fprintf(stderr, "transfer of %s failed\n", qPrintable(f));
            return -1;
        }
    }
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const TBenchSet set = benchArgs(argc, argv);
    const int fileCount = set.fileCount;
    const long long perPoll = set.perPoll;
    const double totalMB = set.totalMB();
    QTemporaryDir dir;
    if (benchUnit(dir, set).empty())
        return 1;
    // the map set: files of pseudo-random bytes
    const QStringList files = benchFiles(dir.filePath("cd/Maps"), QStringLiteral("ZONE%1.dat"), set);
    if (files.size() != fileCount)
        return 1;

    InitProductIdentity("WYV");
    TNavRAPIManager::SetSessionParameters("Bench", QStringLiteral(KX_DESKTOP_BIN_DIR "/libostrabel.so"), 2000, 0, 0,
                                          dir.filePath("journal.log"), false);
    TNavRAPIImpl *session = nullptr;
    if (!TNavRAPIManager::ConnectWithRetry(session)) {
        std::fprintf(stderr, "no simulated unit\n");
        return 1;
    }
    std::printf("map set: %d files, %.0f MB; %lld bytes per status poll\n", fileCount, totalMB, perPoll);
    for (int round = 1; round <= 2; ++round) {
        const double plain = plainCopy(files, dir.filePath(QString("plain%1").arg(round)));
        const double link = deviceCopy(session, files, QString("korvex\\maps%1").arg(round));
        if (link < 0)
            return 1;
        std::printf("round %d: plain copy %.1f MB/s, device link %.1f MB/s, ratio %.2f\n", round, totalMB / plain,
                    totalMB / link, link / plain);
    }
    TNavRAPIManager::FreeInstance();
    return 0;
}
