// Drive information: setting the drive letter reads its volume label through the
// platform's drive map.
#include "DiskInfo.h"

#include "platform.h"

TDiskInfo::TDiskInfo(QObject *owner) : QObject(owner) { SetDrive(QStringLiteral("C")); }

void TDiskInfo::SetDrive(const QString &letter)
{
    drive = letter.left(1);
    // an empty or unreadable drive gives an empty label
    volumeName = drive.isEmpty() ? QString() : DriveVolumeLabel(drive[0]);
}
