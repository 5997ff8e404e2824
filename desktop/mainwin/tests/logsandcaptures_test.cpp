// GPS logs and screen captures on a simulated unit: the lines listed, what a download
// fetches and proposes, what a deletion removes, and the card erase.
#include "unit_fixture.h"

#include "uLogsAndCaptures.h"

namespace {

TEST(LogsAndCaptures, ChoicesPerLine)
{
    struct Case {
        const char *what;
        TDeviceFileChoice got, expected;
    } cases[] = {
        {"card log, type 3", LogDownload("TRACKS\\0612", 3), {"TRACKS\\0612.log", 1, "0612"}},
        {"memory log, type 6", LogDownload("LOGS\\a.log", 6), {"LOGS\\a.log", 0, "a.GPS"}},
        {"upper-case extension, type 6", LogDownload("LOG0001.LOG", 6), {"LOG0001.LOG", 0, "LOG0001.GPS"}},
        {"a drive in the line", LogDownload("A:\\x\\t.log", 3), {"x\\t.log", 0, "t.log"}},
        {"separators of both kinds", LogDownload("a/b\\c/d.log", 6), {"a/b\\c/d.log", 0, "d.GPS"}},
        // the unit's name as the PC holds it: Windows' own save dialog refuses the other
        {"a name the PC does not hold", LogDownload("A:\\Fahrt: Hamburg.log", 3), {"Fahrt: Hamburg.log", 0, "Fahrt_ Hamburg.log"}},
        {"capture", CaptureDownload("CAP01"), {"CAP01.BMP", 1, "CAP01.BMP"}},
        {"capture of memory",
         CaptureDownload("A:\\korvex\\captures\\00000001"),
         {"KORVEX\\CAPTURES\\00000001.BMP", 0, "00000001.BMP"}},
        {"log deletion, type 3", LogDeletion("TRACKS\\0612", 3), {"TRACKS\\0612.log", 1, ""}},
        {"log deletion, type 6", LogDeletion("LOGS\\a.log", 6), {"LOGS\\a.log", 0, ""}},
        {"memory log deletion, type 3", LogDeletion("A:\\LOG0001.log", 3), {"LOG0001.log", 0, ""}},
        {"capture deletion", CaptureDeletion("captures\\errcap01"), {"captures\\errcap01.BMP", 1, ""}},
        {"capture deletion of memory",
         CaptureDeletion("A:\\korvex\\captures\\00000001"),
         {"korvex\\captures\\00000001.BMP", 0, ""}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got.DevicePath, c.expected.DevicePath) << c.what;
        EXPECT_EQ(c.got.Area, c.expected.Area) << c.what;
        EXPECT_EQ(c.got.Proposal, c.expected.Proposal) << c.what;
    }
}

// Google Test refuses TEST and TEST_F under one suite name, so the tests that need a unit have a
// suite of their own beside LogsAndCaptures.
class LogsOnUnit : public SimulatedUnit {};

TEST_F(LogsOnUnit, ListedAsTheFirmwareWritesThem)
{
    // The memory folder is what the lists call A:, and its sibling b is the card. With type 6 the
    // list holds the memory's logs with their extension; with type 3 the card's log comes first,
    // without drive or extension, so b/DRIVE.log reads DRIVE.
    putFile(memory + "/LOG0001.log", "$GPGGA");
    putFile(memory + "/TRIP.log", "$GPRMC");
    putFile(memory + "/../b/captures/errcap01.bmp", "BM");
    putFile(memory + "/../b/DRIVE.log", "$GPGSV");
    putFile(memory + "/korvex/captures/00000001.bmp", "BM");
    EXPECT_EQ(ListGPSLogs(session, 6), QStringList({"LOG0001.log", "TRIP.log"}));
    EXPECT_EQ(ListGPSLogs(session, 3), QStringList({"DRIVE", "A:\\LOG0001.log", "A:\\TRIP.log"}));
    EXPECT_EQ(ListCaptures(session), QStringList({"captures\\errcap01", "A:\\korvex\\captures\\00000001"}));
    // what a download fetches is the listed file
    for (const QString &line : ListCaptures(session)) {
        // Existence is checked before the deletion, which removes that very file. The files on
        // disk end in .bmp while the choices end in .BMP, so the unit has to find names whatever
        // their case.
        const TDeviceFileChoice c = CaptureDownload(line);
        EXPECT_TRUE(session->FileExists(c.DevicePath, c.Area)) << line.toStdString();
        const TDeviceFileChoice d = CaptureDeletion(line);
        EXPECT_TRUE(session->DeleteFile(d.DevicePath, d.Area)) << line.toStdString();
    }
    // An empty list after the loop shows that each deletion hit the file its line stood for.
    EXPECT_TRUE(ListCaptures(session).isEmpty());
    for (const QString &line : ListGPSLogs(session, 3)) {
        const TDeviceFileChoice log = LogDownload(line, 3);
        EXPECT_TRUE(session->FileExists(log.DevicePath, log.Area)) << line.toStdString();
        const TDeviceFileChoice d = LogDeletion(line, 3);
        EXPECT_TRUE(session->DeleteFile(d.DevicePath, d.Area)) << line.toStdString();
    }
    EXPECT_TRUE(ListGPSLogs(session, 3).isEmpty());
}

TEST_F(LogsOnUnit, CardErase)
{
    putFile(memory + "/../b/korvex/maps/X.MAP", "map");
    putFile(memory + "/FavVer4.dat", "favourites");
    EXPECT_TRUE(EraseDeviceCard(session));
    EXPECT_TRUE(QDir(memory + "/../b").isEmpty());
    EXPECT_EQ(getFile(memory + "/FavVer4.dat"), "favourites");
    // Once the unit is unplugged the answer has to be false, even though nothing is left on the
    // card to erase.
    unitPlug(root(), 0, false);
    EXPECT_FALSE(EraseDeviceCard(session));
}

} // namespace
