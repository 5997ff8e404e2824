// Extracts written by hand for the importer's tests: nodes on a grid of 100 world units (about
// 100 m) near Monaco, ways and relations with the tags a test gives them.
#pragma once

#include "osmimport.h"

#include <utility>
#include <vector>

namespace handextract {

struct Extract {
    osmimport::OsmData d;
    int64_t next = 1;

    Extract()
    {
        d.boxMin = {740000, 4370000};
        d.boxMax = {750000, 4380000};
    }
    int64_t node(int x, int y, osmimport::Tags tags = {})
    {
        int64_t id = next++;
        d.locations[id] = {740000 + 100 * x, 4370000 + 100 * y};
        if (!tags.empty()) d.nodeTags[id] = tags;
        return id;
    }
    // A straight way of `count` nodes from (x, y) eastward.
    std::vector<int64_t> row(int x, int y, int count)
    {
        std::vector<int64_t> ids;
        for (int i = 0; i < count; ++i) ids.push_back(node(x + i, y));
        return ids;
    }
    void way(int64_t id, std::vector<int64_t> nodes, osmimport::Tags tags)
    {
        d.ways[id] = {std::move(nodes), std::move(tags)};
    }
    void relation(int64_t id, std::vector<osmimport::OsmMember> members, osmimport::Tags tags)
    {
        d.relations[id] = {std::move(members), std::move(tags)};
    }
    osmimport::Import run() const
    {
        osmimport::Import out;
        osmimport::importData(d, out);
        return out;
    }
};

} // namespace handextract
