// The zone map: catalogue, zones, selection with outer areas, overlay pictures and marks.
#include "uZoneImage.h"

#include "SHPWrapper.h"
#include "platform.h"
#include "uIniFile.h"
#include "uLanguageForms.h"
#include "uLanguageTransform.h"
#include "uMapLists.h"
#include "uShowMessage.h"
#include "uTrace.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QToolTip>
#include <cmath>

namespace {

// The widget shows the picture whole, centred, keeping its shape.
QRect destination(const QSize &picture, const QSize &widget)
{
    // A null or empty picture has no shape to keep, so the whole widget area is returned.
    if (picture.isEmpty())
        return QRect(QPoint(0, 0), widget);
    // A 400x200 picture in a 300x300 widget is fitted to 300x150 and placed at (0, 75), leaving
    // equal bands above and below.
    const QSize fitted = picture.scaled(widget, Qt::KeepAspectRatio);
    return QRect(QPoint((widget.width() - fitted.width()) / 2, (widget.height() - fitted.height()) / 2), fitted);
}

} // namespace

TZoneImage::TZoneImage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MapZoneImage"));
    // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could
    // not show the hint or the hand cursor on plain hovering.
    setMouseTracking(true);
    OnMessage = [](const QString &text) { ShowMessage(text); };
}

QString TZoneImage::cdPath(const QString &relative) const { return HostPath(drive + relative); }

// The order matters: ReadControl supplies the data path for LoadFileSizes, whose list ReadZones
// sums into each zone's size, and the picture whose dimensions SetUpGeo2XY needs.
void TZoneImage::SetControlFile(const QString &file)
{
    plainSaved = false;
    plain = QImage();
    controlFile = file;
    drive = file.left(2);
    // The selection is carried over by ID, because ClearZones destroys the object SelectedZone
    // points to. The pointer is nulled before that and looked up again in the new list.
    const int selectedID = SelectedZone ? SelectedZone->ID : -1;
    SelectedZone = nullptr;
    ClearZones();
    ReadControl();
    LoadFileSizes();
    ReadZones();
    SetUpGeo2XY();
    // the chosen zones lead to the zones of the same IDs in the new list; gone ones drop out
    SelectedZones.removeIf([this](int id) { return !FindZoneByID(id); });
    SelectedZone = FindZoneByID(selectedID);
    DrawZoneState();
}

void TZoneImage::ClearZones()
{
    // The list owns its zones, so every TZoneInfo pointer handed out earlier dangles from here on.
    zones.clear();
}

void TZoneImage::ReadControl()
{
    // Clicks are enabled again with each control file, so an earlier DisableMouseClick does not
    // outlast a reload.
    EnableMouseClick();
    const TIniFile control(HostPath(controlFile));
    const QString s = QStringLiteral("control");
    path = control.ReadString(s, QStringLiteral("Path"), QString());
    about = control.ReadString(s, QStringLiteral("about"), QString());
    prefix = control.ReadString(s, QStringLiteral("prefix"), QStringLiteral("map"));
    QString image = control.ReadString(s, QStringLiteral("imagefile"), QString());
    // The region number goes in before each dot of the name: with Region 2, "map.bmp" becomes
    // "map2.bmp". Region -1 leaves the name as it is.
    if (Region != -1)
        image.replace(QLatin1Char('.'), QString::number(Region) + QLatin1Char('.'));
    imagePath = control.ReadString(s, QStringLiteral("imagepath"), QString());
    dbfFile = control.ReadString(s, QStringLiteral("dbffile"), QString());
    regionShapeFile = control.ReadString(s, QStringLiteral("RegionShapeFile"), QString());
    // The fixed 32-bit format lets drawOverlay treat a row of pixels as an array of QRgb. An image
    // that cannot be read leaves a null picture, and plainSaved then stays false.
    picture = image.isEmpty() ? QImage() : QImage(cdPath(image)).convertToFormat(QImage::Format_RGB32);
    // The copy without overlays or marks, from which DrawZoneState starts each time.
    plain = picture;
    plainSaved = !picture.isNull();
    update();
}

// Gathers the files of all wanted folders into one flat list. The category flags are looked at
// only here, so a change to them shows in the zone sizes after the next SetControlFile.
void TZoneImage::LoadFileSizes()
{
    fileSizes.clear();
    const QString data = drive + path + QStringLiteral("Data\\");
    // Each folder is paired with the flag that decides whether it counts; sounds count regardless
    // of the flags.
    const std::pair<const char *, bool> folders[] = {
        {"Arcs\\", WaterAndParks}, {"Polys\\", WaterAndParks}, {"POIs\\", POIs},
        {"Maps\\", Roads},         {"Sounds\\", true},        {"Topo\\", Contours},
    };
    for (const auto &[folder, wanted] : folders) {
        if (!wanted)
            continue;
        for (const QFileInfo &f : QDir(HostPath(data + QLatin1String(folder))).entryInfoList(QDir::Files))
            if (f.size() > 0)
                fileSizes.emplace_back(f.fileName(), f.size());
    }
}

// A zone's files are recognised by the start of their names, ignoring case, in whichever folder
// they lie. An empty prefix matches every file.
int64_t TZoneImage::ZonesSize(const QString &prefix) const
{
    int64_t total = 0;
    for (const auto &[name, size] : fileSizes)
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            total += size;
    return total;
}

// Builds one zone for each section whose name begins with AREA, in the order the sections are
// read. That order later decides which of two overlapping zones a click finds.
void TZoneImage::ReadZones()
{
    const TIniFile control(HostPath(controlFile));
    TZoneProj proj;
    const QString zp = QStringLiteral("ZoneProj");
    proj.Algorithm = control.ReadString(zp, QStringLiteral("ZoneProjAlg"), QStringLiteral("LCCP"));
    static const char *const keys[16][2] = {
        {"ZoneProjAlgLCCPLat0", "0"},     {"ZoneProjAlgLCCPLat1", "90"},    {"ZoneProjAlgLCCPLat2", "17"},
        {"ZoneProjAlgLCCPLong", "-91"},   {"ZoneProjAlgLCCPXScale", "719"}, {"ZoneProjAlgLCCPYScale", "605"},
        {"ZoneProjAlgLCCPXOffset", "30"}, {"ZoneProjAlgLCCPYOffset", "-510"}, {"SDeltaX", "1"}, {"SDeltaY", "1"},
        {"SMidX", "1"}, {"SMidY", "1"}, {"GDeltaX", "1"}, {"GDeltaY", "1"}, {"GMidX", "1"}, {"GMidY", "1"},
    };
    // The projection values stay as text; each missing key takes the default beside it in the
    // table. The same set is then copied into every zone.
    for (int i = 0; i < 16; ++i)
        proj.Values[i] = control.ReadString(zp, QLatin1String(keys[i][0]), QLatin1String(keys[i][1]));
    QString language = LanguageCodeForm(2, TLanguageTransformManager::TransformManager().LanguageCode().toUpper());
    if (language.isEmpty())
        language = QStringLiteral("UK");
    for (const QString &section : control.ReadSections()) {
        // IsOnCD counts as true when the key is absent, so only a section that denies it is left
        // out.
        if (section.left(4).compare(QLatin1String("AREA"), Qt::CaseInsensitive) != 0
            || !control.ReadBool(section, QStringLiteral("IsOnCD"), true))
            continue;
        auto zone = std::make_unique<TZoneInfo>();
        zone->Proj = proj;
        zone->Points = control.ReadString(section, QStringLiteral("points"), QString());
        const QStringList values = zone->Points.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The numbers are taken in pairs: "10,20,30,40" gives (10,20) and (30,40). A number left
        // over at the end is ignored, and one that does not parse counts as 0 after a beep.
        for (int i = 0; i + 1 < values.size(); i += 2) {
            bool okX = false, okY = false;
            const int x = values[i].trimmed().toInt(&okX), y = values[i + 1].trimmed().toInt(&okY);
            if (!okX || !okY)
                QApplication::beep();
            zone->Region << QPoint(okX ? x : 0, okY ? y : 0);
        }
        // The ID is what follows the four letters: AREA12 gives 12. A rest that is not a number
        // gives 0.
        zone->ID = section.mid(4).toInt();
        const QString outer = control.ReadString(section, QStringLiteral("OuterWorldArea"), QString()).trimmed();
        bool ok = false;
        // -1 stands for no enclosing area. A failed toInt gives 0, which could be a real ID, so
        // unreadable text is set back to -1 below.
        zone->OuterArea = outer.isEmpty() ? -1 : outer.toInt(&ok);
        if (!outer.isEmpty() && !ok)
            zone->OuterArea = -1;
        zone->Outer = control.ReadString(section, QStringLiteral("MapType"), QString()).compare(QLatin1String("OUTER"), Qt::CaseInsensitive) == 0;
        // The code serves twice: as the file name prefix for the size and as the key
        // FindZoneByCode looks for.
        zone->Code = control.ReadString(section, QStringLiteral("Files"), QString());
        zone->Size = ZonesSize(zone->Code);
        // an area without the user's language shows its English name; the next one is asked again
        QString own = language;
        // Only the short description decides the language; the long one is then read in that same
        // language, so the two do not mix.
        if (control.ReadString(section, QStringLiteral("Description.") + own, QString()).isEmpty())
            own = QStringLiteral("UK");
        zone->LongDescription = control.ReadString(section, QStringLiteral("LongDescription.") + own, QString());
        zone->Name = control.ReadString(section, QStringLiteral("Description.") + own, QString());
        zone->OverlayX = control.ReadInteger(section, QStringLiteral("OverlayX"), 0);
        zone->OverlayY = control.ReadInteger(section, QStringLiteral("OverlayY"), 0);
        zone->SelectedImage = control.ReadString(section, QStringLiteral("SelectedImage"), QString());
        zone->UnSelectedImage = control.ReadString(section, QStringLiteral("UnSelectedImage"), QString());
        Trace(QStringLiteral("Added Zone: ") + zone->Name);
        // Each zone is allocated on its own, so growth of the vector moves only the owning
        // pointers and the addresses of the zones stay the same.
        zones.push_back(std::move(zone));
    }
}

// Sets up the conversion from geographic to picture coordinates. The bounds stay at their defaults
// when no shape file is named, it cannot be opened or it yields no bounds. It must run after
// ReadControl, which loads the picture.
void TZoneImage::SetUpGeo2XY()
{
    TGeoBounds geo;
    if (!regionShapeFile.isEmpty())
        if (SHPHandle shp = SHPOpen(cdPath(regionShapeFile).toLocal8Bit().constData(), "rb")) {
            if (SHPObject *bounds = ShapeFileBounds(shp)) {
                geo = {bounds->dfXMin, bounds->dfYMin, bounds->dfXMax, bounds->dfYMax};
                // The bounds object and the file handle are both released by hand; the four
                // numbers were copied out first.
                SHPDestroyObject(bounds);
            }
            SHPClose(shp);
        }
    AGeo2XY.SetUp(TIniFile(HostPath(controlFile)), geo, picture.width(), picture.height());
}

// Returns a pointer the zone list keeps owning, valid until the next SetControlFile. With
// duplicate IDs the first zone read wins; null means there is none.
TZoneInfo *TZoneImage::FindZoneByID(int id)
{
    for (auto &z : zones)
        if (z->ID == id)
            return z.get();
    return nullptr;
}

TZoneInfo *TZoneImage::FindZoneByCode(const QString &code)
{
    // An empty code matches nothing, not even a zone whose own code is empty.
    for (auto &z : zones)
        if (!code.isEmpty() && z->Code.compare(code, Qt::CaseInsensitive) == 0)
            return z.get();
    return nullptr;
}

// Reverses the scaling of paintEvent by using the same destination rectangle. With a
// 400-pixel-wide picture shown 200 wide from x = 50, widget x 100 becomes (100 - 50) * 400 / 200 =
// 100.
QPoint TZoneImage::toPicture(const QPoint &at) const
{
    const QRect dest = destination(picture.size(), size());
    // Without a picture or a visible area there is no scale, and the division below would be by
    // zero.
    if (picture.isNull() || dest.width() == 0 || dest.height() == 0)
        return at - dest.topLeft();
    // Rounding down keeps points just outside the picture outside: -0.5 becomes -1, where a plain
    // cast would give 0 and hit the first column.
    return QPoint(int(std::floor((at.x() - dest.left()) * double(picture.width()) / dest.width())),
                  int(std::floor((at.y() - dest.top()) * double(picture.height()) / dest.height())));
}

TZoneInfo *TZoneImage::ZoneAtPoint(int x, int y) { return ZoneAtPicturePoint(toPicture(QPoint(x, y))); }

TZoneInfo *TZoneImage::ZoneAtPicturePoint(const QPoint &p)
{
    // Fewer than three points enclose no area. Where zones overlap, the one read first is
    // returned.
    for (auto &z : zones)
        if (z->Region.size() >= 3 && z->Region.containsPoint(p, Qt::WindingFill))
            return z.get();
    return nullptr;
}

TZoneInfo *TZoneImage::SelectedZoneAt(int n) { return n >= 0 && n < SelectedZones.size() ? FindZoneByID(SelectedZones[n]) : nullptr; }

void TZoneImage::DoZoneSelect(TZoneInfo *zone)
{
    if (OnZoneSelect)
        OnZoneSelect(zone);
}

// The picture is redrawn before the listener is called, so a listener that looks at Picture() sees
// the new selection.
void TZoneImage::DoSelectedZonesChange()
{
    Trace(QStringLiteral("calling Selected Zones Change"));
    Trace(QString::number(SelectedZones.size()) + QStringLiteral(" Zones selected"));
    DrawZoneState();
    if (OnSelectedZonesChange)
        OnSelectedZonesChange();
}

// What a press does. The flag is cleared first because SelectZone returns at once on null and
// would leave the value of the previous click. A null zone empties SelectedZone but leaves the
// list of chosen IDs alone.
void TZoneImage::ClickZone(TZoneInfo *zone)
{
    alreadySelected = false;
    SelectedZone = zone;
    SelectZone(zone);
    if (zone)
        DoZoneSelect(zone);
}

// Adds the zone and then each area around it: zone 5 inside 3 inside 1 appends 5, 3, 1. For a zone
// already in the list nothing is added or announced; alreadySelected is set instead, which is what
// lets DeselectZone take it back.
void TZoneImage::SelectZone(TZoneInfo *zone)
{
    if (!zone)
        return;
    const bool added = !SelectedZones.contains(zone->ID);
    if (added)
        SelectedZones << zone->ID;
    alreadySelected = !added;
    // The IDs already passed end the walk when areas name each other in a circle.
    QList<int> visited{zone->ID};
    TZoneInfo *from = zone;
    // The chain is followed even for a zone chosen before, so an enclosing area that is not in the
    // list is reported on each click.
    for (int id = zone->OuterArea; id != -1 && !visited.contains(id);) {
        visited << id;
        TZoneInfo *outer = FindZoneByID(id);
        if (!outer) {
            if (OnMessage)
                OnMessage(from->Name + QStringLiteral(" references an outerworld called area") + QString::number(id)
                          + QStringLiteral(". But it is not on the current CD"));
            break;
        }
        // An area shared with a zone chosen earlier is already listed and must not appear twice.
        if (added && !SelectedZones.contains(id))
            SelectedZones << id;
        from = outer;
        id = outer->OuterArea;
    }
    if (added)
        DoSelectedZonesChange();
}

// Acts only when the zone was already chosen at the press and is still the pressed one. A first
// click therefore does not undo itself, and releasing over another zone changes nothing.
void TZoneImage::DeselectZone(TZoneInfo *zone)
{
    if (!zone || !alreadySelected || zone != SelectedZone)
        return;
    SelectedZones.removeAll(zone->ID);
    QList<int> visited{zone->ID};
    for (int id = zone->OuterArea; id != -1 && !visited.contains(id);) {
        visited << id;
        TZoneInfo *outer = FindZoneByID(id);
        if (!outer)
            break;
        // An enclosing area stays while another chosen zone names it. With 5 and 6 both inside 3,
        // taking back 5 keeps 3, and taking back 6 afterwards drops it. The area itself is left
        // out of the check, so one naming itself does not hold itself in.
        bool named = false;
        for (int other : SelectedZones)
            if (TZoneInfo *o = FindZoneByID(other); o && o->ID != id && o->OuterArea == id)
                named = true;
        if (!named)
            SelectedZones.removeAll(id);
        id = outer->OuterArea;
    }
    DoSelectedZonesChange();
}

QString TZoneImage::ReadDbfString(const QString &table, const QString &field, int record)
{
    QString text;
    std::unique_ptr<TDbfTable> dbf;
    try {
        dbf = std::make_unique<TDbfTable>(HostPath(table));
    } catch (const eShpError &) {
        return text;
    }
    // Callers count records from 1 and the table from 0, so record 1 is read as row 0.
    DbfReadStringNamed(dbf->Handle(), dbf->Fields(), record - 1, text, false, field);
    return text;
}

// Leads from a table row to a zone through the text of its DCA field, compared with the zones'
// codes. It beeps and returns null both when the table cannot be opened and when no zone has that
// code.
TZoneInfo *TZoneImage::FindZoneByRecord(const QString &table, int record)
{
    std::unique_ptr<TDbfTable> dbf;
    try {
        dbf = std::make_unique<TDbfTable>(HostPath(table));
    } catch (const eShpError &) {
        QApplication::beep();
        return nullptr;
    }
    (void)DbfReadIntegerNamed(dbf->Handle(), dbf->Fields(), record - 1, false, QStringLiteral("ZONE")); // the table must have it
    QString code;
    DbfReadStringNamed(dbf->Handle(), dbf->Fields(), record - 1, code, false, QStringLiteral("DCA"));
    TZoneInfo *zone = FindZoneByCode(code);
    if (!zone)
        QApplication::beep();
    return zone;
}

void TZoneImage::SelectZoneByRecord(const QString &table, int record)
{
    // A record without a zone passes null on, which ClickZone treats as a click beside all zones.
    if (mouseHandling)
        ClickZone(FindZoneByRecord(table, record));
}

void TZoneImage::DeselectZoneByRecord(const QString &table, int record)
{
    if (!mouseHandling)
        return;
    // DeselectZone asks for two things: the zone must be SelectedZone, and alreadySelected must be
    // set. The first is assigned here; SelectZone provides the second on finding the zone in the
    // list.
    if (TZoneInfo *zone = FindZoneByRecord(table, record)) {
        SelectedZone = zone;
        SelectZone(zone);
        DeselectZone(zone);
    }
}

void TZoneImage::SelectZoneByCode(const QString &code)
{
    if (!mouseHandling)
        return;
    // An unknown code beeps and still goes to ClickZone as null, so SelectedZone is emptied while
    // the chosen list stays.
    TZoneInfo *zone = FindZoneByCode(code);
    if (!zone)
        QApplication::beep();
    ClickZone(zone);
}

void TZoneImage::DeselectZoneByCode(const QString &code)
{
    if (!mouseHandling)
        return;
    // Prepares SelectedZone and alreadySelected for DeselectZone in the same way as
    // DeselectZoneByRecord.
    if (TZoneInfo *zone = FindZoneByCode(code)) {
        SelectedZone = zone;
        SelectZone(zone);
        DeselectZone(zone);
    }
}

// Unlike ClickZone with null, this empties the list of IDs too and announces the change, which
// also brings back the plain map.
void TZoneImage::ClearSelection()
{
    SelectedZones.clear();
    SelectedZone = nullptr;
    DoSelectedZonesChange();
}

// Copies an overlay into the picture with its top left corner at (x, y) in picture pixels. A
// missing or unreadable file is traced and skipped, so the other zones are still drawn.
void TZoneImage::drawOverlay(const QString &file, int x, int y)
{
    const QString name = cdPath(imagePath + file);
    const QImage overlay = file.isEmpty() ? QImage() : QImage(name).convertToFormat(QImage::Format_RGB32);
    if (overlay.isNull()) {
        Trace(QStringLiteral("File not found ") + name);
        return;
    }
    // the overlay's pure white lets the map show through; every other pixel is drawn
    for (int oy = 0; oy < overlay.height(); ++oy) {
        // Rows and columns beyond the picture are skipped, so an overlay may hang over an edge: at
        // y = -5 drawing begins with its row 5.
        const int py = y + oy;
        if (py < 0 || py >= picture.height())
            continue;
        const auto *src = reinterpret_cast<const QRgb *>(overlay.constScanLine(oy));
        // scanLine gives the picture its own pixels if it still shares them with plain, so writing
        // here leaves the plain copy untouched.
        auto *dst = reinterpret_cast<QRgb *>(picture.scanLine(py));
        for (int ox = 0; ox < overlay.width(); ++ox) {
            const int px = x + ox;
            // The mask leaves the alpha byte out, so white is recognised by its colour alone.
            if (px >= 0 && px < picture.width() && (src[ox] & 0xFFFFFF) != 0xFFFFFF)
                dst[px] = src[ox];
        }
    }
}

// Rebuilds the picture from the plain copy and the overlays of the chosen zones. The overlays are
// drawn only while SelectedZone is set; without a saved plain picture nothing happens.
void TZoneImage::DrawZoneState()
{
    if (!plainSaved)
        return;
    // from the plain picture every time: a zone that left the choice shows the map again
    picture = plain;
    // outer areas first: the zones inside them stay visible on top
    if (SelectedZone)
        for (bool outer : {true, false})
            for (int id : SelectedZones)
                if (TZoneInfo *z = FindZoneByID(id); z && z->Outer == outer)
                    drawOverlay(z->SelectedImage, z->OverlayX, z->OverlayY);
    // The fresh copy carries no mark any more, so the recorded place is reset with it.
    LastMark = QPoint(-1, -1);
    update();
}

QString TZoneImage::HintText(const TZoneInfo &zone)
{
    // Bytes are divided by 1024 * 1024, so a zone of 1572864 bytes is handed to SizeText as 1.5.
    return zone.Name + QLatin1Char(' ') + SizeText(double(zone.Size) / 1048576.0) + QStringLiteral("MB");
}

void TZoneImage::ToggleZoneAt(const QString &name, double longitude, double latitude)
{
    // The converted place is already in picture pixels, so the lookup must not go through
    // ZoneAtPoint, which expects widget coordinates.
    TZoneInfo *zone = ZoneAtPicturePoint(QPoint(AGeo2XY.NewSX(longitude, latitude), AGeo2XY.NewSY(longitude, latitude)));
    if (mouseHandling) {
        // as a press there and its release: a chosen zone goes, another one comes
        ClickZone(zone);
        DeselectZone(zone);
    }
    // The mark comes last: a changed selection redraws the picture from the plain copy and would
    // wipe out a mark made earlier.
    MarkPoint(name, longitude, latitude);
}

// Draws shrinking ellipses into the picture itself, puts the saved picture back and then draws the
// lasting mark. Marks made earlier are part of the saved picture and stay until DrawZoneState
// rebuilds it.
void TZoneImage::MarkPoint(const QString &name, double longitude, double latitude)
{
    Q_UNUSED(name);
    if (picture.isNull())
        return;
    double x[] = {longitude}, y[] = {latitude};
    SHPObject *point = SHPCreateSimpleObject(SHPT_POINT, 1, x, y, nullptr);
    SHPObject *converted = AGeo2XY.ConvertShape(*point);
    // The coordinates are copied out before both shapes are freed.
    const QPoint at(int(converted->padfX[0]), int(converted->padfY[0]));
    SHPDestroyObject(converted);
    SHPDestroyObject(point);
    const QImage before = picture;
    // ellipses closing in on the place from the whole picture
    QRectF bound(0, 0, picture.width(), picture.height());
    const int steps = QuickMark ? 2 : 11;
    for (int i = 0; i < steps; ++i) {
        {
            // The inner block ends the painter before repaint, as paintEvent reads this same
            // picture.
            QPainter p(&picture);
            p.setPen(QPen(QColor(128, 128, 128), 1));
            p.drawEllipse(bound);
        }
        // Each edge moves 35% of its remaining way to the place: a left edge at 0 with the place
        // at 100 goes to 35, then to 57.75. After eleven steps under 1% of the distance is left.
        bound.setLeft(bound.left() + (at.x() - bound.left()) * 0.35);
        bound.setTop(bound.top() + (at.y() - bound.top()) * 0.35);
        bound.setRight(bound.right() + (at.x() - bound.right()) * 0.35);
        bound.setBottom(bound.bottom() + (at.y() - bound.bottom()) * 0.35);
        // repaint draws at once. update would wait for the event loop, which does not run during
        // this animation, and the steps would not be seen one by one.
        repaint();
        if (!QuickMark && MarkPauseMs > 0)
            QThread::msleep(ulong(MarkPauseMs));
    }
    // Removes all the ellipses in one go before the final mark is drawn.
    picture = before;
    QPainter p(&picture);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    if (QuickMark) {
        // The corners are inclusive, so this rectangle covers three pixels each way around the
        // place.
        p.drawEllipse(QRect(QPoint(at.x() - 1, at.y() - 1), QPoint(at.x() + 1, at.y() + 1)));
    } else {
        p.drawEllipse(QRect(QPoint(at.x() - 3, at.y() - 3), QPoint(at.x() + 4, at.y() + 4)));
        p.drawLine(at.x() - 5, at.y(), at.x() + 6, at.y());
        p.drawLine(at.x(), at.y() - 5, at.x(), at.y() + 6);
    }
    p.end();
    LastMark = at;
    update();
}

void TZoneImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (picture.isNull()) {
        p.fillRect(rect(), palette().window());
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The same rectangle toPicture works with; if the two differed, clicks would miss the zones
    // drawn under them.
    p.drawImage(destination(picture.size(), size()), picture);
}

// The zone is chosen on the press, so that a drag started from it already carries it. Whether a
// chosen zone is taken back is settled at the release.
void TZoneImage::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (!mouseHandling || event->button() != Qt::LeftButton)
        return;
    QToolTip::hideText();
    pressAt = event->position().toPoint();
    pressed = true;
    ClickZone(ZoneAtPoint(pressAt.x(), pressAt.y()));
}

void TZoneImage::mouseMoveEvent(QMouseEvent *event)
{
    if (!mouseHandling)
        return QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    // A drag needs a press accepted here, a zone under that press and enough movement, so a slight
    // shake still counts as a click. pressed is cleared, so a release arriving later is not
    // handled as the end of a click.
    if (pressed && SelectedZone && (event->buttons() & Qt::LeftButton)
        && (at - pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // the chosen zones dragged to a medium list
        pressed = false;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        QStringList ids;
        for (int id : SelectedZones)
            ids << QString::number(id);
        // The whole selection travels, not only the pressed zone, as IDs in their chosen order,
        // such as "5,3,1".
        mime->setData(QLatin1String(kZoneMime), ids.join(QLatin1Char(',')).toLatin1());
        drag->setMimeData(mime);
        // exec returns only when the drag is over, so the cursor position read below is the place
        // of the drop.
        drag->exec(Qt::CopyAction);
        Trace(QStringLiteral("Do END DRAG!"));
        // The rule of mouseReleaseEvent applied to a drag: ending on the same, already chosen zone
        // takes it back.
        if (alreadySelected) {
            const QPoint end = mapFromGlobal(QCursor::pos());
            DeselectZone(ZoneAtPoint(end.x(), end.y()));
        }
        Trace(QStringLiteral("ENDING END DRAG!"));
        return;
    }
    if (TZoneInfo *zone = ZoneAtPoint(at.x(), at.y())) {
        setCursor(Qt::PointingHandCursor);
        // Holding Ctrl keeps the hint from being shown; the hand cursor appears all the same.
        if (!(event->modifiers() & Qt::ControlModifier))
            QToolTip::showText(event->globalPosition().toPoint(), HintText(*zone), this);
    } else {
        unsetCursor();
        QToolTip::hideText();
        QWidget::mouseMoveEvent(event);
    }
}

void TZoneImage::mouseReleaseEvent(QMouseEvent *event)
{
    Trace(QStringLiteral("mouse up"));
    QWidget::mouseReleaseEvent(event);
    // No press was accepted, or a drag has already dealt with it.
    if (!pressed)
        return;
    pressed = false;
    // a click on a zone that was already chosen takes it back
    if (alreadySelected) {
        const QPoint at = event->position().toPoint();
        DeselectZone(ZoneAtPoint(at.x(), at.y()));
    }
}

void TZoneImage::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}
