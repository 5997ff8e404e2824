// Colour schemes: the built-in colours when the file is missing, a file's own colours with
// missing keys, a broken value and a short or long gradient, and the scan with its
// descriptions; expected colours written out by hand.
#include "apps/colourscheme.h"

#include "engine/display/dicolour.h"
#include "engine/graphics/grmain.h"
#include "engine/language/la.h"
#include "guicore/colour.h"
#include "screenfixture.h"

#include <string>

namespace {

struct Rgb {
    int r, g, b;
};
int pixel(Rgb c) { return graph_rgbToPixel(c.r, c.g, c.b); }
// The display keeps its scheme colours as 8-bit palette indices.
int stored(int p) { return graph_indexToPixel(graph_pixelToIndex(p)); }
int stored(Rgb c) { return stored(pixel(c)); }

class ColourSchemes : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(startAtMainMenu());
    }
    void writeScheme(const std::string &name, const std::string &text) { writeFile('a', "MapCols/" + name, text); }
};

TEST_F(ColourSchemes, AMissingFileGivesTheBuiltInDayAndNightColours)
{
    struct Case {
        int entry;
        Rgb day, night;
    } cases[] = {
        {0, {255, 51, 51}, {34, 238, 238}},    // route
        {16, {34, 34, 170}, {221, 17, 17}},    // motorway
        {49, {0, 0, 255}, {221, 17, 17}},      // freeway road
        {52, {0, 0, 0}, {0, 0, 0}},            // the ferry road's record comes after misc_class20's
        {64, {17, 153, 85}, {0, 204, 68}},     // current turn
        {33, {51, 119, 255}, {51, 119, 255}},  // water
    };
    for (int night = 0; night < 2; ++night) {
        EXPECT_EQ(colourscheme_load("a:\\MapCols\\none.col", night), 0);
        for (const Case &c : cases)
            EXPECT_EQ(dicolour_getSchemeColour(c.entry), stored(night ? c.night : c.day)) << c.entry << " " << night;
        EXPECT_EQ(colourscheme_getGradientCount(), 6);
    }
    colourscheme_load("a:\\MapCols\\none.col", 0);
    EXPECT_EQ(dicolour_getAltitudeColour(200), pixel({90, 160, 90}));
    EXPECT_EQ(dicolour_getAltitudeColour(3000), pixel({255, 255, 255}));
    EXPECT_EQ(dicolour_getAltitudeColour(-10), pixel({207, 226, 220}));
}

TEST_F(ColourSchemes, AFileSetsItsColoursAndFallsBackPerKey)
{
    writeScheme("mine.col", "[engUK]\r\nDescription=Mine\r\n[Day]\r\nroad_motorway=1,2,3\r\n"
                            "misc_route = 511,0,256\r\nmisc_poi=10,20\r\ngradient_1=0,0,0,-100\r\n"
                            "gradient_2=10,10,10,0\r\ngradient_4=50,50,50\r\n[Night]\r\nroad_motorway=9,9,9\r\n");
    EXPECT_EQ(colourscheme_load("a:\\MapCols\\mine.col", 0), 1);
    EXPECT_EQ(dicolour_getSchemeColour(16), stored({1, 2, 3}));
    EXPECT_EQ(dicolour_getSchemeColour(0), stored({255, 0, 0})); // each part modulo 256
    EXPECT_EQ(dicolour_getSchemeColour(1), stored(colour_getDisplayColour(11) & 0xFFFF));
    EXPECT_TRUE(logged("convertFromRgbStr - failed to convert 10,20"));
    EXPECT_TRUE(logged("File : a:\\MapCols\\mine.col Using Default Day Colour : road_major"));
    EXPECT_EQ(dicolour_getSchemeColour(20), stored({255, 255, 119})); // road_major's default
    // gradient_3 missing: its default; gradient_4 with three numbers ends the gradient.
    EXPECT_EQ(colourscheme_getGradientCount(), 3);
    EXPECT_EQ(dicolour_getAltitudeColour(-100), pixel({0, 0, 0}));
    EXPECT_EQ(dicolour_getAltitudeColour(200), pixel({90, 160, 90}));
    EXPECT_EQ(colourscheme_load("a:\\MapCols\\mine.col", 1), 1);
    EXPECT_EQ(dicolour_getSchemeColour(16), stored({9, 9, 9}));
    EXPECT_EQ(dicolour_getSchemeColour(0), stored({34, 238, 238}));
}

// The preference's default names its scheme without a folder ("default.col"): a bare name is
// the file in a:\MapCols, for the load and for the page's cycle alike.
TEST_F(ColourSchemes, ABareNameIsTheSchemeInTheSchemesFolder)
{
    writeScheme("default.col", "[Day]\r\nroad_motorway=1,2,3\r\n[Night]\r\nroad_motorway=9,9,9\r\n");
    writeScheme("other.col", "[Day]\r\n");
    ASSERT_EQ(colourscheme_scan(COLOURSCHEME_FOLDER), 2);
    struct Case {
        const char *name;
        int loaded, found;
    } cases[] = {
        {"default.col", 1, colourscheme_find("a:\\MapCols\\default.col")},
        {"DEFAULT.COL", 1, colourscheme_find("a:\\MapCols\\default.col")},
        {"none.col", 0, -1},
        {"", 0, -1},
    };
    ASSERT_GE(cases[0].found, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colourscheme_find(c.name), c.found);
        EXPECT_EQ(colourscheme_load(c.name, 1), c.loaded);
        EXPECT_EQ(dicolour_getSchemeColour(16), stored(c.loaded ? Rgb{9, 9, 9} : Rgb{221, 17, 17}));
    }
}

// Area fills by section: a night set darkens the water and parks; a class the section leaves
// out, a broken value and the land (which follows the gradient) keep the display's own.
TEST_F(ColourSchemes, AreaClassesComeFromTheChosenSection)
{
    writeScheme("areas.col", "[Day]\r\narea_class2=40,80,200\r\n[Night]\r\narea_class2=10,20,60\r\n"
                             "area_class1=5,40,5\r\narea_class6=1,2\r\narea_class14=9,9,9\r\n"
                             "area_class17=9,9,9\r\n");
    colourscheme_load("a:\\MapCols\\none.col", 0);
    PolyClassColour park = *dicolour_getPolyClassColour(1), grass = *dicolour_getPolyClassColour(6);
    struct Case {
        int night, cls;
        Rgb expected;
    } cases[] = {{0, 2, {40, 80, 200}}, {1, 2, {10, 20, 60}}, {1, 1, {5, 40, 5}}};
    for (const Case &c : cases) {
        colourscheme_load("a:\\MapCols\\areas.col", c.night);
        EXPECT_EQ(dicolour_getPolyClassColour(c.cls)->colour, pixel(c.expected)) << c.cls << " " << c.night;
    }
    EXPECT_EQ(dicolour_getPolyClassColour(1)->kind, park.kind); // the park keeps its pattern
    EXPECT_EQ(dicolour_getPolyClassColour(1)->texture, park.texture);
    EXPECT_EQ(dicolour_getPolyClassColour(6)->colour, grass.colour);
    EXPECT_EQ(dicolour_getPolyClassColour(14)->colour, dicolour_getAltitudeColour(0));
    EXPECT_NE(dicolour_getPolyClassColour(14)->colour, pixel({9, 9, 9}));
    colourscheme_load("a:\\MapCols\\areas.col", 0);
    EXPECT_EQ(dicolour_getPolyClassColour(1)->colour, park.colour); // day: the night's park is gone
}

TEST_F(ColourSchemes, FortyGradientPointsKeepTheLowestAndTheTop)
{
    std::string text = "[Day]\r\n";
    for (int i = 1; i <= 40; ++i)
        text += "gradient_" + std::to_string(i) + "=" + std::to_string(i) + ",0,0," + std::to_string(i * 100) + "\r\n";
    writeScheme("steep.col", text);
    colourscheme_load("a:\\MapCols\\steep.col", 0);
    EXPECT_EQ(colourscheme_getGradientCount(), DICOLOUR_RAMP_POINTS);
    EXPECT_EQ(dicolour_getAltitudeColour(100), pixel({1, 0, 0}));
    EXPECT_EQ(dicolour_getAltitudeColour(700), pixel({7, 0, 0}));
    EXPECT_EQ(dicolour_getAltitudeColour(3200), pixel({32, 0, 0})); // the top of the file's 32 points
}

TEST_F(ColourSchemes, ScanListsSixteenWithTheirDescriptions)
{
    writeScheme("A.col", "[engUK]\r\nDescription=Alpine\r\n[French]\r\nDescription=Alpin\r\n");
    writeScheme("B.COL", "[Day]\r\nroad_minor=1,1,1\r\n");
    for (int i = 0; i < 15; ++i) writeScheme("Z" + std::to_string(10 + i) + ".col", "[Day]\r\n");
    ASSERT_EQ(colourscheme_scan(COLOURSCHEME_FOLDER), COLOURSCHEME_MAX);
    EXPECT_EQ(std::string(colourscheme_getFileName(0)), "a:\\MapCols\\A.col");
    EXPECT_EQ(std::string(colourscheme_getFileName(16)), "");
    la_setLanguage(1);
    EXPECT_EQ(std::string(colourscheme_getDescription(0)), "Alpine");
    la_setLanguage(3);
    EXPECT_EQ(std::string(colourscheme_getDescription(0)), "Alpin");
    EXPECT_EQ(std::string(colourscheme_getDescription(1)), "Unknown");
    EXPECT_EQ(std::string(colourscheme_getDescription(16)), "System Default");
    EXPECT_EQ(colourscheme_find("A:\\MAPCOLS\\b.col"), 1);
    EXPECT_EQ(colourscheme_find("default.col"), -1);
}

// Every language finds the description in its own section, whatever the section's name begins
// with; a Description key among the colours is no description.
TEST_F(ColourSchemes, EveryLanguageReadsItsOwnDescription)
{
    const struct {
        int language;
        const char *section, *description;
    } kLanguages[] = {{0, "engUS", "Standard"}, {1, "engUK", "Standard"},      {2, "dutch", "Standaard"},
                      {3, "French", "Normal"},  {4, "German", "Normal"},       {5, "ITALIAN", "Normale"},
                      {6, "SPANISH", "Normal"}, {7, "DANISH", "Normal dansk"}, {8, "SWEDISH", "Normal svensk"}};
    std::string text = "[Day]\r\nDescription=Day colours\r\n[Night]\r\nDescription=Night colours\r\n";
    for (const auto &l : kLanguages)
        text += std::string("[") + l.section + "]\r\nDescription=" + l.description + "\r\n";
    writeScheme("all.col", text);
    writeScheme("colours.col", "[Day]\r\nDescription=Day colours\r\n[Night]\r\nDescription=Night colours\r\n");
    ASSERT_EQ(colourscheme_scan(COLOURSCHEME_FOLDER), 2);
    int all = colourscheme_find("a:\\MapCols\\all.col");
    ASSERT_GE(all, 0);
    for (const auto &l : kLanguages) {
        la_setLanguage(l.language);
        EXPECT_EQ(std::string(colourscheme_getDescription(all)), l.description) << l.section;
        EXPECT_EQ(std::string(colourscheme_getDescription(1 - all)), "Unknown") << l.section;
    }
}

} // namespace
