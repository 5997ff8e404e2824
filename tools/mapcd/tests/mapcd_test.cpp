// The generated map CD holds what the desktop program and the unit will read: the catalogue's
// areas, the coverage set's codes and zones, the data files the manifest names, the cities.
#include "mapcd.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <shapefil.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class MapCD : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("mapcd_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        options.cd = (root / "cd").string();
        options.program = (root / "program").string();
        std::string error;
        ASSERT_TRUE(mapcd::writeCD(options, zones, error)) << error;
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path cd() const { return root / "cd"; }
    fs::path root;
    mapcd::Options options;
    std::vector<mapcd::Zone> zones;
};

TEST_F(MapCD, ManifestFilesExistUnderTheirZonesCode)
{
    ASSERT_EQ(zones.size(), 5u);
    const std::string manifest = readText(cd() / "manifest.ini");
    for (const mapcd::Zone &z : zones) {
        EXPECT_NE(manifest.find("[" + z.code + "]"), std::string::npos) << z.code;
        size_t count = 0;
        for (int c = 0; c < 6; ++c)
            for (const std::string &f : z.files[c]) {
                EXPECT_EQ(f.substr(0, 4), z.code);
                EXPECT_EQ(f[4], "ARPIST"[c]) << f; // the kind's letter, in the order of kCategories
                EXPECT_TRUE(fs::exists(cd() / "Data" / mapcd::kCategories[c] / f)) << f;
                EXPECT_NE(manifest.find(f), std::string::npos) << f;
                ++count;
            }
        EXPECT_EQ(count == 0, !z.onCD) << z.code; // only the area not on the CD has no files
    }
    // a road map with its chunk directory per zone; the unit loads names ending in "P"
    EXPECT_TRUE(fs::file_size(cd() / "Data/Maps/NORDR01P.MAP") > 0);
    EXPECT_TRUE(fs::file_size(cd() / "Data/Maps/NORDR01P.chk") > 0);
    EXPECT_EQ(fs::file_size(cd() / "Data/POIs/SUEDI01.POI"), 0u); // the empty file
    EXPECT_TRUE(zones[1].files[5].empty());                      // Suedland has no contours
    EXPECT_FALSE(fs::exists(cd() / "Images/OSTRS.BMP"));           // and Ostria no pictures
    EXPECT_TRUE(fs::exists(cd() / "Images/NORDS.BMP"));
}

// The unit software on the CD: the image's version is the one firmware.ini states, and each
// application list names files that lie beside it.
TEST_F(MapCD, SoftwareUpdateIsWholeAndOfOneVersion)
{
    const std::string firmware = readText(cd() / "firmware/firmware.ini");
    const auto value = [](const std::string &ini, const std::string &key) {
        const size_t at = ini.find("\n" + key + "=");
        return at == std::string::npos ? std::string() : ini.substr(at + key.size() + 2, ini.find('\r', at + 1) - at - key.size() - 2);
    };
    const std::string version =
        value(firmware, "MajorVersion") + "." + value(firmware, "MinorVersion") + "." + value(firmware, "Revision");
    ASSERT_EQ(value(firmware, "ImageFile"), "bootldr.img");
    EXPECT_EQ(readText(cd() / "firmware/bootldr.img").rfind("VERSION " + version + "\n", 0), 0u) << version;
    for (const char *list : {"WYVBin/WYVApp_ENG.ini", "WYVBin/WYVApp_DEU.ini", "RDQ-71Bin/RDQApp_UK.ini"}) {
        const std::string app = readText(cd() / list);
        EXPECT_EQ(value(app, "AppVersion"), version) << list;
        EXPECT_EQ(value(app, "Count"), "1") << list;
        const std::string file = value(app, "File1");
        const std::string copied = readText(cd() / fs::path(list).parent_path() / file);
        EXPECT_NE(copied.find("VersionID = " + version + "\r\n"), std::string::npos) << list << ": " << file;
    }
}

TEST_F(MapCD, CatalogueNamesEveryAreaWithItsOuterArea)
{
    const std::string ini = readText(cd() / "MapInfo.ini");
    for (const char *line : {"ZoneProjAlg=LCCP", "RegionShapeFile=\\Shapes\\KXEU1.shp", "dbffile=\\Cities\\cities.dbf",
                             "[area4]", "MapType=OUTER", "OuterWorldArea=4", "[area5]\r\nIsOnCD=0", "Description.DEU=Nordmark"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    // Ostria has no German name: the zone map falls back to its English one
    const size_t ostria = ini.find("Files=OSTR");
    ASSERT_NE(ostria, std::string::npos);
    EXPECT_EQ(ini.substr(ostria, ini.find("[area", ostria) - ostria).find("Description.DEU"), std::string::npos);
}

TEST_F(MapCD, CoverageSetCarriesZonesAndCountries)
{
    const std::string base = (cd() / "Shapes/KXEU1").string();
    SHPHandle shp = SHPOpen(base.c_str(), "rb");
    DBFHandle dbf = DBFOpen(base.c_str(), "rb");
    ASSERT_TRUE(shp && dbf);
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    EXPECT_EQ(count, 177 + 5); // the Natural Earth countries, then the outer area, then the zones
    EXPECT_EQ(DBFGetRecordCount(dbf), count);
    for (const char *field : {"DCA", "ZONE", "NAME", "DESCUK", "DESCDEU"})
        EXPECT_GE(DBFGetFieldIndex(dbf, field), 0) << field;
    std::multiset<std::string> codes;
    std::map<std::string, int> recordOf;
    for (int i = 0; i < count; ++i) {
        codes.insert(DBFReadStringAttribute(dbf, i, DBFGetFieldIndex(dbf, "DCA")));
        recordOf[DBFReadStringAttribute(dbf, i, DBFGetFieldIndex(dbf, "DCA"))] = i;
    }
    // later records lie on top: a click inside a zone finds the zone, not its country or outer area
    EXPECT_GT(recordOf["BASE"], recordOf["N"]);
    for (const char *code : {"NORD", "SUED", "OSTR", "WEST"})
        EXPECT_GT(recordOf[code], recordOf["BASE"]) << code;
    for (const char *code : {"NORD", "SUED", "OSTR", "BASE", "WEST"})
        EXPECT_EQ(codes.count(code), 1u) << code;
    EXPECT_EQ(codes.count("Y"), 4u);
    EXPECT_EQ(codes.count("N"), 173u);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, recordOf["NORD"], DBFGetFieldIndex(dbf, "ZONE")), 1);
    SHPObject *nord = SHPReadObject(shp, recordOf["NORD"]);
    EXPECT_NEAR(nord->dfXMin, 8.0, 0.1); // the road map's extent
    EXPECT_NEAR(nord->dfYMin, 50.0, 0.1);
    SHPDestroyObject(nord);
    SHPClose(shp);
    DBFClose(dbf);
    // the program's own world set has a time zone per country
    DBFHandle world = DBFOpen((root / "program/ShapeFiles/world").string().c_str(), "rb");
    ASSERT_NE(world, nullptr);
    EXPECT_GE(DBFGetFieldIndex(world, "TIMEZONE"), 0);
    EXPECT_EQ(DBFGetRecordCount(world), 177);
    DBFClose(world);
}

TEST_F(MapCD, CitiesCarryTheSearchFields)
{
    DBFHandle dbf = DBFOpen((cd() / "Cities/cities").string().c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    for (const char *field : {"Name", "City", "StateId", "Pop_98", "Lat", "Lon", "ScrnLat", "ScrnLon"})
        EXPECT_GE(DBFGetFieldIndex(dbf, field), 0) << field;
    const int pop = DBFGetFieldIndex(dbf, "Pop_98");
    int hamlets = 0;
    for (int i = 0; i < DBFGetRecordCount(dbf); ++i)
        hamlets += DBFReadIntegerAttribute(dbf, i, pop) < 1000;
    EXPECT_GT(hamlets, 0);
    EXPECT_GT(DBFGetRecordCount(dbf), 200);
    DBFClose(dbf);
}

TEST(MapCDScale, ScaleCatalogueKeepsTheZonesOnThePicture)
{
    const fs::path root = fs::temp_directory_path() / ("mapcd_scale_" + std::to_string(::getpid()));
    fs::remove_all(root);
    mapcd::Options o;
    o.cd = (root / "cd").string();
    o.scale = true;
    std::vector<mapcd::Zone> zones;
    std::string error;
    ASSERT_TRUE(mapcd::writeCD(o, zones, error)) << error;
    const std::string ini = readText(root / "cd/MapInfo.ini");
    EXPECT_NE(ini.find("ZoneProjAlg=SCALE"), std::string::npos);
    // every corner of every area lies inside the 800 x 600 picture
    std::istringstream lines(ini);
    std::string line;
    int areas = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("points=", 0) != 0)
            continue;
        ++areas;
        std::istringstream values(line.substr(7));
        std::string v;
        for (int i = 0; std::getline(values, v, ','); ++i) {
            const int n = std::stoi(v);
            EXPECT_GE(n, 0) << line;
            EXPECT_LT(n, i % 2 ? 600 : 800) << line;
        }
    }
    EXPECT_EQ(areas, 5);
    fs::remove_all(root);
}

} // namespace
