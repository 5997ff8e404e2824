// A small generated card (two countries, a few hundred roads, 40 POIs each) for the screens that
// need maps: the destination entries are offered only when the maps hold a country.
#pragma once

#include "mapgen.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace smallcard_detail {

// The card of each kind, written once per test process: the writer gives the same bytes for the
// same options, and generating it was most of the set-up of a table that starts a unit per case.
struct Written {
    std::filesystem::path folder; // empty until written
    ~Written()
    {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
};

inline bool written(bool userPoiType, std::filesystem::path *folder)
{
    static Written cards[2];
    Written &card = cards[userPoiType ? 1 : 0];
    if (card.folder.empty()) {
        const std::filesystem::path at =
            std::filesystem::temp_directory_path() /
            ("kxsmallcard-" + std::to_string(getpid()) + (userPoiType ? "-user" : "-plain"));
        std::error_code ec;
        std::filesystem::remove_all(at, ec);
        mapgen::CardOptions options;
        options.countries = 2;
        options.segmentsPerMap = 300;
        options.poisPerMap = 40;
        options.userTypeInPoiMaps = userPoiType;
        std::string error;
        if (mapgen::writeCard(at.string(), options, &error) <= 0) {
            std::filesystem::remove_all(at, ec);
            return false;
        }
        card.folder = at;
    }
    *folder = card.folder;
    return true;
}

} // namespace smallcard_detail

// Without the user POI type the POI maps follow the place filters of a search by name. Each call
// gives the unit its own copy, which it may change.
inline bool writeSmallCard(const std::string &korvexFolder, bool userPoiType = true)
{
    std::filesystem::path card;
    if (!smallcard_detail::written(userPoiType, &card)) return false;
    std::error_code ec;
    std::filesystem::create_directories(korvexFolder, ec);
    if (ec) return false;
    std::filesystem::copy(card, korvexFolder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    return !ec;
}
