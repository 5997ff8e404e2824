// The car's place and way of travel across a power-off, in the LastPosition preference.
#include "apps/lastpos.h"

#include "apps/main.h"
#include "apps/preferences.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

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

// When the last stand was written (unit ms); nothing written yet in this run.
struct Watch {
    bool written;
    uint32_t lastMs;
} s_watch;

// The car's place and way as they would be stored; false when nothing is known.
bool standingNow(LastPosition *p)
{
    WorldPoint at;
    int heading;
    // A simulated drive's car is not the unit's.
    if (main_isSimulating() || !maplock_getStanding(&at, &heading)) return false;
    *p = {at.x, at.y, heading < 0 ? -1 : (heading * 360 + 128) / 256 % 360};
    return true;
}

int32_t number(const char *from, const char *to)
{
    int64_t v = 0;
    for (const char *c = from + 1; c < to; ++c) v = v * 10 + (*c - '0');
    return static_cast<int32_t>(*from == '-' ? -v : v);
}

} // namespace

void lastpos_reset() { s_watch = {}; }
FW_RESET(lastpos_reset, FWRESET_APPS);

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
    LastPosition p;
    char text[PREFS_TEXT];
    if (!standingNow(&p) || !lastpos_format(text, sizeof text, p) ||
        std::strcmp(text, prefs_getString(PREF_USER_LASTPOSITION)) == 0)
        return 0;
    return prefs_setString(PREF_USER_LASTPOSITION, text);
}

int lastpos_holds(const LastPosition &stored, const LastPosition &now)
{
    LocalPoint d;
    maplock_scaledDelta(&d, stored.x, stored.y, now.x, now.y);
    if (int64_t(d.x) * d.x + int64_t(d.y) * d.y > int64_t(LASTPOS_SAME_METRES) * LASTPOS_SAME_METRES) return 0;
    if (now.heading < 0) return 1;
    int turn = (now.heading - stored.heading + 360) % 360;
    return stored.heading >= 0 && (turn <= LASTPOS_SAME_DEGREES || turn >= 360 - LASTPOS_SAME_DEGREES) ? 1 : 0;
}

int lastpos_watchStand(const LastPosition *standing, uint32_t now)
{
    if (standing == nullptr || (s_watch.written && now - s_watch.lastMs < LASTPOS_GAP_MS)) return 0;
    LastPosition stored;
    char text[PREFS_TEXT];
    if ((lastpos_parse(prefs_getString(PREF_USER_LASTPOSITION), &stored) && lastpos_holds(stored, *standing)) ||
        !lastpos_format(text, sizeof text, *standing))
        return 0;
    s_watch = {true, now};
    return prefs_storeString(PREF_USER_LASTPOSITION, text);
}

void lastpos_watch()
{
    LastPosition p;
    bool stands = gpparse_isFixValid() && maplock_getLastFix()->speed < LASTPOS_STAND_MMPS && standingNow(&p);
    lastpos_watchStand(stands ? &p : nullptr, osTime());
}

void lastpos_resume()
{
    LastPosition p;
    if (!lastpos_parse(prefs_getString(PREF_USER_LASTPOSITION), &p) || p.heading < 0) return;
    maplock_setResume({p.x, p.y}, (p.heading * 256 + 180) / 360 & 0xFF);
}
