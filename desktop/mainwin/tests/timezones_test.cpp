// Time zones: the offset texts, the picker's list from TIMEZONE texts, and the GMT time
// of the day/night shading on a fixed clock.
#include "globewindow.h"
#include "shapeset.h"
#include "uDeviceSettings.h"
#include "uTimeZones.h"

#include "Orb4.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>

#include <QLocale>
#include <gtest/gtest.h>

TEST(TimeZones, OffsetTexts)
{
    struct Case {
        double offset;
        const char *text;
    } cases[] = {{12.75, "GMT +12:45"}, {-9.5, "GMT -9:30"}, {-3.5, "GMT -3:30"}, {-0.5, "GMT -0:30"},
                 {0, "GMT +0:00"},      {5.75, "GMT +5:45"}, {-12, "GMT -12:00"}, {1.5, "GMT +1:30"}};
    for (const Case &c : cases) EXPECT_EQ(TimeZoneOffsetText(c.offset), c.text) << c.offset;
}

TEST(TimeZones, ListHoldsEachOffsetOnceInTableOrder)
{
    EXPECT_EQ(TimeZoneLines({"2", "2", "-5.5"}), QStringList({"17.00", " 9.50"}));
    // no time zone ("15") and texts holding 15 are left out; what does not convert counts 0
    EXPECT_EQ(TimeZoneLines({"1.5", "15", "-10.15", "", "abc", "-3.5", "1.5"}),
              QStringList({"16.50", " 0.00", "11.50"}));
    double v = 0;
    for (const char *bad : {"abc", "", "1e999", "nan"}) EXPECT_FALSE(ReadTimeZone(bad, v)) << bad;
    for (const QString &text : {QString("-3.5"), QString("-3") + QLocale::system().decimalPoint() + "5"}) {
        ASSERT_TRUE(ReadTimeZone(text, v)) << text.toStdString();
        EXPECT_EQ(v, -3.5);
    }
}

namespace {

class TFixedClock : public ISystemClock {
  public:
    TFixedClock(QDateTime local, QTimeZone zone) : local(local), zone(zone) {}
    QDateTime LocalNow() const override { return local; }
    QTimeZone Zone() const override { return zone; }
    QDateTime local;
    QTimeZone zone;
};

} // namespace

TEST(TimeZones, DayNightTimeIsGMTInStandardDaylightAndNoZone)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    struct Case {
        QDateTime local;
        QTimeZone zone;
        QDateTime gmt;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 15), QTime(12, 0)), berlin,
         QDateTime(QDate(2026, 1, 15), QTime(11, 0), QTimeZone::utc())},
        {QDateTime(QDate(2026, 7, 15), QTime(12, 0)), berlin,
         QDateTime(QDate(2026, 7, 15), QTime(10, 0), QTimeZone::utc())},
        {QDateTime(QDate(2026, 7, 15), QTime(0, 30)), QTimeZone(-5 * 3600 - 1800),
         QDateTime(QDate(2026, 7, 15), QTime(6, 0), QTimeZone::utc())},
        {QDateTime(QDate(2026, 7, 15), QTime(12, 0)), QTimeZone(),
         QDateTime(QDate(2026, 7, 15), QTime(12, 0), QTimeZone::utc())},
    };
    for (const Case &c : cases) {
        const TFixedClock clock(c.local, c.zone);
        EXPECT_EQ(DayNightTimeGMT(clock), c.gmt) << c.local.toString().toStdString();
    }
    // the host clock is the default, and a replaced one is handed back
    const TFixedClock fixed(cases[0].local, berlin);
    SetSystemClock(&fixed);
    EXPECT_EQ(&SystemClock(), &fixed);
    SetSystemClock(nullptr);
    EXPECT_NE(&SystemClock(), &fixed);
}

namespace {

class TimeZoneWindow : public MainWindow {
  protected:
    void writeWorld()
    {
        ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/world"), {{"AAAA", "East", 4, 49, 6, 51, "2"},
                                                                     {"BBBB", "Also east", 7, 49, 9, 51, "2"},
                                                                     {"CCCC", "West", 10, 49, 12, 51, "-5.5"},
                                                                     {"DDDD", "None", 13, 49, 15, 51, "15"},
                                                                     {"EEEE", "Odd", 16, 49, 18, 51, "-10.15"}}));
    }
    static std::vector<int32_t> selected(TOrb4 &orb)
    {
        std::vector<int32_t> ids;
        TOrbObjectSource *s = orb.LayerStore()->GetLayer(0)->GetObjectSource();
        for (int32_t i = 0; i < s->Count(); ++i)
            if (s->GetObjectState(i) & osSelected) ids.push_back(i);
        return ids;
    }
};

} // namespace

// The picker's list from the world layer: each offset once, sky objects no polygons.
TEST_F(TimeZoneWindow, ListComesFromTheWorldLayer)
{
    writeWorld();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.InitTimeZoneList();
    QStringList lines;
    for (int i = 0; i < w.TimeZoneList->count(); ++i) lines << w.TimeZoneList->item(i)->text();
    EXPECT_EQ(lines, QStringList({"17.00", " 9.50"}));
}

// The unit's settings feed the picker, and what is picked on the small globe is what the
// settings sheet sends: one scroll bar for both.
TEST_F(TimeZoneWindow, PickerAndDeviceSettingsShareTheOffset)
{
    writeWorld();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    TOrb4 &orb = ShowTimeZonePicker(w);
    EXPECT_EQ(w.findChildren<QScrollBar *>("tzScrollBar").size(), 1);
    w.InitTimeZoneList();
    TDeviceSettings unit;
    unit.TimeZone = -550;
    w.DeviceSettings->Show(unit, {"17.00", " 9.50"});
    EXPECT_EQ(w.tzScrollBar->value(), 1);
    EXPECT_EQ(w.Panel99->text(), "GMT -5:30");
    QPoint at;
    ASSERT_TRUE(orb.Projection()->GeoToScreen(5 * OrbUnitsPerDegree, 50 * OrbUnitsPerDegree, at));
    w.Orb41MouseUp(at.x(), at.y());
    EXPECT_EQ(w.tzScrollBar->value(), 0);
    EXPECT_EQ(w.DeviceSettings->Settings().TimeZone, 200);
    EXPECT_EQ(w.Panel99->text(), "GMT +2:00");
}

// The scroll bar picks a line, the picker shows its offset and selects its polygons; a click
// on a polygon of the small globe moves the bar to that polygon's line.
TEST_F(TimeZoneWindow, PickerFollowsTheScrollBarAndClicks)
{
    writeWorld();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    TOrb4 &orb = ShowTimeZonePicker(w);
    w.InitTimeZoneList();
    w.tzScrollBar->setRange(0, w.TimeZoneList->count() - 1);
    w.tzScrollBar->setValue(1);
    w.ShowTimeZones();
    EXPECT_EQ(w.Panel99->text(), "GMT -5:30");
    EXPECT_EQ(selected(orb), std::vector<int32_t>({2}));
    EXPECT_NEAR(double(orb.Projection()->GetCenterLongitude()), 11.0, 1e-6); // between its edges
    EXPECT_EQ(w.mapActionType(), -1);

    w.tzScrollBar->setValue(0);
    w.tzScrollBarScroll();
    EXPECT_EQ(w.Panel99->text(), "GMT +2:00");
    EXPECT_EQ(selected(orb), std::vector<int32_t>({0, 1}));
    EXPECT_NEAR(double(orb.Projection()->GetCenterLongitude()), 6.5, 1e-6);

    // a click on the -5.5 polygon, then on one without a time zone (nothing changes)
    QPoint at;
    ASSERT_TRUE(orb.Projection()->GeoToScreen(11 * OrbUnitsPerDegree, 50 * OrbUnitsPerDegree, at));
    w.Orb41MouseUp(at.x(), at.y());
    EXPECT_EQ(w.tzScrollBar->value(), 1);
    EXPECT_EQ(w.tzScrollBar->maximum(), 1);
    EXPECT_EQ(w.Panel99->text(), "GMT -5:30");
    ASSERT_TRUE(orb.Projection()->GeoToScreen(14 * OrbUnitsPerDegree, 50 * OrbUnitsPerDegree, at));
    w.Orb41MouseUp(at.x(), at.y());
    EXPECT_EQ(w.tzScrollBar->value(), 1);
    // a line beyond the list counts as offset 15, which the polygons without a time zone carry
    w.tzScrollBar->setRange(0, 5);
    w.tzScrollBar->setValue(5);
    w.ShowTimeZones();
    EXPECT_EQ(w.Panel99->text(), "GMT +15:00");
    EXPECT_EQ(selected(orb), std::vector<int32_t>({3}));
    EXPECT_NEAR(double(orb.Projection()->GetCenterLongitude()), 14.0, 1e-6);
}

// The GMT line of the cursor information, and no record read for the sky objects.
TEST_F(TimeZoneWindow, GMTLineUnderTheCursor)
{
    writeWorld();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.show();
    TOrb4 &globe = *w.globe();
    const auto at = [&](double lon) {
        QPoint p;
        EXPECT_TRUE(globe.Projection()->GeoToScreen(int32_t(lon * OrbUnitsPerDegree), 50 * OrbUnitsPerDegree, p));
        return p;
    };
    w.MenuItem("mShowGMTOffset")->setChecked(false);
    EXPECT_EQ(w.ShowTimeZone(at(11).x(), at(11).y()), "");
    w.MenuItem("mShowGMTOffset")->setChecked(true);
    EXPECT_EQ(w.ShowTimeZone(at(11).x(), at(11).y()), "\r\nLocal Time Offset GMT -5:30");
    EXPECT_EQ(w.ShowTimeZone(at(5).x(), at(5).y()), "\r\nLocal Time Offset GMT +2:00");
    EXPECT_EQ(w.ShowTimeZone(at(14).x(), at(14).y()), "");   // 15: no time zone
    EXPECT_EQ(w.ShowTimeZone(at(-60).x(), at(-60).y()), ""); // the sea
    for (TOrbObject *sky : w.skyObjects()) EXPECT_EQ(w.GetObjectTimeZone(sky), "") << sky->ID;
}

// Day and night: the globe's picture is shaded for the fixed clock's time only while the
// item is checked; at noon GMT the meridian of Greenwich lies in daylight, at midnight in night.
TEST_F(TimeZoneWindow, DayNightShadesForTheSystemClock)
{
    writeWorld();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(900, 700);
    w.show();
    TOrb4 &globe = *w.globe();
    globe.Projection()->SetFloatProperty(pcXRotation, 0);
    globe.Projection()->SetFloatProperty(pcYRotation, 0);
    QPoint centre;
    ASSERT_TRUE(globe.Projection()->GeoToScreen(OrbUnitsPerDegree * 15 / 2, OrbUnitsPerDegree * 15 / 2, centre));
    const auto pixel = [&] {
        globe.RenderPicture();
        return globe.grab().toImage().pixel(centre);
    };
    const QTimeZone utc = QTimeZone::utc();
    TFixedClock clock(QDateTime(QDate(2026, 3, 20), QTime(12, 0)), utc);
    SetSystemClock(&clock);
    const QRgb plain = pixel();
    w.MenuItem("mShowDayNight")->trigger();
    ASSERT_TRUE(w.globeSettings().DayNight);
    EXPECT_EQ(pixel(), plain);
    clock.local = QDateTime(QDate(2026, 3, 20), QTime(0, 0));
    const QRgb night = pixel();
    EXPECT_NE(night, plain);
    w.MenuItem("mShowDayNight")->trigger();
    EXPECT_EQ(pixel(), plain);
    SetSystemClock(nullptr);
}
