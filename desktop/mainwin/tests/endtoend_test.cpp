// End to end: the generated map CD, zones installed into a simulated unit's memory and card,
// and the firmware's own map scan hands out exactly the road maps the CD's manifest names.
#include "mainwin_fixture.h"

#include "mapcd.h"
#include "uMapDownload.h"
#include "unitlayout.h"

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
    // The road maps the firmware loads from the unit's two drives.
    QStringList firmwareRoadMaps()
    {
        QProcess p;
        p.start(KX_HEADLESS, {"--drive-a", unit + "/a", "--drive-b", unit + "/b", "--run-ms", "8000", "--quiet", "--list-maps"});
        EXPECT_TRUE(p.waitForFinished(120000));
        QStringList roads;
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
            if (line.startsWith("road "))
                roads << line.mid(5).section(':', -1).section('\\', -1).toUpper();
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

} // namespace
