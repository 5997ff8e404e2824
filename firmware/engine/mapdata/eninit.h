// The map engine's start: every module that works on map data, in a fixed order, stopping at
// the first that fails; each successful start makes a new engine generation.
#pragma once

#include <cstdint>

int eninit_initMapEngine();
// The routing engine lies above the map engine and installs its start here; until it does,
// that step succeeds with nothing to start. Returns 1.
using EninitStartFn = int (*)();
int eninit_setRoutingStart(EninitStartFn start);
// Route simulation, map matching and guidance lie above the map engine, so start-up installs their
// starts before the engine starts; until then those steps succeed.
enum EninitUpperStart { ENINIT_START_SIMULATION, ENINIT_START_MAPLOCK, ENINIT_START_GUIDANCE, ENINIT_START_DISPLAY,
                        ENINIT_UPPER_STARTS };
void eninit_setUpperStart(EninitUpperStart which, EninitStartFn start);
uint32_t eninit_getGeneration();
// The generation as results store it: the low 16 bits, never 0 (0 marks a preferred result).
uint16_t eninit_getGenerationMark();
// 1 when a stored mark belongs to the current generation.
int eninit_isCurrentGeneration(uint16_t mark);

// Tests: set the counter (for example just below a wrap of its low 16 bits).
void eninit_setGeneration(uint32_t generation);
