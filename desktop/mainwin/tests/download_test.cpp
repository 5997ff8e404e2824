// The map download of one zone: the medium's lists byte for byte, a zone copied to a PC card
// and to a simulated unit, and failures that leave every medium as it was before.
#include "mainwin_fixture.h"

#include "uIniFile.h"
#include "uMapDownload.h"
#include "unitlayout.h"

#include <QDirIterator>

namespace {

TEST(DownloadLists, CommaTextQuotesWhatASplitWouldBreak)
{
    EXPECT_EQ(CommaText({}), "");
    EXPECT_EQ(CommaText({"A.MAP", "B.CHK"}), "A.MAP,B.CHK");
    EXPECT_EQ(CommaText({"with blank", "x,y", "say \"hi\"", ""}), "\"with blank\",\"x,y\",\"say \"\"hi\"\"\",");
    struct Case {
        int64_t bytes;
        const char *text;
    } sizes[] = {{1572864, "1.5"}, {30LL << 20, "30.0"}, {0, "0.0"}, {1234567890, "1177.0"}, {10000LL << 20, "1.000E+004"}};
    for (const Case &c : sizes)
        EXPECT_EQ(ZoneSizeText(c.bytes), c.text) << c.bytes;
}

// The lists as the removal reads them back: what the writer quoted comes back whole.
TEST(DownloadLists, CommaTextReadsBack)
{
    const struct {
        const char *text;
        QStringList items;
    } cases[] = {
        {"", {}},
        {"A.MAP,B.CHK", {"A.MAP", "B.CHK"}},
        {"\"with blank\",\"x,y\",\"say \"\"hi\"\"\"", {"with blank", "x,y", "say \"hi\""}},
        {"a b , c", {"a", "b", "c"}}, // a blank outside quotes ends an item
        {"a,,b", {"a", "", "b"}},
        {"\"open", {"open"}},        // an unclosed quote ends with the text
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FromCommaText(c.text), c.items) << c.text;
        QStringList names = c.items;
        names.removeAll(QString());
        EXPECT_EQ(FromCommaText(CommaText(names)), names) << c.text;
    }
}

TDownloadZone exampleZone()
{
    TDownloadZone z;
    z.ID = 12;
    z.Code = "ABCD";
    z.Name = "Ardenne";
    z.LongDescription = "Ardenne, all roads";
    z.Points = "1,2,3,4";
    z.Size = 1572864;
    z.Projection = {"LCCP", "50", "45", "55", "9", "9000", "9000", "-11.5", "-17", "1", "1", "1", "1", "1", "1", "1", "1"};
    z.Files[dcMaps] = {"ABCDR01P.MAP", "ABCDR01P.chk"};
    z.Files[dcPOIs] = {"ABCD I01.POI"};
    return z;
}

QByteArray written(const std::function<void(TIniFile &)> &edit, const QByteArray &before = {})
{
    QTemporaryDir dir;
    const QString file = dir.filePath("list.ini");
    if (!before.isEmpty()) {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(before);
    }
    TIniFile ini(file);
    edit(ini);
    EXPECT_TRUE(ini.UpdateFile());
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(DownloadLists, MediumListsAsTheUnitAndTheDesktopReadThem)
{
    const TDownloadZone z = exampleZone();
    EXPECT_EQ(written([&](TIniFile &ini) { WriteCurmapsSection(ini, z); }, "[KEEP]\r\nDescription=Other\r\n\r\n[ABCD]\r\nSize=9\r\n"),
              "[KEEP]\r\nDescription=Other\r\n\r\n"
              "[ABCD]\r\nDescription=Ardenne\r\nLongDescription=Ardenne, all roads\r\nSize=1.5\r\nZone=map12\r\nPrefixLength=3\r\n"
              "Enabled=1\r\nFiles=ABCD\r\nArcs=\r\nPolys=\r\nPOIs=\"ABCD I01.POI\"\r\nMaps=ABCDR01P.MAP,ABCDR01P.chk\r\n"
              "Sounds=\r\nTopo=\r\n");
    EXPECT_EQ(written([&](TIniFile &ini) { WriteDCASection(ini, z); }),
              "[ABCD]\r\nPoints=1,2,3,4\r\nAlg=LCCP\r\nL0=50\r\nL1=45\r\nL2=55\r\nLon=9\r\nXScl=9000\r\nYScl=9000\r\nXOff=-11.5\r\n"
              "YOff=-17\r\nSDeltaX=1\r\nSDeltaY=1\r\nSMidX=1\r\nSMidY=1\r\nGDeltaX=1\r\nGDeltaY=1\r\nGMidX=1\r\nGMidY=1\r\n");
    std::array<QStringList, dcCount> lists;
    lists[dcArcs] = {"ABCDA01.ARC"};
    lists[dcMaps] = {"ABCDR01P.MAP"};
    lists[dcPOIs] = {"ABCDI01.POI"};
    EXPECT_EQ(written([&](TIniFile &ini) { WriteDownloadTracker(ini, lists); }),
              "[CurrentMap]\r\nArcs=ABCDA01.ARC\r\nPolys=\r\nPOIs=ABCDI01.POI\r\nMaps=ABCDR01P.MAP\r\nSounds=\r\nTopo=\r\n");
}

TEST(DownloadLists, ListsTooLongForTheUnitAreFound)
{
    std::array<QStringList, dcCount> names;
    for (int i = 0; i < 12; ++i)
        names[dcPolys] << QString("ABCDP%1.PLY").arg(i, 2, 10, QChar('0')); // not loaded: no "P" at the end
    EXPECT_EQ(CategoryTooLongForUnit({}, names), -1);
    for (int i = 0; i < 10; ++i)
        names[dcMaps] << QString("ABCDR%1P.MAP").arg(i, 2, 10, QChar('0')); // 12 characters each, 129 with commas
    EXPECT_EQ(CategoryTooLongForUnit({}, names), int(dcMaps));
    names[dcMaps].removeLast();
    EXPECT_EQ(CategoryTooLongForUnit({}, names), -1);
}

// The files of every medium, relative to it, with their contents: a failed zone must leave it so.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return files;
}

class Download : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        TransferPollMs = 1;
        // the zone on the CD, one file of each kind, an empty POI file, another zone's map
        const struct {
            const char *path;
            int bytes;
        } files[] = {{"cd/Data/Arcs/ABCDA01.ARC", 300}, {"cd/Data/Polys/ABCDP01.PLY", 400}, {"cd/Data/POIs/ABCDI01.POI", 0},
                     {"cd/Data/Maps/ABCDR01P.chk", 50},  {"cd/Data/Maps/ABCDR01P.MAP", 700}, {"cd/Data/Sounds/ABCDS01.SND", 200},
                     {"cd/Data/Topo/ABCDT01.TOP", 600},  {"cd/Data/Maps/EFGHR01P.MAP", 900}};
        for (const auto &f : files)
            writeFile(f.path, QByteArray(f.bytes, 'x'));
        writeFile("cd/MapInfo.ini", "[control]\r\nprefix=map\r\n[ZoneProj]\r\nZoneProjAlg=SCALE\r\n"
                                    "[area7]\r\nFiles=ABCD\r\nDescription.UK=Ardenne\r\npoints=1,2,3,4\r\n");
        ASSERT_TRUE(ReadDownloadZone(dir.filePath("cd/MapInfo.ini"), 7, zone));
        QDir().mkpath(dir.filePath("work"));
        target.RootFolder = "korvex\\";
        const char *folders[dcCount] = {"arcs", "polys", "pois", "maps", "sound", "topo"};
        for (int c = 0; c < dcCount; ++c)
            target.Folders[size_t(c)] = QString("korvex\\%1\\").arg(folders[c]);
    }
    void TearDown() override
    {
        TransferPollMs = 100;
        MainWindow::TearDown();
    }
    bool run(TNavRAPIImpl *session, std::array<bool, dcCount> copied = {true, true, true, true, true, true})
    {
        TMapDownloadProgressAction action(session, zone, target, dir.filePath("cd/Data"), copied, batch, dir.filePath("work"));
        return action.Run();
    }
    // A simulated unit, plugged and connected; its memory is the medium.
    TNavRAPIImpl *unit()
    {
        qputenv("KX_UNIT_ROOT", dir.filePath("units").toUtf8());
        EXPECT_TRUE(unitCreate(dir.filePath("units").toStdString(), {}));
        EXPECT_TRUE(unitPlug(dir.filePath("units").toStdString(), 0, true));
        TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
        EXPECT_TRUE(session->Connect());
        memory = QString::fromStdString(unitFolder(dir.filePath("units").toStdString(), 0)) + "/a";
        return session;
    }
    void inject(const char *devicePath, int code)
    {
        ASSERT_TRUE(unitSetValue(dir.filePath("units").toStdString(), 0, "Inject", devicePath, std::to_string(code)));
    }
    QByteArray medium(const QString &root, const char *file)
    {
        QFile f(root + "/" + file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    TDownloadZone zone;
    TDownloadTarget target;
    TDownloadBatch batch;
    QString memory;
};

TEST_F(Download, ZoneGoesOntoAPCCardWithItsLists)
{
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";F=" + dir.filePath("card").toLocal8Bit() + ",removable");
    writeFile("card/korvex/curmaps.ini", "[EFGH]\r\nDescription=Eifel\r\nFiles=EFGH\r\nMaps=EFGHR01P.MAP\r\n");
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    session->SetPCCardDrive("F:");
    target.Area = 2;
    ASSERT_TRUE(run(session)) << batch.Failure.toStdString();
    const QString card = dir.filePath("card");
    for (const char *f : {"korvex/arcs/ABCDA01.ARC", "korvex/polys/ABCDP01.PLY", "korvex/maps/ABCDR01P.MAP", "korvex/maps/ABCDR01P.chk",
                          "korvex/sound/ABCDS01.SND", "korvex/topo/ABCDT01.TOP"})
        EXPECT_TRUE(QFileInfo::exists(card + "/" + f)) << f;
    EXPECT_FALSE(QFileInfo::exists(card + "/korvex/pois/ABCDI01.POI")); // empty: not copied
    const QByteArray curmaps = medium(card, "korvex/curmaps.ini");
    EXPECT_TRUE(curmaps.startsWith("[EFGH]\r\nDescription=Eifel\r\n")) << curmaps.toStdString();
    EXPECT_TRUE(curmaps.contains("[ABCD]\r\nDescription=Ardenne\r\nLongDescription=\r\nSize=0.0\r\nZone=map7\r\nPrefixLength=3\r\n"
                                 "Enabled=1\r\nFiles=ABCD\r\nArcs=ABCDA01.ARC\r\nPolys=ABCDP01.PLY\r\nPOIs=\r\n"
                                 "Maps=ABCDR01P.MAP,ABCDR01P.chk\r\nSounds=ABCDS01.SND\r\nTopo=ABCDT01.TOP\r\n"))
        << curmaps.toStdString();
    EXPECT_TRUE(medium(card, "korvex/DCA.ini").startsWith("[ABCD]\r\nPoints=1,2,3,4\r\nAlg=SCALE\r\n"));
    for (const char *gone : {"korvex/download.ini", "korvex/curmaps.tmp", "korvex/DCA.tmp"})
        EXPECT_FALSE(QFileInfo::exists(card + "/" + gone)) << gone;
    EXPECT_EQ(zone.Size, 300 + 400 + 50 + 700 + 200 + 600);
    EXPECT_EQ(batch.BatchDoneBytes, zone.Size);
}

TEST_F(Download, OnlySoundsWithEveryLayerCleared)
{
    TNavRAPIImpl *session = unit();
    target.Area = 0;
    ASSERT_TRUE(run(session, {false, false, false, false, true, false})) << batch.Failure.toStdString();
    EXPECT_TRUE(QFileInfo::exists(memory + "/korvex/sound/ABCDS01.SND"));
    EXPECT_FALSE(QFileInfo::exists(memory + "/korvex/maps/ABCDR01P.MAP"));
    EXPECT_TRUE(medium(memory, "korvex/curmaps.ini").contains("Maps=\r\nSounds=ABCDS01.SND\r\nTopo=\r\n"));
}

// Each failure leaves the unit's memory exactly as before: no file of the zone, the lists unchanged.
TEST_F(Download, FailuresLeaveTheUnitAsItWas)
{
    TNavRAPIImpl *session = unit();
    target.Area = 0;
    QDir().mkpath(memory + "/korvex");
    {
        QFile f(memory + "/korvex/curmaps.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[EFGH]\r\nDescription=Eifel\r\n");
    }
    struct Case {
        const char *path;
        int code;
    } cases[] = {
        {"a:\\korvex\\arcs\\abcda01.arc", 5},      // the first kind
        {"a:\\korvex\\polys\\abcdp01.ply", 5},
        {"a:\\korvex\\sound\\abcds01.snd", 5},
        {"a:\\korvex\\topo\\abcdt01.top", 5},      // the last kind fails: the four before it and the sounds go
        {"a:\\korvex\\maps\\abcdr01p.map", 7},     // the road map in the middle
        {"a:\\korvex\\download.ini", 9},           // the tracker cannot be written: nothing is copied
        {"a:\\korvex\\curmaps.ini", 6},            // the old list cannot be read: it is not replaced by an empty one
        {"a:\\korvex\\curmaps.tmp", 8},            // the new list cannot be sent
    };
    const QMap<QString, QByteArray> before = tree(memory);
    for (const Case &c : cases) {
        QTimer closeTransferError; // the transfer-error form
        QObject::connect(&closeTransferError, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        closeTransferError.start(10);
        inject(c.path, c.code);
        batch = {};
        EXPECT_FALSE(run(session)) << c.path;
        EXPECT_FALSE(batch.RefreshAfterTransfer) << c.path;
        EXPECT_FALSE(batch.Failure.isEmpty()) << c.path;
        EXPECT_EQ(tree(memory), before) << c.path;
        inject(c.path, 0);
    }
}

// A transfer that stalls in each category and is cancelled, with the cable in or pulled: the
// unit's memory is as before, at once or, without the cable, once it is back and the refresh
// has finished the tracker's work.
TEST_F(Download, StalledTransferCancelledOrUnpluggedPerCategory)
{
    TNavRAPIImpl *session = unit();
    target.Area = 0;
    QDir().mkpath(memory + "/korvex");
    {
        QFile f(memory + "/korvex/curmaps.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[EFGH]\r\nDescription=Eifel\r\n");
    }
    const QMap<QString, QByteArray> before = tree(memory);
    const std::string units = dir.filePath("units").toStdString();
    const char *stalls[] = {"a:\\korvex\\arcs\\abcda01.arc", "a:\\korvex\\polys\\abcdp01.ply", "a:\\korvex\\maps\\abcdr01p.map",
                            "a:\\korvex\\maps\\abcdr01p.chk", "a:\\korvex\\sound\\abcds01.snd", "a:\\korvex\\topo\\abcdt01.top"};
    for (bool unplug : {false, true})
        for (const char *path : stalls) {
            SCOPED_TRACE(std::string(unplug ? "unplugged at " : "cancelled at ") + path);
            ASSERT_TRUE(unitSetValue(units, 0, "Stall", path, "1"));
            batch = {};
            QTimer cut;
            cut.setSingleShot(true);
            QObject::connect(&cut, &QTimer::timeout, [&] {
                // a stalled transfer of a pulled cable ends when the user gives up on it
                if (unplug)
                    unitPlug(units, 0, false);
                batch.CancelRequested = true;
            });
            cut.start(30);
            QTimer closeTransferError;
            QObject::connect(&closeTransferError, &QTimer::timeout, [] {
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            });
            closeTransferError.start(10);
            EXPECT_FALSE(run(session));
            EXPECT_FALSE(batch.RefreshAfterTransfer);
            ASSERT_TRUE(unitSetValue(units, 0, "Stall", path, "0"));
            if (unplug) {
                // the unit holds the zone's start and its tracker until the next refresh
                EXPECT_TRUE(QFileInfo::exists(memory + "/korvex/download.ini"));
                ASSERT_TRUE(unitPlug(units, 0, true));
                ASSERT_TRUE(session->Connect());
                // the window reads its folder names from the program's folder, as when started
                QFile::remove(dir.filePath("wyvconfig.ini"));
                ASSERT_TRUE(
                    QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/wyvconfig.ini"), dir.filePath("wyvconfig.ini")));
                TfrmMapDownloader &w = open({"eng", "WYV"});
                w.CheckIncompleteDownload(session, 0);
                window.reset();
            }
            EXPECT_EQ(tree(memory), before);
        }
}

TEST_F(Download, ZoneWithTooManyRoadMapsIsRefusedBeforeCopying)
{
    for (int i = 2; i < 12; ++i)
        writeFile(QString("cd/Data/Maps/ABCDR%1P.MAP").arg(i, 2, 10, QChar('0')), "m");
    TNavRAPIImpl *session = unit();
    target.Area = 0;
    const QMap<QString, QByteArray> before = tree(memory);
    EXPECT_FALSE(run(session));
    EXPECT_TRUE(batch.Failure.startsWith("Ardenne has too many map files for the unit: Maps")) << batch.Failure.toStdString();
    EXPECT_EQ(tree(memory), before);
}

} // namespace
