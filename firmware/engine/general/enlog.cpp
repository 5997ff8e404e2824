// Engine logging: "[file|line] LEVEL: message" lines through the debug output, switched on per
// channel and level mask, with an optional per-call-site throttle.
#include "engine/general/enlog.h"

#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Filters engine messages and prints each as a header, a body and a newline in separate
// debug-output calls. Callers ask enlog_enabled first and then call enlog_write, which checks no
// channel itself and applies only the call site's own limit. The channel table and the era are
// shared by all sites: a reset restores the table and moves the era, so a site restarts its count
// at its next write.
constexpr uint8_t kDefaultMask = 0x1c; // WARN, ERROR and FATAL on; DEBUG off

struct ChannelRow {
    bool enabled;
    uint8_t mask;
    char name[10];
};

constexpr ChannelRow kChannelDefaults[LOG_CH_COUNT] = {
    {true, kDefaultMask, "NONCORE"},  {true, kDefaultMask, "GENERIC"},  {true, kDefaultMask, "GPS"},
    {true, kDefaultMask, "GRAPHICS"}, {true, kDefaultMask, "LANGUAGE"}, {true, kDefaultMask, "DISPLAY"},
    {true, kDefaultMask, "ENGINE"},   {true, kDefaultMask, "GUIDANCE"},
};

ChannelRow s_channels[LOG_CH_COUNT] = {
    kChannelDefaults[0], kChannelDefaults[1], kChannelDefaults[2], kChannelDefaults[3],
    kChannelDefaults[4], kChannelDefaults[5], kChannelDefaults[6], kChannelDefaults[7],
};

const char *levelLabel(LogLevel level)
{
    switch (level) {
    case LOG_DEBUG: return "DEBUG";
    case LOG_WARN: return "WARN";
    case LOG_ERROR: return "ERROR";
    default: return "FATAL";
    }
}

const char *baseName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void writeHeader(const char *name, int line, LogLevel level)
{
    os_debugPrintf("[%s|%d] %s: ", name, line, levelLabel(level));
}

uint32_t s_era = 0;

} // namespace

void enlog_reset()
{
    std::memcpy(s_channels, kChannelDefaults, sizeof s_channels);
    ++s_era;
}
FW_RESET(enlog_reset, FWRESET_GENERAL);

void enlog_setChannel(LogChannel channel, bool enabled)
{
    if (channel < LOG_CH_COUNT) s_channels[channel].enabled = enabled;
}

void enlog_setLevelMask(LogChannel channel, uint8_t mask)
{
    if (channel < LOG_CH_COUNT) s_channels[channel].mask = mask;
}

bool enlog_enabled(LogChannel channel, LogLevel level)
{
    // Errors and fatals pass before the channel is looked at, so a disabled channel, a cleared
    // mask bit or an out-of-range channel can't silence them.
    if (level == LOG_ERROR || level == LOG_FATAL) return true;
    if (channel >= LOG_CH_COUNT) return false;
    return s_channels[channel].enabled && (s_channels[channel].mask & level) != 0;
}

void enlog_write(LogSite *site, const char *file, int line, LogLevel level, const char *fmt, ...)
{
    // This must run before the limit test, or a site that used up its limit before a reset would
    // stay silent after it.
    if (site->era != s_era) {
        site->era = s_era;
        site->count = 0;
    }
    // With limit 3, the third message brings count to 3 and prints the throttle line as well; the
    // fourth call returns here.
    if (site->limit > 0 && site->count >= site->limit) return;

    char message[1024];
    va_list args;
    va_start(args, fmt);
    // Text beyond 1023 characters is cut off.
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);

    const char *name = baseName(file);
    writeHeader(name, line, level);
    // Printed through %s so that a percent sign in the finished text isn't taken as a format.
    os_debugPrintf("%s", message);
    os_debugPrintf("\n");

    // 16-bit counter: a site without a limit marks every 65536 messages and goes on.
    site->count = static_cast<int16_t>(static_cast<uint16_t>(site->count) + 1);
    bool limitReached = site->limit > 0 && site->count == site->limit;
    bool wrapped = site->limit == 0 && site->count == 0;
    if (limitReached || wrapped) {
        writeHeader(name, line, level);
        os_debugPrintf("No further messages logged...  Throttle count (%d) exceeded.  \n", site->limit);
    }
}
