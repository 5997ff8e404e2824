// Tests of the language library: list splitting, no manager, loading only from the program folder,
// trimmed strings with fallbacks, translated forms and components, and rich-text tags and colours.
#include "kx_test_support.h"
#include "uExceptions.h"
#include "uLanguageTransform.h"
#include "ufrmLoading.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Exercises the path from a language code to the text on screen, and the markup that colours such
// text. The Language tests set a code, a folder and a prefix on the shared manager, then read
// single strings or let whole forms be translated; small tables written to a temporary folder give
// known entries, while the German form test uses the libraries in this program folder. List
// splitting and rich text are tested without a manager, the latter by reading the formatted runs
// back out of the editor.
const QString binDir = QStringLiteral(KX_DESKTOP_BIN_DIR);

// Both the bar and a blank separate items, blanks around a bar are dropped, and quotes keep blanks
// inside an item. A doubled quote stands for one quote, an unclosed quote runs to the end of the
// text, and a trailing bar adds an empty item: "a|b|" gives three. An empty text gives no items at
// all, not one empty item.
TEST(DelimitedList, SplitRules)
{
    struct Case {
        const char *text;
        QStringList items;
    } cases[] = {
        {"ab|\"c d\" | e", {"ab", "c d", "e"}},
        {"a b", {"a", "b"}},
        {"a|b|", {"a", "b", ""}},
        {"  \"say \"\"hi\"\"\"|x", {"say \"hi\"", "x"}},
        {"one|||two", {"one", "", "", "two"}},
        {"", {}},
        {"\"unterminated", {"unterminated"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitDelimitedList(QString::fromLatin1(c.text)), c.items) << c.text;
}

// Every test starts with a manager for "eng" but without folder or prefix, so each one decides
// itself when a library can load.
class Language : public ::testing::Test {
protected:
    void SetUp() override { TLanguageTransformManager::CreateManager("eng"); }
    void TearDown() override { TLanguageTransformManager::FreeManager(); }
    TLanguageTransformManager &tm() { return TLanguageTransformManager::TransformManager(); }

    // The generic library installed under a code of the test's own, with its table.
    void installTable(const QString &code, const QByteArray &table)
    {
        // For the code "tst" this makes mitst.so with tst.txt beside it: the library's name
        // carries the prefix, the table's does not.
        ASSERT_TRUE(QFile::copy(binDir + "/mieng.so", dir.filePath("mi" + code + ".so")));
        QFile f(dir.filePath(code + ".txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and so fully written, when f goes out of scope, before a test lets
        // the library read it.
        f.write(table);
    }
    QTemporaryDir dir;
};

TEST_F(Language, NoManagerIsAnError)
{
    // Undoes what SetUp created; TearDown then frees again with nothing there.
    TLanguageTransformManager::FreeManager();
    try {
        TLanguageTransformManager::TransformManager();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, "Transform Manager not active");
    }
}

TEST_F(Language, LibrariesLoadOnlyFromTheProgramFolderOnceThePrefixIsKnown)
{
    installTable("tst", "[S]\nI.K=Text\n");
    // This copy would be picked up by a loader that tried the code alone while the prefix is still
    // unknown.
    ASSERT_TRUE(QFile::copy(binDir + "/mieng.so", dir.filePath("tst.so"))); // a bare "<code>.so" too
    tm().SetLanguage("tst");
    tm().SetLibraryFolder(dir.path());
    EXPECT_FALSE(tm().LibraryLoaded());
    // Asking without a loaded library is no error; the caller's default comes back.
    EXPECT_EQ(tm().TransformSingleString("S", "I", "K", "Default"), "Default");
    tm().SetLibraryPrefix("mi");
    EXPECT_TRUE(tm().LibraryLoaded());
    EXPECT_EQ(tm().TransformSingleString("S", "I", "K", "Default"), "Text");
    // A refused code also ends the use of the library that was loaded a moment ago.
    tm().SetLanguage("../tst"); // never outside the folder
    EXPECT_FALSE(tm().LibraryLoaded());
}

TEST_F(Language, SingleStringsTrimAndFallBack)
{
    // An entry is named by section, identifier and key, as in "Error Handler.Caption", where the
    // identifier may hold a blank. The blanks around the values are there to show that they are
    // trimmed before the comparison with the marker.
    installTable("tst", "[ErrorHandler]\nError Handler.Caption= \t Fehler \nlblOK.Caption=  #NOT AVAILABLE#  \n"
                        "[Other]\nx.y=#not available#\n");
    tm().SetLanguage("TST"); // the code's letter case does not matter for the file
    tm().SetLibraryFolder(dir.path());
    tm().SetLibraryPrefix("mi");
    ASSERT_TRUE(tm().LibraryLoaded());
    struct Case {
        const char *section, *ident, *key, *def, *want;
    } cases[] = {
        {"ErrorHandler", "Error Handler", "Caption", "Unexpected Error", "Fehler"},
        {"errorhandler", "error handler", "caption", "Unexpected Error", "Fehler"},
        {"ErrorHandler", "lblOK", "Caption", "OK", "OK"},                 // the "no entry" answer, blanks around
        {"Other", "x", "y", "d", "#not available#"},                        // the marker is case-sensitive
        {"ErrorHandler", "Missing", "Caption", "Default text", "Default text"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tm().TransformSingleString(c.section, c.ident, c.key, c.def), c.want) << c.ident;
}

TEST_F(Language, FormTranslatedIntoGermanKeepsTextsWithoutEntry)
{
    tm().SetLibraryFolder(binDir);
    tm().SetLibraryPrefix("mi");
    tm().SetLanguage("deu");
    ASSERT_TRUE(tm().LibraryLoaded());
    TfrmLoading german;
    EXPECT_EQ(german.lblStatus->text(), "Bitte warten, die Karten werden geladen");
    EXPECT_EQ(german.windowTitle(), "Wyv Desktop");
    EXPECT_EQ(german.lblTitle->text(), "Korvex Kartenlader");

    tm().SetLanguage("none"); // no library at all: the built-in English stays
    EXPECT_FALSE(tm().LibraryLoaded());
    // A second form is needed, since the first took its German texts while it was being
    // constructed.
    TfrmLoading builtIn;
    EXPECT_EQ(builtIn.lblStatus->text(), "Please wait loading maps");
    EXPECT_EQ(builtIn.lblTitle->text(), "Korvex Map Downloader");
}

TEST_F(Language, ComponentsGetCaptionsHintsAndLists)
{
    // The section is the form's object name and each entry is "<component>.<property>". lblEmpty
    // has no component on the form, which must do no harm, and lblC has a component but no entry.
    installTable("tst", "[frmTest]\nlblA.Caption=Translated\nlblA.Hint=Tip\ncmbB.Items=one|\"two words\"|three\n"
                        "lblEmpty.Caption=\nlblFilled.Caption=\n");
    tm().SetLibraryFolder(dir.path());
    tm().SetLanguage("tst");
    tm().SetLibraryPrefix("mi");
    QWidget form;
    form.setObjectName("frmTest");
    auto *a = new QLabel("Original", &form);
    a->setObjectName("lblA");
    auto *b = new QComboBox(&form);
    b->setObjectName("cmbB");
    b->addItem("built in");
    auto *c = new QLabel("Untouched", &form);
    c->setObjectName("lblC");
    auto *filled = new QLabel("Stays", &form);
    filled->setObjectName("lblFilled");
    // Has to exist before the transform runs, or the lines it writes would be missed.
    TDebugCapture capture;
    TLanguageTransform transform(&form);
    transform.Loaded();
    EXPECT_EQ(a->text(), "Translated");
    EXPECT_EQ(a->toolTip(), "Tip");
    // The list replaces the built-in item; had it been appended, the count would be 4.
    ASSERT_EQ(b->count(), 3);
    EXPECT_EQ(b->itemText(1), "two words");
    EXPECT_EQ(c->text(), "Untouched");
    EXPECT_EQ(filled->text(), ""); // an entry that is empty is still a translation
    EXPECT_TRUE(capture.lines().contains("FORM:frmTest"));
    EXPECT_EQ(capture.lines().last(), "Leaving Transformer");
}

struct TRun {
    QString text;
    bool bold;
    QColor colour;
};

// Walks each paragraph and its fragments. A fragment is a stretch of text in one format, so a
// change of style starts a new run, and an empty paragraph adds none.
std::vector<TRun> runsOf(QTextEdit &edit)
{
    std::vector<TRun> runs;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            runs.push_back({f.text(), f.charFormat().fontWeight() >= QFont::Bold, f.charFormat().foreground().color()});
        }
    return runs;
}

TEST(RichText, TagsSwitchStylesAndUnknownTagsStayText)
{
    QTextEdit edit;
    QPalette pal = edit.palette();
    // A fixed text colour, so that falling back to the font's colour can be told from red or blue
    // under any desktop theme.
    pal.setColor(QPalette::Text, Qt::black);
    edit.setPalette(pal);
    FillRichEditFromList(&edit, "\"<b>Bold</b> plain\"|\"<color=clRed>x</color>y\"|\"<color=clNoSuch>z\"|\"a<q>b\"");
    const std::vector<TRun> runs = runsOf(edit);
    // Gives the first run whose whole text matches, or null, which is why each lookup is asserted
    // before it is dereferenced. The pointer leads into runs and is valid only as long as that
    // vector is unchanged.
    auto find = [&](const QString &t) -> const TRun * {
        for (const TRun &r : runs)
            if (r.text == t)
                return &r;
        return nullptr;
    };
    ASSERT_TRUE(find("Bold"));
    EXPECT_TRUE(find("Bold")->bold);
    ASSERT_TRUE(find(" plain"));
    EXPECT_FALSE(find(" plain")->bold);
    ASSERT_TRUE(find("x"));
    EXPECT_EQ(find("x")->colour, QColor(Qt::red));
    // The "y" follows the closing tag, so it must be back in the font's colour.
    ASSERT_TRUE(find("y"));
    EXPECT_EQ(find("y")->colour, QColor(Qt::black));
    ASSERT_TRUE(find("z"));
    EXPECT_EQ(find("z")->colour, QColor(Qt::black));
    EXPECT_TRUE(edit.toPlainText().contains("a<q>b"));
    EXPECT_EQ(edit.document()->blockCount(), 5); // four paragraphs, each ended by a line break
}


// Colour values of the tag: identifiers, decimal and "$" hexadecimal (blue in the high
// byte), never octal; anything unreadable gives the font's colour.
TEST(RichText, ColourTagValues)
{
    // 16711680 is 0xFF0000, whose high byte is blue, so it equals "$FF0000". "010" is decimal ten,
    // a red of 10, where octal would give 8. "$1000000" lies one above the largest 24-bit value
    // and counts as unreadable.
    struct Case {
        const char *value;
        QColor colour;
    } cases[] = {
        {"clRed", Qt::red},          {"CLNAVY", QColor(0, 0, 0x80)},     {"clSkyBlue", QColor(0xA6, 0xCA, 0xF0)},
        {"clMoneyGreen", QColor(0xC0, 0xDC, 0xC0)}, {"255", Qt::red},   {"$FF0000", Qt::blue},
        {"$0000ff", Qt::red},        {"010", QColor(10, 0, 0)},          {"0x10", Qt::black},
        {"-1", Qt::black},           {"$1000000", Qt::black},            {"clNoSuch", Qt::black},
        {"16711680", Qt::blue},      {"clWindowText", Qt::black},
    };
    for (const Case &c : cases) {
        QTextEdit edit;
        QPalette pal = edit.palette();
        pal.setColor(QPalette::Text, Qt::black);
        edit.setPalette(pal);
        AppendMarkupParagraph(&edit, QStringLiteral("<color=%1>x").arg(c.value));
        const std::vector<TRun> runs = runsOf(edit);
        // front() on an empty vector is undefined, so the test has to stop here when nothing was
        // added.
        ASSERT_FALSE(runs.empty()) << c.value;
        EXPECT_EQ(runs.front().text, "x") << c.value;
        EXPECT_EQ(runs.front().colour, c.colour) << c.value;
    }
}

} // namespace
