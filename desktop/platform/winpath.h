// Windows-form paths (drive letters, backslashes, any letter case) mapped to host folders.
// Qt-free so that the simulated device-link library can use the same rules.
#pragma once

#include <string>
#include <string_view>

namespace winpath {

// Host folder that stands for a drive letter: set by setDriveRoot, else from
// KX_DRIVES ("C=/path;E=/other"), else ~/.local/share/korvex/drives/<letter>.
// A KX_DRIVES entry may add the drive's kind and volume label: "D=/srv/cd,cdrom,EU".
std::string driveRoot(char letter);
void setDriveRoot(char letter, const std::string &hostFolder, const std::string &kind = {},
                  const std::string &label = {}); // an empty folder clears
void clearDriveRoots();

// What the drive map says of a letter: kind "fixed" (the default), "removable" or
// "cdrom", the label (empty when none is given), and whether the letter is mapped at
// all (by setDriveRoot or KX_DRIVES) rather than falling back to the home folder.
struct DriveEntry {
    std::string root;
    std::string kind = "fixed";
    std::string label;
    bool mapped = false;
};
DriveEntry driveEntry(char letter);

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
