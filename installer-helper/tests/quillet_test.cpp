// Runs Quillet.dll the way the installer does (LoadLibrary, GetProcAddress) against real
// shortcut files written through the shell's own link object into the four shell folders.
// Meant for a throw-away Wine prefix: it deletes the "Trailon*" shortcuts of those folders.
// Exit status 0 when every check passed.
#include "quillet.h"

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the exported functions against tables of cases, comparing what they return and what they
// leave on disk with the expected outcome. main starts COM, loads the library and finds the
// folders; a test function then takes its cases, has setUp sweep the folders and write a case's
// shortcuts, calls the export and hands the results to check. The function pointers, folder paths
// and failure count are globals, and loadLibrary and findFolders must have filled the first two
// before a test runs. The enumerators stand in the order in which the language cases expect the
// folders to be searched.
enum Folder { CommonDesktop, CommonPrograms, UserDesktop, UserPrograms, FolderCount };

// Indexed by Folder, so the entries must keep the order of the enumerators; findFolders looks each
// path up through this table.
constexpr int kCsidl[FolderCount] = {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_PROGRAMS,
                                     CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS};

constexpr char kGroup[] = "Korvex";
// In code page 932 the second byte of these characters is 0x5C, the byte of "\\".
constexpr char kGroupEndingInTrailByte[] = "Korvex\x95\x5C"; // Korvex + U+8868
// Under code page 932 the file name is one double-byte character followed by Trailon_Desktop.exe.
// A search that looks at single bytes takes the 0x5C for the last separator and sees the desktop
// program's name behind it.
constexpr char kProgramBehindTrailByte[] =
    "C:\\Program Files\\Korvex\\\x95\x5CTrailon_Desktop.exe";   // U+8868 + name
// Two characters but four bytes. A length check that counts characters would take this for a
// two-letter code, although with its terminator it needs five bytes.
constexpr char kTwoDoubleByteCharacters[] = "\x93\xFA\x96\x7B"; // U+65E5 U+672C
constexpr char kProgram[] = "C:\\Program Files\\Korvex\\Trailon_Desktop.exe";
constexpr char kProgramUpper[] = "C:\\PROGRAM FILES\\KORVEX\\TRAILON_DESKTOP.EXE";
constexpr char kUpdater[] = "C:\\Program Files\\Korvex\\Trailon_Update.exe";
// The mode DeleteShortcuts is expected to return. It shares no bit with kCallerErrorMode, so a
// mix-up of the two or a combination of them fails the checks in testDelete.
constexpr UINT kQuietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
constexpr UINT kCallerErrorMode = SEM_NOGPFAULTERRORBOX;

// Describes one link file to create. The target and arguments are plain pointers that are not
// copied, so they must outlive the case; the tables here use constants for them.
struct Shortcut {
    Folder folder;
    std::string group; // empty: directly in the folder
    std::string name;
    const char *target;
    const char *arguments;
};

// The three pointers stay null until loadLibrary has looked up the exports, and they stay usable
// because the library is not unloaded.
decltype(&DeleteShortcuts) deleteShortcuts;
decltype(&GetUserLanguage2) getUserLanguage2;
decltype(&GetUserLanguage) getUserLanguage;

// Indexed by Folder and filled by findFolders. Code that builds a path adds the separator itself.
std::string folders[FolderCount];
int failures = 0;

// Counts and prints a failure but lets the run go on, so that one run reports the failures of many
// cases. main turns the count into the exit status.
void check(bool ok, const std::string &what) {
    if (!ok) {
        ++failures;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

// Wide calls throughout: the boundary cases hold paths longer than the ANSI calls take.
std::wstring wide(const std::string &text) {
    // One wide character per byte plus the terminator is room enough: the 8 bytes of
    // kGroupEndingInTrailByte become 7 characters under code page 932.
    std::wstring out(text.size() + 1, L'\0');
    int n =
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()));
    // With a length of -1 the returned count includes the terminator, which is dropped here:
    // "Trailon" gives 8 and leaves 7. A failed conversion returns 0 and yields an empty string.
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}

bool exists(const std::string &path) {
    // A path whose attributes cannot be read counts as absent, whatever the reason, and a
    // directory counts as present.
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives the one place where a shortcut lies, so creating, holding open and checking agree on it. A
// desktop shortcut with an empty group gets no extra separator; with group Korvex and name Trailon
// the path ends in \Korvex\Trailon.lnk.
std::string pathOf(const Shortcut &s) {
    std::string path = folders[s.folder] + "\\";
    if (!s.group.empty()) {
        path += s.group + "\\";
    }
    return path + s.name + ".lnk";
}

// Works on one folder without going into sub-folders, which is why sweep calls it again for each
// group. The pattern also covers the longer names in the tables, such as "Trailon Navigator" and
// the boundary names filled up with x.
void deleteMatches(const std::string &folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide(folder + "\\Trailon*.lnk").c_str(), &found);
    // A missing folder and a folder without a match both end here, and both are normal for a
    // sweep.
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        // The found name is appended in its wide form, so it does not pass through the ANSI code
        // page and cannot lose characters on the way.
        std::wstring path = wide(folder + "\\") + found.cFileName;
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Every case starts from folders without the product's shortcuts.
void sweep() {
    for (const std::string &folder : folders) {
        deleteMatches(folder);
        for (const char *group : {kGroup, kGroupEndingInTrailByte}) {
            deleteMatches(folder + "\\" + group);
            // RemoveDirectoryW takes only an empty directory, so the shortcuts have to go first,
            // and a group folder that holds other files stays.
            RemoveDirectoryW(wide(folder + "\\" + group).c_str());
        }
    }
}

// Leaves an empty file, which is enough for a link target. CREATE_ALWAYS cuts an existing file to
// nothing, and the parent folder must already exist.
bool createFile(const std::string &path) {
    HANDLE file =
        CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

// Through the shell's link object, so the files are what a real installation leaves.
bool createShortcut(const Shortcut &s) {
    if (!s.group.empty()) {
        // The result is ignored because the folder may exist from an earlier shortcut of the same
        // case. If it really could not be made, the Save below fails.
        CreateDirectoryW(wide(folders[s.folder] + "\\" + s.group).c_str(), nullptr);
    }
    IShellLinkA *link = nullptr;
    IPersistFile *file = nullptr;
    // The chain stops at the first call that fails, so the later pointers stay null and the
    // clean-up below releases only what was obtained. The calling thread must have COM
    // initialised, which main does.
    bool saved =
        SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void **>(&link))) &&
        SUCCEEDED(link->SetPath(s.target)) && SUCCEEDED(link->SetArguments(s.arguments)) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))) &&
        SUCCEEDED(file->Save(wide(pathOf(s)).c_str(), TRUE));
    if (file != nullptr) {
        file->Release();
    }
    if (link != nullptr) {
        link->Release();
    }
    // Success codes alone are not enough: the file must also be found under the path that the
    // checks will use later.
    return saved && exists(pathOf(s));
}

// The target as a reader of the shortcut gets it back.
std::string storedTarget(const Shortcut &s) {
    IShellLinkA *link = nullptr;
    IPersistFile *file = nullptr;
    // Stays empty when the link cannot be loaded, so a failed read comes back as the empty text
    // and fails the comparison in testLanguage.
    char target[MAX_PATH] = "";
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void **>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))) &&
        SUCCEEDED(file->Load(wide(pathOf(s)).c_str(), STGM_READ))) {
        link->GetPath(target, MAX_PATH, nullptr, 0);
    }
    if (file != nullptr) {
        file->Release();
    }
    if (link != nullptr) {
        link->Release();
    }
    return target;
}

// Brings the folders into the exact state of one case, whatever the case before left behind. On
// false the failure has already been counted, and the caller skips the case because its outcome
// would mean nothing.
bool setUp(const std::vector<Shortcut> &shortcuts, const char *what) {
    sweep();
    for (const Shortcut &s : shortcuts) {
        if (!createShortcut(s)) {
            check(false, std::string(what) + ": cannot create " + pathOf(s));
            return false;
        }
    }
    return true;
}

// The caller's buffer is 4 bytes; the bytes behind it must stay untouched.
std::string callLanguage(const char *name, const char *group, int matchFirst, bool literalExport,
                         bool &wroteBehind) {
    // Twice the promised size and filled with a marker: the first 4 bytes belong to the callee,
    // the last 4 reveal a write past them.
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    if (literalExport) {
        getUserLanguage(name, group, buffer);
    } else {
        getUserLanguage2(name, group, buffer, matchFirst);
    }
    wroteBehind = std::memcmp(buffer + 4, "####", 4) != 0;
    // The length is capped at 4, so a missing terminator cannot make the read run on. A callee
    // that writes nothing yields "####", which differs from the empty text expected when no code
    // is found.
    return std::string(buffer, strnlen(buffer, 4));
}

// The expected text is that of GetUserLanguage2; runLanguageCases derives the one for
// GetUserLanguage from it.
struct LanguageCase {
    const char *what;
    std::vector<Shortcut> shortcuts;
    const char *name;
    const char *group;
    int matchFirst;
    const char *expected;
};

// Runs each case through both exports on one set of shortcuts, which works because reading a
// language does not change the files.
void runLanguageCases(const std::vector<LanguageCase> &cases) {
    for (const LanguageCase &c : cases) {
        if (!setUp(c.shortcuts, c.what)) {
            continue;
        }
        // GetUserLanguage is the literal-name form and must agree wherever the name is literal.
        for (bool literalExport : {false, true}) {
            bool wroteBehind = false;
            std::string got =
                callLanguage(c.name, c.group, c.matchFirst, literalExport, wroteBehind);
            // A match-first case carries a wildcard, which the literal export must treat as part
            // of the name and so find nothing: "Trailon*" expects "nld" from the first export and
            // "" from the second. A match-first case with a plain name would need a different
            // rule.
            std::string expected = literalExport && c.matchFirst ? "" : c.expected;
            const char *how = literalExport ? " (GetUserLanguage)" : " (GetUserLanguage2)";
            check(got == expected, std::string(c.what) + how + ": got \"" + got +
                                       "\", expected \"" + expected + "\"");
            check(!wroteBehind, std::string(c.what) + how + ": wrote past the 4-byte buffer");
        }
    }
}

// The boundary names come from main, because their length depends on the path of the user's
// desktop. The table keeps pointers into these strings, so they must live until the call returns.
void testLanguage(const std::string &fitsUserDesktop, const std::string &tooLongForUserDesktop,
                  const std::string &tooLong) {
    // clang-format off
    const std::vector<LanguageCase> cases = {
        {"null group: the shortcut lies directly in the program folder",
         {{UserPrograms, "", "Trailon", kProgram, "deu"}}, "Trailon", nullptr, 0, "deu"},
        {"empty group behaves as null",
         {{UserPrograms, "", "Trailon", kProgram, "deu"}}, "Trailon", "", 0, "deu"},
        {"group names the program sub-folder",
         {{CommonPrograms, kGroup, "Trailon", kProgram, "fra"}}, "Trailon", kGroup, 0, "fra"},
        {"with a group, a shortcut outside it is not the one",
         {{UserPrograms, "", "Trailon", kProgram, "fra"}}, "Trailon", kGroup, 0, ""},
        {"desktops are searched without the group",
         {{UserDesktop, "", "Trailon", kProgram, "ita"}}, "Trailon", kGroup, 0, "ita"},
        {"match-first resolves a trailing asterisk",
         {{UserPrograms, kGroup, "Trailon Navigator", kProgram, "nld"}}, "Trailon*", kGroup, 1, "nld"},
        {"without match-first the asterisk is part of the name",
         {{UserPrograms, kGroup, "Trailon Navigator", kProgram, "nld"}}, "Trailon*", kGroup, 0, ""},
        {"leading blanks are skipped and later arguments ignored",
         {{CommonDesktop, "", "Trailon", kProgram, "   swe -portable 7"}}, "Trailon", nullptr, 0, "swe"},
        {"a two-letter code",
         {{CommonDesktop, "", "Trailon", kProgram, "nl"}}, "Trailon", nullptr, 0, "nl"},
        {"a seven-letter first word passes over to the next folder, never to the next word",
         {{CommonDesktop, "", "Trailon", kProgram, "english dan"},
          {UserDesktop, "", "Trailon", kProgram, "ita"}}, "Trailon", nullptr, 0, "ita"},
        {"words of one and of four letters are no code",
         {{CommonDesktop, "", "Trailon", kProgram, "e"},
          {UserDesktop, "", "Trailon", kProgram, "engl"}}, "Trailon", nullptr, 0, ""},
        {"no arguments",
         {{CommonDesktop, "", "Trailon", kProgram, ""}}, "Trailon", nullptr, 0, ""},
        {"an upper-case target is the desktop program",
         {{CommonDesktop, "", "Trailon", kProgramUpper, "dan"}}, "Trailon", nullptr, 0, "dan"},
        {"another program's shortcut is passed over",
         {{CommonDesktop, "", "Trailon", kUpdater, "swe"},
          {UserPrograms, kGroup, "Trailon", kProgram, "nor"}}, "Trailon", kGroup, 0, "nor"},
        {"the all-users desktop comes first",
         {{CommonDesktop, "", "Trailon", kProgram, "dan"},
          {CommonPrograms, kGroup, "Trailon", kProgram, "deu"},
          {UserDesktop, "", "Trailon", kProgram, "fra"},
          {UserPrograms, kGroup, "Trailon", kProgram, "ita"}}, "Trailon", kGroup, 0, "dan"},
        {"all-users programs come before the user's desktop",
         {{CommonPrograms, kGroup, "Trailon", kProgram, "deu"},
          {UserDesktop, "", "Trailon", kProgram, "fra"},
          {UserPrograms, kGroup, "Trailon", kProgram, "ita"}}, "Trailon", kGroup, 0, "deu"},
        {"the user's desktop comes before the user's programs",
         {{UserDesktop, "", "Trailon", kProgram, "fra"},
          {UserPrograms, kGroup, "Trailon", kProgram, "ita"}}, "Trailon", kGroup, 0, "fra"},
        {"no shortcut anywhere leaves the empty text",
         {}, "Trailon", kGroup, 0, ""},
        {"a group of 300 characters skips only the program folders",
         {{UserDesktop, "", "Trailon", kProgram, "spa"}}, "Trailon", tooLong.c_str(), 0, "spa"},
        {"a name of 300 characters finds nothing",
         {{UserDesktop, "", "Trailon", kProgram, "spa"}}, tooLong.c_str(), nullptr, 0, ""},
        {"a path of exactly 259 characters is read",
         {{UserDesktop, "", fitsUserDesktop, kProgram, "por"}}, fitsUserDesktop.c_str(), nullptr, 0, "por"},
        {"a path of 260 characters is skipped, not cut",
         {{UserDesktop, "", tooLongForUserDesktop, kProgram, "por"}}, tooLongForUserDesktop.c_str(), nullptr, 0, ""},
        {"a null name finds nothing",
         {{UserDesktop, "", "Trailon", kProgram, "spa"}}, nullptr, nullptr, 0, ""},
    };
    // clang-format on
    runLanguageCases(cases);
    getUserLanguage2("Trailon", nullptr, nullptr,
                     0); // a null buffer is ignored; reaching on is the check

    // Without this the upper-case case above would prove nothing.
    Shortcut upper = {CommonDesktop, "", "Trailon", kProgramUpper, "dan"};
    if (setUp({upper}, "upper-case target")) {
        check(storedTarget(upper).find("TRAILON_DESKTOP.EXE") != std::string::npos,
              "the shell link kept the upper-case target: got " + storedTarget(upper));
    }
}

// Run under a double-byte ANSI code page: bytes and characters differ, and a character's
// second byte can look like a separator.
void testDoubleByte() {
    // Made here and not in findFolders because the bytes of the path name this file only under
    // code page 932. In other code pages 0x5C may be a real separator.
    check(createFile(kProgramBehindTrailByte), "cannot create the double-byte target");
    // clang-format off
    const std::vector<LanguageCase> cases = {
        {"a group ending in a double-byte character still gets its separator",
         {{UserPrograms, kGroupEndingInTrailByte, "Trailon", kProgram, "deu"}},
         "Trailon", kGroupEndingInTrailByte, 0, "deu"},
        {"a second byte 0x5C does not start the desktop program's name",
         {{CommonDesktop, "", "Trailon", kProgramBehindTrailByte, "swe"},
          {UserDesktop, "", "Trailon", kProgram, "ita"}}, "Trailon", nullptr, 0, "ita"},
        {"two double-byte characters do not fit the 4-byte buffer",
         {{CommonDesktop, "", "Trailon", kProgram, kTwoDoubleByteCharacters},
          {UserDesktop, "", "Trailon", kProgram, "ita"}}, "Trailon", nullptr, 0, "ita"},
    };
    // clang-format on
    runLanguageCases(cases);
}

// The letters of fate run in step with shortcuts, so both must have the same length.
struct DeleteCase {
    const char *what;
    std::vector<Shortcut> shortcuts;
    const char *name;
    const char *group;
    int matchFirst;
    const char *fate; // per shortcut: 'd' deleted, 'k' kept, '?' either
    int eitherKept;   // how many of the '?' ones remain
    int held;         // index of a shortcut held open during the call, or -1
};

void testDelete(const std::string &tooLong) {
    // The order gives the fate letters and the held index their meaning: index 0 is the all-users
    // desktop, and "dkdk" stands for both desktops deleted and both group shortcuts kept.
    const std::vector<Shortcut> everywhere = {{CommonDesktop, "", "Trailon", kProgram, ""},
                                              {CommonPrograms, kGroup, "Trailon", kProgram, ""},
                                              {UserDesktop, "", "Trailon", kProgram, ""},
                                              {UserPrograms, kGroup, "Trailon", kProgram, ""}};
    std::vector<Shortcut> everywhereAndOthers = everywhere;
    // Adds a neighbour with a longer name to each folder, which makes eight entries: "ddddkkkk"
    // then says that the four exact names go and the four longer ones stay.
    for (Folder f : {CommonDesktop, CommonPrograms, UserDesktop, UserPrograms}) {
        // Only the program folders use the group; on the desktops the shortcut lies at the top.
        everywhereAndOthers.push_back({f, f == CommonPrograms || f == UserPrograms ? kGroup : "",
                                       "Trailon Manual", kProgram, ""});
    }
    // The same name at the top of the program folders and inside the group, so "ddkk" shows that a
    // missing group does not reach into sub-folders.
    const std::vector<Shortcut> topOfPrograms = {{CommonPrograms, "", "Trailon", kProgram, ""},
                                                 {UserPrograms, "", "Trailon", kProgram, ""},
                                                 {CommonPrograms, kGroup, "Trailon", kProgram, ""},
                                                 {UserPrograms, kGroup, "Trailon", kProgram, ""}};
    // clang-format off
    const std::vector<DeleteCase> cases = {
        {"the named shortcut goes from all four folders, others stay",
         everywhereAndOthers, "Trailon", kGroup, 0, "ddddkkkk", 0, -1},
        {"null group: the top of the program folders, not the group",
         topOfPrograms, "Trailon", nullptr, 0, "ddkk", 0, -1},
        {"empty group behaves as null",
         topOfPrograms, "Trailon", "", 0, "ddkk", 0, -1},
        {"a deletion that fails does not stop the other folders",
         everywhere, "Trailon", kGroup, 0, "kddd", 0, 0},
        {"match-first deletes the first match of each folder",
         {{UserDesktop, "", "Trailon Navigator", kProgram, ""},
          {UserDesktop, "", "Trailon Manual", kProgram, ""},
          {CommonDesktop, "", "Trailon Navigator", kProgram, ""},
          {UserPrograms, kGroup, "Trailon Navigator", kProgram, ""}},
         "Trailon*", kGroup, 1, "??dd", 1, -1},
        {"without match-first a wildcard matches nothing",
         everywhere, "Trailon*", kGroup, 0, "kkkk", 0, -1},
        {"a group of 300 characters still cleans the desktops",
         everywhere, "Trailon", tooLong.c_str(), 0, "dkdk", 0, -1},
        {"a name of 300 characters deletes nothing",
         everywhere, tooLong.c_str(), kGroup, 0, "kkkk", 0, -1},
        {"a null name deletes nothing",
         everywhere, nullptr, kGroup, 0, "kkkk", 0, -1},
    };
    // clang-format on
    for (const DeleteCase &c : cases) {
        if (!setUp(c.shortcuts, c.what)) {
            continue;
        }
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.held >= 0) { // open without delete sharing, so that its deletion fails
            // Others may only read while this handle is open, so the library's attempt to delete
            // the file ends in a sharing violation.
            held = CreateFileW(wide(pathOf(c.shortcuts[c.held])).c_str(), GENERIC_READ,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            check(held != INVALID_HANDLE_VALUE,
                  std::string(c.what) + ": cannot hold the shortcut open");
        }
        // Gives the call a known mode to restore, one that differs from the mode the library sets
        // itself.
        SetErrorMode(kCallerErrorMode);
        UINT result = deleteShortcuts(c.name, c.group, c.matchFirst);
        // SetErrorMode returns the previous mode, which here is the one the library left behind,
        // and clears it for the rest of the loop.
        UINT restored = SetErrorMode(0);
        // Closed before the next case, whose sweep could not delete the file otherwise.
        if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
        }
        check(result == kQuietErrorMode, std::string(c.what) + ": returned error mode " +
                                             std::to_string(result) + ", expected the one it set");
        check(restored == kCallerErrorMode,
              std::string(c.what) + ": the caller's error mode was not restored");
        // Which of two matches a folder search returns first depends on the file system. The case
        // therefore fixes only how many remain: with two candidates on the user's desktop, one
        // must be left.
        int eitherKept = 0;
        for (size_t i = 0; i < c.shortcuts.size(); ++i) {
            bool kept = exists(pathOf(c.shortcuts[i]));
            if (c.fate[i] == '?') {
                eitherKept += kept;
            } else {
                check(kept == (c.fate[i] == 'k'), std::string(c.what) + ": " +
                                                      pathOf(c.shortcuts[i]) +
                                                      (kept ? " was kept" : " was deleted"));
            }
        }
        // Cases without a '?' compare 0 with 0 here.
        check(eitherKept == c.eitherKept, std::string(c.what) + ": " + std::to_string(eitherKept) +
                                              " of the matching shortcuts remain, expected " +
                                              std::to_string(c.eitherKept));
    }
}

// The library opens and closes its own COM use and leaves the caller's apartment alone.
struct ApartmentCase {
    // The first five fields are the input of a case; the last two are filled in by its thread and
    // read after the wait.
    const char *what;
    bool callerInitialises;
    DWORD callerModel;
    DWORD probeModel; // initialising with this afterwards tells whether the caller's state survived
    HRESULT expectedProbe;
    std::string language;
    HRESULT probe;
};

// Needs a thread of its own, since COM state belongs to a thread and main has already initialised
// its own.
DWORD WINAPI runApartmentCase(void *parameter) {
    ApartmentCase &c = *static_cast<ApartmentCase *>(parameter);
    bool callerOpened = c.callerInitialises && SUCCEEDED(CoInitializeEx(nullptr, c.callerModel));
    // The starting text differs from the expected "deu", so a call that leaves the buffer alone is
    // noticed.
    char language[4] = "xx";
    getUserLanguage("Trailon", nullptr, language);
    c.language = language;
    // The probe asks for the opposite model. If the caller's apartment is still open it answers
    // RPC_E_CHANGED_MODE; had the library closed it, the probe would open a new one and answer
    // S_OK.
    c.probe = CoInitializeEx(nullptr, c.probeModel);
    // Each successful initialisation needs its own CoUninitialize. RPC_E_CHANGED_MODE opened
    // nothing and must not be balanced.
    if (SUCCEEDED(c.probe)) {
        CoUninitialize();
    }
    if (callerOpened) {
        CoUninitialize();
    }
    return 0;
}

void testApartments() {
    // The starting values of the result fields do not match a full pass, so a case whose thread
    // never ran fails.
    ApartmentCase cases[] = {
        {"a thread without COM is left without COM", false, 0, COINIT_MULTITHREADED, S_OK, "",
         S_OK},
        {"the caller's single-threaded apartment stays open", true, COINIT_APARTMENTTHREADED,
         COINIT_MULTITHREADED, RPC_E_CHANGED_MODE, "", S_OK},
        {"the caller's multithreaded apartment is not closed", true, COINIT_MULTITHREADED,
         COINIT_APARTMENTTHREADED, RPC_E_CHANGED_MODE, "", S_OK},
    };
    // One setup serves all the cases, because they only read the shortcut.
    if (!setUp({{UserDesktop, "", "Trailon", kProgram, "deu"}}, "apartments")) {
        return;
    }
    for (ApartmentCase &c : cases) {
        HANDLE thread = CreateThread(nullptr, 0, runApartmentCase, &c, 0, nullptr);
        check(thread != nullptr && WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0,
              std::string(c.what) + ": thread did not finish");
        if (thread != nullptr) {
            CloseHandle(thread);
        }
        check(c.language == "deu",
              std::string(c.what) + ": got \"" + c.language + "\", expected \"deu\"");
        check(c.probe == c.expectedProbe,
              std::string(c.what) + ": COM state after the call is wrong");
    }
}

bool loadLibrary() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dllPath = std::string(path, n);
    // Takes the library from the test program's own folder instead of leaving the choice to the
    // search path. For C:\t\a.exe the last separator is at index 4, so the first 5 characters,
    // C:\t\, are kept.
    dllPath = dllPath.substr(0, dllPath.find_last_of('\\') + 1) + "Quillet.dll";
    HMODULE dll = LoadLibraryA(dllPath.c_str());
    if (dll == nullptr) {
        std::printf("FAIL: cannot load %s (error %lu)\n", dllPath.c_str(), GetLastError());
        return false;
    }
    // The position in this list is the ordinal less one, so the order must match the one fixed for
    // the exports.
    const char *names[] = {"DeleteShortcuts", "GetUserLanguage2", "GetUserLanguage"};
    FARPROC byName[3];
    for (int i = 0; i < 3; ++i) {
        byName[i] = GetProcAddress(dll, names[i]);
        // Name and ordinal must lead to the same address. A wrong ordinal only counts as a failed
        // check, while a missing name also makes the function return false.
        check(byName[i] != nullptr && byName[i] == GetProcAddress(dll, MAKEINTRESOURCEA(i + 1)),
              std::string(names[i]) + " is not exported as ordinal " + std::to_string(i + 1));
    }
    // The step through void * avoids the warning some compilers give for a direct cast between
    // different function types.
    deleteShortcuts =
        reinterpret_cast<decltype(deleteShortcuts)>(reinterpret_cast<void *>(byName[0]));
    getUserLanguage2 =
        reinterpret_cast<decltype(getUserLanguage2)>(reinterpret_cast<void *>(byName[1]));
    getUserLanguage =
        reinterpret_cast<decltype(getUserLanguage)>(reinterpret_cast<void *>(byName[2]));
    return deleteShortcuts != nullptr && getUserLanguage2 != nullptr && getUserLanguage != nullptr;
}

bool findFolders() {
    for (int f = 0; f < FolderCount; ++f) {
        char path[MAX_PATH] = "";
        // The create flag makes a folder that a fresh prefix does not have yet, so the shortcuts
        // can be written into it.
        if (FAILED(SHGetFolderPathA(nullptr, kCsidl[f] | CSIDL_FLAG_CREATE, nullptr, 0, path)) ||
            path[0] == '\0') {
            std::printf("FAIL: shell folder 0x%x is not available\n", kCsidl[f]);
            return false;
        }
        folders[f] = path;
        for (int g = 0; g < f; ++g) {
            // With two equal paths, a shortcut meant for one folder would also be found in the
            // other, and the cases about search order and fate would prove nothing. Windows paths
            // ignore case, so the comparison does too.
            if (_stricmp(folders[g].c_str(), path) == 0) {
                std::printf(
                    "FAIL: two shell folders are the same (%s): the order cannot be tested\n",
                    path);
                return false;
            }
        }
    }
    // Comes before the targets are created, because CreateFileW does not make missing folders. A
    // failure because the folder already exists is harmless.
    CreateDirectoryA("C:\\Program Files\\Korvex", nullptr);
    return createFile(kProgram) && createFile(kUpdater);
}

} // namespace

int main() {
    // COM comes first, since the shortcuts are written through it on this thread. The folders must
    // be known before the name lengths below are worked out.
    if (FAILED(CoInitialize(nullptr)) || !loadLibrary() || !findFolders()) {
        std::printf("FAIL: cannot set up\n");
        return 1;
    }
    // Names whose path in the user's desktop has exactly 259 and 260 characters.
    size_t room = MAX_PATH - 1 - (folders[UserDesktop].size() + 1) - 4;
    // The 4 is the length of ".lnk" and the 7 that of "Trailon". With a desktop path of 30
    // characters, room is 259 - 31 - 4 = 224, the name gets 217 x, and the path has 30 + 1 + 224 +
    // 4 = 259 characters.
    std::string fits = "Trailon" + std::string(room - 7, 'x');
    // 7 + 293 = 300 characters, longer than MAX_PATH even without a folder in front.
    std::string tooLong300 = "Trailon" + std::string(293, 'x');

    // The temporary with one more x lives until testLanguage returns, which the pointers in its
    // table rely on.
    testLanguage(fits, fits + "x", tooLong300);
    testDelete(tooLong300);
    testApartments();
    // The byte strings of these cases stand for the intended characters only in code page 932, so
    // other systems skip them.
    if (GetACP() == 932) {
        testDoubleByte();
    }
    // Removes the shortcuts of the last case; the earlier ones were swept by the case after them.
    sweep();
    CoUninitialize();
    if (failures != 0) {
        std::printf("%d check(s) failed\n", failures);
        return 1;
    }
    std::printf("all checks passed (code page %u)\n", GetACP());
    return 0;
}
