// A software installation (boot loader and receiver images, reset, format, user files, the
// application files) on a simulated unit, seconds per phase and the application files' MB/s
// beside a plain copy of the same files; then all nine speech languages installed, MB/s
// beside a plain copy.
//   upgrade_bench [application files] [MB per file] [bytes per status poll]
#include "Commons.h"
#include "benchunit.h"
#include "uInstallProgressAction.h"
#include "uLanguageTransform.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uSpeechLanguages.h"
#include "unitlayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double seconds(qint64 ns) { return double(ns) / 1e9; }

// Creates the parent folders, then writes the file, replacing any content it had. The result is
// true only when the open succeeds and write takes the full byte count; a failed write returns -1
// and so gives false.
bool put(const QString &file, const QByteArray &bytes)
{
    // The result of mkpath is not tested because the open below fails anyway when the folder is
    // missing.
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A plain copy of the files into a fresh folder: nanoseconds.
qint64 plainCopy(const QStringList &files, const QString &to)
{
    // QFile::copy refuses to overwrite, so a file left from an earlier copy would make this one
    // return -1. Emptying the folder happens before the timer starts and is not part of the
    // result.
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QElapsedTimer t;
    t.start();
    // The files land side by side under their bare names, so the list must not hold two files with
    // the same name from different folders. The first failed copy ends the run with -1.
    for (const QString &f : files)
        if (!QFile::copy(f, to + "/" + QFileInfo(f).fileName())) return -1;
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is built, since that is when Qt picks its platform plugin.
    // A platform the caller has already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Read after QApplication, which takes argc by reference and removes the options Qt handles
    // itself, so only the benchmark's own arguments are left here.
    TBenchSet set = benchArgs(argc, argv);
    if (argc <= 1) set.fileCount = 10; // 10 x 5 MB of application files
    // The folder and everything in it are deleted when main returns, so the unit, the installation
    // files, the journal and the copies leave nothing behind.
    QTemporaryDir dir;
    TLanguageTransformManager::CreateManager("none");
    InitProductIdentity("RDQ");
    TNavRAPIManager::SetSessionParameters("Bench", QStringLiteral(KX_DESKTOP_BIN_DIR "/libostrabel.so"), 2000, 0, 0,
                                          dir.filePath("journal.log"), false);
    // Sets the transfers' poll interval to 1 ms. The installation carries an interval of its own,
    // context.PollMs, which is set to the same value below.
    TransferPollMs = 1;
    const std::string units = benchUnit(dir, set);
    if (units.empty()) return 1;
    unitSetValue(units, 0, "Reset", "AwayPolls", "3");
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    session->Connect();
    const QString memory = QString::fromStdString(unitFolder(units, 0)) + "/a";
    const QString cd = dir.filePath("cd");

    // the installation files
    const QStringList apps = benchFiles(cd + "/RDQ-71Bin", "app%1.bin", set);
    // InstallTo ends in one backslash before the line break: the source text is an escaped
    // backslash followed by CR LF. Count has to agree with the number of File entries appended
    // below.
    QByteArray ini =
        "[default]\r\nInstallTo=korvex\\\r\nAppVersion=3.61.0\r\nMinBootVersion=3.61.0\r\n[files]\r\nCount=" +
        QByteArray::number(apps.size()) + "\r\n";
    // The keys count from 1 while the loop counts from 0: with 10 files, Count=10 and the entries
    // run from File1 to File10. Bare names are enough because the files lie in the same folder as
    // the ini.
    for (int i = 0; i < apps.size(); ++i)
        ini += "File" + QByteArray::number(i + 1) + "=" + QFileInfo(apps[i]).fileName().toLatin1() + "\r\n";
    // The chain stops at the first file that can't be written, and the loop after it then writes
    // nothing more. Each image is a text line with its version followed by filler, so the boot
    // image is 1 MiB plus the 15 bytes of that line.
    bool ok = put(cd + "/RDQ-71Bin/RDQApp_UK.ini", ini) &&
              put(cd + "/firmwareRDQ-71/firmware.ini",
                  "[Firmware]\r\nImageFile=boot.img\r\n[firmware]\r\nMajorVersion=3\r\n"
                  "MinorVersion=61\r\nRevision=0\r\n[Format_REQUIRED]\r\nMajorVersion=4\r\n") &&
              put(cd + "/firmwareRDQ-71/boot.img", "VERSION 3.61.0\n" + QByteArray(1 << 20, 'b')) &&
              put(cd + "/RCV1500Firmware/gpsfirmware.ini", "[Firmware]\r\nImageFile=rcv.bin\r\n") &&
              put(cd + "/RCV1500Firmware/rcv.bin", "VERSION 2.4.0\n" + QByteArray(512 << 10, 'g'));
    for (const char *f : {"FavVer4.dat", "Recent.dat", "config.ini", "tripPlan.dat"})
        ok = ok && put(memory + "/" + f, QByteArray(64 << 10, 'u'));
    if (!ok) return 1;

    TInstallContext context;
    context.ProductCode = "RDQ";
    context.LanguageCode = "UK";
    context.DeviceModel = "RDQ-71";
    context.CurrentFolder = cd;
    context.BackupFolder = dir.filePath("temp/Installation");
    // Both upgrades are requested outright, whatever versions the unit reports.
    context.FirmwareUpgradeNeeded = context.GPSFirmwareUpgradeNeeded = true;
    context.PollMs = 1;
    context.ResetWaitMs = 0;
    // Answers yes without asking, so the run can go through with nobody present.
    context.ConfirmFormat = [] { return true; };
    const TInstallFiles files = VerifyInstallDir(context, 6, cd);
    TInstallProgressAction action(session, context);
    action.FirmwareImage = files.FirmwareImage;
    action.FirmwareIniFile = files.FirmwareIniFile;
    action.AppIniFile = files.AppIniFile;
    action.GPSFirmwareImage = files.GPSFirmwareImage;
    QElapsedTimer total;
    // Started only now, so that generating the files and checking the installation folder stay out
    // of the whole-run time.
    total.start();
    action.Execute();
    const qint64 installNs = total.nsecsElapsed();
    if (action.Failed) {
        std::printf("installation failed: %s\n", qPrintable(action.Failure));
        return 1;
    }
    std::printf("software installation, %d application files of %d MB, %lld bytes per poll, polls every 1 ms:\n",
                set.fileCount, set.megabytes, set.perPoll);
    // The rate further down rests on the phase named exactly "applications", so renaming it means
    // changing this comparison too. Its time is in milliseconds: 50 MB in 500 ms gives 50 / 0.5 =
    // 100 MB/s.
    double appMs = 0;
    for (const TInstallPhase &p : action.Phases) {
        std::printf("  %-13s %8.4f s\n", qPrintable(p.Name), p.Ms / 1000);
        if (p.Name == "applications") appMs = p.Ms;
    }
    std::printf("  %-13s %8.4f s\n", "whole run", seconds(installNs));
    const qint64 plainNs = plainCopy(apps, dir.filePath("plain"));
    std::printf("application files: %.1f MB/s; plain copy %.1f MB/s\n", set.totalMB() / (appMs / 1000),
                set.totalMB() / seconds(plainNs));

    // nine speech languages: the voices and string files the build ships beside the program,
    // else a 4 MB voice and a text file each
    TLanguageSources sources;
    sources.TempFolder = dir.filePath("temp");
    QStringList languageFiles;
    const QString shipped = QStringLiteral(KX_DESKTOP_BIN_DIR "/WyvBin");
    // SoundFiles.ini alone decides between the shipped files and generated ones. Both branches
    // must fill sources and also languageFiles, which supplies the byte count and the plain copy.
    if (QFileInfo::exists(shipped + "/SoundFiles.ini")) {
        sources.BinFolder = shipped;
        sources.SoundFilesIni = shipped + "/SoundFiles.ini";
        for (int i = 0; i < kSpeechLanguageCount; ++i)
            for (const TLanguageFile &f : GetLangFileStrings(sources.SoundFilesIni, i)) languageFiles << shipped + "/" + f.PCName;
        std::printf("speech languages: the shipped files of %s\n", qPrintable(shipped));
    } else {
        sources.BinFolder = dir.filePath("WyvBin");
        sources.SoundFilesIni = sources.BinFolder + "/SoundFiles.ini";
        QByteArray sounds;
        // A separate set, so the sizes given on the command line don't change the generated
        // voices.
        TBenchSet voice;
        voice.fileCount = 1;
        voice.megabytes = 4;
        for (const TSpeechLanguage &l : kSpeechLanguages) {
            const QString name = QString(l.Tag) + "FEM.DAT";
            // The voice is generated in a folder named after the tag, then moved up into BinFolder
            // under its final name. QFile::rename does not replace an existing file, so each
            // language needs a tag of its own.
            const QStringList made = benchFiles(sources.BinFolder + "/" + l.Tag, "voice%1.dat", voice);
            if (made.isEmpty() || !QFile::rename(made[0], sources.BinFolder + "/" + name)) return 1;
            put(sources.BinFolder + "/" + l.ResourceFile, "LANGUAGE_CODE:" + QByteArray::number(l.FirmwareCode) + "\r\n");
            languageFiles << sources.BinFolder + "/" + name << sources.BinFolder + "/" + l.ResourceFile;
            // Each entry pairs a file name in BinFolder with a path under korvex, split by a
            // comma. A tag XYZ would give Voice=XYZFEM.DAT,korvex\sound\XYZFEM.DAT.
            sounds += QByteArray("[") + l.Section + "]\r\nVoice=" + name.toLatin1() + ",korvex\\sound\\" +
                      name.toLatin1() + "\r\nText=" + l.ResourceFile + ",korvex\\strings\\" + l.ResourceFile + "\r\n";
        }
        put(sources.SoundFilesIni, sounds);
    }
    std::array<bool, kSpeechLanguageCount> all;
    all.fill(true);
    QElapsedTimer t;
    t.start();
    const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, all, {});
    const qint64 languagesNs = t.nsecsElapsed();
    if (r.Result != TLanguageUpdate::Done) return 1;
    // Adds up the source files, the same list the plain copy gets, so both rates divide the same
    // number of megabytes.
    qint64 bytes = 0;
    for (const QString &f : languageFiles) bytes += QFileInfo(f).size();
    const double mb = double(bytes) / (1 << 20);
    // The plain copy runs while these arguments are evaluated; the language time was taken before,
    // so the copy can't lengthen it.
    std::printf("nine speech languages, %.1f MB: %.1f MB/s; plain copy %.1f MB/s\n", mb, mb / seconds(languagesNs),
                mb / seconds(plainCopy(languageFiles, dir.filePath("plainlanguages"))));
    // Ends the session while the temporary folder with the journal and the unit still exists; dir
    // is removed after this, on return.
    TNavRAPIManager::FreeInstance();
    return 0;
}
