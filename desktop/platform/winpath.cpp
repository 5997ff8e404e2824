// Windows-form paths mapped to host folders: drive letters from setDriveRoot, KX_DRIVES or the
// home folder, with kind and label, and each component matched without regard to case.
#include "winpath.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

namespace winpath {
namespace {

// Maps a Windows-form path in two stages: a drive letter selects a root folder, then the rest is
// appended component by component, with letter case repaired against what is on disk. A root set
// at run time wins over KX_DRIVES, and that wins over the home folder. The table behind this
// accessor lasts for the whole process and is keyed by upper-case letters, so the setter and the
// lookup both convert the letter first. No folder is created here, and a path that does not exist
// still gets a result.
std::map<char, DriveEntry> &overrides()
{
    static std::map<char, DriveEntry> roots;
    return roots;
}

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Calls f with each non-empty component between backslashes or slashes.
template <typename F> void forEachComponent(std::string_view path, F f)
{
    size_t start = 0;
    // Runs one step past the end so that the last component is closed as if a separator followed
    // it. Doubled separators leave an empty stretch, which the i > start test drops.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '\\' && path[i] != '/')
            continue;
        if (i > start)
            f(path.substr(start, i - start));
        start = i + 1;
    }
}

// The folder's entry named `name` without regard to case, empty when none.
std::string entryWithoutCase(const std::string &folder, std::string_view name)
{
    const std::string want = lowerAscii(name);
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (const dirent *e = ::readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        // If several entries differ just in case, the first one readdir returns wins, and that
        // order is up to the file system.
        if (lowerAscii(e->d_name) == want) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// "root[,kind[,label]]"
DriveEntry parseEntry(std::string_view item)
{
    DriveEntry e;
    e.mapped = true;
    const size_t comma = item.find(',');
    e.root = std::string(item.substr(0, comma));
    if (comma == std::string_view::npos)
        return e;
    item.remove_prefix(comma + 1);
    const size_t second = item.find(',');
    const std::string kind = lowerAscii(item.substr(0, second));
    if (!kind.empty())
        e.kind = kind;
    // The label is all that follows the second comma, further commas included. "/srv/cd,,EU" has
    // an empty kind, so "fixed" stays and the label is "EU".
    if (second != std::string_view::npos)
        e.label = std::string(item.substr(second + 1));
    return e;
}

DriveEntry fromEnv(char letter)
{
    const char *env = std::getenv("KX_DRIVES");
    if (!env)
        return {};
    std::string_view all(env);
    while (!all.empty()) {
        size_t end = all.find(';');
        std::string_view item = all.substr(0, end);
        // Expects letter in upper case, as driveEntry passes it. An item with nothing after the
        // "=" is skipped, so a later item for the same letter can still match.
        if (item.size() > 2 && item[1] == '=' && std::toupper(static_cast<unsigned char>(item[0])) == letter)
            return parseEntry(item.substr(2));
        if (end == std::string_view::npos)
            break;
        all.remove_prefix(end + 1);
    }
    return {};
}

} // namespace

DriveEntry driveEntry(char letter)
{
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    auto it = overrides().find(letter);
    if (it != overrides().end())
        return it->second;
    DriveEntry env = fromEnv(letter);
    // An item such as "D=,cdrom" parses to an empty root and counts as no mapping; its kind is
    // dropped too.
    if (!env.root.empty())
        return env;
    const char *home = std::getenv("HOME");
    std::string base = home && *home ? home : "/tmp";
    DriveEntry e;
    e.root = base + "/.local/share/korvex/drives/" + char(std::tolower(static_cast<unsigned char>(letter)));
    return e;
}

std::string driveRoot(char letter) { return driveEntry(letter).root; }

void setDriveRoot(char letter, const std::string &hostFolder, const std::string &kind, const std::string &label)
{
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    // Erasing the entry brings KX_DRIVES and the home folder back into force for this letter.
    if (hostFolder.empty()) {
        overrides().erase(letter);
        return;
    }
    DriveEntry e;
    e.root = hostFolder;
    // e is new, so an empty kind means "fixed" and not the kind set by an earlier call.
    e.kind = kind.empty() ? e.kind : lowerAscii(kind);
    e.label = label;
    e.mapped = true;
    overrides()[letter] = e;
}

void clearDriveRoots() { overrides().clear(); }

std::string resolve(const std::string &hostBase, std::string_view relative)
{
    // built as one string: called for every path of every simulated unit call
    std::string out = hostBase.empty() ? std::string(".") : hostBase;
    const auto append = [&out](std::string_view part) {
        if (!out.empty() && out.back() != '/')
            out += '/';
        out += part;
    };
    bool matching = true; // stop scanning once a component does not exist
    forEachComponent(relative, [&](std::string_view part) {
        // Below a missing component nothing can be matched, so the remaining parts are added as
        // written without touching the disk.
        if (!matching || part == "." || part == "..") {
            append(part);
            return;
        }
        const size_t folderEnd = out.size();
        append(part);
        struct stat st{};
        // A name that exists as written costs one stat and no folder scan.
        if (::stat(out.c_str(), &st) == 0)
            return;
        const std::string folder = out.substr(0, folderEnd);
        // With base "/srv/c" and part "Maps", "/srv/c/Maps" fails, out is cut back to "/srv/c",
        // the scan finds "maps", and out becomes "/srv/c/maps".
        out.resize(folderEnd);
        const std::string found = entryWithoutCase(folder, part);
        if (found.empty())
            matching = false;
        append(found.empty() ? part : std::string_view(found));
    });
    // keep the caller's trailing separator: "B:\" is a folder
    if (!relative.empty() && (relative.back() == '\\' || relative.back() == '/') && (out.empty() || out.back() != '/'))
        out += '/';
    return out;
}

std::string hostPath(std::string_view path)
{
    // Leading separators are skipped later, so "C:maps" and "C:\maps" both start at the drive's
    // root.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return resolve(driveRoot(path[0]), path.substr(2));
    if (!path.empty() && (path[0] == '\\' || path[0] == '/'))
        return resolve("/", path);
    return resolve("", path);
}

bool escapesOrEmpty(std::string_view relative)
{
    // Works on the text alone. "a\..\..\b" goes 1, 0, -1 and escapes, whatever follows; "a\.."
    // ends at 0 and so names nothing below the base.
    int depth = 0;
    bool escapes = false;
    forEachComponent(relative, [&](std::string_view part) {
        if (part == "..")
            escapes = escapes || --depth < 0;
        else if (part != ".")
            ++depth;
    });
    return escapes || depth <= 0;
}

} // namespace winpath
