// The map CD's coverage set kept beside the program: copied once under the CD's label, found
// again by label or by identical contents, never mixed with another CD's set of that name.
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
    QString versions() { return TIniFile(dir.filePath("ShapeFiles/MapDataVersions.ini")).ReadString("MapShapeFiles", "KXEU1_01", ""); }
    QStringList setFiles(const char *name)
    {
        return QDir(dir.filePath("ShapeFiles")).entryList({QString(name) + ".*"}, QDir::Files, QDir::Name);
    }
    TfrmMapDownloader &showWithCD()
    {
        TfrmMapDownloader &w = open({"eng", "WYV"});
        w.show();
        return w;
    }
};

TEST_F(ShapeSets, NewCDIsCopiedUnderItsLabelAndLoaded)
{
    TfrmMapDownloader &w = showWithCD();
    EXPECT_EQ(setFiles("KXEU1_01"), QStringList({"KXEU1_01.dbf", "KXEU1_01.shp", "KXEU1_01.shx"}));
    EXPECT_EQ(versions(), "KXEU1_01");
    EXPECT_EQ(w.dcaShapeBase(), dir.filePath("ShapeFiles/KXEU1_01"));
    EXPECT_EQ(w.dcaLayerIndex(), w.firstMapLayerIndex());
    TOrbLayer *dca = w.globe()->LayerStore()->GetLayer(w.dcaLayerIndex());
    EXPECT_EQ(dca->GetName(), w.dcaShapeBase());
    ASSERT_EQ(dca->GetObjectSource()->Count(), 2);
    EXPECT_EQ(w.dcaList()[1].Code, "NORD"); // coloured from the CD's own table
    EXPECT_TRUE(dca->Visible());
}

TEST_F(ShapeSets, IdenticalSetIsRecordedAndNothingCopied)
{
    ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/OLDSET"), kEurope));
    TfrmMapDownloader &w = showWithCD();
    EXPECT_TRUE(setFiles("KXEU1_01").isEmpty());
    EXPECT_EQ(versions(), "OLDSET");
    EXPECT_EQ(w.dcaShapeBase(), dir.filePath("ShapeFiles/OLDSET"));
}

TEST_F(ShapeSets, LabelWithoutItsLastTwoCharactersIsLookedUp)
{
    ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/EUROPE"), {{"EURO", "Europe", 0, 40, 20, 60}}));
    writeFile("ShapeFiles/MapDataVersions.ini", "[MapShapeFiles]\r\nKXEU1_=EUROPE\r\n");
    TfrmMapDownloader &w = showWithCD();
    EXPECT_EQ(w.dcaShapeBase(), dir.filePath("ShapeFiles/EUROPE"));
    EXPECT_TRUE(setFiles("KXEU1_01").isEmpty());
}

// Another CD's set under the same label is kept; this CD's set gets a name of its own.
TEST_F(ShapeSets, AnotherCDsSetOfTheSameNameIsKept)
{
    ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/KXEU1_01"), {{"OTHR", "Other", 0, 0, 1, 1}}));
    const QByteArray before = readFile("ShapeFiles/KXEU1_01.dbf");
    TfrmMapDownloader &w = showWithCD();
    EXPECT_EQ(readFile("ShapeFiles/KXEU1_01.dbf"), before);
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
