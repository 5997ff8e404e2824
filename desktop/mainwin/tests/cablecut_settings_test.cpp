// Update Device Settings with the cable pulled, or slipping for one call, at every call: the unit keeps its own
// settings file or has the new one whole, never a cut one, and no config.tmp stays.
#include "cablecut_fixture.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

class CableCutSettings : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        layOut = [](const QString &unit) {
            // long enough to take a few polls; keys the page never writes stay as they are
            QByteArray config = "[Guide]\r\nUnits=0\r\n[User]\r\nLastCountry=BELGIUM\r\n[Recent]\r\n";
            for (int i = 0; config.size() < 10000; ++i)
                config += "Place" + QByteArray::number(i) + "=Somewhere far away\r\n";
            putFile(unit + "/a/config.ini", config);
        };
    }
    static TCutOperation settings()
    {
        return {"update device settings",
                [](TfrmMapDownloader &w) {
                    part<QRadioButton>(w, "rbMiles")->click();
                    part<QPushButton>(w, "bUpdateDeviceSettings")->click();
                },
                QRegularExpression("The settings are on the unit now")};
    }
};
using CableSlipSettings = CableCutSettings;

TEST_F(CableCutSettings, UpdateDeviceSettings) { prove(settings(), TPull::Cut); }

TEST_F(CableSlipSettings, UpdateDeviceSettings) { prove(settings(), TPull::Slip); }

} // namespace
