// Layers and the layer store: the render loop with tiny objects and interruption points,
// titles, hit tests and searches, selection, and their environment elements.

#include "OrbLayers.h"
#include "OrbCanvas.h"
#include "OrbConsts.h"
#include "OrbProjections.h"
#include "OrbXML.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

namespace {

// Milliseconds since the process started, the tick count of the render deadline.
int64_t TickCount()
{
    // The clock starts at the first call, not at launch, so a value means something only when
    // compared with another from here, as Render does with its deadline.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QString BoolText(bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); }

// "T" true, "F" false, anything else keeps the current value.
bool BoolAttribute(const OrbXML_Element *e, const char *name, bool current)
{
    const QString v = OrbXML_Element::GetAttribute(e, QLatin1String(name), QString());
    return v == QLatin1String("T") ? true : v == QLatin1String("F") ? false : current;
}

} // namespace

// ---- TOrbLayer

TOrbLayer::TOrbLayer(TOrbBase *globe) : FGlobe(globe)
{
    // A layer cannot exist without its globe: FGlobe is used unchecked from here on, in the
    // destructor too, so the globe must outlive the layer.
    if (!globe)
        throw EOrbException(OrbText::LayerNilParent());
    FPresenters = std::make_unique<TOrbPresenterStore>(globe);
    // During construction a virtual call runs this class's own version, so a derived layer has to
    // set its own defaults in its own constructor.
    ResetToDefaults();
    FGlobe->LayerNotify(0, this);
    Modified = false;
}

TOrbLayer::~TOrbLayer()
{
    // The globe hears of the removal while the layer still has its store and source. Remove is
    // skipped when a store has already cleared LayerStore. Letting go of the source comes last, so
    // that it keeps no link to a dead layer.
    FGlobe->LayerNotify(1, this);
    if (LayerStore)
        LayerStore->Remove(this);
    SetObjectSource(nullptr);
}

TOrbRoot *TOrbLayer::NewInstance(TOrbRoot *owner) { return new TOrbLayer(static_cast<TOrbBase *>(owner)); }

QString TOrbLayer::GetClassTitle() const { return OrbText::TitleLayer(); }

void TOrbLayer::Redraw() { FGlobe->Redraw(); }

void TOrbLayer::ResetToDefaults()
{
    FAnimated = false;
    FEnabled = true;
    FShowTitles = true;
    FVisible = true;
    FZoomMin = FZoomMax = 0;
    FZoomUnits = TOrbUnitTypes::NauticalMile;
    LayerColorAdjustPercent = 0;
    LayerColorAdjustTarget = 0x808080;
    FName.clear();
    SetObjectSource(nullptr);
    FPresenters->Clear();
    Redraw();
}

// Both layers end up showing the same source object, since only the pointer is taken over. The
// presenters go into this layer's own store.
void TOrbLayer::Assign(const TOrbLayer &other)
{
    ResetToDefaults();
    SetObjectSource(other.FSource);
    FPresenters->Assign(*other.FPresenters);
    FAnimated = other.FAnimated;
    FEnabled = other.FEnabled;
    FShowTitles = other.FShowTitles;
    FName = other.FName;
    FNoInterrupt = other.FNoInterrupt;
    FVisible = other.FVisible;
    FZoomUnits = other.FZoomUnits;
    FZoomMin = other.FZoomMin;
    FZoomMax = other.FZoomMax;
}

// FSource already points to the new source when the old one is told to detach, so a call to
// ObjectSource() made during DetachLayer sees the new one. Null just detaches. Setting the current
// source again returns early, without a second attach or a redraw.
void TOrbLayer::SetObjectSource(TOrbObjectSource *source)
{
    if (source == FSource)
        return;
    TOrbObjectSource *old = FSource;
    FSource = source;
    if (old)
        old->DetachLayer(this);
    if (source)
        source->AttachLayer(this);
    Redraw();
}

TOrbObjectSource *TOrbLayer::GetObjectSource()
{
    if (!FSource)
        SetObjectSource(new TOrbObjectSource(FGlobe));
    return FSource;
}

// The name falls back in steps: the layer's own name if it is not blank, then the source's name,
// then the class name.
QString TOrbLayer::GetName() const
{
    const QString own = FName.trimmed();
    if (!own.isEmpty())
        return own;
    return FSource ? FSource->Name : ClassName();
}

void TOrbLayer::SetName(const QString &name)
{
    // The comparison is with the name shown, not with FName. Passing the source's name to a layer
    // without a name of its own stores nothing, and the layer goes on following the source's name.
    if (name.trimmed() == GetName())
        return;
    FName = name.trimmed();
    Modified = true;
}

// Setting the value a flag already has neither marks the layer as modified nor causes a redraw.
// SetValue works the same way for the zoom limits but never redraws.
void TOrbLayer::SetFlag(bool &field, bool on)
{
    if (field == on)
        return;
    field = on;
    Modified = true;
    Redraw();
}

void TOrbLayer::SetValue(int32_t &field, int32_t v)
{
    if (field == v)
        return;
    field = v;
    Modified = true;
}

void TOrbLayer::SetZoomUnits(TOrbUnitTypes u)
{
    if (u == FZoomUnits)
        return;
    // Both limits go through globe units and are rounded to whole numbers, so the altitude they
    // stand for can shift a little: 10 nautical miles are 18.52 kilometres and would be kept as
    // 19. FZoomUnits has to change last, because both conversions read the old unit.
    FZoomMin = OrbRound32(OrbUnitsToValue(ValueToOrbUnits(FZoomUnits, FZoomMin), u));
    FZoomMax = OrbRound32(OrbUnitsToValue(ValueToOrbUnits(FZoomUnits, FZoomMax), u));
    FZoomUnits = u;
    Modified = true;
}

int TOrbLayer::GetIndex() const { return LayerStore ? LayerStore->IndexOf(this) : -1; }

void TOrbLayer::SetIndex(int n)
{
    if (LayerStore)
        LayerStore->Move(GetIndex(), n);
}

// The range leaves out its lower limit and includes its upper one: with 100 and 500, a layer is
// hidden at exactly 100 and shown at exactly 500. A minimum of 0 or less, or a maximum below 1,
// means no limit on that side. Without a projection the altitude counts as 0, so a positive
// minimum hides the layer.
bool TOrbLayer::IsVisibleAtAltitude() const
{
    const int32_t altitude = FGlobe->Projection() ? FGlobe->Projection()->Altitude() : 0;
    return FVisible && (FZoomMin <= 0 || ValueToOrbUnits(FZoomUnits, FZoomMin) < altitude) &&
           (FZoomMax < 1 || ValueToOrbUnits(FZoomUnits, FZoomMax) >= altitude);
}

// Counts from the state words alone, so no object has to be fetched from the source.
int32_t TOrbLayer::SelectedCount()
{
    int32_t n = 0;
    if (FSource)
        for (int32_t i = 0; i < FSource->Count(); ++i)
            n += (FSource->GetObjectState(i) & osSelected) != 0;
    return n;
}

TOrbRect TOrbLayer::GetBounds()
{
    // GetObjectSource makes an empty source when there is none, so asking for the bounds can
    // attach a source to the layer and trigger a redraw.
    FBounds = GetObjectSource()->GetBounds();
    return FBounds;
}

TOrbPresenter *TOrbLayer::FindPresenter(int32_t id) const
{
    // The layer's own presenters win over those of the source, so a layer can draw a shared source
    // in its own way.
    if (TOrbPresenter *p = FPresenters->FindByID(id, true))
        return p;
    return FSource ? FSource->Presenters().FindByID(id, false) : nullptr;
}

// Works out the state word that Render acts on: 0x8000 marks an object to draw, 0x4000 one too
// small for more than a pixel. The layer must have a source and the globe a projection, as neither
// is checked here.
uint16_t TOrbLayer::RenderState(int32_t i)
{
    uint16_t w = FSource->GetObjectState(i);
    // A placeholder's state word is replaced by that of the object itself, which means fetching
    // the object.
    if (w & osPlaceholder)
        w = FSource->GetObject(i)->State;
    if (w & osHidden)
        return uint16_t(w & ~0x8000);
    TOrbProjection *p = FGlobe->Projection();
    const TOrbRect b = FSource->GetObjectBounds(i);
    if (p->Model()->TestBounds(b, w)) {
        w |= 0x8000;
        // t is the size of two pixels in globe units, at least 1 so that the divisions below never
        // divide by zero. At a scale factor of 0.01 it is 200: a box of 150 by 180 is tiny, one of
        // 150 by 300 is not. A box without width or height, such as a point, keeps the 0x4000 bit
        // it came with.
        const int32_t t = std::max<int32_t>(1, OrbRound32(2 / p->ScaleFactor()));
        if (b.Width > 0 && b.Height > 0) {
            if (Extended(b.Width) / t <= 1 && Extended(b.Height) / t <= 1)
                w |= 0x4000;
            else
                w &= uint16_t(~0x4000);
        }
    } else {
        w &= uint16_t(~0x8000);
    }
    return w;
}

// Draws the objects in index order, so later ones cover earlier ones. The projection's FarSidePass
// decides which side this call draws, and objects whose state word lacks that side's bit are
// passed over.
void TOrbLayer::Render()
{
    TOrbProjection *p = FGlobe->Projection();
    auto *canvas = dynamic_cast<TOrbCanvas *>(FGlobe->Canvas());
    if (!p || !canvas || !FSource || (!FNoInterrupt && FGlobe->Interrupted()) || !IsVisibleAtAltitude())
        return;
    const uint16_t pass = p->FarSidePass ? rsFarSide : rsNearSide;
    // The canvas belongs to the globe and is used by its other layers too, so each layer sets its
    // own colour adjustment before drawing.
    canvas->SetColorAdjustPercent(LayerColorAdjustPercent);
    canvas->SetColorAdjustTarget(LayerColorAdjustTarget);
    canvas->RefreshTools();
    int64_t deadline = TickCount() + FGlobe->PeriodicUpdateTime();
    // FSource and its count are read again at every step, so the loop ends properly if the source
    // is taken away or shrinks during drawing.
    for (int32_t i = 0; FSource && i < FSource->Count(); ++i) {
        const uint16_t w = RenderState(i);
        bool hidden = false;
        if ((w & 0x8000) && (w & pass)) {
            // A tiny object becomes one grey pixel at the left top corner of its bounds, with no
            // presenter, title or zoom check.
            if (w & 0x4000) {
                const TOrbRect b = FSource->GetObjectBounds(i);
                QPoint at;
                if (p->PointToScreen(MakePoint(b.Left, b.Top), at))
                    canvas->SetPixel(at.x(), at.y(), 0x808080);
            } else {
                TOrbObject *obj = FSource->GetObject(i);
                const int32_t altitude = p->Altitude();
                // Equal limits mean the object has no zoom range. Otherwise the lower limit is
                // left out and the upper one included, as for the layer.
                if (obj->ZoomMin == obj->ZoomMax || (obj->ZoomMin < altitude && altitude <= obj->ZoomMax)) {
                    TOrbPresenter *presenter = FindPresenter(obj->PresenterID);
                    if (presenter && presenter->Hidden) {
                        hidden = true;
                    } else if (presenter) {
                        presenter->RenderObject(obj, w);
                        if (FShowTitles)
                            RenderObjectTitle(obj, presenter);
                    } else {
                        FGlobe->ObjectRender(obj, w);
                    }
                }
            }
        }
        // The checks below run only at indexes 0, 256, 512 and so on, to keep their cost out of
        // the drawing of each object. An object whose presenter is hidden skips them as well.
        if (hidden || i % 256 != 0)
            continue;
        if (QCoreApplication::closingDown())
            break;
        if (!FNoInterrupt && (FGlobe->OrbOptions() & goInterruptable) && FGlobe->Interrupted())
            break;
        // With an update time of 500 and a start at tick 1000, the first check after tick 1500
        // calls PeriodicCopy, and the next deadline counts from the end of that copy. An update
        // time below 1 turns this off.
        if (FGlobe->PeriodicUpdateTime() >= 1 && TickCount() > deadline) {
            FGlobe->PeriodicCopy();
            deadline = TickCount() + FGlobe->PeriodicUpdateTime();
        }
    }
}

void TOrbLayer::RenderObjectTitle(TOrbObject *obj, TOrbPresenter *presenter)
{
    auto *canvas = dynamic_cast<TOrbCanvas *>(FGlobe->Canvas());
    TOrbProjection *p = FGlobe->Projection();
    if (!canvas || !p || presenter->TitleAlignment == TTitleAlignment::taNone || obj->Title.isEmpty())
        return;
    bool skip = false;
    // The presenter can veto the title of a single object by setting skip.
    presenter->BeforeRenderTitle(obj, skip);
    if (skip)
        return;
    TOrbFont &font = presenter->TitleFont();
    // Titles that would come out lower than 2 pixels, or than the globe's minimum text height if
    // that is larger, are left out.
    if (canvas->UnitSizeToPixels(font.FontSize(), font.FontUnit()) < std::max(2, FGlobe->MinTextHeight()))
        return;
    // An offset in pixels is used as it is. In another unit it is turned into globe units and
    // scaled, so it grows and shrinks with the zoom.
    const int32_t offset = font.FontUnit() == TOrbUnitTypes::Pixel
                               ? presenter->TitleOffset
                               : OrbRound32(p->ScaleFactor() * ValueToOrbUnits(font.FontUnit(), presenter->TitleOffset));
    font.Apply(canvas, obj->Selected());
    QPoint at;
    if (!p->PointToScreen(obj->GetCentroid(), at))
        return;
    struct TPlace {
        int Flags, Dx, Dy;
    };
    // By alignment: the text-align flags and the offset's direction in x and y.
    static constexpr TPlace places[] = {
        {0, 0, 0}, {30, 0, 0}, {26, -1, 0}, {24, 1, 0}, {10, -1, -1}, {14, 0, -1}, {8, 1, -1}, {2, -1, 1}, {6, 0, 1}, {0, 1, 1},
    };
    // The alignment's numeric value is the index, so the table must keep the order of the enum.
    // With the title point at 100, 50 and an offset of 4, entry 4 puts the text at 96, 46 and
    // entry 7 at 96, 54.
    const TPlace &place = places[size_t(presenter->TitleAlignment)];
    canvas->SetTextAlign(place.Flags);
    canvas->TextOut(at.x() + place.Dx * offset, at.y() + place.Dy * offset, obj->Title);
}

// Turns a change in the source into an action of the layer. Codes 0 and 1 go through SetVisible,
// so they also mark the layer as modified. For code 4 an animated layer only invalidates the
// window instead of asking for a full redraw. Code 5 reaches the globe as code 6.
void TOrbLayer::SourceNotify(int code, TOrbObjectData *item)
{
    switch (code) {
    case 0: SetVisible(true); break;
    case 1: SetVisible(false); break;
    case 2: FBounds = {}; Redraw(); break;
    case 3: Redraw(); break;
    case 4:
        if (FAnimated)
            FGlobe->InvalidateWindow();
        else
            Redraw();
        break;
    case 5: FGlobe->LayerNotify(6, item); break;
    default: break;
    }
}

TOrbObject *TOrbLayer::ObjectAtXY(int x, int y)
{
    TOrbPoint p;
    if (!FGlobe->Projection() || !FGlobe->Projection()->ScreenToGeo(x, y, p))
        return nullptr;
    return ObjectAtPoint(p);
}

TOrbObject *TOrbLayer::ObjectAtPoint(const TOrbPoint &p)
{
    if (!FSource || !IsVisibleAtAltitude())
        return nullptr;
    const int32_t t = OrbRound32(2 / FGlobe->Projection()->ScaleFactor());
    // Goes backwards because the last object drawn lies on top. A box that does not contain the
    // point rules the object out before it is fetched. An object with an empty box always gets the
    // full hit test, with a tolerance of about two pixels.
    for (int32_t i = FSource->Count() - 1; i >= 0; --i) {
        const TOrbRect b = FSource->GetObjectBounds(i);
        if (!OrbRectIsEmpty(b) && !PointInOrbRect(p, b))
            continue;
        TOrbObject *obj = FSource->GetObject(i);
        TOrbPresenter *presenter = FindPresenter(obj->PresenterID);
        if (presenter ? presenter->HitTest(p, t, obj) : obj->HitTest(p, t))
            return obj;
    }
    return nullptr;
}

TOrbObject *TOrbLayer::FindObjectByTitle(const QString &title, TOrbObject *after, bool *passed)
{
    if (!FSource)
        return nullptr;
    int32_t start = 0;
    if (after) {
        // An object from another source, or one without an index, ends the search with passed left
        // untouched, which tells the store that its starting point was not found here.
        if (after->Source() != FSource || after->Index < 0)
            return nullptr;
        start = after->Index + 1;
        if (passed)
            *passed = true;
    }
    for (int32_t i = start; i < FSource->Count(); ++i) {
        TOrbObject *obj = FSource->GetObject(i);
        if (obj->Title.compare(title, Qt::CaseInsensitive) == 0)
            return obj;
    }
    return nullptr;
}

TOrbObject *TOrbLayer::FindObjectByID(int32_t id)
{
    for (int32_t i = 0; FSource && i < FSource->Count(); ++i)
        if (TOrbObject *obj = FSource->GetObject(i); obj->ID == id)
            return obj;
    return nullptr;
}

OrbXML_Element *TOrbLayer::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    e->AddAttribute(QStringLiteral("Class"), ClassName());
    e->AddAttribute(QStringLiteral("Name"), GetName());
    e->AddAttribute(QStringLiteral("Animated"), BoolText(FAnimated));
    e->AddAttribute(QStringLiteral("Enabled"), BoolText(FEnabled));
    e->AddAttribute(QStringLiteral("ShowTitles"), BoolText(FShowTitles));
    e->AddAttribute(QStringLiteral("Visible"), BoolText(FVisible));
    e->AddAttribute(QStringLiteral("ZoomUnits"), UnitsToStr(FZoomUnits));
    e->AddIntAttribute(QStringLiteral("ZoomMin"), FZoomMin);
    e->AddIntAttribute(QStringLiteral("ZoomMax"), FZoomMax);
    e->AddElement(QStringLiteral("Presenters"), FPresenters->SaveEnvironment());
    if (FSource)
        e->AddElement(QStringLiteral("Objects"), FSource->SaveEnvironment());
    Modified = false;
    return e;
}

void TOrbLayer::LoadEnvironment(const OrbXML_Element *e)
{
    ResetToDefaults();
    if (!e)
        return;
    SetName(OrbXML_Element::GetAttribute(e, QStringLiteral("Name"), GetName()));
    FAnimated = BoolAttribute(e, "Animated", FAnimated);
    FEnabled = BoolAttribute(e, "Enabled", FEnabled);
    FShowTitles = BoolAttribute(e, "ShowTitles", FShowTitles);
    FVisible = BoolAttribute(e, "Visible", FVisible);
    // The units must be read before the limits. SetZoomUnits converts the limits it finds, which
    // are still 0 after the reset; the stored numbers are already in these units and would
    // otherwise be converted wrongly.
    SetZoomUnits(StrToUnits(OrbXML_Element::GetAttribute(e, QStringLiteral("ZoomUnits"), UnitsToStr(FZoomUnits))));
    FZoomMin = int32_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("ZoomMin"), FZoomMin));
    FZoomMax = int32_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("ZoomMax"), FZoomMax));
    FPresenters->LoadEnvironment(OrbXML_Element::FindElement(e, QStringLiteral("Presenters"), 0));
    if (const OrbXML_Element *objects = OrbXML_Element::FindElement(e, QStringLiteral("Objects"), 0)) {
        const QString cls = OrbXML_Element::GetAttribute(objects, QStringLiteral("Class"), QString());
        // The class name in the element decides which kind of source is made. An object of another
        // kind is freed before the exception leaves.
        TOrbRoot *made = FindOrbClass(cls).Create(FGlobe);
        auto *source = dynamic_cast<TOrbObjectSource *>(made);
        if (!source) {
            delete made;
            throw EOrbException(OrbText::ClassNotFound().arg(cls));
        }
        SetObjectSource(source);
        source->LoadEnvironment(objects);
    }
    Modified = false;
}

// ---- TOrbLayerStore

TOrbLayerStore::TOrbLayerStore(TOrbBase *globe) : FGlobe(globe)
{
    FGlobal = std::make_unique<TOrbPresenterStore>(globe);
    FGlobal->Add(new TPointPresenter(globe, -1));
    FGlobal->Add(new TPolyPresenter(globe, -2));
}

TOrbLayerStore::~TOrbLayerStore() { Clear(); }

TOrbLayer *TOrbLayerStore::GetLayer(int i) const
{
    if (i < 0 || i >= Count())
        throw EOrbException(OrbText::BadLayerIndex().arg(i));
    return FLayers[size_t(i)];
}

TOrbRect TOrbLayerStore::GetBounds()
{
    TOrbRect r;
    for (TOrbLayer *l : FLayers)
        r = UnionOrbRect(r, l->GetBounds());
    return r;
}

void TOrbLayerStore::SetCount(int n)
{
    // Only shrinks the list, from its end; a larger count changes nothing and a negative one
    // counts as 0. Clearing LayerStore first keeps the layer's destructor from calling Remove on
    // this store.
    while (Count() > std::max(n, 0)) {
        TOrbLayer *l = FLayers.back();
        FLayers.pop_back();
        l->LayerStore = nullptr;
        delete l;
    }
}

int32_t TOrbLayerStore::SelectedCount()
{
    int32_t n = 0;
    for (TOrbLayer *l : FLayers)
        n += l->SelectedCount();
    return n;
}

TOrbObject *TOrbLayerStore::GetSelected(int n)
{
    for (TOrbLayer *l : FLayers) {
        TOrbObjectSource *s = l->ObjectSource();
        // n counts selected objects only, across the layers in list order, because the decrement
        // runs only for a selected one. With n = 2 the first two bring it to 0 and the third is
        // returned. A negative n finds nothing.
        for (int32_t i = 0; s && i < s->Count(); ++i)
            if ((s->GetObjectState(i) & osSelected) && n-- == 0)
                return s->GetObject(i);
    }
    return nullptr;
}

void TOrbLayerStore::SetSelectedObject(TOrbObject *obj)
{
    // Compares with the remembered object only, so passing that one again does nothing, whatever
    // else is selected. Otherwise every selected object in all layers is deselected before the new
    // one is selected.
    if (obj == FLastSelected)
        return;
    FLastSelected = obj;
    for (TOrbLayer *l : FLayers) {
        TOrbObjectSource *s = l->ObjectSource();
        for (int32_t i = 0; s && i < s->Count(); ++i)
            if (s->GetObjectState(i) & osSelected)
                s->GetObject(i)->SetSelected(false);
    }
    if (obj)
        obj->SetSelected(true);
}

void TOrbLayerStore::Add(TOrbLayer *layer)
{
    if (!layer || IndexOf(layer) >= 0)
        return;
    layer->LayerStore = this;
    FLayers.push_back(layer);
    FGlobe->Redraw();
}

void TOrbLayerStore::Remove(TOrbLayer *layer)
{
    const auto it = std::find(FLayers.begin(), FLayers.end(), layer);
    if (it == FLayers.end())
        return;
    FLayers.erase(it);
    layer->LayerStore = nullptr;
    FGlobe->Redraw();
}

void TOrbLayerStore::Delete(TOrbLayer *layer)
{
    Remove(layer);
    delete layer;
}

void TOrbLayerStore::Move(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    TOrbLayer *l = FLayers[size_t(from)];
    // The target index is the layer's final place, counted after it was taken out: moving from 0
    // to 2 turns A, B, C, D into B, C, A, D. A higher place means drawn later, and so on top.
    FLayers.erase(FLayers.begin() + from);
    FLayers.insert(FLayers.begin() + to, l);
    FGlobe->Redraw();
}

int TOrbLayerStore::IndexOf(const TOrbLayer *layer) const
{
    const auto it = std::find(FLayers.begin(), FLayers.end(), layer);
    return it == FLayers.end() ? -1 : int(it - FLayers.begin());
}

int TOrbLayerStore::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (FLayers[size_t(i)]->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TOrbLayer *TOrbLayerStore::LayerByName(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? nullptr : FLayers[size_t(i)];
}

TOrbObject *TOrbLayerStore::ObjectAtPoint(const TOrbPoint &p)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (TOrbObject *obj = FLayers[size_t(i)]->ObjectAtPoint(p))
            return obj;
    return nullptr;
}

TOrbObject *TOrbLayerStore::ObjectAtXY(int x, int y)
{
    for (int i = Count() - 1; i >= 0; --i) {
        TOrbLayer *l = FLayers[size_t(i)];
        // Disabled layers are skipped here but not in ObjectAtPoint, which looks only at
        // visibility and altitude.
        if (!l->Enabled() || !l->Visible())
            continue;
        if (TOrbObject *obj = l->ObjectAtXY(x, y))
            return obj;
    }
    return nullptr;
}

TOrbObject *TOrbLayerStore::FindObjectByTitle(const QString &title, TOrbObject *after)
{
    // Layers before the one holding After are passed over.
    bool passed = after == nullptr;
    // Layers are skipped until the one whose source holds the starting object. Once that layer has
    // set passed, the layers after it are searched from their first object.
    for (TOrbLayer *l : FLayers) {
        if (!passed) {
            if (!after->Source() || after->Source() != l->ObjectSource())
                continue;
            if (TOrbObject *obj = l->FindObjectByTitle(title, after, &passed))
                return obj;
            continue;
        }
        if (TOrbObject *obj = l->FindObjectByTitle(title, nullptr))
            return obj;
    }
    return nullptr;
}

TOrbObject *TOrbLayerStore::FindObjectByID(int32_t id)
{
    for (TOrbLayer *l : FLayers)
        if (TOrbObject *obj = l->FindObjectByID(id))
            return obj;
    return nullptr;
}

void TOrbLayerStore::Render(bool animated)
{
    // Draws either the animated or the other layers, in list order. Going by index, with the size
    // read at each step, stays valid if the list changes while a layer draws.
    for (size_t i = 0; i < FLayers.size(); ++i)
        if (FLayers[i]->Animated() == animated)
            FLayers[i]->Render();
}

OrbXML_Element *TOrbLayerStore::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    e->AddElement(QStringLiteral("GlobalPresenters"), FGlobal->SaveEnvironment());
    // The layers are written in list order and read back in the same order, which keeps their
    // drawing order.
    for (TOrbLayer *l : FLayers)
        e->AddElement(QStringLiteral("Layer"), l->SaveEnvironment());
    return e;
}

void TOrbLayerStore::LoadEnvironment(const OrbXML_Element *e)
{
    Clear();
    if (!e)
        return;
    FGlobal->LoadEnvironment(OrbXML_Element::FindElement(e, QStringLiteral("GlobalPresenters"), 0));
    for (int n = 0;; ++n) {
        const OrbXML_Element *child = OrbXML_Element::FindElement(e, QStringLiteral("Layer"), n);
        if (!child)
            break;
        const QString cls = OrbXML_Element::GetAttribute(child, QStringLiteral("Class"), QStringLiteral("TOrbLayer"));
        TOrbRoot *made = FindOrbClass(cls).Create(FGlobe);
        auto *layer = dynamic_cast<TOrbLayer *>(made);
        if (!layer) {
            delete made;
            throw EOrbException(OrbText::ClassNotFound().arg(cls));
        }
        // Creating a layer already notifies the globe, so it is added here only if it is not in
        // the list by then.
        if (IndexOf(layer) < 0)
            Add(layer);
        // A layer that fails to load is taken out and freed before the exception goes on. The
        // layers loaded before it stay in the store.
        try {
            layer->LoadEnvironment(child);
            if (layer->ObjectSource())
                layer->ObjectSource()->SetActive(true);
        } catch (...) {
            Delete(layer);
            throw;
        }
        if (!layer->ObjectSource() || !layer->ObjectSource()->Active()) {
            Delete(layer);
            break;
        }
    }
}

// LoadEnvironment finds layer and source classes by name, so this has to run before an environment
// is loaded.
void RegisterLayerClasses() { RegisterOrbClasses<TOrbLayer, TOrbFileReader>(); }
