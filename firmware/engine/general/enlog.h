// Engine logging: "[file|line] LEVEL: message\n" through the debug output, switched per
// channel and level, with an optional throttle per call site.
#pragma once

#include <cstdint>

enum LogChannel : uint8_t {
    LOG_CH_NONCORE,
    LOG_CH_GENERIC,
    LOG_CH_GPS,
    LOG_CH_GRAPHICS,
    LOG_CH_LANGUAGE,
    LOG_CH_DISPLAY,
    LOG_CH_ENGINE,
    LOG_CH_GUIDANCE,
    LOG_CH_COUNT
};

enum LogLevel : uint8_t {
    LOG_DEBUG = 0x02,
    LOG_WARN = 0x04,
    LOG_ERROR = 0x08,
    LOG_FATAL = 0x10,
};

// One per call site; limit 0 means no throttle (the throttle line then marks each 65536).
// `era` is the log's reset count when `count` was last started, so that a reset unit counts
// every site afresh without a list of the sites.
struct LogSite {
    int16_t count;
    int16_t limit;
    uint32_t era;
};

bool enlog_enabled(LogChannel channel, LogLevel level);
void enlog_write(LogSite *site, const char *file, int line, LogLevel level, const char *fmt, ...)
    __attribute__((format(printf, 5, 6)));
void enlog_setChannel(LogChannel channel, bool enabled);
void enlog_setLevelMask(LogChannel channel, uint8_t mask);
void enlog_reset();

#define ENLOG_AT(channel, level, limit, ...)                                                                           \
    do {                                                                                                               \
        static LogSite enlog_site_ = {0, (limit), 0};                                                                     \
        if (enlog_enabled((channel), (level))) enlog_write(&enlog_site_, __FILE__, __LINE__, (level), __VA_ARGS__);    \
    } while (0)

#define ENLOG_DEBUG(channel, ...) ENLOG_AT(channel, LOG_DEBUG, 0, __VA_ARGS__)
#define ENLOG_WARN(channel, ...) ENLOG_AT(channel, LOG_WARN, 0, __VA_ARGS__)
#define ENLOG_ERROR(channel, ...) ENLOG_AT(channel, LOG_ERROR, 0, __VA_ARGS__)
#define ENLOG_FATAL(channel, ...) ENLOG_AT(channel, LOG_FATAL, 0, __VA_ARGS__)
// Throttled sites: at most `limit` lines (1, 2, 3, 5 or 10), then one throttle line.
#define ENLOG_WARN_LIMIT(channel, limit, ...) ENLOG_AT(channel, LOG_WARN, limit, __VA_ARGS__)
#define ENLOG_ERROR_LIMIT(channel, limit, ...) ENLOG_AT(channel, LOG_ERROR, limit, __VA_ARGS__)
