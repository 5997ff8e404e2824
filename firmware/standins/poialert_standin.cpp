// Stand-in for the map screen's showing of POI alerts, until the map screen shows them itself:
// each alert's sound is played once (its own file, then default.wav, then the built-in
// alert), and the text goes to the status bar.
#include "apps/activepoi.h"
#include "apps/later_standin.h"
#include "apps/main.h"
#include "apps/map.h"
#include "apps/mapformat.h"
#include "platform/platform.h"
#include "platform/platsound.h"

void map_showPoiAlerts(GuiWindow *, PoiAlert *alerts, int count, const char *folder)
{
    for (int i = 0; i < count; ++i) {
        PoiAlert &a = alerts[i];
        if (a.sound == 1 && a.sounded == 0) {
            char path[MAX_PATH];
            main_safeSprintf(path, sizeof path, "%s%s", folder, a.soundFile != nullptr ? a.soundFile : "");
            if (a.soundFile == nullptr || os_getFileSize(path) < 0 || !os_playWavFile(path)) {
                main_safeSprintf(path, sizeof path, "%sdefault.wav", folder);
                if (os_getFileSize(path) < 0 || !os_playWavFile(path)) map_playSound(2);
            }
            a.sounded = 1;
        }
        if (a.visual == 1) {
            char distance[16], unit[8], text[160];
            int shortUnit = map_formatDistance(distance, a.distance, sizeof distance, 0);
            map_getDistanceUnitText(unit, shortUnit, sizeof unit);
            main_safeSprintf(text, sizeof text, "%s%s %s", distance, unit, a.typeName);
            map_showStatusText(text, 1, 0);
        }
    }
}
