// Helpers of the globe tests: the generated map CD with the program's own world set, and the
// device settings' GPS page on screen with the time-zone picker.
#pragma once

#include "mainwin_fixture.h"

#include "Orb4.h"
#include "mapcd.h"

#include <QTabWidget>

// The generated CD in dir/cd, drive D:, and the world set in the program folder dir.
inline void WriteGeneratedCD(const QTemporaryDir &dir)
{
    mapcd::Options o;
    o.cd = dir.filePath("cd").toStdString();
    o.program = dir.path().toStdString();
    o.townSide = 4;
    std::vector<mapcd::Zone> zones;
    std::string error;
    ASSERT_TRUE(mapcd::writeCD(o, zones, error)) << error;
    qputenv("KX_DRIVES",
            "C=" + dir.filePath("c").toLocal8Bit() + ";D=" + dir.filePath("cd").toLocal8Bit() + ",cdrom,EU1");
}

// The GPS page of the device settings shown, so that the picker's globe has its size.
inline TOrb4 &ShowTimeZonePicker(TfrmMapDownloader &w)
{
    w.show();
    auto *pages = part<QTabWidget>(w, "PageControl2");
    pages->setTabVisible(1, true);
    pages->setCurrentIndex(1);
    auto *device = part<QTabWidget>(w, "PageControl7");
    device->setTabVisible(1, true);
    device->setCurrentIndex(1);
    part<QTabWidget>(w, "PageControl4")->setCurrentWidget(part(w, "tsGPS"));
    QApplication::processEvents();
    return *part<TOrb4>(w, "Orb41");
}
