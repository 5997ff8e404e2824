// The favourite and recent stores over files written byte by byte here: name order, replace,
// delete, the 200-record limit, damaged records, and recent destinations merged by place.
#include "platform/host/headless/unitfixture.h"

#include "apps/favorites.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A favourite record as stored: name, stop count (little-endian), stops {type, pad, location}.
std::string favourite(const std::string &name, std::vector<uint8_t> types = {0}, int32_t count = -1, int32_t x = 741793,
                      int32_t y = 4373254)
{
    std::string r(1508, '\0');
    std::memcpy(r.data(), name.data(), name.size());
    if (count < 0) count = static_cast<int32_t>(types.size());
    for (int b = 0; b < 4; b++)
        r[static_cast<size_t>(272 + b)] = static_cast<char>(static_cast<uint32_t>(count) >> (8 * b));
    for (int i = 0; i < 14; i++) {
        size_t at = 276 + static_cast<size_t>(i) * 88;
        r[at] = static_cast<char>(i < static_cast<int>(types.size()) ? types[static_cast<size_t>(i)] : 255);
        if (i < static_cast<int>(types.size())) {
            std::memcpy(&r[at + 4], name.data(), name.size());
            for (int b = 0; b < 4; b++) {
                r[at + 4 + 72 + static_cast<size_t>(b)] = static_cast<char>(static_cast<uint32_t>(x) >> (8 * b));
                r[at + 4 + 76 + static_cast<size_t>(b)] = static_cast<char>(static_cast<uint32_t>(y) >> (8 * b));
            }
        }
    }
    return r;
}

std::string emptyRecord(const std::string &name = "") { return favourite(name, {}, 0); }

class Favourites : public UnitFixture {
  protected:
    std::vector<std::string> names()
    {
        std::string file = readFile('a', "FavVer4.dat");
        std::vector<std::string> out;
        for (size_t at = 0; at + 1508 <= file.size(); at += 1508) out.push_back(file.c_str() + at);
        return out;
    }
    int add(const std::string &record) { return favorites_add(reinterpret_cast<const uint8_t *>(record.data())); }
};

TEST_F(Favourites, InsertInNameOrderReplaceAndDelete)
{
    writeFile('a', "FavVer4.dat", favourite("Home") + favourite("Mill") + emptyRecord() + emptyRecord());
    EXPECT_TRUE(add(favourite("apple")));
    EXPECT_TRUE(add(favourite("Zoo")));
    EXPECT_TRUE(add(favourite("Bank")));
    EXPECT_EQ(names(), (std::vector<std::string>{"Home", "Bank", "Mill", "Zoo", "apple"})) << "byte order: Zoo first";
    EXPECT_EQ(favorites_count(), 5);
    // The same name replaces in place.
    EXPECT_TRUE(add(favourite("Mill", {0, 2, 3})));
    EXPECT_EQ(names().size(), 5u);
    uint8_t record[1508];
    ASSERT_EQ(favorites_read(2, 1, record), 1);
    EXPECT_EQ(record[272], 3);
    EXPECT_EQ(favorites_findDuplicate("Zoo", 0, 0), 3);
    EXPECT_EQ(favorites_findDuplicate("Zoo", 1, 3), -1) << "the record being edited";
    EXPECT_TRUE(favorites_delete(1));
    EXPECT_EQ(names(), (std::vector<std::string>{"Home", "Mill", "Zoo", "apple", "<EMPTY>"}));
    EXPECT_EQ(favorites_add(nullptr), 0);
}

// 200 records with the home: an adding save stops there, a replacing one does not, and
// nothing is removed before its replacement is stored.
TEST_F(Favourites, LimitOfTwoHundred)
{
    std::string file = favourite("Home");
    for (int i = 1; i < 200; i++) {
        char name[8];
        std::snprintf(name, sizeof name, "F%03d", i);
        file += favourite(name);
    }
    writeFile('a', "FavVer4.dat", file);
    EXPECT_EQ(add(favourite("F500")), 0);
    EXPECT_EQ(readFile('a', "FavVer4.dat"), file);
    EXPECT_EQ(add(favourite("F100", {0, 0})), 1);
    EXPECT_EQ(names().size(), 200u);
    EXPECT_EQ(favorites_count(), 200);
    // An edited favourite renamed in the full store: stored in place of itself, in one write.
    std::string renamed = favourite("A NEW NAME");
    EXPECT_EQ(favorites_store(reinterpret_cast<const uint8_t *>(renamed.data()), 5, 0), 1);
    std::vector<std::string> after = names();
    ASSERT_EQ(after.size(), 200u);
    EXPECT_EQ(after[1], "A NEW NAME") << "byte order: capitals first";
    EXPECT_EQ(std::count(after.begin(), after.end(), std::string("F005")), 0);
    EXPECT_EQ(favorites_count(), 200);
    // The same favourite as the home: the old home goes, the record moves to 0.
    std::string home = favourite("F010");
    EXPECT_EQ(favorites_store(reinterpret_cast<const uint8_t *>(home.data()), 10, 1), 1);
    after = names();
    EXPECT_EQ(after[0], "F010");
    EXPECT_EQ(std::count(after.begin(), after.end(), std::string("F010")), 1);
    EXPECT_EQ(favorites_count(), 199);
}

// Damaged records are left out and the file is kept as .bad; a gap is closed on the next write.
// The store's writer: a missing file is made with eight empty records, then records go at an
// index or after the last; the count follows, and a write past 200 records is refused.
TEST_F(Favourites, WriteAtAnIndexOrAfterTheLast)
{
    std::string two = favourite("Bank") + favourite("Mill");
    auto bytes = [](const std::string &r) { return reinterpret_cast<const uint8_t *>(r.data()); };
    EXPECT_EQ(favorites_write(1, 2, bytes(two)), 2);
    std::string file = readFile('a', "FavVer4.dat");
    ASSERT_EQ(file.size(), 8u * 1508);
    EXPECT_EQ(names(), (std::vector<std::string>{"", "Bank", "Mill", "", "", "", "", ""}));
    EXPECT_EQ(static_cast<uint8_t>(file[276]), 255); // the made records are empty
    EXPECT_EQ(favorites_count(), 2);

    std::string zoo = favourite("Zoo");
    EXPECT_EQ(favorites_write(-1, 1, bytes(zoo)), 1);
    EXPECT_EQ(names().size(), 9u);
    EXPECT_EQ(names().back(), "Zoo");
    EXPECT_EQ(favorites_count(), 3);
    EXPECT_EQ(favorites_write(0, 1, bytes(favourite("Home"))), 1);
    EXPECT_TRUE(favorites_hasHome());

    EXPECT_EQ(favorites_write(199, 2, bytes(two)), 0);
    EXPECT_EQ(names().size(), 9u) << "a refused write leaves the file as it was";
    EXPECT_EQ(favorites_write(0, 0, bytes(two)), 0);
    EXPECT_EQ(favorites_write(0, 1, nullptr), 0);
}

TEST_F(Favourites, DamagedAndGappedFiles)
{
    std::string noNul = favourite("X");
    std::memset(noNul.data(), 'A', 272);
    std::string file = favourite("Home") + favourite("B") + emptyRecord() + favourite("D") + noNul +
                       favourite("E", {0}, 15) + favourite("F", {9}) + std::string(100, 'x');
    writeFile('a', "FavVer4.dat", file);
    EXPECT_TRUE(add(favourite("C")));
    EXPECT_EQ(names(), (std::vector<std::string>{"Home", "B", "C", "D"})) << "the gap is used";
    EXPECT_EQ(readFile('a', "FavVer4.bad"), file);
}

TEST_F(Favourites, ClearHomeAndFavourites)
{
    EXPECT_FALSE(favorites_hasHome());
    favorites_clearFavourites(); // creates the file
    EXPECT_EQ(names().size(), 8u);
    EXPECT_EQ(names()[0], "<EMPTY>");
    writeFile('a', "FavVer4.dat", favourite("Home") + favourite("A") + favourite("B"));
    EXPECT_TRUE(favorites_hasHome());
    favorites_clearFavourites();
    EXPECT_EQ(favorites_count(), 1) << "every record after the home";
    favorites_clearHome();
    EXPECT_FALSE(favorites_hasHome());
}

DestinationRecord recent(const char *line, int32_t x, int32_t y)
{
    DestinationRecord d{};
    d.type = 0;
    std::strcpy(d.lines[0], line);
    std::memcpy(d.location + 72, &x, 4);
    std::memcpy(d.location + 76, &y, 4);
    return d;
}

TEST_F(Favourites, RecentMergesTheSamePlace)
{
    DestinationRecord out[30];
    EXPECT_EQ(favorites_readRecent(0, 30, out), 30);
    EXPECT_EQ(out[0].type, DEST_TYPE_EMPTY);
    EXPECT_EQ(readFile('a', "Recent.dat").size(), 30u * 520u);
    DestinationRecord a = recent("RUE A", 1000, 1000), b = recent("RUE B", 5000, 5000);
    favorites_addRecent(&a, &b);
    ASSERT_EQ(favorites_readRecent(0, 3, out), 3);
    EXPECT_STREQ(out[0].lines[0], "RUE B") << "the second ends up newest";
    EXPECT_STREQ(out[1].lines[0], "RUE A");
    struct Case {
        int32_t dx;
        const char *third;
    } cases[] = {{150, ""}, {200, "RUE A"}};
    for (const Case &c : cases) {
        writeFile('a', "Recent.dat", "");
        favorites_clearRecent();
        favorites_addRecent(&a, &b);
        DestinationRecord near = recent("RUE A", 1000 + c.dx, 1000);
        favorites_addRecent(&near, nullptr);
        favorites_readRecent(0, 3, out);
        EXPECT_STREQ(out[0].lines[0], "RUE A") << c.dx;
        EXPECT_STREQ(out[1].lines[0], "RUE B") << c.dx;
        EXPECT_STREQ(out[2].lines[0], c.third) << c.dx << ": within 199 units the old entry goes";
    }
}

// An old record: a name field of the given size and a destination record (type, lines, location).
std::string oldRecord(const std::string &name, size_t nameField, uint8_t type = 0)
{
    std::string r(nameField + 520, '\0');
    std::memcpy(r.data(), name.data(), std::min(name.size(), nameField));
    r[nameField] = static_cast<char>(type);
    std::memcpy(&r[nameField + 436], name.data(), std::min<size_t>(name.size(), 71));
    return r;
}

TEST_F(Favourites, OldFilesConverted)
{
    // FavVer2 with gaps: the home stays first, the rest in name order.
    std::string v2 = oldRecord("Home", 272) + oldRecord("", 272, 255) + oldRecord("Zed", 272);
    for (int i = 3; i < 8; i++) v2 += oldRecord("", 272, 255);
    v2 += oldRecord("Alpha", 272) + oldRecord("", 272, 255) + oldRecord("Mid", 272);
    writeFile('a', "FavVer2.dat", v2);
    ConvertFavouritesFromVer2();
    std::vector<std::string> got = names();
    got.resize(4);
    EXPECT_EQ(got, (std::vector<std::string>{"Home", "Alpha", "Mid", "Zed"}));
    EXPECT_FALSE(std::filesystem::exists(hostPath('a', "FavVer2.dat")));
    EXPECT_FALSE(std::filesystem::exists(hostPath('a', "FavVer2.cnv")));

    // Ver1's 44-byte name without its end is bounded by the field.
    writeFile('a', "Favorite.dat", oldRecord(std::string(44, 'N'), 44) + oldRecord("", 44, 255));
    ConvertFavouritesFromVer1();
    ConvertFavouritesFromVer2();
    EXPECT_EQ(names()[0], std::string(44, 'N'));

    // With FavVer2 and FavVer3 both present, only FavVer3's favourites remain.
    writeFile('a', "FavVer2.dat", oldRecord("Two", 272));
    writeFile('a', "FavVer3.dat", favourite("Three") + favourite("Four"));
    ConvertFavouritesFromVer2();
    ConvertFavouritesFromVer3();
    got = names();
    got.resize(3);
    EXPECT_EQ(got, (std::vector<std::string>{"<EMPTY>", "Four", "Three"}));

    // A ".cnv" left by a conversion that did not end is not converted again.
    writeFile('a', "FavVer3.cnv", favourite("Stale"));
    ConvertFavouritesFromVer3();
    EXPECT_EQ(names()[1], "Four");
    EXPECT_FALSE(std::filesystem::exists(hostPath('a', "FavVer3.cnv")));
}

} // namespace
