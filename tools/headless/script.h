// Scenario scripts shared by the headless runner and the simulator: key events at times, and
// an NMEA file fed to the GPS port.
#pragma once

#include <cstdint>
#include <string>

// One key script entry, "<ms> <press|release|hold|event> <key> [<hold ms>]", or
// "<ms> state FILE", "<ms> destination LON,LAT" or "<ms> tap CONTROL" (the notice a touch on
// the control, named as in the catalogue, gives the focus window); keys are a
// character ("2", "M"), a name (enter, cancel, menu, options, usb, usb-off, card-in, card-out,
// zoom-in, zoom-out, volume-up, volume-down, simulation) or a number; "<ms> type <text>" types
// the text as a PC keyboard would, a character every 150 ms; "<ms> touch X,Y", "<ms> touch-hold
// X,Y" and "<ms> drag X,Y X,Y" touch the screen at pixels from the top left; "<ms> hourglass
// 1|0" shows or ends the busy window; "<ms> card-folder DIR" makes DIR the memory card from then
// on (another card, put in by the next card-in); "<ms> power-cut" cuts the power at once, without the
// power-off sequence, and "<ms> power-cut-after N" at the Nth file change from then on (a write only
// half done; the unit halts with "power cut"); "<ms> sound FILE" writes what the sound output handed to
// its sink so far (16-bit stereo frames, a sound still playing taken whole) raw to FILE. Returns "" when the
// entry was scheduled, else what is wrong with it.
std::string script_addKeyEntry(const std::string &entry);
// Every non-empty line of a file that does not start with '#'; "" or the first error.
std::string script_addKeyFile(const std::string &path);
// Schedules the lines of an NMEA file on the GPS port from startMs: one line every lineMs, or
// with lineMs 0 one receiver cycle (the lines up to the next of the first line's kind) a second.
// Lines that start with '#' are comments and are skipped.
bool script_feedGpsFile(const std::string &path, uint64_t startMs, uint32_t lineMs);
// Runs what the scripts scheduled for now: destinations ("<ms> destination LON,LAT": the
// map screen plans a route to it) and state dumps ("<ms> state FILE", statedump.h).
void script_poll();
// Whether a "<ms> sound FILE" entry is still to come (it needs the sound played from the start).
bool script_soundPending();
// The code of a key name or character; -1 when unknown.
int script_keyCode(const std::string &name);

// Forgets every scheduled entry, as a new process of the runner starts without them.
void script_reset();

// Runs the firmware from its program entry until it ends; the firmware's exit code, 0 when the
// unit's time limit was reached, 3 when the unit halted (its text on stderr).
int script_runFirmware(const char *tool);
