// The display's start-up: each module's start in order, with the message that names it
// when it fails; the texture patterns and the journey's start cannot stop it.
#include "engine/display/diinit.h"

#include "engine/display/dicolour.h"
#include "engine/display/difavour.h"
#include "engine/display/difonts.h"
#include "engine/display/diframe.h"
#include "engine/display/digeoban.h"
#include "engine/display/dijourney.h"
#include "engine/display/dilatlong.h"
#include "engine/display/dineighbours.h"
#include "engine/display/display.h"
#include "engine/display/disnailtr.h"
#include "engine/display/diworld.h"
#include "engine/display/textures.h"
#include "engine/general/enlog.h"
#include "engine/mapdata/neighbours.h"

namespace {

// Takes a pointer to a member of the DiNeighbours table that itself holds a function. The entry is
// looked up when the step runs, not when kStarts is built.
int viaTable(int (*DiNeighbours::*start)()) { return (dineighbours_get()->*start)(); }

struct Start {
    int (*run)();
    const char *failure; // nullptr: the result is ignored
};

// The array order is the starting order, so a new module goes after those it needs. The lambdas
// capture nothing and therefore convert to the plain function pointer that run expects.
const Start kStarts[] = {
    {display_initViewport, "unable to initialise display utils module\n"},
    {difonts_init, "unable to initialise display font module\n"},
    {dicolour_init, "error initialising display colour module\n"},
    {dilatlong_init, "error initializing lat/long grid module\n"},
    {[] { return viaTable(&DiNeighbours::initPolyClassVisibility); }, "unable to initialise poly display module\n"},
    {diviewport_initNamePlacement, "error initialising name placement module\n"},
    {diworld_initPoiDisplay, "error initialising POI display module\n"},
    {difavour_init, "error initialising favourites display module\n"},
    {digeoban_init, "error initialising geoban module\n"},
    {disnailtr_init, "error initialising snail trail display\n"},
    {[] { return viaTable(&DiNeighbours::init3D); }, "error initialising di3engi module\n"},
    {textures_init, nullptr},
    {[] { return viaTable(&DiNeighbours::initBuildings); }, "error initialising building module\n"},
    {dijourney_init, nullptr},
};

} // namespace

// Returns 1 when every step that has a message succeeded. On a failure it returns 0 at once: later
// modules are not started, and those already started are not undone.
int diinit_init()
{
    for (const Start &s : kStarts) {
        int ok = s.run();
        // A step without a message goes on whatever it returned.
        if (s.failure == nullptr || ok) continue;
        // The message goes through "%s" so that its text is not read as a format.
        ENLOG_ERROR(LOG_CH_DISPLAY, "%s", s.failure);
        return 0;
    }
    return 1;
}
