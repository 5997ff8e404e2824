// Tests of the stream primitives and environment XML: little-endian round trips, only 'T' is true,
// reads past the end raise, strings cut at 255, tag layout, lenient parsing and truncated text.
#include "OrbStreams.h"
#include "OrbXML.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Streams, PrimitivesAreLittleEndianAndRoundTrip)
{
    TOrbStreamWriter w;
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteDouble(-1.5);
    w.WriteWord(0xBEEF);
    w.WriteShortInt(-2);
    w.WriteSmallInt(-300);
    w.WriteInteger(-123456789);
    w.WriteShortString(QStringLiteral("Fiji"));
    // The first flag stores the height too and the second stores whole minutes of 90000 units in
    // 16-bit words. Here 95000 becomes 1, -180000 becomes -2 and 270000 becomes 3, the bytes 0100
    // feff 0300.
    w.WritePoint({95000, -180000, 270000}, true, true);
    // With both flags off, longitude and latitude go out as undivided 32-bit units, so 971999999
    // must come back exact. No height is stored, and the reader fills in 0.
    w.WritePoint({971999999, -5, 0}, false, false);
    w.WriteRect(QRect(QPoint(1, 2), QPoint(9, 19)));
    w.WriteOrbRect({-4, 5, 6, 7});
    // The literal bytes stop after the first point. The second point and both rects are checked
    // only by reading them back, so a layout change made alike in writer and reader would show up
    // only before that place.
    const QByteArray expectStart = QByteArray::fromHex("5446" "000000000000f8bf" "efbe" "fe" "d4fe" "eb32a4f8"
                                                       "04" "46696a69" "0100feff0300");
    EXPECT_EQ(w.Bytes().left(expectStart.size()).toHex(), expectStart.toHex());

    TOrbMemoryStream s(w.Bytes());
    TOrbStreamReader r(&s);
    // The format carries no type marks, so the reads must follow the writes in the same order and
    // with the same flags.
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_EQ(r.ReadDouble(), -1.5);
    EXPECT_EQ(r.ReadWord(), 0xBEEF);
    EXPECT_EQ(r.ReadShortInt(), -2);
    EXPECT_EQ(r.ReadSmallInt(), -300);
    EXPECT_EQ(r.ReadInteger(), -123456789);
    EXPECT_EQ(r.ReadShortString(), QStringLiteral("Fiji"));
    EXPECT_EQ(r.ReadPoint(true, true), (TOrbPoint{90000, -180000, 270000})); // minutes: div then times
    EXPECT_EQ(r.ReadPoint(false, false), (TOrbPoint{971999999, -5, 0}));
    EXPECT_EQ(r.ReadRect(), QRect(QPoint(1, 2), QPoint(9, 19)));
    EXPECT_EQ(r.ReadOrbRect(), (TOrbRect{-4, 5, 6, 7}));
    // Ending exactly at the size shows that the reads consumed as many bytes as the writes
    // produced.
    EXPECT_EQ(s.Position, s.Size());

    // the same values written again give the same bytes
    TOrbStreamWriter again;
    // WriteBuffer copies raw bytes with no length in front; a prefix would make the two buffers
    // differ.
    again.WriteBuffer(w.Bytes().constData(), w.Bytes().size());
    EXPECT_EQ(again.Bytes(), w.Bytes());
}

TEST(Streams, OnlyAnUpperCaseTIsTrue)
{
    TOrbMemoryStream s(QByteArray("tTF"));
    TOrbStreamReader r(&s);
    // A lower-case t reads as false without raising, and still uses up its byte, so the next read
    // lands on the T.
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_FALSE(r.ReadBoolean());
}

TEST(Streams, ReadingPastTheEndRaisesInsteadOfInventingBytes)
{
    // The explicit lengths matter: without one, the point's data would end at its first zero byte
    // and the longitude would fail instead of the latitude. The split literal keeps abc from being
    // taken as more digits of the hex escape.
    const struct { QByteArray data; int kind; } cases[] = {
        {QByteArray("\x01\x02\x03", 3), 0},      // Int32 from 3 bytes
        {QByteArray("\x05" "abc", 4), 1},        // short string longer than the rest
        {QByteArray("\x01\x00\x00\x00", 4), 2},  // a point missing its latitude
        {QByteArray(), 3},                        // a word from nothing
    };
    for (const auto &c : cases) {
        // Each case gets a fresh stream, so bytes consumed by a failed read cannot affect the next
        // case.
        TOrbMemoryStream s(c.data);
        TOrbStreamReader r(&s);
        switch (c.kind) {
        case 0: EXPECT_THROW(r.ReadInteger(), EOrbException); break;
        case 1: EXPECT_THROW(r.ReadShortString(), EOrbException); break;
        case 2: EXPECT_THROW(r.ReadPoint(false, false), EOrbException); break;
        default: EXPECT_THROW(r.ReadWord(), EOrbException); break;
        }
    }
}

TEST(Streams, LongShortStringsAreCutAt255)
{
    TOrbStreamWriter w;
    w.WriteShortString(QString(300, QLatin1Char('x')));
    // One length byte plus 255 characters. The length byte must hold the cut length; the low byte
    // of 300 would be 44.
    EXPECT_EQ(w.Bytes().size(), 256);
    EXPECT_EQ(uint8_t(w.Bytes()[0]), 255);
}

TEST(EnvironmentXml, SerialisesTagsAsTheFilesHaveThem)
{
    OrbXML_Document doc;
    auto *layer = new OrbXML_Element;
    // Blanks around names and values are trimmed when added, as the expected text shows.
    layer->AddAttribute(QStringLiteral(" Name "), QStringLiteral("  Coast  "));
    layer->AddIntAttribute(QStringLiteral("Count"), 3);
    layer->AddElement(QStringLiteral("Presenters"), new OrbXML_Element);
    auto *pen = new OrbXML_Element;
    pen->AddBoolAttribute(QStringLiteral("On"), true);
    layer->AddElement(QStringLiteral("Pen"), pen);
    // Text is trimmed as well and written at column zero, whatever the depth of its element; only
    // tags are indented, one space a level.
    layer->AddText(QStringLiteral("  free text "));
    auto *root = new OrbXML_Element;
    root->AddElement(QStringLiteral("Layer"), layer);
    // The document's root is a nameless container: it is not written itself, and its children
    // become the outermost tags.
    doc.Root()->AddElement(QStringLiteral("TOrb"), root);
    EXPECT_EQ(doc.AsText(), QStringLiteral("<TOrb>\r\n"
                                           " <Layer Name=\"Coast\" Count=\"3\">\r\n"
                                           "  <Presenters />\r\n"
                                           "  <Pen On=\"T\" />\r\n"
                                           "free text\r\n"
                                           " </Layer>\r\n"
                                           "</TOrb>\r\n"));

    OrbXML_Document back;
    back.Parse(doc.AsText());
    EXPECT_EQ(back.AsText(), doc.AsText());
}

TEST(EnvironmentXml, ParsesSpreadLinesAndFindsAttributesWithoutCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("env.xml"));
    {
        // The inner scope closes the file, which flushes it, before LoadFromFile opens it by path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<TOrb Scale=\"2.5\"\r\n Flag=\"T\" Bad=\"x1\">\r\n<Projection \nClass=\"TMercatorPrj\"/>"
                "<Projection Class=\"B\" /></TOrb>");
    }
    OrbXML_Document doc;
    ASSERT_TRUE(doc.LoadFromFile(path));
    const OrbXML_Element *orb = OrbXML_Element::FindElement(doc.Root(), QStringLiteral("TOrb"), 0);
    ASSERT_NE(orb, nullptr);
    // Element names are matched by case, unlike the attribute names below.
    EXPECT_EQ(OrbXML_Element::FindElement(doc.Root(), QStringLiteral("torb"), 0), nullptr);
    EXPECT_DOUBLE_EQ(double(OrbXML_Element::GetFloatAttribute(orb, QStringLiteral("SCALE"), 0)), 2.5);
    EXPECT_DOUBLE_EQ(double(OrbXML_Element::GetFloatAttribute(orb, QStringLiteral("None"), 7)), 7.0);
    EXPECT_TRUE(OrbXML_Element::GetBoolAttribute(orb, QStringLiteral("flag"), false));
    // A boolean text that is not recognised, here x1, gives the caller's default, whereas the
    // integer getter below raises on the same text. A missing attribute gives the default for
    // numbers.
    EXPECT_TRUE(OrbXML_Element::GetBoolAttribute(orb, QStringLiteral("Bad"), true));
    EXPECT_EQ(OrbXML_Element::GetIntAttribute(orb, QStringLiteral("Missing"), 42), 42);
    EXPECT_THROW(OrbXML_Element::GetIntAttribute(orb, QStringLiteral("Bad"), 0), EOrbException);
    // The last argument counts from zero among the children of that name, so 1 picks the second
    // Projection.
    const OrbXML_Element *second = OrbXML_Element::FindElement(orb, QStringLiteral("Projection"), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(OrbXML_Element::GetAttribute(second, QStringLiteral("Class"), QString()), QStringLiteral("B"));
    const OrbXML_Element *first = OrbXML_Element::FindElement(orb, QStringLiteral("Projection"), 0);
    EXPECT_EQ(OrbXML_Element::GetAttribute(first, QStringLiteral("Class"), QString()), QStringLiteral("TMercatorPrj"));
    // The single line is the Class attribute, since Lines holds attributes along with children. A
    // count of 2 would mean the next Projection had been nested inside this one.
    EXPECT_EQ(first->Lines().size(), 1u); // a self-closed tag takes no children

    OrbXML_Document missing;
    // A missing file is reported by the return value, not by an exception, and leaves an empty
    // root that can still be used.
    EXPECT_FALSE(missing.LoadFromFile(dir.filePath(QStringLiteral("none.xml"))));
    EXPECT_TRUE(missing.Root()->Lines().empty());
}

TEST(EnvironmentXml, TruncatedTextKeepsWhatWasRead)
{
    OrbXML_Document doc;
    // The text ends inside a quoted value with three tags open. Each open element must already
    // hang on its parent, or the lookups below would find nothing.
    doc.Parse(QStringLiteral("<TOrb A=\"1\"><Layer B=\"2\"><Pen C=\"3"));
    const OrbXML_Element *orb = OrbXML_Element::FindElement(doc.Root(), QStringLiteral("TOrb"), 0);
    ASSERT_NE(orb, nullptr);
    const OrbXML_Element *layer = OrbXML_Element::FindElement(orb, QStringLiteral("Layer"), 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(OrbXML_Element::GetAttribute(layer, QStringLiteral("b"), QString()), QStringLiteral("2"));
    EXPECT_NE(OrbXML_Element::FindElement(layer, QStringLiteral("Pen"), 0), nullptr);
}

TEST(Streams, MinutesBeyondTheGlobeWrapLikeTheStoredRecords)
{
    // 30,000 minutes are 2,700,000,000 units: past 32 bits, they wrap rather than overflow.
    TOrbStreamWriter w;
    // The minutes are written as bare 16-bit words, longitude first, because 2,700,000,000 units
    // would not fit the 32-bit fields of a point.
    w.WriteSmallInt(30000);
    w.WriteSmallInt(-30000);
    TOrbMemoryStream s(w.Bytes());
    TOrbStreamReader r(&s);
    // The longitude is then taken round the globe like any other.
    const int32_t wrapped = int32_t(2700000000ll - 4294967296ll);
    // The longitude wraps to -1594967296, then gains a full circle of 1944000000 to give
    // 349032704. The latitude wraps to 1594967296 and stays there, as it is not taken round the
    // globe.
    EXPECT_EQ(r.ReadPoint(false, true), (TOrbPoint{WrapLongitude(wrapped), int32_t(-2700000000ll + 4294967296ll), 0}));
}
