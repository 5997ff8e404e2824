// The media of the "On Device" tab: space texts, the PC card drive chosen among removable
// drives, the maps a medium's curmaps.ini lists, the clean-up of an interrupted download,
// and the language code forms of the start.
#include "mainwin_fixture.h"

#include "platform.h"
#include "uLanguageForms.h"
#include "unitlayout.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>

namespace {

// Sizes in the locale's notation, as the window shows them.
QString mem(const char *text) { return QString::fromLatin1(text).replace('.', QLocale::system().decimalPoint()); }

// The unit follows the exact byte count, and rounding to one decimal comes after. One byte below a
// limit therefore keeps the smaller unit: 1048575 / 1024 is 1023.999, shown as 1024.0KB and not as
// 1.0MB. A negative amount keeps its sign, so -524288 becomes -512.0KB.
TEST(MemSize, UnitChangesAtEachPowerOf1024)
{
    struct Case {
        int64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0.0KB"},          {1048575, "1024.0KB"},   {1048576, "1.0MB"},       {-524288, "-512.0KB"},
        {1073741823, "1024.0MB"}, {1073741824, "1.0GB"}, {3LL << 30, "3.0GB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatMemSize(c.bytes), mem(c.text)) << c.bytes;
}

// The same code is spelled differently by kind: AUS gives AU for kind 3 but UK for kinds 10 and
// 12. Kinds 0 and 14, ENG under kind 4 and the lower-case deu under kind 2 have no form and must
// give an empty text.
TEST(LanguageForms, EachConsumerGetsItsSpelling)
{
    struct Case {
        int kind;
        const char *code, *form;
    } cases[] = {
        {1, "US", "ENG"},  {2, "US", "US"},           {7, "US", "ENU"},   {3, "AUS", "AU"},   {10, "AUS", "UK"},
        {12, "AUS", "UK"}, {13, "SWE", "SVE"},        {1, "SWE", "SWE"},  {8, "DEU", "Deutsch"},
        {8, "UK", "UK_english"}, {0, "UK", ""},      {14, "UK", ""},     {4, "ENG", ""},     {2, "deu", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LanguageCodeForm(c.kind, c.code), c.form) << c.kind << " " << c.code;
}

// A PC card drive of the host: its total and free bytes as a card reader reports them.
class TCardSizes : public IDriveInfo {
public:
    // The total is above 2147483647, the largest signed 32-bit number, so a size cut to 32 bits on
    // its way to the window would show. The tests compare against these values, so changing them
    // changes the expected texts.
    qint64 Total = 3LL << 30, Free = 1LL << 30;
    bool query(const QString &hostFolder, qint64 &total, qint64 &freeBytes) const override
    {
        // A card counts as inserted when the host folder behind the drive letter exists. A test
        // inserts one by creating the folder or by writing a file into it; without it the two
        // results stay as the caller had them.
        if (!QFileInfo(hostFolder).isDir())
            return false; // no card in the reader
        total = Total;
        freeBytes = Free;
        return true;
    }
};

class Media : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        sizes = std::make_shared<TCardSizes>();
        // The object is shared between the fixture and the platform, so it must be in place before
        // a test opens the window.
        Platform().drives = sizes;
        // the program's configuration: the firmware's folders on memory and card
        const QByteArray folders = "Arcs=korvex\\arcs\\\r\nMaps=korvex\\maps\\\r\nPOIs=korvex\\pois\\\r\nPolys=korvex\\polys\\\r\n"
                                   "Sounds=korvex\\sound\\\r\nTopo=korvex\\topo\\\r\nCurrentMaps=korvex\\\r\n";
        // Both sections get the same relative folders, so a category such as Maps is found under
        // korvex\maps on the device memory as well as on a card.
        writeFile("wyvconfig.ini", "[NAND]\r\n" + folders + "[SD]\r\n" + folders);
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        // The current folder belongs to the whole process; without this the next test would start
        // in this test's folder.
        QDir::setCurrent(previous);
        MainWindow::TearDown();
    }
    // Builds the drive table, entries of letter=folder parted by semicolons, with C always first.
    // Every test that uses it calls it before open, so that the window meets these drives as it
    // starts.
    void drives(const QByteArray &map) { qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";" + map); }
    QByteArray removable(const char *letter, const char *folder)
    {
        // removable("F", "cardF") gives F=, the full path of cardF and the ending ",removable"; an
        // entry without that ending is a fixed drive.
        return QByteArray(letter) + "=" + dir.filePath(folder).toLocal8Bit() + ",removable";
    }
    TPlatformGuard guard;
    std::shared_ptr<TCardSizes> sizes;
    QString previous;
};

TEST_F(Media, SpaceTextsForEachState)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    QLabel label;
    struct Case {
        bool deviceMemory;
        int64_t free, total;
        const char *text;
    } cases[] = {
        {true, 10485760, 20971520, "9.0MB of 20.0MB available"}, // a megabyte kept back
        {true, 524288, 20971520, "-512.0KB of 20.0MB available"},
        {false, 10485760, 20971520, "10.0MB of 20.0MB available"},
        {false, 0, -1, "No media in drive"},
        {true, 0, 0, "Device not supported"},
        {false, 5, -7, "Device not supported"},
    };
    // For device memory 10485760 - 1048576 leaves 9437184 bytes, or 9.0MB; with only 524288 free
    // the result goes below zero and is shown so, not raised to 0. A total of -1 means an empty
    // drive, while 0 and -7 mean no support.
    for (const Case &c : cases) {
        w.ShowAvailMem(&label, c.deviceMemory, c.free, c.total);
        // The texts without a number hold no dot, so mem leaves them as they are.
        EXPECT_EQ(label.text(), mem(c.text));
    }
}

// The remembered drive without a card gives way to the one with a card, which is remembered.
TEST_F(Media, PCCardDriveWithACardIsChosen)
{
    // Only cardF gets a folder, so drive F has a card and drive E has none.
    QDir().mkpath(dir.filePath("cardF/korvex"));
    drives(removable("E", "cardE-absent") + ";" + removable("F", "cardF") + ";G=" + dir.filePath("fixed").toLocal8Bit());
    // The remembered drive has to be in the file before the window opens; it names E, the drive
    // that must lose.
    writeFile("Presenters.ini", "[Drive]\r\nRemoveable=E:\\\r\n");
    TfrmMapDownloader &w = open({"eng", "WYV"});
    auto *drivesBox = part<QComboBox>(w, "cmbRMType");
    ASSERT_EQ(drivesBox->count(), 2); // the fixed drive is no card reader
    EXPECT_EQ(drivesBox->currentText(), "F:\\");
    EXPECT_EQ(w.removableDrive(), "F:\\");
    // a card of 3 GiB keeps its whole size: 2 GiB and more no longer wrap
    EXPECT_EQ(w.pcCardTotalSize(), 3LL << 30);
    // The free 1 << 30 bytes are 1024 units of 1 << 20. No megabyte is taken off for a card, as
    // the label's 1.0GB shows too.
    EXPECT_EQ(w.pcCardFreeMB(), 1024);
    EXPECT_EQ(part<QLabel>(w, "lblPCSDMemorySpace")->text(), mem("1.0GB of 3.0GB available"));
}

TEST_F(Media, NoCardInTheOnlyDrive)
{
    drives(removable("E", "cardE-absent"));
    TfrmMapDownloader &w = open({"eng", "WYV"});
    // With no better drive to change to, the empty one stays selected; -1 then stands for no card,
    // which differs from a full card's 0.
    EXPECT_EQ(part<QComboBox>(w, "cmbRMType")->currentText(), "E:\\");
    EXPECT_EQ(w.pcCardFreeMB(), -1);
    EXPECT_EQ(part<QLabel>(w, "lblPCSDMemorySpace")->text(), "No media in drive");
    EXPECT_FALSE(w.MenuItem("mAddPCSD")->isEnabled());
}

TEST_F(Media, CardListsItsMapsFromCurmaps)
{
    // Only AB12 and GH56 may be listed. Maps is no map, ABC has a name of three letters and no
    // Zone, and EF34 has neither Description nor Size.
    writeFile("cardF/korvex/curmaps.ini", "[Maps]\r\nMapCount=2\r\n"
                                          "[AB12]\r\nDescription=Paris\r\nFiles=ABCD\r\nZone=mapABCD\r\nPrefixLength=3\r\nSize=1.5\r\n"
                                          "[ABC]\r\nDescription=Three letters\r\nFiles=XXXX\r\n"
                                          "[EF34]\r\nFiles=EFGH\r\nZone=mapEFGH\r\n"
                                          "[GH56]\r\nDescription=Lyon\r\nFiles=GHIJ\r\nZone=zoneLYON\r\nPrefixLength=4\r\nSize=2\r\n");
    drives(removable("F", "cardF"));
    TfrmMapDownloader &w = open({"eng", "WYV"});
    auto *list = part<QListWidget>(w, "lbPCRM");
    ASSERT_EQ(list->count(), 2);
    // PrefixLength is the number of characters cut from the front of Zone: 3 turns mapABCD into
    // ABCD, and 4 turns zoneLYON into LYON. The size is shown as the file writes it, so 2 stays
    // 2MB.
    EXPECT_EQ(list->item(0)->text(), "(1.5MB) ABCD-Paris");
    EXPECT_EQ(list->item(1)->text(), "(2MB) LYON-Lyon");
    QStringList loaded;
    for (int i = 0; i < w.loadedDCAs()->count(); ++i)
        loaded << w.loadedDCAs()->item(i)->text();
    // Here the name comes from Files and not from Zone, hence GHIJ where the list shows LYON; the
    // part after the star names the list that holds the map.
    EXPECT_EQ(loaded, QStringList({"ABCD *lbPCRM", "GHIJ *lbPCRM"}));
}

// Every category of an interrupted download is cleaned up; a name that climbs out is left alone.
TEST_F(Media, InterruptedDownloadIsCleanedUp)
{
    // Each key is a category whose folder comes from the configuration. Maps names two files
    // parted by a comma, and the empty POIs must delete nothing.
    writeFile("cardF/korvex/download.ini", "[CurrentMap]\r\nArcs=AB12.arc\r\nMaps=AB12P.map,AB12.chk\r\nPOIs=\r\n"
                                           "Polys=..\\..\\outside.txt\r\nSounds=AB12.snd\r\nTopo=AB12.top\r\n");
    const char *left[] = {"cardF/korvex/arcs/AB12.arc", "cardF/korvex/maps/AB12P.map", "cardF/korvex/maps/AB12.chk",
                          "cardF/korvex/sound/AB12.snd", "cardF/korvex/topo/AB12.top"};
    for (const char *f : left)
        writeFile(f, "partial");
    // Lies in the same folder as two deleted files but is not named in download.ini, so clearing
    // whole folders would fail here.
    writeFile("cardF/korvex/maps/OTHERP.map", "kept");
    writeFile("outside.txt", "kept");
    drives(removable("F", "cardF"));
    // The clean-up runs while the window opens, so the window itself is not needed afterwards.
    open({"eng", "WYV"});
    for (const char *f : left)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(f))) << f;
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("cardF/korvex/maps/OTHERP.map")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("outside.txt")));
    // The list goes as well, so a later start finds nothing left to clean up.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cardF/korvex/download.ini")));
}

} // namespace

namespace {

// A simulated unit plugged in: device memory and its card show their space and their maps.
TEST_F(Media, PluggedUnitShowsItsMemoryAndCard)
{
    const QString units = dir.filePath("units");
    qputenv("KX_UNIT_ROOT", units.toUtf8());
    TUnitSettings unit;
    unit.memoryBytes = 64LL << 20;
    unit.cardBytes = 256LL << 20;
    ASSERT_TRUE(unitCreate(units.toStdString(), unit));
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    const QString root = QString::fromStdString(unitFolder(units.toStdString(), 0));
    // An ASSERT in here leaves only the lambda, not the test. The file is closed when the lambda
    // returns, so its text is on disk before the window opens.
    const auto put = [](const QString &path, const QByteArray &text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Folder a of the unit is its memory and folder b its card; each gets one map, so a mix-up of
    // the two lists would show.
    put(root + "/a/korvex/curmaps.ini", "[MC01]\r\nDescription=Monaco\r\nFiles=MC01\r\nZone=mapMC01\r\nSize=1.2\r\n");
    put(root + "/b/korvex/curmaps.ini", "[FR02]\r\nDescription=Nice\r\nFiles=FR02\r\nZone=mapFR02\r\nSize=30\r\n");
    // Leaves C as the only drive, so no PC card adds maps to the lists.
    drives(QByteArray());
    TfrmMapDownloader &w = open({"eng", "WYV"});
    auto *memory = part<QListWidget>(w, "lbMainMemory");
    auto *card = part<QListWidget>(w, "lbInternalSD");
    ASSERT_EQ(memory->count(), 2); // the voices' line first
    EXPECT_EQ(memory->item(0)->text(), "(0MB) Speech Size");
    EXPECT_EQ(memory->item(1)->text(), "(1.2MB) MC01-Monaco");
    ASSERT_EQ(card->count(), 1);
    EXPECT_EQ(card->item(0)->text(), "(30MB) FR02-Nice");
    EXPECT_TRUE(w.deviceCardAvailable());
    // Only the end is compared, which leaves the free amount open; the total is 64 << 20 bytes, or
    // 64.0MB.
    EXPECT_TRUE(part<QLabel>(w, "lblWYV4100MemorySpace")->text().endsWith(mem("of 64.0MB available")))
        << part<QLabel>(w, "lblWYV4100MemorySpace")->text().toStdString();
    EXPECT_TRUE(part<QLabel>(w, "lblWYV4100SDMemorySpace")->text().endsWith(mem("of 256.0MB available")));
    QStringList loaded;
    for (int i = 0; i < w.loadedDCAs()->count(); ++i)
        loaded << w.loadedDCAs()->item(i)->text();
    // The memory's map comes before the card's, and the speech line has no entry because it is no
    // map.
    EXPECT_EQ(loaded, QStringList({"MC01 *lbMainMemory", "FR02 *lbInternalSD"}));
    // the map folders are made on both
    for (const char *folder : {"arcs", "maps", "pois", "polys", "sound", "topo"}) {
        EXPECT_TRUE(QFileInfo(root + "/a/korvex/" + folder).isDir()) << folder;
        EXPECT_TRUE(QFileInfo(root + "/b/korvex/" + folder).isDir()) << folder;
    }
    // The window goes first, while the variable still leads to its unit; the variable is then
    // cleared because it would outlast this test.
    window.reset();
    qunsetenv("KX_UNIT_ROOT");
}

} // namespace
