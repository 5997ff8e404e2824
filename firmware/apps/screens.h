// Services of the map, guidance, settings and destination screens that the application frame
// calls, in one include (the screens' own headers, and the few that have none here).
#pragma once

#include "apps/mapscan.h"
#include "apps/destination.h"
#include "apps/favedit.h"
#include "apps/favorites.h"
#include "apps/textentry.h"
#include "apps/bright.h"
#include "apps/languageselect.h"
#include "apps/legal.h"
#include "apps/mapinfo.h"
#include "apps/settingspages.h"
#include "apps/volume.h"
#include "apps/mapreload.h"
#include "apps/tutorial.h"
#include "apps/multiroutewin.h"
#include "apps/geoban.h"
#include "apps/gpsstatus.h"
#include "apps/poidetail.h"
#include "apps/poitypes.h"

#include <cstdint>

struct GuiWindow;

// Map screens: apps/map.h has the map screen itself.
// Guidance (the guidance subsystem's own functions).
int enguide_getInstrCount();
int enguide_update();
void enguide_resetLastPrompt();

// Windows of later screens.
GuiWindow *recent_createWindow(int mode);
GuiWindow *destWizardUI_open(int addToTrip, int mapsReloaded);

// Map loading of the splash window.
int arcfile_loadMaps();
int polyfile_loadMaps();

