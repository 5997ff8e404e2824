// Time zones: the offset texts, the picker's list from TIMEZONE texts, and the GMT time
// of the day/night shading on a fixed clock.
#include "mainwin_fixture.h"
#include "shapeset.h"
#include "uTimeZones.h"

#include <QListWidget>

#include <QLocale>
#include <gtest/gtest.h>

TEST(TimeZones, OffsetTexts)
{
    struct Case {
        double offset;
        const char *text;
    } cases[] = {{12.75, "GMT +12:45"}, {-9.5, "GMT -9:30"}, {-3.5, "GMT -3:30"}, {-0.5, "GMT -0:30"},
                 {0, "GMT +0:00"},      {5.75, "GMT +5:45"}, {-12, "GMT -12:00"}, {1.5, "GMT +1:30"}};
    for (const Case &c : cases)
        EXPECT_EQ(TimeZoneOffsetText(c.offset), c.text) << c.offset;
}

TEST(TimeZones, ListHoldsEachOffsetOnceInTableOrder)
{
    EXPECT_EQ(TimeZoneLines({"2", "2", "-5.5"}), QStringList({"17.00", " 9.50"}));
    // no time zone ("15") and texts holding 15 are left out; what does not convert counts 0
    EXPECT_EQ(TimeZoneLines({"1.5", "15", "-10.15", "", "abc", "-3.5", "1.5"}), QStringList({"16.50", " 0.00", "11.50"}));
    double v = 0;
    for (const char *bad : {"abc", "", "1e999", "nan"})
        EXPECT_FALSE(ReadTimeZone(bad, v)) << bad;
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
        {QDateTime(QDate(2026, 1, 15), QTime(12, 0)), berlin, QDateTime(QDate(2026, 1, 15), QTime(11, 0), QTimeZone::utc())},
        {QDateTime(QDate(2026, 7, 15), QTime(12, 0)), berlin, QDateTime(QDate(2026, 7, 15), QTime(10, 0), QTimeZone::utc())},
        {QDateTime(QDate(2026, 7, 15), QTime(0, 30)), QTimeZone(-5 * 3600 - 1800),
         QDateTime(QDate(2026, 7, 15), QTime(6, 0), QTimeZone::utc())},
        {QDateTime(QDate(2026, 7, 15), QTime(12, 0)), QTimeZone(), QDateTime(QDate(2026, 7, 15), QTime(12, 0), QTimeZone::utc())},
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

class TimeZoneWindow : public MainWindow {};

} // namespace

// The picker's list from the world layer: each offset once, sky objects no polygons.
TEST_F(TimeZoneWindow, ListComesFromTheWorldLayer)
{
    ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/world"), {{"AAAA", "East", 4, 49, 6, 51, "2"},
                                                                 {"BBBB", "Also east", 7, 49, 9, 51, "2"},
                                                                 {"CCCC", "West", 10, 49, 12, 51, "-5.5"},
                                                                 {"DDDD", "None", 13, 49, 15, 51, "15"},
                                                                 {"EEEE", "Odd", 16, 49, 18, 51, "-10.15"}}));
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.InitTimeZoneList();
    QStringList lines;
    for (int i = 0; i < w.TimeZoneList->count(); ++i)
        lines << w.TimeZoneList->item(i)->text();
    EXPECT_EQ(lines, QStringList({"17.00", " 9.50"}));
}
