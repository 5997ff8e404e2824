// The device-settings page against the unit's config.ini: what the firmware's preference
// reader makes of the written file, the file byte for byte, hostile files, and a failed
// send that leaves the unit's file as it was.
#include "unit_fixture.h"

#include "uDeviceSettings.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// The rows of the time zone list, as the scroll bar numbers them from 0. A row is 15.00 plus the
// offset in hours, with the part after the point in hundredths: row 3, "20.50", is 5.50 hours
// east, or 550, and row 0, " 5.50", is 9.50 hours west, or -950. The tests count on the order and
// on the leading blank.
const QStringList kZoneLines = {" 5.50", "11.50", "15.00", "20.50", "24.00"};

// The firmware's preference numbers of the page's keys.
enum {
    fwDayNight = 0,
    fwAutoZoom = 9,
    fwType = 15,
    fwAvoidTolls = 16,
    fwAvoidUrban = 18,
    fwVoice = 25,
    fwUnits = 28,
    fwCompass = 29,
    fwLanguageSelection = 30,
    fwTimeZone = 66,
    fw12Hour = 68,
    fwLatLong = 69,
    fwLogging = 70,
    fwTutorial = 77,
    fwAuto = 86,
    fwRepeat = 87
};

// Keeps the two copies of the settings apart: local() is the PC's working copy, config.ini under
// `memory` the unit's. A test that looks at the wrong one would miss whether a transfer took
// place.
class DeviceSettings : public SimulatedUnit {
  protected:
    QString local() const { return dir.filePath("Wyv_User_Settings.ini"); }
    // number -> "integer text" as the firmware loaded them
    QMap<int, QString> firmwarePrefs() const
    {
        QMap<int, QString> values;
        for (const QString &line : firmwareReads("prefs")) {
            // Only the first blank separates, so "28 1 " becomes 28 and "1 ". The blank after the
            // integer stays when no text follows, and the expected values must carry it.
            const qsizetype blank = line.indexOf(' ');
            values[line.left(blank).toInt()] = line.mid(blank + 1);
        }
        return values;
    }
};

// Each row: control states set on the page, and what the firmware reads back.
TEST_F(DeviceSettings, TheFirmwareReadsWhatThePageWrote)
{
    // Written once, before the loop, so each case starts from the file the case before it sent.
    // Neither of these keys is on the page, and both must survive every send.
    putFile(memory + "/config.ini", "[User]\r\nLastCountry=FRANCE\r\n[Gps]\r\nLoggingFilename=LOG0042\r\n");
    struct Case {
        const char *name;
        std::function<void(TDeviceSettingsPage &)> set;
        QMap<int, QString> expected;
    } cases[] = {
        {"miles, night, GMT+5:30, decimal degrees",
         [](TDeviceSettingsPage &p) {
             p.rbMiles->setChecked(true);
             p.rbNight->setChecked(true);
             // Row 3 is "20.50", and 20.50 less 15.00 gives the 550 expected below.
             p.tzScrollBar->setValue(3);
             p.rbDecimalDegrees->setChecked(true);
         },
         {{fwUnits, "1 "}, {fwDayNight, "2 "}, {fwTimeZone, "550 "}, {fwLatLong, "0 D.DDDDD"}, {fw12Hour, "1 "}}},
        {"km, day, GMT-3:30, DMS, 24 h",
         [](TDeviceSettingsPage &p) {
             p.rbKm->setChecked(true);
             p.rbDay->setChecked(true);
             p.tzScrollBar->setValue(1);
             p.rbDegMinSec->setChecked(true);
             p.rb24hour->setChecked(true);
         },
         {{fwUnits, "0 "}, {fwDayNight, "1 "}, {fwTimeZone, "-350 "}, {fwLatLong, "0 DMS.D"}, {fw12Hour, "0 "}}},
        {"GMT-9:30, 12 h, every box changed",
         [](TDeviceSettingsPage &p) {
             p.tzScrollBar->setValue(0);
             // Has to be set here, since the case before left the unit's file at 24 hours.
             p.rb12hour->setChecked(true);
             // Turns over whatever was loaded. No earlier case touches a box, so the expected
             // values are the defaults reversed: the tutorial goes from 1 to 0, avoiding tolls
             // from 0 to 1. A case added after this one would start from the reversed boxes.
             for (QCheckBox *b : p.findChildren<QCheckBox *>()) b->setChecked(!b->isChecked());
             p.rbShortestDistance->setChecked(true);
         },
         {{fwTimeZone, "-950 "},
          {fw12Hour, "1 "},
          {fwTutorial, "0 "},
          {fwLanguageSelection, "0 "},
          {fwAutoZoom, "0 "},
          {fwVoice, "0 "},
          {fwCompass, "0 "},
          {fwAuto, "1 "},
          {fwRepeat, "1 "},
          {fwLogging, "1 "},
          {fwAvoidTolls, "1 "},
          {fwAvoidUrban, "1 "},
          {fwType, "1 "}}},
    };
    for (const Case &c : cases) {
        TDeviceSettingsPage page;
        // The order matters: fetch the unit's file, fill the page from the copy, change the page,
        // send. A fresh page for each case means that settings carry over through the file alone.
        ASSERT_TRUE(GetWyvConfigFile(session, local())) << c.name;
        ASSERT_TRUE(ReadWyvUsersettings(page, local(), kZoneLines)) << c.name;
        c.set(page);
        ASSERT_TRUE(PutWyvConfigFile(session, page, local())) << c.name;
        const QMap<int, QString> fw = firmwarePrefs();
        // Only the keys a case lists are compared. A key the firmware did not report gives an
        // empty string and fails, as every expected value has at least an integer and a blank.
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(fw.value(it.key()).toStdString(), it.value().toStdString()) << c.name << " #" << it.key();
        // keys the page does not know stay for the firmware
        EXPECT_EQ(fw.value(81), "0 FRANCE") << c.name;
        EXPECT_EQ(fw.value(74), "0 LOG0042") << c.name;
        // and the page shows again what it wrote
        TDeviceSettingsPage again;
        // Fetched again, so that the second page is filled from what reached the unit.
        ASSERT_TRUE(GetWyvConfigFile(session, local()));
        ASSERT_TRUE(ReadWyvUsersettings(again, local(), kZoneLines));
        EXPECT_TRUE(again.Settings() == page.Settings()) << c.name;
    }
    EXPECT_FALSE(QFile::exists(memory + "/config.tmp"));
}

TEST_F(DeviceSettings, WrittenByteForByteAsByHand)
{
    // Covers each way a key can be met: `units` in another spelling is replaced where it stands, a
    // missing key goes to the end of its section ahead of the blank line, and a missing section
    // goes to the end of the file.
    const QByteArray before =
        "; the unit's own file\r\n[Display]\r\nBrightness=60\r\n\r\n[Guide]\r\nunits=1\r\nLevel=40\r\n"
        "\r\n[Gps]\r\nTimeZone=100\r\n";
    // Fields not set below keep their defaults, which is where values such as AutoReroute=1 and
    // Tutorial=1 in the expected text come from.
    TDeviceSettings s;
    s.Miles = false;
    s.TimeZone = 550;
    s.DecimalDegrees = true;
    EXPECT_EQ(WriteDeviceSettings(before, s),
              "; the unit's own file\r\n[Display]\r\nBrightness=60\r\nDayNight=1\r\nAutoZoom=1\r\n\r\n"
              "[Guide]\r\nUnits=0\r\nLevel=40\r\nLanguageSelection=1\r\nVoiceEnabled=1\r\nCompass=1\r\n\r\n"
              "[Gps]\r\nTimeZone=550\r\nLoggingEnabled=0\r\nLatLongStyle=D.DDDDD\r\n12HourTimeFormat=1\r\n"
              "[User]\r\nTutorial=1\r\n[Simulator]\r\nAuto=0\r\nRepeat=0\r\n"
              "[Route]\r\nAvoidTolls=0\r\nAvoidUrban=0\r\nAutoReroute=1\r\nType=0\r\n");
}

TEST_F(DeviceSettings, ReadingAsThePageShowsIt)
{
    struct Case {
        QByteArray file;
        std::function<bool(const TDeviceSettingsPage &)> shown;
        const char *what;
    } cases[] = {
        {"[Guide]\r\nUnits=1\r\n", [](auto &p) { return p.rbMiles->isChecked() && !p.rbKm->isChecked(); }, "miles"},
        {"[Display]\r\nAutoZoom=0\r\n", [](auto &p) { return p.rbDay->isChecked() && !p.rbNight->isChecked(); },
         "no DayNight is day"},
        {"[GPS]\r\nLatLongStyle=d.ddddd\r\n", [](auto &p) { return p.rbDegMinSec->isChecked(); }, "lower case is DMS"},
        {"[GPS]\r\nTimeZone=550\r\n", [](auto &p) { return p.TimeZoneLine == 3 && p.tzScrollBar->value() == 3; },
         "550"},
        {"[GPS]\r\nTimeZone=-350\r\n", [](auto &p) { return p.TimeZoneLine == 1; }, "-350"},
        {"[GPS]\r\nTimeZone=-950\r\n", [](auto &p) { return p.TimeZoneLine == 0; }, "-950"},
        {"[GPS]\r\nTimeZone=123\r\n", [](auto &p) { return p.TimeZoneLine == -1 && p.tzScrollBar->value() == 0; },
         "no such line"},
        {"[Guide]\r\nUnits=1\r\nUnits=0\r\n", [](auto &p) { return p.rbKm->isChecked(); }, "the last duplicate wins"},
        {"[Route]\r\nType=fast\r\nAvoidTolls=x\r\n",
         [](auto &p) { return p.rbQuickestTime->isChecked() && !p.cbAvoidTollRoads->isChecked(); },
         "text is the default"},
        {"[Gps]\r\n12HourTimeFormat=2\r\n", [](auto &p) { return p.rb24hour->isChecked(); }, "only 1 is 12 hour"},
    };
    for (const Case &c : cases) {
        // Written straight to the PC's copy; the unit takes no part in this test.
        putFile(local(), c.file);
        TDeviceSettingsPage page;
        ASSERT_TRUE(ReadWyvUsersettings(page, local(), kZoneLines));
        EXPECT_TRUE(c.shown(page)) << c.what;
    }
    // Without a local copy, reading and writing both report failure, and writing must not create a
    // file.
    QFile::remove(local());
    TDeviceSettingsPage page;
    EXPECT_FALSE(ReadWyvUsersettings(page, local(), kZoneLines));
    EXPECT_FALSE(WriteWyvUsersettings(page, local()));
    EXPECT_FALSE(QFile::exists(local()));
}

// Lines the page does not write come back byte for byte, whatever they hold.
TEST_F(DeviceSettings, HostileFilesKeepWhatIsNotWritten)
{
    const QByteArray longLine = "Note=" + QByteArray(100 * 1024, 'x');
    QByteArray binary("Blob=");
    // Every byte value, zero included, except the two that would end the line.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') binary += char(b);
    // Mixes lone CR, lone LF and CRLF, repeats a key and a section in other letter case, and ends
    // in a line without a line end.
    const QByteArray file =
        "[Misc]\r" + longLine + "\r" + binary + "\n[Guide]\nUnits=1\nUNITS=0\r\n[guide]\r\nunits=1\r\nOther";
    TDeviceSettings s;
    s.Miles = true;
    const QByteArray out = WriteDeviceSettings(file, s);
    // The first Units line keeps its own LF, the duplicate UNITS=0 is gone, and the added key ends
    // in CRLF.
    EXPECT_TRUE(out.startsWith("[Misc]\r" + longLine + "\r" + binary + "\n[Guide]\nUnits=1\nLanguageSelection=1\r\n"));
    EXPECT_TRUE(out.contains("\r\n[guide]\r\nOther\r\n"));
    EXPECT_EQ(out.count("Units="), 1) << "duplicates would override the written key on the unit";
    EXPECT_TRUE(ReadDeviceSettings(out, 0) == s);
    // the firmware agrees
    putFile(memory + "/config.ini", out);
    bool miles = false;
    // The line looked for is "28 1 ", with the blank that ends a value without text.
    for (const QString &line : firmwareReads("prefs")) miles = miles || line == QString("%1 1 ").arg(int(fwUnits));
    EXPECT_TRUE(miles);
}

TEST_F(DeviceSettings, AFailedSendKeepsTheUnitsFile)
{
    const QByteArray before = "[Guide]\r\nUnits=0\r\n";
    putFile(memory + "/config.ini", before);
    TDeviceSettingsPage page;
    ASSERT_TRUE(GetWyvConfigFile(session, local()));
    ASSERT_TRUE(ReadWyvUsersettings(page, local(), kZoneLines));
    // Differs from the unit's Units=0, so a send that got through would show in the file.
    page.rbMiles->setChecked(true);
    // The failure is set on the temporary name the send writes to; the value 0 further down lifts
    // it.
    inject("a:\\config.tmp", 7);
    EXPECT_FALSE(PutWyvConfigFile(session, page, local()));
    EXPECT_EQ(getFile(memory + "/config.ini"), before);
    EXPECT_FALSE(QFile::exists(memory + "/config.tmp"));
    inject("a:\\config.tmp", 0);
    // The same page is sent again without being read anew, so the user's choice outlasts the
    // failure.
    EXPECT_TRUE(PutWyvConfigFile(session, page, local()));
    EXPECT_TRUE(getFile(memory + "/config.ini").contains("Units=1\r\n"));
    // no file on the unit: nothing fetched, nothing sent
    QFile::remove(memory + "/config.ini");
    EXPECT_FALSE(GetWyvConfigFile(session, local()));
    EXPECT_FALSE(PutWyvConfigFile(session, page, local()));
    EXPECT_FALSE(QFile::exists(memory + "/config.ini"));
}

TEST(DeviceSettingsZones, LinesAndValues)
{
    // Checked in both directions. -1200 is 15.00 less 12.00, so " 3.00", padded to five
    // characters.
    struct Case {
        int hundredths;
        const char *line;
    } cases[] = {{550, "20.50"}, {-350, "11.50"}, {-950, " 5.50"}, {0, "15.00"}, {575, "20.75"}, {-1200, " 3.00"}};
    for (const Case &c : cases) {
        EXPECT_EQ(TimeZoneLineOf(c.hundredths), c.line);
        EXPECT_EQ(TimeZoneOfLine(c.line), c.hundredths) << c.line;
    }
}

TEST(DeviceSettingsFix, ForcedStateCountriesFromSettings)
{
    QTemporaryDir dir;
    const QString config = dir.filePath("config.ini"), settings = dir.filePath("Settings.ini");
    putFile(config, "[DestWizard]\r\nForcedStateCountries=USA\r\n[User]\r\nTutorial=0\r\n");
    // Settings.ini does not exist yet, so the built-in list is written.
    ConfigFix(config, settings);
    EXPECT_EQ(getFile(config), "[DestWizard]\r\nForcedStateCountries=USA,CANADA,AUSTRALIA\r\n[User]\r\nTutorial=0\r\n");
    // A list in the settings replaces the whole value, the countries from the first run included.
    putFile(settings, "[WyvConfigFix]\r\nForcedStateCountries=BRAZIL\r\n");
    ConfigFix(config, settings);
    EXPECT_TRUE(getFile(config).startsWith("[DestWizard]\r\nForcedStateCountries=BRAZIL\r\n"));
}

} // namespace

// A new unit's time zone is the PC's standard offset in hundredths of an hour, summer or not.
TEST(DeviceSettingsZones, PCZoneDefault)
{
    // TZ belongs to the whole process, so it is put back at the end for the tests that follow. The
    // loop uses EXPECT, which lets a failed zone still reach that step.
    const QByteArray saved = qgetenv("TZ");
    // Berlin and Adelaide have summer time: in summer their clocks stand at 200 and 1050, but 100
    // and 950 are expected all year.
    const struct {
        const char *zone;
        int hundredths;
    } cases[] = {{"Asia/Kolkata", 550},       {"America/St_Johns", -350}, {"Pacific/Marquesas", -950},
                 {"Europe/Berlin", 100},      {"UTC", 0},                 {"Australia/Adelaide", 950}};
    for (const auto &c : cases) {
        qputenv("TZ", c.zone);
        EXPECT_EQ(GetPCTimeZoneDefault(), c.hundredths) << c.zone;
    }
    // A null value means TZ was not set at all, which is not the same as set but empty.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
}
