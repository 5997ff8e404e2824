// route.dat and tripPlan.dat: records laid out by hand at their byte offsets, files of every
// size and damage, and the plan's additions and deletions.
#include "apps/filereplace.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"
#include "platform/host/headless/unitfixture.h"

#include <cstring>

namespace {

// Stores v low byte first. The cast to uint32_t keeps the shifts of a negative value well defined:
// 4300000 (0x00419CE0) becomes E0 9C 41 00, and -1 becomes four FF bytes. Indexing does not grow
// the string, so b must already reach at + 4.
void put32(std::string &b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = char(uint32_t(v) >> (8 * i) & 0xFF);
}
int32_t get32(const std::string &b, size_t at)
{
    uint32_t v = 0;
    // Without the uint8_t cast, a byte such as 0xFF would be sign-extended where char is signed
    // and would overwrite the higher bytes of v.
    for (int i = 0; i < 4; i++) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    return int32_t(v);
}

// One record as the file holds it: type at 4, lines from 5 (72 each), location name at 440,
// x 512, y 516, house number 520, time 524, distance 528.
std::string record(uint8_t type, const char *line, int32_t x = 700000, int32_t y = 4300000, int32_t time = -1,
                   int32_t distance = -1)
{
    // The zero fill supplies the NUL after the text, since the copies below take strlen bytes
    // without it. A line must therefore stay under 72 characters, or it runs on into the next one.
    std::string b(TRIP_RECORD_SIZE, '\0');
    b[4] = char(type);
    std::memcpy(&b[5], line, std::strlen(line));
    std::memcpy(&b[440], line, std::strlen(line));
    put32(b, 512, x);
    put32(b, 516, y);
    // Both bytes FF make the 16-bit house number -1.
    b[520] = b[521] = char(0xFF);
    put32(b, 524, time);
    put32(b, 528, distance);
    return b;
}
// Type 255 and the blank texts mark the record as empty; the coordinates keep their non-zero
// defaults.
std::string empty() { return record(255, ""); }

std::string file(std::initializer_list<std::string> records)
{
    std::string b;
    for (const std::string &r : records) b += r;
    while (b.size() < size_t(TRIP_FILE_SIZE)) b += empty();
    return b;
}

class TripFiles : public UnitFixture {};

TEST_F(TripFiles, AddingAndDeletingStopsWritesWholeFiles)
{
    EXPECT_EQ(multiroute_load(), 0) << "no file: no stops";
    DestinationRecord d{};
    for (const char *name : {"Casino", "Port", "Palace"}) {
        // Cleared on each pass, or "Port" written over "Casino" would leave the old "o" behind its
        // NUL.
        d = DestinationRecord{};
        d.type = 2;
        std::snprintf(d.lines[0], sizeof d.lines[0], "%s", name);
        ASSERT_EQ(multiroute_addStop(nullptr, &d, -1, -1), 1);
    }
    std::string b = readFile('a', "tripPlan.dat");
    ASSERT_EQ(b.size(), size_t(TRIP_FILE_SIZE));
    EXPECT_EQ(uint8_t(b[4]), 2);
    EXPECT_STREQ(&b[5], "Casino");
    EXPECT_EQ(get32(b, 524), -1);
    EXPECT_EQ(get32(b, 528), -1);
    EXPECT_STREQ(&b[TRIP_RECORD_SIZE * 2 + 5], "Palace");
    EXPECT_EQ(uint8_t(b[TRIP_RECORD_SIZE * 3 + 4]), 255) << "the records after the plan are empty";
    EXPECT_FALSE(exists('a', "tripPlan.tmp"));

    // Stop numbers count from 0: Casino goes, Port and Palace move up one record, and the third
    // record turns back to type 255.
    ASSERT_EQ(multiroute_deleteStop(nullptr, 0), 1);
    b = readFile('a', "tripPlan.dat");
    EXPECT_STREQ(&b[5], "Port");
    EXPECT_STREQ(&b[TRIP_RECORD_SIZE + 5], "Palace");
    EXPECT_EQ(uint8_t(b[TRIP_RECORD_SIZE * 2 + 4]), 255);
    EXPECT_EQ(multiroute_getStopCount(), 2);
    EXPECT_EQ(multiroute_isPlanned(), 1);
}

TEST_F(TripFiles, AFullPlanRefusesAFifteenthStop)
{
    std::string b;
    // Fills every slot directly in the file, so the refused addition can be checked byte for byte
    // against b.
    for (int i = 0; i < TRIP_RECORDS; i++) b += record(0, ("Stop " + std::to_string(i)).c_str());
    writeFile('a', "tripPlan.dat", b);
    DestinationRecord d{};
    d.type = 0;
    std::snprintf(d.lines[0], sizeof d.lines[0], "One more");
    EXPECT_EQ(multiroute_addStop(nullptr, &d, -1, -1), 0);
    EXPECT_EQ(readFile('a', "tripPlan.dat"), b);
}

// A short file is a plan with fewer stops; a damaged record is left out and the stops after it
// move up. The damaged file stays until the good stops are written back.
TEST_F(TripFiles, DamagedFilesGiveEveryValidStop)
{
    std::string good = file({record(0, "A"), record(1, "B"), record(2, "C")});
    std::string noNul = good;
    std::memset(&noNul[TRIP_RECORD_SIZE + 5], 'x', 72); // record 1's first line runs on
    std::string badType = good;
    badType[TRIP_RECORD_SIZE * 2 + 4] = 7;
    // D stands behind an empty record, so the count ends at B, yet the file does not count as
    // damaged.
    std::string gap = file({record(0, "A"), record(1, "B"), empty(), record(3, "D")});
    // The expected stops and damage for each file. Cutting one byte off the full file touches an
    // empty record, so all three stops remain; cutting 40 bytes into the second record leaves A
    // alone. Neither cut is damage, while extra bytes at the end are.
    struct Case {
        const char *what;
        std::string bytes;
        int stops;
        bool damaged;
    } cases[] = {
        {"whole", good, 3, false},
        {"empty file", "", 0, false},
        {"one record", record(0, "A"), 1, false},
        {"torn last record", good.substr(0, TRIP_FILE_SIZE - 1), 3, false},
        {"cut inside the second record", good.substr(0, TRIP_RECORD_SIZE + 40), 1, false},
        {"too long", good + "garbage", 3, true},
        {"line without its end", noNul, 2, true},
        {"type 7", badType, 2, true},
        {"an empty record ends the stops", gap, 2, false},
        {"garbage", std::string(TRIP_FILE_SIZE, '\xA5'), 0, true},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh start: the check below that route.bad is absent would fail on
        // one left by an earlier damaged case.
        SetUp();
        writeFile('a', "route.dat", c.bytes);
        TripRecord records[TRIP_RECORDS];
        // Reading returns 1 even for an empty or damaged file; damage is reported separately by
        // filereplace_isDamaged.
        EXPECT_EQ(multiroute_readFile(MULTIROUTE_ROUTE_FILE, records, TRIP_RECORDS), 1) << c.what;
        EXPECT_EQ(multiroute_countStops(records, TRIP_RECORDS), c.stops) << c.what;
        EXPECT_EQ(filereplace_isDamaged(MULTIROUTE_ROUTE_FILE), c.damaged) << c.what;
        EXPECT_FALSE(exists('a', "route.bad")) << c.what << ": kept in place while read";
        EXPECT_EQ(readFile('a', "route.dat"), c.bytes) << c.what;
        EXPECT_EQ(multiroute_writeFile(MULTIROUTE_ROUTE_FILE, records, TRIP_RECORDS), 1) << c.what;
        EXPECT_EQ(exists('a', "route.bad"), c.damaged) << c.what << ": set aside by the write";
        if (c.damaged) {
            EXPECT_EQ(readFile('a', "route.bad"), c.bytes) << c.what;
        }
        TearDown();
    }
}

// The table above compares counts; this checks that the survivors keep their order, with C in
// record 1.
TEST_F(TripFiles, StopsAfterADamagedOneMoveUp)
{
    std::string bytes = file({record(0, "A"), record(1, "B"), record(2, "C")});
    bytes[TRIP_RECORD_SIZE + 4] = 9; // B's type
    TripRecord records[TRIP_RECORDS];
    writeFile('a', "route.dat", bytes);
    ASSERT_EQ(multiroute_readFile(MULTIROUTE_ROUTE_FILE, records, TRIP_RECORDS), 1);
    ASSERT_EQ(multiroute_countStops(records, TRIP_RECORDS), 2);
    EXPECT_STREQ(records[0].destination.lines[0], "A");
    EXPECT_STREQ(records[1].destination.lines[0], "C");
}

TEST_F(TripFiles, ALoneTempFileIsTakenAtLoad)
{
    // With no tripPlan.dat present, the load must turn the temp file into it.
    writeFile('a', "tripPlan.tmp", file({record(0, "A")}));
    EXPECT_EQ(multiroute_load(), 1);
    EXPECT_TRUE(exists('a', "tripPlan.dat"));
    EXPECT_FALSE(exists('a', "tripPlan.tmp"));
}

} // namespace
