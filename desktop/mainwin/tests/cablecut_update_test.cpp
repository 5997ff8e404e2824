// Update Software on Device from the map CD with the cable pulled: a failure names the step that
// really failed.
#include "cablecut_fixture.h"

#include "uIniFile.h"

namespace {

class CableCutUpdate : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        unit.version = "3.50.1000"; // older than the CD's boot loader: the whole run goes
        unit.bytesPerPoll = 65536;
        layOut = [](const QString &unit) {
            putFile(unit + "/a/version.ini", "[VersionInfo]\r\nName = RDQ-71\r\nVersionID = 3.50.1000\r\n");
            putFile(unit + "/a/FavVer4.dat", QByteArray("\x04\x00\xff\x01 home", 10) + QByteArray(9000, 'f'));
            putFile(unit + "/a/Recent.dat", QByteArray(7000, 'r'));
        };
    }
    static TCutOperation update()
    {
        return {"software update", [](TfrmMapDownloader &w) { w.MenuItem("mUpdateSoftwareonDevice")->trigger(); },
                QRegularExpression("^Updated on the unit")};
    }
};

// The cable pulled while the user's files are saved: the failure says so, not that the boot
// loader, never tried, did not load.
TEST_F(CableCutUpdate, APullWhileSavingTheUsersFilesIsNamed)
{
    TfrmMapDownloader &w = fresh();
    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
    {
        TMessageCollector messages;
        update().run(w);
    }
    const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
    const auto saving = std::find(calls.begin(), calls.end(), "PelladorSaveFile");
    ASSERT_NE(saving, calls.end());
    TfrmMapDownloader &again = fresh();
    // the look for the file before its pull: a unit gone says "no such file" there
    ASSERT_EQ(*(saving - 1), "PelladorFileExists");
    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, saving - calls.begin()));
    TMessageCollector messages;
    update().run(again);
    messages.collectOpen(again);
    EXPECT_TRUE(messages.all().contains("the unit stopped answering while its user's files were being saved"))
        << messages.all().toStdString();
    EXPECT_FALSE(messages.all().contains("boot loader did not load")) << messages.all().toStdString();
}

} // namespace
