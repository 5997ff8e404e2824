// A simulated unit behind the device-link entry points. Each device is a folder
// <root>/unit<N> (root: KX_UNIT_ROOT, else "unitsim" beside this library) holding
// unit.ini, the device memory "a" and the card "b"; the file "plugged" there means the
// unit is connected. Every call is written to the session's log file with its lock depth.
#include "ostrabel.h"
#include "unitlayout.h"
#include "winpath.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

#define KX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// failure results (anything outside the success set)
constexpr int32_t kFailed = 1;
constexpr int32_t kNotFound = 2;
constexpr int32_t kNoDevice = 3;
constexpr int32_t kNoSpace = 5;
constexpr int32_t kBusy = 6;
constexpr int32_t kNotSupported = 7;

// exit codes the simulated transfers end with when cancelled
constexpr int32_t kPushCancelled = 29;
constexpr int32_t kPullCancelled = 40;

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The unit's names are bytes on its storage and wide strings on the link. The bytes are UTF-8;
// a byte that is no part of a UTF-8 character (a name the firmware wrote in its Windows-1252)
// crosses as the lone surrogate U+DC00 + byte and is written back as that byte, so every name
// goes both ways unchanged.
constexpr char16_t kByteEscape = 0xDC00;

void putUtf8(std::string &out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A wide name as the unit's bytes.
std::string utf8(const char16_t *w)
{
    std::string out;
    if (!w)
        return out;
    for (; *w; ++w) {
        uint32_t c = *w;
        if (c >= 0xD800 && c < 0xDC00 && w[1] >= 0xDC00 && w[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(w[1]) - 0xDC00);
            ++w;
        } else if (c >= kByteEscape + 0x80 && c <= kByteEscape + 0xFF) {
            out += char(c - kByteEscape);
            continue;
        }
        putUtf8(out, c);
    }
    return out;
}

// The length of the well-formed UTF-8 character at text[i] (no surrogates, no overlong forms), 0
// when the byte there starts none; its code point in c.
size_t utf8Character(const std::string &text, size_t i, uint32_t &c)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = at(i);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    const size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size())
        return 0;
    c = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (at(i + k) & 0x3F);
    }
    const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
        return 0;
    return n;
}

// The unit's bytes as the wide text of a record, cut at a whole character.
template <size_t N> void putWide(char16_t (&field)[N], const std::string &text)
{
    size_t out = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        const size_t n = utf8Character(text, i, c);
        const size_t units = c >= 0x10000 && n > 0 ? 2 : 1;
        if (out + units >= N)
            break;
        if (n == 0) {
            field[out++] = char16_t(kByteEscape + static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (units == 2) {
            field[out++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
            field[out++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            field[out++] = char16_t(c);
        }
        i += n;
    }
    field[out] = 0;
}

// A small INI reader: sections and keys without regard to case. unit.ini is read at nearly every
// call, so its parsed form is kept and used again while the file's bytes stay the same.
class TIni {
public:
    using TValues = std::map<std::string, std::string>;
    explicit TIni(const fs::path &file)
    {
        static std::mutex guard;
        static std::map<std::string, std::pair<std::string, std::shared_ptr<const TValues>>> parsed;
        std::string text;
        if (!readAll(file, text)) {
            values = std::make_shared<const TValues>();
            return;
        }
        const std::lock_guard<std::mutex> lock(guard);
        auto &[bytes, kept] = parsed[file.string()];
        if (!kept || bytes != text) {
            kept = parse(text);
            bytes = std::move(text);
        }
        values = kept;
    }
    std::string get(const std::string &section, const std::string &key, const std::string &def = "") const
    {
        auto it = values->find(lower(section) + "\n" + lower(key));
        return it == values->end() ? def : it->second;
    }
    long long num(const std::string &section, const std::string &key, long long def) const
    {
        const std::string v = get(section, key);
        if (v.empty())
            return def;
        return std::strtoll(v.c_str(), nullptr, 0);
    }

private:
    static bool readAll(const fs::path &file, std::string &text)
    {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char block[4096];
        ssize_t n;
        while ((n = ::read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                text.append(block, size_t(n));
        ::close(fd);
        return n == 0;
    }
    static std::shared_ptr<const TValues> parse(const std::string &text)
    {
        auto values = std::make_shared<TValues>();
        std::string section;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
                section = lower(line.substr(1, line.size() - 2));
                continue;
            }
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            while (!key.empty() && key.back() == ' ')
                key.pop_back();
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            (*values)[section + "\n" + lower(key)] = value;
        }
        return values;
    }
    std::shared_ptr<const TValues> values;
};

// A file descriptor that closes itself.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : fd(fd) {}
    TFd(TFd &&o) noexcept : fd(std::exchange(o.fd, -1)) {}
    TFd &operator=(TFd &&o) noexcept
    {
        if (this != &o) {
            reset();
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
    ~TFd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }

private:
    int fd = -1;
};

struct TTransfer {
    bool active = false;
    bool stalled = false;
    bool kernelCopy = true; // false once the kernel refused to copy between the two files
    int32_t fileBytes = 0;
    int32_t doneBytes = 0;
    int32_t exitCode = 0;
    int32_t endCode = 0;  // the exit code it will end with
    long long step = 0;   // bytes per status poll, from the unit's settings at the start
    TFd source, target;   // no target: the image is read and dropped
    fs::path targetPath;
    fs::path area;        // a push's storage area, which holds at most areaTotal bytes
    long long areaTotal = -1;
    std::string setsKey, imageVersion; // an image's version, into unit.ini once it loaded
};

// The unit's folder and the files in it, built once per device while KX_UNIT_ROOT stays the same
// (tests move it between units in one process).
struct TUnitPaths {
    bool built = false;
    std::string root; // KX_UNIT_ROOT they were built from, empty: beside this library
    fs::path folder, ini, plugged, resetting, counter, memory, card;
    std::string cardPrefix; // card + "/": what a host path on the card starts with
};

struct TDevice {
    int32_t index = 0;
    mutable TUnitPaths paths;
    std::string library; // lower-case name of the device-access library
    int32_t lockDepth = 0;
    bool connected = false;
    TTransfer pull, push, bootloader, gps;
    std::vector<TOstrabelStorageRecord> storage;
    std::vector<TOstrabelFileRecord> files;
    std::vector<TOstrabelProcessRecord> processes;
    std::map<uint32_t, std::string> keys;
    uint32_t nextKey = 0x100;
    uint16_t errorKind = 0;
    std::string errorText, errorDetail;
};

struct TState {
    bool session = false;
    std::string logFile;
    // the log file stays open between calls; its identity tells when it was removed or replaced
    TFd journal;
    std::string journalPath;
    dev_t journalDev = 0;
    ino_t journalIno = 0;
    std::map<int32_t, TDevice> devices;
    int32_t nextHandle = 1;
};

TState &state()
{
    static TState s;
    return s;
}

const fs::path &besideLibrary()
{
    static const fs::path folder = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<const void *>(&besideLibrary), &info) && info.dli_fname)
            return fs::path(info.dli_fname).parent_path() / "unitsim";
        return fs::path("unitsim");
    }();
    return folder;
}

const char *unitRootSetting()
{
    const char *env = std::getenv("KX_UNIT_ROOT");
    return env && *env ? env : "";
}

fs::path unitRoot()
{
    const char *root = unitRootSetting();
    return *root ? fs::path(root) : besideLibrary();
}

const TUnitPaths &pathsOf(const TDevice &d)
{
    TUnitPaths &p = d.paths;
    const char *root = unitRootSetting();
    if (p.built && p.root == root)
        return p;
    p.built = true;
    p.root = root;
    p.folder = unitRoot() / ("unit" + std::to_string(d.index));
    p.ini = p.folder / "unit.ini";
    p.plugged = p.folder / "plugged";
    p.resetting = p.folder / "resetting";
    p.counter = p.folder / kUnitCallCounter;
    p.memory = p.folder / "a";
    p.card = p.folder / "b";
    p.cardPrefix = p.card.string() + "/";
    return p;
}

bool present(const fs::path &file)
{
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0;
}

bool plugged(const TDevice &d) { return present(pathsOf(d).plugged); }

// unit.ini as read once in the entry point being served: each call starts with a fresh read (a
// test may rewrite the file between any two calls), and a write of the library's own drops it.
thread_local uint64_t callSerial = 0;
struct TIniOfCall {
    uint64_t serial = 0;
    std::string file;
    std::optional<TIni> ini;
};
thread_local TIniOfCall iniOfCall;

TIni unitIni(const TDevice &d)
{
    const fs::path &file = pathsOf(d).ini;
    TIniOfCall &kept = iniOfCall;
    if (!kept.ini || kept.serial != callSerial || kept.file != file.native()) {
        kept.ini.emplace(file);
        kept.serial = callSerial;
        kept.file = file.native();
    }
    return *kept.ini;
}

void forgetUnitIni() { iniOfCall.ini.reset(); }

const char *currentCall = ""; // the entry point being served, for the call counter

// A cable pulled at a chosen call, counted the same way in every run: while the unit's folder
// holds the file "calls", each call that reaches the unit adds its name there as a line, and
// the call whose line is number [Cut] AtCall finds the cable out. With [Cut] ForCalls it is
// back for the call that many lines later (a slip); without, it stays out until plugged again.
void countCall(const TDevice &d)
{
    const fs::path &counter = pathsOf(d).counter;
    const TFd out{::open(counter.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)};
    if (!out)
        return;
    const TIni ini = unitIni(d);
    const long long cut = ini.num("Cut", "AtCall", 0), slip = ini.num("Cut", "ForCalls", 0);
    const std::string line = std::string(currentCall) + '\n';
    if (cut <= 0) { // only counting: no need to know how many came before
        (void)!::write(out.get(), line.data(), line.size());
        return;
    }
    // The lines before this call: a run's hundreds of calls would each read all the lines before
    // them, so the count is kept with the file's identity, size and time, and read again only when
    // the file is not the one this library last wrote (started again, or written by another).
    struct TCounted {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = -1;
        timespec mtime{};
        long long lines = 0;
    };
    static std::map<std::string, TCounted> counted;
    const auto same = [](const struct stat &st, const TCounted &c) {
        return st.st_dev == c.dev && st.st_ino == c.ino && st.st_size == c.size && st.st_mtim.tv_sec == c.mtime.tv_sec
            && st.st_mtim.tv_nsec == c.mtime.tv_nsec;
    };
    TCounted &known = counted[counter.string()];
    struct stat st{};
    long long calls = 0;
    if (::fstat(out.get(), &st) == 0 && same(st, known)) {
        calls = known.lines;
    } else if (TFd in{::open(counter.c_str(), O_RDONLY | O_CLOEXEC)}) {
        char block[16384];
        for (ssize_t n; (n = ::read(in.get(), block, sizeof block)) > 0;)
            calls += std::count(block, block + n, '\n');
    }
    const off_t before = st.st_size;
    const bool written = ::write(out.get(), line.data(), line.size()) == ssize_t(line.size());
    known = TCounted();
    if (written && ::fstat(out.get(), &st) == 0 && st.st_size == before + off_t(line.size()))
        known = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, calls + 1};
    std::error_code ec;
    if (calls + 1 == cut) {
        fs::remove(pathsOf(d).plugged, ec);
        fs::remove(pathsOf(d).resetting, ec); // a unit pulled while it resets stays away
    } else if (slip > 0 && calls + 1 == cut + slip) {
        std::ofstream(pathsOf(d).plugged);
    }
}

// The journal line of one call: name, arguments, result, the device's lock depth.
class TJournal {
public:
    TJournal(const char *name, int32_t handle) : name(name), handle(handle)
    {
        args = std::to_string(handle);
        currentCall = name;
        ++callSerial;
    }
    TJournal &arg(const std::string &s)
    {
        args += ", \"" + s + "\"";
        return *this;
    }
    TJournal &arg(long long v)
    {
        args += ", " + std::to_string(v);
        return *this;
    }
    int32_t result(int32_t r)
    {
        TState &s = state();
        if (!s.logFile.empty()) {
            int depth = 0;
            if (auto it = s.devices.find(handle); it != s.devices.end())
                depth = it->second.lockDepth;
            // one write of the whole line: no stream buffer made and dropped at every call
            const std::string line = std::string(name) + "(" + args + ") = " + std::to_string(r) + " [lock "
                + std::to_string(depth) + "]\n";
            if (const int fd = journalFile(s); fd >= 0)
                (void)!::write(fd, line.data(), line.size());
        }
        return r;
    }

private:
    // The open log file, opened again when the session names another or the one held open is no
    // longer at its path (removed, or replaced by another under its name, leaves it without a
    // name): asked of the open file, not by walking the path at every call.
    static int journalFile(TState &s)
    {
        struct stat st{};
        if (s.journal && s.journalPath == s.logFile && ::fstat(s.journal.get(), &st) == 0 && st.st_nlink > 0
            && st.st_dev == s.journalDev && st.st_ino == s.journalIno)
            return s.journal.get();
        s.journal = TFd(::open(s.logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
        s.journalPath = s.logFile;
        if (!s.journal || ::fstat(s.journal.get(), &st) != 0) {
            s.journal.reset();
            return -1;
        }
        s.journalDev = st.st_dev;
        s.journalIno = st.st_ino;
        return s.journal.get();
    }

    const char *name;
    int32_t handle;
    std::string args;
};

TDevice *device(int32_t handle)
{
    auto it = state().devices.find(handle);
    return it == state().devices.end() ? nullptr : &it->second;
}

int32_t fail(TDevice *d, int32_t code, const std::string &text, const std::string &detail = "")
{
    if (d) {
        // [Errors] Kind lets a test see a record that carries no text
        d->errorKind = uint16_t(unitIni(*d).num("Errors", "Kind", 2));
        d->errorText = text;
        d->errorDetail = detail;
    }
    return code;
}

int32_t ok(TDevice *d)
{
    d->errorKind = 0;
    d->errorText.clear();
    d->errorDetail.clear();
    return 0;
}

std::vector<std::string> storageNames(const TDevice &d)
{
    const std::string configured = unitIni(d).get("Unit", "Storages");
    if (!configured.empty()) {
        std::vector<std::string> names;
        size_t start = 0;
        while (start <= configured.size()) {
            const size_t comma = configured.find(',', start);
            names.push_back(configured.substr(start, comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return names;
    }
    if (d.library == "hestren.dll")
        return {"Device", "Storage Card"};
    if (d.library == "doralin.dll")
        return {"Device", "Card"};
    return {"NAND", "SD Card"};
}

bool cardPresent(const TDevice &d) { return unitIni(d).num("Card", "Total", 0) > 0; }

// "A:\x", "\x" -> memory; "B:\x", "\<card name>\x" -> card. Empty relative: the root.
bool splitDevicePath(const TDevice &d, const std::string &path, fs::path &base, std::string &relative)
{
    const TUnitPaths &unit = pathsOf(d);
    std::string p = path;
    for (char &c : p)
        if (c == '/')
            c = '\\';
    if (p.size() >= 2 && p[1] == ':') {
        const char drive = char(std::toupper(static_cast<unsigned char>(p[0])));
        if (drive != 'A' && drive != 'B')
            return false;
        if (drive == 'B' && !cardPresent(d))
            return false;
        base = drive == 'A' ? unit.memory : unit.card;
        relative = p.substr(2);
        return true;
    }
    const std::vector<std::string> names = storageNames(d);
    const std::string card = names.size() > 1 ? names[1] : "";
    const std::string prefix = std::string(1, '\\') + lower(card); // "\\" + ...: a false -Wrestrict at -O3
    const std::string lp = lower(p);
    if (!card.empty() && cardPresent(d) && lp.compare(0, prefix.size(), prefix) == 0
        && (lp.size() == prefix.size() || lp[prefix.size()] == '\\')) {
        base = unit.card;
        relative = p.substr(prefix.size());
        return true;
    }
    base = unit.memory;
    relative = p;
    return true;
}

// [Unit] CaseSensitive=1: a unit whose storage tells names apart by case, as one that is no FAT
// does; a name of another case is another file. Without it a name is found without regard to
// case, as the firmware finds its own.
bool caseSensitive(const TDevice &d) { return unitIni(d).num("Unit", "CaseSensitive", 0) != 0; }

bool hostOf(const TDevice &d, const std::string &path, fs::path &host, bool *isRoot = nullptr)
{
    fs::path base;
    std::string relative;
    if (!splitDevicePath(d, path, base, relative))
        return false;
    if (isRoot)
        *isRoot = winpath::escapesOrEmpty(relative);
    if (relative.find("..") != std::string::npos && winpath::escapesOrEmpty(relative))
        return false; // never outside the unit's folders
    if (!caseSensitive(d)) {
        host = winpath::resolve(base.string(), relative);
        return true;
    }
    host = base;
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part == "..")
            host = host.parent_path();
        else if (!part.empty() && part != ".")
            host /= part;
        start = end + 1;
    }
    return true;
}

// The bytes of the regular files below an open folder, which it closes. Asked at every status poll
// of a push, so it walks the folders by their descriptors rather than by paths, and reads their
// entries into a buffer on the stack: a directory stream is a heap block of tens of KB, made and
// dropped for every folder at every poll.
uint64_t usedBytesIn(int folder)
{
    uint64_t used = 0;
    alignas(struct dirent64) char entries[8192];
    for (;;) {
        const ssize_t got = ::getdents64(folder, entries, sizeof entries);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *e = reinterpret_cast<const struct dirent64 *>(entries + at);
            at += e->d_reclen;
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
                continue;
            struct stat st{};
            if (::fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                const int sub = ::openat(folder, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0)
                    used += usedBytesIn(sub);
            } else if (S_ISREG(st.st_mode)
                       || (S_ISLNK(st.st_mode) && ::fstatat(folder, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))) {
                used += uint64_t(st.st_size);
            }
        }
    }
    ::close(folder);
    return used;
}

uint64_t usedBytes(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : usedBytesIn(fd);
}

uint32_t saturate(long long v) { return v < 0 ? 0 : v > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(v); }

long long areaTotal(const TIni &ini, bool card)
{
    return ini.num(card ? "Card" : "Memory", "Total", card ? 0 : 64 * 1024 * 1024);
}

const fs::path &areaFolder(const TDevice &d, bool card) { return card ? pathsOf(d).card : pathsOf(d).memory; }

// The callers read unit.ini once and hand it on: a transfer reads the unit's state once.
long long freeBytes(const TDevice &d, const TIni &ini, bool card)
{
    return areaTotal(ini, card) - (long long)usedBytes(areaFolder(d, card));
}

bool onCard(const TDevice &d, const fs::path &host)
{
    const std::string &card = pathsOf(d).cardPrefix;
    const std::string &h = host.native();
    // host + "/" starts with card + "/"
    return h.size() + 1 >= card.size() && h.compare(0, card.size() - 1, card, 0, card.size() - 1) == 0
        && (h.size() + 1 == card.size() || h[card.size() - 1] == '/');
}

// What a file or a folder with everything in it takes.
long long bytesOf(const fs::path &p)
{
    std::error_code ec;
    if (fs::is_directory(p, ec))
        return (long long)usedBytes(p);
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : (long long)size;
}

int32_t injectedExit(const TIni &ini, const std::string &key) { return int32_t(ini.num("Inject", key, 0)); }

bool stalled(const TIni &ini, const std::string &key) { return ini.num("Stall", key, 0) != 0; }

// The injection keys are the device path as the desktop wrote it, without regard to case.
std::string injectKey(const std::string &devicePath) { return lower(devicePath); }

int32_t deviceCheck(TDevice *d)
{
    if (!d)
        return kNoDevice;
    countCall(*d);
    if (!d->connected || !plugged(*d))
        return fail(d, kNoDevice, "No device connected", "unit " + std::to_string(d->index));
    return 0;
}

void closeTransfer(TTransfer &t)
{
    t.source.reset();
    t.target.reset();
    t.active = false;
}

int32_t startTransfer(TDevice *d, const TIni &ini, TTransfer &t, const fs::path &from, const fs::path &to,
                      int32_t endCode, bool stall)
{
    if (t.active)
        return fail(d, kBusy, "A transfer is in progress");
    std::error_code ec;
    const auto size = fs::file_size(from, ec);
    if (ec || !fs::is_regular_file(from, ec))
        return fail(d, kNotFound, "Cannot open source file", from.string());
    TFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source)
        return fail(d, kNotFound, "Cannot open source file", from.string());
    TFd target;
    if (!to.empty()) {
        if (!fs::is_directory(to.parent_path(), ec))
            return fail(d, kNotFound, "Target folder not found", to.parent_path().string());
        target = TFd(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!target)
            return fail(d, kFailed, "Cannot create target file", to.string());
    }
    t = TTransfer();
    t.active = true;
    t.stalled = stall;
    t.fileBytes = int32_t(std::min<uintmax_t>(size, 0x7FFFFFFF));
    t.endCode = endCode;
    t.step = std::max<long long>(1, ini.num("Unit", "BytesPerPoll", 1 << 20));
    t.source = std::move(source);
    t.target = std::move(target);
    t.targetPath = to;
    return ok(d);
}

// Moves up to `count` bytes of the transfer: in the kernel from file to file where it can,
// else through one buffer that lives as long as the library and is never cleared. Returns
// the bytes moved; fewer than asked when the source ended or failed.
long long moveBytes(TTransfer &t, long long count)
{
    static char buffer[4 << 20];
    long long moved = 0;
    while (moved < count) {
        const size_t want = size_t(count - moved);
        ssize_t n = -1;
        if (t.target && t.kernelCopy) {
            n = ::copy_file_range(t.source.get(), nullptr, t.target.get(), nullptr, want, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                t.kernelCopy = false;
                continue;
            }
        } else {
            n = ::read(t.source.get(), buffer, std::min(want, sizeof buffer));
            for (ssize_t written = 0; n > 0 && t.target && written < n;) {
                const ssize_t w = ::write(t.target.get(), buffer + written, size_t(n - written));
                if (w <= 0)
                    return moved + written;
                written += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        moved += n;
    }
    return moved;
}

void advance(TTransfer &t)
{
    if (!t.active || t.stalled)
        return;
    const long long want = std::min<long long>(t.step, t.fileBytes - t.doneBytes);
    // the room can go while a push runs (the unit writes its own files too): a full area
    // refuses the next piece as a real one would
    const bool full = want > 0 && t.areaTotal >= 0 && (long long)usedBytes(t.area) + want > t.areaTotal;
    const long long moved = want > 0 && !full ? moveBytes(t, want) : 0;
    t.doneBytes += int32_t(moved);
    if (t.doneBytes >= t.fileBytes || want <= 0 || moved < want) {
        closeTransfer(t);
        // A write that failed (a full disk) or a source that ended early is a failed transfer,
        // not the success the unit would otherwise report.
        const bool whole = t.doneBytes >= t.fileBytes;
        t.exitCode = t.endCode != 0 || whole ? t.endCode : kFailed;
        std::error_code ec;
        if (t.exitCode != 0 && !t.targetPath.empty())
            fs::remove(t.targetPath, ec); // a failed transfer leaves no partial file
    }
}

int32_t transferStatus(const char *name, int32_t h, TTransfer TDevice::*which, int32_t *active, int32_t *fileBytes,
                       int32_t *doneBytes)
{
    TJournal j(name, h);
    TDevice *d = device(h);
    if (!d)
        return j.result(kNoDevice);
    countCall(*d);
    TTransfer &t = d->*which;
    if (t.active && !plugged(*d)) {
        // a pulled cable ends the transfer where it stood: what was written stays on the unit
        closeTransfer(t);
        t.exitCode = kNoDevice;
        return j.result(fail(d, kNoDevice, "No device connected", "unit " + std::to_string(d->index)));
    }
    const bool wasActive = t.active;
    advance(t);
    if (wasActive && !t.active && t.exitCode == 0 && !t.setsKey.empty()) {
        unitSetValue(unitRoot().string(), d->index, "Unit", t.setsKey, t.imageVersion);
        forgetUnitIni();
    }
    if (active) *active = t.active ? 1 : 0;
    if (fileBytes) *fileBytes = t.fileBytes;
    if (doneBytes) *doneBytes = t.doneBytes;
    return j.result(0);
}

int32_t cancelTransfer(const char *name, int32_t h, TTransfer TDevice::*which, int32_t cancelledCode)
{
    TJournal j(name, h);
    TDevice *d = device(h);
    if (!d)
        return j.result(kNoDevice);
    TTransfer &t = d->*which;
    if (t.active) {
        closeTransfer(t);
        t.exitCode = cancelledCode;
        std::error_code ec;
        if (!t.targetPath.empty())
            fs::remove(t.targetPath, ec);
    }
    return j.result(ok(d));
}

int32_t exitStatus(const char *name, int32_t h, TTransfer TDevice::*which)
{
    TJournal j(name, h);
    TDevice *d = device(h);
    return j.result(d ? (d->*which).exitCode : kNoDevice);
}

// The CRC-32 (the polynomial of zip and Ethernet) of a whole file.
bool crc32Of(const fs::path &file, uint32_t &crc)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    TFd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in)
        return false;
    static unsigned char block[1 << 16];
    uint32_t c = 0xFFFFFFFFu;
    for (;;) {
        const ssize_t n = ::read(in.get(), block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            c = table[(c ^ block[i]) & 0xFF] ^ (c >> 8);
    }
    crc = c ^ 0xFFFFFFFFu;
    return true;
}

bool maskMatches(const std::string &mask, const std::string &name)
{
    const std::string m = lower(mask), n = lower(name);
    if (m == "*.*" || m == "*")
        return true;
    size_t mi = 0, ni = 0, star = std::string::npos, back = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
            ++mi;
            ++ni;
        } else if (mi < m.size() && m[mi] == '*') {
            star = mi++;
            back = ni;
        } else if (star != std::string::npos) {
            mi = star + 1;
            ni = ++back;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*')
        ++mi;
    return mi == m.size();
}

// body(TDevice *, const fs::path &host, bool isRoot) -> result
template <typename F> int32_t pathCall(const char *name, int32_t h, const char16_t *path, F body)
{
    TJournal j(name, h);
    const std::string p = utf8(path);
    j.arg(p);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    fs::path host;
    bool isRoot = false;
    if (!hostOf(*d, p, host, &isRoot))
        return j.result(fail(d, kNotFound, "Invalid path", p));
    return j.result(body(d, host, isRoot));
}

// Starts a push (PC to device) or a pull (device to PC) of one file.
int32_t fileTransfer(const char *name, int32_t h, const char *pcFile, const char16_t *deviceFile, bool push)
{
    TJournal j(name, h);
    const std::string pc = pcFile ? pcFile : "", dev = utf8(deviceFile);
    if (push)
        j.arg(pc).arg(dev);
    else
        j.arg(dev).arg(pc);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    fs::path host;
    if (!hostOf(*d, dev, host))
        return j.result(fail(d, kNotFound, "Invalid path", dev));
    const TIni ini = unitIni(*d);
    const int32_t endCode = injectedExit(ini, injectKey(dev));
    const bool stall = stalled(ini, injectKey(dev));
    if (!push)
        return j.result(startTransfer(d, ini, d->pull, host, pc, endCode, stall));
    const bool toCard = onCard(*d, host);
    std::error_code sizeError, replacedError;
    const long long size = (long long)fs::file_size(pc, sizeError);
    const bool replacing = fs::is_regular_file(host, replacedError);
    const long long replaced = replacing ? (long long)fs::file_size(host, replacedError) : 0;
    const long long room = freeBytes(*d, ini, toCard);
    // a new file needs an entry even when it is empty
    if (!sizeError && (size > room + replaced || (!replacing && room <= 0)))
        return j.result(fail(d, kNoSpace, "Not enough space on the device", dev));
    const int32_t r = startTransfer(d, ini, d->push, pc, host, endCode, stall);
    if (r == 0) {
        d->push.area = areaFolder(*d, toCard);
        d->push.areaTotal = areaTotal(ini, toCard);
    }
    return j.result(r);
}

// Starts a boot-loader or receiver firmware load: the image is read, nothing is written.
int32_t imageLoad(const char *name, int32_t h, const char *imageFile, TTransfer TDevice::*which, const char *key)
{
    TJournal j(name, h);
    const std::string image = imageFile ? imageFile : "";
    j.arg(image);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    const TIni ini = unitIni(*d);
    const int32_t r = startTransfer(d, ini, d->*which, image, {}, injectedExit(ini, key), stalled(ini, key));
    // an image that opens with "VERSION a.b.c" becomes the unit's boot loader or receiver version
    std::ifstream in(image, std::ios::binary);
    std::string first;
    std::getline(in, first);
    if (r == 0 && first.rfind("VERSION ", 0) == 0) {
        TTransfer &t = d->*which;
        t.setsKey = which == &TDevice::bootloader ? "Version" : "GpsVersion";
        t.imageVersion = first.substr(8, first.find_last_not_of("\r") - 7);
    }
    return j.result(r);
}

int32_t stub(const char *name)
{
    return TJournal(name, 0).result(kNotSupported);
}

} // namespace

KX_EXPORT int32_t CreateSession(const char *sessionName, const char *logFile)
{
    TState &s = state();
    s.session = true;
    s.logFile = logFile && *logFile ? winpath::hostPath(logFile) : std::string();
    if (!s.logFile.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(s.logFile).parent_path(), ec);
    }
    return TJournal("CreateSession", 0).arg(sessionName ? sessionName : "").arg(logFile ? logFile : "").result(0);
}

KX_EXPORT int32_t DestroySession()
{
    TJournal j("DestroySession", 0);
    const int32_t r = j.result(0);
    state() = TState();
    return r;
}

KX_EXPORT int32_t LoadDevice(const char *deviceLibrary, int32_t kind, int32_t timeout, int32_t deviceIndex)
{
    TJournal j("LoadDevice", 0);
    const std::string library = lower(deviceLibrary ? deviceLibrary : "");
    j.arg(library).arg(kind).arg(timeout).arg(deviceIndex);
    if (!state().session || (library != "pellador.dll" && library != "hestren.dll" && library != "doralin.dll"))
        return j.result(0);
    const int32_t handle = state().nextHandle++;
    TDevice &d = state().devices[handle];
    d.index = deviceIndex;
    d.library = library;
    return j.result(handle);
}

KX_EXPORT int32_t UnloadDevice(int32_t h)
{
    TJournal j("UnloadDevice", h);
    const int32_t r = j.result(device(h) ? 0 : kNoDevice);
    state().devices.erase(h);
    return r;
}

KX_EXPORT int32_t LockDevice(int32_t h)
{
    TDevice *d = device(h);
    if (d)
        ++d->lockDepth;
    return TJournal("LockDevice", h).result(d ? 0 : kNoDevice);
}

KX_EXPORT int32_t UnlockDevice(int32_t h)
{
    TDevice *d = device(h);
    if (d && d->lockDepth > 0)
        --d->lockDepth;
    return TJournal("UnlockDevice", h).result(d ? 0 : kNoDevice);
}

KX_EXPORT int32_t ClearAllLocks()
{
    for (auto &[handle, d] : state().devices)
        d.lockDepth = 0;
    TJournal("ClearAllLocks", 0).result(1);
    return 1;
}

KX_EXPORT int32_t GetErrorInformation(int32_t h, TOstrabelErrorRecord *error)
{
    TJournal j("GetErrorInformation", h);
    TDevice *d = device(h);
    if (!d || !error)
        return j.result(kNoDevice);
    std::memset(error, 0, sizeof *error);
    error->kind = d->errorKind;
    std::strncpy(error->text, d->errorText.c_str(), sizeof error->text - 1);
    std::strncpy(error->detail, d->errorDetail.c_str(), sizeof error->detail - 1);
    return j.result(0);
}

KX_EXPORT int32_t PelladorConnect(int32_t h)
{
    TJournal j("PelladorConnect", h);
    TDevice *d = device(h);
    if (!d)
        return j.result(kNoDevice);
    countCall(*d);
    // a reset unit answers again after [Reset] AwayPolls connection attempts
    const fs::path &resetting = pathsOf(*d).resetting;
    if (!plugged(*d) && fs::exists(resetting)) {
        long long left = 0;
        std::ifstream(resetting) >> left;
        std::error_code ec;
        if (left <= 1) {
            fs::remove(resetting, ec);
            std::ofstream(pathsOf(*d).plugged);
        } else {
            std::ofstream(resetting, std::ios::trunc) << left - 1;
        }
    }
    if (!plugged(*d))
        return j.result(fail(d, kNoDevice, "No device connected", "unit " + std::to_string(d->index)));
    d->connected = true;
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorDisconnect(int32_t h)
{
    TJournal j("PelladorDisconnect", h);
    TDevice *d = device(h);
    if (!d)
        return j.result(kNoDevice);
    d->connected = false;
    return j.result(0);
}

KX_EXPORT int32_t GetDeviceInformation(int32_t h, TOstrabelDeviceInformation *info)
{
    TJournal j("GetDeviceInformation", h);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    const TIni ini = unitIni(*d);
    int major = 0, minor = 0, build = 0;
    std::sscanf(ini.get("Unit", "Version", "3.60.1026").c_str(), "%d.%d.%d", &major, &minor, &build);
    putWide(info->deviceName, ini.get("Unit", "Name", TUnitSettings().name));
    putWide(info->deviceText, ini.get("Unit", "Text", "Korvex navigation unit"));
    info->versionMajor = major;
    info->versionMinor = minor;
    info->versionBuild = build;
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorGetDeviceID(int32_t h, TOstrabelDeviceId *id)
{
    TJournal j("PelladorGetDeviceID", h);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    id->deviceId = uint32_t(unitIni(*d).num("Unit", "DeviceId", 1));
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorGetGpsDeviceVersion(int32_t h, TOstrabelGpsVersion *version)
{
    TJournal j("PelladorGetGpsDeviceVersion", h);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    int major = 0, minor = 0, build = 0;
    std::sscanf(unitIni(*d).get("Unit", "GpsVersion", "2.3.0").c_str(), "%d.%d.%d", &major, &minor, &build);
    version->major = major;
    version->minor = minor;
    version->build = build;
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorGetAvailableStorage(int32_t h, int32_t *count, const TOstrabelStorageRecord **records)
{
    TJournal j("PelladorGetAvailableStorage", h);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    const std::vector<std::string> names = storageNames(*d);
    const TIni ini = unitIni(*d);
    d->storage.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        const bool card = i > 0;
        if (card && !cardPresent(*d))
            break;
        TOstrabelStorageRecord rec{};
        putWide(rec.name, names[i]);
        // the record holds 32 bits: large areas report the most it can say
        rec.totalBytes = saturate(ini.num(card ? "Card" : "Memory", "Total", card ? 0 : 64 * 1024 * 1024));
        rec.freeBytes = saturate(freeBytes(*d, ini, card && i == 1));
        d->storage.push_back(rec);
    }
    *count = int32_t(d->storage.size());
    *records = d->storage.data();
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorCreateDirectory(int32_t h, const char16_t *path)
{
    return pathCall("PelladorCreateDirectory", h, path, [](TDevice *d, const fs::path &host, bool isRoot) {
        std::error_code ec;
        if (isRoot || fs::is_directory(host, ec))
            return ok(d);
        if (freeBytes(*d, unitIni(*d), onCard(*d, host)) <= 0)
            return fail(d, kNoSpace, "Not enough space on the device", host.filename().string());
        if (!fs::is_directory(host.parent_path(), ec) || !fs::create_directory(host, ec))
            return fail(d, kNotFound, "Cannot create folder", host.filename().string());
        return ok(d);
    });
}

KX_EXPORT int32_t PelladorRemoveDirectory(int32_t h, const char16_t *path)
{
    return pathCall("PelladorRemoveDirectory", h, path, [](TDevice *d, const fs::path &host, bool isRoot) {
        std::error_code ec;
        if (isRoot)
            return fail(d, kFailed, "The root of a storage area cannot be removed");
        if (!fs::is_directory(host, ec))
            return fail(d, kNotFound, "Folder not found", host.filename().string());
        fs::remove_all(host, ec);
        return ec ? fail(d, kFailed, "Cannot remove folder") : ok(d);
    });
}

KX_EXPORT int32_t PelladorDeleteFile(int32_t h, const char16_t *path)
{
    return pathCall("PelladorDeleteFile", h, path, [](TDevice *d, const fs::path &host, bool) {
        std::error_code ec;
        if (!fs::is_regular_file(host, ec) || !fs::remove(host, ec))
            return fail(d, kNotFound, "File not found", host.filename().string());
        return ok(d);
    });
}

KX_EXPORT int32_t PelladorDirectoryExists(int32_t h, const char16_t *path)
{
    return pathCall("PelladorDirectoryExists", h, path, [](TDevice *d, const fs::path &host, bool) {
        std::error_code ec;
        return fs::is_directory(host, ec) ? ok(d) : fail(d, kNotFound, "Folder not found");
    });
}

KX_EXPORT int32_t PelladorFileExists(int32_t h, const char16_t *path)
{
    return pathCall("PelladorFileExists", h, path, [](TDevice *d, const fs::path &host, bool) {
        std::error_code ec;
        return fs::is_regular_file(host, ec) ? ok(d) : fail(d, kNotFound, "File not found");
    });
}

KX_EXPORT int32_t PelladorGetInstalledFiles(int32_t h, const char16_t *folder, const char16_t *mask, int32_t *count,
                                            const TOstrabelFileRecord **records)
{
    TJournal j("PelladorGetInstalledFiles", h);
    std::string f = utf8(folder), m = utf8(mask);
    j.arg(f).arg(m);
    // a mask with a folder part ("sub\\x.dat") lists that folder: a size query of one file
    const size_t slash = m.find_last_of("\\/");
    if (slash != std::string::npos) {
        f += "\\" + m.substr(0, slash);
        m = m.substr(slash + 1);
    }
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    fs::path host;
    std::error_code ec;
    if (!hostOf(*d, f, host) || !fs::is_directory(host, ec))
        return j.result(fail(d, kNotFound, "Folder not found", f));
    std::vector<fs::directory_entry> entries;
    // a mask matches without regard to case, also where names are told apart by it
    for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec))
        if (maskMatches(m.empty() ? "*.*" : m, it->path().filename().string()))
            entries.push_back(*it);
    // names that differ only in case come in one order whatever the folder's own
    const auto key = [](const fs::directory_entry &e) {
        const std::string name = e.path().filename().string();
        return std::make_pair(lower(name), name);
    };
    std::sort(entries.begin(), entries.end(), [&key](const auto &a, const auto &b) { return key(a) < key(b); });
    d->files.assign(entries.size(), TOstrabelFileRecord{});
    for (size_t i = 0; i < entries.size(); ++i) {
        putWide(d->files[i].name, entries[i].path().filename().string());
        const bool dir = entries[i].is_directory(ec);
        d->files[i].size = dir ? 0 : int32_t(std::min<uintmax_t>(entries[i].file_size(ec), 0x7FFFFFFF));
        d->files[i].attributes = dir ? kOstrabelAttrDirectory : kOstrabelAttrArchive;
    }
    *count = int32_t(d->files.size());
    *records = d->files.data();
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorGetFileCRC(int32_t h, const char16_t *deviceFile, uint32_t *crc)
{
    return pathCall("PelladorGetFileCRC", h, deviceFile, [crc](TDevice *d, const fs::path &host, bool) {
        std::error_code ec;
        if (!crc || !fs::is_regular_file(host, ec))
            return fail(d, kNotFound, "File not found", host.filename().string());
        return crc32Of(host, *crc) ? ok(d) : fail(d, kFailed, "Cannot read file", host.filename().string());
    });
}

// The PC's side of the comparison, worked out the same way; it needs no unit.
KX_EXPORT int32_t PelladorGetLocalFileCRC(int32_t h, const char *pcFile, uint32_t *crc)
{
    TJournal j("PelladorGetLocalFileCRC", h);
    const std::string path = pcFile ? pcFile : "";
    j.arg(path);
    if (!crc || !crc32Of(path, *crc))
        return j.result(fail(device(h), kNotFound, "Cannot read file", path));
    return j.result(0);
}

KX_EXPORT int32_t PelladorLoadFile(int32_t h, const char *pcFile, const char16_t *deviceFile)
{
    return fileTransfer("PelladorLoadFile", h, pcFile, deviceFile, true);
}

KX_EXPORT int32_t PelladorSaveFile(int32_t h, const char16_t *deviceFile, const char *pcFile)
{
    return fileTransfer("PelladorSaveFile", h, pcFile, deviceFile, false);
}

KX_EXPORT int32_t PelladorLoadFileStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes)
{
    return transferStatus("PelladorLoadFileStatus", h, &TDevice::push, active, fileBytes, doneBytes);
}

KX_EXPORT int32_t PelladorSaveFileStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes)
{
    return transferStatus("PelladorSaveFileStatus", h, &TDevice::pull, active, fileBytes, doneBytes);
}

KX_EXPORT int32_t PelladorLoadBootloaderStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes)
{
    return transferStatus("PelladorLoadBootloaderStatus", h, &TDevice::bootloader, active, fileBytes, doneBytes);
}

KX_EXPORT int32_t PelladorLoadGPSFirmwareStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes)
{
    return transferStatus("PelladorLoadGPSFirmwareStatus", h, &TDevice::gps, active, fileBytes, doneBytes);
}

KX_EXPORT int32_t PelladorCancelLoadFile(int32_t h)
{
    return cancelTransfer("PelladorCancelLoadFile", h, &TDevice::push, kPushCancelled);
}

KX_EXPORT int32_t PelladorCancelSaveFile(int32_t h)
{
    return cancelTransfer("PelladorCancelSaveFile", h, &TDevice::pull, kPullCancelled);
}

KX_EXPORT int32_t PelladorGetUploadExitStatus(int32_t h)
{
    return exitStatus("PelladorGetUploadExitStatus", h, &TDevice::pull);
}

KX_EXPORT int32_t PelladorGetDownloadExitStatus(int32_t h)
{
    return exitStatus("PelladorGetDownloadExitStatus", h, &TDevice::push);
}

KX_EXPORT int32_t PelladorGetLoadBootloaderExitStatus(int32_t h)
{
    return exitStatus("PelladorGetLoadBootloaderExitStatus", h, &TDevice::bootloader);
}

KX_EXPORT int32_t PelladorGetLoadGPSFirmwareExitStatus(int32_t h)
{
    return exitStatus("PelladorGetLoadGPSFirmwareExitStatus", h, &TDevice::gps);
}

KX_EXPORT int32_t PelladorLoadBootloader(int32_t h, const char *imageFile)
{
    return imageLoad("PelladorLoadBootloader", h, imageFile, &TDevice::bootloader, "@bootloader");
}

KX_EXPORT int32_t PelladorLoadGPSFirmware(int32_t h, const char *imageFile)
{
    return imageLoad("PelladorLoadGPSFirmware", h, imageFile, &TDevice::gps, "@gpsfirmware");
}

KX_EXPORT int32_t PelladorMoveFile(int32_t h, const char16_t *source, const char16_t *destination, int32_t flags)
{
    TJournal j("PelladorMoveFile", h);
    const std::string from = utf8(source), to = utf8(destination);
    j.arg(from).arg(to).arg(flags);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    fs::path a, b;
    bool aRoot = false, bRoot = false;
    std::error_code ec;
    if (!hostOf(*d, from, a, &aRoot) || !hostOf(*d, to, b, &bRoot) || aRoot || bRoot || !fs::exists(a, ec))
        return j.result(fail(d, kNotFound, "Cannot move", from));
    if (fs::is_directory(b, ec) && !fs::is_directory(a, ec))
        return j.result(fail(d, kFailed, "Target is a folder", to));
    // a move between memory and card is a copy: the target area needs the room
    if (const bool toCard = onCard(*d, b); onCard(*d, a) != toCard) {
        const long long replaced = fs::is_regular_file(b, ec) ? bytesOf(b) : 0;
        if (bytesOf(a) > freeBytes(*d, unitIni(*d), toCard) + replaced)
            return j.result(fail(d, kNoSpace, "Not enough space on the device", to));
    }
    fs::rename(a, b, ec);
    return j.result(ec ? fail(d, kFailed, "Cannot move", ec.message()) : ok(d));
}

KX_EXPORT int32_t PelladorGetProcessList(int32_t h, int32_t *count, const TOstrabelProcessRecord **records)
{
    TJournal j("PelladorGetProcessList", h);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    const std::string list = unitIni(*d).get("Unit", "Processes", "gwes.exe,explorer.exe");
    d->processes.clear();
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        TOstrabelProcessRecord rec{};
        putWide(rec.name, list.substr(start, comma - start));
        d->processes.push_back(rec);
        start = comma + 1;
    }
    *count = int32_t(d->processes.size());
    *records = d->processes.data();
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorRegOpenKeyEx(int32_t h, uint32_t key, const char16_t *subKey, uint32_t options,
                                       uint32_t access, uint32_t *result)
{
    TJournal j("PelladorRegOpenKeyEx", h);
    const std::string sub = utf8(subKey);
    j.arg(key).arg(sub).arg(options).arg(access);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    const uint32_t k = d->nextKey++;
    d->keys[k] = lower(sub);
    *result = k;
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorRegQueryValueEx(int32_t h, uint32_t key, const char16_t *name, uint32_t *, uint32_t *type,
                                          uint8_t *data, uint32_t *size)
{
    TJournal j("PelladorRegQueryValueEx", h);
    const std::string n = utf8(name);
    j.arg(key).arg(n);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    auto it = d->keys.find(key);
    if (it == d->keys.end())
        return j.result(fail(d, kNotFound, "Key not open"));
    // [Registry] <sub key>\<value name>=<text>, stored as a wide string value (type 1)
    const std::string value = unitIni(*d).get("Registry", it->second + "\\" + lower(n), "\x01");
    if (value == "\x01")
        return j.result(fail(d, kNotFound, "Value not found", n));
    const uint32_t need = uint32_t((value.size() + 1) * 2);
    if (type) *type = 1;
    if (!data || !size || *size < need) {
        if (size) *size = need;
        return j.result(fail(d, kFailed, "Buffer too small"));
    }
    for (size_t i = 0; i <= value.size(); ++i) {
        const char16_t c = i < value.size() ? char16_t(static_cast<unsigned char>(value[i])) : 0;
        std::memcpy(data + 2 * i, &c, 2);
    }
    *size = need;
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorRegCloseKey(int32_t h, uint32_t key)
{
    TJournal j("PelladorRegCloseKey", h);
    j.arg(key);
    TDevice *d = device(h);
    if (!d)
        return j.result(kNoDevice);
    return j.result(d->keys.erase(key) ? 0 : kNotFound);
}

KX_EXPORT int32_t PelladorFormatMedia(int32_t h, const char *driveRoot)
{
    TJournal j("PelladorFormatMedia", h);
    const std::string root = driveRoot ? driveRoot : "";
    j.arg(root);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    fs::path host;
    bool isRoot = false;
    if (!hostOf(*d, root, host, &isRoot) || !isRoot)
        return j.result(fail(d, kNotFound, "Not a storage area", root));
    std::error_code ec;
    for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec))
        fs::remove_all(it->path(), ec);
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorGenericCommand(int32_t h, uint8_t command, int32_t a, int32_t b)
{
    TJournal j("PelladorGenericCommand", h);
    j.arg(command).arg(a).arg(b);
    TDevice *d = device(h);
    if (int32_t r = deviceCheck(d))
        return j.result(r);
    if (command == 1 && a == 2) { // reset: the unit goes away for [Reset] AwayPolls attempts (-1: for good)
        const long long away = unitIni(*d).num("Reset", "AwayPolls", 0);
        if (away != 0) {
            std::error_code ec;
            fs::remove(pathsOf(*d).plugged, ec);
            d->connected = false;
        }
        if (away > 0)
            std::ofstream(pathsOf(*d).resetting, std::ios::trunc) << away;
    }
    return j.result(ok(d));
}

KX_EXPORT int32_t PelladorGetSystemMetrics(int32_t h, int32_t index)
{
    TJournal j("PelladorGetSystemMetrics", h);
    j.arg(index);
    TDevice *d = device(h);
    if (!d)
        return j.result(0);
    return j.result(int32_t(unitIni(*d).num("Metrics", std::to_string(index), 0)));
}

// Entry points the desktop binds and never calls.
#define KX_STUB(name) \
    KX_EXPORT int32_t name() { return stub(#name); }
KX_STUB(Version)
KX_STUB(DevicesLoaded)
KX_STUB(SetLogging)
KX_STUB(PelladorConnectionStatus)
KX_STUB(PelladorGetApplicationVersion)
KX_STUB(PelladorGetDirectoryEnum)
KX_STUB(PelladorGetCardID)
KX_STUB(PelladorRegEnumKeyEx)
KX_STUB(PelladorRegCreateKeyEx)
KX_STUB(PelladorRegDeleteKey)
KX_STUB(PelladorRegQueryInfoKey)
KX_STUB(PelladorRegEnumValue)
KX_STUB(PelladorRegDeleteValue)
KX_STUB(PelladorRegSetValueEx)
KX_STUB(PelladorDeltree)
KX_STUB(PelladorSendUSBDebugPacket)
KX_STUB(PelladorGetUSBDebugPacket)
KX_STUB(PelladorGetUnitID)
KX_STUB(PelladorSetUnitID)
KX_STUB(PelladorGetNANDFlashDump)
KX_STUB(PelladorGetFileHash) // not exported by the test build that lacks one (incomplete.map)
KX_STUB(PelladorCreateProcess)
KX_STUB(PelladorFindFirstFile)
KX_STUB(ClearLock)
