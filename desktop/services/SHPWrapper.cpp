// Attribute lookups by field name over shapelib, the table handle the program's own code
// opens, and the two shape helpers of the zone map.
#include "SHPWrapper.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>
#include <optional>
#include <cstring>

namespace {

// Reads table attributes by field name and builds two kinds of shape object through shapelib.
// TDbfTable opens a table and caches its field definitions; the DbfRead functions find the column
// in such a cache, check the record number and convert by the cached type. The definitions must
// come from the same table as the handle, since index and type are taken from one and the value
// from the other. Names and texts are decoded as Windows-1252, or as Latin-1 where Qt has no such
// converter, which differs for bytes 0x80 to 0x9F.
QString fromAnsi(const char *text)
{
    QStringDecoder decode("Windows-1252");
    return decode.isValid() ? decode(QByteArrayView(text, qsizetype(std::strlen(text)))) : QString::fromLatin1(text);
}

// The field of the name, or -1 when missing is allowed; raises otherwise.
int fieldOrMissing(const aDBFFldDef &fields, bool missingAllowed, const QString &name)
{
    const int index = FindDbfField(fields, name);
    if (index < 0 && !missingAllowed)
        throw eShpError(QStringLiteral("DBFRead..Named has no field <%1>").arg(name));
    return index;
}

// Being noreturn, it can end the default branches of the type switches, where for instance logical
// fields arrive.
[[noreturn]] void wrongType(const aDBFFldDef &fields, int index)
{
    throw eShpError(QStringLiteral("DBFRead..Named <%1>(%2) Type=%3").arg(fields[size_t(index)].Name).arg(index).arg(fields[size_t(index)].Type));
}

void checkRecord(DBFHandle table, int record)
{
    // shapelib answers a record out of range with an empty value and a message on stderr
    if (record < 0 || record >= DBFGetRecordCount(table))
        throw eShpError(QStringLiteral("DBFRead..Named record %1 of %2").arg(record).arg(DBFGetRecordCount(table)));
}

} // namespace

TDbfTable::TDbfTable(const QString &hostPath)
{
    handle = DBFOpen(QFile::encodeName(hostPath).constData(), "rb");
    // A throwing constructor skips the destructor, so DBFClose never sees a null handle.
    if (!handle)
        throw eShpError(QStringLiteral("DBF <%1> cannot be opened").arg(hostPath));
    ReadDbfFieldDefs(handle, fields);
}

TDbfTable::~TDbfTable() { DBFClose(handle); }

// shapelib copies the arrays, so the clone outlives its source; the caller frees it with
// SHPDestroyObject.
SHPObject *CloneShape(const SHPObject &s)
{
    return SHPCreateObject(s.nSHPType, s.nShapeId, s.nParts, s.panPartStart, s.panPartType, s.nVertices, s.padfX, s.padfY,
                           s.padfZ, s.padfM);
}

SHPObject *ShapeFileBounds(SHPHandle file)
{
    int entities = 0, type = 0;
    double minBound[4] = {}, maxBound[4] = {};
    SHPGetInfo(file, &entities, &type, minBound, maxBound);
    double x[2] = {minBound[0], maxBound[0]}, y[2] = {minBound[1], maxBound[1]};
    // Built as a multipoint, so it has no parts even after the file's type is written over it. A
    // file of 12 polygons spanning x 0 to 10 and y 0 to 5 gives the vertices (0,0) and (10,5),
    // type 5 and ID 12.
    SHPObject *bounds = SHPCreateSimpleObject(SHPT_MULTIPOINT, 2, x, y, nullptr);
    SHPComputeExtents(bounds);
    bounds->nSHPType = type;
    bounds->nShapeId = entities;
    return bounds;
}

int ReadDbfFieldDefs(DBFHandle table, aDBFFldDef &fields)
{
    const int count = DBFGetFieldCount(table);
    // A negative count would become a huge size_t, hence the floor of 0.
    fields.assign(size_t(std::max(count, 0)), DBFFldDef{});
    for (int i = 0; i < count; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        fields[size_t(i)].Type = DBFGetFieldInfo(table, i, name, &width, &decimals);
        fields[size_t(i)].Name = fromAnsi(name);
        fields[size_t(i)].Width = width;
        fields[size_t(i)].Decimals = decimals;
    }
    return count;
}

// Letter case is ignored, the first of several equal names wins, and an empty name matches
// nothing, not even a field without a name.
int FindDbfField(const aDBFFldDef &fields, const QString &name)
{
    if (name.isEmpty())
        return -1;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

// A number of the field: texts converted, integers and floating values as stored; nullopt
// for a missing field that is allowed.
std::optional<double> readNumber(DBFHandle table, const aDBFFldDef &fields, int record, bool missingAllowed,
                                 const QString &name, const char *kind)
{
    // The field is looked up before the record is checked, so an allowed missing field gives
    // nullopt even for a record out of range.
    const int index = fieldOrMissing(fields, missingAllowed, name);
    if (index < 0)
        return std::nullopt;
    checkRecord(table, record);
    switch (fields[size_t(index)].Type) {
    case FTString: {
        bool ok = false;
        const QString text = fromAnsi(DBFReadStringAttribute(table, record, index)).trimmed();
        // An integer read of the text "12.5" raises, while a floating point field holding 12.5 is
        // passed on and cut to 12 by DbfReadIntegerNamed. Blank text raises for both kinds.
        const double value = std::strcmp(kind, "integer") == 0 ? text.toInt(&ok) : text.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)));
        return value;
    }
    case FTInteger: return DBFReadIntegerAttribute(table, record, index);
    case FTDouble: return DBFReadDoubleAttribute(table, record, index);
    default: wrongType(fields, index);
    }
}

} // namespace

int DbfReadIntegerNamed(DBFHandle table, const aDBFFldDef &fields, int record, bool missingAllowed, const QString &name)
{
    const double value = std::trunc(readNumber(table, fields, record, missingAllowed, name, "integer").value_or(0));
    // Written as a negated range test so that NaN, which fails both comparisons, raises too;
    // casting such a value to int would be undefined. Truncation comes first, so 2147483647.9
    // still passes and 2147483648 does not.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        throw EConvertError(QStringLiteral("%1 does not fit an integer").arg(value));
    return int(value);
}

double DbfReadFloatNamed(DBFHandle table, const aDBFFldDef &fields, int record, bool missingAllowed, const QString &name)
{
    return readNumber(table, fields, record, missingAllowed, name, "floating point").value_or(0);
}

void DbfReadStringNamed(DBFHandle table, const aDBFFldDef &fields, int record, QString &text, bool missingAllowed,
                        const QString &name)
{
    // Cleared first, so an allowed missing field leaves no earlier value in the caller's string.
    text.clear();
    const int index = fieldOrMissing(fields, missingAllowed, name);
    if (index < 0)
        return;
    checkRecord(table, record);
    switch (fields[size_t(index)].Type) {
    case FTString: text = fromAnsi(DBFReadStringAttribute(table, record, index)); break;
    case FTInteger: text = QString::number(DBFReadIntegerAttribute(table, record, index)); break;
    // Fifteen digits hide binary rounding: 0.30000000000000004 is written as 0.3.
    case FTDouble: text = QString::number(DBFReadDoubleAttribute(table, record, index), 'g', 15); break;
    default: wrongType(fields, index);
    }
}
