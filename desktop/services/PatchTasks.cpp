// Child programs started through the platform's process runner, and the check whether
// a program runs on the PC.
#include "PatchTasks.h"

#include "platform.h"
#include "uExceptions.h"

#include <QProcess>

int32_t TPatchTasks::RunProgram(const QString &commandLine, uint16_t showWindow, bool wait)
{
    return RunProgramInFolder(commandLine, QString(), showWindow, wait);
}

int32_t TPatchTasks::RunProgramInFolder(const QString &commandLine, const QString &folder, uint16_t, bool wait)
{
    // there are no windows to show or hide here, so the show-window value has no host meaning
    const QStringList args = QProcess::splitCommand(commandLine);
    int exitCode = 0;
    int error = 2;
    const QString hostFolder = folder.isEmpty() ? QString() : HostPath(folder);
    // a Windows program path (drive letter or backslashes) names a host file
    QString program = args.isEmpty() ? QString() : args.first();
    if (program.contains(QLatin1Char('\\')) || program.contains(QLatin1Char(':')))
        program = HostPath(program);
    if (args.isEmpty() || !Platform().processRunner->run(program, args.mid(1), hostFolder, wait, exitCode, error)) {
        // only the code is formatted: a '%' in the command line stays as it is
        throw Exception(QStringLiteral("Failed to excecute ") + commandLine
                        + QString::asprintf(". Error Code %d", error));
    }
    return wait ? exitCode : 0;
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
