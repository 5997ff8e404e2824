// The file-name provider: os_getFileName(index, kind) gives the path of the index-th file of a
// kind ("string:", "bitmap:", the map kinds ...), or NULL past the last one. The modules that
// know a kind's files add it with filename_addKind. The path lives in a writable buffer valid
// until the next call.
#pragma once

// A kind's handler writes the index-th path into buffer (MAX_PATH bytes); 0 past the last.
using FileNameHandler = int (*)(int index, char *buffer);

char *os_getFileName(int index, const char *kind);
// Adds or replaces the handler of a kind (its prefix with the colon, e.g. "road:").
int filename_addKind(const char *kind, FileNameHandler handler);
