// Settings.ini: the desktop program's own choices, in the user's folder. Plain values,
// read and written without a window; the main window applies them to its components.
#pragma once

#include <QString>
#include <cstdint>

struct TSetupValues {
    QString UpdatesURL;
    QString SupportURL;
    QString LastSD;
    int PCTop = 0;
    int PCLeft = 0;
    bool LayerPOI = true, LayerRoad = true, LayerWater = true, LayerTopo = true;
    bool ShowName = true, ShowLatLon = true, ShowDataLoc = true, ShowTechInfo = false, ShowGMTOffset = false;
    bool Mercator = false, DayNight = false, Transparent = false;
};

// The pages read for each product type; type 0 reads none.
TSetupValues ReadSetupValues(const QString &fileName, uint8_t productType);
// Writes the user's choices (not the pages); false when the file cannot be written.
bool WriteSetupValues(const QString &fileName, const TSetupValues &values);

// The default pages name the maker's and the partner's hosts.
extern const char *const kDefaultUpdatesURL;
extern const char *const kDefaultTrailonUpdatesURL;
extern const char *const kDefaultPartnerURL;
