// Coordinate texts: the one formatter of latitudes and longitudes (satellite screen, status
// bar, destination texts).
#include "apps/gpsstatus.h"

#include "apps/main.h"
#include "guicore/resource.h"
#include "guidef/resids.h"

#include <cstring>

namespace {
// Turns a coordinate in 1/100000 degree into text, splitting it into degrees, minutes and seconds
// with integer arithmetic and printing the parts that the chosen style asks for.
constexpr char kDegree[] = "\xB0";

// Only the first byte of the resource text is used; a missing or empty text gives a full stop.
char decimalSymbol()
{
    const char *text = GET_STRING(IDS_MAP_DECIMALSYMBOL);
    return text != nullptr && text[0] != '\0' ? text[0] : '.';
}
} // namespace

int gpsstatus_formatCoordinate(char *buffer, int size, int32_t value, const char *style, const char *positive,
                               const char *negative)
{
    if (buffer == nullptr || size <= 0) return 0;
    const char *h = value < 0 ? negative : positive;
    if (h == nullptr) h = "";
    if (style == nullptr) style = "";
    // The magnitude of the most negative value does not fit 32 bits.
    int64_t a = value < 0 ? -static_cast<int64_t>(value) : value;
    // Each step multiplies the remainder by 60 and divides again, so digits are cut off, not
    // rounded. 5212345 gives d 52, r1 12345, m 7, r2 40700, s 24, r3 42000: "DM.DDD" prints 07.407
    // minutes and "DMS.D" prints 24.4 seconds. The largest product, 99999 * 60, fits an int.
    int d = static_cast<int>(a / 100000);
    int r1 = static_cast<int>(a % 100000);
    int m = r1 * 60 / 100000, r2 = r1 * 60 % 100000;
    int s = r2 * 60 / 100000, r3 = r2 * 60 % 100000;
    char c = decimalSymbol();
    auto size32 = static_cast<uint32_t>(size);
    if (std::strcmp(style, "D") == 0) main_safeSprintf(buffer, size32, "%3d%s %s", d, kDegree, h);
    else if (std::strcmp(style, "D.D") == 0)
        main_safeSprintf(buffer, size32, "%3d%c%01d%s %s", d, c, r1 / 10000, kDegree, h);
    else if (std::strcmp(style, "D.DDDDD") == 0)
        main_safeSprintf(buffer, size32, "%3d%c%05d%s %s", d, c, r1, kDegree, h);
    else if (std::strcmp(style, "DM.DDD") == 0)
        main_safeSprintf(buffer, size32, "%3d%s %02d%c%03d' %s", d, kDegree, m, c, r2 / 100, h);
    else if (std::strcmp(style, "DMS.D") == 0)
        main_safeSprintf(buffer, size32, "%3d%s %02d' %02d%c%01d\" %s", d, kDegree, m, s, c, r3 / 10000, h);
    else if (std::strcmp(style, "DMS.DD") == 0)
        main_safeSprintf(buffer, size32, "%3d%s %02d' %02d%c%02d\" %s", d, kDegree, m, s, c, r3 / 1000, h);
    else if (std::strcmp(style, "DMS.DDDD") == 0)
        main_safeSprintf(buffer, size32, "%3d%s %02d' %02d%c%04d\" %s", d, kDegree, m, s, c, r3 / 10, h);
    else {
        // The result 0 tells the caller that the buffer holds no coordinate.
        main_safeStrncpy(buffer, "?", size32);
        return 0;
    }
    return 1;
}
