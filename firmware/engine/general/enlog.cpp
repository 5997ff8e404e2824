#include "engine/general/enlog.h"

#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char *const kLevelLabel[] = {"DEBUG", "WARN", "ERROR", "FATAL"};

// Per channel: enabled flag and the level mask (0x1c: WARN on, DEBUG off).
struct ChannelRow {
    bool enabled;
    uint8_t mask;
};
ChannelRow s_channels[LOG_CH_COUNT];

const char *levelLabel(LogLevel level)
{
    switch (level) {
    case LOG_DEBUG: return kLevelLabel[0];
    case LOG_WARN: return kLevelLabel[1];
    case LOG_ERROR: return kLevelLabel[2];
    default: return kLevelLabel[3];
    }
}

const char *baseName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

void enlog_reset()
{
    for (ChannelRow &row : s_channels) row = {true, 0x1c};
}

void enlog_setChannel(LogChannel channel, bool enabled)
{
    if (channel < LOG_CH_COUNT) s_channels[channel].enabled = enabled;
}

bool enlog_enabled(LogChannel channel, LogLevel level)
{
    static bool initialised = false;
    if (!initialised) {
        enlog_reset();
        initialised = true;
    }
    if (level == LOG_ERROR || level == LOG_FATAL) return true;
    if (channel >= LOG_CH_COUNT) return false;
    return s_channels[channel].enabled && (s_channels[channel].mask & level) != 0;
}

void enlog_write(LogSite *site, const char *file, int line, LogLevel level, const char *fmt, ...)
{
    if (site->limit > 0 && site->count >= site->limit) return;

    char message[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);

    const char *name = baseName(file);
    os_debugPrintf("[%s|%d] %s: ", name, line, levelLabel(level));
    os_debugPrintf("%s", message);
    os_debugPrintf("\n");

    site->count = static_cast<int16_t>(site->count + 1);
    if (site->limit > 0 && site->count == site->limit) {
        os_debugPrintf("[%s|%d] %s: ", name, line, levelLabel(level));
        os_debugPrintf("No further messages logged...  Throttle count (%d) exceeded.  \n",
                       site->limit);
    } else if (site->limit == 0 && site->count == 0) {
        os_debugPrintf("[%s|%d] %s: ", name, line, levelLabel(level));
        os_debugPrintf("No further messages logged...  Throttle count (%d) exceeded.  \n", 0);
    }
}
