// Reading an extract with libosmium into the importer's ordered tables, and the report's
// text form.
#include "osmimport.h"

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/osm.hpp>
#include <osmium/visitor.hpp>

#include <climits>
#include <cmath>
#include <exception>

namespace osmimport {

namespace {

// Degrees to 1/100000 degree, rounded to the nearest unit.
int32_t toWorld(double degrees) { return static_cast<int32_t>(std::lround(degrees * 100000.0)); }

// Copies keys and values into strings of their own, since the list lives in a buffer of the
// reader. Should a key repeat, emplace keeps its first value.
Tags tagsOf(const osmium::TagList &list)
{
    Tags tags;
    for (const osmium::Tag &t : list) tags.emplace(t.key(), t.value());
    return tags;
}

// osmium::apply calls the method matching each object's type; the results go straight into the
// caller's OsmData, which must outlive the collector.
struct Collector : osmium::handler::Handler {
    OsmData &out;
    explicit Collector(OsmData &d) : out(d) {}

    void node(const osmium::Node &n)
    {
        // Leaving before the tags are stored means that an id in nodeTags has an entry in
        // locations as well.
        if (!n.location().valid()) return;
        out.locations[n.id()] = {toWorld(n.location().lon()), toWorld(n.location().lat())};
        if (!n.tags().empty()) out.nodeTags[n.id()] = tagsOf(n.tags());
    }
    void way(const osmium::Way &w)
    {
        OsmWay &way = out.ways[w.id()];
        // References are kept in way order even when the extract lacks the node, so a user of them
        // must expect a failed lookup in locations.
        for (const osmium::NodeRef &r : w.nodes()) way.nodes.push_back(r.ref());
        way.tags = tagsOf(w.tags());
    }
    void relation(const osmium::Relation &r)
    {
        OsmRelation &rel = out.relations[r.id()];
        for (const osmium::RelationMember &m : r.members()) {
            char type = m.type() == osmium::item_type::node ? 'n' : m.type() == osmium::item_type::way ? 'w' : 'r';
            rel.members.push_back({type, m.ref(), m.role()});
        }
        rel.tags = tagsOf(r.tags());
    }
};

} // namespace

bool readOsm(const std::string &path, OsmData &out, std::string *error)
{
    out = OsmData{};
    try {
        osmium::io::Reader reader{path};
        osmium::Box box = reader.header().box();
        Collector collector{out};
        osmium::apply(reader, collector);
        // Closing inside the try lets a late read error surface as an exception and reach the
        // caller as false.
        reader.close();
        if (box.valid()) {
            out.boxMin = {toWorld(box.bottom_left().lon()), toWorld(box.bottom_left().lat())};
            out.boxMax = {toWorld(box.top_right().lon()), toWorld(box.top_right().lat())};
        } else {
            // The inverted start makes the first location set both corners: (5, 9) and then (7, 2)
            // give (5, 2) to (7, 9). With no locations the box stays inverted.
            out.boxMin = {INT32_MAX, INT32_MAX};
            out.boxMax = {INT32_MIN, INT32_MIN};
            for (const auto &[id, p] : out.locations) {
                out.boxMin = {std::min(out.boxMin.x, p.x), std::min(out.boxMin.y, p.y)};
                out.boxMax = {std::max(out.boxMax.x, p.x), std::max(out.boxMax.y, p.y)};
            }
        }
    } catch (const std::exception &e) {
        if (error) *error = path + ": " + e.what();
        return false;
    }
    return true;
}

std::string formatReport(const Report &report)
{
    std::string text;
    // Kind and id run together before the first tab, as in "w42", then stage and reason follow in
    // the order the lines were reported.
    for (const ReportLine &r : report)
        text += std::string(1, r.kind) + std::to_string(r.id) + "\t" + r.stage + "\t" + r.why + "\n";
    return text;
}

} // namespace osmimport
