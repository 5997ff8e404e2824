// End to end: the generated map CD, zones installed into a simulated unit's memory and card,
// and the firmware's own map scan hands out exactly the road maps the CD's manifest names.
#include "mainwin_fixture.h"

#include "mapcd.h"
#include "uMapDownload.h"
#include "unitlayout.h"

#include "Orb4.h"
#include "uIniFile.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>

namespace {

class EndToEnd : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        TransferPollMs = 1;
        mapcd::Options o;
        o.cd = dir.filePath("cd").toStdString();
        o.townSide = 8;
        std::string error;
        ASSERT_TRUE(mapcd::writeCD(o, zones, error)) << error;
        qputenv("KX_UNIT_ROOT", dir.filePath("units").toUtf8());
        ASSERT_TRUE(unitCreate(dir.filePath("units").toStdString(), {}));
        ASSERT_TRUE(unitPlug(dir.filePath("units").toStdString(), 0, true));
        unit = QString::fromStdString(unitFolder(dir.filePath("units").toStdString(), 0));
        session = TNavRAPIManager::GetInstance();
        ASSERT_TRUE(session->Connect());
        QDir().mkpath(dir.filePath("work"));
    }
    void TearDown() override
    {
        TransferPollMs = 100;
        qunsetenv("KX_UNIT_ROOT");
        MainWindow::TearDown();
    }
    bool install(int id, uint8_t area)
    {
        TDownloadZone zone;
        EXPECT_TRUE(ReadDownloadZone(dir.filePath("cd/MapInfo.ini"), id, zone));
        TDownloadTarget target;
        target.Area = area;
        target.RootFolder = "korvex\\";
        const char *folders[dcCount] = {"arcs", "polys", "pois", "maps", "sound", "topo"};
        for (int c = 0; c < dcCount; ++c)
            target.Folders[size_t(c)] = QString("korvex\\%1\\").arg(folders[c]);
        TDownloadBatch batch;
        TMapDownloadProgressAction action(session, zone, target, dir.filePath("cd/Data"), {true, true, true, true, true, true}, batch,
                                          dir.filePath("work"));
        const bool ok = action.Run();
        EXPECT_TRUE(ok) << batch.Failure.toStdString();
        return ok;
    }
    // The road maps the firmware loads from the unit's two drives (or a PC card as b:).
    QStringList firmwareRoadMaps(const QString &driveB = {})
    {
        QProcess p;
        p.start(KX_HEADLESS, {"--drive-a", unit + "/a", "--drive-b", driveB.isEmpty() ? unit + "/b" : driveB, "--run-ms", "8000",
                              "--quiet", "--list-maps"});
        EXPECT_TRUE(p.waitForFinished(120000));
        QStringList roads;
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
            if (line.startsWith("road "))
                roads << line.mid(5).section(':', -1).section('\\', -1).toUpper();
        roads.removeDuplicates(); // an outer area may sit on both drives
        roads.sort();
        return roads;
    }
    QStringList manifestRoadMaps(std::initializer_list<const char *> codes)
    {
        QStringList maps;
        for (const mapcd::Zone &z : zones)
            for (const char *code : codes)
                if (z.code == code)
                    for (const std::string &f : z.files[1])
                        if (QString::fromStdString(f).endsWith(".MAP", Qt::CaseInsensitive))
                            maps << QString::fromStdString(f).toUpper();
        maps.removeDuplicates();
        maps.sort();
        return maps;
    }
    std::vector<mapcd::Zone> zones;
    QString unit;
    TNavRAPIImpl *session = nullptr;
};

TEST_F(EndToEnd, FirmwareLoadsExactlyTheInstalledZones)
{
    ASSERT_TRUE(install(1, 0)); // Nordmark into the unit's memory
    ASSERT_TRUE(install(2, 1)); // Suedland onto its card
    const QStringList expected = manifestRoadMaps({"NORD", "SUED"});
    EXPECT_EQ(expected, QStringList({"NORDR01P.MAP", "SUEDR01P.MAP"}));
    EXPECT_EQ(firmwareRoadMaps(), expected);
}

// As a user does it: areas clicked on the globe are installed to memory, the unit's card and a
// PC card through the window; the firmware then hands out exactly their road maps, and a zone
// removed through the window is no longer loaded.
TEST_F(EndToEnd, AreasClickedOnTheGlobeReachTheFirmware)
{
    TDeviceTimerMuffler muffler;
    QDir().mkpath(dir.filePath("pccard"));
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";D=" + dir.filePath("cd").toLocal8Bit() + ",cdrom,KXEU1_01;E="
                             + dir.filePath("pccard").toLocal8Bit() + ",removable");
    writeFile("Presenters.ini", "[Globe]\r\nScale=2e-05\r\nXRot=40\r\nYRot=-30\r\n");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/wyvconfig.ini"), dir.filePath("wyvconfig.ini")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TNavRAPIManager::FreeInstance();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(1000, 700);
    w.show();
    QApplication::processEvents();
    w.timConnectedTimer(nullptr);
    ASSERT_TRUE(w.deviceConnected());
    // a click in the middle of the zone's area on the globe
    const auto click = [&](const char *code) {
        for (const mapcd::Zone &z : zones)
            if (z.code == code) {
                QPoint p;
                const double lon = (z.west + z.east) / 2, lat = (z.south + z.north) / 2;
                ASSERT_TRUE(w.globe()->Projection()->GeoToScreen(int32_t(lon * 5400000), int32_t(lat * 5400000), p)) << code;
                for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent e(type, p, w.globe()->mapToGlobal(p), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(w.globe(), &e);
                }
            }
    };
    // the view on the zones, as a user turns the globe there
    w.globe()->CenterOnPoint(int32_t(8.8 * 5400000), int32_t(50.2 * 5400000));
    w.globe()->Redraw();
    QApplication::processEvents();
    click("NORD");
    ASSERT_TRUE(w.zoneMap()->SelectedZones.contains(1)) << "Nordmark chosen on the globe";
    EXPECT_TRUE(w.grab().save(screenshotFile("endtoend-chosen.png")));
    w.AddToWYV();
    click("SUED");
    ASSERT_TRUE(w.zoneMap()->SelectedZones.contains(2));
    w.AddToInternal();
    click("OSTR");
    ASSERT_TRUE(w.zoneMap()->SelectedZones.contains(3));
    w.AddToRM();
    w.UpdateMapPresenters(w.dcaLayerIndex());
    EXPECT_TRUE(w.grab().save(screenshotFile("endtoend-installed.png")));
    QDir::setCurrent(previous);

    // what each medium holds: the chosen zones and the outer areas they brought along
    const TIniFile memory(unit + "/a/korvex/curmaps.ini"), card(unit + "/b/korvex/curmaps.ini"),
        pcCard(dir.filePath("pccard/korvex/curmaps.ini"));
    EXPECT_TRUE(memory.SectionExists("NORD"));
    EXPECT_TRUE(card.SectionExists("SUED"));
    EXPECT_TRUE(pcCard.SectionExists("OSTR"));
    const auto codesOf = [](const TIniFile &ini) {
        QStringList codes = ini.ReadSections();
        codes.sort();
        return codes;
    };
    QStringList unitCodes = codesOf(memory) + codesOf(card);
    unitCodes.removeDuplicates();
    const auto expected = [&](const QStringList &codes) {
        QStringList maps;
        for (const QString &c : codes)
            maps += manifestRoadMaps({c.toLatin1().constData()});
        maps.removeDuplicates();
        maps.sort();
        return maps;
    };
    EXPECT_EQ(firmwareRoadMaps(), expected(unitCodes));
    QStringList withPCCard = codesOf(memory) + codesOf(pcCard);
    withPCCard.removeDuplicates();
    EXPECT_EQ(firmwareRoadMaps(dir.filePath("pccard")), expected(withPCCard));

    // Nordmark removed through its line in the memory list
    auto *list = w.findChild<QListWidget *>("lbMainMemory");
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().endsWith("-Nordmark")) {
            list->setCurrentRow(i);
            list->item(i)->setSelected(true);
        }
    QDir::setCurrent(dir.path());
    w.DELQYesClick();
    QDir::setCurrent(previous);
    const TIniFile after(unit + "/a/korvex/curmaps.ini");
    EXPECT_FALSE(after.SectionExists("NORD"));
    const QStringList loaded = firmwareRoadMaps();
    for (const QString &m : manifestRoadMaps({"NORD"}))
        EXPECT_FALSE(loaded.contains(m)) << m.toStdString();
    EXPECT_FALSE(loaded.isEmpty());
}

} // namespace
