// Destination screen fields of the state dump (statedump.h).
#pragma once

#include <cstdio>

void destfields_write(std::FILE *out);
