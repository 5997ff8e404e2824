// The map engine's start: every map-data module started in a fixed order, stopping at the first
// failure; each success makes a new generation whose low 16 bits mark stored results.
#include "engine/mapdata/eninit.h"

#include "engine/general/geio.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/gevers.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"

static uint32_t s_generation;
static EninitStartFn s_routingStart;
static EninitStartFn s_upperStarts[ENINIT_UPPER_STARTS];

namespace {

// Without an installed start the step reports 1, because 0 would stop eninit_initMapEngine.
int startRouting() { return s_routingStart ? s_routingStart() : 1; }
int startUpper(EninitUpperStart which) { return s_upperStarts[which] != nullptr ? s_upperStarts[which]() : 1; }
int startSimulation() { return startUpper(ENINIT_START_SIMULATION); }
int startMapLock() { return startUpper(ENINIT_START_MAPLOCK); }
int startGuidance() { return startUpper(ENINIT_START_GUIDANCE); }

// One row of the start sequence: a start that returns 0 has failed, any other value counts as
// success, and failure is the text logged for it.
struct StartStep {
    int (*start)();
    const char *failure;
};

// Rows run from top to bottom. mapcache_init rebuilds the cache heap without telling the owners of
// old chunks, and englobal_init right after it zeroes the map counts, so handles from an earlier
// start are no longer read.
const StartStep kSteps[] = {
    {mapcache_init, "failed to get cache memory for map data"},
    {englobal_init, "Error initialising map globals"},
    {mapfile_init, "Error initialising map file handling"},
    {poifile_init, "Error initialising POI file handling"},
    {roadfile_init, "Error initialising road file handling"},
    {polyfile_init, "Error initialising polygon file handling"},
    {enpoi_init, "Error initialising POI data access functions"},
    {road_init, "Error initialising road data access functions"},
    {enpoly_init, "Error initialising polygon data access functions"},
    {svm_init, "Error initialising svm functions"},
    {engeo_init, "Error initialising geocoding module"},
    {startRouting, "Error initialising path finding module"},
    {startSimulation, "Error initialising simulator module"},
    {startGuidance, "Error initialising guidance module"},
    {startMapLock, "Error initialising maplock module"},
    {ensnailtr_init, "Error initialising snail trail module"},
    {[] { return startUpper(ENINIT_START_DISPLAY); }, "Error initialising map display modules"},
};

} // namespace

// Returns 1 when all steps succeed. On a failed step it returns 0 at once: modules already started
// are not undone and the generation stays as it was.
int eninit_initMapEngine()
{
    // The number logged is the generation before this start, so the first start shows 0.
    ENLOG_DEBUG(LOG_CH_ENGINE, "Initialising map engine [%s] #%d\n", gevers_getEngineVersion(),
                static_cast<int>(s_generation));
    geio_closeCached();
    for (const StartStep &step : kSteps) {
        if (step.start() == 0) {
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "%s\n", step.failure);
            return 0;
        }
    }
    if (disound_loadVoiceFile() == 0)
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 5, "error initialising sound display module\n"); // voice is optional
    // Results keep the low 16 bits; a wrap to 0 would collide with the preferred-result mark.
    if ((++s_generation & 0xFFFF) == 0) ++s_generation;
    return 1;
}

int eninit_setRoutingStart(EninitStartFn start)
{
    s_routingStart = start;
    return 1;
}

// An index outside the enum's real entries is ignored. Passing a null start turns the step back
// into one that succeeds without doing anything.
void eninit_setUpperStart(EninitUpperStart which, EninitStartFn start)
{
    if (which >= 0 && which < ENINIT_UPPER_STARTS) s_upperStarts[which] = start;
}

uint32_t eninit_getGeneration() { return s_generation; }
// Generation 0xFFFF is followed by 0x10001, since 0x10000 would give mark 0; the mark therefore
// goes from 0xFFFF to 1.
uint16_t eninit_getGenerationMark() { return static_cast<uint16_t>(s_generation & 0xFFFF); }
// Before the first successful start the current mark is 0 as well, and the test for 0 keeps such a
// mark from matching.
int eninit_isCurrentGeneration(uint16_t mark) { return mark != 0 && mark == eninit_getGenerationMark() ? 1 : 0; }
void eninit_setGeneration(uint32_t generation) { s_generation = generation; }

// Only the counter goes back to 0; the installed starts stay in place.
static void resetGeneration() { s_generation = 0; }
FW_RESET(resetGeneration, FWRESET_MAPDATA);
