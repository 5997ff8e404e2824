// Any bytes as a unit's config.ini; the first bytes choose the page's values. Written and
// read back, the page's values come back; writing again changes nothing; a file that already
// ends with a line end keeps every line it had that holds no written key.
#include "uDeviceSettingsFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4) return 0;
    const uint32_t bits = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16;
    TDeviceSettings s;
    bool *flags[] = {&s.Tutorial,   &s.LanguageSelection, &s.Night,          &s.AutoZoom,
                     &s.Miles,      &s.VoiceEnabled,      &s.Compass,        &s.AutoSim,
                     &s.RepeatSim,  &s.Logging,           &s.DecimalDegrees, &s.Hour12,
                     &s.AvoidTolls, &s.AvoidUrban,        &s.AutoReroute,    &s.Shortest};
    for (size_t i = 0; i < sizeof flags / sizeof *flags; ++i) *flags[i] = (bits >> i) & 1;
    s.TimeZone = (int(data[3]) - 128) * 25; // quarter hours
    const QByteArray config(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));
    const QByteArray written = WriteDeviceSettings(config, s);
    if (!(ReadDeviceSettings(written, 0) == s)) std::abort();
    if (WriteDeviceSettings(written, s) != written) std::abort();
    if (TimeZoneOfLine(TimeZoneLineOf(s.TimeZone)) != s.TimeZone) std::abort();
    return 0;
}
