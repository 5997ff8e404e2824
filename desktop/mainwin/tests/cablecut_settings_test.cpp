// Update Device Settings with the cable pulled, or slipping for one call, at every call: the unit keeps its own
// settings file or has the new one whole, never a cut one, and no config.tmp stays; a read slipped
// for one call is asked again. The settings read when the unit is found, slipped at each read.
#include "cablecut_fixture.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

class CableCutSettings : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        // long enough to take a few polls; keys the page never writes stay as they are
        config = "[Guide]\r\nUnits=1\r\n[User]\r\nLastCountry=BELGIUM\r\n[Recent]\r\n";
        for (int i = 0; config.size() < 10000; ++i)
            config += "Place" + QByteArray::number(i) + "=Somewhere far away\r\n";
        layOut = [this](const QString &unit) { putFile(unit + "/a/config.ini", config); };
    }
    static TCutOperation settings()
    {
        return {.name = "update device settings",
                .run =
                    [](TfrmMapDownloader &w) {
                        part<QRadioButton>(w, "rbKm")->click();
                        part<QPushButton>(w, "bUpdateDeviceSettings")->click();
                    },
                .success = QRegularExpression("The settings are on the unit now"),
                .asksAgain = true};
    }
    // Unplugged, seen gone, plugged again with the cable slipping at call slipAt (0: never): the
    // window's ticks until it has found the unit anew.
    bool seenAfterReplug(TfrmMapDownloader &w, long long slipAt)
    {
        const QDeadlineTimer deadline(60000);
        EXPECT_TRUE(unitPlug(units.toStdString(), 0, false));
        while (w.deviceConnected() && !deadline.hasExpired()) w.timConnectedTimer(nullptr);
        EXPECT_TRUE(unitCountCalls(units.toStdString(), 0, slipAt, slipAt > 0 ? 1 : 0));
        EXPECT_TRUE(unitPlug(units.toStdString(), 0, true));
        while (!w.deviceConnected() && !deadline.hasExpired()) {
            w.timConnectedTimer(nullptr);
            QApplication::processEvents();
        }
        return w.deviceConnected();
    }
    QByteArray config;
};
using CableSlipSettings = CableCutSettings;

TEST_F(CableCutSettings, UpdateDeviceSettings) { prove(settings(), TPull::Cut); }

TEST_F(CableSlipSettings, UpdateDeviceSettings) { prove(settings(), TPull::Slip); }

// The unit's settings as the window reads them when it finds the unit, the cable slipped at each
// read: the sheets show the unit's own values, from a whole copy of its file.
TEST_F(CableSlipSettings, TheReadAtConnection)
{
    TfrmMapDownloader *w = &fresh();
    ASSERT_TRUE(seenAfterReplug(*w, 0));
    std::vector<int> reads;
    const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
    for (size_t i = 0; i < calls.size(); ++i)
        if (kUnitReads.count(calls[i])) reads.push_back(int(i) + 1);
    ASSERT_FALSE(reads.empty());
    for (int at : reads) {
        SCOPED_TRACE(testing::Message() << "cable slipped at call " << at << " (" << calls[size_t(at - 1)] << ")");
        w = &fresh();
        ASSERT_TRUE(seenAfterReplug(*w, at));
        stopCounting();
        auto *pages = part<QTabWidget>(*w, "PageControl7");
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(part<QWidget>(*w, "tsTargetDevSettings"))));
        EXPECT_TRUE(part<QRadioButton>(*w, "rbMiles")->isChecked());
        EXPECT_EQ(getFile(dir.filePath("Wyv_User_Settings.ini")), config);
        if (HasFailure()) return;
    }
}

} // namespace
