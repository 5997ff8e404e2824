// backup.ini: the groups of device files a backup holds, the listing of the backups
// made, and the folder rules shared by the backup forms and actions.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class TIniFile;

// One BackupFiles line: "N,File1,...,FileN,Caption,Colour,Description".
struct TBackupGroup {
    QStringList Files; // device file names relative to the device prefix, "\" separated, trimmed
    // Each file's spellings: its trimmed name, then the name as written when a blank at either end
    // of a plain field (typed by hand, or by an earlier version) made them differ. The trimmed one
    // is what earlier versions backed up; the one as written may be the unit's own.
    QList<QStringList> Entries;
    QString Caption;
    QString Colour;      // as written
    QString Description; // at most 1000 characters
    QStringList Spellings() const; // every spelling of every file, in the group's order
};

constexpr int kBackupDescriptionLength = 1000;

// The groups of the catalogue in file order; a line whose count is missing, negative or
// larger than its fields allow is left out.
QList<TBackupGroup> ReadBackupGroups(const TIniFile &catalog);
bool ParseBackupGroup(const QString &value, TBackupGroup &group);
// A file's name as a group line holds it: ASCII, "%" and four hex digits for a character beyond
// it, a comma, "%", ";" and a leading or trailing blank; plain names stay as they are.
QString CatalogueNameText(const QString &name);

// A standard colour identifier ("clBlue") or a number ("$BBGGRR", decimal); unknown
// texts give black.
QColor BackupColour(const QString &text);

// The 32-bit DOS date and time: 2-second steps, years from 1980.
uint32_t DateTimeToFileDate(const QDateTime &t);

// Per product type: the listing section, the model folder below "Backup" and the
// prefix of the device files.
struct TBackupLayout {
    QString ListSection;
    QString ModelFolder;  // empty or "Wyv210"
    QString DevicePrefix; // empty or "My Flash Disk\"
    static TBackupLayout ForProductType(uint8_t type);
};

// Absolute paths below a folder: the program's for the shipped catalogue, the user's for their copy
// and the backups.
QString BackupIniPathFrom(const QString &folder); // <folder>/Backup/backup.ini
// The groups the program ships, under a name no user's file has: a program folder copied over an
// earlier version's (whose Backup/backup.ini was the user's catalogue) replaces nothing of the user's.
QString ShippedGroupsPathFrom(const QString &programFolder); // <folder>/BackupGroups.ini
QString BackupRootFrom(const QString &folder, const TBackupLayout &layout);

// base + "/" + relative, for a relative path ("\" or "/" separated) that stays strictly
// inside base; false for empty, absolute or climbing paths.
bool PathInside(const QString &base, const QString &relative, QString &result);

// The first folder number from the DOS time on that neither exists below the root nor
// is listed, and the name made unique among the listed ones (" (2)", " (3)", ...).
QString FreeBackupFolder(const QString &backupRoot, const TIniFile &catalog, const QString &listSection,
                         uint32_t dosTime);
QString UniqueBackupName(const TIniFile &catalog, const QString &listSection, const QString &name);
