// Update Device Settings with the cable pulled at every step: the unit keeps its own settings
// file or has the new one whole, never a cut one, and no config.tmp stays.
#include "cablecut_fixture.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

using CableCutSettings = CableCutWindow;

TEST_F(CableCutSettings, UpdateDeviceSettings)
{
    layOut = [](const QString &unit) {
        // long enough to take a few polls; keys the page never writes stay as they are
        QByteArray config = "[Guide]\r\nUnits=0\r\n[User]\r\nLastCountry=BELGIUM\r\n[Recent]\r\n";
        for (int i = 0; config.size() < 10000; ++i)
            config += "Place" + QByteArray::number(i) + "=Somewhere far away\r\n";
        putFile(unit + "/a/config.ini", config);
    };
    prove({"update device settings",
           [](TfrmMapDownloader &w) {
               part<QRadioButton>(w, "rbMiles")->click();
               part<QPushButton>(w, "bUpdateDeviceSettings")->click();
           },
           QRegularExpression("The settings are on the unit now")});
}

} // namespace
