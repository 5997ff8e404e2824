// A small OSM extract imported as the importer makes a card, into a folder of the test's own, and
// the unit started on it; places given by metres along its ways, and the rows of the guidance list
// at one of its nodes. Shared by the tables of junction and ring shapes.
#pragma once

#include "osmplaces.h"

#include "engine/mapdata/enroad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace placedrive {

// UK phrase numbers, written out from the phrase table: the k-th exit is 47 + k - 1.
constexpr int kFirstExitPhrase = 47;

inline const char *const kOrdinals[] = {"", "FIRST EXIT", "SECOND EXIT", "THIRD EXIT", "FOURTH EXIT", "FIFTH EXIT"};

inline bool startsWith(const std::string &s, const std::string &prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}
inline bool has(const std::vector<int> &ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

inline std::string rowsOf(const Told &told)
{
    std::string all;
    for (const std::string &row : told.rows) all += (all.empty() ? "" : " | ") + row;
    return all;
}

// `metres` from OSM node a toward b; facing a, or on toward b.
struct At {
    int64_t a, b;
    double metres;
    bool facingA;
};

class OsmCardDrive : public OsmPlaceDrive {
  protected:
    osmimport::OsmData osm;
    std::filesystem::path dir;

    void TearDown() override
    {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Imports `folder`/`file` into a card of this test's own and starts the unit on it.
    void load(const std::string &folder, const std::string &file)
    {
        namespace fs = std::filesystem;
        if (!dir.empty()) fs::remove_all(dir);
        std::string error;
        osm = {};
        ASSERT_TRUE(osmimport::readOsm(folder + "/" + file, osm, &error)) << error;
        osmimport::Import import;
        osmimport::importData(osm, import);
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("osmcard-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name());
        fs::remove_all(dir);
        ASSERT_TRUE(osmimport::writeImport(import, (dir / "korvex").string(), &error)) << error;
        startOn(dir, "osmcard");
    }
    Place at(const At &p) const { return along(osm, p.a, p.b, p.metres, p.facingA); }

    // The rows of the list at node `osmNode`, with their instructions.
    std::vector<const GuideInstr *> instrsAt(int64_t osmNode) const
    {
        std::vector<const GuideInstr *> out;
        WorldPoint want{osm.locations.at(osmNode).x, osm.locations.at(osmNode).y}, p{};
        for (int n = 0; n < enguide_getInstrCount(); ++n) {
            const GuideInstr *in = gdlist_getItem(enguide_getList(), n);
            if (!gdlist_isArrival(in) && road_getNodePosition(&p, in->node) && p.x == want.x && p.y == want.y)
                out.push_back(in);
        }
        return out;
    }
};

// Exit phrases in the order said, each junction's once: a ring's entry at the node of the
// previous ring's exit is a junction of its own.
inline std::vector<int> exitsSaid(const std::vector<Heard> &heard)
{
    std::vector<int> said;
    const Heard *last = nullptr;
    for (const Heard &h : heard) {
        int exit = -1;
        for (int id : h.ids)
            if (id >= kFirstExitPhrase && id < kFirstExitPhrase + 8) exit = id - kFirstExitPhrase + 1;
        if (exit < 0) continue;
        if (last == nullptr || last->leg != h.leg || last->node != h.node || said.back() != exit) said.push_back(exit);
        last = &h;
    }
    return said;
}

} // namespace placedrive
