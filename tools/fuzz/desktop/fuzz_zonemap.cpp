// Any bytes as the CD's zone catalogue (MapInfo.ini) on a drive of its own: the zone map reads
// it, every zone is clicked and taken back, places all over the picture are looked up and
// converted. The choice may only ever hold zones of the catalogue, each once.
#include "uLanguageTransform.h"
#include "uShowMessage.h"
#include "uZoneImage.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

void checkChoice(TZoneImage &zones)
{
    QSet<int> seen;
    for (int id : zones.SelectedZones) {
        if (seen.contains(id) || !zones.FindZoneByID(id))
            std::abort();
        seen.insert(id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_zonemap";
    static char *argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static QTemporaryDir dir;
    static const bool mapped = [] {
        qputenv("KX_DRIVES", "Z=" + dir.path().toLocal8Bit() + ",cdrom,FUZZ");
        TLanguageTransformManager::CreateManager(QStringLiteral("eng"));
        SetShowMessageHandler([](const QString &) {});
        return true;
    }();
    (void)offscreen;
    (void)mapped;
    {
        QFile f(dir.filePath(QStringLiteral("mapinfo.ini")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    TZoneImage zones;
    zones.resize(200, 150);
    zones.QuickMark = true;
    zones.MarkPauseMs = 0;
    zones.SetControlFile(QStringLiteral("Z:\\mapinfo.ini"));
    for (const auto &z : zones.Zones()) {
        zones.ClickZone(z.get());
        checkChoice(zones);
    }
    for (const auto &z : zones.Zones()) {
        zones.ClickZone(z.get()); // chosen before: marked for taking back
        zones.DeselectZone(z.get());
        checkChoice(zones);
    }
    for (int y = -10; y < 160; y += 17)
        for (int x = -10; x < 210; x += 13)
            (void)zones.ZoneAtPoint(x, y);
    for (double lon : {-180.0, -0.5, 0.0, 9.0, 179.9})
        for (double lat : {-90.0, -45.0, 0.0, 50.0, 90.0}) {
            zones.ToggleZoneAt(QStringLiteral("here"), lon, lat);
            checkChoice(zones);
        }
    zones.SetControlFile(QStringLiteral("Z:\\mapinfo.ini")); // the same catalogue again keeps the choice valid
    checkChoice(zones);
    return 0;
}
