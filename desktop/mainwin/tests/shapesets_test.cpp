// The map CD's coverage set kept in the user's data folder: copied once under the CD's label,
// found again by label or by identical contents (the sets and record shipped beside the program
// too), never mixed with another CD's set of that name; nothing written beside the program.
#include "mainwin_fixture.h"
#include "shapeset.h"

#include "Orb4.h"
#include "uIniFile.h"

namespace {

const std::vector<TTestArea> kEurope = {{"NORD", "Nordmark", 8, 50, 8.4, 50.4}, {"SUED", "Suedland", 9, 50, 9.4, 50.4}};

class ShapeSets : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/world"), {{"N", "Land", -10, 40, 30, 60}}));
        ASSERT_TRUE(WriteShapeSet(dir.filePath("cd/Shapes/KXEU1"), kEurope));
        writeFile("cd/MapInfo.ini", "[control]\r\nPath=\\\r\nRegionShapeFile=\\Shapes\\KXEU1.shp\r\n[area1]\r\nFiles=NORD\r\n");
        qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";D=" + dir.filePath("cd").toLocal8Bit() + ",cdrom,KXEU1_01");
    }
    void TearDown() override
    {
        // the program's folder holds what was shipped there and nothing more
        EXPECT_EQ(QDir(dir.filePath("ShapeFiles")).entryList(QDir::Files, QDir::Name), shipped);
        MainWindow::TearDown();
    }
    // The user's record of the CD's set.
    QString versions() { return TIniFile(mine("MapDataVersions.ini")).ReadString("MapShapeFiles", "KXEU1_01", ""); }
    QString mine(const QString &file) const { return dir.filePath("mine/ShapeFiles/" + file); }
    QStringList setFiles(const char *name)
    {
        return QDir(dir.filePath("mine/ShapeFiles")).entryList({QString(name) + ".*"}, QDir::Files, QDir::Name);
    }
    TfrmMapDownloader &showWithCD()
    {
        shipped = QDir(dir.filePath("ShapeFiles")).entryList(QDir::Files, QDir::Name);
        window = std::make_unique<TfrmMapDownloader>(TStartup{{"eng", "WYV"}, dir.path() + "/", dir.filePath("mine") + "/"});
        window->show();
        return *window;
    }
    QStringList shipped = {"world.dbf", "world.shp", "world.shx"};
};

TEST_F(ShapeSets, NewCDIsCopiedUnderItsLabelAndLoaded)
{
    TfrmMapDownloader &w = showWithCD();
    EXPECT_EQ(setFiles("KXEU1_01"), QStringList({"KXEU1_01.dbf", "KXEU1_01.shp", "KXEU1_01.shx"}));
    EXPECT_EQ(versions(), "KXEU1_01");
    EXPECT_EQ(w.dcaShapeBase(), mine("KXEU1_01"));
    EXPECT_EQ(w.dcaLayerIndex(), w.firstMapLayerIndex());
    TOrbLayer *dca = w.globe()->LayerStore()->GetLayer(w.dcaLayerIndex());
    EXPECT_EQ(dca->GetName(), w.dcaShapeBase());
    ASSERT_EQ(dca->GetObjectSource()->Count(), 2);
    EXPECT_EQ(w.dcaList()[1].Code, "NORD"); // coloured from the CD's own table
    EXPECT_TRUE(dca->Visible());
}

// An identical set, shipped beside the program or copied for the user before.
TEST_F(ShapeSets, IdenticalSetIsRecordedAndNothingCopied)
{
    struct Case {
        const char *folder;
    } cases[] = {{"ShapeFiles"}, {"mine/ShapeFiles"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        QDir(dir.filePath("mine")).removeRecursively();
        for (const char *f : {"ShapeFiles/OLDSET.shp", "ShapeFiles/OLDSET.shx", "ShapeFiles/OLDSET.dbf"})
            QFile::remove(dir.filePath(f));
        ASSERT_TRUE(WriteShapeSet(dir.filePath(QString(c.folder) + "/OLDSET"), kEurope));
        TfrmMapDownloader &w = showWithCD();
        EXPECT_TRUE(setFiles("KXEU1_01").isEmpty());
        EXPECT_EQ(versions(), "OLDSET");
        EXPECT_EQ(w.dcaShapeBase(), dir.filePath(QString(c.folder) + "/OLDSET"));
        window.reset();
    }
}

TEST_F(ShapeSets, LabelWithoutItsLastTwoCharactersIsLookedUp)
{
    // the record shipped beside the program is read too
    ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/EUROPE"), {{"EURO", "Europe", 0, 40, 20, 60}}));
    writeFile("ShapeFiles/MapDataVersions.ini", "[MapShapeFiles]\r\nKXEU1_=EUROPE\r\n");
    TfrmMapDownloader &w = showWithCD();
    EXPECT_EQ(w.dcaShapeBase(), dir.filePath("ShapeFiles/EUROPE"));
    EXPECT_TRUE(setFiles("KXEU1_01").isEmpty());
}

// Another CD's set under the same label is kept; this CD's set gets a name of its own.
TEST_F(ShapeSets, AnotherCDsSetOfTheSameNameIsKept)
{
    ASSERT_TRUE(WriteShapeSet(mine("KXEU1_01"), {{"OTHR", "Other", 0, 0, 1, 1}}));
    const QByteArray before = readFile("mine/ShapeFiles/KXEU1_01.dbf");
    TfrmMapDownloader &w = showWithCD();
    EXPECT_EQ(readFile("mine/ShapeFiles/KXEU1_01.dbf"), before);
    EXPECT_EQ(setFiles("KXEU1_01_2"), QStringList({"KXEU1_01_2.dbf", "KXEU1_01_2.shp", "KXEU1_01_2.shx"}));
    EXPECT_EQ(versions(), "KXEU1_01_2");
    EXPECT_EQ(w.dcaList()[1].Code, "NORD");
}

// A CD whose set is incomplete: nothing half-copied is kept or recorded, the globe keeps its layer.
TEST_F(ShapeSets, PartialSetIsNotCopied)
{
    QFile::remove(dir.filePath("cd/Shapes/KXEU1.shx"));
    TfrmMapDownloader &w = showWithCD();
    EXPECT_TRUE(setFiles("KXEU1_01").isEmpty());
    EXPECT_EQ(versions(), "");
    EXPECT_EQ(w.dcaShapeBase(), dir.filePath("ShapeFiles/world"));
}

TEST_F(ShapeSets, EmptyFilesMatchWithoutADigest)
{
    writeFile("ShapeFiles/EMPTY.dbf", "");
    writeFile("cd/empty.dbf", "");
    shipped.prepend("EMPTY.dbf");
    TfrmMapDownloader &w = open({"eng", "WYV"});
    EXPECT_EQ(w.DoesSameFileAlreadyExist(".dbf", "D:\\empty.dbf"), QStringList({"EMPTY"}));
    EXPECT_EQ(w.DoesSameFileAlreadyExist(".dbf", "D:\\missing.dbf"), QStringList());
}

TEST(ShapeSetNames, LabelsBecomePlainFileNames)
{
    struct Case {
        const char *label, *name;
    } cases[] = {{"KXEU1_01", "KXEU1_01"}, {"..\\..\\EVIL", "EVIL"}, {"A/B:C", "A_B_C"}, {"", "MapCD"}, {"...", "MapCD"},
                 {"EU 2004", "EU_2004"}};
    for (const Case &c : cases)
        EXPECT_EQ(SanitisedSetName(c.label), c.name) << c.label;
}

} // namespace
