// What the firmware makes of a simulated unit's files, read by the firmware's own code: its
// preference table loaded from config.ini, and the string files strings.ini names.
//
//   unitfwread <drive a folder> prefs     # "<number> <integer> <text>" per preference
//   unitfwread <drive a folder> strings   # the string files in load order, one a line
//   unitfwread <drive a folder> voice a:\korvex\sound\X.DAT   # "<loaded flag> <voice name>"
#include "apps/filename.h"
#include "apps/preferences.h"
#include "engine/language/disound.h"
#include "platform/fileprov.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[2], "voice") == 0)) {
        std::fprintf(stderr, "usage: unitfwread <drive a folder> prefs|strings|voice <file>\n");
        return 2;
    }
    host_reset();
    host_setDrive('a', argv[1]);
    host_setDrive('b', argv[1]);
    if (fwreset_all() != 1) return 1;
    if (std::strcmp(argv[2], "prefs") == 0) {
        prefs_load();
        for (int n = 0; n < PREFS_COUNT; n++)
            std::printf("%d %d %s\n", n, static_cast<int>(prefs_getInt(n)), prefs_getString(n));
        return 0;
    }
    if (std::strcmp(argv[2], "strings") == 0) {
        filename_init();
        for (int i = 0; const char *path = os_getFileName(i, "string:"); i++) std::printf("%s\n", path);
        return 0;
    }
    if (std::strcmp(argv[2], "voice") == 0) {
        disound_setVoiceFile(argv[3]);
        const int loaded = disound_loadVoiceFile();
        std::printf("%d %s\n", loaded, loaded ? disound_getVoiceName() : "");
        return 0;
    }
    return 2;
}
