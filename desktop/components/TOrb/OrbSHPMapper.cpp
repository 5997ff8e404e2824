// The shape-file reader over shapelib: header checks, the index from the index file, objects
// from records (damaged and unsupported records become empty hidden objects, so records and
// attribute rows stay paired), titles and IDs from the attribute table, and its cache tail.

#include "OrbSHPMapper.h"
#include "OrbConsts.h"
#include "OrbDBFReader.h"
#include "OrbMMStream.h"
#include "OrbMetaData.h"
#include "OrbStreams.h"
#include "OrbXML.h"
#include "winpath.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

uint32_t Big32(const QByteArray &d, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(d.constData()) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t Little32(const QByteArray &d, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(d.constData()) + at;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The plane kind of a shape type: Z and M variants read as their plane kinds; 0 for kinds
// that give no geometry (the null shape, MultiPatch, unknown numbers).
int PlaneKind(int type)
{
    switch (type) {
    case SHPT_POINT: case SHPT_POINTZ: case SHPT_POINTM: return SHPT_POINT;
    case SHPT_ARC: case SHPT_ARCZ: case SHPT_ARCM: return SHPT_ARC;
    case SHPT_POLYGON: case SHPT_POLYGONZ: case SHPT_POLYGONM: return SHPT_POLYGON;
    case SHPT_MULTIPOINT: case SHPT_MULTIPOINTZ: case SHPT_MULTIPOINTM: return SHPT_MULTIPOINT;
    default: return 0;
    }
}

// Part starts must begin at 0, never go back and stay within the points.
bool PartsInOrder(const int *starts, int parts, int points)
{
    if (parts < 0 || points < 0)
        return false;
    for (int k = 0; k < parts; ++k)
        if (starts[k] < 0 || starts[k] > points || (k == 0 && starts[k] != 0) || (k > 0 && starts[k] < starts[k - 1]))
            return false;
    return true;
}

double LittleDouble(const uchar *p)
{
    uint64_t bits = 0;
    for (int k = 7; k >= 0; --k)
        bits = bits << 8 | p[k];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// shapelib refuses a polyline or polygon with an empty part (two equal part starts), which
// other writers produce; such a record is read here from the mapped view, every count
// checked against the record's length first.
SHPObject *ReadPolyWithEmptyParts(const TMemoryMapStream &view, const SHPHandle shp, int32_t i)
{
    const qint64 offset = shp->panRecOffset[i], size = shp->panRecSize[i];
    if (offset + 8 + size > view.Size() || size < 44)
        return nullptr;
    const uchar *rec = view.Memory() + offset + 8;
    const int type = int32_t(Little32(view.Data, int(offset + 8)));
    if (PlaneKind(type) != SHPT_ARC && PlaneKind(type) != SHPT_POLYGON)
        return nullptr;
    const int32_t parts = int32_t(Little32(view.Data, int(offset + 8 + 36))), points = int32_t(Little32(view.Data, int(offset + 8 + 40)));
    if (parts < 0 || points < 0 || 44 + 4 * int64_t(parts) + 16 * int64_t(points) > size)
        return nullptr;
    std::vector<int> starts(static_cast<size_t>(parts));
    for (int32_t k = 0; k < parts; ++k)
        starts[size_t(k)] = int32_t(Little32(view.Data, int(offset + 8 + 44 + 4 * k)));
    // Checked before shapelib sees them: it would quietly move a first start to 0.
    if (!PartsInOrder(starts.data(), parts, points))
        return nullptr;
    std::vector<double> x(static_cast<size_t>(points)), y(static_cast<size_t>(points));
    const uchar *xy = rec + 44 + 4 * parts;
    for (int32_t v = 0; v < points; ++v) {
        x[size_t(v)] = LittleDouble(xy + 16 * v);
        y[size_t(v)] = LittleDouble(xy + 16 * v + 8);
    }
    return SHPCreateObject(PlaneKind(type), i, parts, starts.data(), nullptr, points, x.data(), y.data(), nullptr, nullptr);
}

} // namespace

TOrbSHPReader::TOrbSHPReader(TOrbBase *globe) : TOrbFileReader(globe) {}

TOrbSHPReader::~TOrbSHPReader()
{
    SetActive(false);
    CloseFiles();
}

void TOrbSHPReader::SetTitleColumn(int32_t column)
{
    if (column == FTitleColumn)
        return;
    FTitleColumn = column;
    ReleaseCachedObjects();
}

void TOrbSHPReader::LoadEnvironment(const OrbXML_Element *e)
{
    if (!e)
        return;
    LongXDivisor = double(OrbXML_Element::GetFloatAttribute(e, QStringLiteral("LongXDivisor"), LongXDivisor));
    LatYDivisor = double(OrbXML_Element::GetFloatAttribute(e, QStringLiteral("LatYDivisor"), LatYDivisor));
    LongXShift = double(OrbXML_Element::GetFloatAttribute(e, QStringLiteral("LongXShift"), LongXShift));
    LatYShift = double(OrbXML_Element::GetFloatAttribute(e, QStringLiteral("LatYShift"), LatYShift));
    SetTitleColumn(int32_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("TitleColumn"), FTitleColumn)));
    TOrbFileReader::LoadEnvironment(e);
}

OrbXML_Element *TOrbSHPReader::SaveEnvironment()
{
    OrbXML_Element *e = TOrbFileReader::SaveEnvironment();
    e->AddFloatAttribute(QStringLiteral("LongXDivisor"), LongXDivisor);
    e->AddFloatAttribute(QStringLiteral("LatYDivisor"), LatYDivisor);
    e->AddFloatAttribute(QStringLiteral("LongXShift"), LongXShift);
    e->AddFloatAttribute(QStringLiteral("LatYShift"), LatYShift);
    e->AddIntAttribute(QStringLiteral("TitleColumn"), FTitleColumn);
    return e;
}

bool TOrbSHPReader::ReadHeader(TOrbMemoryStream &stream)
{
    if (stream.Size() < 100 || Big32(stream.Data, 0) != 9994)
        throw EOrbException(OrbText::InvalidSHPFile() + FileName());
    FIndex.clear();
    if (Little32(stream.Data, 28) != 1000)
        throw EOrbException(OrbText::InvalidSHPVersion() + FileName());
    stream.Position = 100;
    return true;
}

bool TOrbSHPReader::IndexNextObject(TOrbMemoryStream &, int32_t index)
{
    if (!FSHP || index < 0 || index >= FSHP->nRecords)
        return false;
    if (size_t(index) >= FIndex.size())
        FIndex.resize(size_t(index) + 128);
    FIndex[size_t(index)] = {int32_t(FSHP->panRecOffset[index]), FDBF ? index + 1 : 0};
    return true;
}

TOrbObject *TOrbSHPReader::GetObject(int32_t i)
{
    FMadeEmpty = false;
    TOrbObject *o = TOrbFileReader::GetObject(i);
    // Made from a record that cannot be shown: kept, so that the rows stay paired, but hidden.
    if (FMadeEmpty)
        o->State |= osHidden;
    FMadeEmpty = false;
    return o;
}

bool TOrbSHPReader::Fill(TGeoDataObject &o, const SHPObject *s, int32_t i) const
{
    const int kind = s ? PlaneKind(s->nSHPType) : 0;
    if (!kind)
        return false;
    if (!PartsInOrder(s->panPartStart, s->nParts, s->nVertices)) {
        qWarning("%s: record %d has parts out of order", qPrintable(FileName()), i + 1);
        return false;
    }
    std::vector<TOrbPoint> points(size_t(s->nVertices));
    for (int v = 0; v < s->nVertices; ++v) {
        const Extended x = Extended(s->padfX[v]) / LongXDivisor + LongXShift, y = Extended(s->padfY[v]) / LatYDivisor + LatYShift;
        // Beyond this the unit conversion has no integer to give.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e15L || std::fabs(y) > 1e15L) {
            qWarning("%s: record %d has a coordinate out of range", qPrintable(FileName()), i + 1);
            return false;
        }
        points[size_t(v)] = DegreesToPoint(x, y);
    }
    TChainStore &chains = o.Chains();
    chains.SetCount(0);
    if (kind == SHPT_POINT) {
        if (points.empty())
            return false;
        o.SetCentroid(points[0]);
        return true;
    }
    if (kind == SHPT_MULTIPOINT) {
        for (const TOrbPoint &p : points)
            chains.GetChain(0)->Add(p);
        return true;
    }
    // Empty parts give no chain.
    int32_t chain = 0;
    for (int k = 0; k < s->nParts; ++k) {
        const int from = s->panPartStart[k], to = k + 1 < s->nParts ? s->panPartStart[k + 1] : s->nVertices;
        if (from == to)
            continue;
        TPointStore *c = chains.GetChain(chain++);
        c->SetCount(to - from);
        for (int v = from; v < to; ++v)
            c->SetPoint(v - from, points[size_t(v)]);
    }
    o.SetClosed(kind == SHPT_POLYGON);
    return true;
}

TOrbObject *TOrbSHPReader::ReadObject(int32_t i, bool)
{
    if (i < 0 || size_t(i) >= FIndex.size())
        throw EOrbException(OrbText::InvalidIndex().arg(QStringLiteral("TOrbSHPReader.ReadObject")).arg(i));
    int32_t record = FIndex[size_t(i)].Record;
    // Indexed while the table was missing: the rows pair with the records in order.
    if (FDBF && record == 0)
        record = i + 1;
    if (FDBF)
        FDBF->GotoRecord(record);
    auto *o = new TGeoDataObject;
    SHPObject *s = nullptr;
    if (FSHP && i < FSHP->nRecords) {
        s = SHPReadObject(FSHP, i);
        if (!s)
            s = ReadPolyWithEmptyParts(*FStream, FSHP, i);
    }
    if (!s)
        qWarning("%s: record %d cannot be read", qPrintable(FileName()), i + 1);
    const bool filled = Fill(*o, s, i);
    if (s)
        SHPDestroyObject(s);
    if (!filled) {
        o->Chains().SetCount(0);
        FMadeEmpty = true;
    }
    if (FDBF) {
        o->Title = FTitleColumn == -1 ? OrbText::NewObject() : FDBF->GetField(FTitleColumn);
        o->ID = record;
    }
    return o;
}

namespace {

int32_t BigEndian32(const char *p)
{
    return int32_t(uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 | uint32_t(uint8_t(p[2])) << 8 | uint8_t(p[3]));
}

void PutBigEndian32(QByteArray &bytes, qsizetype at, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char(uint32_t(v) >> (24 - 8 * k));
}

// The index of a shape file, made from its own records: the header, then offset and length
// (16-bit words, big-endian) of each record, up to the first one that runs past the end.
QByteArray IndexOfRecords(const QByteArray &shp)
{
    constexpr qsizetype header = 100;
    if (shp.size() < header)
        return {};
    QByteArray index = shp.left(header);
    for (qsizetype at = header; at + 8 <= shp.size();) {
        const int32_t words = BigEndian32(shp.constData() + at + 4);
        if (words < 0 || at + 8 + qsizetype(words) * 2 > shp.size())
            break;
        const qsizetype entry = index.size();
        index.resize(entry + 8);
        PutBigEndian32(index, entry, int32_t(at / 2));
        PutBigEndian32(index, entry + 4, words);
        at += 8 + qsizetype(words) * 2;
    }
    PutBigEndian32(index, 24, int32_t(index.size() / 2));
    return index;
}

// Opens the companions as usual; a missing index is built from the records into a temporary
// file, so that a .shp alone can be read.
SAFile OpenBuildingIndex(const char *filename, const char *access)
{
    SAHooks plain;
    OrbShapeHooks(&plain);
    if (SAFile f = plain.FOpen(filename, access))
        return f;
    const QString name = QString::fromLocal8Bit(filename);
    if (!name.endsWith(QLatin1String(".shx"), Qt::CaseInsensitive) || access[0] != 'r')
        return nullptr;
    QFile shp(QString::fromStdString(winpath::resolve(QFileInfo(name).path().toStdString(),
                                                      (QFileInfo(name).completeBaseName() + QStringLiteral(".shp")).toStdString())));
    if (!shp.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray index = IndexOfRecords(shp.readAll());
    FILE *t = index.isEmpty() ? nullptr : std::tmpfile();
    if (!t)
        return nullptr;
    if (std::fwrite(index.constData(), 1, size_t(index.size()), t) != size_t(index.size())) {
        std::fclose(t);
        return nullptr;
    }
    std::rewind(t);
    return reinterpret_cast<SAFile>(t);
}

} // namespace

bool TOrbSHPReader::InternalOpen()
{
    if (!QFileInfo(FileName()).isFile())
        return false;
    Name = QFileInfo(FileName()).fileName();
    try {
        FStream = std::make_unique<TMemoryMapStream>(FileName());
        ReadHeader(*FStream);
        SAHooks hooks;
        OrbShapeHooks(&hooks);
        hooks.FOpen = OpenBuildingIndex;
        FSHP = SHPOpenLL(QFile::encodeName(FileName()).constData(), "rb", &hooks);
        if (!FSHP)
            throw EOrbException(OrbText::InvalidSHPFile() + FileName());
        const QFileInfo fi(FileName());
        const QString dbf = QString::fromStdString(
            winpath::resolve(fi.path().toStdString(), (fi.completeBaseName() + QStringLiteral(".DBF")).toStdString()));
        if (QFileInfo(dbf).isFile())
            FDBF = std::make_unique<TOrbDBFReader>(dbf);
        if (!LoadCache()) {
            MapStream(*FStream);
            SaveMetaData();
        }
    } catch (...) {
        SetCount(0);
        CloseFiles();
        throw;
    }
    return TOrbFileReader::InternalOpen();
}

void TOrbSHPReader::CloseFiles()
{
    FIndex.clear();
    FDBF.reset();
    if (FSHP)
        SHPClose(FSHP);
    FSHP = nullptr;
    FStream.reset();
}

bool TOrbSHPReader::InternalClose()
{
    SetCount(0);
    CloseFiles();
    return TOrbFileReader::InternalClose();
}

void TOrbSHPReader::SaveMetaData()
{
    OrbSaveMetaData(*this, FileName(), [this](TOrbStreamWriter &w) {
        for (double v : {LongXDivisor, LatYDivisor, LongXShift, LatYShift})
            w.WriteDouble(v);
        w.WriteInteger(FTitleColumn);
        w.WriteInteger(int32_t(FIndex.size()));
        for (const TIndexEntry &e : FIndex) {
            w.WriteInteger(e.Position);
            w.WriteInteger(e.Record);
        }
    });
}

bool TOrbSHPReader::LoadCache()
{
    std::vector<TIndexEntry> index;
    const bool ok = OrbLoadMetaData(*this, FileName(), [&](TOrbStreamReader &r) {
        // A cache made with other scale values would place every object elsewhere.
        for (double v : {LongXDivisor, LatYDivisor, LongXShift, LatYShift})
            if (r.ReadDouble() != v)
                return false;
        const int32_t title = r.ReadInteger();
        const int32_t length = r.ReadInteger();
        const qint64 left = r.Stream()->Size() - r.Stream()->Position;
        if (!FSHP || Count() != FSHP->nRecords || length < Count() || int64_t(length) * 8 != left)
            return false;
        index.resize(size_t(length));
        for (int32_t i = 0; i < length; ++i) {
            index[size_t(i)].Position = r.ReadInteger();
            index[size_t(i)].Record = r.ReadInteger();
            // Each entry must be this file's record i, paired with row i + 1 or none.
            if (i < Count() && (uint32_t(index[size_t(i)].Position) != FSHP->panRecOffset[i] ||
                                (index[size_t(i)].Record != 0 && index[size_t(i)].Record != i + 1)))
                return false;
        }
        if (FTitleColumn == -1)
            FTitleColumn = title;
        return true;
    });
    if (ok)
        FIndex = std::move(index);
    return ok;
}

void RegisterFileReaderClasses() { RegisterOrbClasses<TOrbSHPReader>(); }
