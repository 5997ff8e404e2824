// Writes the generated map CD: per zone a road map with its chunk directory and placeholder
// files of the other kinds, the catalogue, the coverage-area and cities tables, pictures,
// a manifest, and optionally the program's own world set.
#include "mapcd.h"

#include "mapgen.h"

#include "engine/mapdata/enformat.h"
#include "platform/build.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QString>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <shapefil.h>
#include <sstream>

namespace fs = std::filesystem;

namespace mapcd {

const char *const kCategories[6] = {"Arcs", "Maps", "Polys", "POIs", "Sounds", "Topo"};

namespace {

constexpr int kPictureWidth = 800, kPictureHeight = 600;
constexpr double kPi = 3.14159265358979323846;
constexpr double kUnitsPerDegree = 100000.0; // the map files' world units

bool writeText(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// A file of a kind the generator does not write yet: its name does not end in "P", so the
// unit never loads it.
bool placeholder(const fs::path &path, const std::string &kind, size_t bytes)
{
    std::string text = "placeholder " + kind + "\n";
    while (text.size() < bytes)
        text += text;
    text.resize(bytes);
    return writeText(path, text);
}

// The extent of a road map's nodes in degrees, with a margin of a tenth.
void extentOf(const mapgen::RoadMap &m, Zone &z)
{
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const mapgen::Node &n : m.nodes) {
        x0 = std::min(x0, n.pos.x);
        y0 = std::min(y0, n.pos.y);
        x1 = std::max(x1, n.pos.x);
        y1 = std::max(y1, n.pos.y);
    }
    const double mx = (x1 - x0) / kUnitsPerDegree / 10, my = (y1 - y0) / kUnitsPerDegree / 10;
    z.west = x0 / kUnitsPerDegree - mx;
    z.east = x1 / kUnitsPerDegree + mx;
    z.south = y0 / kUnitsPerDegree - my;
    z.north = y1 / kUnitsPerDegree + my;
}

// The catalogue's projection of degrees onto the zone picture: the algorithm the zone map
// reads, with the bounds of the coverage set.
struct Projection {
    bool scale = false;
    double minLon = 0, maxLon = 0, minLat = 0, maxLat = 0;
    // LCCP
    double lat0 = 50, lat1 = 45, lat2 = 55, lon0 = 9, xScale = 9000, yScale = 9000, xOffset = 0, yOffset = 0;
    double n = 1, F = 1, rho0 = 1;
    // SCALE: the screen rectangle fitted to the geographic aspect
    double right = kPictureWidth, bottom = kPictureHeight;

    static double t(double phi)
    {
        const double v = std::tan((phi + 90) / 2 * kPi / 180);
        return v == 0 ? 1 : v;
    }
    double rho(double phi) const
    {
        const double p = std::pow(t(phi), n);
        return F / (p == 0 ? 1 : p);
    }
    void setUp()
    {
        if (scale) {
            const double lonSpan = maxLon - minLon, latSpan = maxLat - minLat;
            const double k = latSpan == 0 ? 1 : lonSpan / latSpan;
            if (k > double(kPictureWidth) / kPictureHeight)
                bottom = std::trunc(kPictureWidth / k);
            else if (k < double(kPictureWidth) / kPictureHeight)
                right = std::trunc(k * kPictureHeight);
            xScale = yScale = 3000;
            xOffset = yOffset = 0;
            // the picture's middle shows the zones' middle
            xOffset = kPictureWidth / 2.0 - x(9.25, 50.25);
            yOffset = -(kPictureHeight / 2.0 - y(9.25, 50.25));
        } else {
            const double r = kPi / 180;
            n = std::log(std::cos(lat1 * r) / std::cos(lat2 * r)) / std::log(t(lat2) / t(lat1));
            if (!std::isfinite(n) || n == 0)
                n = 1;
            F = std::cos(lat1 * r) * std::pow(t(lat1), n) / n;
            rho0 = F / std::pow(t(lat0), n);
            xOffset = yOffset = 0;
            xOffset = kPictureWidth / 2.0 - x(9.25, 50.25);
            yOffset = y(9.25, 50.25) - kPictureHeight / 2.0;
        }
    }
    double x(double lon, double lat) const
    {
        if (!scale)
            return kPictureWidth / 2.0 + xOffset + xScale * rho(lat) * std::sin(n * (lon - lon0) * kPi / 180);
        return xOffset + right / 2 + xScale / 100 * (lon - (minLon + maxLon) / 2) * right / (maxLon - minLon);
    }
    double y(double lon, double lat) const
    {
        if (!scale)
            return kPictureHeight / 2.0 - (yScale * (rho0 - rho(lat) * std::cos(n * (lon - lon0) * kPi / 180)) + yOffset);
        return ((minLat + maxLat) / 2 - lat) * bottom / (maxLat - minLat) * yScale / 100 + bottom / 2 - yOffset;
    }
    QPoint pixel(double lon, double lat) const { return QPoint(int(std::trunc(x(lon, lat))), int(std::trunc(y(lon, lat)))); }
};

QPolygon outline(const Projection &p, const Zone &z)
{
    return QPolygon({p.pixel(z.west, z.south), p.pixel(z.west, z.north), p.pixel(z.east, z.north), p.pixel(z.east, z.south)});
}

struct NaturalEarthCountry {
    std::string name, iso;
    SHPObject *shape;
};

std::vector<NaturalEarthCountry> readCountries(std::string &error)
{
    std::vector<NaturalEarthCountry> countries;
    const std::string base = std::string(KX_NATURAL_EARTH) + "/naturalearth_lowres";
    SHPHandle shp = SHPOpen(base.c_str(), "rb");
    DBFHandle dbf = DBFOpen(base.c_str(), "rb");
    if (!shp || !dbf) {
        error = "cannot read " + base;
        return countries;
    }
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    const int name = DBFGetFieldIndex(dbf, "name"), iso = DBFGetFieldIndex(dbf, "iso_a3");
    for (int i = 0; i < count; ++i)
        countries.push_back({DBFReadStringAttribute(dbf, i, name), DBFReadStringAttribute(dbf, i, iso), SHPReadObject(shp, i)});
    SHPClose(shp);
    DBFClose(dbf);
    return countries;
}

// Countries whose maps the maker sells but this CD does not carry.
bool soldElsewhere(const std::string &iso) { return iso == "ISL" || iso == "IRL" || iso == "PRT" || iso == "NOR"; }

// A country's GMT offset: the hour of its middle's longitude, or the half hour of the few
// countries that keep one.
double timeZoneOf(const std::string &iso, double longitude)
{
    static const std::map<std::string, double> halfHours = {{"IND", 5.5}, {"LKA", 5.5}, {"AFG", 4.5}, {"IRN", 3.5}, {"MMR", 6.5}};
    const auto half = halfHours.find(iso);
    return half != halfHours.end() ? half->second : double(std::lround(longitude / 15.0));
}

// The coverage set: one rectangle per catalogue area, then the countries as "N" or "Y".
bool writeCoverage(const std::string &base, const std::vector<Zone> &zones, const std::vector<NaturalEarthCountry> &countries,
                   bool world)
{
    SHPHandle shp = SHPCreate(base.c_str(), SHPT_POLYGON);
    DBFHandle dbf = DBFCreate(base.c_str());
    if (!shp || !dbf)
        return false;
    DBFAddField(dbf, "DCA", FTString, 8, 0);
    DBFAddField(dbf, "ZONE", FTInteger, 6, 0);
    DBFAddField(dbf, "NAME", FTString, 60, 0);
    DBFAddField(dbf, "DESCUK", FTString, 60, 0);
    DBFAddField(dbf, "DESCDEU", FTString, 60, 0);
    if (world)
        DBFAddField(dbf, "TIMEZONE", FTString, 8, 0);
    int record = 0;
    auto attributes = [&](const std::string &dca, int zone, const std::string &uk, const std::string &deu, double offset) {
        DBFWriteStringAttribute(dbf, record, 0, dca.c_str());
        DBFWriteIntegerAttribute(dbf, record, 1, zone);
        DBFWriteStringAttribute(dbf, record, 2, uk.c_str());
        DBFWriteStringAttribute(dbf, record, 3, uk.c_str());
        if (deu.empty())
            DBFWriteNULLAttribute(dbf, record, 4);
        else
            DBFWriteStringAttribute(dbf, record, 4, deu.c_str());
        if (world) {
            std::ostringstream zoneText;
            zoneText << offset;
            DBFWriteStringAttribute(dbf, record, 5, zoneText.str().c_str());
        }
        ++record;
    };
    for (const NaturalEarthCountry &c : countries) {
        if (!c.shape)
            continue;
        SHPWriteObject(shp, -1, c.shape);
        attributes(soldElsewhere(c.iso) ? "Y" : "N", 0, c.name, c.name, timeZoneOf(c.iso, (c.shape->dfXMin + c.shape->dfXMax) / 2));
    }
    // later records lie on top on the globe: the countries under the areas, an outer area under
    // the zones inside it, so a click in a zone finds the zone
    if (!world)
        for (bool outer : {true, false})
            for (const Zone &z : zones) {
                if (z.outer != outer)
                    continue;
                double x[] = {z.west, z.west, z.east, z.east, z.west}, y[] = {z.south, z.north, z.north, z.south, z.south};
                SHPObject *o = SHPCreateSimpleObject(SHPT_POLYGON, 5, x, y, nullptr);
                SHPWriteObject(shp, -1, o);
                SHPDestroyObject(o);
                attributes(z.code, z.id, z.nameUK, z.nameDEU, timeZoneOf("", (z.west + z.east) / 2));
            }
    SHPClose(shp);
    DBFClose(dbf);
    return true;
}

// The source table is ISO-8859-1 (its .cpg says so); when it was made, the letters that code
// page lacks became "?". The CD's table is UTF-8, with those names as they are written.
QString cityName(const char *latin1)
{
    static const std::map<QString, QString> lost = {
        {QStringLiteral("?saka"), QStringLiteral("\u014Csaka")},
        {QStringLiteral("Chi?in?u"), QStringLiteral("Chi\u0219in\u0103u")},
    };
    const QString name = QString::fromLatin1(latin1 ? latin1 : "").trimmed();
    const auto it = lost.find(name);
    return it == lost.end() ? name : it->second;
}

bool writeCities(const std::string &base, std::string &error)
{
    const std::string source = std::string(KX_NATURAL_EARTH) + "/naturalearth_cities";
    SHPHandle shp = SHPOpen(source.c_str(), "rb");
    DBFHandle in = DBFOpen(source.c_str(), "rb");
    DBFHandle out = DBFCreate(base.c_str());
    if (!shp || !in || !out) {
        error = "cannot write the cities table";
        return false;
    }
    DBFAddField(out, "Name", FTString, 40, 0);
    DBFAddField(out, "City", FTString, 20, 0);
    DBFAddField(out, "StateId", FTInteger, 4, 0);
    DBFAddField(out, "Pop_98", FTInteger, 9, 0);
    for (const char *f : {"Lat", "Lon", "ScrnLat", "ScrnLon"})
        DBFAddField(out, f, FTDouble, 12, 6);
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    const int name = DBFGetFieldIndex(in, "name");
    for (int i = 0; i < count; ++i) {
        SHPObject *o = SHPReadObject(shp, i);
        if (!o || o->nVertices < 1) {
            SHPDestroyObject(o);
            continue;
        }
        const int r = DBFGetRecordCount(out);
        DBFWriteStringAttribute(out, r, 0, cityName(DBFReadStringAttribute(in, i, name)).toUtf8().constData());
        DBFWriteStringAttribute(out, r, 1, "");
        DBFWriteIntegerAttribute(out, r, 2, 0);
        // every 40th a hamlet below 1000 inhabitants, which the city search leaves out
        DBFWriteIntegerAttribute(out, r, 3, i % 40 == 7 ? 500 : 5000 + 1000 * i);
        DBFWriteDoubleAttribute(out, r, 4, o->padfY[0]);
        DBFWriteDoubleAttribute(out, r, 5, o->padfX[0]);
        DBFWriteDoubleAttribute(out, r, 6, o->padfY[0]);
        DBFWriteDoubleAttribute(out, r, 7, o->padfX[0]);
        SHPDestroyObject(o);
    }
    SHPClose(shp);
    DBFClose(in);
    DBFClose(out);
    std::ofstream cpg(base + ".cpg", std::ios::binary);
    cpg << "UTF-8\r\n";
    if (!cpg) {
        error = "cannot write the cities table's code page";
        return false;
    }
    return true;
}

// The zone picture and each zone's overlays: the selected one green, the unselected one with
// the map's own colours where it is pure white.
bool writePictures(const fs::path &images, const Projection &p, const std::vector<Zone> &zones)
{
    fs::create_directories(images);
    QImage map(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
    map.fill(QColor(0xD8, 0xE8, 0xF8));
    QPainter painter(&map);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    for (bool outer : {true, false}) // the outer areas lie under the zones they hold
        for (const Zone &z : zones)
            if (z.outer == outer) {
                painter.setBrush(z.outer ? QColor(0xF0, 0xF0, 0xD0) : QColor(0xE0, 0xD0, 0xA0));
                painter.drawPolygon(outline(p, z));
            }
    painter.end();
    if (!map.save(QString::fromStdString((images / "zones.bmp").string()), "BMP"))
        return false;
    for (const Zone &z : zones) {
        if (!z.pictures || !z.onCD)
            continue;
        const QRect box = outline(p, z).boundingRect();
        QImage selected(box.size(), QImage::Format_RGB888), unselected(box.size(), QImage::Format_RGB888);
        selected.fill(Qt::white);
        unselected.fill(Qt::white);
        QPainter s(&selected);
        s.setBrush(z.outer ? QColor(0x90, 0xD0, 0x90) : QColor(0x20, 0xA0, 0x20));
        s.drawPolygon(outline(p, z).translated(-box.topLeft()));
        // an outer area's overlay keeps the borders of the zones it holds, so they stay clickable to the eye
        s.setBrush(Qt::NoBrush);
        for (const Zone &inner : zones)
            if (z.outer && &inner != &z)
                s.drawPolygon(outline(p, inner).translated(-box.topLeft()));
        s.end();
        QPainter u(&unselected);
        u.setBrush(Qt::NoBrush);
        u.drawPolygon(outline(p, z).translated(-box.topLeft()));
        u.end();
        if (!selected.save(QString::fromStdString((images / (z.code + "S.BMP")).string()), "BMP")
            || !unselected.save(QString::fromStdString((images / (z.code + "U.BMP")).string()), "BMP"))
            return false;
    }
    return true;
}

// The program's surface picture: the countries on the sea, longitude -180..180 and latitude
// 90..-90 across the picture, as an 8-bit picture with a full palette (what the globe reads).
bool writeSurface(const fs::path &file, const std::vector<NaturalEarthCountry> &countries)
{
    constexpr int w = 2048, h = 1024;
    const QRgb sea = qRgb(0x20, 0x50, 0x90), land = qRgb(0xB8, 0xC8, 0x90), coast = qRgb(0x70, 0x80, 0x60);
    QImage rgb(w, h, QImage::Format_RGB32);
    rgb.fill(sea);
    QPainter painter(&rgb);
    painter.setPen(QColor(coast));
    painter.setBrush(QColor(land));
    for (const NaturalEarthCountry &c : countries) {
        if (!c.shape)
            continue;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (int part = 0; part < std::max(c.shape->nParts, 1); ++part) {
            const int from = c.shape->nParts ? c.shape->panPartStart[part] : 0;
            const int to = part + 1 < c.shape->nParts ? c.shape->panPartStart[part + 1] : c.shape->nVertices;
            QPolygonF ring;
            for (int k = from; k < to; ++k)
                ring << QPointF((c.shape->padfX[k] + 180) / 360 * w, (90 - c.shape->padfY[k]) / 180 * h);
            path.addPolygon(ring);
        }
        painter.drawPath(path);
    }
    painter.end();
    QVector<QRgb> palette(256, qRgb(0, 0, 0));
    palette[0] = sea;
    palette[1] = land;
    palette[2] = coast;
    QImage indexed(w, h, QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = rgb.pixel(x, y);
            indexed.setPixel(x, y, p == land ? 1 : p == coast ? 2 : 0);
        }
    return indexed.save(QString::fromStdString(file.string()), "BMP");
}

std::string catalogue(const Options &o, const Projection &p, const std::vector<Zone> &zones)
{
    std::ostringstream ini;
    ini << "[control]\r\nPath=\\\r\nabout=Korvex generated map CD " << o.label << "\r\nprefix=map\r\n"
        << "imagefile=\\Images\\zones.bmp\r\nimagepath=\\Images\\\r\ndbffile=\\Cities\\cities.dbf\r\n"
        << "RegionShapeFile=\\Shapes\\" << o.label.substr(0, 5) << ".shp\r\n\r\n[ZoneProj]\r\n";
    if (o.scale)
        ini << "ZoneProjAlg=SCALE\r\nZoneProjAlgLCCPXScale=" << p.xScale << "\r\nZoneProjAlgLCCPYScale=" << p.yScale
            << "\r\nZoneProjAlgLCCPXOffset=" << p.xOffset << "\r\nZoneProjAlgLCCPYOffset=" << p.yOffset << "\r\n";
    else
        ini << "ZoneProjAlg=LCCP\r\nZoneProjAlgLCCPLat0=" << p.lat0 << "\r\nZoneProjAlgLCCPLat1=" << p.lat1
            << "\r\nZoneProjAlgLCCPLat2=" << p.lat2 << "\r\nZoneProjAlgLCCPLong=" << p.lon0 << "\r\nZoneProjAlgLCCPXScale="
            << p.xScale << "\r\nZoneProjAlgLCCPYScale=" << p.yScale << "\r\nZoneProjAlgLCCPXOffset=" << p.xOffset
            << "\r\nZoneProjAlgLCCPYOffset=" << p.yOffset << "\r\n";
    for (const Zone &z : zones) {
        const QPolygon poly = outline(p, z);
        const QRect box = poly.boundingRect();
        ini << "\r\n[area" << z.id << "]\r\nIsOnCD=" << (z.onCD ? 1 : 0) << "\r\npoints=";
        for (int i = 0; i < poly.size(); ++i)
            ini << (i ? "," : "") << poly[i].x() << "," << poly[i].y();
        ini << "\r\nFiles=" << z.code << "\r\nDescription.UK=" << z.nameUK << "\r\n";
        if (!z.nameDEU.empty())
            ini << "Description.DEU=" << z.nameDEU << "\r\n";
        ini << "LongDescription.UK=" << z.nameUK << " road maps\r\n";
        if (z.outer)
            ini << "MapType=OUTER\r\n";
        if (z.outerArea >= 0)
            ini << "OuterWorldArea=" << z.outerArea << "\r\n";
        ini << "OverlayX=" << box.left() << "\r\nOverlayY=" << box.top() << "\r\nSelectedImage=" << z.code
            << "S.BMP\r\nUnSelectedImage=" << z.code << "U.BMP\r\n";
    }
    return ini.str();
}

} // namespace

// The unit software of this build for Update Software on Device: the boot loader's image and
// firmware.ini, and per product the application list naming the files it copies (the
// version.ini that the firmware writes at its start, so the desktop sees the version at once).
bool writeSoftwareUpdate(const fs::path &cd)
{
    const std::string version = std::string(BUILD_VERSION_MAJOR) + "." + BUILD_VERSION_MINOR + "." + BUILD_VERSION_BUILD;
    std::string image = "VERSION " + version + "\n"; // the simulated unit takes its version from this line
    image.resize(65536, 'b');
    bool ok = writeText(cd / "firmware" / "firmware.ini",
                        "[Firmware]\r\nImageFile=bootldr.img\r\nDescription=Boot loader " + version +
                            "\r\nMajorVersion=" BUILD_VERSION_MAJOR "\r\nMinorVersion=" BUILD_VERSION_MINOR
                            "\r\nRevision=" BUILD_VERSION_BUILD "\r\n")
              && writeText(cd / "firmware" / "bootldr.img", image);
    const std::string versionIni = "[VersionInfo]\r\nName = " BUILD_MODEL "\r\nBrand = " BUILD_BRAND
                                   "\r\nVersionID = " + version + "\r\nBuildTime = " BUILD_DATE "," BUILD_TIME "\r\n";
    // the own units find their list under the product code, the partner's under its model
    for (const auto &[folder, product] : {std::pair{"WYVBin", "WYV"}, std::pair{"RDQ-71Bin", "RDQ"}}) {
        ok = ok && writeText(cd / folder / "version.ini", versionIni);
        for (const char *language : {"ENG", "DEU", "UK", "US"})
            ok = ok && writeText(cd / folder / (std::string(product) + "App_" + language + ".ini"),
                                 "[default]\r\nInstallTo=\r\nDescription=Trailon\r\nAppVersion=" + version +
                                     "\r\nMinBootVersion=" + version + "\r\n[files]\r\nCount=1\r\nFile1=version.ini\r\n");
    }
    return ok;
}

bool writeCD(const Options &o, std::vector<Zone> &zones, std::string &error)
{
    const fs::path cd(o.cd);
    struct Plan {
        int id;
        const char *code, *uk, *deu;
        int column; // the zone's road map lies this many half degrees east of 8 degrees
        bool onCD, outer;
        int outerArea;
        bool pictures;
    } plans[] = {
        {1, "NORD", "Nordmark", "Nordmark (Norden)", 0, true, false, 4, true},
        {2, "SUED", "Suedland", "S\xfc" "dland", 2, true, false, 4, true},
        {3, "OSTR", "Ostria", "", 4, true, false, 4, false}, // no German name, no pictures
        {4, "BASE", "Basemap", "Basiskarte", -1, true, true, -1, true}, // starts half a degree further west
        {5, "WEST", "Westeria", "Westerien", -3, false, false, -1, true},
    };
    zones.clear();
    for (const Plan &pl : plans) {
        Zone z;
        z.id = pl.id;
        z.code = pl.code;
        z.nameUK = pl.uk;
        z.nameDEU = pl.deu;
        z.onCD = pl.onCD;
        z.outer = pl.outer;
        z.outerArea = pl.outerArea;
        z.pictures = pl.pictures;
        mapgen::TownOptions t;
        t.x = int32_t(800000 + pl.column * 50000);
        t.y = 5000000;
        t.streetsX = pl.outer ? 15 : o.townSide;
        t.streetsY = pl.outer ? 4 : o.townSide;
        t.spacing = pl.outer ? 18000 : 1500;
        t.prefix = z.code;
        mapgen::RoadMap m = mapgen::makeTown(t);
        m.title = z.nameUK;
        m.fileName = z.code + "R01P.MAP"; // the fifth character names the kind
        if (pl.outer)
            m.flags = FMT_RGI_FLAG_BASEMAP;
        const mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
        extentOf(m, z);
        if (z.onCD) {
            const fs::path data = cd / "Data";
            if (!mapgen::saveMap((data / "Maps").string(), m.fileName, w.image)) {
                error = "cannot write " + m.fileName;
                return false;
            }
            z.files[1] = {m.fileName, z.code + "R01P.chk"};
            // the kinds not written yet, as placeholders; Suedland has no contours and an empty POI file
            const struct {
                int category;
                const char *suffix, *kind;
            } kinds[] = {{0, "A01.ARC", "arcs"}, {2, "P01.PLY", "polygons"}, {3, "I01.POI", "points of interest"},
                         {4, "S01.SND", "sounds"}, {5, "T01.TOP", "topography"}};
            for (const auto &k : kinds) {
                if (z.code == "SUED" && k.category == 5)
                    continue;
                const std::string name = z.code + k.suffix;
                const size_t bytes = z.code == "SUED" && k.category == 3 ? 0 : 20000 + 1000 * size_t(k.category);
                if (!placeholder(data / kCategories[k.category] / name, k.kind, bytes)) {
                    error = "cannot write " + name;
                    return false;
                }
                z.files[k.category].push_back(name);
            }
        }
        zones.push_back(z);
    }
    for (const char *category : kCategories)
        fs::create_directories(cd / "Data" / category);

    std::vector<NaturalEarthCountry> countries = readCountries(error);
    if (countries.empty())
        return false;
    Projection p;
    p.scale = o.scale;
    // the picture's geographic bounds are those of the coverage set, as the zone map reads them
    p.minLon = p.minLat = 1e9;
    p.maxLon = p.maxLat = -1e9;
    auto extend = [&p](double w, double s, double e, double n) {
        p.minLon = std::min(p.minLon, w);
        p.minLat = std::min(p.minLat, s);
        p.maxLon = std::max(p.maxLon, e);
        p.maxLat = std::max(p.maxLat, n);
    };
    for (const NaturalEarthCountry &c : countries)
        if (c.shape)
            extend(c.shape->dfXMin, c.shape->dfYMin, c.shape->dfXMax, c.shape->dfYMax);
    for (const Zone &z : zones)
        extend(z.west, z.south, z.east, z.north);
    p.setUp();
    std::error_code ec;
    const std::string shapes = (cd / "Shapes").string();
    fs::create_directories(shapes);
    bool ok = writeCoverage(shapes + "/" + o.label.substr(0, 5), zones, countries, false)
        && fs::create_directories(cd / "Cities", ec) >= false && writeCities((cd / "Cities").string() + "/cities", error) && writePictures(cd / "Images", p, zones)
        && writeText(cd / "MapInfo.ini", catalogue(o, p, zones)) && writeSoftwareUpdate(cd);
    if (ok && !o.program.empty()) {
        const fs::path shapeFiles = fs::path(o.program) / "ShapeFiles";
        fs::create_directories(shapeFiles);
        // no MapDataVersions.ini: that name is the user's record, which an earlier version kept here
        ok = writeCoverage((shapeFiles / "world").string(), zones, countries, true)
            && writeSurface(shapeFiles / "world.bmp", countries);
    }
    // the manifest: what a unit given each zone must hand out
    std::ostringstream manifest;
    manifest << "[Volume]\r\nLabel=" << o.label << "\r\n";
    for (const Zone &z : zones) {
        manifest << "\r\n[" << z.code << "]\r\nArea=" << z.id << "\r\nOnCD=" << (z.onCD ? 1 : 0) << "\r\n";
        for (int c = 0; c < 6; ++c) {
            manifest << kCategories[c] << "=";
            for (size_t i = 0; i < z.files[c].size(); ++i)
                manifest << (i ? "," : "") << z.files[c][i];
            manifest << "\r\n";
        }
    }
    ok = ok && writeText(cd / "manifest.ini", manifest.str());
    for (NaturalEarthCountry &c : countries)
        SHPDestroyObject(c.shape);
    if (!ok && error.empty())
        error = "cannot write the CD's tables and pictures";
    return ok;
}

} // namespace mapcd
