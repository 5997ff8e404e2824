// Carrying the user's files of earlier versions from beside the program and below the current
// folder into the user's folder: copies only, each old file and folder once, never over a file.
#include "uOldUserFiles.h"

#include "uFormat.h"
#include "uIniFile.h"
#include "uOldBackups.h"
#include "uTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kRecord = QStringLiteral("CarriedOver.ini");
const QString kSettings = QStringLiteral("Settings.ini");
const QString kPresenters = QStringLiteral("Presenters.ini");
const QString kUnitSettings = QStringLiteral("Wyv_User_Settings.ini");
// The colours the program ships: under a name of their own, so that a program folder copied
// over an earlier version's replaces no user's Presenters.ini.
const QString kShippedColours = QStringLiteral("Colours.ini");

// CarriedOver.ini: one line per old file or backup folder dealt with (copied, or found in the
// user's folder already). The record of the versions that carried once, [CarriedOver], counts
// for the files beside its program folder and the backups its Files line names.
class TCarryRecord {
  public:
    explicit TCarryRecord(const QString &userFolder) : ini(userFolder + QLatin1Char('/') + kRecord)
    {
        for (const QString &key : ini.ReadSection(kSection)) settled << ini.ReadString(kSection, key, QString());
        const QString old = QStringLiteral("CarriedOver");
        if (!ini.SectionExists(old)) return;
        const QString program = ini.ReadString(old, QStringLiteral("ProgramFolder"), QString());
        const QString current = ini.ReadString(old, QStringLiteral("CurrentFolder"), QString());
        if (!program.isEmpty())
            for (const QString &name : {kSettings, kPresenters, kUnitSettings})
                settled << CanonicalPath(program + QLatin1Char('/') + name);
        for (const QString &file : ini.ReadString(old, QStringLiteral("Files"), QString()).split(QLatin1Char(',')))
            if (file.startsWith(QLatin1String("Backup/")))
                for (const QString &folder : {current, program})
                    if (!folder.isEmpty()) settled << CanonicalPath(folder + QLatin1Char('/') + file);
    }
    bool Settled(const QString &source) const { return settled.contains(source); }
    void Settle(const QString &source)
    {
        if (settled.contains(source)) return;
        settled << source;
        int n = int(ini.ReadSection(kSection).size()) + 1;
        while (ini.ValueExists(kSection, QString::number(n))) ++n;
        ini.WriteString(kSection, QString::number(n), source);
        changed = true;
    }
    bool Save() const { return !changed || ini.UpdateFile(); }

  private:
    const QString kSection = QStringLiteral("Carried");
    TIniFile ini;
    QSet<QString> settled;
    bool changed = false;
};

// Copied under temporary names and moved in together, never over a file there: a cut copy leaves
// nothing, and a pair never comes in halves.
bool copyTogether(const QStringList &sources, const QString &userFolder)
{
    QStringList temps, placed;
    bool ok = true;
    for (const QString &from : sources) {
        temps << QDir(userFolder).filePath(QFileInfo(from).fileName() + QStringLiteral(".carrying"));
        QFile::remove(temps.last());
        ok = ok && CopyFileWritable(from, temps.last());
    }
    for (qsizetype i = 0; ok && i < sources.size(); ++i) {
        const QString to = QDir(userFolder).filePath(QFileInfo(sources[i]).fileName());
        ok = QFile::rename(temps[i], to);
        if (ok) placed << to;
    }
    if (!ok)
        for (const QString &file : placed) QFile::remove(file);
    for (const QString &file : temps) QFile::remove(file);
    return ok;
}

// The projection of Settings.ini and the globe view of Presenters.ini belong together: one alone
// beside the user's other turns the globe to an empty sea. The shipped colours are no user's
// file, so a folder copied over an old one brings Settings.ini with no view.
// A Settings.ini some other program left in the folder this one started in is no earlier
// version's: the program's own always holds the sections it writes at every close.
bool programsSettings(const QString &file)
{
    const TIniFile ini(file);
    for (const char *section : {"maplayers", "CursorHelp", "Projection"})
        if (ini.SectionExists(QLatin1String(section))) return true;
    return false;
}

// ownPlace: the program's own folder, whose Settings.ini is an earlier version's whatever it holds.
void carrySettings(const QString &place, bool ownPlace, const QString &user, TCarryRecord &record,
                   TCarriedOver &result)
{
    const QString settings = CanonicalPath(place + kSettings), presenters = CanonicalPath(place + kPresenters);
    if (QFileInfo(settings).isFile() && !record.Settled(settings) && (ownPlace || programsSettings(settings))) {
        QStringList pair{settings};
        if (QFileInfo(presenters).isFile() && IsUsersPresentersFile(presenters)) pair << presenters;
        const bool usersOwn = QFileInfo::exists(user + kSettings) || QFileInfo::exists(user + kPresenters);
        if (!usersOwn && !copyTogether(pair, user)) {
            result.Failed << pair;
        } else {
            for (const QString &file : pair) {
                record.Settle(file);
                if (!usersOwn) result.Carried << QFileInfo(file).fileName();
            }
        }
    }
    const QString unitSettings = CanonicalPath(place + kUnitSettings);
    if (QFileInfo(unitSettings).isFile() && !record.Settled(unitSettings)) {
        const bool usersOwn = QFileInfo::exists(user + kUnitSettings);
        if (usersOwn || copyTogether({unitSettings}, user)) {
            record.Settle(unitSettings);
            if (!usersOwn) result.Carried << kUnitSettings;
        } else {
            result.Failed << unitSettings;
        }
    }
}

// The folders an earlier version may have kept backups below: the one it was started in and the
// program's (where a shortcut starts it), each once, never the user's own.
QStringList oldPlaces(const QString &program, const QString &current, const QString &user)
{
    QStringList places, seen{QFileInfo(user).canonicalFilePath()};
    for (const QString &folder : {current, program}) {
        const QString place = QFileInfo(folder).canonicalFilePath();
        if (place.isEmpty() || seen.contains(place)) continue;
        seen << place;
        places << place;
    }
    return places;
}

QString backupNamePattern()
{
    const QString english = QStringLiteral("Backup from %s %s");
    try {
        return LangText(QStringLiteral("frmBackupAs"), QStringLiteral("editBackupAs"), QStringLiteral("text"), english);
    } catch (const std::exception &) { // no language loaded (a test without one)
        return english;
    }
}

} // namespace

bool IsUsersPresentersFile(const QString &file)
{
    const TIniFile ini(file);
    for (const char *section : {"Globe", "FindCity", "Drive"})
        if (ini.SectionExists(QLatin1String(section))) return true;
    return false;
}

TCarriedOver CarryOverOldUserFiles(const QString &programFolder, const QString &currentFolder,
                                   const QString &userFolder)
{
    TCarriedOver result;
    const QString user = QDir::cleanPath(userFolder), program = QDir::cleanPath(programFolder);
    if (CanonicalPath(user) == CanonicalPath(program)) return result;
    QDir().mkpath(user);
    TCarryRecord record(user);
    const QStringList places = oldPlaces(program, QDir::cleanPath(currentFolder), user);
    // the program's folder first, then the one an earlier version ran in (started from there to
    // bring its files to a new version installed elsewhere)
    for (qsizetype i = places.size() - 1; i >= 0; --i)
        carrySettings(places[i] + QLatin1Char('/'), places[i] == CanonicalPath(program), user + QLatin1Char('/'),
                      record, result);
    const TBackupsCarried backups = CarryOldBackups(
        places, program, user, [&](const QString &source) { return record.Settled(source); }, backupNamePattern());
    for (const QString &source : backups.Settled) record.Settle(source);
    result.Carried << backups.Carried;
    result.Failed << backups.Failed;
    if (!record.Save()) TraceToDebugger(QStringLiteral("Cannot write ") + user + QLatin1Char('/') + kRecord);
    return result;
}

void PrepareUserFolder(const QString &programFolder, const QString &currentFolder, const QString &userFolder)
{
    const TCarriedOver carried = CarryOverOldUserFiles(programFolder, currentFolder, userFolder);
    const QString where = QStringLiteral("PrepareUserFolder");
    if (!carried.Carried.isEmpty())
        TraceMethod(QStringLiteral("carried over from an earlier version: ") +
                        carried.Carried.join(QStringLiteral(", ")),
                    where);
    if (!carried.Failed.isEmpty())
        TraceMethod(QStringLiteral("not carried over, tried again at the next start: ") +
                        carried.Failed.join(QStringLiteral(", ")),
                    where);
    // the shipped colours are a new user's first ones; an earlier user's file that stayed beside
    // the program is not, once it was carried (deleted since, it stays deleted)
    const QString own = QDir(userFolder).filePath(kPresenters);
    if (QFileInfo::exists(own)) return;
    // an earlier release shipped its colours as Presenters.ini: they serve when no others ship
    for (const QString &name : {kShippedColours, kPresenters}) {
        const QString shipped = QDir(programFolder).filePath(name);
        if (!QFileInfo(shipped).isFile() || IsUsersPresentersFile(shipped)) continue;
        const QString temporary = own + QStringLiteral(".carrying");
        QFile::remove(temporary);
        if (!CopyFileWritable(shipped, temporary) || !QFile::rename(temporary, own)) QFile::remove(temporary);
        return;
    }
}
