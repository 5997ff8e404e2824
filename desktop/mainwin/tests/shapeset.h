// Writes a small coverage-area shape-file set with shapelib: one rectangle per area and the
// attribute columns the main window reads (DCA, NAME, DESCUK, TIMEZONE).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <shapefil.h>
#include <vector>

struct TTestArea {
    const char *Code;
    const char *Name;
    double West, South, East, North; // degrees
    const char *TimeZone = "0";
};

// base: host path without extension; false when shapelib cannot create the files
inline bool WriteShapeSet(const QString &base, const std::vector<TTestArea> &areas)
{
    QDir().mkpath(QFileInfo(base).path());
    const QByteArray b = base.toLocal8Bit();
    SHPHandle shp = SHPCreate(b.constData(), SHPT_POLYGON);
    DBFHandle dbf = DBFCreate(b.constData());
    if (!shp || !dbf)
        return false;
    DBFAddField(dbf, "DCA", FTString, 8, 0);
    DBFAddField(dbf, "NAME", FTString, 40, 0);
    DBFAddField(dbf, "DESCUK", FTString, 40, 0);
    DBFAddField(dbf, "TIMEZONE", FTString, 8, 0);
    int record = 0;
    for (const TTestArea &a : areas) {
        double x[] = {a.West, a.West, a.East, a.East, a.West}, y[] = {a.South, a.North, a.North, a.South, a.South};
        SHPObject *o = SHPCreateSimpleObject(SHPT_POLYGON, 5, x, y, nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        DBFWriteStringAttribute(dbf, record, 0, a.Code);
        DBFWriteStringAttribute(dbf, record, 1, a.Name);
        DBFWriteStringAttribute(dbf, record, 2, a.Name);
        DBFWriteStringAttribute(dbf, record, 3, a.TimeZone);
        ++record;
    }
    SHPClose(shp);
    DBFClose(dbf);
    return true;
}
