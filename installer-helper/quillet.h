// The installer helper library's exports: deleting the product's shortcuts and reading the
// desktop program's language code back from its shortcut. Plain C calls with the standard
// Windows calling convention; the names and ordinals are fixed in quillet.def.
#pragma once

#include <windows.h>

extern "C" {

// Deletes `name`.lnk (under `group` in the program folders) from the all-users and the
// current user's desktop and program folders. With matchFirst non-zero, `name` may hold
// wildcards and the first match of each folder is deleted. Returns the error mode that was
// in force just before the caller's mode was restored.
UINT WINAPI DeleteShortcuts(const char *name, const char *group, int matchFirst);

// Writes the language code (2 or 3 characters) from the arguments of the first shortcut,
// in folder order, that starts the desktop program; the empty text when there is none.
// `language` holds at least 4 bytes; null is accepted and ignored.
void WINAPI GetUserLanguage2(const char *name, const char *group, char *language, int matchFirst);

// GetUserLanguage2 with the name taken literally.
void WINAPI GetUserLanguage(const char *name, const char *group, char *language);
}
