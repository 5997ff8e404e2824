// Shape files and attribute tables for the program's own code (zone map, coverage-area and
// time-zone lookups, city list) over shapelib, with lookups of attributes by field name.
#pragma once

#include "uExceptions.h"

#include <QString>
#include <shapefil.h>
#include <vector>

KX_EXCEPTION(eShpError, Exception)
// The class library's conversion error: a text that is no number.
KX_EXCEPTION(EConvertError, Exception)

struct DBFFldDef {
    QString Name;
    int Type = FTInvalid; // shapelib's DBFFieldType: 0 text, 1 integer, 2 floating point
    int Width = 0;
    int Decimals = 0;
};
using aDBFFldDef = std::vector<DBFFldDef>;

// An attribute table open for reading, closed with the object. Companion files are found in
// any letter case; texts are Windows-1252.
class TDbfTable {
public:
    explicit TDbfTable(const QString &hostPath); // raises eShpError when it cannot be opened
    ~TDbfTable();
    TDbfTable(const TDbfTable &) = delete;
    TDbfTable &operator=(const TDbfTable &) = delete;
    DBFHandle Handle() const { return handle; }
    const aDBFFldDef &Fields() const { return fields; }
    int RecordCount() const { return DBFGetRecordCount(handle); }

private:
    DBFHandle handle = nullptr;
    aDBFFldDef fields;
};

// A new shape object with the same type, ID, parts and vertices.
SHPObject *CloneShape(const SHPObject &shape);
// A two-vertex shape spanning the file's bounds; its type is the file's shape type and its
// ID the file's entity count.
SHPObject *ShapeFileBounds(SHPHandle file);

int ReadDbfFieldDefs(DBFHandle table, aDBFFldDef &fields);
int FindDbfField(const aDBFFldDef &fields, const QString &name);
// Records count from 0. A missing field raises unless missingAllowed, then 0 or empty.
int DbfReadIntegerNamed(DBFHandle table, const aDBFFldDef &fields, int record, bool missingAllowed, const QString &name);
double DbfReadFloatNamed(DBFHandle table, const aDBFFldDef &fields, int record, bool missingAllowed, const QString &name);
void DbfReadStringNamed(DBFHandle table, const aDBFFldDef &fields, int record, QString &text, bool missingAllowed,
                        const QString &name);
