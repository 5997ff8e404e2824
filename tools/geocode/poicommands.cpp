// The POI commands of geocode: POIs and settlements by name, POIs around the context's centre,
// POI types and categories, and the details of the POI of a name nearest to a position.
#include "poicommands.h"

#include "engine/mapdata/enpigeo.h"
#include "textcode.h"

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The POI context of the geocoder's, with "--category N" and "--type NAME" taken from the words;
// the words left over form the key.
PoiSearchContext contextOf(const GeoSearchContext &geo, const std::vector<std::string> &words, std::string *key)
{
    // Starts zeroed, so category and type name stay empty unless the words set them.
    PoiSearchContext c = {};
    // Copies all fields ahead of areaSide in one block, which holds only while both structs begin
    // with the same layout. A field added or moved there in one must be matched in the other. The
    // fields from areaSide on are copied by name.
    std::memcpy(&c, &geo, offsetof(GeoSearchContext, areaSide));
    c.areaSide = static_cast<uint32_t>(geo.areaSide);
    c.noArea = geo.noArea;
    c.prefixMatch = geo.prefixMatch;
    for (size_t i = 0; i < words.size(); ++i) {
        // "--category 5 blue lake" sets the code to 5 and leaves the key "blue lake". The code is
        // narrowed to 8 bits, so 257 becomes 1. An option that is the last word has no value and
        // falls through to the key.
        if (words[i] == "--category" && i + 1 < words.size())
            c.categoryCode = static_cast<uint8_t>(std::atoi(words[++i].c_str()));
        else if (words[i] == "--type" && i + 1 < words.size())
            std::snprintf(c.typeName, sizeof c.typeName, "%s", coded(words[++i]).c_str());
        else *key += (key->empty() ? "" : " ") + words[i];
    }
    return c;
}

void printAddress(const PoiResult &r)
{
    PoiAddress a;
    // A result without an address prints no brackets at all.
    if (!enpigeo_getResultAddress(&a, &r)) return;
    std::printf("  [");
    for (int l = 0; l < GEO_LEVELS; ++l)
        if (a.place[l][0]) std::printf("%s%s", l ? "|" : "", plain(a.place[l]).c_str());
    std::printf("%s%s]", a.postalCode[0] ? " " : "", plain(a.postalCode).c_str());
}

} // namespace

// The words are parsed before the command is known, so this also runs for road commands, which
// leave with -1 further down.
int poicommands_run(const std::string &command, const std::vector<std::string> &words, const GeoSearchContext &geo,
                    int max)
{
    std::string key;
    PoiSearchContext c = contextOf(geo, words, &key);
    // One entry more than max, so the buffer is not empty when max is 0.
    std::vector<PoiResult> results(static_cast<size_t>(max) + 1);
    if (command == "details") {
        // details LON,LAT NAME
        NamedLocation q = {};
        // The first blank parts position from name: "1500,2600 Blue Inn" gives x 1500, y 2600 and
        // the name "Blue Inn", put into the text code. Without a blank the name is empty.
        size_t space = key.find(' ');
        if (std::sscanf(key.c_str(), "%d,%d", &q.x, &q.y) != 2)
            return std::fprintf(stderr, "geocode: details LON,LAT NAME\n"), 2;
        std::snprintf(q.name, sizeof q.name, "%s",
                      space == std::string::npos ? "" : coded(key.substr(space + 1)).c_str());
        PoiDetails d;
        char content[512];
        if (!enpigeo_getPoiDetails(&d, content, sizeof content, &q))
            return std::printf("no such POI within 2500 units\n"), 1;
        std::printf("%s%s%s at %d,%d\n  %s (%s, category %d, icon %s)%s%s\n", plain(d.name).c_str(),
                    d.name2[0] ? " / " : "", plain(d.name2).c_str(), d.position.x, d.position.y,
                    plain(d.typeName).c_str(), plain(d.categoryName).c_str(), d.categoryCode, d.iconName,
                    d.flag10 ? " [value]" : "", d.flag20 ? " [flag 0x20]" : "");
        std::printf("  ");
        for (int l = 0; l < GEO_LEVELS; ++l)
            if (d.place[l][0]) std::printf("%s%s", l ? "|" : "", plain(d.place[l]).c_str());
        std::printf(" %s, map %s, %d points\n", plain(d.postalCode).c_str(), d.mapName, d.pointCount);
        if (content[0]) std::printf("  %s\n", plain(content).c_str());
        return 0;
    }
    // Must come before the searches below, which take only a key. details has returned by now, so
    // --category and --type are removed from its key but not passed on.
    enpigeo_setSearchContext(&c);
    int n = -1;
    std::string k = coded(key);
    if (command == "pois") n = enpigeo_searchPois(results.data(), max, k.c_str());
    else if (command == "settlements") n = enpigeo_searchSettlements(results.data(), max, k.c_str());
    else if (command == "nearby") n = enpigeo_searchPoisNearby(results.data(), max, k.c_str());
    else if (command == "types") n = enpigeo_searchPoiTypes(results.data(), max, k.c_str());
    else if (command == "categories") n = enpigeo_searchPoiCategories(results.data(), max, k.c_str());
    // No POI command matched, and query() goes on to its own table. A search that finds nothing
    // gives 0 and does not end here.
    if (n < 0) return -1;
    for (int i = 0; i < n; ++i) {
        const PoiResult &r = results[static_cast<size_t>(i)];
        // These three kinds are places with an address and a position; the rest are types and
        // categories, which have an icon instead.
        if (r.kind == POI_RESULT_NEARBY || r.kind == POI_RESULT_BY_NAME || r.kind == POI_RESULT_SETTLEMENT) {
            NamedLocation at;
            if (r.kind == POI_RESULT_SETTLEMENT) enpigeo_getSettlementLocation(&at, &r);
            else enpigeo_getPoiLocation(&at, &r);
            // Only nearby results print a distance, and they take no outside mark.
            if (r.kind == POI_RESULT_NEARBY) std::printf("%2d %6u m  %s", i, r.distance, plain(r.name).c_str());
            else std::printf("%2d %s%s", i, plain(r.name).c_str(), r.outsideContext ? " (outside)" : "");
            printAddress(r);
            std::printf("  at %d,%d\n", at.x, at.y);
        } else {
            // Empty from the start, so the icon part is left out if the call writes nothing.
            char icon[GEO_NAME_SIZE] = "";
            enpigeo_getPoiTypeIcon(icon, &r);
            std::printf("%2d %-9s %s  (category %u%s%s)\n", i, r.kind == POI_RESULT_TYPE ? "type" : "category",
                        plain(r.name).c_str(), r.parentKey, icon[0] ? ", icon " : "", icon);
        }
    }
    if (n == 0) std::printf("nothing\n");
    // Finding nothing still counts as success, as it does for the road commands.
    return 0;
}
