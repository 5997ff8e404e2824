// Coordinate texts in every style; the expectations come from exact decimal arithmetic
// (degrees, minutes and seconds truncated), not from the integer steps of the formatter.
#include "apps/gpsstatus.h"

#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/host/headless/unitfixture.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Checks the text made from a coordinate held as an integer in 1/100000 degree. The style string
// picks the layout, the sign picks one of the two suffix texts, and the decimal symbol comes from
// the string resources. A table of values covers the exact styles, and further tests cover unknown
// styles, short buffers and changed symbols. The symbol is shared state that one test overwrites,
// so the fixture sets it again before each test.
class CoordinateText : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        resource_setTable(guidef_resourceTable());
        std::strcpy(GET_STRING(IDS_MAP_DECIMALSYMBOL), ".");
    }
    static std::string format(int32_t value, const char *style, int size = 40)
    {
        // The buffer starts full of 'x', so a missing terminator would show up in the returned
        // string. A caller's size must not exceed these 64 bytes.
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        gpsstatus_formatCoordinate(buffer, size, value, style, "N", "S");
        return buffer;
    }
};

// For -3672345 the degrees are 36.72345; 0.72345 x 60 gives 43.407 minutes, and 0.407 x 60 gives
// 24.42 seconds.
struct Case {
    int32_t value;
    const char *style;
    const char *text;
};

TEST_F(CoordinateText, EveryStyleMatchesExactDecimalArithmetic)
{
    // Digits are cut, not rounded: -1 is 0.036 seconds and reads 00.03 with two decimals.
    // INT32_MIN is here because its magnitude does not fit in an int32_t.
    static const Case cases[] = {
        {-3672345, "D", " 36\xB0 S"},
        {-3672345, "D.D", " 36.7\xB0 S"},
        {-3672345, "D.DDDDD", " 36.72345\xB0 S"},
        {-3672345, "DM.DDD", " 36\xB0 43.407' S"},
        {-3672345, "DMS.D", " 36\xB0 43' 24.4\" S"},
        {-3672345, "DMS.DD", " 36\xB0 43' 24.42\" S"},
        {-3672345, "DMS.DDDD", " 36\xB0 43' 24.4200\" S"},
        {0, "DMS.D", "  0\xB0 00' 00.0\" N"},
        {-1, "D", "  0\xB0 S"},
        {-1, "D.DDDDD", "  0.00001\xB0 S"},
        {-1, "DMS.DD", "  0\xB0 00' 00.03\" S"},
        {-1, "DMS.DDDD", "  0\xB0 00' 00.0360\" S"},
        {4373850, "DM.DDD", " 43\xB0 44.310' N"},
        {4373850, "DMS.D", " 43\xB0 44' 18.6\" N"},
        {742000, "D.D", "  7.4\xB0 N"},
        {742000, "DMS.DD", "  7\xB0 25' 12.00\" N"},
        {18000000, "DMS.DDDD", "180\xB0 00' 00.0000\" N"},
        {-18000000, "D.DDDDD", "180.00000\xB0 S"},
        {99999, "DM.DDD", "  0\xB0 59.999' N"},
        {99999, "DMS.DDDD", "  0\xB0 59' 59.9640\" N"},
        {59, "DMS.DDDD", "  0\xB0 00' 02.1240\" N"},
        {INT32_MAX, "D.DDDDD", "21474.83647\xB0 N"},
        {INT32_MAX, "DMS.DDDD", "21474\xB0 50' 11.2920\" N"},
        {INT32_MIN, "D.DDDDD", "21474.83648\xB0 S"},
        {INT32_MIN, "DMS.DD", "21474\xB0 50' 11.32\" S"},
    };
    for (const Case &c : cases) EXPECT_EQ(format(c.value, c.style), c.text) << c.value << " " << c.style;
}

TEST_F(CoordinateText, UnknownStyleShowsAQuestionMark)
{
    // Styles must match exactly: lower case, a missing digit count or a trailing space each make
    // the style unknown.
    for (const char *style : {"", "d", "DMS", "DMS.DDD", "D.DD", "DMS.D "}) {
        char buffer[16] = "unchanged";
        EXPECT_EQ(gpsstatus_formatCoordinate(buffer, sizeof buffer, 100, style, "N", "S"), 0) << style;
        EXPECT_STREQ(buffer, "?");
    }
    char buffer[16];
    EXPECT_EQ(gpsstatus_formatCoordinate(buffer, sizeof buffer, 100, "D", "N", "S"), 1);
}

TEST_F(CoordinateText, TextIsCutToTheBufferAndUsesTheLanguagesDecimalSymbol)
{
    // Size 9 leaves room for 8 characters and the terminator; size 1 leaves the terminator alone.
    EXPECT_EQ(format(-3672345, "DMS.D", 9), " 36\xB0 43'");
    EXPECT_EQ(format(-3672345, "DMS.D", 1), "");
    // One character of the symbol is used, so ",x" gives "43,407".
    std::strcpy(GET_STRING(IDS_MAP_DECIMALSYMBOL), ",x");
    EXPECT_EQ(format(-3672345, "DM.DDD"), " 36\xB0 43,407' S");
    GET_STRING(IDS_MAP_DECIMALSYMBOL)[0] = '\0'; // an empty translation keeps the point
    EXPECT_EQ(format(-3672345, "D.D"), " 36.7\xB0 S");
    // Headings: style "D" with two empty texts.
    char heading[10];
    // 359.99999 degrees is cut to 359 and does not round up to 360. The space before the empty
    // suffix remains.
    gpsstatus_formatCoordinate(heading, sizeof heading, 35999999, "D", "", "");
    EXPECT_STREQ(heading, "359\xB0 ");
}

} // namespace
