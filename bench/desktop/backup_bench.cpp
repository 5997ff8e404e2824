// Backup and restore of a 100 MB set on a simulated unit through the progress actions,
// beside a plain copy of the same files; and MD5File on a 1 GiB file beside md5sum.
//   backup_bench [files] [MB per file] [bytes per status poll]
#include "Commons.h"
#include "benchunit.h"
#include "md5.h"
#include "uBackupActions.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "unitlayout.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// Backup and restore are both given the same root and the same bare file names, so the restore
// looks for what the backup was told to store.
TBackupJob job(const QString &root, const QStringList &names)
{
    TBackupJob j;
    j.BackupRoot = root;
    j.FileList = names;
    return j;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchSet set = benchArgs(argc, argv);
    const int fileCount = set.fileCount, megabytes = set.megabytes;
    const double totalMB = set.totalMB();
    QTemporaryDir dir;
    // benchUnit puts the unit's root into the environment, so it has to come before the session is
    // set up. An empty root means the unit could not be created or plugged.
    const std::string root = benchUnit(dir, set);
    if (root.empty())
        return 1;
    // Written straight into the folder behind the unit's drive a, not through the device link.
    // With 20 files the names run from user000.dat to user019.dat, and the list holds full paths.
    const QStringList unitFiles =
        benchFiles(QString::fromStdString(unitFolder(root, 0)) + "/a", QStringLiteral("user%1.dat"), set);
    // benchFiles returns an empty list when a file cannot be opened, which this comparison
    // catches.
    if (unitFiles.size() != fileCount)
        return 1;
    // The jobs take names without a folder, while the full paths stay in unitFiles for the plain
    // copy, the removal and the final check.
    QStringList names;
    for (const QString &f : unitFiles)
        names << QFileInfo(f).fileName();
    QByteArray block(1 << 20, 0);

    TLanguageTransformManager::CreateManager("none");
    InitProductIdentity("WYV");
    TNavRAPIManager::SetSessionParameters("Bench", QStringLiteral(KX_DESKTOP_BIN_DIR "/libostrabel.so"), 2000, 0, 0,
                                          dir.filePath("journal.log"), false);
    std::printf("backup set: %d files, %.0f MB; %lld bytes per status poll\n", fileCount, totalMB, set.perPoll);

    QElapsedTimer t;
    t.start();
    QDir().mkpath(dir.filePath("plain"));
    // The target folder is new, so no name is there yet; copy_file throws if one is.
    for (const QString &f : unitFiles)
        std::filesystem::copy_file(f.toStdString(), dir.filePath("plain/" + QFileInfo(f).fileName()).toStdString());
    const double plain = seconds(t);

    const QString backupRoot = dir.filePath("Backup") + "/";
    auto backup = std::make_unique<TBackupProgressAction>(job(backupRoot, names));
    backup->BackupName = "bench";
    backup->FolderName = "1";
    backup->CatalogPath = dir.filePath("Backup/backup.ini");
    backup->ListSection = "Directory";
    // Restarted only after the action has been built and filled in, so the figure covers its run
    // alone.
    t.restart();
    // Ownership goes to the dialog with the move; backup must not be used after this line.
    TfrmProgressDialog::RunProgressAction(std::move(backup));
    const double backedUp = seconds(t);
    // The originals are removed so that a file found afterwards was put there by the restore.
    for (const QString &f : unitFiles)
        QFile::remove(f);
    auto restore = std::make_unique<TRestoreProgressAction>(job(backupRoot, names));
    // The same folder name as the backup's FolderName above; the two have to agree.
    restore->SetItemFolder("1");
    t.restart();
    TfrmProgressDialog::RunProgressAction(std::move(restore));
    const double restored = seconds(t);
    int intact = 0;
    // Compares sizes, not contents: 5 MB per file means 5 << 20 = 5242880 bytes. A missing file
    // has size 0 and is not counted.
    for (const QString &f : unitFiles)
        intact += QFileInfo(f).size() == qint64(megabytes) << 20;
    std::printf("plain copy %.1f MB/s; backup %.1f MB/s; restore %.1f MB/s (%d of %d files back)\n", totalMB / plain,
                totalMB / backedUp, totalMB / restored, intact, fileCount);
    TNavRAPIManager::FreeInstance();

    // MD5 of 1 GiB
    const QString big = dir.filePath("big.bin");
    {
        // The inner block closes the file, which flushes it before MD5File opens it by name.
        QFile f(big);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (int m = 0; m < 1024; ++m) {
            // One byte changes per block and earlier changes stay, so the blocks are not all
            // alike. Block 300 sets byte 300 to 300 - 256 = 44.
            block[m % block.size()] = char(m);
            f.write(block);
        }
    }
    TMD5Digest digest{};
    t.restart();
    const bool ok = MD5File(big, digest);
    const double ours = seconds(t);
    QProcess md5sum;
    t.restart();
    md5sum.start("md5sum", {big});
    // -1 waits without a time limit. The measured time includes starting the process.
    md5sum.waitForFinished(-1);
    const double theirs = seconds(t);
    // md5sum prints the digest first and the file name after it, hence the comparison with the
    // start of its output. If the tool did not run, the output is empty and the digests count as
    // different.
    const bool same = ok && QString::fromLatin1(md5sum.readAllStandardOutput()).startsWith(MD5DigestToHex(digest));
    std::printf("MD5File 1 GiB: %.0f MB/s; md5sum %.0f MB/s; digests %s\n", 1024 / ours, 1024 / theirs,
                same ? "equal" : "DIFFER");
    return same && intact == fileCount ? 0 : 1;
}
