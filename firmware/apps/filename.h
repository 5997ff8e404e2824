// The "string:" and "bitmap:" kinds of the file-name provider: the string files listed by
// strings.ini and the bitmap resource files of the product folder.
#pragma once

#include "platform/fileprov.h"
#include "platform/platform.h"

// Adds the two kinds to the provider (start-up, and after every reset).
void filename_init();
// Forgets the string file list: the next "string:" request reads strings.ini again.
void filename_resetStrings();
void filename_reset();
