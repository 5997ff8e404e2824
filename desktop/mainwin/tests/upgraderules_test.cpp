// Version rules: the comparison, version texts good and bad, every language form, where each
// product type keeps its versions, which checks each product type runs, and the unit's
// version.ini as the headless firmware writes it read as the installed version.
#include "uUpgradeRules.h"
#include "unit_fixture.h"

#include "SHPWrapper.h"
#include "uLanguageForms.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The third argument chooses the comparison: 1 also accepts equal versions, 0 and other values
// such as 7 do not. Parts are compared as numbers from the left, so 1.10.0 is above 1.9.0, and
// 1.2.5 is below 1.3.0 despite its larger revision.
TEST(UpgradeRules, Comparison)
{
    struct Case {
        TVersion a, b;
        bool strict, orEqual;
    } cases[] = {
        {{2, 0, 0}, {1, 9, 9}, true, true},          {{1, 2, 3}, {1, 2, 3}, false, true},
        {{1, 2, 3}, {1, 2, 4}, false, false},        {{1, 10, 0}, {1, 9, 0}, true, true},
        {{3, 60, 1026}, {3, 60, 1026}, false, true}, {{1, 9, 9}, {2, 0, 0}, false, false},
        {{1, 2, 5}, {1, 3, 0}, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsGreaterVersion(c.a, c.b, 0), c.strict) << c.a.Major << "." << c.a.Minor << "." << c.a.Revision;
        EXPECT_EQ(IsGreaterVersion(c.a, c.b, 1), c.orEqual) << c.a.Major << "." << c.a.Minor << "." << c.a.Revision;
        EXPECT_EQ(IsGreaterVersion(c.a, c.b, 7), c.strict) << "other values count as 0";
    }
    // Parts left out count as 0: "4" is 4.0.0 and still above 3.99.99.
    EXPECT_TRUE(IsGreaterVersion(SplitVersion("4"), SplitVersion("3.99.99"), 0));
}

TEST(UpgradeRules, VersionTexts)
{
    // Parts that are absent become 0, blanks around the text are ignored, and the largest 32-bit
    // number still fits.
    struct Case {
        const char *text;
        TVersion v;
    } good[] = {{"", {0, 0, 0}},
                {"4", {4, 0, 0}},
                {"3.60", {3, 60, 0}},
                {"3.60.1026", {3, 60, 1026}},
                {" 1.2.3 ", {1, 2, 3}},
                {"-1.0.2", {-1, 0, 2}},
                {"2147483647.0.0", {2147483647, 0, 0}}};
    for (const Case &c : good) {
        const TVersion v = SplitVersion(c.text);
        EXPECT_TRUE(v.Major == c.v.Major && v.Minor == c.v.Minor && v.Revision == c.v.Revision) << c.text;
    }
    // An empty part between or after dots is an error, although a wholly empty text is not. So are
    // letters, hexadecimal and numbers beyond 32 bits, in any of the parts.
    for (const char *bad : {"1..2", "x.1", "1.x", "123456789012.0.0", "1.2.123456789012", "1.2.", "1.0x1"})
        EXPECT_THROW(SplitVersion(bad), EConvertError) << bad;
}

TEST(UpgradeRules, LanguageForms)
{
    // The order of the columns in the rows below; a new code needs a new word in every row.
    const QStringList codes = {"UK", "US", "AUS", "DEU", "FRA", "ITA", "ESN", "NLD", "DAN", "SWE"};
    // kind -> the ten forms, as the product's tables give them
    const QMap<int, QString> rows = {
        {1, "UK ENG AUS DEU FRA ITA ESN NLD DAN SWE"},
        {2, "UK US AUS DEU FRA ITA ESN NLD DAN SWE"},
        {3, "UK US AU DEU FRA ITA ESN NLD DAN SVE"},
        {4, "UK US AUS DEU FRA ITA ESN NLD DAN SVE"},
        {5, "UK US AUS DEU FRA ITA ESN NLD DAN SVE"},
        {6, "UK US AUS DEU FRA ITA ESN NLD DAN SVE"},
        {7, "ENU ENU ENU DEU FRA ITA ESN NLD DAN SWE"},
        {8, "UK_english US_english AUS_english Deutsch Francais Italiano Espanol Nederlands Dansk Svenska"},
        {9, "UK US AUS DEU FRA ITA ESN NLD DAN SVE"},
        {10, "UK US UK DEU FRA ITA ESN NLD DAN SWE"},
        {11, "UK US UK DEU FRA ITA ESN NLD DAN SWE"},
        {12, "UK US UK DEU FRA ITA ESN NLD DAN SWE"},
        {13, "UK US AUS DEU FRA ITA ESN NLD DAN SVE"},
    };
    // Runs past both ends of the table. Kinds outside 1 to 13 give ten empty forms, which joined
    // are the nine blanks used as the default.
    for (int kind = -1; kind <= 15; ++kind) {
        QStringList got;
        for (const QString &code : codes) got << LanguageCodeForm(kind, code);
        EXPECT_EQ(got.join(' '), rows.value(kind, "         ")) << kind;
        // ENG is a form of kind 1, not a code, and codes are matched with their case, so both
        // lookups give nothing.
        EXPECT_EQ(LanguageCodeForm(kind, "ENG"), "") << kind;
        EXPECT_EQ(LanguageCodeForm(kind, "uk"), "") << kind;
    }
}

TEST(UpgradeRules, SourcesPerProductType)
{
    QTemporaryDir dir;
    const QString c = dir.path();
    // Nearly every file carries a version number of its own, so the number returned tells which
    // file was read. Types 3 and 4 share this one, and type 6 reads the next.
    putFile(c + "/WyvRDQ-71Bin/WyvApp_UK.ini", "[default]\r\nMinBootVersion=3.16.0\r\nAppVersion=3.61.0\r\n");
    putFile(c + "/RDQ-71Bin/RDQApp_UK.ini", "[default]\r\nMinBootVersion=3.17.1\r\nAppVersion=3.62.5\r\n");
    // Type 5 takes its two versions from two files: the firmware's from this one, where names and
    // values are quoted, and the application's from the one below.
    putFile(c + "/FirmwareRDQ-71/Firmware.ini", "[HKEY_LOCAL_MACHINE\\Korvex]\r\n\"Version\"=\"5.1.2\"\r\n");
    putFile(c + "/WyvRDQ-71Bin/Version_UK.ini", "[VersionInfo]\r\nVersionID=5.2.0\r\n");
    putFile(c + "/bin/ConfigUK.ini", "[Configuration]\r\nVersion=1.4.2\r\n");
    putFile(c + "/Parcelbay_UK.ini", "[ApplicationVersion]\r\nVersion=2.0.7\r\n");
    struct Case {
        int type;
        const char *boot, *app;
    } cases[] = {{0, "0.0.0", "0.0.0"},   {1, "0.0.0", "1.4.2"}, {2, "0.0.0", "2.0.7"},   {3, "3.16.0", "3.61.0"},
                 {4, "3.16.0", "3.61.0"}, {5, "5.1.2", "5.2.0"}, {6, "3.17.1", "3.62.5"}, {7, "0.0.0", "0.0.0"}};
    for (const Case &k : cases) {
        TVersionSources s{k.type, c, "RDQ-71", "UK", c, c + "/VersionFile.ini"};
        EXPECT_EQ(GetRequiredFirmwareVersion(s), k.boot) << k.type;
        EXPECT_EQ(GetRequiredApplicationVersion(s), k.app) << k.type;
    }
    // another language has no files: nothing is required
    TVersionSources german{3, c, "RDQ-71", "DEU", c, c + "/VersionFile.ini"};
    EXPECT_EQ(GetRequiredApplicationVersion(german), "0.0.0");
    // installed versions per product type
    struct Installed {
        // The same path is written anew for each case, so the version has to be read from the file
        // at every call. The type decides the section and key; type 0 gives an empty text, not
        // 0.0.0.
        int type;
        QByteArray file;
        const char *version;
    } installed[] = {{1, "[Configuration]\r\nVersion=1.2.0\r\n", "1.2.0"},
                     {2, "[VersionInfo]\r\nVersion=2.0.1\r\n", "2.0.1"},
                     {3, "[VersionInfo]\r\nVersionID=3.60.1026\r\n", "3.60.1026"},
                     {6, "[VersionInfo]\r\nVersionID=3.60.1026\r\n", "3.60.1026"},
                     {0, "[VersionInfo]\r\nVersionID=3.60.1026\r\n", ""}};
    for (const Installed &i : installed) {
        putFile(c + "/VersionFile.ini", i.file);
        EXPECT_EQ(GetInstalledAppVersion({i.type, c, "RDQ-71", "UK", c, c + "/VersionFile.ini"}), i.version) << i.type;
    }
    // The file has no language in its name, so the German sources find it although they found no
    // application version. It gives no revision, which then counts as 0.
    putFile(c + "/RCV1500Firmware/gpsfirmware.ini", "[FIRMWARE]\r\nMajorVersion=2\r\nMinorVersion=1\r\n");
    const TVersion gps = GetRequiredGPSVersion(german);
    EXPECT_TRUE(gps.Major == 2 && gps.Minor == 1 && gps.Revision == 0);
    // Padded to two, two and four digits: 3.16.7 becomes 03.16.0007.
    EXPECT_EQ(SecBLVersionText({3, 16, 7, {}, {}, {}}), "03.16.0007");
}

TEST(UpgradeRules, ChecksPerProductType)
{
    QString order;
    // Makes a check that notes its letter when called. The name and result are copied, because the
    // parameters are gone by the time the check runs; order is shared, so it has to be cleared
    // before each run.
    auto check = [&](char name, bool result) {
        return [&order, name, result] {
            order += name;
            return result;
        };
    };
    struct Case {
        int type;
        const char *order;
        bool firmware, gps, app;
    } cases[] = {{0, "", false, false, false}, {1, "A", false, false, true}, {2, "A", false, false, true},
                 {3, "FGA", true, true, true}, {4, "FA", true, false, true}, {5, "FA", true, false, true},
                 {6, "FGA", true, true, true}, {7, "", false, false, false}};
    for (const Case &c : cases) {
        order.clear();
        // All three checks answer true, so a flag that stays false means its check was not run for
        // that type.
        const TUpgradeFlags f = RunUpgradeChecks(c.type, {check('F', true), check('G', true), check('A', true)});
        EXPECT_EQ(order, c.order) << c.type;
        EXPECT_TRUE(f.Firmware == c.firmware && f.GPSFirmware == c.gps && f.Application == c.app) << c.type;
    }
    // a check that raises ends the checks with what was found so far
    order.clear();
    // The exception does not reach the caller: the firmware flag already found is kept, and the
    // application check after it is not run.
    const TUpgradeFlags f = RunUpgradeChecks(
        3, {check('F', true), [&]() -> bool { throw EConvertError("'x' is not a valid integer value"); },
            check('A', true)});
    EXPECT_EQ(order, "F");
    EXPECT_TRUE(f.Firmware && !f.GPSFirmware && !f.Application && f.Any());
}

TEST(UpgradeRules, ApplicationCheck)
{
    QTemporaryDir dir;
    const QString c = dir.path();
    putFile(c + "/WyvRDQ-71Bin/WyvApp_UK.ini", "[default]\r\nAppVersion=3.60.1026\r\n");
    const TVersionSources s{3, c, "RDQ-71", "UK", c, c + "/VersionFile.ini"};
    int fetches = 0;
    // The fetch is called but brings no file, and without an installed version the upgrade counts
    // as required.
    EXPECT_TRUE(ApplicationUpgradeRequired(s, 0, [&] { fetches++; })) << "no version file: upgrade";
    EXPECT_EQ(fetches, 1);
    // A fetch that works: it writes the version file where the check reads it. It refers to the
    // test's own variables and may only be used inside this test.
    auto fetchVersion = [&](const char *v) {
        return [&, v] {
            fetches++;
            putFile(s.VersionFilePath, QByteArray("[VersionInfo]\r\nVersionID=") + v + "\r\n");
        };
    };
    TVersion installed, required;
    EXPECT_FALSE(ApplicationUpgradeRequired(s, 0, fetchVersion("3.60.1026"), &installed, &required));
    // The same version as before, but 1 also accepts equality, so an upgrade is wanted. The file
    // is there by now, which is why an empty fetch will do.
    EXPECT_TRUE(ApplicationUpgradeRequired(s, 1, {}, &installed, &required));
    EXPECT_EQ(fetches, 2) << "a present file is not fetched again";
    QFile::remove(s.VersionFilePath);
    // Fetched again because the file was removed. 3.59.2000 is older than 3.60.1026, as the minor
    // number decides before the revision.
    EXPECT_TRUE(ApplicationUpgradeRequired(s, 0, fetchVersion("3.59.2000"), &installed, &required));
    EXPECT_TRUE(installed.Major == 3 && installed.Minor == 59 && required.Minor == 60);
    // A present file with a malformed version is neither fetched again nor taken as missing: the
    // error reaches the caller.
    putFile(s.VersionFilePath, "[VersionInfo]\r\nVersionID=3..1\r\n");
    EXPECT_THROW(ApplicationUpgradeRequired(s, 0, {}), EConvertError);
}

// The firmware writes version.ini at start; the desktop reads it as the installed version.
TEST(UpgradeRules, HeadlessFirmwaresVersionFile)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("a"));
    QDir().mkpath(dir.filePath("b"));
    QProcess p;
    // The firmware ends by itself after 200 ms of running; the minute below is only the limit for
    // a slow machine.
    p.start(QStringLiteral(KX_HEADLESS),
            {"--drive-a", dir.filePath("a"), "--drive-b", dir.filePath("b"), "--run-ms", "200"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const TVersionSources s{6, dir.path(), "RDQ-71", "UK", dir.path(), dir.filePath("a/version.ini")};
    const QString installed = GetInstalledAppVersion(s);
    // Stops here because SplitVersion would turn an empty text into 0.0.0 and hide that no version
    // was read.
    ASSERT_FALSE(installed.isEmpty());
    const TVersion v = SplitVersion(installed);
    // The number the firmware writes itself, so it has to be changed here together with the
    // firmware's version.
    EXPECT_TRUE(v.Major == 3 && v.Minor == 60 && v.Revision == 1026) << installed.toStdString();
    putFile(dir.filePath("RDQ-71Bin/RDQApp_UK.ini"), "[default]\r\nAppVersion=3.61.0\r\n");
    // 3.61.0 is required and 3.60.1026 installed, so an upgrade is due; with both equal, below, it
    // is not. The empty fetch is enough since the firmware has already left its file.
    EXPECT_TRUE(ApplicationUpgradeRequired(s, 0, {}));
    putFile(dir.filePath("RDQ-71Bin/RDQApp_UK.ini"), "[default]\r\nAppVersion=3.60.1026\r\n");
    EXPECT_FALSE(ApplicationUpgradeRequired(s, 0, {}));
}

} // namespace
