// The map's Latin-1 collation code: display characters to map bytes and back, through the
// collation tables of the general utilities.
#pragma once

// Both map every byte up to the terminating zero and terminate `out` (which may be `text`).
void laLatin1_encode(char *out, const char *text);
void laLatin1_decode(char *out, const char *text);
