// Tests of the patch tasks: process names match on 15 characters, command lines go through the
// process runner, waiting gives the exit code, and a missing program raises with the system code.
#include "PatchTasks.h"
#include "platform.h"
#include "uExceptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TFixedProcesses : public IProcessSnapshot {
public:
    QStringList executableNames() const override { return {"systemd", "explorer.exe", "AVeryLongProgramNam.exe"}; }
    QString executableOf(qint64) const override { return {}; }
};

// The first 15 characters of the name asked for are looked up anywhere in a running name, ignoring
// case, so "plorer" finds explorer.exe. "AVeryLongProgramXYZ" is cut before it differs, whereas
// "AVeryLongProgrXm" differs at its 15th character.
TEST(PatchTasks, ProcessNamesMatchOnTheirFirstFifteenCharacters)
{
    TPlatformGuard guard;
    Platform().processes = std::make_shared<TFixedProcesses>();
    TPatchTasks tasks;
    struct Case {
        const char *name;
        bool running;
    } cases[] = {
        {"Explorer", true}, {"EXPLORER.EXE", true}, {"plorer", true}, {"Cleaner", false},
        {"AVeryLongProgramNameThatGoesOn", true}, // 15 characters: "AVeryLongProgra"
        {"AVeryLongProgramXYZ", true},
        {"AVeryLongProgrXm", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tasks.IsProcessRunning(c.name), c.running) << c.name;
}

// Records what it was asked to start and answers as told.
class TRecordingRunner : public IProcessRunner {
public:
    bool run(const QString &program, const QStringList &arguments, const QString &hostFolder, bool wait, int &exitCode,
             int &error) override
    {
        // Joining with a bar shows where the command line was split, so an argument with a space
        // in it can be told from two arguments.
        calls << QStringList{program, arguments.join('|'), hostFolder, wait ? "wait" : "nowait"};
        // Both values are set whatever the answer, so a test can see when the caller ignores them.
        exitCode = 42;
        error = 5;
        return starts;
    }
    QList<QStringList> calls;
    bool starts = true;
};

TEST(PatchTasks, CommandLinesGoThroughTheProcessRunner)
{
    TPlatformGuard guard;
    auto runner = std::make_shared<TRecordingRunner>();
    Platform().processRunner = runner;
    QTemporaryDir dir;
    // Maps drive T: to the temporary folder, so "T:\" must reach the runner as that path with a
    // slash at the end.
    qputenv("KX_DRIVES", "T=" + dir.path().toLocal8Bit());
    TPatchTasks tasks;
    EXPECT_EQ(tasks.RunProgram("\"setup tool.exe\" /lang:deu \"C:\\a b\"", 1, true), 42);
    EXPECT_EQ(tasks.RunProgramInFolder("Cleaner.exe", "T:\\", 1, false), 0); // not waiting: always 0
    // From here the runner reports that the program did not start, which has to become an
    // exception.
    runner->starts = false;
    EXPECT_THROW(tasks.RunProgram("poi.exe", 1, true), Exception);
    EXPECT_THROW(tasks.RunProgram("", 1, true), Exception);
    qunsetenv("KX_DRIVES");
    ASSERT_EQ(runner->calls.size(), 3); // an empty command line never reaches the runner
    EXPECT_EQ(runner->calls[0], (QStringList{"setup tool.exe", "/lang:deu|C:\\a b", "", "wait"}));
    EXPECT_EQ(runner->calls[1], (QStringList{"Cleaner.exe", "", dir.path() + "/", "nowait"}));
}

TEST(PatchTasks, WaitingGivesTheExitCodeInTheFolder)
{
    QTemporaryDir dir;
    TPatchTasks tasks;
    EXPECT_EQ(tasks.RunProgram("sh -c \"exit 7\"", 1, true), 7);
    EXPECT_EQ(tasks.RunProgramInFolder("sh -c \"pwd > here.txt\"", dir.path(), 1, true), 0);
    QFile f(dir.filePath("here.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The temporary folder may be reached through a link, so the expected path is resolved first.
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()).trimmed(), QFileInfo(dir.path()).canonicalFilePath());
}

TEST(PatchTasks, NotWaitingReturnsAtOnceWithZero)
{
    TPatchTasks tasks;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(tasks.RunProgram("sh -c \"sleep 2; exit 9\"", 1, false), 0);
    // The limit lies below the two seconds the child sleeps; a call that waited would exceed it
    // and return 9.
    EXPECT_LT(t.elapsed(), 1500);
}

TEST(PatchTasks, MissingProgramRaisesWithTheSystemCode)
{
    TPatchTasks tasks;
    // The %s and %d must appear unchanged in the message, which shows that the command is not used
    // as a format string.
    const QString command = "/no/such/dir/setup%s%d.exe /q";
    try {
        tasks.RunProgram(command, 1, true);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        // Code 2 is ENOENT, no such file or directory.
        EXPECT_EQ(e.Message, "Failed to excecute " + command + ". Error Code 2");
    }
}

} // namespace
