// The simulated unit's storage: drives "a:" and "b:" as host folders, unit paths resolved one
// component at a time without regard to case, open files, and the 8.3 directory search.
#include "engine/general/geio.h"
#include "platform/host/headless/hostint.h"

#include "engine/general/gebytes.h"
#include "platform/host/headless/hostunit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The map engine keeps up to one handle per file slot open; the unit has room beyond them for
// the settings, the GPS log, screen captures and the string files.
constexpr int kMaxOpenFiles = GEIO_SLOT_COUNT + 28;
constexpr size_t kUnitPathMax = 128; // including the terminator

struct FoundEntry {
    std::string name;
    uint8_t attribute;
    uint16_t date;
    uint16_t time;
    uint32_t size;
};

// A read-only file keeps its own position: a seek costs nothing, and a read away from where
// stdio stands is read in place, so the engine's jumps between a sector table and the chunks it
// names neither refill nor discard stdio's buffer, which keeps serving the small reads in a row.
// A write through another handle makes what stdio holds of the file stale.
struct OpenFile {
    FILE *stream = nullptr;
    bool readOnly = false;
    int64_t at = 0;       // read-only: where the next read starts
    int64_t streamAt = 0; // read-only: where stdio stands, -1 when its buffer must not be used
    dev_t device = 0;
    ino_t inode = 0;
    bool stale = false; // the file was written through another handle since stdio last read it
};

// Reads away from stdio's position at least this long go straight to the file.
constexpr int32_t kReadInPlace = 256;

struct Storage {
    std::string driveA;
    std::string driveB;
    bool cardPresent = true;
    OpenFile files[kMaxOpenFiles] = {};
    int openLimit = kMaxOpenFiles;
    int opens = 0; // successful opens since the reset
    std::vector<FoundEntry> found;
    size_t foundNext = 0;
    int64_t writeRoom = -1; // bytes the drives still take, -1 without limit
    int changes = 0;        // writes, renames and removals since the reset
    int powerCutAt = 0;     // the change after which the power goes; 0: never
    bool renameReplaces = true;
    OsRequest lastOther{};  // the last request of an operation the simulated unit does not serve
};

Storage s_storage;

// Each handle's stdio buffer, kept for the process: a buffer taken from the heap at every open
// (the voice file is opened again for each phrase spoken) cost more than the read itself under
// the sanitizers, which hand out fresh memory each time and fill it.
constexpr size_t kStreamBufferSize = 4096; // what stdio takes for a file of the host's block size
char s_streamBuffers[kMaxOpenFiles][kStreamBufferSize];

bool sameNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::string> splitComponents(const char *path)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char *p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// The entry of dir whose name equals name without regard to case; an exact match first.
std::string findNoCase(const fs::path &dir, const std::string &name)
{
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return name;
    for (const auto &entry : fs::directory_iterator(dir, ec)) {
        std::string candidate = entry.path().filename().string();
        if (sameNoCase(candidate, name)) return candidate;
    }
    return "";
}

// The drive folder and the rest of a unit path; "" when the drive is unknown or absent.
const std::string &driveRoot(const char *&path)
{
    static const std::string s_none;
    char drive = 'a';
    if (path[0] != '\0' && path[1] == ':') {
        drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
        path += 2;
    }
    if (drive == 'a') return s_storage.driveA;
    if (drive == 'b' && s_storage.cardPresent) return s_storage.driveB;
    return s_none;
}

// Resolves every component but the last; the last is returned in `last`.
bool resolveFolder(const char *unitPath, fs::path &folder, std::string &last)
{
    if (unitPath == nullptr || std::strlen(unitPath) >= kUnitPathMax) return false;
    const char *rest = unitPath;
    std::string root = driveRoot(rest);
    if (root.empty()) return false;
    std::vector<std::string> parts = splitComponents(rest);
    if (parts.empty()) return false;
    folder = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == "." || parts[i] == "..") return false;
        std::string found = findNoCase(folder, parts[i]);
        std::error_code ec;
        if (found.empty() || !fs::is_directory(folder / found, ec)) return false;
        folder /= found;
    }
    last = parts.back();
    return last != "." && last != "..";
}

// The host path of a unit path written as it is spelt (no "." or ".." in it), whether or not it
// exists.
bool spelledPath(const char *unitPath, std::string &path)
{
    if (unitPath == nullptr || std::strlen(unitPath) >= kUnitPathMax) return false;
    const char *rest = unitPath;
    const std::string &root = driveRoot(rest);
    if (root.empty()) return false;
    path.reserve(root.size() + std::strlen(rest) + 1); // one allocation for the whole path
    path = root;
    bool any = false;
    for (const char *p = rest; *p;) {
        if (*p == '\\' || *p == '/') {
            ++p;
            continue;
        }
        const char *end = p;
        while (*end && *end != '\\' && *end != '/') ++end;
        const size_t length = static_cast<size_t>(end - p);
        if ((length == 1 && p[0] == '.') || (length == 2 && p[0] == '.' && p[1] == '.')) return false;
        if (path.back() != '/') path += '/';
        path.append(p, length);
        any = true;
        p = end;
    }
    return any;
}

// The host path of a unit path whose every component exists in the case it is written in, with
// one stat: what the walk below finds for it, without a stat and a path object per component (the
// voice file is opened again for each phrase spoken).
bool exactPath(const char *unitPath, std::string &path)
{
    struct stat st;
    return spelledPath(unitPath, path) && ::stat(path.c_str(), &st) == 0;
}

OpenFile *openOf(OsWord handle)
{
    if (handle < 1 || handle > kMaxOpenFiles || s_storage.files[handle - 1].stream == nullptr) return nullptr;
    return &s_storage.files[handle - 1];
}

FILE *fileOf(OsWord handle)
{
    OpenFile *open = openOf(handle);
    return open ? open->stream : nullptr;
}

// Every other handle of the same file reads it afresh, as the unit's own files do.
void markOthersStale(const OpenFile *writer)
{
    for (OpenFile &open : s_storage.files)
        if (open.stream != nullptr && &open != writer && open.device == writer->device && open.inode == writer->inode)
            open.stale = true;
}

OsWord openFile(const char *unitPath, const char *mode)
{
    bool reading = mode[0] == 'r';
    for (int i = 0; i < s_storage.openLimit; ++i) {
        OpenFile &open = s_storage.files[i];
        if (open.stream != nullptr) continue;
        open = OpenFile{};
        // A file opened for reading is first tried as it is spelt, without the stat that asks
        // whether it is there (the voice file is opened again for every phrase spoken); one
        // that is not there is then looked for in any case, as a file to write always is.
        std::string path;
        if (reading && spelledPath(unitPath, path)) open.stream = std::fopen(path.c_str(), mode);
        if (open.stream == nullptr) {
            path = host_resolvePath(unitPath, reading);
            if (path.empty()) return 0;
            open.stream = std::fopen(path.c_str(), mode);
        }
        if (open.stream == nullptr) return 0;
        setvbuf(open.stream, s_streamBuffers[i], _IOFBF, kStreamBufferSize);
        open.readOnly = std::strpbrk(mode, "wa+") == nullptr;
        struct stat st;
        if (fstat(fileno(open.stream), &st) == 0) {
            // A folder opens for reading on the host, never on the unit (asked here, not by a
            // stat before the open: a stat more per phrase spoken).
            if (S_ISDIR(st.st_mode)) {
                std::fclose(open.stream);
                open = OpenFile{};
                return 0;
            }
            open.device = st.st_dev;
            open.inode = st.st_ino;
        }
        if (mode[0] == 'w') markOthersStale(&open); // truncated
        s_storage.opens++;
        return i + 1;
    }
    return 0;
}

OsWord closeFile(OsWord handle)
{
    OpenFile *open = openOf(handle);
    if (open == nullptr) return -1;
    FILE *file = open->stream;
    *open = OpenFile{};
    return std::fclose(file);
}

OsWord seekFile(OsWord handle, OsWord offset, OsWord whence)
{
    OpenFile *open = openOf(handle);
    if (open == nullptr) return -1;
    if (!open->readOnly) return std::fseek(open->stream, static_cast<long>(offset), static_cast<int>(whence));
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = open->at;
    } else if (whence == SEEK_END) {
        struct stat st;
        if (fstat(fileno(open->stream), &st) != 0) return -1;
        base = st.st_size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    if (base + offset < 0) return -1;
    open->at = base + offset;
    clearerr(open->stream); // as a seek does: a file that grew since its end was read reads on
    return 0;
}

OsWord readFile(OsWord handle, void *buffer, OsWord count)
{
    OpenFile *open = openOf(handle);
    if (open == nullptr) return 0;
    size_t want = static_cast<size_t>(count);
    if (open->stale) {
        // A seek alone keeps a buffer that holds its target; a flush first drops what it holds.
        open->stale = false;
        const long position = open->readOnly ? 0 : std::ftell(open->stream);
        std::fflush(open->stream);
        if (open->readOnly) open->streamAt = -1;
        else if (std::fseek(open->stream, position, SEEK_SET) != 0) return 0;
    }
    if (!open->readOnly) return static_cast<OsWord>(std::fread(buffer, 1, want, open->stream));
    size_t got = 0;
    if (open->at != open->streamAt && count >= kReadInPlace) {
        // Through a small buffer that stays in the caches: the system writing straight into the
        // unit's large map cache took several times longer.
        static char s_bounce[16384];
        int fd = fileno(open->stream);
        while (got < want) {
            size_t piece = std::min(want - got, sizeof s_bounce);
            ssize_t n = pread(fd, s_bounce, piece, static_cast<off_t>(open->at + got));
            if (n <= 0) break;
            std::memcpy(static_cast<char *>(buffer) + got, s_bounce, static_cast<size_t>(n));
            got += static_cast<size_t>(n);
            if (static_cast<size_t>(n) < piece) break;
        }
    } else {
        if (open->at != open->streamAt && std::fseek(open->stream, static_cast<long>(open->at), SEEK_SET) != 0)
            return 0;
        got = std::fread(buffer, 1, want, open->stream);
        open->streamAt = open->at + static_cast<int64_t>(got);
    }
    open->at += static_cast<int64_t>(got);
    return static_cast<OsWord>(got);
}

// A name fits the system's record when it is an 8.3 name.
bool isShortName(const std::string &name)
{
    size_t dot = name.find('.');
    if (dot == std::string::npos) return name.size() <= 8 && !name.empty();
    return dot >= 1 && dot <= 8 && name.find('.', dot + 1) == std::string::npos && name.size() - dot - 1 <= 3;
}

bool wildcardMatch(const char *pattern, const char *name)
{
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') {
        for (const char *n = name;; ++n) {
            if (wildcardMatch(pattern + 1, n)) return true;
            if (*n == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    if (*pattern != '?' &&
        std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*name)))
        return false;
    return wildcardMatch(pattern + 1, name + 1);
}

void fatDateTime(time_t t, uint16_t &date, uint16_t &time)
{
    struct tm tm;
    gmtime_r(&t, &tm);
    int year = std::max(tm.tm_year + 1900, 1980);
    date = static_cast<uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

OsWord fillRecord(uint8_t *record)
{
    if (s_storage.foundNext >= s_storage.found.size()) return 0;
    const FoundEntry &e = s_storage.found[s_storage.foundNext++];
    std::memset(record, 0, OSFIND_RECORD_SIZE);
    std::memcpy(record + OSFIND_NAME, e.name.c_str(), e.name.size());
    record[OSFIND_ATTRIBUTE] = e.attribute;
    gebytes_writeU16(record + OSFIND_DATE, e.date);
    gebytes_writeU16(record + OSFIND_TIME, e.time);
    gebytes_writeU32(record + OSFIND_SIZE, static_cast<uint32_t>(e.size));
    return 1;
}

OsWord findFirst(const char *pattern, uint8_t *record)
{
    s_storage.found.clear();
    s_storage.foundNext = 0;
    fs::path folder;
    std::string wildcard;
    if (!resolveFolder(pattern, folder, wildcard)) return 0;
    bool everything = wildcard == "*.*" || wildcard == "*";
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (!isShortName(name)) continue;
        if (!everything && !wildcardMatch(wildcard.c_str(), name.c_str())) continue;
        struct stat st;
        if (stat(entry.path().c_str(), &st) != 0) continue;
        FoundEntry e;
        e.name = name;
        e.attribute = S_ISDIR(st.st_mode) ? OSFIND_ATTR_DIRECTORY : OSFIND_ATTR_ARCHIVE;
        fatDateTime(st.st_mtime, e.date, e.time);
        e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(st.st_size);
        s_storage.found.push_back(e);
    }
    // Directory order on the host is arbitrary; the unit's searches are deterministic.
    std::sort(s_storage.found.begin(), s_storage.found.end(),
              [](const FoundEntry &a, const FoundEntry &b) { return a.name < b.name; });
    return fillRecord(record);
}

OsWord fileSize(const char *unitPath)
{
    std::string path = host_resolvePath(unitPath, true);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<OsWord>(st.st_size);
}

OsWord renameFile(const char *oldName, const char *newName)
{
    std::string from = host_resolvePath(oldName, true);
    std::string to = host_resolvePath(newName, false);
    if (from.empty() || to.empty()) return 0;
    struct stat st;
    if (!s_storage.renameReplaces && stat(to.c_str(), &st) == 0) return 0;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

const char *text(OsWord word) { return reinterpret_cast<const char *>(word); }

bool cutNow() { return ++s_storage.changes == s_storage.powerCutAt; }

// The power goes after a change has reached the card: the unit stops where it stands, its open
// files as they are.
[[noreturn]] void powerCut() { throw HostStop{HostStop::Halt, 0, "power cut"}; }

} // namespace

void hostfs_request(OsRequest *r)
{
    switch (r->op) {
    case OSREQ_OPEN: r->arg3 = openFile(text(r->arg1), text(r->arg2)); break;
    case OSREQ_CLOSE: r->arg3 = closeFile(r->arg1); break;
    case OSREQ_SEEK: r->arg3 = seekFile(r->arg1, r->arg2, r->arg3); break;
    case OSREQ_READ: r->arg3 = readFile(r->arg1, reinterpret_cast<void *>(r->arg2), r->arg3); break;
    case OSREQ_WRITE: {
        FILE *file = fileOf(r->arg1);
        size_t count = static_cast<size_t>(r->arg3);
        if (s_storage.writeRoom >= 0 && count > static_cast<size_t>(s_storage.writeRoom))
            count = static_cast<size_t>(s_storage.writeRoom);
        bool cut = file && cutNow();
        if (cut) count /= 2; // the cut tears the write
        r->arg3 = file ? static_cast<OsWord>(std::fwrite(reinterpret_cast<const void *>(r->arg2), 1, count, file)) : 0;
        if (s_storage.writeRoom >= 0) s_storage.writeRoom -= r->arg3;
        if (file) {
            std::fflush(file);
            markOthersStale(openOf(r->arg1));
        }
        if (cut) powerCut();
        break;
    }
    case OSREQ_REMOVE: {
        std::string path = host_resolvePath(text(r->arg1), true);
        r->arg3 = path.empty() ? -1 : std::remove(path.c_str());
        if (r->arg3 == 0 && cutNow()) powerCut();
        break;
    }
    case OSREQ_FIND_FIRST: r->arg3 = findFirst(text(r->arg1), reinterpret_cast<uint8_t *>(r->arg2)); break;
    case OSREQ_FIND_NEXT: r->arg3 = fillRecord(reinterpret_cast<uint8_t *>(r->arg1)); break;
    case OSREQ_FIND_CLOSE:
        s_storage.found.clear();
        s_storage.foundNext = 0;
        break;
    case OSREQ_SIZE: r->arg3 = fileSize(text(r->arg1)); break;
    case OSREQ_RENAME:
        r->arg3 = renameFile(text(r->arg1), text(r->arg2));
        if (r->arg3 == 1 && cutNow()) powerCut();
        break;
    default:
        s_storage.lastOther = *r;
        r->arg3 = -1;
        break;
    }
}

void host_lastOtherFileRequest(intptr_t words[4])
{
    const OsRequest &r = s_storage.lastOther;
    words[0] = r.op;
    words[1] = r.arg1;
    words[2] = r.arg2;
    words[3] = r.arg3;
}

int host_fileOpens() { return s_storage.opens; }

void host_setOpenFileLimit(int limit)
{
    s_storage.openLimit = limit < 1 ? 1 : limit > kMaxOpenFiles ? kMaxOpenFiles : limit;
}

void hostfs_reset()
{
    for (OpenFile &open : s_storage.files)
        if (open.stream) std::fclose(open.stream);
    s_storage = Storage{};
}

std::string host_resolvePath(const char *unitPath, bool mustExist)
{
    std::string exact;
    if (exactPath(unitPath, exact)) return exact;
    fs::path folder;
    std::string last;
    if (!resolveFolder(unitPath, folder, last)) return "";
    std::string found = findNoCase(folder, last);
    if (found.empty() && mustExist) return "";
    return (folder / (found.empty() ? last : found)).string();
}

void host_setDrive(char drive, const std::string &folder)
{
    (std::tolower(static_cast<unsigned char>(drive)) == 'b' ? s_storage.driveB : s_storage.driveA) = folder;
}

std::string host_drive(char drive)
{
    return std::tolower(static_cast<unsigned char>(drive)) == 'b' ? s_storage.driveB : s_storage.driveA;
}

void host_setCardPresent(bool present) { s_storage.cardPresent = present; }

bool host_cardPresent() { return s_storage.cardPresent; }

void host_setWriteRoom(int64_t bytes) { s_storage.writeRoom = bytes; }

void host_setPowerCutAfter(int changes)
{
    s_storage.changes = 0;
    s_storage.powerCutAt = changes;
}

int host_fileChanges() { return s_storage.changes; }

void host_setRenameReplaces(bool replaces) { s_storage.renameReplaces = replaces; }

int host_openFileCount()
{
    return static_cast<int>(std::count_if(std::begin(s_storage.files), std::end(s_storage.files),
                                          [](const OpenFile &f) { return f.stream != nullptr; }));
}
