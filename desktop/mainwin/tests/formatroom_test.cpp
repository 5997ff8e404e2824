// Update Software on Device on a unit with little room, as a user runs it from the menu. After a
// format the unit's memory must hold every file the update puts back and then the new software
// beside the reserve the program keeps there; without a format, the software must fit beside its
// old files and the reserve. With exactly that room the update goes through; one byte less and it
// refuses before anything on the unit changes, naming how much to free, and once that much is
// free it goes through. Every file of the unit and of the PC's copies is checked byte for byte.
#include "cablecut_update_fixture.h"

#include <QListWidget>
#include <QLocale>
#include <QTest>

namespace {

constexpr qint64 kReserve = 1024000; // what the program keeps free on the unit's memory

struct TRoomFile {
    QString path; // below the memory's root
    int size;
};

// The seven user files, a log, a capture; each a transfer step or more long.
const TRoomFile kFiles[] = {
    {"FavVer4.dat", 17000}, {"Recent.dat", 900},   {"tripPlan.dat", 700}, {"route.dat", 600},
    {"config.ini", 500},    {"poitypes.dat", 400}, {"geoban.dat", 300},   {"korvex/captures/00000001.bmp", 18000},
};
const TRoomFile kMaps[] = {{"korvex/maps/NORDR01P.MAP", 60000}, {"korvex/pois/NORDP01P.POI", 20000}};

QByteArray roomBytes(const QString &path, int size)
{
    QByteArray bytes = path.toLatin1() + " of the user ";
    for (int i = 0; bytes.size() < size; ++i) bytes += char('a' + (i * 5 + size) % 26);
    return bytes;
}

QString mb(int whole, int tenth) { return QStringLiteral("%1%2%3 MB").arg(whole).arg(QLocale::system().decimalPoint()).arg(tenth); }

class FormatRoom : public CableCutUpdateWindow {
  protected:
    void SetUp() override
    {
        CableCutUpdateWindow::SetUp();
        firmwareIni = getFile(dir.filePath("cd/firmware/firmware.ini"));
    }
    // The unit's memory: the files, maps when asked, a log of the size given.
    void lay(bool maps, int logSize)
    {
        std::vector<std::pair<QString, QByteArray>> files;
        for (const TRoomFile &f : kFiles) files.emplace_back(f.path, roomBytes(f.path, f.size));
        if (maps) {
            for (const TRoomFile &f : kMaps) files.emplace_back(f.path, roomBytes(f.path, f.size));
            files.emplace_back("korvex/curmaps.ini", "[NORD]\r\nDescription=Nordmark\r\nFiles=NORD\r\nZone=mapNORD\r\nSize=0.1\r\n");
        }
        files.emplace_back("LOG0001.log", roomBytes("LOG0001.log", logSize));
        layFiles(unit.name.c_str(), files);
    }
    // The CD's boot loader asks a unit as old as this one to have its memory formatted, or not.
    void formatting(bool format)
    {
        putFile(dir.filePath("cd/firmware/firmware.ini"),
                format ? firmwareIni + "[Format_REQUIRED]\r\nMajorVersion=3\r\nMinorVersion=55\r\nRevision=0\r\n"
                       : firmwareIni);
    }
    qint64 usedOnMemory() const
    {
        qint64 used = 0;
        for (QDirIterator it(unitRoot() + "/a", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            used += QFileInfo(it.next()).size();
        return used;
    }
    // The memory's size that holds the update and nothing more: after a format every file but the
    // old version.ini goes back, then the new one comes beside the reserve; without a format the
    // new one comes beside the old one and the reserve.
    qint64 exactSize(bool format) const
    {
        const qint64 software = QFileInfo(dir.filePath("cd/WYVBin/version.ini")).size();
        const qint64 old = QFileInfo(unitRoot() + "/a/version.ini").size();
        return usedOnMemory() - (format ? old : 0) + software + kReserve;
    }
    void leave(qint64 total)
    {
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", std::to_string(total)));
    }
    QString updateFromTheMenu(TfrmMapDownloader &w)
    {
        TMessageCollector messages;
        w.MenuItem("mUpdateSoftwareonDevice")->trigger();
        messages.collectOpen(w);
        return messages.all();
    }
    // The files the update keeps on the PC while it runs.
    QStringList onThePC() const
    {
        QStringList files;
        for (QDirIterator it(dir.filePath("tmp/Installation"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            files << it.next().mid(dir.filePath("tmp/Installation").size());
        return files;
    }
    // Every file as it was but the new version.ini, the card as it was, nothing left on the PC.
    void expectUpdated(const TFileSnapshot &before, const QStringList &gone = {})
    {
        TFileSnapshot expected = Without(before, gone);
        expected["A:/version.ini"] = getFile(dir.filePath("cd/WYVBin/version.ini"));
        const TFileSnapshot now = snapshot();
        EXPECT_EQ(now.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_TRUE(now.value(it.key()) == it.value()) << it.key().toStdString();
        EXPECT_EQ(onThePC().join(", ").toStdString(), "");
    }
    QByteArray firmwareIni;
};

TEST_F(FormatRoom, TheRoomAfterTheFormatIsKnownBeforeAnythingChanges)
{
    const struct {
        const char *what;
        bool format, maps;
        qint64 spare;       // the memory's size less the exact one
        QString free;       // what the refusal asks to free
        qint64 freed;       // that many bytes
        int writtenAtReset; // a log the unit writes as it resets (then it asks the user to reset it)
    } cases[] = {
        {"formatted, no maps, ample room", true, false, 64 << 20, {}, 0, 0},
        {"formatted, no maps, exactly the room", true, false, 0, {}, 0, 0},
        {"formatted, no maps, one byte short", true, false, -1, "1 KB", 1024, 0},
        {"formatted, maps, ample room", true, true, 64 << 20, {}, 0, 0},
        {"formatted, maps, exactly the room", true, true, 0, {}, 0, 0},
        {"formatted, maps, one byte short", true, true, -1, "1 KB", 1024, 0},
        {"not formatted, maps, ample room", false, true, 64 << 20, {}, 0, 0},
        {"not formatted, maps, exactly the room", false, true, 0, {}, 0, 0},
        {"not formatted, maps, one byte short", false, true, -1, "1 KB", 1024, 0},
        {"formatted, exactly the room until the unit writes a log at its reset", true, true, 0, "2 KB", 2048, 2000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        unit.name = c.writtenAtReset ? "Wyv 320" : "Wyv 340";
        lay(c.maps, 40000);
        formatting(c.format);
        TfrmMapDownloader &w = fresh();
        const qint64 total = exactSize(c.format) + c.spare;
        leave(total);
        const TFileSnapshot before = snapshot();
        const QByteArray unitIni = getFile(unitRoot() + "/unit.ini");
        QTimer atReset;
        const QString memory = unitRoot() + "/a/";
        QObject::connect(&atReset, &QTimer::timeout, [&] {
            if (!QFileInfo::exists(unitRoot() + "/resetting")) return;
            atReset.stop();
            putFile(memory + "LOG0002.log", QByteArray(c.writtenAtReset, 'w'));
        });
        if (c.writtenAtReset) atReset.start(1);
        const QString said = updateFromTheMenu(w);
        if (c.free.isEmpty()) {
            EXPECT_TRUE(said.contains(updated())) << said.toStdString();
            expectUpdated(before);
            continue;
        }
        EXPECT_TRUE(said.contains("free at least " + c.free + " on it, then run the update again")) << said.toStdString();
        if (c.writtenAtReset) {
            // the boot loader went before the unit wrote its log; the format waits, nothing is erased
            EXPECT_TRUE(said.contains("Already on the unit:\n- the boot loader")) << said.toStdString();
            EXPECT_TRUE(said.contains("(the unit's memory could not be formatted: the files it holds and the new "
                                      "software would not fit on it again;"))
                << said.toStdString();
            TFileSnapshot expected = before;
            expected["A:/LOG0002.log"] = QByteArray(c.writtenAtReset, 'w');
            EXPECT_TRUE(snapshot() == expected) << NeitherOldNorNew(snapshot(), expected, expected).join(", ").toStdString();
            // the format stays due; from the reset on each file's copy stays until the unit is found again
            QStringList kept = {"/FormatDue.ini", "/PutBack.ini"};
            for (auto it = expected.begin(); it != expected.end(); ++it)
                if (it.key().startsWith("A:/") && it.key() != "A:/version.ini") {
                    kept << "/Unit1" + it.key().mid(2);
                    EXPECT_EQ(getFile(dir.filePath("tmp/Installation") + kept.last()), it.value()) << kept.last().toStdString();
                }
            QStringList there = onThePC();
            kept.sort();
            there.sort();
            EXPECT_EQ(there, kept);
        } else {
            EXPECT_TRUE(said.startsWith("fail: The unit was not updated")) << said.toStdString();
            EXPECT_TRUE(said.contains("nothing on it was changed; its largest files: "
                                      + QString(c.maps ? "korvex\\maps\\NORDR01P.MAP (59 KB), LOG0001.log (40 KB), "
                                                         "korvex\\pois\\NORDP01P.POI (20 KB)"
                                                       : "LOG0001.log (40 KB), korvex\\captures\\00000001.bmp (18 KB)")
                                      + ")"))
                << said.toStdString();
            EXPECT_TRUE(snapshot() == before) << NeitherOldNorNew(snapshot(), before, before).join(", ").toStdString();
            EXPECT_EQ(getFile(unitRoot() + "/unit.ini"), unitIni) << "the boot loader went on a unit without room";
            EXPECT_EQ(onThePC().join(", ").toStdString(), "");
        }
        // as much freed as asked (the unit's memory that much larger), the update goes through
        leave(total + c.freed);
        const TFileSnapshot now = snapshot();
        const QString again = updateFromTheMenu(w);
        EXPECT_TRUE(again.contains(updated())) << again.toStdString();
        expectUpdated(now);
    }
    EXPECT_EQ(TLanguageTransformManager::TransformManager().MissingTexts().join('\n').toStdString(), "");
}

// The unit of the issue: a GPS log of 3 MB, about 500 KB free, short of the reserve. Refused with
// the amount to free and the log named; the log deleted through the window's GPS log page, the
// update goes through with every other file kept.
TEST_F(FormatRoom, ALargeLogOnANearlyFullUnit)
{
    unit.name = "Wyv 340";
    lay(false, 3 << 20);
    formatting(true);
    TfrmMapDownloader &w = fresh();
    leave(exactSize(true) - 512000);
    const TFileSnapshot before = snapshot();
    const QByteArray unitIni = getFile(unitRoot() + "/unit.ini");
    const QString said = updateFromTheMenu(w);
    EXPECT_EQ(said.toStdString(),
              "fail: The unit was not updated.\n(the unit's memory lacks room for the new software and the files the "
              "update puts back: free at least 500 KB on it, then run the update again; nothing on it was changed; its "
              "largest files: LOG0001.log (" + mb(3, 0).toStdString() + "), korvex\\captures\\00000001.bmp (18 KB))");
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(getFile(unitRoot() + "/unit.ini"), unitIni);
    {
        TMessageCollector deleting; // the question answered Yes
        w.findChild<QAction *>("mGet_NMEA_LogFileFromDevice")->trigger();
        auto *logs = part<QListWidget>(w, "GPSLogList");
        ASSERT_EQ(logs->count(), 1);
        QTest::mouseClick(logs->viewport(), Qt::LeftButton, {}, logs->visualItemRect(logs->item(0)).center());
        ClickWithMouse(part<QWidget>(w, "lblDelLog"));
        deleting.collectOpen(w);
        ASSERT_TRUE(deleting.all().contains("is deleted from the unit")) << deleting.all().toStdString();
    }
    const QString again = updateFromTheMenu(w);
    EXPECT_TRUE(again.contains(updated())) << again.toStdString();
    expectUpdated(before, {"A:/LOG0001.log"});
}

// The refusal names the cause first, and as files to free only those the user may delete through
// this program (the maps in memory, logs, captures), never the unit's own artwork, however large.
TEST_F(FormatRoom, TheRefusalNamesOnlyFilesTheUserMayDelete)
{
    unit.name = "Wyv 340";
    lay(true, 40000);
    extra = [](const QString &unit) {
        putFile(unit + "/a/korvex/RDQ71.bm", QByteArray(300000, 'r'));
        putFile(unit + "/a/korvex/splash.bm", QByteArray(100000, 's'));
    };
    formatting(true);
    TfrmMapDownloader &w = fresh();
    leave(exactSize(true) - 1);
    const TFileSnapshot before = snapshot();
    EXPECT_EQ(updateFromTheMenu(w).toStdString(),
              "fail: The unit was not updated.\n(the unit's memory lacks room for the new software and the files the "
              "update puts back: free at least 1 KB on it, then run the update again; nothing on it was changed; its "
              "largest files: korvex\\maps\\NORDR01P.MAP (59 KB), LOG0001.log (40 KB), korvex\\pois\\NORDP01P.POI "
              "(20 KB))");
    EXPECT_TRUE(snapshot() == before) << NeitherOldNorNew(snapshot(), before, before).join(", ").toStdString();
    EXPECT_EQ(onThePC().join(", ").toStdString(), "");
}

} // namespace
