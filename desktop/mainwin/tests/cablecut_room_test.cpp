// A unit without room: the simulated unit refuses every write beyond its free space, and the
// commands that write to it say so and leave nothing half-written.
#include "cablecut_fixture.h"

#include "unit_fixture.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

using CableCutRoom = SimulatedUnit;

qint64 usedBelow(const QString &folder)
{
    qint64 used = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        used += it.fileInfo().size();
    }
    return used;
}

// Each write path of the unit, on memory or card left with a few bytes free.
TEST_F(CableCutRoom, TheUnitRefusesWritesBeyondItsFreeSpace)
{
    const QString card = QString::fromStdString(unitFolder(root(), 0)) + "/b";
    putFile(memory + "/korvex/maps/big.dat", QByteArray(5000, 'm'));
    putFile(dir.filePath("pc/small.dat"), QByteArray(100, 's'));
    putFile(dir.filePath("pc/large.dat"), QByteArray(3000, 'l'));
    const auto leave = [&](const char *section, const QString &drive, qint64 free) {
        ASSERT_TRUE(unitSetValue(root(), 0, section, "Total", std::to_string(usedBelow(drive) + free)));
    };
    const auto push = [&](const QString &pc, const QString &device, uint8_t area) {
        try {
            if (!session->PushFile(pc, device, area)) return -1;
        } catch (const std::exception &) {
            return -1;
        }
        WaitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetPushStatus(a, f, d); }, {});
        return int(session->GetPushExitStatus(area));
    };
    struct Case {
        const char *name;
        std::function<bool()> write; // true when the unit took it
        QString left;                // a file that must not be there afterwards
    } cases[] = {
        {"a push larger than the free space",
         [&] {
             leave("Memory", memory, 1000);
             return push(dir.filePath("pc/large.dat"), "korvex\\maps\\large.dat", 0) == 1;
         },
         memory + "/korvex/maps/large.dat"},
        {"a new empty file with nothing free",
         [&] {
             putFile(dir.filePath("pc/empty.dat"), "");
             leave("Memory", memory, 0);
             return push(dir.filePath("pc/empty.dat"), "korvex\\maps\\empty.dat", 0) == 1;
         },
         memory + "/korvex/maps/empty.dat"},
        {"a folder with nothing free",
         [&] {
             leave("Memory", memory, 0);
             return session->CreateDirectory("korvex\\newfolder", 0);
         },
         memory + "/korvex/newfolder"},
        {"a move from memory to a card without room",
         [&] {
             leave("Card", card, 1000);
             return IsDeviceResultOk(session->Wrapper->PelladorMoveFile(
                 session->DeviceHandle, u"A:\\korvex\\maps\\big.dat", u"B:\\korvex\\maps\\big.dat"));
         },
         card + "/korvex/maps/big.dat"},
        {"a push the room runs out under (the unit writes a file of its own meanwhile)",
         [&] {
             leave("Card", card, 3500);
             if (!session->PushFile(dir.filePath("pc/large.dat"), "korvex\\maps\\grows.dat", 1)) return false;
             bool active = true;
             int32_t f = 0, d = 0;
             session->GetPushStatus(active, f, d);
             putFile(card + "/LOG0002.log", QByteArray(2000, 'g'));
             WaitForTransfer([&](bool &a, int32_t &ff, int32_t &dd) { session->GetPushStatus(a, ff, dd); }, {});
             return session->GetPushExitStatus(1) == 1;
         },
         card + "/korvex/maps/grows.dat"},
    };
    ASSERT_TRUE(unitSetValue(root(), 0, "Unit", "BytesPerPoll", "512")); // the kernel copy, piece by piece
    for (const Case &c : cases) {
        EXPECT_FALSE(c.write()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(c.left)) << c.name;
    }
    EXPECT_EQ(getFile(memory + "/korvex/maps/big.dat"), QByteArray(5000, 'm')) << "the moved file stays whole";
    // with room, the same writes go
    ASSERT_TRUE(unitSetValue(root(), 0, "Memory", "Total", "67108864"));
    ASSERT_TRUE(unitSetValue(root(), 0, "Card", "Total", "67108864"));
    EXPECT_EQ(push(dir.filePath("pc/large.dat"), "korvex\\maps\\large.dat", 0), 1);
    EXPECT_TRUE(session->CreateDirectory("korvex\\newfolder", 0));
    EXPECT_TRUE(IsDeviceResultOk(session->Wrapper->PelladorMoveFile(session->DeviceHandle, u"A:\\korvex\\maps\\big.dat",
                                                                    u"B:\\korvex\\maps\\big.dat")));
}

class CableCutNoRoom : public CableCutWindow {};

// Update Device Settings on a unit whose memory is full: the settings are not sent, the message
// says the unit's own settings are unchanged, and they are.
TEST_F(CableCutNoRoom, DeviceSettingsOnAFullUnit)
{
    layOut = [](const QString &unit) { putFile(unit + "/a/config.ini", "[Guide]\r\nUnits=0\r\n"); };
    TfrmMapDownloader &w = fresh();
    const TFileSnapshot before = snapshot();
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", std::to_string(usedBelow(unitRoot() + "/a"))));
    TMessageCollector messages;
    part<QRadioButton>(w, "rbMiles")->click();
    part<QPushButton>(w, "bUpdateDeviceSettings")->click();
    messages.collectOpen(w);
    EXPECT_EQ(messages.all().toStdString(),
              "The settings could not be sent to the unit; its own settings are unchanged.");
    EXPECT_EQ(snapshot(), before);
}

} // namespace
