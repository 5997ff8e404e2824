// The real program as a process, started offscreen in a folder of the test's own: its program
// folder (a copy of the program beside links to the built libraries), its user's folders, its
// drives, its trace file and its instance lock.
#pragma once

#include "kx_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

// A start of the program on a loaded machine under the sanitizers can take many seconds.
constexpr int kStartMs = 120000;

// The real program, offscreen, with its trace in a file and its mutex in a folder of the test.
class Program : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", dir.path());
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.insert(name, dir.filePath(QString::fromLatin1(name).toLower()));
        env.insert("KX_UNIT_ROOT", dir.filePath("units"));
        env.insert("KX_DRIVES", "C=" + dir.filePath("c"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("c/Windows"))); // there from the start, as a system drive is
        makeProgramFolder();
    }
    // A program folder of the test's own: the program beside links to the built libraries.
    void makeProgramFolder()
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath("bin")));
        const QDir built = QFileInfo(QStringLiteral(KX_PROGRAM)).dir();
        for (const QFileInfo &f : built.entryInfoList({"*.so", "*.txt"}, QDir::Files))
            ASSERT_TRUE(QFile::link(f.absoluteFilePath(), dir.filePath("bin/" + f.fileName())));
        program = dir.filePath("bin/Trailon_Desktop");
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_PROGRAM), program));
    }
    void TearDown() override
    {
        for (QProcess *p : started) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }
    // largestFile: no file the program writes may grow beyond it, as on a disk with that much room
    // left (a write past it fails, and the program is not stopped for it).
    QProcess *start(const QString &traceFile, const QStringList &args, const QString &workingFolder = {},
                    rlim_t largestFile = RLIM_INFINITY)
    {
        auto *p = new QProcess;
        QProcessEnvironment e = env;
        if (!traceFile.isEmpty()) e.insert("KX_DEBUG_OUTPUT", traceFile);
        p->setProcessEnvironment(e);
        if (!workingFolder.isEmpty()) {
            QDir().mkpath(workingFolder);
            p->setWorkingDirectory(workingFolder);
        }
        if (largestFile != RLIM_INFINITY)
            p->setChildProcessModifier([largestFile] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{largestFile, largestFile};
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        p->start(program, args);
        p->waitForStarted(kStartMs);
        started << p;
        return p;
    }
    void put(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray get(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // What the build puts beside the program that these tests need: the product's folder names,
    // the shipped colours and backup groups, and the world's shape files; over what is there,
    // as a program folder copied over an old one.
    void shipBesideTheProgram()
    {
        const QDir built = QFileInfo(QStringLiteral(KX_PROGRAM)).dir();
        for (const char *name : {"wyvconfig.ini", "Colours.ini", "BackupGroups.ini", "ShapeFiles/world.shp",
                                 "ShapeFiles/world.shx", "ShapeFiles/world.dbf"}) {
            QDir().mkpath(QFileInfo(dir.filePath("bin/") + name).path());
            QFile::remove(dir.filePath("bin/") + name);
            ASSERT_TRUE(QFile::copy(built.filePath(name), dir.filePath("bin/") + name)) << name;
        }
    }
    // Every file below a folder with its size and time: what a run wrote there shows.
    QStringList filesBelow(const QString &folder) const
    {
        QStringList files;
        for (QDirIterator it(dir.filePath(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();) {
            it.next();
            files << it.filePath() + " " + QString::number(it.fileInfo().size()) + " " +
                         QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        files.sort();
        return files;
    }
    // Ended the ordinary way, as when the session ends: the window writes the user's files.
    void endOrdinarily(QProcess *p, const QString &traceFile)
    {
        ASSERT_TRUE(waitForTrace(traceFile, "[TfrmMapDownloader.FormShow] END", kStartMs))
            << trace(traceFile).toStdString();
        ASSERT_TRUE(waitUntil([&] { return catchesTerm(p); }, kStartMs));
        p->terminate();
        ASSERT_TRUE(p->waitForFinished(kStartMs));
        ASSERT_EQ(p->exitCode(), 0);
    }
    QString trace(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    static bool waitUntil(const std::function<bool()> &condition, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (condition()) return true;
            QThread::msleep(20);
        }
        return condition();
    }
    bool waitForTrace(const QString &file, const QString &text, int ms)
    {
        return waitUntil([&] { return trace(file).contains(text); }, ms);
    }
    // The program ends the ordinary way on SIGTERM only once it has set up its handler for it,
    // just before its window shows: the kernel's list of caught signals tells.
    static bool catchesTerm(const QProcess *p)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(p->processId()));
        if (!status.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        return false;
    }
    QTemporaryDir dir;
    QString program;
    QProcessEnvironment env;
    QList<QProcess *> started;
};
