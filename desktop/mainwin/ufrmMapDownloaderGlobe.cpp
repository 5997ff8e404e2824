// The main window's globe: the layers of the start-up, the coverage areas coloured by
// state, the file sizes of the map CD and the selection's action type.
#include "ufrmMapDownloader.h"
#include "uZoneImage.h"

#include "Orb4.h"
#include "OrbPresenters.h"
#include "OrbUtils.h"
#include "SHPWrapper.h"
#include "platform.h"
#include "uException.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QListWidget>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cstring>

namespace {

// Presenter of each state of an area on the coverage-area layer.
int presenterOfState(int state)
{
    // Must agree with the presenter numbers UpdateMapPresenters sets directly, 23 for state 8 and
    // 21 for state 9. A state outside the table gives -1, which ShowDCA_State takes as "leave the
    // area as it is".
    switch (state) {
    case 9: return 21;
    case 7: return 22;
    case 8: return 23;
    case 4: return 24;
    case 2: return 33;
    default: return -1;
    }
}

// A rectangle within another (both in global units, west to east without wrapping).
bool inside(const TOrbRect &a, const TOrbRect &b)
{
    // The sums are made in 64 bits so that a right or bottom edge cannot overflow. Shared edges
    // count as inside: Left 10, Width 5 lies within Left 10, Width 20, since 15 <= 30. Equal
    // rectangles do not count, so an area is never inside its own bounds.
    return int64_t(a.Left) >= b.Left && int64_t(a.Left) + a.Width <= int64_t(b.Left) + b.Width && int64_t(a.Top) >= b.Top
        && int64_t(a.Top) + a.Height <= int64_t(b.Top) + b.Height && !(a == b);
}

// The files of a folder matching a mask, names compared without regard to case, sorted.
QStringList filesIn(const QString &hostFolder, const QString &mask)
{
    return QDir(hostFolder).entryList({mask}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// The table of a layer's attribute lookups: the layer's name + ".dbf", opened once per table.
class TTableCache {
public:
    // Gives null when the table cannot be opened, so callers test the result. Only one table is
    // held: the pointer is good until a call with another layer name, which closes the table
    // behind it.
    TDbfTable *table(const QString &layerName)
    {
        if (layerName != name) {
            // The name is kept before the file is opened, so a table that fails is not tried again
            // for each object of the layer, only after another layer has been asked for.
            name = layerName;
            current.reset();
            try {
                current = std::make_unique<TDbfTable>(HostPath(layerName + QStringLiteral(".dbf")));
            } catch (const eShpError &) {
            }
        }
        return current.get();
    }

private:
    QString name;
    std::unique_ptr<TDbfTable> current;
};

TTableCache &tables()
{
    static TTableCache cache;
    return cache;
}

} // namespace

// Builds the layers from the bottom up: world layers, the user's shapes, time zones, then from
// FirstMapLayerIndex the coverage areas and the other map CDs' sets. The members hold plain
// positions, so a layer inserted or removed lower down would make them all wrong.
void TfrmMapDownloader::InitAppGlobeLayers()
{
    TOrbLayerStore &layers = *Globe->LayerStore();
    Globe->ReduceCacheMemory(0);
    layers.Clear();
    Orb41->LayerStore()->Clear();
    // These point at objects inside the layers just cleared, and the indexes at positions that are
    // gone. They are reset at once because a layer that fails to load below leaves its member
    // untouched.
    CityMarker = nullptr;
    SkyObjects.fill(nullptr);
    TimeZoneLayerIndex = FirstMapLayerIndex = DCALayerIndex = CitiesLayerIndex = -1;
    LayerList->clear();
    ShapeFileList->clear();

    // a file that cannot be read costs only its own layer
    auto addLayer = [this](const QString &path) {
        try {
            return AddLayerFromFile(*Globe, path);
        } catch (const EOrbException &) {
        } catch (const Exception &) {
        }
        return -1;
    };
    const QString worldLayers = HostPath(ProgramFolder + QStringLiteral("WorldLayers"));
    for (const QString &name : filesIn(worldLayers, QStringLiteral("*.lyr"))) {
        const QString path = worldLayers + QLatin1Char('/') + name;
        // Listed before loading, so the list also shows files that give no layer. The list's rows
        // therefore need not match layer indexes.
        LayerList->addItem(path);
        const int index = addLayer(path);
        if (index < 0)
            continue;
        layers.GetLayer(index)->SetName(path);
        if (path.contains(QLatin1String("0002-Cities"))) {
            layers.GetLayer(index)->SetAnimated(true);
            CitiesLayerIndex = index;
        }
    }
    const QString myShapes = HostPath(ProgramFolder + QStringLiteral("MyShapeFiles"));
    int ownLayers = 0;
    for (const QString &name : filesIn(myShapes, QStringLiteral("*.shp"))) {
        const QString path = myShapes + QLatin1Char('/') + name;
        ShapeFileList->addItem(path);
        const int index = addLayer(path);
        if (index < 0)
            continue;
        layers.GetLayer(index)->SetName(path);
        // The user's own shapes start hidden, and the menu item for them appears only when at
        // least one has loaded.
        layers.GetLayer(index)->SetVisible(false);
        ++ownLayers;
    }
    mShowMyMapLayers->setVisible(ownLayers > 0);

    const QString shapeFiles = HostPath(ProgramFolder + QStringLiteral("ShapeFiles"));
    const QString worldBase = shapeFiles + QStringLiteral("/world");
    // The layer is named without ".shp" because the attribute lookups append ".dbf" to the layer's
    // name.
    TimeZoneLayerIndex = addLayer(worldBase + QStringLiteral(".shp"));
    if (TimeZoneLayerIndex >= 0)
        layers.GetLayer(TimeZoneLayerIndex)->SetName(worldBase);
    try {
        AddLayerFromFile(*Orb41, worldBase + QStringLiteral(".shp"));
    } catch (const std::exception &e) {
        ShowExceptionDialog(e); // the time-zone picker goes without its countries
    }

    // Taken before the empty layer is added, so it is the index of that layer: with six layers
    // loaded so far, it is 6.
    FirstMapLayerIndex = layers.Count();
    layers.Add(new TOrbLayer(Globe));

    // the shape-file sets of other map CDs: outlines, all hidden until a map of theirs is loaded
    QStringList otherSets;
    // The world set is left out because it is loaded separately, below for the coverage areas and
    // above for the time zones. The contains test keeps a file from being added twice should both
    // folders be the same.
    for (const QString &folder : {shapeFiles, userShapeFilesFolder()})
        for (const QString &name : filesIn(folder, QStringLiteral("*.shp")))
            if (name != QLatin1String("world.shp") && !otherSets.contains(folder + QLatin1Char('/') + name))
                otherSets << folder + QLatin1Char('/') + name;
    for (const QString &path : otherSets) {
        const int index = addLayer(path);
        if (index < 0)
            continue;
        TOrbLayer *layer = layers.GetLayer(index);
        // Cuts the four characters of ".shp", so "abc.shp" is named "abc" and its table is found
        // as "abc.dbf".
        layer->SetName(path.left(path.size() - 4));
        TOrbObjectSource *source = layer->GetObjectSource();
        // Hidden object by object, not as a layer, because UpdateLoadedDCALayer later uncovers
        // single areas by clearing this bit.
        for (int32_t i = 0; i < source->Count(); ++i)
            source->SetObjectState(i, uint16_t(source->GetObjectState(i) | osHidden));
    }

    // The world set a second time, now as coverage areas. It is appended behind the other sets and
    // then moved down to FirstMapLayerIndex, so that those sets lie above it, where
    // UpdateLoadedDCALayer looks for them.
    const int dca = addLayer(worldBase + QStringLiteral(".shp"));
    if (dca >= 0) {
        DCAShapeBase = worldBase;
        layers.GetLayer(dca)->SetName(DCAShapeBase);
        layers.Move(dca, FirstMapLayerIndex);
        DCALayerIndex = FirstMapLayerIndex;
    }

    auto *arrow = new TPointPresenter(Globe, 31);
    arrow->SetPointSize(30);
    arrow->SetPointUnit(TOrbUnitTypes::Pixel);
    arrow->PointType = TPointPresenterType::ppImage;
    arrow->SetImageName(HostPath(ProgramFolder + QStringLiteral("shapefiles\\arrow.ico")));
    // The arrow is freed here only if the store answers 31 and yet does not hold this very object;
    // otherwise it must not be deleted here.
    if (layers.GlobalPresenters().Add(arrow) == 31 && !layers.GlobalPresenters().Contains(arrow))
        delete arrow;
    // the third layer, but never the coverage-area layer or one above it: a map CD replaces
    // those, and the marker would go with them
    if (const int markerIndex = std::min(2, FirstMapLayerIndex - 1); markerIndex >= 0) {
        // With five layers below the coverage areas the marker goes into layer 2, with one into
        // layer 0. With none the index is -1 and CityMarker stays null, so its users must allow
        // for that.
        TOrbLayer *markerLayer = layers.GetLayer(markerIndex);
        auto *marker = TOrbObject::CreateIn<TGeoDataObject>(markerLayer->GetObjectSource());
        marker->PresenterID = 31;
        marker->Chains().GetChain(0)->Add(MakePointH(0, 0, 0));
        marker->SetClosed(true);
        marker->SetHidden(true);
        marker->Changed();
        CityMarker = marker;
    }
    if (TimeZoneLayerIndex >= 0) {
        TOrbObjectSource *sky = layers.GetLayer(TimeZoneLayerIndex)->GetObjectSource();
        const int32_t radius = ValueToOrbUnits(TOrbUnitTypes::NauticalMile, 50);
        // Object 0 is a single point. Objects 1 to 12 are a line up from the surface and back,
        // followed by a ring of 50 nautical miles' radius. They are made at position 0, 0 and stay
        // hidden here.
        for (int n = 0; n < 13; ++n) {
            auto *o = TOrbObject::CreateIn<TGeoDataObject>(sky);
            o->PresenterID = 30;
            o->ID = n;
            // Height storage is switched on before any point goes in, because the second point of
            // the line carries a height.
            o->Chains().SetStoreHeight(true);
            TPointStore &chain = *o->Chains().GetChain(0);
            chain.SetStoreHeight(true);
            chain.Add(MakePointH(0, 0, 0));
            if (n > 0) {
                chain.Add(MakePointH(0, 0, 54000000));
                chain.Add(MakePointH(0, 0, 0));
                // Gives 73 points. The last bearing is 72 * 27000000 = 1944000000, which still
                // fits a signed 32-bit int; at 80 steps the product would overflow.
                for (int b = 0; b <= 72; ++b) {
                    TOrbPoint p;
                    PointAtBearingDistance(MakePoint(0, 0), b * 27000000, radius, p);
                    chain.Add(p);
                }
            }
            o->SetClosed(true);
            o->SetHidden(true);
            o->Changed();
            SkyObjects[size_t(n)] = o;
        }
    }
    Globe->SetSurfaceTextureName(worldBase + QStringLiteral(".bmp"));
    Orb41->Projection()->SetCenterLatitude(25.0);
    // The scale is given as the bit pattern of a double, so it is exact with no rounding from a
    // decimal text. memcpy is the well-defined way to reread the bits as another type.
    const uint64_t bits = 0x3E84767EC047778FULL;
    double scale = 0;
    std::memcpy(&scale, &bits, sizeof scale);
    Orb41->Projection()->SetScaleFactor(scale);
}

// The counterpart of takeGlobeView. The projection class is chosen first, and then only the pair
// of values that the projection uses: the centre for Mercator, the rotations otherwise.
void TfrmMapDownloader::applyGlobeView()
{
    TOrbProjection &p = *Globe->Projection();
    p.SetProjectionClass(GlobeSettings.ProjectionClass);
    // GlobeSettings.Limits stays a setting: the control's scroll-bar update recurses without
    // end while the projection's limits are in force, so they are not switched on here
    p.SetScaleFactor(GlobeView.Scale);
    if (GlobeSettings.Mercator) {
        p.SetCenterLatitude(GlobeView.CLat);
        p.SetCenterLongitude(GlobeView.CLon);
    } else {
        p.SetFloatProperty(pcXRotation, GlobeView.XRot);
        p.SetFloatProperty(pcYRotation, GlobeView.YRot);
    }
    // The bit is cleared first and set again only if wanted, so switching the setting off takes
    // effect too while the other options keep their values.
    uint32_t options = Globe->OrbOptions() & ~uint32_t(goTransparentOrb);
    if (GlobeSettings.TransparentOrb)
        options |= goTransparentOrb;
    Globe->SetOrbOptions(options);
    Globe->SelectedPenColour = ColourToBgr(GlobeSettings.SelectionPen);
    Globe->SelectedBrushColour = ColourToBgr(GlobeSettings.SelectionBrush);
    Globe->Redraw();
}

QString TfrmMapDownloader::mapCDName() const
{
    // A disc without a volume label is told apart by its data folder instead, so the name can
    // still be compared between sessions.
    const QString label = DriveVolumeLabel(MapCDDrive);
    return label.isEmpty() ? MapCDDataFolder : label;
}

void TfrmMapDownloader::FrameCDAreasOnce()
{
    const QString cd = mapCDName();
    // a first start turns to the CD's areas once, as Rotate does; so does a start whose kept view
    // was made without this CD in (a session for a backup, say): it shows none of them
    if (btnAutoRotate->isChecked() || !GlobeViewSaved || (GlobeViewCDKnown && GlobeViewCD != cd)) {
        AutoRotateOrb();
        GlobeViewSaved = true;
    }
    // Stored only after the comparison above; stored earlier, the names would always match and a
    // change of CD would go unnoticed. A kept view whose CD is not known is left alone and merely
    // gets its name here.
    GlobeViewCDKnown = true;
    GlobeViewCD = SessionCD = cd;
}

void TfrmMapDownloader::takeGlobeView()
{
    // only the active projection's values change; the other's stay as they were read
    const TOrbProjection &p = *Globe->Projection();
    GlobeView.Scale = double(p.ScaleFactor());
    if (GlobeSettings.Mercator) {
        GlobeView.CLat = double(p.GetCenterLatitude());
        GlobeView.CLon = double(p.GetCenterLongitude());
    } else {
        GlobeView.XRot = double(p.XRotation());
        GlobeView.YRot = double(p.YRotation());
    }
}

// Finds the layer by comparing object sources, since objects are held by a source. Gives -1 for
// null and for an object whose source is in none of the layers.
int TfrmMapDownloader::LayerIndexOf(const TOrbObject *object) const
{
    if (!object)
        return -1;
    const TOrbLayerStore &layers = *Globe->LayerStore();
    for (int i = 0; i < layers.Count(); ++i)
        if (layers.GetLayer(i)->ObjectSource() == object->Source())
            return i;
    return -1;
}

QString TfrmMapDownloader::GetObjectDCA(TOrbObject *object) const
{
    const int index = LayerIndexOf(object);
    // Both tests are needed: if the time-zone layer did not load, its index is -1, and an object
    // in no layer, also -1, would pass the first test.
    if (index < TimeZoneLayerIndex || index < 0)
        return {};
    // Object IDs count records from 1 and the reader counts from 0, so ID 1 reads record 0. The
    // sky objects are not filtered here; UpdateMapPresenters and UpdateLoadedDCALayer leave them
    // out before asking.
    TDbfTable *table = tables().table(Globe->LayerStore()->GetLayer(index)->GetName());
    QString code;
    if (table && object->ID >= 1 && object->ID <= table->RecordCount())
        DbfReadStringNamed(table->Handle(), table->Fields(), object->ID - 1, code, true, QStringLiteral("DCA"));
    return code;
}

QString TfrmMapDownloader::GetObjectName(TOrbObject *object) const
{
    const int index = LayerIndexOf(object);
    if (index < TimeZoneLayerIndex || index < 0 || !IsShapeObject(object))
        return {};
    TDbfTable *table = tables().table(Globe->LayerStore()->GetLayer(index)->GetName());
    if (!table || object->ID > table->RecordCount())
        return {};
    // a table without the language's field raises: the cursor information then shows nothing
    QString name;
    // The first field with more than blanks wins: the user's language, then DESCUK, then NAME. If
    // all three are blank the result is empty.
    for (const QString &field : {QStringLiteral("DESC") + HelpLanguage, QStringLiteral("DESCUK"), QStringLiteral("NAME")}) {
        DbfReadStringNamed(table->Handle(), table->Fields(), object->ID - 1, name, false, field);
        if (!name.trimmed().isEmpty())
            return name.trimmed();
    }
    return {};
}

bool TfrmMapDownloader::IsShapeObject(const TOrbObject *object) const
{
    // the sky objects' IDs 1..12 would otherwise read the records of the first areas
    return object && object->ID >= 1 && object != CityMarker &&
           std::find(SkyObjects.begin(), SkyObjects.end(), object) == SkyObjects.end();
}

QString TfrmMapDownloader::GetObjectTimeZone(TOrbObject *object) const
{
    // The test for a negative index matters when the time-zone layer is missing: an object in no
    // layer also gives -1 and would otherwise count as a match.
    if (LayerIndexOf(object) != TimeZoneLayerIndex || TimeZoneLayerIndex < 0 || !IsShapeObject(object))
        return {};
    TDbfTable *table = tables().table(Globe->LayerStore()->GetLayer(TimeZoneLayerIndex)->GetName());
    QString text;
    if (table && object->ID >= 1 && object->ID <= table->RecordCount())
        DbfReadStringNamed(table->Handle(), table->Fields(), object->ID - 1, text, true, QStringLiteral("TIMEZONE"));
    // The text is for display: "5.5" becomes "5,5" on a system with a decimal comma, so it must
    // not be parsed as a number that expects a point.
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// Not a plain query: each call that returns true also adds the code to DisplayedLoadedDCAs, so
// asking twice lists the area twice.
bool TfrmMapDownloader::IsDCALoaded(TOrbObject *object)
{
    const QString code = GetObjectDCA(object);
    // Also keeps out the empty code, which contains() would find in any text.
    if (code.size() != 4)
        return false;
    QString all;
    for (int i = 0; i < LoadedDCAs->count(); ++i)
        all += LoadedDCAs->item(i)->text();
    if (!all.contains(code))
        return false;
    DisplayedLoadedDCAs->addItem(code);
    return true;
}

// Adds up the files whose names begin with the code, in any case: for "AB12", files "ab12x" of 300
// bytes and "AB12y" of 200 give 500. An empty code would match every file, so UpdateMapPresenters
// asks only for codes of four characters.
int64_t TfrmMapDownloader::TotalMapsSize(const QString &code) const
{
    if (!FileSizesLoaded)
        return 0;
    int64_t total = 0;
    for (const auto &[name, size] : FileSizes)
        if (name.startsWith(code, Qt::CaseInsensitive))
            total += size;
    return total;
}

// Replaces the whole list. The folder must end in a separator because the category names are
// appended directly. The flag is set even if no file is found, so a size of 0 can mean "not read
// yet" as well as "no files".
void TfrmMapDownloader::LoadFileSizes(const QString &folder)
{
    FileSizes.clear();
    FileSizesLoaded = true;
    for (const char *category : {"Arcs", "Polys", "POIs", "Maps", "Sounds", "Topo"}) {
        const QDir dir(HostPath(folder + QLatin1String(category)));
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name))
            if (f.size() > 0)
                FileSizes.emplace_back(f.fileName(), f.size());
    }
}

// The index is the object's position in its source, counted from 0, not the entry in DCAList,
// which is one higher.
void TfrmMapDownloader::ShowDCA_State(int objectIndex, int state)
{
    const int presenter = presenterOfState(state);
    if (presenter < 0 || DCALayerIndex < 0)
        return;
    Globe->LayerStore()->GetLayer(DCALayerIndex)->GetObjectSource()->SetObjectPresenterID(objectIndex, presenter);
}

void TfrmMapDownloader::UpdateLoadedDCALayer()
{
    TOrbLayerStore &layers = *Globe->LayerStore();
    if (DCALayerIndex < 0)
        return;
    const QString coverageSet = layers.GetLayer(DCALayerIndex)->GetName();
    for (int l = DCALayerIndex + 1; l < layers.Count(); ++l) {
        TOrbObjectSource *source = layers.GetLayer(l)->GetObjectSource();
        // the coverage-area layer already draws this set with its zones on top; drawn again
        // above it, an installed outer area would hide the zones inside it
        const bool sameSet = layers.GetLayer(l)->GetName().compare(coverageSet, Qt::CaseInsensitive) == 0;
        // Bounds of the installed areas in this layer. They are gathered in a pass of their own
        // because an inner area may come before the one that surrounds it.
        std::vector<TOrbRect> shown;
        for (int32_t i = 0; i < source->Count(); ++i) {
            TOrbObject *o = source->GetObject(i);
            if (o && !IsShapeObject(o))
                continue; // the city marker may share these layers: a refresh must not hide it
            // sameSet is tested first, so for the coverage set IsDCALoaded is not called and adds
            // nothing to the displayed list. A missing object counts as not loaded.
            const bool loaded = !sameSet && o && IsDCALoaded(o);
            if (loaded)
                shown.push_back(source->GetObjectBounds(i));
            source->SetObjectPresenterID(i, loaded ? 23 : 20);
            const uint16_t state = source->GetObjectState(i);
            source->SetObjectState(i, loaded ? uint16_t(state & ~osHidden) : uint16_t(state | osHidden));
        }
        // an area inside an installed one stays in sight as an outline: a click on it asks for
        // the map CD instead of choosing the installed area around it
        for (int32_t i = 0; i < source->Count() && !shown.empty(); ++i) {
            TOrbObject *o = source->GetObject(i);
            // Installed areas are already in sight, and areas without a four-character code have
            // nothing to ask for. The rest keep presenter 20 and only lose the hidden bit.
            if (!o || !IsShapeObject(o) || o->PresenterID == 23 || GetObjectDCA(o).size() != 4)
                continue;
            const TOrbRect b = source->GetObjectBounds(i);
            if (std::any_of(shown.begin(), shown.end(), [&](const TOrbRect &r) { return inside(b, r); }))
                source->SetObjectState(i, uint16_t(source->GetObjectState(i) & ~osHidden));
        }
    }
}

void TfrmMapDownloader::UpdateMapPresenters(int layerIndex)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".UpdateMapPresenters"));
    TOrbLayerStore &layers = *Globe->LayerStore();
    if (layerIndex < 0 || layerIndex >= layers.Count())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including an exception from the file reading below.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Lets the wait cursor appear before the slow part. Other pending events are handled here too,
    // so handlers may run in the middle of this method.
    QCoreApplication::processEvents();

    // The codes the CD holds. A section without IsOnCD counts as on the CD, and Files is compared
    // as a whole with the area's code. Without a CD the list stays empty, so every area not loaded
    // ends in state 9.
    QStringList onCD;
    if (checkCDDrives()) {
        const TIniFile control(HostPath(ZoneControlFile));
        for (const QString &section : control.ReadSections())
            // any case: the zone map reads its "AREA" sections so
            if (section.contains(QLatin1String("area"), Qt::CaseInsensitive) && control.ReadBool(section, QStringLiteral("IsOnCD"), true))
                onCD << control.ReadString(section, QStringLiteral("Files"), QString());
    }
    UpdateLoadedDCALayer();

    TOrbObjectSource *source = layers.GetLayer(layerIndex)->GetObjectSource();
    const int32_t count = source->Count();
    // One entry more than there are objects, as areas count from 1 here: object 0 fills entry 1.
    // Skipped objects keep a default entry, so the numbering stays in step.
    DCAList.assign(size_t(count) + 1, TDCA{});
    for (int32_t i = 0; i < count; ++i) {
        TOrbObject *o = source->GetObject(i);
        TDCA &d = DCAList[size_t(i) + 1];
        // the sky objects and the city marker share the layers; they are no areas
        if (!o || o->ID < 1 || o == CityMarker || std::find(SkyObjects.begin(), SkyObjects.end(), o) != SkyObjects.end())
            continue;
        d.Code = GetObjectDCA(o);
        if (layerIndex == TimeZoneLayerIndex)
            d.TimeZone = GetObjectTimeZone(o);
        // Areas with neither a four-character code nor "Y" are drawn with presenter 20 and get no
        // state. A "Y" area goes on, but without a size or a check for being loaded.
        if (d.Code.size() != 4 && d.Code.toUpper() != QLatin1String("Y")) {
            source->SetObjectPresenterID(i, 20);
        } else {
            OutputDebugString(QStringLiteral("DCA: ") + d.Code);
            if (d.Code.size() == 4)
                d.Size = TotalMapsSize(d.Code);
            // The order decides: an area already loaded is shown so whether or not its CD is in,
            // and only areas not loaded are looked up on the CD.
            if (d.Code.size() == 4 && IsDCALoaded(o)) {
                source->SetObjectPresenterID(i, 23);
                d.State = 8;
            } else if (!onCD.contains(d.Code, Qt::CaseInsensitive)) {
                source->SetObjectPresenterID(i, 21);
                d.State = 9;
            } else {
                const QString maps = HostPath(MapCDDataFolder + QStringLiteral("Maps"));
                const QStringList checks = filesIn(maps, d.Code + QStringLiteral("*.CHK"));
                d.CheckFile = checks.isEmpty() ? QString() : MapCDDataFolder + QStringLiteral("Maps\\") + checks.first();
                // A connected device gives 7 whatever the size. Without one, a size of 1000 gives
                // 4 and a size of 0 gives 2, so LoadFileSizes has to run first for 4 to appear.
                d.State = DeviceConnected ? 7 : d.Size != 0 ? 4 : 2;
                if (layerIndex == DCALayerIndex)
                    ShowDCA_State(i, d.State);
                else
                    source->SetObjectPresenterID(i, presenterOfState(d.State));
            }
        }
        source->SetObjectState(i, uint16_t(source->GetObjectState(i) | osClosed));
    }
    QCoreApplication::processEvents();
    layers.GetLayer(layerIndex)->SetVisible(true);
    Globe->Redraw();
}

void TfrmMapDownloader::SetMapActionType(int type)
{
    MapActionType = type;
    switch (type) {
    case -1:
        mSelectMaps->setVisible(true);
        pSelectMaps->setVisible(true);
        setComponentEnabled(mDelete, false);
        setComponentEnabled(pDelete, false);
        // The removal caption would otherwise outlive the removal.
        if (MapZoneImage->SelectedZones.isEmpty())
            sgdResize();
        break;
    case 0:
        mSelectMaps->setVisible(true);
        pSelectMaps->setVisible(true);
        setComponentEnabled(mDelete, true);
        setComponentEnabled(pDelete, true);
        lblSelected2->setText(TLanguageTransformManager::TransformManager().TransformSingleString(
            QStringLiteral("frmMapDownloader"), QStringLiteral("lblSelDel"), QStringLiteral("Caption"),
            QStringLiteral("Selected for Removal")));
        break;
    case 1:
        mSelectMaps->setVisible(false);
        pSelectMaps->setVisible(false);
        setComponentEnabled(mDelete, false);
        setComponentEnabled(pDelete, false);
        break;
    // An unlisted type is still stored and the add commands are still refreshed, but the select
    // and delete commands stay as they were.
    default: break;
    }
    SetupMapAddMenuItems();
}

void TfrmMapDownloader::SetupMapAddMenuItems()
{
    // only ever enables: disabling is for the selection and the button handling
    if (MapZoneImage->SelectedZones.isEmpty()) {
        // With nothing selected all nine commands are disabled and the zone name is dropped, so
        // the enabling below is reached only with a selection.
        for (QObject *c : std::initializer_list<QObject *>{mAddWYV, pAddWYV, sbAddWYV, mAddSD, pAddSD, sbAddSD, mAddPCSD,
                                                           pAddPCSD, sbAddPCSD})
            setComponentEnabled(c, false);
        SelectedZoneName.clear();
        return;
    }
    // A false condition leaves the commands as they are rather than disabling them.
    const auto enable = [](std::initializer_list<QObject *> items, bool on) {
        if (on)
            for (QObject *c : items)
                setComponentEnabled(c, true);
    };
    enable({mAddWYV, pAddWYV, sbAddWYV}, DeviceConnected);
    enable({mAddSD, pAddSD, sbAddSD}, DeviceCardAvailable);
    // The index is -1 while nothing is chosen in the box.
    enable({mAddPCSD, pAddPCSD, sbAddPCSD}, cmbRMType->currentIndex() >= 0);
}

void TfrmMapDownloader::connectMapLayerCommands()
{
    // clicked comes from the user's clicks and not from setChecked, so setting the boxes in code
    // does not start the reload in UpdateSelectedMapSize. The init-captures copy the pointers,
    // because the loop's bindings end with each turn.
    for (const auto &[box, pictures] : layerBoxes())
        connect(box, &QCheckBox::clicked, this, [this, box = box, pictures = pictures] {
            pictures.first->setVisible(box->isChecked());
            pictures.second->setVisible(box->isChecked());
            recovering([this] { UpdateSelectedMapSize(); });
        });
    connect(findChild<QPushButton *>(QStringLiteral("lblLYRSOK")), &QPushButton::clicked, this,
            [this] { recovering([this] { lblLYRSOKClick(); }); });
    connect(findChild<TClickLabel *>(QStringLiteral("lblMCDRNext")), &TClickLabel::Click, this,
            [this] { lblMCDRNextClick(); });
}

// Pairs each box with the two pictures shown and hidden with it. A further layer needs a row here
// and its flag in UpdateSelectedMapSize.
std::vector<std::pair<QCheckBox *, std::pair<QLabel *, QLabel *>>> TfrmMapDownloader::layerBoxes() const
{
    return {{POICheckBox, {POIbitmap1, POIbitmap2}},
            {RoadCheckBox, {ROADBitmap1, ROADBitmap2}},
            {WaterCheckBox, {WATERBitmap1, WATERBitmap2}},
            {TopoCheckBox, {TOPOBitmap1, TOPOBitmap2}}};
}

void TfrmMapDownloader::UpdateSelectedMapSize()
{
    // the download copies what the boxes say, whatever else happens here
    ZoneMapFlags = {POICheckBox->isChecked(), RoadCheckBox->isChecked(), WaterCheckBox->isChecked(), TopoCheckBox->isChecked()};
    // With RefreshOnConnect set, the reload is left out and only the flags and the settings file
    // are brought up to date.
    if (!RefreshOnConnect) {
        // the chosen areas by record and layer: the reloaded set has objects of its own
        std::vector<std::pair<int, int>> chosen;
        TOrbLayerStore &layers = *Globe->LayerStore();
        for (int l = 0; l < layers.Count(); ++l) {
            TOrbObjectSource *source = layers.GetLayer(l)->GetObjectSource();
            for (int32_t i = 0; i < source->Count(); ++i)
                if (source->GetObjectState(i) & osSelected)
                    if (TOrbObject *o = source->GetObject(i)) {
                        chosen.emplace_back(l, o->ID);
                        o->SetSelected(false);
                    }
        }
        ZoneMapMirroring = true;
        MapZoneImage->ClearSelection();
        ZoneMapMirroring = false;
        MapZoneImage->POIs = ZoneMapFlags.POIs;
        MapZoneImage->Roads = ZoneMapFlags.Roads;
        MapZoneImage->WaterAndParks = ZoneMapFlags.WaterAndParks;
        MapZoneImage->Contours = ZoneMapFlags.Contours;
        sgdRefresh();
        LoadMapDataSHPFile();
        // The areas are coloured after the reload, since their presenters are set on the new
        // objects, and the selection is put back last.
        UpdateMapPresenters(DCALayerIndex);
        for (const auto &[layer, id] : chosen) {
            // The reload may leave fewer layers, so a choice from one that is gone is dropped.
            // Within a layer the first object with the same ID is selected; if there is none,
            // nothing is.
            if (layer >= layers.Count()) continue;
            TOrbObjectSource *source = layers.GetLayer(layer)->GetObjectSource();
            for (int32_t i = 0; i < source->Count(); ++i)
                if (TOrbObject *o = source->GetObject(i); o && o->ID == id) {
                    SelectDCA(o);
                    break;
                }
        }
    }
    WriteSetupINI();
}

// Each click on a box has already applied its choice through UpdateSelectedMapSize, so no reload
// is needed on closing the page.
void TfrmMapDownloader::lblLYRSOKClick()
{
    HidePageControl();
    WriteSetupINI();
    EnableButtons();
}

void TfrmMapDownloader::ShowInsertMapCDPage() { showPage(pgMCDR); }

void TfrmMapDownloader::lblMCDRNextClick()
{
    RefreshMem();
    HidePageControl();
}
