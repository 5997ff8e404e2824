// Tests of the map catalogue merge: versions parsed from the description and compared by major,
// minor and build, newer maps winning with the loser listed for removal, and bad or missing files.
#include "MergeIni.h"
#include "md5.h"
#include "uIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Cases cover each way a version can be read. A part left out counts as 0, so "(V4)" gives 4.0.0,
// and a description with no version gives 0.0.0. A part that is no number or is too large turns
// itself and the parts after it into -2, which is why "(V1.x.3)" keeps its 1 but loses the 3. An
// empty or blank description is marked by a major of -1.
TEST(CatalogueMerge, VersionsParseFromTheDescription)
{
    struct Case {
        const char *text;
        int major, minor, build;
    } cases[] = {
        {"Germany North (V1.2.3)", 1, 2, 3},
        {"  germany (v1.10.0)  ", 1, 10, 0},
        {"France (V1.2)", 1, 2, 0},
        {"France (V4)", 4, 0, 0},
        {"No version here", 0, 0, 0},
        {"(V1.x.3)", 1, -2, -2},
        {"(V", 0, 0, 0},
        {"(V.)", 0, 0, 0},
        {"(V99999999999.1.1)", -2, -2, -2},
        {"(V 7 . 8 . 9 )", 7, 8, 9},
        {"", -1, 0, 0},
        {"   ", -1, 0, 0},
    };
    for (const Case &c : cases) {
        const TMapVersion v = TMergeIni::ParseVersion(c.text);
        EXPECT_EQ(v.Major, c.major) << c.text;
        EXPECT_EQ(v.Minor, c.minor) << c.text;
        EXPECT_EQ(v.Build, c.build) << c.text;
    }
}

TEST(CatalogueMerge, VersionsCompareMajorMinorBuild)
{
    struct Case {
        const char *oldText, *newText;
        // 2 means the new text has the higher version, 1 the old one, 0 a tie. -1 means no
        // comparison was possible, because one side is blank or its major is unreadable. An
        // unreadable minor still compares as a number: in "(V1.x.3)" it is -2, below 0, so
        // "(V1.0.0)" wins.
        int result;
    } cases[] = {
        {"(V1.2.3)", "(V1.10.0)", 2}, {"(V1.10.0)", "(V1.2.3)", 1}, {"(V1.2)", "(V1.2.0)", 0},
        {"none", "nothing", 0},       {"(V2.0.0)", "(V1.9.9)", 1},  {"(V1.x.3)", "(V1.0.0)", 2},
        {"", "(V1.0.0)", -1},         {"(V1.0.0)", "", -1},         {"(V99999999999.1.1)", "(V1.0.0)", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMergeIni::CompareVersions(c.oldText, c.newText), c.result) << c.oldText << " / " << c.newText;
}

class MergeFiles : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(name); }
    void write(const char *name, const QByteArray &text)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray read(const char *name) const
    {
        QFile f(path(name));
        // The marker tells a file that is absent from one that is there but empty, which reads as
        // an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    int merge()
    {
        return TMergeIni().Merge(path("old.ini"), path("curmaps.ini"), path("oldDCA.ini"), path("DCA.ini"),
                                 path("deleteMpas.ini"));
    }
    QTemporaryDir dir;
};

TEST_F(MergeFiles, NewerMapsWinAndTheLoserIsListedForRemoval)
{
    // DE1 loses to 1.10.0, since parts compare as numbers and 10 is above 2. FR2 wins with 2.0.0
    // over 1.5.0. IT3 has no rival and is added. ES4 ties, as 3.1 equals 3.1.0, so the current
    // entry stays and nothing is listed for removal.
    write("old.ini", "[DE1]\nDescription=North (V1.2.3)\nFile1=old_de1.map\nFile2=old_extra.map\n"
                     "[FR2]\nDescription=Paris (V2.0.0)\nFile1=fr2_v2.map\n"
                     "[IT3]\nDescription=Rome (V1.0.0)\nFile1=it3.map\n"
                     "[ES4]\nDescription=Madrid (V3.1.0)\nFile1=es4.map\n");
    write("curmaps.ini", "[DE1]\nDescription=North (V1.10.0)\nFile1=new_de1.map\n"
                         "[FR2]\nDescription=Paris (V1.5.0)\nFile1=fr2_v15.map\nOnlyNew=stale\n"
                         "[ES4]\nDescription=Madrid (V3.1)\nFile1=es4.map\n");
    // The area entries follow the winner of the map. ES4 stays out of the merged DCA.ini because
    // its current entry was kept.
    write("oldDCA.ini", "[FR2]\nArea=paris-old\n[IT3]\nArea=rome\n[ES4]\nArea=x\n");
    write("DCA.ini", "[DE1]\nArea=north\n[FR2]\nArea=paris-new\nStale=1\n");
    write("deleteMpas.ini", "[XX9]\nFile1=another_card.map\n");
    ASSERT_EQ(merge(), 0);
    // FR2 now stands after ES4: a replaced section moves to the end. It is replaced whole, so the
    // OnlyNew key of the loser does not survive in it.
    EXPECT_EQ(read("curmaps.ini"), QByteArray("[DE1]\nDescription=North (V1.10.0)\nFile1=new_de1.map\n"
                                              "[ES4]\nDescription=Madrid (V3.1)\nFile1=es4.map\n"
                                              "[FR2]\nDescription=Paris (V2.0.0)\nFile1=fr2_v2.map\n"
                                              "[IT3]\nDescription=Rome (V1.0.0)\nFile1=it3.map\n"));
    EXPECT_EQ(read("DCA.ini"), QByteArray("[DE1]\nArea=north\n[FR2]\nArea=paris-old\n[IT3]\nArea=rome\n"));
    // The list holds the losers of this merge alone; the XX9 entry from before is gone.
    EXPECT_EQ(read("deleteMpas.ini"),
              QByteArray("[DE1]\nDescription=North (V1.2.3)\nFile1=old_de1.map\nFile2=old_extra.map\n"
                         "[FR2]\nDescription=Paris (V1.5.0)\nFile1=fr2_v15.map\nOnlyNew=stale\n"));
    EXPECT_EQ(read("old.ini").left(5), "[DE1]");
}

TEST_F(MergeFiles, AnUnreadableDescriptionChangesNoFile)
{
    // B2 has a blank description, which cannot be compared and ends the merge with -5. A1 stands
    // before it and has a clear winner, so the test also shows that results found earlier are not
    // written.
    write("old.ini", "[A1]\nDescription=(V1.0.0)\n[B2]\nDescription=\n[C3]\nFile=c\n");
    write("curmaps.ini", "[A1]\nDescription=(V2.0.0)\n[B2]\nDescription=(V1.0.0)\n");
    write("oldDCA.ini", "[C3]\nArea=c\n");
    write("DCA.ini", "[A1]\nArea=a\n");
    write("deleteMpas.ini", "[Z]\nx=y\n");
    const char *files[] = {"old.ini", "curmaps.ini", "oldDCA.ini", "DCA.ini", "deleteMpas.ini"};
    QStringList before;
    for (const char *f : files) {
        TMD5Digest d{};
        ASSERT_TRUE(MD5File(path(f), d));
        before << MD5DigestToHex(d);
    }
    EXPECT_EQ(merge(), -5);
    for (int i = 0; i < 5; ++i) {
        TMD5Digest d{};
        ASSERT_TRUE(MD5File(path(files[i]), d));
        EXPECT_EQ(MD5DigestToHex(d), before[i]) << files[i];
    }
}

TEST_F(MergeFiles, MissingFilesAreEmptyCatalogues)
{
    write("old.ini", "[Only]\nDescription=Old map\nFile1=a.map\n");
    ASSERT_EQ(merge(), 0);
    // The new file gets CRLF line ends, while the merge above kept the LF of the files it found.
    EXPECT_EQ(read("curmaps.ini"), QByteArray("[Only]\r\nDescription=Old map\r\nFile1=a.map\r\n"));
    EXPECT_EQ(read("deleteMpas.ini"), QByteArray());
    EXPECT_EQ(read("oldDCA.ini"), "<missing>");
}

} // namespace
