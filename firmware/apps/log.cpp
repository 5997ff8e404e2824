// The GPS log: the user's log name becomes a path on the internal storage (unsafe characters
// turned into '_'), and enabling it appends the receiver's bytes to that file.
#include "apps/log.h"

#include "apps/main.h"
#include "platform/platform.h"

#include <cctype>

void log_buildPath(const char *name, char *path, uint32_t size)
{
    char safe[LOG_NAME_MAX + 1];
    int n = 0;
    for (; n < LOG_NAME_MAX && name[n] != '\0'; ++n)
        safe[n] = std::isalnum(static_cast<unsigned char>(name[n])) ? name[n] : '_';
    safe[n] = '\0';
    main_safeStrncpy(path, "a:\\", size);
    main_safeStrncat(path, safe, size);
    main_safeStrncat(path, ".log", size);
}

void log_enable(const char *name)
{
    char path[MAX_PATH];
    log_buildPath(name, path, sizeof path);
    main_setGpsLogFile(path);
    os_debugPrintf("logging enabled\n");
}
