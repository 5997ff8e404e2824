// Cards in the old folder layout moved into the current one, on the unit's card and on a PC
// card: old, new and mixed trees, no file lost, conflicts left where they were, the two map
// lists merged, and a merge that fails leaving the card as it was.
#include "unit_fixture.h"

#include "uCardUpgrade.h"
#include "uIniFile.h"

#include <QDirIterator>
#include <map>

namespace {

using TTree = std::map<QString, QByteArray>; // path below the card's root (lower case) -> bytes

// Runs the same card upgrade against two storage areas, 1 for the card in the simulated unit and 2
// for a removable PC drive. A test picks the area with select(), writes a starting tree with
// lay(), calls the upgrade through the session, then compares what read() finds on disk. The trees
// are plain maps from path to bytes, so one comparison covers missing, extra and altered files
// together. The expected result can therefore be written out as another such map.
class CardUpgrade : public SimulatedUnit {
  protected:
    void SetUp() override
    {
        SimulatedUnit::SetUp();
        card = QString::fromStdString(unitFolder(root(), 0)) + "/b";
        // The card folder is emptied and made again, so that whole-tree comparisons meet only the
        // files a test lays down.
        QDir(card).removeRecursively();
        QDir().mkpath(card);
        pcCard = dir.filePath("pccard");
        QDir().mkpath(pcCard);
        // F: must be listed here before select(2) names that letter; C: is listed without the
        // removable mark.
        qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";F=" + pcCard.toLocal8Bit() + ",removable");
    }
    // Any value other than 1 gives the PC card; the tests pass 1 or 2.
    QString rootOf(uint8_t area) const { return area == 1 ? card : pcCard; }
    void select(uint8_t area)
    {
        if (area == 1) {
            // The card list is refreshed before index 0 is chosen from it, because SetUp has just
            // rebuilt the card's folder.
            session->RefreshStorageCards();
            session->SelectStorageCard(0);
        } else {
            session->SetPCCardDrive("F:");
        }
    }
    // Adds files without clearing the card first. The loops over both areas still start each pass
    // on an empty card, as each area has its own root.
    void lay(uint8_t area, const TTree &tree)
    {
        for (const auto &[path, bytes] : tree) putFile(rootOf(area) + "/" + path, bytes);
    }
    // Lists files only, hidden ones included. An empty folder leaves no trace here, so tests that
    // care about a leftover folder ask QFileInfo::exists instead.
    TTree read(uint8_t area) const
    {
        TTree tree;
        const QString base = rootOf(area);
        QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Keys are lowered so that a move which changes the case of a name still matches the
            // expected tree.
            tree[QDir(base).relativeFilePath(file).toLower()] = getFile(file);
        }
        return tree;
    }
    // Lies beside the PC card's folder rather than in it, so working files do not turn up in
    // read(2).
    QString work() const { return dir.filePath("work"); }
    QString card, pcCard;
};

// Shares BBB with kNewList at a higher version, V2.0.0 against V1.0.0, while AAA is only here and
// CCC only there. A merge of the two thus has to choose once and carry over twice.
const QByteArray kOldList = "[AAA]\r\nDescription=Alpha (V1.0.0)\r\nMaps=AAA.MAP\r\n"
                            "[BBB]\r\nDescription=Beta (V2.0.0)\r\nMaps=BBB.MAP\r\n";
const QByteArray kNewList = "[BBB]\r\nDescription=Beta (V1.0.0)\r\nMaps=BBB.MAP\r\n"
                            "[CCC]\r\nDescription=Gamma (V1.0.0)\r\nMaps=CCC.MAP\r\n";

TEST_F(CardUpgrade, OldFolderWithoutMapListMovesAtTheCheck)
{
    for (uint8_t area : {1, 2}) {
        SCOPED_TRACE(area);
        select(area);
        lay(area, {{"korvex/trailon pro/maps/aaa.map", "A"}, {"korvex/trailon pro/sound/ukfem.dat", "voice"}});
        // The check does the moving itself: with no curmaps.ini in the old folder it answers
        // false, yet the files are already in the new layout when it returns.
        EXPECT_FALSE(NeedsCardUpgrade(*session, area));
        EXPECT_EQ(read(area), (TTree{{"korvex/maps/aaa.map", "A"}, {"korvex/sound/ukfem.dat", "voice"}}));
        EXPECT_FALSE(QFileInfo::exists(rootOf(area) + "/korvex/trailon pro")) << "emptied old folder stays";
    }
}

TEST_F(CardUpgrade, OldLayoutMovesBesideWhatTheNewOneHolds)
{
    for (uint8_t area : {1, 2}) {
        SCOPED_TRACE(area);
        select(area);
        // no map list in the new layout: moved; a map of the same name there is a conflict
        lay(area, {{"korvex/trailon pro/curmaps.ini", kOldList},
                   {"korvex/trailon pro/dca.ini", "[AAA]\r\n"},
                   {"korvex/trailon pro/maps/aaa.map", "A old"},
                   {"korvex/trailon pro/maps/bbb.map", "B old"},
                   {"korvex/trailon pro/pois/p.poi", "P"},
                   {"korvex/maps/ccc.map", "C new"},
                   {"korvex/maps/bbb.map", "B new"}});
        EXPECT_TRUE(NeedsCardUpgrade(*session, area));
        const TTree before = read(area);
        // False here does not mean nothing happened: the files without a conflict have moved, and
        // only bbb.map is held back.
        EXPECT_FALSE(UpgradeCard(*session, area, work())) << "bbb.map is in both";
        TTree after = read(area);
        // Seven files before and after: four move up, the old bbb.map stays, and the new layout
        // keeps its two. The size must be compared before the lookups below, since operator[] on a
        // std::map inserts a missing key.
        EXPECT_EQ(after.size(), before.size()) << "no file lost";
        EXPECT_EQ(after["korvex/maps/aaa.map"], "A old");
        EXPECT_EQ(after["korvex/maps/ccc.map"], "C new") << "the new layout's own maps stay";
        EXPECT_EQ(after["korvex/maps/bbb.map"], "B new") << "a conflict is left, not overwritten";
        EXPECT_EQ(after["korvex/trailon pro/maps/bbb.map"], "B old");
        EXPECT_EQ(after["korvex/pois/p.poi"], "P");
        EXPECT_EQ(after["korvex/dca.ini"], "[AAA]\r\n");
        EXPECT_EQ(after["korvex/curmaps.ini"], kOldList);
    }
}

TEST_F(CardUpgrade, BothLayoutsWithListsAreMerged)
{
    for (uint8_t area : {1, 2}) {
        SCOPED_TRACE(area);
        select(area);
        lay(area, {{"korvex/trailon pro/curmaps.ini", kOldList},
                   {"korvex/trailon pro/dca.ini", "[AAA]\r\nName=Alpha\r\n[BBB]\r\nName=Beta\r\n"},
                   {"korvex/trailon pro/maps/aaa.map", "A"},
                   {"korvex/trailon pro/maps/bbb.map", "B2"},
                   {"korvex/curmaps.ini", kNewList},
                   {"korvex/dca.ini", "[BBB]\r\nName=Beta\r\n[CCC]\r\nName=Gamma\r\n"},
                   {"korvex/maps/bbb.map", "B1"},
                   {"korvex/maps/ccc.map", "C"}});
        // With a list in both layouts, a map present twice is no longer a conflict: the versions
        // in the descriptions decide, so BBB at V2.0.0 beats V1.0.0 and the call succeeds.
        ASSERT_TRUE(UpgradeCard(*session, area, work()));
        TTree after = read(area);
        // the newer old copy of BBB replaces the new layout's older one
        EXPECT_EQ(after["korvex/maps/bbb.map"], "B2");
        EXPECT_EQ(after["korvex/maps/aaa.map"], "A");
        EXPECT_EQ(after["korvex/maps/ccc.map"], "C");
        // count() is used because operator[] would create the very entry whose absence is tested.
        EXPECT_EQ(after.count("korvex/trailon pro/curmaps.ini"), 0u);
        EXPECT_FALSE(QFileInfo::exists(rootOf(area) + "/korvex/trailon pro"));
        const TIniFile lists(rootOf(area) + "/korvex/curmaps.ini");
        EXPECT_EQ(lists.ReadString("BBB", "Description", {}), "Beta (V2.0.0)");
        EXPECT_TRUE(lists.SectionExists("AAA"));
        EXPECT_TRUE(lists.SectionExists("CCC"));
        // Neither temporary list may remain on the card once the merge is done.
        EXPECT_EQ(after.count("korvex/curmaps.tmp") + after.count("korvex/dca.tmp"), 0u);
    }
}

// What the desktop's own media refresh leaves on a card: an empty list in the new layout.
TEST_F(CardUpgrade, EmptyNewListWithoutAreasIsMergedNotLost)
{
    select(1);
    lay(1, {{"korvex/trailon pro/curmaps.ini", kOldList},
            {"korvex/trailon pro/maps/aaa.map", "A"},
            {"korvex/curmaps.ini", ""}});
    ASSERT_TRUE(UpgradeCard(*session, 1, work()));
    const TIniFile lists(card + "/korvex/curmaps.ini");
    EXPECT_TRUE(lists.SectionExists("AAA"));
    // BBB is carried over from the old list although no bbb.map was laid down, so the entry does
    // not depend on its map file.
    EXPECT_TRUE(lists.SectionExists("BBB"));
    EXPECT_EQ(read(1)["korvex/maps/aaa.map"], "A");
    EXPECT_FALSE(QFileInfo::exists(card + "/korvex/trailon pro"));
}

TEST_F(CardUpgrade, FailedMergeChangesNothing)
{
    select(1);
    // an empty description cannot be compared: the merge stops
    lay(1, {{"korvex/trailon pro/curmaps.ini", "[BBB]\r\nDescription=\r\nMaps=BBB.MAP\r\n"},
            {"korvex/trailon pro/dca.ini", "[BBB]\r\n"},
            {"korvex/trailon pro/maps/bbb.map", "B old"},
            {"korvex/curmaps.ini", kNewList},
            {"korvex/dca.ini", "[BBB]\r\n"},
            {"korvex/maps/bbb.map", "B new"}});
    const TTree before = read(1);
    EXPECT_FALSE(UpgradeCard(*session, 1, work()));
    // Comparing the whole tree also catches a temporary file left behind, not just changed lists
    // or maps. Unlike the conflict case, false here must leave every file in place.
    EXPECT_EQ(read(1), before);
}

TEST_F(CardUpgrade, MergedMapsAreDeletedFromTheirCategoryFolders)
{
    select(2);
    lay(2, {{"korvex/maps/x.map", "x"}, {"korvex/sound/x.dat", "s"}, {"korvex/topo/keep.top", "t"}});
    // Each key stands for its own folder: Maps removes from maps and Sounds from sound. The Topo
    // value matches no file laid here, so keep.top has to survive.
    putFile(work() + "/del.ini", "[X]\r\nMaps=x.map\r\nSounds=x.dat\r\nTopo=..\\..\\escape\r\n");
    DeleteMergedMaps(*session, work() + "/del.ini", 2);
    EXPECT_EQ(read(2), (TTree{{"korvex/topo/keep.top", "t"}}));
}

TEST_F(CardUpgrade, OldProgramFolderOfTheHandheld)
{
    const QString app = memory + "/program files/korvex";
    putFile(app + "/trailon pro/trailon.exe", "new exe");
    putFile(app + "/trailon pro/maps/m.map", "m");
    putFile(app + "/config.ini", "kept");
    putFile(app + "/trailon pro/config.ini", "old config");
    // Moves the contents of the inner folder up one level, subfolders included, but leaves a file
    // behind when its name is already taken above, as with config.ini.
    UpgradeOldProgramFolder(*session, 0);
    EXPECT_EQ(getFile(app + "/trailon.exe"), "new exe");
    EXPECT_EQ(getFile(app + "/maps/m.map"), "m");
    EXPECT_EQ(getFile(app + "/config.ini"), "kept");
    EXPECT_EQ(getFile(app + "/trailon pro/config.ini"), "old config") << "the conflict stays in the old folder";
    // without the old folder nothing changes
    QDir(app + "/trailon pro").removeRecursively();
    // A second call, now without the inner folder, has to leave the moved program as it is.
    UpgradeOldProgramFolder(*session, 0);
    EXPECT_EQ(getFile(app + "/trailon.exe"), "new exe");
}

} // namespace
