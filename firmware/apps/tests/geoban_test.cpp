// geoban.dat: records laid out by hand, files of every length, damaged records, a failed save,
// and the way through the routing engine's ban list.
#include "apps/filereplace.h"
#include "apps/geoban.h"
#include "engine/routing/rtapi.h"
#include "platform/host/headless/unitfixture.h"

#include <filesystem>

namespace {

void put32(std::string &b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = char(uint32_t(v) >> (8 * i) & 0xFF);
}

// used at 106, source 107, ban type 108, x1 y1 x2 y2 from 112.
std::string area(uint8_t type, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t used = 1)
{
    std::string b(GEOBAN_RECORD_SIZE, '\0');
    b[106] = char(used);
    b[107] = 1;
    b[108] = char(type);
    put32(b, 112, x1);
    put32(b, 116, y1);
    put32(b, 120, x2);
    put32(b, 124, y2);
    return b;
}

class Geoban : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        rtapibase_init();
        geoban_init();
    }
    int engineAreas()
    {
        int n = 0;
        for (BanArea *a = rtv3api_getFirstBanArea(); a != nullptr; a = rtv3api_getNextBanArea()) n++;
        return n;
    }
};

// Every sound area is read, also after a damaged one; the damaged file stays in place until
// the areas are saved, which keeps it as .bad.
TEST_F(Geoban, FilesOfEveryLength)
{
    std::string two = area(2, 100, 200, 300, 400) + area(3, 500, 600, 700, 800);
    struct Case {
        const char *what;
        std::string bytes;
        int read;
        bool damaged;
    } cases[] = {
        {"two areas", two, 2, false},
        {"300 bytes: two whole records and a torn one", two + std::string(44, '\x01'), 2, true},
        {"empty", "", 0, false},
        {"ban type 0", area(2, 1, 2, 3, 4) + area(0, 1, 2, 3, 4), 1, true},
        {"ban type 4", area(4, 1, 2, 3, 4), 0, true},
        {"not in use", area(2, 1, 2, 3, 4, 0), 0, true},
        {"a damaged area between two", area(2, 1, 2, 3, 4) + area(9, 1, 2, 3, 4) + area(1, 5, 6, 7, 8), 2, true},
    };
    for (const Case &c : cases) {
        SetUp();
        writeFile('a', "geoban.dat", c.bytes);
        EXPECT_EQ(geoban_load(), c.read) << c.what;
        EXPECT_EQ(geoban_getCount(), c.read) << c.what;
        EXPECT_EQ(filereplace_isDamaged(GEOBAN_FILE), c.damaged) << c.what;
        EXPECT_FALSE(exists('a', "geoban.bad")) << c.what << ": kept in place while read";
        EXPECT_EQ(readFile('a', "geoban.dat"), c.bytes) << c.what;
        EXPECT_EQ(geoban_save(), c.read) << c.what;
        EXPECT_EQ(exists('a', "geoban.bad"), c.damaged) << c.what << ": set aside by the save";
        EXPECT_EQ(readFile('a', "geoban.dat").size(), size_t(c.read) * GEOBAN_RECORD_SIZE) << c.what;
        TearDown();
    }
    SetUp();
    EXPECT_EQ(geoban_load(), -1) << "no file";
}

TEST_F(Geoban, AreasGoToTheEngineAndBack)
{
    // The second area's corners are the wrong way round: the same area.
    writeFile('a', "geoban.dat", area(2, 100, 200, 300, 400) + area(1, 900, 800, 700, 600));
    ASSERT_EQ(geoban_load(), 2);
    EXPECT_EQ(geoban_syncToRouting(), 2);
    ASSERT_EQ(engineAreas(), 2);
    EXPECT_EQ(geoban_readFromRouting(), 2);
    const GeobanRecord *r = geoban_getRecord(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->banType, 1);
    EXPECT_EQ(r->x1, 700);
    EXPECT_EQ(r->y1, 600);
    EXPECT_EQ(r->x2, 900);
    EXPECT_EQ(r->y2, 800);
    EXPECT_EQ(geoban_save(), 2);
    std::string b = readFile('a', "geoban.dat");
    ASSERT_EQ(b.size(), size_t(2 * GEOBAN_RECORD_SIZE));
    EXPECT_EQ(b.substr(GEOBAN_RECORD_SIZE), area(1, 700, 600, 900, 800));

    EXPECT_EQ(geoban_clearAll(), 2);
    EXPECT_EQ(engineAreas(), 0);
    EXPECT_EQ(readFile('a', "geoban.dat").size(), 0u);
}

TEST_F(Geoban, AnEleventhAreaStaysInTheFileOnly)
{
    std::string b;
    for (int i = 0; i < 11; i++) b += area(2, i * 1000, 0, i * 1000 + 500, 500);
    writeFile('a', "geoban.dat", b);
    EXPECT_EQ(geoban_load(), 11);
    EXPECT_EQ(geoban_syncToRouting(), 10);
    EXPECT_EQ(engineAreas(), 10);
}

TEST_F(Geoban, AFailedSaveKeepsTheOldFile)
{
    std::string old = area(2, 1, 2, 3, 4);
    writeFile('a', "geoban.dat", old);
    ASSERT_EQ(geoban_load(), 1);
    std::filesystem::create_directories(hostPath('a', "geoban.tmp")); // the temp file cannot be made
    EXPECT_EQ(geoban_save(), -1);
    EXPECT_EQ(readFile('a', "geoban.dat"), old);
}

} // namespace
