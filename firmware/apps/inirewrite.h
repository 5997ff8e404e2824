// Small INI files changed in place: the named keys of one section get new values and every
// other byte of the file stays as it was, so keys this unit does not know survive a save.
#pragma once

constexpr int INIREWRITE_MAX_FILE = 8192;

// Sets keys[i] = values[i] in `section` (names compared ignoring case) and writes the file
// through "<path>.tmp": a line keeps its text up to the value, and its line end; a value that
// is already equal is left alone; a missing key is added after the section header; a missing
// section, or file, is appended. 0 (file unchanged) when the file is larger than
// INIREWRITE_MAX_FILE or cannot be written.
int inirewrite_setValues(const char *path, const char *section, const char *const *keys, const char *const *values,
                         int count);
