// Tests of the INI file: case-blind reads with fallbacks on bad values, in-place writes keeping
// every other line, raw section lines, order and erasing, and Windows-1252 text both ways.
#include "uIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

class IniFile : public ::testing::Test {
protected:
    QString write(const QByteArray &text)
    {
        const QString path = dir.filePath("test.ini");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    QByteArray read(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir dir;
};

TEST_F(IniFile, ReadsWithoutRegardToCaseAndFallsBackOnBadValues)
{
    TIniFile ini(write("; note\r\n[Config]\r\nLastSD = Card 2 \r\n[positions]\r\nPC_top=12\r\nPC_left=abc\r\n"
                       "[MapLayers]\r\nPOI=0\r\nRoad=7\r\n"));
    EXPECT_EQ(ini.ReadString("config", "lastsd", "x"), "Card 2");
    EXPECT_EQ(ini.ReadInteger("POSITIONS", "pc_top", 0), 12);
    EXPECT_EQ(ini.ReadInteger("positions", "PC_left", -5), -5);
    EXPECT_FALSE(ini.ReadBool("maplayers", "POI", true));
    EXPECT_TRUE(ini.ReadBool("maplayers", "Road", false));
    EXPECT_TRUE(ini.ReadBool("maplayers", "Water", true));
    EXPECT_EQ(ini.ReadString("missing", "key", "def"), "def");
}

TEST_F(IniFile, WritesInPlaceAndKeepsEveryOtherLine)
{
    const QString path = write("; keep me\r\n[Guide]\r\nUnits=1\r\nOther = x\r\n\r\n[Display]\r\nDayNight=0\r\n");
    TIniFile ini(path);
    ini.WriteInteger("guide", "UNITS", 0);      // replaced where it stands
    ini.WriteBool("Guide", "Beep", true);       // appended to its section, before the blank line
    ini.WriteString("DestWizard", "ForcedStateCountries", "USA,CANADA"); // a new section at the end
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(read(path), QByteArray("; keep me\r\n[Guide]\r\nUNITS=0\r\nOther = x\r\nBeep=1\r\n\r\n[Display]\r\n"
                                     "DayNight=0\r\n[DestWizard]\r\nForcedStateCountries=USA,CANADA\r\n"));
}

TEST_F(IniFile, SectionLinesComeBackRaw)
{
    TIniFile ini(write("[CopyRight]\nLine one\nSecond = line\n[Next]\na=b\n"));
    EXPECT_EQ(ini.ReadSectionLines("copyright"), QStringList({"Line one", "Second = line"}));
    EXPECT_TRUE(ini.ReadSectionLines("none").isEmpty());
}

TEST_F(IniFile, SectionsAndKeysInFileOrderAndErasing)
{
    const QString path = write("[Zeta]\nb=1\n; c=commented\na=2\n\n[alpha]\nx=1\n[Mid]\nk=v\n[zeta]\nlate=3\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), QStringList({"Zeta", "alpha", "Mid", "zeta"}));
    EXPECT_EQ(ini.ReadSection("ZETA"), QStringList({"b", "a"}));
    EXPECT_TRUE(ini.ValueExists("mid", "K"));
    EXPECT_FALSE(ini.ValueExists("mid", "v"));
    ini.DeleteKey("Mid", "k");
    ini.DeleteKey("Mid", "absent");
    ini.EraseSection("zeta"); // every section of that name
    ini.EraseSection("none");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(read(path), QByteArray("[alpha]\nx=1\n[Mid]\n"));
}

} // namespace

namespace {

TEST_F(IniFile, TextIsWindows1252BothWays)
{
    const QString path = write("[Config]\r\nLastSD=Karte \x80 \x93x\x94 \xe9\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Config", "LastSD", ""), QString::fromUtf8("Karte € “x” é"));
    ini.WriteString("Config", "Name", QString::fromUtf8("Preis: 5 € – Straße"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(read(path), QByteArray("[Config]\r\nLastSD=Karte \x80 \x93x\x94 \xe9\r\nName=Preis: 5 \x80 \x96 Stra\xdf" "e\r\n"));
    EXPECT_EQ(TIniFile(path).ReadString("Config", "Name", ""), QString::fromUtf8("Preis: 5 € – Straße"));
}

// The lines a file holds, split here apart from the reader: what every read must see.
QStringList LinesOf(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromLatin1(line);
        start = end + 1;
    }
    return lines;
}

// A file read again at once after each way a program or a user rewrites it: the same size
// within the same instant, through a replacing save, emptied, removed, and edited by the
// reader itself. Every read sees the bytes on disk at that moment, never an earlier read's.
TEST_F(IniFile, EveryRewriteIsReadAsItIsNow)
{
    const QString path = dir.filePath("test.ini"); // where write() puts its bytes
    const struct {
        const char *how;
        std::function<void()> rewrite;
        QByteArray expected; // the bytes on disk after it
    } steps[] = {
        {"first written", [&] { write("[Unit]\r\nVersion=3.50.1000\r\nName=Wyv 340\r\n"); }, "[Unit]\r\nVersion=3.50.1000\r\nName=Wyv 340\r\n"},
        {"same size, in place", [&] { write("[Unit]\r\nVersion=3.55.0000\r\nName=Wyv 340\r\n"); }, "[Unit]\r\nVersion=3.55.0000\r\nName=Wyv 340\r\n"},
        {"same bytes again", [&] { write("[Unit]\r\nVersion=3.55.0000\r\nName=Wyv 340\r\n"); }, "[Unit]\r\nVersion=3.55.0000\r\nName=Wyv 340\r\n"},
        {"edited by a reader and saved",
         [&] {
             TIniFile ini(path);
             ini.WriteString("Unit", "Name", "Wyv 320");
             ini.WriteString("Card", "Total", "1024");
             ASSERT_TRUE(ini.UpdateFile());
         },
         "[Unit]\r\nVersion=3.55.0000\r\nName=Wyv 320\r\n[Card]\r\nTotal=1024\r\n"},
        {"line ends changed only", [&] { write("[Unit]\nVersion=3.55.0000\nName=Wyv 320\n[Card]\nTotal=1024\n"); }, "[Unit]\nVersion=3.55.0000\nName=Wyv 320\n[Card]\nTotal=1024\n"},
        {"emptied", [&] { write(""); }, ""},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(path)); }, ""},
        {"written anew", [&] { write("[Card]\r\nTotal=2048\r\n"); }, "[Card]\r\nTotal=2048\r\n"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.how);
        step.rewrite();
        ASSERT_EQ(read(path), step.expected);
        const QStringList lines = LinesOf(step.expected);
        for (int pass = 0; pass < 2; ++pass) {
            const TIniFile ini(path);
            QStringList sections;
            for (const QString &line : lines)
                if (line.startsWith('['))
                    sections << line.mid(1, line.size() - 2);
            EXPECT_EQ(ini.ReadSections(), sections);
            QString section;
            for (const QString &line : lines) {
                if (line.startsWith('[')) {
                    section = line.mid(1, line.size() - 2);
                    continue;
                }
                const qsizetype eq = line.indexOf('=');
                EXPECT_EQ(ini.ReadString(section, line.left(eq), "(none)"), line.mid(eq + 1)) << line.toStdString();
            }
            if (!step.expected.isEmpty()) {
                // a reader's unsaved edit stays its own
                TIniFile edited(path);
                edited.WriteString("Unit", "Version", "unsaved");
                EXPECT_NE(TIniFile(path).ReadString("Unit", "Version", ""), "unsaved");
            }
            // written back unchanged, the file keeps its bytes and its line ends
            if (!step.expected.isEmpty() && pass == 1) {
                ASSERT_TRUE(ini.UpdateFile());
                EXPECT_EQ(read(path), step.expected);
            }
        }
    }
}

} // namespace
