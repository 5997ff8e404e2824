// The unit's screen state as text, for scenario scripts ("<ms> state FILE"): the focus and
// modal windows, the focused control, the texts and images of the live controls, and fields
// that screens add (the map screen's mode, route state, start point mode and zoom).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes "name value" lines of one screen's own fields.
using StateFieldWriter = void (*)(std::FILE *out);
// Screens add their fields once; at most 16 writers.
void statedump_addFields(StateFieldWriter writer);

// The whole state into a file; false when it cannot be written.
bool statedump_write(const std::string &path);
// The unit time, the focus window and the texts of the shown controls, as the state dump writes
// them: only memory is read, so it can be written at any moment, such as each displayed frame.
void statedump_writeShownTexts(std::FILE *out);
// The state written to path when the unit's clock reaches ms (checked by statedump_poll).
void statedump_schedule(uint64_t ms, const std::string &path);
// The screen written as a PNG when the unit's clock reaches ms ("<ms> shot FILE").
void statedump_scheduleScreenshot(uint64_t ms, const std::string &path);
// Writes the dumps that are due; the runner calls it before every event the unit serves.
void statedump_poll();
// Writes the dumps not yet written (at the end of a run).
void statedump_flush();
void statedump_reset();
