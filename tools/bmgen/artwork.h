// Draws one built-in bitmap from its recipe with the firmware's own graphics library and
// Material icons rendered through FreeType.
#pragma once

#include "bmtable.h"

#include <cstdint>
#include <string>
#include <vector>

// Opens the icon font and its name-to-codepoint map (the package's scss variables).
bool artwork_open(const std::string &iconFont, const std::string &codepoints);
void artwork_close();
// Pixels of the entry (rows from the top; 16-bit little-endian), or empty on a bad recipe.
std::vector<uint8_t> artwork_draw(const BmEntry &entry);
