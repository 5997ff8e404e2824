// Whole-file replacement for the unit's small data files: the new contents go to "<name>.tmp"
// and are renamed over the file, so a failed write keeps the old one. A lone .tmp left by a
// power cut is taken at the next load. A damaged file stays in place while its good records
// are in use and is set aside as "<name>.bad" only when they are written back.
#pragma once

#include <cstdint>

constexpr int FILEREPLACE_NAME_SIZE = 160;

// "<name>.tmp" / "<name>.bad": the extension replaced, or added when the name has none.
// 0 when the result does not fit.
int filereplace_tempName(const char *name, char *out, int size);
int filereplace_badName(const char *name, char *out, int size);

// Renames tempName over name; a system whose rename does not replace needs the old file
// removed first. 1 when done; on failure the temp file is left for recovery.
int filereplace_commit(const char *tempName, const char *name);

// Writes size bytes to "<name>.tmp" and renames it over name. 1 when done; 0 leaves the old
// file as it was and removes the temp file.
int filereplace_writeWhole(const char *name, const void *data, int32_t size);

// Before a load: a lone "<name>.tmp" becomes the file; one beside its file is an unfinished
// write and is removed. 1 when the file exists afterwards.
int filereplace_recover(const char *name);

// Keeps a damaged file as "<name>.bad" (an older .bad is replaced) and logs it.
int filereplace_keepBad(const char *name);

// A reader found name damaged and uses only its good records; what says what it left out
// (logged the first time). The next filereplace_writeWhole of name keeps the damaged file as
// .bad once the good records are safely in the temp file, just before they replace it.
void filereplace_noteDamaged(const char *name, const char *what);
// 1 while name is noted as damaged and not yet written back.
int filereplace_isDamaged(const char *name);
