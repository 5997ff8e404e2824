// The user's files of versions that kept them beside the program and below the current folder,
// carried into the user's folder: what comes, what stays, and that it happens once.
#include "kx_test_support.h"
#include "uIniFile.h"
#include "uOldUserFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

const QByteArray kUsersPresenters = "[presenter21]\r\nBrushColor=255\r\n[Globe]\r\nScale=0.002\r\nCLat=48\r\n";
const QByteArray kShippedPresenters = "[presenter21]\r\nBrushColor=10547455\r\n";

// The three folders of a start: the program's (P), the current one (C) and the user's (U).
class OldUserFiles : public ::testing::Test {
  protected:
    QString path(const QString &name) const
    {
        return dir.filePath(name.left(1) == "P" ? "program" : name.left(1) == "C" ? "current" : "user") + name.mid(1);
    }
    void put(const QString &name, const QByteArray &bytes) const
    {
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
    QStringList carry() const { return CarryOverOldUserFiles(path("P"), path("C"), path("U")); }
    // The listings of the user's catalogue, "section:name=folder".
    QStringList listed() const
    {
        const TIniFile ini(path("U/Backup/backup.ini"));
        QStringList lines;
        for (const char *section : {"Directory", "Wyv210Directory"})
            for (const QString &key : ini.ReadSection(section))
                lines << QString(section) + ":" + key + "=" + ini.ReadString(section, key, {});
        return lines;
    }
    QTemporaryDir dir;
};

TEST_F(OldUserFiles, WhatTheUsersFolderLacksComesWithItsBackups)
{
    const QByteArray catalogue = "[BackupFiles]\r\n1=1,FavVer4.dat,Favourites,clBlue,Yours\r\n"
                                 "[Directory]\r\nMonday=100\r\nGone=200\r\n[Wyv210Directory]\r\nPocket=300\r\n";
    const struct {
        const char *what;
        std::map<QString, QByteArray> before;
        std::map<QString, QByteArray> after; // "<none>": not there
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
         {"Directory:Monday=100", "Directory:Gone=200", "Wyv210Directory:Pocket=300"},
         {"Settings.ini", "Presenters.ini", "Wyv_User_Settings.ini", "Backup/backup.ini", "Backup/100",
          "Backup/Wyv210/300"}},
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
         {"Directory:Monday=100", "Directory:Gone=200", "Wyv210Directory:Pocket=300"},
         {"Backup/100"}},
        {"started from the program's folder, as a shortcut does",
         {{"P/Backup/backup.ini", catalogue}, {"P/Backup/100/FavVer4.dat", "favourites"}},
         {{"U/Backup/100/FavVer4.dat", "favourites"}},
         {"Directory:Monday=100", "Directory:Gone=200", "Wyv210Directory:Pocket=300"},
         {"Backup/backup.ini", "Backup/100"}},
        {"the shipped catalogue lists no backup",
         {{"P/Backup/backup.ini", "[BackupFiles]\r\n1=1,FavVer4.dat,Favourites,clBlue,Yours\r\n[Directory]\r\n"}},
         {{"U/Backup/backup.ini", "<none>"}},
         {},
         {}},
        {"the shipped colours alone",
         {{"P/Presenters.ini", kShippedPresenters}},
         {{"U/Presenters.ini", kShippedPresenters}},
         {},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *folder : {"program", "current", "user"}) QDir(dir.filePath(folder)).removeRecursively();
        for (const auto &[name, bytes] : c.before) put(name, bytes);
        EXPECT_EQ(carry(), c.carried);
        for (const auto &[name, bytes] : c.after) EXPECT_EQ(get(name), bytes) << name.toStdString();
        EXPECT_EQ(listed(), c.listed);
        EXPECT_TRUE(QDir(path("U/Backup")).entryList({"*.partial"}, QDir::AllEntries).isEmpty());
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
    PrepareUserFolder(path("P"), path("C"), path("U"));
    ASSERT_EQ(get("U/Settings.ini"), "[Projection]\r\nMercator=1\r\n");
    EXPECT_EQ(trace.lines()
                  .filter("carried over from an earlier version: Settings.ini, Presenters.ini, "
                          "Backup/backup.ini, Backup/100")
                  .size(),
              1)
        << trace.lines().join('\n').toStdString();

    for (const char *name : {"U/Settings.ini", "U/Presenters.ini", "U/Backup/backup.ini"}) QFile::remove(path(name));
    QDir(path("U/Backup/100")).removeRecursively();
    trace.clear();
    PrepareUserFolder(path("P"), path("C"), path("U"));
    for (const char *name : {"U/Settings.ini", "U/Presenters.ini", "U/Backup/backup.ini", "U/Backup/100/FavVer4.dat"})
        EXPECT_EQ(get(name), "<none>") << name;
    EXPECT_TRUE(trace.lines().filter("carried over").isEmpty());

    put("P/Presenters.ini", kShippedPresenters);
    PrepareUserFolder(path("P"), path("C"), path("U"));
    EXPECT_EQ(get("U/Presenters.ini"), kShippedPresenters);
}

TEST(UsersPresenters, TheShippedColoursAreNoUsersFile)
{
    QTemporaryDir dir;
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
        f.close();
        EXPECT_EQ(IsUsersPresentersFile(f.fileName()), c.users) << c.text.toStdString();
    }
}

} // namespace
