// Attribute lookups by field name: tables made with shapelib's own dbfcreate and dbfadd, a
// logical field added through the library, and the two shape helpers of the zone map.
#include "SHPWrapper.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads attribute tables by field name and record number, and checks two shape helpers on a small
// polygon file, all in temporary folders. The fixture has two command line programs build a table
// of two records, opens it, and its tests pass the table's handle and field list together to the
// named readers. The remaining tests write their own files through the library and close them
// before reading them back.
class ShpWrapper : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // name, integer, floating and text fields; the text column holds numbers and a word
        run("dbfcreate", {"cities", "-s", "NAME", "20", "-n", "Pop", "9", "0", "-n", "Val", "10", "2", "-s", "Num", "8"});
        run("dbfadd", {"cities.dbf", "Paris", "2000000", "3.9", "42"});
        run("dbfadd", {"cities.dbf", "Lyon", "-5", "-3.9", "x1"});
        table = std::make_unique<TDbfTable>(dir.filePath("cities.dbf"));
    }
    // Runs in the temporary folder, so the table's bare file name resolves there. A program that
    // cannot be started fails the wait, and a refused argument shows in the exit code together
    // with its error text.
    void run(const char *program, const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QString::fromLatin1(program), args);
        ASSERT_TRUE(p.waitForFinished()) << program;
        ASSERT_EQ(p.exitCode(), 0) << program << p.readAllStandardError().toStdString();
    }
    // Declared before the table, so it is destroyed after it: the folder is removed only once the
    // table object is gone.
    QTemporaryDir dir;
    std::unique_ptr<TDbfTable> table;
};

TEST_F(ShpWrapper, FieldsAreFoundWithoutRegardToCase)
{
    const aDBFFldDef &f = table->Fields();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(FindDbfField(f, "name"), 0);
    EXPECT_EQ(FindDbfField(f, "POP"), 1);
    EXPECT_EQ(f[1].Type, FTInteger);
    EXPECT_EQ(f[2].Type, FTDouble);
    EXPECT_EQ(f[2].Decimals, 2);
    // An empty name is looked up like an unknown one and gives -1, as does a field list with no
    // entries.
    EXPECT_EQ(FindDbfField(f, ""), -1);
    EXPECT_EQ(FindDbfField(f, "missing"), -1);
    EXPECT_EQ(FindDbfField({}, "NAME"), -1);
}

// Each reader takes every field type the way the table stores it.
TEST_F(ShpWrapper, ReadsConvertByTheFieldsType)
{
    const DBFHandle h = table->Handle();
    const aDBFFldDef &f = table->Fields();
    struct Case {
        int record;
        const char *field;
        int asInteger;
        double asFloat;
        const char *asText;
    } cases[] = {
        {0, "Pop", 2000000, 2000000.0, "2000000"},
        {0, "Val", 3, 3.9, "3.9"},   // truncated towards zero
        {1, "Val", -3, -3.9, "-3.9"},
        {1, "Pop", -5, -5.0, "-5"},
        {0, "Num", 42, 42.0, "42"}, // a text that holds a number converts
    };
    // The column has two decimals, yet 3.9 is expected as "3.9" without a padding zero: a number's
    // text is made from its value.
    for (const Case &c : cases) {
        EXPECT_EQ(DbfReadIntegerNamed(h, f, c.record, false, c.field), c.asInteger) << c.field << c.record;
        EXPECT_DOUBLE_EQ(DbfReadFloatNamed(h, f, c.record, false, c.field), c.asFloat) << c.field << c.record;
        QString text;
        DbfReadStringNamed(h, f, c.record, text, false, c.field);
        EXPECT_EQ(text, c.asText) << c.field << c.record;
    }
    EXPECT_THROW(DbfReadIntegerNamed(h, f, 1, false, "Num"), EConvertError); // "x1"
    EXPECT_THROW(DbfReadFloatNamed(h, f, 1, false, "NAME"), EConvertError);
    // Records count from 0, so with two records in the table, 2 is the first number out of range.
    EXPECT_THROW(DbfReadIntegerNamed(h, f, 2, false, "Pop"), eShpError); // past the last record
}

TEST_F(ShpWrapper, MissingFieldsRaiseUnlessAllowed)
{
    const DBFHandle h = table->Handle();
    const aDBFFldDef &f = table->Fields();
    EXPECT_EQ(DbfReadIntegerNamed(h, f, 0, true, "StateId"), 0);
    EXPECT_EQ(DbfReadFloatNamed(h, f, 0, true, "Lat"), 0.0);
    // Starts non-empty to show that a permitted missing field clears the caller's text instead of
    // leaving it alone.
    QString text = "stale";
    DbfReadStringNamed(h, f, 0, text, true, "DESCUK");
    EXPECT_EQ(text, "");
    // Caught by hand because the message is compared too; EXPECT_THROW would check the type alone.
    try {
        DbfReadIntegerNamed(h, f, 0, false, "StateId");
        FAIL() << "no exception";
    } catch (const eShpError &e) {
        EXPECT_EQ(e.Message, "DBFRead..Named has no field <StateId>");
    }
}

TEST(ShpWrapperTypes, TextsAreWindows1252AndLogicalFieldsAreRefused)
{
    QTemporaryDir dir;
    const QByteArray path = QDir(dir.path()).filePath("flags.dbf").toLocal8Bit();
    DBFHandle out = DBFCreate(path.constData());
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(DBFAddField(out, "ISONCD", FTLogical, 1, 0), 0);
    ASSERT_EQ(DBFAddField(out, "DESCUK", FTString, 20, 0), 1);
    // Writing to record 0 of a table with no records appends that record; the next write fills its
    // second field.
    DBFWriteLogicalAttribute(out, 0, 0, 'T');
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this text
    // tells the two decodings apart; 0xFC is ü in both.
    DBFWriteStringAttribute(out, 0, 1, "\x80 Z\xfcrich");
    DBFClose(out);
    TDbfTable table(QString::fromLocal8Bit(path));
    QString text;
    DbfReadStringNamed(table.Handle(), table.Fields(), 0, text, false, "DescUK");
    EXPECT_EQ(text, QString::fromUtf8("\u20ac Z\u00fcrich"));
    try {
        DbfReadIntegerNamed(table.Handle(), table.Fields(), 0, false, "isoncd");
        FAIL() << "no exception";
    } catch (const eShpError &e) {
        // The message spells the field as the table does, not in the lower case it was asked for.
        EXPECT_EQ(e.Message, QString("DBFRead..Named <ISONCD>(0) Type=%1").arg(int(FTLogical)));
    }
    EXPECT_THROW(TDbfTable(QString::fromLocal8Bit(path) + ".none"), eShpError);
}

TEST(ShpWrapperShapes, BoundsAndCloneKeepTheShape)
{
    QTemporaryDir dir;
    const QByteArray base = QDir(dir.path()).filePath("zones").toLocal8Bit();
    SHPHandle out = SHPCreate(base.constData(), SHPT_POLYGON);
    double x[] = {5, 15, 15, 5, 5}, y[] = {40, 40, 50, 50, 40};
    SHPObject *square = SHPCreateSimpleObject(SHPT_POLYGON, 5, x, y, nullptr);
    // Shape number -1 appends, so the square becomes entity 0 and the triangle entity 1.
    SHPWriteObject(out, -1, square);
    double x2[] = {-10, 0, 0, -10}, y2[] = {-5, -5, 0, -5};
    SHPObject *triangle = SHPCreateSimpleObject(SHPT_POLYGON, 4, x2, y2, nullptr);
    SHPWriteObject(out, -1, triangle);
    SHPClose(out);

    SHPHandle in = SHPOpen(base.constData(), "rb");
    ASSERT_NE(in, nullptr);
    // The bounds join both shapes: the minimums -10 and -5 come from the triangle, the maximums 15
    // and 50 from the square.
    SHPObject *bounds = ShapeFileBounds(in);
    EXPECT_EQ(bounds->nSHPType, SHPT_POLYGON);
    EXPECT_EQ(bounds->nShapeId, 2); // the entity count
    EXPECT_EQ(bounds->dfXMin, -10);
    EXPECT_EQ(bounds->dfYMin, -5);
    EXPECT_EQ(bounds->dfXMax, 15);
    EXPECT_EQ(bounds->dfYMax, 50);
    SHPObject *first = SHPReadObject(in, 0);
    SHPObject *copy = CloneShape(*first);
    EXPECT_EQ(copy->nVertices, first->nVertices);
    EXPECT_EQ(copy->nShapeId, first->nShapeId);
    EXPECT_EQ(copy->padfY[2], 50);
    EXPECT_NE(copy->padfX, first->padfX); // its own vertices
    // Every object is released separately, so a clone sharing its vertex arrays with the source
    // would have them freed twice here.
    for (SHPObject *o : {bounds, first, copy, square, triangle})
        SHPDestroyObject(o);
    SHPClose(in);
}

} // namespace
