// The voice files on the unit: the list of usable ones, and loading one as the voice.
#pragma once

constexpr int VOICESCHEME_MAX = 32;
constexpr int VOICESCHEME_PATH = 128;

// Flag 1 scans a:\korvex\sound, flag 4 b:\korvex\sound; the count of usable files (version 5).
int voicescheme_scanForFiles(int flags);
const char *voicescheme_getFileName(int n); // "" beyond the list
const char *voicescheme_getName(int n);     // the voice's name from its header
int voicescheme_getLanguage(int n);         // -1 beyond the list
int voicescheme_getCount();
int voicescheme_find(const char *path); // -1 when not listed
// Makes the file the voice (its language the guidance language) and switches sound on or
// off; 0 when its header cannot be read or the voice does not load. A bare file name is
// looked for in a:\korvex\sound.
int voicescheme_load(const char *path, int enabled);
