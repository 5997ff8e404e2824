// Numbering of the simulator's F9 screenshots: a new run goes on after the shots already in
// the folder instead of writing over them.
#pragma once

#include <string>

// One more than the highest n of a "kx-screenshot-<n>.png" in the folder (the window names its
// shots so); 0 when there is none or the folder cannot be read.
int shots_nextNumber(const std::string &folder);
