// The window against the unit's screen memory after each step of a key script: the simulator
// run without a display (SDL's offscreen driver) reads back what it presented and compares it
// with what the unit drew, so a screen change that never reaches the window is seen.
#pragma once

#include <cstdint>
#include <string>

// The steps are the times of a key script's lines; "" or what is wrong with the file.
std::string windowcheck_addSteps(const std::string &keyFile);
// From each step until just before the next one (at most windowMs), the window has to come to
// show the screen memory; called with every pump of the window.
void windowcheck_poll();
// Says on stderr how each step ended; the number of steps whose window never matched.
int windowcheck_finish();
