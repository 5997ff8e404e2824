// Windows-form paths (drive letters, backslashes, any letter case) mapped to host folders.
// Qt-free so that the simulated device-link library can use the same rules.
#pragma once

#include <string>
#include <string_view>

namespace winpath {

// Host folder that stands for a drive letter: set by setDriveRoot, else from
// KX_DRIVES ("C=/path;E=/other"), else ~/.local/share/korvex/drives/<letter>.
std::string driveRoot(char letter);
void setDriveRoot(char letter, const std::string &hostFolder); // empty clears
void clearDriveRoots();

// Appends a backslash- or slash-separated relative path to a host folder; each
// component that does not exist as written is matched against the folder's
// entries without regard to case. ".." and "." components are kept as written.
std::string resolve(const std::string &hostBase, std::string_view relative);

// "X:\a\b" -> drive root of X + resolved "a/b"; other paths get their backslashes
// turned into slashes and are resolved from "/" (absolute) or the current folder.
std::string hostPath(std::string_view path);

// True when the relative path climbs out of its base or names nothing (empty, "\", ".").
bool escapesOrEmpty(std::string_view relative);

} // namespace winpath
