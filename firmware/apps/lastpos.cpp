// The car's place and way of travel across a power-off, in the LastPosition preference.
#include "apps/lastpos.h"

#include "apps/main.h"
#include "apps/preferences.h"
#include "engine/guidance/maplock.h"

#include <cstdio>
#include <cstring>

namespace {

// A sign and `least` to `most` digits; the position after them, nullptr when not so.
const char *signedDigits(const char *text, int least, int most)
{
    if (*text != '+' && *text != '-') return nullptr;
    int n = 0;
    for (++text; n < most && *text >= '0' && *text <= '9'; ++text) ++n;
    return n >= least && !(*text >= '0' && *text <= '9') ? text : nullptr;
}

int32_t number(const char *from, const char *to)
{
    int64_t v = 0;
    for (const char *c = from + 1; c < to; ++c) v = v * 10 + (*c - '0');
    return static_cast<int32_t>(*from == '-' ? -v : v);
}

} // namespace

int lastpos_parse(const char *text, LastPosition *out)
{
    // y takes exactly the 8 characters prefs_getPosition gives it, x at most the 9 after them.
    const char *xAt = signedDigits(text, 7, 7);
    const char *end = xAt ? signedDigits(xAt, 7, 8) : nullptr;
    if (end == nullptr) return 0;
    LastPosition p{number(xAt, end), number(text, xAt), -1};
    if (p.x == 0 && p.y == 0) return 0; // the default: never stored
    if (*end != '\0') {
        const char *d = end + 1;
        bool digits = d[0] >= '0' && d[0] <= '9' && d[1] >= '0' && d[1] <= '9' && d[2] >= '0' && d[2] <= '9';
        if (*end != ' ' || !digits || d[3] != '\0') return 0;
        p.heading = (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0');
        if (p.heading >= 360) return 0;
    }
    *out = p;
    return 1;
}

int lastpos_format(char *out, int size, const LastPosition &p)
{
    int n = p.heading >= 0 ? std::snprintf(out, size, "%+7.7d%+7.7d %03d", static_cast<int>(p.y), static_cast<int>(p.x),
                                           p.heading % 360)
                           : std::snprintf(out, size, "%+7.7d%+7.7d", static_cast<int>(p.y), static_cast<int>(p.x));
    return n > 0 && n < size ? 1 : 0;
}

int lastpos_keep()
{
    WorldPoint at;
    int heading;
    // A simulated drive's car is not the unit's.
    if (main_isSimulating() || !maplock_getStanding(&at, &heading)) return 0;
    LastPosition p{at.x, at.y, heading < 0 ? -1 : (heading * 360 + 128) / 256 % 360};
    char text[PREFS_TEXT];
    if (!lastpos_format(text, sizeof text, p) || std::strcmp(text, prefs_getString(PREF_USER_LASTPOSITION)) == 0)
        return 0;
    return prefs_setString(PREF_USER_LASTPOSITION, text);
}

void lastpos_resume()
{
    LastPosition p;
    if (!lastpos_parse(prefs_getString(PREF_USER_LASTPOSITION), &p) || p.heading < 0) return;
    maplock_setResume({p.x, p.y}, (p.heading * 256 + 180) / 360 & 0xFF);
}
