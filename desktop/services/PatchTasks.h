// Starting sibling programs and asking whether a program runs on the PC.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class TPatchTasks : public QObject {
    Q_OBJECT
public:
    explicit TPatchTasks(QObject *owner = nullptr) : QObject(owner) {}

    // The exit code when Wait is set, else 0; raises Exception when the program cannot start.
    int32_t RunProgram(const QString &commandLine, uint16_t showWindow, bool wait);
    int32_t RunProgramInFolder(const QString &commandLine, const QString &folder, uint16_t showWindow, bool wait);
    bool IsProcessRunning(const QString &name) const;
};
