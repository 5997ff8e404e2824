// Natural Earth shape files turned into globe objects through shapelib: one object per
// record, one chain per part, titled with the record's name.

#include "naturalearth.h"

#include <QFileInfo>
#include <shapefil.h>

// Loads shape files into globe layers. OrbAddNaturalEarth builds the two file paths and calls
// OrbAddShapeLayer for each, which opens the geometry and the optional attribute table, chooses a
// point or polygon presenter by the file's shape type, and copies record after record into the
// layer's object source. The shapelib handles live only inside that call, while the layer is
// returned.
QString OrbNaturalEarthFile(const char *name) { return QStringLiteral(KX_NATURALEARTH_DIR "/") + QLatin1String(name); }

TOrbLayer *OrbAddShapeLayer(TOrb4 &globe, const QString &shpFile, uint32_t fill, uint32_t line)
{
    // Cuts off a four-character extension such as ".shp", because the geometry and the attribute
    // table are both opened from the same base name.
    const QByteArray base = shpFile.left(shpFile.size() - 4).toLocal8Bit();
    SHPHandle shp = SHPOpen(base.constData(), "rb");
    if (!shp)
        return nullptr;
    // The table may be absent; the objects then get no title.
    DBFHandle dbf = DBFOpen(base.constData(), "rb");
    const int nameField = dbf ? DBFGetFieldIndex(dbf, "name") : -1;
    // The code page file names the DBF's encoding.
    const bool latin1 = dbf && DBFGetCodePage(dbf) && QByteArray(DBFGetCodePage(dbf)).contains("8859-1");
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    auto *layer = new TOrbLayer(&globe);
    TOrbObjectSource *source = layer->GetObjectSource();
    source->Name = QFileInfo(shpFile).baseName();
    const bool points = type == SHPT_POINT || type == SHPT_MULTIPOINT;
    if (points) {
        // The 1 given to either presenter is the number each object carries as PresenterID, so the
        // two must change together.
        auto *p = new TPointPresenter(&globe, 1);
        p->PointType = TPointPresenterType::ppSquare;
        p->SetPointSize(5);
        p->PointBrush().SetBrushColor(fill);
        p->PointPen().SetPenColor(line);
        p->TitleAlignment = TTitleAlignment::taRight;
        p->TitleOffset = 4;
        p->TitleFont().SetFontColor(0xFFFFFF);
        p->TitleFont().SetFontSize(11);
        layer->Presenters().Add(p);
    } else {
        auto *p = new TPolygonPresenter(&globe, 1);
        p->PolyBrush().SetBrushColor(fill);
        p->PolyPen().SetPenColor(line);
        layer->Presenters().Add(p);
    }
    for (int i = 0; i < count; ++i) {
        SHPObject *o = SHPReadObject(shp, i);
        // An unreadable record is skipped, but numbering follows the record index, so record 4
        // still gets ID 5.
        if (!o)
            continue;
        auto *obj = TOrbObject::CreateIn<TGeoDataObject>(source);
        obj->PresenterID = 1;
        if (nameField >= 0)
            obj->Title = latin1 ? QString::fromLatin1(DBFReadStringAttribute(dbf, i, nameField)) : QString::fromUtf8(DBFReadStringAttribute(dbf, i, nameField));
        obj->ID = i + 1;
        // Point records have no parts and count as one covering all vertices. With 100 vertices
        // and parts starting at 0 and 60, the ranges are 0 to 59 and 60 to 99.
        const int parts = std::max(o->nParts, 1);
        for (int part = 0; part < parts; ++part) {
            const int from = o->nParts ? o->panPartStart[part] : 0;
            const int to = part + 1 < o->nParts ? o->panPartStart[part + 1] : o->nVertices;
            TPointStore &chain = *obj->Chains().GetChain(part);
            // Shape rings repeat their first point at the end; the globe closes them itself.
            const int last = !points && to - from > 1 && o->padfX[from] == o->padfX[to - 1] && o->padfY[from] == o->padfY[to - 1] ? to - 1 : to;
            for (int k = from; k < last; ++k)
                chain.Add(DegreesToPoint(o->padfX[k], o->padfY[k]));
        }
        obj->SetClosed(!points);
        obj->Changed();
        // Frees the vertex arrays, so it must follow the copying.
        SHPDestroyObject(o);
    }
    if (dbf)
        DBFClose(dbf);
    SHPClose(shp);
    source->Open();
    return layer;
}

// If the first layer fails the second is not tried; if only the second fails, the first layer is
// not removed.
bool OrbAddNaturalEarth(TOrb4 &globe)
{
    return OrbAddShapeLayer(globe, OrbNaturalEarthFile("naturalearth_lowres.shp"), 0x3C8C3C, 0x1E461E) &&
           OrbAddShapeLayer(globe, OrbNaturalEarthFile("naturalearth_cities.shp"), 0x00C0FF, 0x000000);
}
