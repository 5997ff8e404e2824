// Copies a 100 MB map set to a simulated unit through the device link, beside a plain file
// copy of the same files (an in-kernel copy), interleaved over repetitions: the ratio is what
// the device-link layer costs.
//   devicelink_bench [files] [MB per file] [bytes per status poll] [repetitions]
#include "Commons.h"
#include "benchunit.h"
#include "interleave.h"
#include "unitlayout.h"
#include "uNavRAPIImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

namespace {

// Overwriting is needed because the same target is used in the warm-up and in every repetition;
// without it copy_file would throw on the second call.
void plainCopy(const QStringList &files, const QString &target)
{
    QDir().mkpath(target);
    for (const QString &f : files)
        std::filesystem::copy_file(f.toStdString(), (target + "/" + QFileInfo(f).fileName()).toStdString(),
                                   std::filesystem::copy_options::overwrite_existing);
}

// Sends the files one after another, polling each to its end before the next is pushed, and gives
// up at the first that fails. The folder is requested again on every call, since each repetition
// runs the whole function.
bool deviceCopy(TNavRAPIImpl *session, const QStringList &files, const QString &folder)
{
    session->CreateDirectory(folder, 0);
    for (const QString &f : files) {
        session->PushFile(f, folder + "\\" + QFileInfo(f).fileName(), 0);
        bool active = true;
        int32_t fileBytes = 0, doneBytes = 0;
        // Polls without a pause until the call clears active. The unit moves a set number of bytes
        // per poll, so 5 MB at the default 1 MB takes about five polls, and a smaller third
        // argument means more polls per file.
        while (active)
            session->GetPushStatus(active, fileBytes, doneBytes);
        // Exit states 0 and 1 count as success, anything above as a failed transfer.
        if (session->GetPushExitStatus(0) > 1) {
            std::fprintf(stderr, "transfer of %s failed\n", qPrintable(f));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const TBenchSet set = benchArgs(argc, argv);
    const int fileCount = set.fileCount;
    const long long perPoll = set.perPoll;
    const double totalMB = set.totalMB();
    const int reps = argc > 4 ? std::atoi(argv[4]) : 7;
    QTemporaryDir dir;
    // Creates and plugs the unit, and sets its root in the environment, before the session below
    // tries to connect.
    if (benchUnit(dir, set).empty())
        return 1;
    // the map set: files of pseudo-random bytes
    const QStringList files = benchFiles(dir.filePath("cd/Maps"), QStringLiteral("ZONE%1.dat"), set);
    if (files.size() != fileCount)
        return 1;

    InitProductIdentity("WYV");
    TNavRAPIManager::SetSessionParameters("Bench", QStringLiteral(KX_DESKTOP_BIN_DIR "/libostrabel.so"), 2000, 0, 0,
                                          dir.filePath("journal.log"), false);
    // Filled in by ConnectWithRetry and not deleted here; FreeInstance at the end is the clean-up,
    // so the session must not be used after that.
    TNavRAPIImpl *session = nullptr;
    if (!TNavRAPIManager::ConnectWithRetry(session)) {
        std::fprintf(stderr, "no simulated unit\n");
        return 1;
    }
    std::printf("map set: %d files, %.0f MB; %lld bytes per status poll; load %s\n", fileCount, totalMB, perPoll,
                bench_loadAverage().c_str());
    bool failed = false;
    // The order matters: bench_report divides the first side's rate by the others', and the time
    // ratio below uses indices 0 and 1. The lambdas hold references to locals of main, so they
    // must not outlive it. A failure in any repetition stays set in failed, but is only looked at
    // once all have run.
    std::vector<BenchSide> sides = {
        {"device link", [&] { failed |= !deviceCopy(session, files, QStringLiteral("korvex\\maps")); }},
        {"plain copy", [&] { plainCopy(files, dir.filePath(QStringLiteral("plain"))); }},
    };
    // One call per timing. With 7 repetitions each side runs eight times, the first being the
    // untimed warm-up. The medians below need at least one repetition.
    bench_interleave(sides, reps, 1);
    if (failed)
        return 1;
    std::printf("MB/s, min - median over %d interleaved repetitions; ratio = device link / plain copy:\n", reps);
    // The factor 1e6 in the work is cancelled by the scale, leaving megabytes per second: 100 MB
    // in 0.5 s prints as 200.
    bench_report(sides, totalMB * 1e6, 1e6, "MB/s");
    // The inverse of the rate ratio printed above: 0.8 s for the link against 0.2 s for the plain
    // copy gives 4.00 here and 0.25 there.
    std::printf("time ratio (link / plain): median %.2f, of minima %.2f; load after %s\n",
                bench_median(sides[0].seconds) / bench_median(sides[1].seconds),
                bench_min(sides[0].seconds) / bench_min(sides[1].seconds), bench_loadAverage().c_str());
    TNavRAPIManager::FreeInstance();
    return 0;
}
