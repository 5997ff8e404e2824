// Destination records: the byte layout, the lines cut at 68 characters and "...", and a
// position with no road nearby described by its own coordinates.
#include "platform/host/headless/unitfixture.h"

#include "apps/destination.h"
#include "apps/gpsstatus.h"
#include "engine/routing/rtlocation.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

TEST(DestinationRecordLayout, FieldsAtTheirOffsets)
{
    EXPECT_EQ(offsetof(DestinationRecord, lines), 1u);
    EXPECT_EQ(offsetof(DestinationRecord, location), 436u);
    DestinationRecord record{};
    NamedLocation at{};
    std::strcpy(at.name, "HOME");
    // Four different bytes, so a swapped order would show: the lowest comes first, giving 4, 3, 2,
    // 1. The y of -2 checks the sign, as FE FF FF FF.
    at.x = 0x01020304;
    at.y = -2;
    at.houseNumber = -1;
    destination_setLocation(&record, &at);
    const auto *bytes = reinterpret_cast<const uint8_t *>(&record);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes + 436)), "HOME");
    const uint8_t x[] = {4, 3, 2, 1}, y[] = {0xFE, 0xFF, 0xFF, 0xFF}, number[] = {0xFF, 0xFF};
    // Counted from the start of the record: 436 for the location plus 72 for the name puts x at
    // 508, y at 512 and the two-byte house number at 516.
    EXPECT_EQ(std::memcmp(bytes + 508, x, 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 512, y, 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 516, number, 2), 0);
}

// A line of 71 characters is kept whole; at 72 it is cut to 68 plus "...", which is 71 again. A
// seventh line is dropped, and a break at the end of the text adds no line. Lines a case doesn't
// list are expected to be empty.
TEST(DestinationLines, SplitAtBreaksAndCutLongLines)
{
    std::string longLine(80, 'A');
    struct Case {
        std::string text;
        std::string lines[6];
    } cases[] = {
        {"4 RUE DE LA COLLE\nLA CONDAMINE\n98000\nMONACO\n", {"4 RUE DE LA COLLE", "LA CONDAMINE", "98000", "MONACO"}},
        {longLine + "\nB", {std::string(68, 'A') + "...", "B"}},
        {std::string(71, 'C'), {std::string(71, 'C')}},
        {std::string(72, 'C'), {std::string(68, 'C') + "..."}},
        {"1\n2\n3\n4\n5\n6\n7", {"1", "2", "3", "4", "5", "6"}},
    };
    for (const Case &c : cases) {
        DestinationRecord record{};
        destination_splitLines(&record, c.text.c_str());
        for (int i = 0; i < DEST_LINES; i++) EXPECT_EQ(record.lines[i], c.lines[i]) << c.text << " line " << i;
    }
}

class DestinationFormat : public UnitFixture {};

// With no road within reach (no maps loaded) the lines name the record's own position,
// not 0 N 0 E.
TEST_F(DestinationFormat, NoRoadNearbyGivesItsOwnPosition)
{
    DestinationRecord record{};
    record.type = DEST_ADDRESS;
    NamedLocation at{};
    at.x = 741793;
    at.y = 4373254;
    at.houseNumber = -1;
    destination_setLocation(&record, &at);
    std::strcpy(record.lines[5], "stale");
    destination_formatLines(&record);
    char latitude[20], longitude[20];
    gpsstatus_formatCoordinate(latitude, sizeof latitude, at.y, "DMS.D", "N", "S");
    gpsstatus_formatCoordinate(longitude, sizeof longitude, at.x, "DMS.D", "E", "W");
    EXPECT_EQ(std::string(record.lines[0]), std::string(latitude) + " " + longitude);
    EXPECT_NE(std::string(record.lines[0]).find("43"), std::string::npos);
    EXPECT_EQ(std::string(record.lines[5]), "");
    // With no maps loaded, none are reported available and there is no country to reset to, which
    // gives -1.
    EXPECT_EQ(destination_mapsAvailable(), 0);
    EXPECT_EQ(destination_resetCountry(), -1);
}

} // namespace
