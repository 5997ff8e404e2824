// The user POI list of mapgen userpois: names with trailing comments, positions in world units,
// one category-18 type named like the file, and malformed lines refused.
#include "mapgen.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(UserPois, ListBecomesOneUserTypeWithItsPois)
{
    mapgen::PoiMap m = mapgen::userPoiMap("SIGHTS", "# a comment\r\n"
                                                    "7.42724 43.73932 CASINO SQUARE   # Place du Casino\r\n"
                                                    "\r\n"
                                                    "  -0.5 -33.25 FAR AWAY\n");
    EXPECT_EQ(m.fileName, "SIGHTS.MAP");
    ASSERT_EQ(m.types.size(), 1u);
    EXPECT_EQ(m.types[0].names[0], "SIGHTS");
    EXPECT_EQ(m.types[0].category, 18);
    ASSERT_EQ(m.pois.size(), 2u);
    EXPECT_EQ(m.pois[0].name, "CASINO SQUARE");
    EXPECT_EQ(m.pois[0].x, 742724);
    EXPECT_EQ(m.pois[0].y, 4373932);
    EXPECT_EQ(m.pois[1].name, "FAR AWAY");
    EXPECT_EQ(m.pois[1].x, -50000);
    EXPECT_EQ(m.pois[1].y, -3325000);
    mapgen::WrittenPoiMap w = mapgen::writePoiMap(m);
    EXPECT_EQ(w.records.size(), 2u);
}

TEST(UserPois, MalformedListsAreRefused)
{
    const char *bad[] = {
        "",                            // no POIs
        "# only a comment\n",          // no POIs
        "7.4 43.7\n",                  // no name
        "7.4 43.7 # just a comment\n", // no name
        "east 43.7 NAME\n",            // not a number
        "181 43.7 NAME\n",             // longitude out of range
        "7.4 -90.5 NAME\n",            // latitude out of range
    };
    for (const char *text : bad) EXPECT_THROW(mapgen::userPoiMap("SIGHTS", text), std::runtime_error) << text;
}

} // namespace
