// Copies a 100 MB map set to a simulated unit through the device link, beside a plain file
// copy of the same files (an in-kernel copy), interleaved over repetitions: the ratio is what
// the device-link layer costs.
//   devicelink_bench [files] [MB per file] [bytes per status poll] [repetitions]
#include "Commons.h"
#include "interleave.h"
#include "unitlayout.h"
#include "uNavRAPIImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

void plainCopy(const QStringList &files, const QString &target)
{
    QDir().mkpath(target);
    for (const QString &f : files)
        std::filesystem::copy_file(f.toStdString(), (target + "/" + QFileInfo(f).fileName()).toStdString(),
                                   std::filesystem::copy_options::overwrite_existing);
}

bool deviceCopy(TNavRAPIImpl *session, const QStringList &files, const QString &folder)
{
    session->CreateDirectory(folder, 0);
    for (const QString &f : files) {
        session->PushFile(f, folder + "\\" + QFileInfo(f).fileName(), 0);
        bool active = true;
        int32_t fileBytes = 0, doneBytes = 0;
        while (active)
            session->GetPushStatus(active, fileBytes, doneBytes);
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
    const int fileCount = argc > 1 ? std::atoi(argv[1]) : 20;
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 5;
    const long long perPoll = argc > 3 ? std::atoll(argv[3]) : 1 << 20;
    const int reps = argc > 4 ? std::atoi(argv[4]) : 7;
    const double totalMB = double(fileCount) * megabytes;

    QTemporaryDir dir;
    const std::string root = dir.filePath("units").toStdString();
    qputenv("KX_UNIT_ROOT", QByteArray::fromStdString(root));
    TUnitSettings settings;
    settings.memoryBytes = (long long)(totalMB * 3) << 20;
    settings.bytesPerPoll = perPoll;
    if (!unitCreate(root, settings) || !unitPlug(root, 0, true))
        return 1;

    // the map set: files of pseudo-random bytes
    QStringList files;
    std::mt19937 random(42);
    QDir().mkpath(dir.filePath("cd/Maps"));
    QByteArray block(1 << 20, 0);
    for (int i = 0; i < fileCount; ++i) {
        const QString name = dir.filePath(QString("cd/Maps/ZONE%1.dat").arg(i, 3, 10, QChar('0')));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (int m = 0; m < megabytes; ++m) {
            for (char &c : block)
                c = char(random());
            f.write(block);
        }
        files << name;
    }

    InitProductIdentity("WYV");
    TNavRAPIManager::SetSessionParameters("Bench", QStringLiteral(KX_DESKTOP_BIN_DIR "/libostrabel.so"), 2000, 0, 0,
                                          dir.filePath("journal.log"), false);
    TNavRAPIImpl *session = nullptr;
    if (!TNavRAPIManager::ConnectWithRetry(session)) {
        std::fprintf(stderr, "no simulated unit\n");
        return 1;
    }
    std::printf("map set: %d files, %.0f MB; %lld bytes per status poll; load %s\n", fileCount, totalMB, perPoll,
                bench_loadAverage().c_str());
    bool failed = false;
    std::vector<BenchSide> sides = {
        {"device link", [&] { failed |= !deviceCopy(session, files, QStringLiteral("korvex\\maps")); }},
        {"plain copy", [&] { plainCopy(files, dir.filePath(QStringLiteral("plain"))); }},
    };
    bench_interleave(sides, reps, 1);
    if (failed)
        return 1;
    std::printf("MB/s, min - median over %d interleaved repetitions; ratio = device link / plain copy:\n", reps);
    bench_report(sides, totalMB * 1e6, 1e6, "MB/s");
    std::printf("time ratio (link / plain): median %.2f, of minima %.2f; load after %s\n",
                bench_median(sides[0].seconds) / bench_median(sides[1].seconds),
                bench_min(sides[0].seconds) / bench_min(sides[1].seconds), bench_loadAverage().c_str());
    TNavRAPIManager::FreeInstance();
    return 0;
}
