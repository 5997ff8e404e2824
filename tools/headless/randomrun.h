// Random use of the unit for long runs: keys pressed and held, the card pulled now and then, a
// receiver standing in Monte-Carlo, and a watch on the focus. One seed gives the same run again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RandomRunOptions {
    uint32_t seed = 1;
    uint64_t fromMs = 12000; // the random keys start on the map, after the start-up's keys
    uint64_t toMs = 60000;
    int cardPullPercent = 1; // of the key events, each a card out and back in a few seconds later
    uint32_t stateEveryMs = 0; // a state dump this often into stateDir (0: none)
    std::string stateDir;
};

// The run's key script entries ("<ms> hold <key> <ms>", "<ms> event card-out", "<ms> state
// FILE"), the same for the same options: written out, they replay the run with --keys.
std::vector<std::string> randomrun_script(const RandomRunOptions &options);

// A receiver standing on the Avenue de l'Hermitage with a 3D fix, one cycle a second from
// fromMs on; fed as the unit's time passes (randomrun_poll), so hours cost no memory up front.
void randomrun_standReceiver(uint64_t fromMs);

// The focus watch: a stretch longer than maxGapMs in which no named window has the focus
// (once one had it) is reported on stderr and counted.
void randomrun_watchFocus(uint32_t maxGapMs);
int randomrun_focusGaps();
uint64_t randomrun_longestFocusGapMs();

// Feeds the receiver and watches the focus; called on every pass of the unit's front end.
void randomrun_poll();
// The receiver and the focus watch off again, as a new process of the runner starts.
void randomrun_reset();
