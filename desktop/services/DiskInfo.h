// The volume label of a PC drive, by which the main window recognises the map CD.
#pragma once

#include <QObject>
#include <QString>

class TDiskInfo : public QObject {
    Q_OBJECT
public:
    explicit TDiskInfo(QObject *owner = nullptr); // reads drive C at once
    QString Drive() const { return drive; }
    void SetDrive(const QString &letter);
    QString VolumeName() const { return volumeName; }

private:
    QString drive;
    QString volumeName;
};
