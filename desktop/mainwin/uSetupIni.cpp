// Settings.ini in the user's folder: the update and support pages read by product type, the last
// card, window position and map layer and display choices, read and written without a window.
#include "uSetupIni.h"

#include "uIniFile.h"

// Loads the program's settings into a TSetupValues and stores the user's choices again.
// ReadSetupValues gives each missing key a default, so a new or partial file still yields a
// complete set of values. WriteSetupValues uses the same sections and keys; a name changed in one
// of the two makes that choice fall back to its default at the next start.
const char *const kDefaultTrailonUpdatesURL = "http://www.korvex.example/land/Trailon/Updates/";
// These constants are visible to other files because the header declares them extern; a const
// pointer defined without that would be local to this file.
const char *const kDefaultUpdatesURL = "http://www.korvex.example/land/Velmoria/Updates/";
const char *const kDefaultPartnerURL = "http://www.rdq-partner.example/navigation";

// The product type decides which address keys are read; everything after the switch is read alike
// for all types.
TSetupValues ReadSetupValues(const QString &fileName, uint8_t productType)
{
    const TIniFile ini(fileName);
    TSetupValues v;
    const QString config = QStringLiteral("Config");
    switch (productType) {
    case 1:
    case 5:
        v.UpdatesURL = ini.ReadString(config, QStringLiteral("KorvexPPCURL"), QLatin1String(kDefaultTrailonUpdatesURL));
        break;
    case 2:
        // Type 2 has its own key but shares the default page of types 1 and 5.
        v.UpdatesURL = ini.ReadString(config, QStringLiteral("KorvexPalmURL"), QLatin1String(kDefaultTrailonUpdatesURL));
        break;
    case 3:
    case 4:
        v.UpdatesURL = ini.ReadString(config, QStringLiteral("KorvexWyvURL"), QLatin1String(kDefaultUpdatesURL));
        break;
    // The one type that also sets SupportURL; for the others it stays empty.
    case 6:
        v.UpdatesURL = ini.ReadString(config, QStringLiteral("RDQURL"), QLatin1String(kDefaultPartnerURL));
        v.SupportURL = ini.ReadString(config, QStringLiteral("RDQSupportURL"), QLatin1String(kDefaultPartnerURL));
        break;
    // Type 0 and unknown types leave both addresses empty.
    default:
        break;
    }
    v.LastSD = ini.ReadString(config, QStringLiteral("LastSD"), QString());
    v.PCTop = ini.ReadInteger(QStringLiteral("positions"), QStringLiteral("PC_top"), 0);
    v.PCLeft = ini.ReadInteger(QStringLiteral("positions"), QStringLiteral("PC_left"), 0);
    const QString layers = QStringLiteral("maplayers");
    // The defaults here repeat the initial values in TSetupValues; change both together, or a
    // fresh struct and a missing file will disagree.
    v.LayerPOI = ini.ReadBool(layers, QStringLiteral("POI"), true);
    v.LayerRoad = ini.ReadBool(layers, QStringLiteral("Road"), true);
    v.LayerWater = ini.ReadBool(layers, QStringLiteral("Water"), true);
    v.LayerTopo = ini.ReadBool(layers, QStringLiteral("Topo"), true);
    const QString cursor = QStringLiteral("CursorHelp");
    v.ShowName = ini.ReadBool(cursor, QStringLiteral("ShowName"), true);
    v.ShowLatLon = ini.ReadBool(cursor, QStringLiteral("ShowLatLon"), true);
    v.ShowDataLoc = ini.ReadBool(cursor, QStringLiteral("ShowDataLoc"), true);
    v.ShowTechInfo = ini.ReadBool(cursor, QStringLiteral("ShowTechInfo"), false);
    v.ShowGMTOffset = ini.ReadBool(cursor, QStringLiteral("ShowGMTOffset"), false);
    const QString projection = QStringLiteral("Projection");
    v.Mercator = ini.ReadBool(projection, QStringLiteral("Mercator"), false);
    v.DayNight = ini.ReadBool(projection, QStringLiteral("DayNight"), false);
    v.Transparent = ini.ReadBool(projection, QStringLiteral("Transparent"), false);
    return v;
}

// The file is opened with what it already holds and single keys are replaced, so the page
// addresses under Config stay although UpdatesURL and SupportURL are not written.
bool WriteSetupValues(const QString &fileName, const TSetupValues &v)
{
    TIniFile ini(fileName);
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("LastSD"), v.LastSD);
    ini.WriteInteger(QStringLiteral("positions"), QStringLiteral("PC_top"), v.PCTop);
    ini.WriteInteger(QStringLiteral("positions"), QStringLiteral("PC_left"), v.PCLeft);
    const QString layers = QStringLiteral("maplayers");
    ini.WriteBool(layers, QStringLiteral("POI"), v.LayerPOI);
    ini.WriteBool(layers, QStringLiteral("Road"), v.LayerRoad);
    ini.WriteBool(layers, QStringLiteral("Water"), v.LayerWater);
    ini.WriteBool(layers, QStringLiteral("Topo"), v.LayerTopo);
    const QString cursor = QStringLiteral("CursorHelp");
    ini.WriteBool(cursor, QStringLiteral("ShowName"), v.ShowName);
    ini.WriteBool(cursor, QStringLiteral("ShowLatLon"), v.ShowLatLon);
    ini.WriteBool(cursor, QStringLiteral("ShowDataLoc"), v.ShowDataLoc);
    ini.WriteBool(cursor, QStringLiteral("ShowTechInfo"), v.ShowTechInfo);
    ini.WriteBool(cursor, QStringLiteral("ShowGMTOffset"), v.ShowGMTOffset);
    const QString projection = QStringLiteral("Projection");
    ini.WriteBool(projection, QStringLiteral("Mercator"), v.Mercator);
    ini.WriteBool(projection, QStringLiteral("DayNight"), v.DayNight);
    ini.WriteBool(projection, QStringLiteral("Transparent"), v.Transparent);
    // Has to come after the last write, and its result is the only sign of failure the caller
    // gets.
    return ini.UpdateFile();
}
