// Debug text output through the debug ring, its dump to a file, and the exit function.
#include "platform/platform.h"

#include "platform/oscall.h"
#include "platform/platint.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRingSize = 5119; // text bytes; one more holds the terminator
constexpr int kFormatSize = 1024;

struct DebugRing {
    char area[kRingSize + 1];
    int start; // first byte not yet passed to the system
    int write;
    bool wrapped;
};

DebugRing s_ring;
ExitHook s_exitHook;
bool s_inExitHook;

void passPending() {
    s_ring.area[s_ring.write] = '\0';
    os_syscall(OSCALL_DEBUG_TEXT, reinterpret_cast<OsWord>(s_ring.area + s_ring.start));
    s_ring.start = s_ring.write;
}

void storeByte(char c) {
    s_ring.area[s_ring.write++] = c;
    if (s_ring.write < kRingSize) return;
    passPending();
    s_ring.start = s_ring.write = 0;
    s_ring.wrapped = true;
}

void writeRange(OsFile file, const char *from, const char *to) {
    if (to > from) os_fwrite(from, static_cast<int32_t>(to - from), file);
}

} // namespace

void os_debugPrintf(const char *fmt, ...) {
    char text[kFormatSize];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args); // longer text is cut at 1023 characters
    va_end(args);

    for (const char *p = text; *p; ++p) {
        if (*p == '\n') storeByte('\r');
        storeByte(*p);
    }
    if (s_ring.start < s_ring.write) passPending();
}

void os_dumpDebugLog(const char *path) {
    if (path == nullptr || path[0] == '\0') return;
    OsFile file = os_fopen(path, "w+");
    if (file == nullptr) return;
    if (s_ring.wrapped) {
        // The byte at the write pointer is the terminator of the newest text, when there is one.
        const char *older = s_ring.area + s_ring.write;
        if (*older == '\0') ++older;
        writeRange(file, older, s_ring.area + kRingSize);
    }
    writeRange(file, s_ring.area, s_ring.area + s_ring.write);
    os_fclose(file);
}

const char *os_debugText() {
    return s_ring.area;
}

void os_setExitHook(ExitHook hook) {
    s_exitHook = hook;
}

void AppExit(const char *sourceFile, int line, int flag) {
    char text[kFormatSize];
    std::snprintf(text, sizeof text, "AppExit file=%s, line=%d", sourceFile, line);
    os_debugPrintf("%s\n", text);
    if (flag == 0) return;

    // The report is on the storage before the hook runs: the hook itself may fail, and a
    // failure inside it (an exhausted pool) comes back here, where it must not run again.
    os_dumpDebugLog("exitLog.txt");
    if (s_exitHook != nullptr && !s_inExitHook) {
        s_inExitHook = true;
        int code = s_exitHook(flag, os_debugText());
        os_syscall(OSCALL_EXIT, code);
    }
    os_halt(os_debugText());
}

void os_exitFatal(const char *sourceFile, int line) {
    AppExit(sourceFile, line, 1);
    os_halt(os_debugText());
}

void os_halt(const char *text) {
    for (;;)
        os_syscall(OSCALL_HALT, reinterpret_cast<OsWord>(text));
}

void platdebug_reset() {
    std::memset(&s_ring, 0, sizeof s_ring);
    s_exitHook = nullptr;
    s_inExitHook = false;
}
