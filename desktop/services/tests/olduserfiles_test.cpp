// The user's files of versions that kept them beside the program and below the current folder,
// carried into the user's folder: what comes, what stays, and that it happens once.
#include "kx_test_support.h"
#include "uBackupCatalog.h"
#include "uIniFile.h"
#include "uOldBackups.h"
#include "uOldUserFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// The Globe section is what makes this a user's file; presenter21 alone would pass for the shipped
// colours.
const QByteArray kUsersPresenters = "[presenter21]\r\nBrushColor=255\r\n[Globe]\r\nScale=0.002\r\nCLat=48\r\n";
const QByteArray kShippedPresenters = "[presenter21]\r\nBrushColor=10547455\r\n";
// Two groups and an empty Directory section. A result that lists "Favourites,Settings" therefore
// took its groups from here, while the old catalogues in the cases define Favourites alone.
const QByteArray kShippedCatalogue = "[BackupFiles]\r\nFavourites=2,FavVer4.dat,Recent.dat,Favourites,clBlue,Yours\r\n"
                                     "Settings=1,config.ini,Settings,clMaroon,Mine\r\n[Directory]\r\n";

// Zeros, a line that climbs out of the backup root to the program's folder, no groups.
const char kDamaged[] = "\x00\xff[Dir\x00\r\n[Directory]\r\nEvil=../../program/Backup\r\n\xfe";

// A backup folder as the backup form names it, and the name an unlisted one is listed under.
struct TDated {
    QDateTime when;
    // The folder name is the packed DOS date and time written in decimal. For 5 January 2017,
    // 14:33:06 that is (37 << 25) + (1 << 21) + (5 << 16) + (14 << 11) + (33 << 5) + 3 =
    // 1243968547, with the year counted from 1980 and the seconds halved.
    QString folder() const { return QString::number(DateTimeToFileDate(when)); }
    // Built with the same default locale as the tested code is expected to use, so the comparison
    // holds whatever the language of the machine.
    QString name() const
    {
        return "Backup from " + QLocale().toString(when.date(), QLocale::ShortFormat) + " " +
               QLocale().toString(when.time(), QLocale::LongFormat);
    }
};
// All three times have even seconds, because the packed form counts in steps of two: an odd second
// would not come back from the folder name and name() would differ from the listed one.
const TDated kJan5{QDateTime(QDate(2017, 1, 5), QTime(14, 33, 6))};
const TDated kJan6{QDateTime(QDate(2017, 1, 6), QTime(9, 2, 0))};
const TDated kMar1{QDateTime(QDate(2018, 3, 1), QTime(23, 59, 58))};

// The three folders of a start: the program's (P), the current one (C) and the user's (U).
class OldUserFiles : public ::testing::Test {
  protected:
    // The first letter picks the folder and the rest is appended, so "P/Backup" becomes
    // program/Backup and a bare "C" is the current folder itself. Any letter other than P or C
    // means the user's folder.
    QString path(const QString &name) const
    {
        return dir.filePath(name.left(1) == "P" ? "program" : name.left(1) == "C" ? "current" : "user") + name.mid(1);
    }
    void put(const QString &name, const QByteArray &bytes) const
    {
        // Parent folders are made on the way, so a case can name a file deep in a backup without
        // preparing the folders first.
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray get(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // The names come back relative to the user's folder and in the order they were carried, which
    // the cases compare exactly. Tests that also need the failures call CarryOverOldUserFiles
    // themselves.
    QStringList carry() const { return CarryOverOldUserFiles(path("P"), path("C"), path("U")).Carried; }
    // The groups ("groups=caption,...") and listings ("section:name=folder") of the user's catalogue.
    QStringList listed() const
    {
        const TIniFile ini(path("U/Backup/backup.ini"));
        QStringList lines, captions;
        for (const TBackupGroup &g : ReadBackupGroups(ini)) captions << g.Caption;
        // A catalogue without groups adds no line at all, so an absent or empty catalogue compares
        // equal to an empty list.
        if (!captions.isEmpty()) lines << "groups=" + captions.join(',');
        // Entries of Directory stand for folders directly below Backup, those of Wyv210Directory
        // for folders below Backup/Wyv210. The groups line comes first, then these two sections in
        // this order, each with its keys as ReadSection gives them.
        for (const char *section : {"Directory", "Wyv210Directory"})
            for (const QString &key : ini.ReadSection(section))
                lines << QString(section) + ":" + key + "=" + ini.ReadString(section, key, {});
        return lines;
    }
    QTemporaryDir dir;
};

TEST_F(OldUserFiles, WhatTheUsersFolderLacksComesWithItsBackups)
{
    // Monday and Pocket get folders in the first case, Gone never does. When the user has no
    // catalogue yet, this one is taken over with its entries, so Gone stays listed although
    // nothing is copied for it. When it is merged into a catalogue the user already has, as in the
    // case with Tuesday, Gone is left out.
    const QByteArray catalogue = "[BackupFiles]\r\n1=1,FavVer4.dat,Favourites,clBlue,Yours\r\n"
                                 "[Directory]\r\nMonday=100\r\nGone=200\r\n[Wyv210Directory]\r\nPocket=300\r\n";
    const struct {
        const char *what;
        // Files made before the carry, including any already in the user's folder. In the clash
        // case the user has Tuesday=100 and Monday=105, and the old catalogue has Monday=100.
        // Folder 100 is taken, so the copy goes to 101, and the name is taken too, so the entry
        // reads "Monday (2)=101".
        std::map<QString, QByteArray> before;
        // Only the names given here are checked. Several cases repeat a file of the old place to
        // show that it was copied and not moved.
        std::map<QString, QByteArray> after; // "<none>": not there
        // Both lists must match in content and order. When the same backup lies in both old places
        // under different folder names, only the one from the current folder is reported: the
        // equal contents, not the names, show that it is the same. Folders missing from the
        // catalogue are listed under their date, but only if the name is a date and the folder
        // holds something to restore; Photos and the one with just notes.txt stay out.
        QStringList listed, carried;
    } cases[] = {
        {"the old layout, nothing in the user's folder",
         {{"P/Settings.ini", "[Projection]\r\nMercator=1\r\n"},
          {"P/Presenters.ini", kUsersPresenters},
          {"P/Wyv_User_Settings.ini", "[Guide]\r\nUnits=1\r\n"},
          {"C/Backup/backup.ini", catalogue},
          {"C/Backup/100/FavVer4.dat", "favourites"},
          {"C/Backup/Wyv210/300/FavVer4.dat", "pocket"}},
         {{"U/Settings.ini", "[Projection]\r\nMercator=1\r\n"},
          {"U/Presenters.ini", kUsersPresenters},
          {"U/Wyv_User_Settings.ini", "[Guide]\r\nUnits=1\r\n"},
          {"U/Backup/100/FavVer4.dat", "favourites"},
          {"U/Backup/Wyv210/300/FavVer4.dat", "pocket"},
          {"U/Backup/200/FavVer4.dat", "<none>"},
          // copies: the old places keep everything
          {"P/Settings.ini", "[Projection]\r\nMercator=1\r\n"},
          {"C/Backup/100/FavVer4.dat", "favourites"}},
         {"groups=Favourites", "Directory:Monday=100", "Directory:Gone=200", "Wyv210Directory:Pocket=300"},
         {"Settings.ini", "Presenters.ini", "Wyv_User_Settings.ini", "Backup/backup.ini", "Backup/100",
          "Backup/Wyv210/300"}},
        // the README's way to a new version installed elsewhere: started from the old folder
        {"started from the earlier version's folder: its settings come with its backups",
         {{"C/Settings.ini", "[Projection]\r\nMercator=1\r\n"},
          {"C/Presenters.ini", kUsersPresenters},
          {"C/Wyv_User_Settings.ini", "[Guide]\r\nUnits=1\r\n"},
          {"C/Backup/backup.ini", catalogue},
          {"C/Backup/100/FavVer4.dat", "favourites"}},
         {{"U/Settings.ini", "[Projection]\r\nMercator=1\r\n"},
          {"U/Presenters.ini", kUsersPresenters},
          {"U/Wyv_User_Settings.ini", "[Guide]\r\nUnits=1\r\n"},
          {"U/Backup/100/FavVer4.dat", "favourites"},
          {"C/Settings.ini", "[Projection]\r\nMercator=1\r\n"}},
         {"groups=Favourites", "Directory:Monday=100", "Directory:Gone=200", "Wyv210Directory:Pocket=300"},
         {"Settings.ini", "Presenters.ini", "Wyv_User_Settings.ini", "Backup/backup.ini", "Backup/100"}},
        {"settings beside the program and in the folder it started in: the program's come, whole pairs",
         {{"P/Settings.ini", "program's"},
          {"P/Wyv_User_Settings.ini", "program's unit"},
          {"C/Settings.ini", "current's"},
          {"C/Presenters.ini", kUsersPresenters},
          {"C/Wyv_User_Settings.ini", "current's unit"}},
         {{"U/Settings.ini", "program's"},
          {"U/Presenters.ini", "<none>"},
          {"U/Wyv_User_Settings.ini", "program's unit"}},
         {},
         {"Settings.ini", "Wyv_User_Settings.ini"}},
        {"the user's own files and backups stay; an old backup takes free names",
         {{"P/Settings.ini", "old"},
          {"U/Settings.ini", "mine"},
          {"C/Backup/backup.ini", catalogue},
          {"C/Backup/100/FavVer4.dat", "favourites"},
          {"U/Backup/backup.ini", "[Directory]\r\nTuesday=100\r\nMonday=105\r\n"},
          {"U/Backup/100/FavVer4.dat", "my tuesday"},
          {"U/Backup/105/FavVer4.dat", "my monday"}},
         {{"U/Settings.ini", "mine"},
          {"U/Backup/100/FavVer4.dat", "my tuesday"},
          {"U/Backup/105/FavVer4.dat", "my monday"},
          {"U/Backup/101/FavVer4.dat", "favourites"}},
         {"Directory:Tuesday=100", "Directory:Monday=105", "Directory:Monday (2)=101"},
         {"Backup/101"}},
        {"a catalogue copied without its folders gets them",
         {{"C/Backup/backup.ini", catalogue},
          {"C/Backup/100/FavVer4.dat", "favourites"},
          {"U/Backup/backup.ini", catalogue}},
         {{"U/Backup/100/FavVer4.dat", "favourites"}},
         {"groups=Favourites", "Directory:Monday=100", "Directory:Gone=200", "Wyv210Directory:Pocket=300"},
         {"Backup/100"}},
        {"started from the program's folder, as a shortcut does",
         {{"P/Backup/backup.ini", catalogue}, {"P/Backup/100/FavVer4.dat", "favourites"}},
         {{"U/Backup/100/FavVer4.dat", "favourites"}},
         {"groups=Favourites", "Directory:Monday=100", "Directory:Gone=200", "Wyv210Directory:Pocket=300"},
         {"Backup/backup.ini", "Backup/100"}},
        {"the shipped catalogue lists no backup",
         {{"P/Backup/backup.ini", "[BackupFiles]\r\n1=1,FavVer4.dat,Favourites,clBlue,Yours\r\n[Directory]\r\n"}},
         {{"U/Backup/backup.ini", "<none>"}},
         {},
         {}},
        // the shipped colours are no user's file: the start puts them in place, not the carry
        {"the shipped colours alone",
         {{"P/Presenters.ini", kShippedPresenters}},
         {{"U/Presenters.ini", "<none>"}},
         {},
         {}},
        {"the new program folder copied over the old one: the shipped catalogue lists none of the backups",
         {{"P/Settings.ini", "[Projection]\r\nMercator=1\r\n"},
          {"P/Presenters.ini", kShippedPresenters},
          {"P/Backup/backup.ini", kShippedCatalogue},
          {"P/Backup/" + kJan5.folder() + "/FavVer4.dat", "jan 5"},
          {"P/Backup/" + kJan5.folder() + "/BackupUnit.ini", "[Unit]\r\nId=7\r\n"},
          {"P/Backup/" + kJan6.folder() + "/config.ini", "jan 6"},
          {"P/Backup/Wyv210/" + kMar1.folder() + "/FavVer4.dat", "pocket"},
          {"P/Backup/Photos/FavVer4.dat", "no date"},
          {"P/Backup/" + kMar1.folder() + "/notes.txt", "nothing to restore"}},
         {{"U/Settings.ini", "[Projection]\r\nMercator=1\r\n"},
          {"U/Presenters.ini", "<none>"},
          {"U/Backup/" + kJan5.folder() + "/FavVer4.dat", "jan 5"},
          {"U/Backup/" + kJan5.folder() + "/BackupUnit.ini", "[Unit]\r\nId=7\r\n"},
          {"U/Backup/" + kJan6.folder() + "/config.ini", "jan 6"},
          {"U/Backup/Wyv210/" + kMar1.folder() + "/FavVer4.dat", "pocket"},
          {"U/Backup/Photos/FavVer4.dat", "<none>"},
          {"U/Backup/" + kMar1.folder() + "/notes.txt", "<none>"}},
         {"groups=Favourites,Settings", "Directory:" + kJan5.name() + "=" + kJan5.folder(),
          "Directory:" + kJan6.name() + "=" + kJan6.folder(), "Wyv210Directory:" + kMar1.name() + "=" + kMar1.folder()},
         {"Settings.ini", "Backup/backup.ini", "Backup/" + kJan5.folder(), "Backup/" + kJan6.folder(),
          "Backup/Wyv210/" + kMar1.folder()}},
        // the program ships its groups under a name of their own: copied over the folder an earlier
        // version ran in, it leaves that version's catalogue, and the names it gave the backups
        {"the new program folder copied over the old one: the old catalogue stays and names the backups",
         {{"P/BackupGroups.ini", kShippedCatalogue},
          {"P/Backup/backup.ini", "[BackupFiles]\r\n1=1,FavVer4.dat,Favourites,clBlue,Yours\r\n[Directory]\r\n"
                                  "Before the holiday=" + kJan5.folder().toLatin1() + "\r\n"},
          {"P/Backup/" + kJan5.folder() + "/FavVer4.dat", "jan 5"}},
         {{"U/Backup/" + kJan5.folder() + "/FavVer4.dat", "jan 5"}},
         {"groups=Favourites", "Directory:Before the holiday=" + kJan5.folder()},
         {"Backup/backup.ini", "Backup/" + kJan5.folder()}},
        {"the user's folder holds Settings.ini: the old view does not come alone",
         {{"P/Settings.ini", "[Projection]\r\nMercator=1\r\n"},
          {"P/Presenters.ini", kUsersPresenters},
          {"U/Settings.ini", "mine"}},
         {{"U/Settings.ini", "mine"}, {"U/Presenters.ini", "<none>"}},
         {},
         {}},
        {"the user's folder holds Presenters.ini: the old projection does not come alone",
         {{"P/Settings.ini", "[Projection]\r\nMercator=1\r\n"},
          {"P/Presenters.ini", kUsersPresenters},
          {"U/Presenters.ini", "mine"}},
         {{"U/Settings.ini", "<none>"}, {"U/Presenters.ini", "mine"}},
         {},
         {}},
        {"a damaged old catalogue: its folders come under their dates, the groups from the shipped one",
         {{"P/BackupGroups.ini", kShippedCatalogue},
          {"C/Backup/backup.ini", QByteArray(kDamaged, sizeof kDamaged - 1)},
          {"C/Backup/" + kJan5.folder() + "/FavVer4.dat", "jan 5"}},
         {{"U/Backup/" + kJan5.folder() + "/FavVer4.dat", "jan 5"}},
         {"groups=Favourites,Settings", "Directory:" + kJan5.name() + "=" + kJan5.folder()},
         {"Backup/backup.ini", "Backup/" + kJan5.folder()}},
        {"a half-written old catalogue: the folder its cut line lost comes under its date",
         {{"C/Backup/backup.ini", "[BackupFiles]\r\n1=1,FavVer4.dat,Favourites,clBlue,Yours\r\n[Directory]\r\nMonday=" +
                                      kJan5.folder().toLatin1() + "\r\nTuesday=" + kJan6.folder().left(4).toLatin1()},
          {"C/Backup/" + kJan5.folder() + "/FavVer4.dat", "jan 5"},
          {"C/Backup/" + kJan6.folder() + "/FavVer4.dat", "jan 6"}},
         {{"U/Backup/" + kJan5.folder() + "/FavVer4.dat", "jan 5"},
          {"U/Backup/" + kJan6.folder() + "/FavVer4.dat", "jan 6"}},
         {"groups=Favourites", "Directory:Monday=" + kJan5.folder(), "Directory:Tuesday=" + kJan6.folder().left(4),
          "Directory:" + kJan6.name() + "=" + kJan6.folder()},
         {"Backup/backup.ini", "Backup/" + kJan5.folder(), "Backup/" + kJan6.folder()}},
        {"the same backup below both old places comes once",
         {{"C/Backup/backup.ini", catalogue},
          {"C/Backup/100/FavVer4.dat", "favourites"},
          {"P/Backup/backup.ini", kShippedCatalogue},
          {"P/Backup/" + kJan5.folder() + "/FavVer4.dat", "favourites"}},
         {{"U/Backup/100/FavVer4.dat", "favourites"}, {"U/Backup/" + kJan5.folder() + "/FavVer4.dat", "<none>"}},
         {"groups=Favourites", "Directory:Monday=100", "Directory:Gone=200", "Wyv210Directory:Pocket=300"},
         {"Backup/backup.ini", "Backup/100"}},
        // the versions that carried once wrote only [CarriedOver]: what it names stays carried
        // (100, and 300 that the user deleted since); the copy of 200 had failed silently
        {"an older record: what it carried is not copied again, a failed copy is",
         {{"U/CarriedOver.ini", "[CarriedOver]\r\nProgramFolder=" + path("P").toUtf8() +
                                    "\r\nCurrentFolder=" + path("C").toUtf8() +
                                    "\r\nFiles=Settings.ini,Backup/backup.ini,Backup/100,Backup/300\r\n"},
          {"P/Settings.ini", "old"},
          {"C/Backup/backup.ini", "[Directory]\r\nMonday=100\r\nFriday=200\r\nSunday=300\r\n"},
          {"C/Backup/100/FavVer4.dat", "monday"},
          {"C/Backup/200/FavVer4.dat", "friday"},
          {"C/Backup/300/FavVer4.dat", "sunday"},
          {"U/Backup/backup.ini", "[Directory]\r\nMonday=100\r\nFriday=200\r\n"},
          {"U/Backup/100/FavVer4.dat", "monday"}},
         {{"U/Settings.ini", "<none>"},
          {"U/Backup/100/FavVer4.dat", "monday"},
          {"U/Backup/200/FavVer4.dat", "friday"},
          {"U/Backup/300/FavVer4.dat", "<none>"}},
         {"Directory:Monday=100", "Directory:Friday=200"},
         {"Backup/200"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one temporary folder. The user's folder must go as well, because a
        // record of earlier carries in it, such as CarriedOver.ini, would keep the next case from
        // copying the same names.
        for (const char *folder : {"program", "current", "user"}) QDir(dir.filePath(folder)).removeRecursively();
        for (const auto &[name, bytes] : c.before) put(name, bytes);
        // The single carry of the case. The checks below read what it left behind, so it has to
        // run before them.
        EXPECT_EQ(carry(), c.carried);
        for (const auto &[name, bytes] : c.after) EXPECT_EQ(get(name), bytes) << name.toStdString();
        EXPECT_EQ(listed(), c.listed);
        // Names ending in .partial or .carrying must not outlast the carry, neither beside the
        // settings nor among the backups, where a leftover folder could pass for a backup.
        for (const char *folder : {"U", "U/Backup"})
            EXPECT_TRUE(QDir(path(folder)).entryList({"*.partial", "*.carrying"}, QDir::AllEntries).isEmpty());
    }
}

// Once carried, what the user deletes stays deleted; the shipped colours are still a new
// Presenters.ini's first ones, an earlier user's file beside the program is not.
TEST_F(OldUserFiles, CarriedOnceAndALaterDeletionStays)
{
    put("P/Settings.ini", "[Projection]\r\nMercator=1\r\n");
    put("P/Presenters.ini", kUsersPresenters);
    put("C/Backup/backup.ini", "[Directory]\r\nMonday=100\r\n");
    put("C/Backup/100/FavVer4.dat", "favourites");
    TDebugCapture trace;
    // PrepareUserFolder is the whole start: it carries the old files, writes a trace line that
    // names them, and puts the shipped colours in place. The trace is checked for exactly one such
    // line.
    PrepareUserFolder(path("P"), path("C"), path("U"));
    ASSERT_EQ(get("U/Settings.ini"), "[Projection]\r\nMercator=1\r\n");
    EXPECT_EQ(trace.lines()
                  .filter("carried over from an earlier version: Settings.ini, Presenters.ini, "
                          "Backup/backup.ini, Backup/100")
                  .size(),
              1)
        << trace.lines().join('\n').toStdString();

    // The user deletes everything that came, while the old places still hold it all. An empty spot
    // in the user's folder is thus no sign that a file has yet to be carried; the start has to
    // remember it.
    for (const char *name : {"U/Settings.ini", "U/Presenters.ini", "U/Backup/backup.ini"}) QFile::remove(path(name));
    QDir(path("U/Backup/100")).removeRecursively();
    trace.clear();
    PrepareUserFolder(path("P"), path("C"), path("U"));
    // Presenters.ini stays away too: the one beside the program has a Globe section, so it counts
    // as a user's file and may not serve as the first colours.
    for (const char *name : {"U/Settings.ini", "U/Presenters.ini", "U/Backup/backup.ini", "U/Backup/100/FavVer4.dat"})
        EXPECT_EQ(get(name), "<none>") << name;
    EXPECT_TRUE(trace.lines().filter("carried over").isEmpty());

    // With the shipped colours beside the program, the same start fills the gap. Nothing is being
    // carried here, so the earlier deletion does not stand in the way.
    put("P/Presenters.ini", kShippedPresenters);
    PrepareUserFolder(path("P"), path("C"), path("U"));
    EXPECT_EQ(get("U/Presenters.ini"), kShippedPresenters);
    // the colours shipped under their own name come before an earlier release's
    QFile::remove(path("U/Presenters.ini"));
    put("P/Colours.ini", "[presenter21]\r\nBrushColor=65280\r\n");
    PrepareUserFolder(path("P"), path("C"), path("U"));
    // The value 65280 can only have come from Colours.ini, as the Presenters.ini still beside the
    // program holds 10547455.
    EXPECT_EQ(get("U/Presenters.ini"), "[presenter21]\r\nBrushColor=65280\r\n");
}

// The earlier version started from another folder kept its backups there: the first start from
// the program's folder brings the settings, a later start from the old folder its backups, and a
// third nothing. A backup that cannot be read whole stays out, unlisted, and comes at the next
// start once it can.
TEST_F(OldUserFiles, EachOldFolderOnceAndAFailedCopyAgain)
{
    put("P/Settings.ini", "[Projection]\r\nMercator=1\r\n");
    put("P/Presenters.ini", kUsersPresenters);
    put("C/Backup/backup.ini", "[BackupFiles]\r\n1=1,FavVer4.dat,Favourites,clBlue,Yours\r\n"
                               "[Directory]\r\nMonday=100\r\nFriday=200\r\n");
    put("C/Backup/100/FavVer4.dat", "monday");
    // This file of backup 200 can be read while its neighbour cannot, which lets the test tell a
    // backup left out whole from one copied in part.
    put("C/Backup/200/Recent.dat", "friday");
    // a file that cannot be opened (a link to itself), as an unreadable one is for a user
    ASSERT_TRUE(QFile::link("FavVer4.dat", path("C/Backup/200/FavVer4.dat")));
    const auto carryFrom = [&](const QString &current) { return CarryOverOldUserFiles(path("P"), current, path("U")); };

    // The program's folder serves as the current one too, so the backups below C are not seen yet
    // and nothing can fail.
    TCarriedOver fromProgram = carryFrom(path("P"));
    EXPECT_EQ(fromProgram.Carried, QStringList({"Settings.ini", "Presenters.ini"}));
    EXPECT_TRUE(fromProgram.Failed.isEmpty());

    // The settings are not reported again, as they came with the first call. Successes are named
    // relative to the user's folder, failures by the full path of the old backup.
    TCarriedOver fromOld = carryFrom(path("C"));
    EXPECT_EQ(fromOld.Carried, QStringList({"Backup/backup.ini", "Backup/100"}));
    EXPECT_EQ(fromOld.Failed, QStringList({path("C/Backup/200")}));
    // Friday is dropped from the carried catalogue because its copy failed; left in, it would
    // offer a backup with no folder behind it.
    EXPECT_EQ(listed(), QStringList({"groups=Favourites", "Directory:Monday=100"}));
    EXPECT_EQ(get("U/Backup/200/Recent.dat"), "<none>");
    EXPECT_TRUE(QDir(path("U/Backup")).entryList({"*.partial"}, QDir::AllEntries).isEmpty());

    // This removes the link itself. It has to go before the new file is written, because put()
    // would otherwise try to open the link and fail.
    ASSERT_TRUE(QFile::remove(path("C/Backup/200/FavVer4.dat")));
    put("C/Backup/200/FavVer4.dat", "friday's favourites");
    // The failure was not counted as carried, so the same call now fetches 200 alone and adds
    // Friday behind Monday in the catalogue that is already there.
    fromOld = carryFrom(path("C"));
    EXPECT_EQ(fromOld.Carried, QStringList({"Backup/200"}));
    EXPECT_TRUE(fromOld.Failed.isEmpty());
    EXPECT_EQ(get("U/Backup/200/FavVer4.dat"), "friday's favourites");
    EXPECT_EQ(listed(), QStringList({"groups=Favourites", "Directory:Monday=100", "Directory:Friday=200"}));

    // Both starting places are tried once more, and neither may bring or fail anything now.
    for (const QString &current : {path("C"), path("P")}) {
        const TCarriedOver again = carryFrom(current);
        EXPECT_TRUE(again.Carried.isEmpty() && again.Failed.isEmpty()) << again.Carried.join(',').toStdString();
    }
    // A repeated copy would show here as a further folder under a free number, such as 101.
    EXPECT_EQ(QDir(path("U/Backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"100", "200"}));
}

// An old place that is read-only (a write-protected drive, modes 0444 and 0555) is carried as
// well, and what the user's folder gets is the user's to change: the window writes Settings.ini,
// and a carried backup can be deleted.
TEST_F(OldUserFiles, CopiesFromAReadOnlyPlaceAreTheUsersToChange)
{
    put("P/Settings.ini", "[Projection]\r\nMercator=1\r\n");
    put("P/Wyv_User_Settings.ini", "[Guide]\r\nUnits=1\r\n");
    // There is no catalogue beside this backup. The carry has to write one from the dated folder
    // name, which is why Backup/backup.ini is among the carried names below.
    put("C/Backup/" + kJan5.folder() + "/FavVer4.dat", "jan 5");
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // Folders keep their execute bits, without which the files inside could not be reached at all.
    const QFile::Permissions listable = readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QStringList files = {"P/Settings.ini", "P/Wyv_User_Settings.ini",
                               "C/Backup/" + kJan5.folder() + "/FavVer4.dat"};
    const QStringList folders = {"C/Backup/" + kJan5.folder(), "C/Backup", "C", "P"};
    // Permissions change only after every file has been written, since put() could not create
    // anything in a read-only folder.
    for (const QString &f : files) ASSERT_TRUE(QFile::setPermissions(path(f), readOnly));
    for (const QString &f : folders) ASSERT_TRUE(QFile::setPermissions(path(f), listable));

    const TCarriedOver carried = CarryOverOldUserFiles(path("P"), path("C"), path("U"));
    // The write permission comes back before the first check, so that the temporary folder can be
    // deleted at the end: removing a file needs write access to the folder it lies in.
    for (const QString &f : folders) QFile::setPermissions(path(f), listable | QFile::WriteOwner);
    EXPECT_EQ(carried.Carried,
              QStringList({"Settings.ini", "Wyv_User_Settings.ini", "Backup/backup.ini", "Backup/" + kJan5.folder()}));
    // A plain QFile::copy hands the permissions of the source on to the copy, so these files would
    // arrive as 0444 and the window could not save its settings.
    for (const QString &name :
         QStringList{"U/Settings.ini", "U/Wyv_User_Settings.ini", "U/Backup/" + kJan5.folder() + "/FavVer4.dat"})
        EXPECT_TRUE(QFileInfo(path(name)).permissions() & QFile::WriteOwner) << name.toStdString();
    // The folder needs the write bit as well, or the files inside the backup could not be deleted.
    EXPECT_EQ(QFileInfo(path("U/Backup/" + kJan5.folder())).permissions() & QFile::WriteOwner, QFile::WriteOwner);
}

// Only a folder name that is a DOS date and time names a backup, listed under that date.
TEST(DatedBackupName, OnlyADateAndTimeNamesABackup)
{
    // The first %s takes the date and the second the time. The pattern is passed in, so a
    // translated text works the same way, as the German one shows.
    const QString pattern = "Backup from %s %s";
    EXPECT_EQ(DatedBackupName(kJan5.folder(), pattern), kJan5.name());
    EXPECT_EQ(DatedBackupName(kMar1.folder(), "Sicherung vom %s %s"),
              "Sicherung vom " + QLocale().toString(QDate(2018, 3, 1), QLocale::ShortFormat) + " " +
                  QLocale().toString(QTime(23, 59, 58), QLocale::LongFormat));
    const uint32_t jan5 = DateTimeToFileDate(kJan5.when);
    // "100" and "2023" are numbers, but their day and month bits are 0. A sign, a leading space or
    // a letter rules a name out even where the digits would fit. Setting bits in a valid value
    // gives month 13 (1 | 13) and hour 30 (14 | 30), and 4294967296 is 2^32, one more than 32 bits
    // can hold.
    for (const QString &none :
         {QString("100"), QString("2023"), QString(), QString("12a"), QString("+") + kJan5.folder(),
          " " + kJan5.folder(), QString::number(jan5 & ~(31u << 16)),               // day 0
          QString::number(jan5 | (13u << 21)), QString::number(jan5 | (30u << 11)), // month 13, hour 30
          QString("4294967296"), QString("Wyv210")})
        EXPECT_EQ(DatedBackupName(none, pattern), QString()) << none.toStdString();
}

TEST(UsersPresenters, TheShippedColoursAreNoUsersFile)
{
    QTemporaryDir dir;
    // What decides is a section besides presenter21, not the colour: BrushColor=1 differs from the
    // shipped value, yet it is FindCity that makes that text a user's file. An empty file holds
    // nothing of the user's.
    const struct {
        QByteArray text;
        bool users;
    } cases[] = {
        {kShippedPresenters, false},
        {kUsersPresenters, true},
        {"[presenter21]\r\nBrushColor=1\r\n[FindCity]\r\nTop=10\r\n", true},
        {"[Drive]\r\nRemoveable=F:\\\r\n", true},
        {"", false},
    };
    for (const auto &c : cases) {
        QFile f(dir.filePath("Presenters.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing flushes the text to disk; the check opens the file by name and could otherwise
        // find it empty.
        f.close();
        EXPECT_EQ(IsUsersPresentersFile(f.fileName()), c.users) << c.text.toStdString();
    }
}

} // namespace
