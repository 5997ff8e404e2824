// The library the product's installer loads to remove the product's shortcuts and to keep
// the desktop language that the user chose at an earlier installation. Nothing is kept
// between calls: every call builds its own paths and opens and closes its own COM use.
#include "quillet.h"

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <string.h>

namespace {

struct ShellFolder {
    int csidl;
    bool inGroup; // program folders keep the shortcut in the program group's sub-folder
};

// Search order: the first qualifying shortcut gives the language.
constexpr ShellFolder kShellFolders[] = {
    {CSIDL_COMMON_DESKTOPDIRECTORY, false},
    {CSIDL_COMMON_PROGRAMS, true},
    {CSIDL_DESKTOPDIRECTORY, false},
    {CSIDL_PROGRAMS, true},
};

constexpr char kDesktopProgram[] = "\\trailon_desktop.exe"; // compared with the lower-cased target
constexpr UINT kQuietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

// At most MAX_PATH - 1 characters: a path that does not fit is refused, never cut, so a long
// name or group can only skip a folder.
struct ShortcutPath {
    char text[MAX_PATH];
    size_t length;
};

bool appendText(ShortcutPath &path, const char *text) {
    size_t n = strlen(text);
    if (n > MAX_PATH - 1 - path.length) {
        return false;
    }
    memcpy(path.text + path.length, text, n + 1);
    path.length += n;
    return true;
}

// In a double-byte code page a character's second byte may be 0x5C, which is no separator.
bool endsWithSeparator(const ShortcutPath &path) {
    if (path.length == 0) {
        return false;
    }
    const char *last = CharPrevA(path.text, path.text + path.length);
    return last == path.text + path.length - 1 && (*last == '\\' || *last == '/');
}

bool appendFolder(ShortcutPath &path, const char *folder) {
    return appendText(path, folder) && (endsWithSeparator(path) || appendText(path, "\\"));
}

// The shortcut's path in one shell folder; false skips that folder.
bool buildShortcutPath(const ShellFolder &folder, const char *name, const char *group,
                       int matchFirst, ShortcutPath &path) {
    char folderPath[MAX_PATH] = "";
    if (name == nullptr ||
        FAILED(SHGetFolderPathA(nullptr, folder.csidl, nullptr, 0, folderPath)) ||
        folderPath[0] == '\0') {
        return false;
    }
    path.length = 0;
    path.text[0] = '\0';
    if (!appendFolder(path, folderPath)) {
        return false;
    }
    if (folder.inGroup && group != nullptr && group[0] != '\0' && !appendFolder(path, group)) {
        return false;
    }
    size_t nameStart = path.length;
    if (!appendText(path, name) || !appendText(path, ".lnk")) {
        return false;
    }
    if (matchFirst == 0) {
        return true;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.text, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return false;
    }
    path.length = nameStart;
    path.text[nameStart] = '\0';
    return appendText(path, found.cFileName);
}

bool exists(const ShortcutPath &path) {
    return GetFileAttributesA(path.text) != INVALID_FILE_ATTRIBUTES;
}

// Steps by characters so that a double-byte character's second byte never starts a match.
bool containsText(const char *text, const char *part) {
    size_t n = strlen(part);
    for (const char *at = text; *at != '\0'; at = CharNextA(at)) {
        if (strncmp(at, part, n) == 0) {
            return true;
        }
    }
    return false;
}

// The code is the first blank-separated word of the arguments when it has 2 or 3 characters;
// a longer or shorter first word means this shortcut holds none. Double-byte characters
// could make 3 characters 6 bytes, so the caller's 4 bytes are checked too.
bool takeLanguageCode(const char *arguments, char *language) {
    const char *start = arguments;
    while (*start == ' ') {
        ++start;
    }
    const char *end = start;
    int characters = 0;
    while (*end != '\0' && *end != ' ') {
        end = CharNextA(end);
        ++characters;
    }
    size_t bytes = static_cast<size_t>(end - start);
    if (characters < 2 || characters > 3 || bytes > 3) {
        return false;
    }
    memcpy(language, start, bytes);
    language[bytes] = '\0';
    return true;
}

// False moves on to the next folder.
bool readLanguage(IShellLinkA &link, IPersistFile &file, const ShortcutPath &path, char *language) {
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.text, -1, widePath, MAX_PATH) == 0 ||
        FAILED(file.Load(widePath, STGM_READ))) {
        return false;
    }
    char target[MAX_PATH] = "";
    if (FAILED(link.GetPath(target, MAX_PATH, nullptr, 0))) {
        return false;
    }
    target[MAX_PATH - 1] = '\0';
    CharLowerBuffA(target, static_cast<DWORD>(strlen(target)));
    if (!containsText(target, kDesktopProgram)) {
        return false;
    }
    char arguments[MAX_PATH] = "";
    if (FAILED(link.GetArguments(arguments, MAX_PATH))) {
        return false;
    }
    arguments[MAX_PATH - 1] = '\0';
    return takeLanguageCode(arguments, language);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

UINT WINAPI DeleteShortcuts(const char *name, const char *group, int matchFirst) {
    UINT callerMode = SetErrorMode(kQuietErrorMode);
    for (const ShellFolder &folder : kShellFolders) {
        ShortcutPath path;
        // A deletion that fails leaves that one shortcut; the other folders are still cleaned.
        if (buildShortcutPath(folder, name, group, matchFirst, path) && exists(path)) {
            DeleteFileA(path.text);
        }
    }
    return SetErrorMode(callerMode);
}

void WINAPI GetUserLanguage2(const char *name, const char *group, char *language, int matchFirst) {
    if (language == nullptr) {
        return;
    }
    language[0] = '\0';
    // A thread that already lives in another apartment refuses the initialisation; COM stays
    // usable there, and closing it is the caller's business, not ours.
    bool comOpened = SUCCEEDED(CoInitialize(nullptr));
    IShellLinkA *link = nullptr;
    IPersistFile *file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void **>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        for (const ShellFolder &folder : kShellFolders) {
            ShortcutPath path;
            if (buildShortcutPath(folder, name, group, matchFirst, path) && exists(path) &&
                readLanguage(*link, *file, path, language)) {
                break;
            }
        }
    }
    if (file != nullptr) {
        file->Release();
    }
    if (link != nullptr) {
        link->Release();
    }
    if (comOpened) {
        CoUninitialize();
    }
}

void WINAPI GetUserLanguage(const char *name, const char *group, char *language) {
    GetUserLanguage2(name, group, language, 0);
}
