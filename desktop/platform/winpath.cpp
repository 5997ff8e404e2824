// Windows-form paths mapped to host folders: drive letters from setDriveRoot, KX_DRIVES or the
// home folder, with kind and label, and each component matched without regard to case.
#include "winpath.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace winpath {
namespace {

std::map<char, DriveEntry> &overrides()
{
    static std::map<char, DriveEntry> roots;
    return roots;
}

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> components(std::string_view path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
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
    if (hostFolder.empty()) {
        overrides().erase(letter);
        return;
    }
    DriveEntry e;
    e.root = hostFolder;
    e.kind = kind.empty() ? e.kind : lowerAscii(kind);
    e.label = label;
    e.mapped = true;
    overrides()[letter] = e;
}

void clearDriveRoots() { overrides().clear(); }

std::string resolve(const std::string &hostBase, std::string_view relative)
{
    fs::path out = hostBase.empty() ? fs::path(".") : fs::path(hostBase);
    bool matching = true; // stop scanning once a component does not exist
    for (const std::string &part : components(relative)) {
        if (matching && part != "." && part != "..") {
            std::error_code ec;
            if (!fs::exists(out / part, ec)) {
                std::string want = lowerAscii(part);
                std::string found;
                for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec)) {
                    std::string name = it->path().filename().string();
                    if (lowerAscii(name) == want) {
                        found = name;
                        break;
                    }
                }
                if (found.empty())
                    matching = false;
                else {
                    out /= found;
                    continue;
                }
            }
        }
        out /= part;
    }
    std::string s = out.string();
    // keep the caller's trailing separator: "B:\" is a folder
    if (!relative.empty() && (relative.back() == '\\' || relative.back() == '/') && (s.empty() || s.back() != '/'))
        s += '/';
    return s;
}

std::string hostPath(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return resolve(driveRoot(path[0]), path.substr(2));
    if (!path.empty() && (path[0] == '\\' || path[0] == '/'))
        return resolve("/", path);
    return resolve("", path);
}

bool escapesOrEmpty(std::string_view relative)
{
    int depth = 0;
    for (const std::string &part : components(relative)) {
        if (part == "..") {
            if (--depth < 0)
                return true;
        } else if (part != ".") {
            ++depth;
        }
    }
    return depth <= 0;
}

} // namespace winpath
