// Clear Data: the recent destinations, favourites and avoid areas belong to screens and files
// still to come; the stand-ins say so in the log.
#include "apps/later_standin.h"
#include "platform/platform.h"

void favorites_clearRecent() { os_debugPrintf("favorites_clearRecent: stand-in, nothing cleared\n"); }
void favorites_clearFavourites() { os_debugPrintf("favorites_clearFavourites: stand-in, nothing cleared\n"); }
void favorites_clearHome() { os_debugPrintf("favorites_clearHome: stand-in, nothing cleared\n"); }
int geoban_clearAll()
{
    os_debugPrintf("geoban_clearAll: stand-in, nothing cleared\n");
    return 0;
}
