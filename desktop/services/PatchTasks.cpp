#include "PatchTasks.h"

#include "platform.h"
#include "uExceptions.h"

#include <QProcess>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

int32_t TPatchTasks::RunProgram(const QString &commandLine, uint16_t showWindow, bool wait)
{
    return RunProgramInFolder(commandLine, QString(), showWindow, wait);
}

int32_t TPatchTasks::RunProgramInFolder(const QString &commandLine, const QString &folder, uint16_t, bool wait)
{
    // there are no windows to show or hide here, so the show-window value has no host meaning
    const QStringList args = QProcess::splitCommand(commandLine);
    std::vector<QByteArray> bytes;
    for (const QString &a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    int error = ENOENT;
    pid_t pid = 0;
    if (!args.isEmpty()) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray dir = folder.isEmpty() ? QByteArray() : HostPath(folder).toLocal8Bit();
        if (!dir.isEmpty())
            posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
        error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    if (error != 0) {
        // only the code is formatted: a '%' in the command line stays as it is
        throw Exception(QStringLiteral("Failed to excecute ") + commandLine
                        + QString::asprintf(". Error Code %d", error));
    }
    int32_t exitCode = 0;
    if (wait) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r == pid)
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        // reaped when it ends, so that it does not linger as a zombie
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return exitCode;
}

bool TPatchTasks::IsProcessRunning(const QString &name) const
{
    const QString wanted = name.left(15).toUpper();
    const QStringList names = Platform().processes->executableNames();
    for (const QString &exe : names)
        if (exe.toUpper().contains(wanted))
            return true;
    return false;
}
