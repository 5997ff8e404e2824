// The satellite window: bar heights, ground points against spherical trigonometry, and the
// window on a unit fed with a receiver's sentences (pages, keys, silence).
#include "apps/gpssatellite.h"

#include "engine/graphics/grbitmap.h"
#include "engine/guidance/gpparse.h"
#include "guicore/rotobitmap.h"
#include "nmeagen.h"
#include "screenfixture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(SatelliteBars, HeightsFollowTheSnrOfEachPage)
{
    struct Case {
        int snr, page, height, minimum;
    } cases[] = {
        {60, 1, 116, 0}, {56, 1, 116, 0}, {55, 1, 116, 0}, {54, 1, 112, 0}, {30, 1, 16, 0}, {27, 1, 4, 1},
        {20, 1, 4, 1},   {0, 1, 4, 1},    {60, 2, 74, 0},  {20, 2, 4, 0},   {18, 2, 2, 1},  {255, 2, 74, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gpssatellite_barHeight(c.snr, c.page), c.height) << c.snr << " page " << c.page;
        EXPECT_EQ(gpssatellite_barIsMinimum(c.snr, c.page), c.minimum) << c.snr << " page " << c.page;
    }
}

TEST(SatelliteGround, ZenithStopsOneCellAway)
{
    EXPECT_EQ(gpssatellite_centralAngle(90), 0);
    int32_t lon, lat;
    gpssatellite_findGroundPoint(4373850, 742000, 0, 0, &lon, &lat);
    int row0 = 64 - 43 * 128 / 180, column0 = (7 + 180) * 256 / 360;
    EXPECT_LE(std::abs(lat - row0) + std::abs(lon - column0), 2);
}

// The point below a satellite by the destination formula on a sphere, as grid cells.
void expectedCell(double latDeg, double lonDeg, double azimuthDeg, double central, double *row, double *column)
{
    const double d = M_PI / 180;
    double p1 = latDeg * d, l1 = lonDeg * d, th = azimuthDeg * d;
    double p2 = std::asin(std::sin(p1) * std::cos(central) + std::cos(p1) * std::sin(central) * std::cos(th));
    double l2 = l1 + std::atan2(std::sin(th) * std::sin(central) * std::cos(p1),
                                std::cos(central) - std::sin(p1) * std::sin(p2));
    *row = (90 - p2 / d) * 128 / 180;
    double lon2 = std::fmod(l2 / d + 540, 360) - 180;
    *column = (lon2 + 180) * 256 / 360;
}

TEST(SatelliteGround, PointsAgreeWithSphericalTrigonometry)
{
    struct Receiver {
        int32_t lat, lon;
    } receivers[] = {{4373850, 742000}, {-3386000, 15120000}, {0, 0}, {6000000, -17000000}, {-4500000, -7000000}};
    int checked = 0;
    for (const Receiver &r : receivers)
        for (int elevation : {10, 30, 50, 70})
            for (int azimuth8 = 0; azimuth8 < 256; azimuth8 += 16) {
                int32_t central = gpssatellite_centralAngle(elevation);
                int32_t lon, lat;
                gpssatellite_findGroundPoint(r.lat, r.lon, azimuth8, central, &lon, &lat);
                // The receiver's own cell, as the walk starts from it.
                double row0 = 64 - (r.lat / 100000) * 128 / 180;
                double col0 = ((r.lon / 100000 + 180) * 256) / 360;
                double row, column;
                expectedCell((64 - row0) * 180 / 128.0, col0 * 360 / 256.0 - 180, azimuth8 * 360 / 256.0,
                             central / 4096.0, &row, &column);
                double dc = std::fabs(column - lon);
                if (dc > 128) dc = 256 - dc;
                double dr = std::fabs(row - lat);
                // Near a pole the columns crowd together: distance there counts in rows only.
                if (row < 3 || row > 125) dc = 0;
                EXPECT_LE(dr, 2.5) << r.lat << "," << r.lon << " el " << elevation << " az " << azimuth8;
                EXPECT_LE(dc * std::sin(row * M_PI / 128), 2.5)
                    << r.lat << "," << r.lon << " el " << elevation << " az " << azimuth8 << " got " << lon << " want "
                    << column;
                ++checked;
            }
    EXPECT_EQ(checked, 5 * 4 * 16);
}

TEST(SatelliteGround, AnyInputStaysOnTheGrid)
{
    for (int32_t lat : {INT32_MIN, -9000000, -1, 0, 9000000, INT32_MAX})
        for (int32_t lon : {INT32_MIN, -18000000, -1, 18000000, INT32_MAX})
            for (int azimuth : {0, 64, 128, 129, 192, 255, 256, -1})
                for (int32_t central : {0, 1000, 6433, 12867, INT32_MAX}) {
                    int32_t x = -1, y = -1;
                    gpssatellite_findGroundPoint(lat, lon, azimuth, central, &x, &y);
                    EXPECT_TRUE(x >= 0 && x <= 255 && y >= 0 && y <= 128) << lat << " " << lon << " " << azimuth;
                }
}

// Twelve satellites at Monaco as a receiver reports them once a second; some receivers send no
// GSV sentences at all.
std::string receiverSecond(int second, bool withFix, const std::string &motion = "10.0,84.5", bool withGsv = true,
                           const std::string &extraSets = "")
{
    auto sentence = [](const std::string &body) {
        unsigned c = 0;
        for (char ch : body) c ^= static_cast<unsigned char>(ch);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", c);
        return "$" + body + tail;
    };
    char tm[16];
    std::snprintf(tm, sizeof tm, "1200%02d.00", second % 60);
    std::string out;
    std::string t(tm);
    out += sentence("GPGGA," + t + ",4344.3100,N,00725.2000,E," + (withFix ? "1" : "0") + ",08,0.9,50.0,M,47.0,M,,");
    out += sentence(std::string("GPGSA,A,") + (withFix ? "3" : "1") + ",02,05,09,13,17,24,26,30,,,,,1.5,0.9,1.2");
    if (withGsv) {
        out += sentence("GPGSV,3,1,12,02,65,045,48,05,30,120,42,07,12,300,20,09,80,200,60");
        out += sentence("GPGSV,3,2,12,13,45,010,35,15,20,250,,17,55,090,44,20,05,170,25");
        out += sentence("GPGSV,3,3,12,24,35,330,38,26,70,270,51,28,15,060,30,30,40,150,46");
        std::string set;
        for (char c : extraSets) {
            if (c != '\n') set += c;
            else {
                out += sentence(set);
                set.clear();
            }
        }
    }
    out += sentence("GPRMC," + t + "," + (withFix ? "A" : "V") + ",4344.3100,N,00725.2000,E," + motion + ",121226,,");
    return out;
}

class SatelliteWindow : public ScreenFixture {
  protected:
    void feedFor(int seconds, bool withFix = true, bool withGsv = true)
    {
        for (int i = 0; i < seconds; ++i) {
            std::string bytes = receiverSecond(second++, withFix, motion, withGsv, extraSets);
            host_gpsFeed(bytes, host_elapsedMs() + 1);
            runFor(1000);
        }
    }
    void open()
    {
        ASSERT_EQ(start(kQuietStart), 0);
        runFor(1000);
        GuiWindow *window = gpssatellite_createWindow();
        ASSERT_NE(window, nullptr);
        guiex_doModal(guiex_getModalWindow(), window);
        runFor(100);
    }
    int second = 0;
    const char *motion = "10.0,84.5"; // RMC speed (knots) and course
    std::string extraSets;            // GSV sentences after the first signal's, each ending in a newline
    // The bars' PRNs in order, and the SNRs of the given PRNs.
    std::vector<int> barPrns() const
    {
        std::vector<int> prns;
        for (int i = 0; i < GPSSAT_SLOTS; ++i) prns.push_back(gpssatellite_slots()[i].prn);
        return prns;
    }
    int barSnr(int prn, int system = GNSS_GPS) const
    {
        for (int i = 0; i < GPSSAT_SLOTS; ++i)
            if (gpssatellite_slots()[i].prn == prn && gpssatellite_slots()[i].system == system)
                return gpssatellite_slots()[i].snr;
        return -1;
    }
};

TEST_F(SatelliteWindow, ShowsTheReceiversSatellitesOnBothPages)
{
    open();
    ASSERT_EQ(modalId(), IDW_SATELLITEWIN);
    feedFor(4);
    const GpsSnapshot *snap = gpssatellite_snapshot();
    EXPECT_EQ(gpssatellite_state(), 1);
    EXPECT_EQ(snap->fixMode, 3);
    EXPECT_EQ(snap->tracked, 11); // PRN 15 has no SNR
    EXPECT_EQ(snap->fixValid, 1);
    EXPECT_EQ(snap->latitude, 4373850);
    EXPECT_EQ(snap->longitude, 742000);
    EXPECT_EQ(snap->speedKnots, 10);
    EXPECT_EQ(snap->heading, 8450000);
    // Twelve fit the bars: in the receiver's order, the eight of the fix among them.
    const SatelliteSlot *slots = gpssatellite_slots();
    const int order[GPSSAT_SLOTS] = {2, 5, 7, 9, 13, 15, 17, 20, 24, 26, 28, 30};
    const int used[GPSSAT_SLOTS] = {1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < GPSSAT_SLOTS; ++i) {
        EXPECT_EQ(slots[i].prn, order[i]) << i;
        EXPECT_EQ(slots[i].used, used[i]) << i;
    }
    EXPECT_EQ(slots[5].hasSignal, 0); // PRN 15 has no SNR
    EXPECT_EQ(slots[5].hasElevation, 1);
    EXPECT_EQ(gpssatellite_marksShown(), 0); // one system: no letters over the bars
    // The satellite at 80 degrees lies near the receiver; the one at 5 degrees far from it.
    EXPECT_LE(std::abs(slots[3].latIndex - 34) + std::abs(slots[3].lonIndex - 127), 12);
    EXPECT_GT(std::abs(slots[7].latIndex - 34) + std::abs(slots[7].lonIndex - 127), 30);
    EXPECT_STREQ(GET_STRING(IDI_GPSS_SATWINDOW_TITLE), "Satellite Signal Strengths");
    EXPECT_STREQ(GET_STRING(IDI_GPSS_SPEED), "18 km/h");
    EXPECT_STREQ(GET_STRING(IDI_GPSS_TRACKING), "Tracking 11");
    EXPECT_STREQ(GET_STRING(IDI_GPSS_SAT_SIGSTR7), "44");

    tap(KEY_ENTER); // Next has the focus on the first page
    EXPECT_EQ(gpssatellite_page(), 2);
    feedFor(1);
    EXPECT_STREQ(GET_STRING(IDI_GPSS_SATWINDOW_TITLE), "Satellite analysis");
    EXPECT_STREQ(GET_STRING(IDI_GPSS_PRN), "# 2");
    EXPECT_STREQ(GET_STRING(IDI_GPSS_ELEVATION), "El 65");
    for (int key : {'2', '4', '6', '8'}) tap(key); // consumed: the page stays
    EXPECT_EQ(gpssatellite_page(), 2);
    tap(KEY_CANCEL);
    EXPECT_EQ(gpssatellite_page(), 1);
    EXPECT_EQ(modalId(), IDW_SATELLITEWIN);
    tap(KEY_CANCEL);
    EXPECT_NE(modalId(), IDW_SATELLITEWIN);
}

// The twelve on a second signal too, some of them stronger there: still twelve bars in the
// receiver's order, each with its stronger signal, and no bar moves as the signals change.
TEST_F(SatelliteWindow, TwoSignalsOfTwelveSatellitesKeepTheirBars)
{
    open();
    const std::vector<int> order = {2, 5, 7, 9, 13, 15, 17, 20, 24, 26, 28, 30};
    const struct {
        const char *l5; // the L5 set: PRN 5 and 24 each second, their SNRs changing
        int snr5, snr24, snr2;
    } seconds[] = {
        {"GPGSV,1,1,02,05,30,120,47,24,35,330,30,8\n", 47, 38, 48},
        {"GPGSV,1,1,02,05,30,120,49,24,35,330,56,8\n", 49, 56, 48},
        {"GPGSV,1,1,02,24,35,330,20,05,30,120,,8\n", 42, 38, 48},
    };
    for (const auto &c : seconds) {
        extraSets = c.l5;
        feedFor(2);
        EXPECT_EQ(barPrns(), order) << c.l5;
        EXPECT_EQ(barSnr(5), c.snr5) << c.l5;
        EXPECT_EQ(barSnr(24), c.snr24) << c.l5;
        EXPECT_EQ(barSnr(2), c.snr2) << c.l5;
        EXPECT_STREQ(GET_STRING(IDI_GPSS_TRACKING), "Tracking 11") << c.l5;
    }
}

// Six systems on two signals (45 in view, 36 used): the bars are the twelve strongest of the fix,
// two of each system, and the slot chosen on the second page stays on its satellite as the
// signals change and another takes the lead.
TEST_F(SatelliteWindow, ManySignalsShowTheStrongestOfTheFixAndTheSelectionStaysOnItsSatellite)
{
    open();
    nmeagen::Options options;
    options.systems = 6;
    // A second of the receiver, with one satellite block of its sentences changed.
    auto feedSky = [&](const std::string &from, const std::string &to) {
        for (int i = 0; i < 2; ++i) {
            nmeagen::Fix fix;
            fix.valid = true;
            fix.timeOfDay = 43200000 + second++ * 1000;
            fix.reported = {742000, 4373850};
            std::string lines = nmeagen::gga(fix, 6) + "\r\n" + nmeagen::systemsSatellites(fix, 6) +
                                nmeagen::rmc(fix, options, 0) + "\r\n";
            std::string bytes;
            for (size_t at = 0, end; (end = lines.find("\r\n", at)) != std::string::npos; at = end + 2) {
                std::string body = lines.substr(at + 1, lines.rfind('*', end) - at - 1);
                if (!from.empty() && body.find(from) != std::string::npos)
                    body.replace(body.find(from), from.size(), to);
                bytes += nmeagen::sentence(body) + "\r\n";
            }
            host_gpsFeed(bytes, host_elapsedMs() + 1);
            runFor(1000);
        }
    };
    feedSky("", "");
    EXPECT_EQ(gpssatellite_snapshot()->tracked, 42);
    EXPECT_EQ(gpssatellite_snapshot()->used, 36);
    std::string bars;
    for (int i = 0; i < GPSSAT_SLOTS; ++i) {
        const SatelliteSlot &slot = gpssatellite_slots()[i];
        bars += gpssatellite_systemMark(slot.system) + std::to_string(slot.prn) + ":" + std::to_string(slot.snr) +
                (slot.used ? " " : "? ");
    }
    EXPECT_EQ(bars, "C6:50 G3:49 R66:48 C9:48 E3:47 J2:47 G8:46 E8:46 J1:46 I3:46 R74:45 I2:45 ");
    EXPECT_EQ(gpssatellite_marksShown(), 1);

    tap(KEY_ENTER);
    ASSERT_EQ(gpssatellite_page(), 2);
    EXPECT_STREQ(GET_STRING(IDI_GPSS_PRN), "# 6");
    // BeiDou 6 weakens to 44: ten others now rank before it, and GPS 3 leads.
    feedSky(",06,72,140,50", ",06,72,140,44");
    EXPECT_EQ(gpssatellite_slots()[0].prn, 3);
    EXPECT_EQ(barSnr(6, GNSS_BEIDOU), 44);
    EXPECT_STREQ(GET_STRING(IDI_GPSS_PRN), "# 6");
    EXPECT_STREQ(GET_STRING(IDI_GPSS_SNR), "SNR 44");
    // Weaker than every satellite of the fix with a bar: it keeps its bar while selected.
    feedSky(",06,72,140,50", ",06,72,140,12");
    EXPECT_EQ(barSnr(6, GNSS_BEIDOU), 12);
    EXPECT_STREQ(GET_STRING(IDI_GPSS_SNR), "SNR 12");
}

// Without GSV sentences the eight satellites of the fix still count as tracked, and the page
// follows every fix though no satellite set ever completes.
TEST_F(SatelliteWindow, WithoutGsvTheFixIsFollowedAndItsSatellitesCountAsTracked)
{
    ASSERT_EQ(start(kQuietStart), 0);
    feedFor(4, true, false);
    GuiWindow *window = gpssatellite_createWindow();
    ASSERT_NE(window, nullptr);
    guiex_doModal(guiex_getModalWindow(), window);
    runFor(100);
    EXPECT_EQ(gpssatellite_snapshot()->used, 8);
    EXPECT_EQ(gpssatellite_snapshot()->tracked, 8);
    EXPECT_STREQ(GET_STRING(IDI_GPSS_TRACKING), "Tracking 8");
    EXPECT_STREQ(GET_STRING(IDI_GPSS_USING), "Using 8");
    EXPECT_EQ(gpssatellite_snapshot()->speedKnots, 10);
    motion = "20.0,90.0";
    feedFor(2, true, false);
    EXPECT_EQ(gpssatellite_snapshot()->speedKnots, 20);
    EXPECT_EQ(gpssatellite_snapshot()->heading, 9000000);
    EXPECT_STREQ(GET_STRING(IDI_GPSS_SPEED), "37 km/h");
}

TEST_F(SatelliteWindow, SilenceClearsTheSatellitesAndSaysSo)
{
    open();
    feedFor(3);
    EXPECT_EQ(gpssatellite_slots()[0].prn, 2);
    runFor(12000);
    EXPECT_EQ(gpssatellite_state(), 2);
    EXPECT_EQ(gpssatellite_slots()[0].prn, 0);
    EXPECT_EQ(gpssatellite_snapshot()->fixValid, 0);
    EXPECT_STREQ(GET_STRING(IDI_GPSS_SATWINDOW_TITLE), "Error. No NMEA Data");
    feedFor(2, false); // back without a fix: greyed values, "Waiting for GPS Fix"
    EXPECT_EQ(gpssatellite_state(), 1);
    EXPECT_STREQ(GET_STRING(IDI_GPSS_SATWINDOW_TITLE), "Waiting for GPS Fix");
}

TEST_F(SatelliteWindow, MenuKeyEndsTheWholeChain)
{
    open();
    tap(KEY_ENTER);
    EXPECT_EQ(gpssatellite_page(), 2);
    tap(KEY_MENU);
    EXPECT_NE(modalId(), IDW_SATELLITEWIN);
    EXPECT_EQ(gpssatellite_page(), 1);
}

// The compass needle turns about its middle: at the receiver's 84.5 degrees it stays inside its
// control, with as many needle pixels there as when pointing north. The unit here has no artwork,
// so the needle is a bar of 4 x 20 pixels in a 28 x 28 picture.
TEST_F(SatelliteWindow, CompassTurnsWithinItsControl)
{
    static uint8_t pixels[28 * 28];
    for (int y = 4; y < 24; y++)
        for (int x = 12; x < 16; x++) pixels[y * 28 + x] = 200;
    static GraphBitmap needle = {nullptr, nullptr, 28, 28, 8, "needle", pixels, 1, 0, 0};
    open();
    GuiIcon *compass = GET_ICON(IDI_GPSS_COMPASS);
    auto *roto = static_cast<RotoBitmapData *>(compass->data);
    const GraphBitmap *artwork = roto->bitmap;
    roto->bitmap = &needle;
    const Rect r = compass->rect;
    auto needlePixels = [&r] {
        uint8_t background[3], rgb[3];
        int top = -r.top, bottom = -r.bottom, count = 0; // rows grow downward as y falls
        host_pixelRgb(host_frameBuffer(), host_depth(), r.left, top, background);
        for (int row = top; row <= bottom; row++)
            for (int x = r.left; x <= r.right; x++) {
                host_pixelRgb(host_frameBuffer(), host_depth(), x, row, rgb);
                count += rgb[0] != background[0] || rgb[1] != background[1] || rgb[2] != background[2];
            }
        return count;
    };
    // A fix standing still: the heading stays north.
    host_gpsFeed(receiverSecond(second++, true, "0.0,84.5"), host_elapsedMs() + 1);
    runFor(1500);
    ASSERT_EQ(gpssatellite_snapshot()->heading, 0);
    const int north = needlePixels();
    EXPECT_GE(north, 60);
    feedFor(3);
    ASSERT_EQ(gpssatellite_snapshot()->heading, 8450000);
    EXPECT_GT(needlePixels(), north * 3 / 4);
    roto->bitmap = artwork;
}

} // namespace
