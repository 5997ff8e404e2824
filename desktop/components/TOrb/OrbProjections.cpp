// The view of the globe and its exchangeable projection models (rotating sphere, plate carree,
// Mercator, turned plate carree): properties, screen and geographic conversion, zoom and fitting.
#include "OrbProjections.h"
#include "OrbConsts.h"

#include "OrbCanvasIntf.h"
#include "OrbXML.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr Extended kTan50 = 1.19175359259421L; // tan(50 degrees): altitude of a scale
constexpr int32_t kSampleStep = 81000000;      // 15 degrees between bound samples


int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// Sets bit 4 above the canvas, 8 below, 1 left and 2 right; 0 means inside, with the edges
// themselves counted as inside. On an 800 by 600 canvas, x = -5 and y = 700 give 9. ClipCode
// passes 0 for one coordinate to get the bits of the other axis alone.
int CornerCode(int32_t x, int32_t y, int w, int h)
{
    int c = 0;
    if (y < 0)
        c |= 4;
    else if (y > h)
        c |= 8;
    if (x < 0)
        c |= 1;
    else if (x > w)
        c |= 2;
    return c;
}

// The scale at which the extents fill the canvas.
Extended FitScale(const TOrbExtents &e, int w, int h)
{
    // The smaller ratio wins, so the whole extents fit and the other axis keeps a margin. For a
    // map of 360 by 180 degrees on 800 by 600 pixels, 800/360 = 2.22 beats 600/180 = 3.33, so the
    // width decides.
    return std::min(Extended(h) / std::fabs(Extended(e.Bottom) - e.Top), Extended(w) / std::fabs(Extended(e.Right) - e.Left));
}

} // namespace

// ---- TOrbProjection

TOrbProjection::TOrbProjection(TOrbBase *globe) : FGlobe(globe)
{
    if (!globe)
        throw EOrbException(OrbText::ProjectionNilParent());
    // The model has to exist before the scale is worked out, because FitScale below asks it for
    // its extents.
    FModel = new TSphericalPrj(this);
    FMinLongitude = -180;
    FMinLatitude = -90;
    FMaxLongitude = 180;
    FMaxLatitude = 90;
    FXRotation = 23.5L;
    const int w = globe->CanvasWidth(), h = globe->CanvasHeight();
    Extended s = FitScale(FModel->GetExtents(), w, h);
    if (s > 3)
        s = 3;
    // Keeps the scale above zero on a canvas without width or height; the altitude here and the
    // inverse matrix of the sphere both divide by it.
    if (s < 1e-10L)
        s = 1e-10L;
    FScaleFactor = s;
    FAltitude = OrbRound32(1 / (s * kTan50));
    FXOrigin = w / 2;
    FYOrigin = h / 2;
    // The model derives its own state from the fields, so the codes are replayed after scale and
    // origin are set. SetProjectionModel does the same for a newly installed model.
    for (int i = 0; i <= pcMinZoom; ++i)
        FModel->PropertyChanged(i);
}

// The projection owns its model, whether made in the constructor, handed to SetProjectionModel or
// cloned by Assign.
TOrbProjection::~TOrbProjection() { delete FModel; }

// The model hears of the change first, so that its derived values are up to date when the scroll
// bars and the redraw rely on them.
void TOrbProjection::Notify(int code)
{
    FModel->PropertyChanged(code);
    FGlobe->UpdateScrollBars();
    FGlobe->Redraw();
}

// Handles the two origin codes and ignores others. The early return on an equal value also keeps
// repeated settings from causing redraws, which matters because models write the origin from
// inside their own PropertyChanged.
void TOrbProjection::SetIntProperty(int index, int32_t value)
{
    int32_t *field = index == pcXOrigin ? &FXOrigin : index == pcYOrigin ? &FYOrigin : nullptr;
    if (!field || *field == value)
        return;
    *field = value;
    Touch();
    FModel->PropertyChanged(index);
    FGlobe->Redraw();
}

// LoadEnvironment takes its defaults from here, so a code that is added to SetFloatProperty but
// not to this switch would load as 0 when its attribute is absent.
Extended TOrbProjection::GetFloatProperty(int index) const
{
    switch (index) {
    case pcXRotation: return FXRotation;
    case pcYRotation: return FYRotation;
    case pcZRotation: return FZRotation;
    case pcCentralMeridian: return FCentralMeridian;
    case pcCentralParallel: return FCentralParallel;
    case pcFirstParallel: return FFirstParallel;
    case pcSecondParallel: return FSecondParallel;
    case pcMaxLatitude: return FMaxLatitude;
    case pcMinLatitude: return FMinLatitude;
    case pcMaxLongitude: return FMaxLongitude;
    case pcMinLongitude: return FMinLongitude;
    case pcMaxZoom: return FMaxZoom;
    case pcMinZoom: return FMinZoom;
    default: return 0;
    }
}

// Stores the value within its limits, then tells the model. A model may call back from
// PropertyChanged with a corrected value: that call stores and notifies again, and the next one
// finds the field equal and returns, which ends the recursion. A code without a field here stores
// nothing but still reaches Notify.
void TOrbProjection::SetFloatProperty(int index, Extended value)
{
    Extended *field = nullptr;
    Extended stored = value;
    switch (index) {
    case pcXRotation: field = &FXRotation; break;
    case pcYRotation: field = &FYRotation; stored = NormalizeDegrees(value); break;
    case pcZRotation: field = &FZRotation; break;
    case pcCentralMeridian: field = &FCentralMeridian; break;
    case pcCentralParallel: field = &FCentralParallel; break;
    case pcFirstParallel: field = &FFirstParallel; break;
    case pcSecondParallel: field = &FSecondParallel; break;
    case pcMaxLatitude: field = &FMaxLatitude; stored = std::min<Extended>(90, value); break;
    case pcMinLatitude: field = &FMinLatitude; stored = std::max<Extended>(-90, value); break;
    case pcMaxLongitude: field = &FMaxLongitude; stored = std::min<Extended>(180, value); break;
    case pcMinLongitude: field = &FMinLongitude; stored = std::max<Extended>(-180, value); break;
    // The cap of 3 is the same ceiling that SetScaleFactor applies, so a stored maximum cannot
    // exceed what zooming can reach.
    case pcMaxZoom: field = &FMaxZoom; stored = std::min<Extended>(3, value); break;
    case pcMinZoom: field = &FMinZoom; stored = std::max<Extended>(3e-8L, value); break;
    default: break;
    }
    if (field) {
        if (value == *field)
            return;
        *field = stored;
        Touch();
    }
    Notify(index);
}

// Tells the model alone, without Touch or Redraw: the setting decides what a later change of the X
// rotation does and moves nothing by itself.
void TOrbProjection::SetXAxisChanges(TXAxisChanges v)
{
    if (v == FXAxisChanges)
        return;
    FXAxisChanges = v;
    FModel->PropertyChanged(pcXAxisChanges);
}

void TOrbProjection::SetYAxisChanges(TYAxisChanges v)
{
    if (v == FYAxisChanges)
        return;
    FYAxisChanges = v;
    FModel->PropertyChanged(pcYAxisChanges);
}

// Both coordinates are stored before OnPanned is raised, so a handler sees the finished position
// and gets one call per move, not one per axis. Nothing is raised while loading or when the origin
// stays where it was.
void TOrbProjection::SetOrigin(const QPoint &p)
{
    if (p.x() != FXOrigin || p.y() != FYOrigin) {
        SetIntProperty(pcXOrigin, p.x());
        SetIntProperty(pcYOrigin, p.y());
        if (FGlobe->OnPanned && !FGlobe->IsLoading())
            FGlobe->OnPanned();
    }
    FGlobe->UpdateScrollBars();
    FGlobe->Redraw();
}

TOrbExtents TOrbProjection::GetExtents() const { return FModel->GetExtents(); }

// The model answers through slot 0 of the shared screen point buffer, with longitude in x and
// latitude in y, so what the slot held before is lost. A miss yields a half circle in both fields,
// a latitude that no place has, since latitudes end at a quarter circle.
bool TOrbProjection::ScreenToGeo(int32_t x, int32_t y, TOrbPoint &p) const
{
    if (FModel->XYToPointLL(x, y, 0)) {
        const QPoint s = ScreenPointAt(0);
        p = MakePoint(s.x(), s.y());
        return true;
    }
    p = {OrbHalfCircle, OrbHalfCircle, 0};
    return false;
}

// The pixel is filled in even when the result is false: the models here compute a position for a
// point behind the globe or outside the extents too.
bool TOrbProjection::GeoToScreen(int32_t lon, int32_t lat, QPoint &screen) const
{
    const bool visible = FModel->LLToXY(lon, lat, 0);
    screen = ScreenPointAt(0);
    return visible;
}

// Compares pixels and ignores visibility, so a point on the near side and one behind it on the far
// side can count as the same.
bool TOrbProjection::SameScreenPoint(const TOrbPoint &a, const TOrbPoint &b) const
{
    QPoint pa, pb;
    GeoToScreen(a.Longitude, a.Latitude, pa);
    GeoToScreen(b.Longitude, b.Latitude, pb);
    return pa == pb;
}

// Unlike GeoToScreen this hands over the whole point with its height, which lets the sphere report
// a raised point behind the globe as visible.
bool TOrbProjection::PointToScreen(const TOrbPoint &p, QPoint &screen) const
{
    const bool visible = FModel->PointLLToXY(p, 0);
    screen = ScreenPointAt(0);
    return visible;
}

// Returns 2147483647 when the middle of the canvas lies off the map. Callers have to test for that
// before using the result as degrees.
Extended TOrbProjection::GetCenterLatitude() const
{
    TOrbPoint p;
    if (!ScreenToGeo(FGlobe->CanvasWidth() / 2, FGlobe->CanvasHeight() / 2, p))
        return 2147483647;
    return OrbUnitsToDegrees(p.Latitude);
}

Extended TOrbProjection::GetCenterLongitude() const
{
    TOrbPoint p;
    if (!ScreenToGeo(FGlobe->CanvasWidth() / 2, FGlobe->CanvasHeight() / 2, p))
        return 2147483647;
    return OrbUnitsToDegrees(p.Longitude);
}

// Puts the origin in the middle of the canvas, reads the latitude found there and turns the X
// rotation by the difference. With rotation 20, latitude 20 at the origin and 50 wanted, the new
// rotation is 20 - (20 - 50) = 50. The origin must move first, because the reading is taken at it.
void TOrbProjection::SetCenterLatitude(Extended degrees)
{
    SetIntProperty(pcYOrigin, FGlobe->CanvasHeight() / 2);
    TOrbPoint p;
    ScreenToGeo(FXOrigin, FYOrigin, p);
    SetFloatProperty(pcXRotation, FXRotation - (OrbUnitsToDegrees(p.Latitude) - degrees));
}

// Works like SetCenterLatitude, on the Y rotation. The sum may run past a half turn, which
// SetFloatProperty normalizes.
void TOrbProjection::SetCenterLongitude(Extended degrees)
{
    SetIntProperty(pcXOrigin, FGlobe->CanvasWidth() / 2);
    TOrbPoint p;
    ScreenToGeo(FXOrigin, FYOrigin, p);
    SetFloatProperty(pcYRotation, FYRotation - (OrbUnitsToDegrees(p.Longitude) - degrees));
}

// Altitude and scale are inverse to each other: 1000 gives 1 / (1000 * 1.19175) = 0.000839.
// FAltitude is not set here but by SetScaleFactor, from the scale it finally accepts. Zero asks
// for the fitting scale, and a negative altitude gives a negative scale, which is ignored there.
void TOrbProjection::SetAltitude(int32_t a)
{
    if (a == 0)
        SetScaleFactor(0);
    else
        SetScaleFactor(1 / (a * kTan50));
}

// Stores scale and origin as given, without the limits, the view rectangle and the OnZoomed call
// of SetScaleFactor. The scale must be positive, since the altitude divides by it.
void TOrbProjection::StoreZoom(Extended scale, int32_t xOrigin, int32_t yOrigin)
{
    SetIntProperty(pcXOrigin, xOrigin);
    SetIntProperty(pcYOrigin, yOrigin);
    FScaleFactor = scale;
    Touch();
    FAltitude = OrbRound32(1 / (scale * kTan50));
    FModel->PropertyChanged(pcScale);
}

// Zooms about the middle of the canvas. A scale of 0 asks for the one that fits the extents; NaN,
// negative values and changes below 1e-10 are ignored.
void TOrbProjection::SetScaleFactor(Extended x)
{
    if (std::isnan(x) || x < 0 || std::fabs(x - FScaleFactor) < 1e-10L)
        return;
    const int w = FGlobe->CanvasWidth(), h = FGlobe->CanvasHeight();
    // The zoom limits count only while the maximum is above the minimum; equal values switch them
    // off.
    if (FMaxZoom > FMinZoom)
        x = ClampExtended(x, FMinZoom, FMaxZoom);
    if (x == 0) {
        SetIntProperty(pcXOrigin, OrbRound32(w / 2.0L));
        SetIntProperty(pcYOrigin, OrbRound32(h / 2.0L));
        x = FitScale(FModel->GetExtents(), w, h);
    }
    if (x > 3)
        x = 3;
    // The view rectangle set below measures the canvas divided by the scale, and its sides must
    // fit 32 bits. A canvas 1000 pixels wide therefore allows no scale under 1000 / 2147483647,
    // about 4.66e-7. This comes after the zoom limits and overrides them.
    if (x > 0 && std::max(w, h) / x > 2147483647.0L)
        x = std::max(w, h) / 2147483647.0L;
    if (x != FScaleFactor && x > 0 && std::isfinite(x)) {
        // The distance from origin to canvas middle grows with the scale, so the place in the
        // middle stays put. On a width of 800 with the origin at 300, doubling the scale gives 2 *
        // (300 - 400) + 400 = 200. FScaleFactor must still hold the old scale here, which is why
        // it is assigned further down.
        SetIntProperty(pcXOrigin, OrbRound32(x * (FXOrigin - w / 2.0L) / FScaleFactor + w / 2.0L));
        SetIntProperty(pcYOrigin, OrbRound32(x * (FYOrigin - h / 2.0L) / FScaleFactor + h / 2.0L));
        FAltitude = OrbRound32(1 / (x * kTan50));
        FGlobe->SetViewRect(QRect(0, 0, OrbRound32(w / x), OrbRound32(h / x)));
        FScaleFactor = x;
        Touch();
        FModel->PropertyChanged(pcScale);
        FGlobe->Redraw();
        // Raised last, when model, origin and view rectangle already match the new scale.
        if (FGlobe->OnZoomed && !FGlobe->IsLoading())
            FGlobe->OnZoomed();
    }
    FGlobe->UpdateScrollBars();
}

// Takes ownership of the model and frees the old one; nullptr brings back the sphere. When the
// class changes, the place in the middle of the canvas is carried over to the new model.
void TOrbProjection::SetProjectionModel(TCustomProjectionModel *model)
{
    const int w = FGlobe->CanvasWidth(), h = FGlobe->CanvasHeight();
    bool remembered = false;
    TOrbPoint centre;
    // Must run before the old model is freed, since that model translates the middle of the canvas
    // into a place. If the middle is off the map there is nothing to restore and the view is left
    // as it is.
    if (!model || !FModel || model->ClassName() != FModel->ClassName()) {
        if (FModel && FModel->XYToPointLL(w / 2, h / 2, 0)) {
            const QPoint s = ScreenPointAt(0);
            centre = MakePoint(s.x(), s.y());
            remembered = true;
        }
    }
    // Passing the current model again must not free it, as it stays in use below.
    if (model != FModel)
        delete FModel;
    FModel = model ? model : new TSphericalPrj(this);
    Touch();
    for (int i = 0; i <= pcMinZoom; ++i)
        FModel->PropertyChanged(i);
    // Scale, then origin, then place: the remembered point is centred last, because the two steps
    // before it move the map.
    if (remembered) {
        FGlobe->ZoomToRect(FGlobe->ViewRect());
        SetOrigin(QPoint(w / 2, h / 2));
        FGlobe->CenterOnPoint(centre.Longitude, centre.Latitude);
    }
    FGlobe->Redraw();
}

// The result belongs to the caller. Making a model already has an effect on this projection: its
// constructor writes ModelFlags and the line steps.
TCustomProjectionModel *TOrbProjection::CreateModel(const QString &name)
{
    const TOrbClassInfo &info = FindOrbClass(name);
    // The static_cast below relies on this test; a registered class of another kind must not get
    // past it.
    if (!info.InheritsFrom(QLatin1String(TCustomProjectionModel::StaticClassName)))
        throw EOrbException(OrbText::NotAProjectionModel().arg(name));
    return static_cast<TCustomProjectionModel *>(info.Create(this));
}

QString TOrbProjection::GetProjectionClass() const { return FModel->ClassName(); }

// Class names compare without regard to case, and naming the current class changes nothing.
// Leaving TCartesianPrj ends the min/max limits, which are tied to that model.
void TOrbProjection::SetProjectionClass(const QString &name)
{
    if (name.compare(FModel->ClassName(), Qt::CaseInsensitive) == 0)
        return;
    SetProjectionModel(CreateModel(name));
    if (FUseMinMaxLimits && name.compare(QLatin1String("TCartesianPrj"), Qt::CaseInsensitive) != 0)
        SetUseMinMaxLimits(false);
}

// Switching off just clears the flag. Switching on forces the setup the limits need: rotations
// shift the origin, the central meridian and parallel are 0, and the model is TCartesianPrj. The
// closing SetProjectionClass does not call back here, because its name is the one that keeps the
// flag.
void TOrbProjection::SetUseMinMaxLimits(bool on)
{
    FUseMinMaxLimits = on;
    if (!on)
        return;
    SetYAxisChanges(TYAxisChanges::yaXOrigin);
    SetXAxisChanges(TXAxisChanges::xaYOrigin);
    SetFloatProperty(pcCentralMeridian, 0);
    SetFloatProperty(pcCentralParallel, 0);
    SetProjectionClass(QStringLiteral("TCartesianPrj"));
}

// Writes the fields directly and not through the setters, so copying causes no redraw or events
// and no model reacts to half-copied values.
void TOrbProjection::Assign(const TOrbProjection &source)
{
    if (&source == this)
        return;
    // The model first: constructors of some models preset parallels, which the copied
    // values must then override.
    TCustomProjectionModel *model = source.FModel->Clone(this);
    delete FModel;
    FModel = model;
    FXOrigin = source.FXOrigin;
    FYOrigin = source.FYOrigin;
    FAltitude = source.FAltitude;
    FXRotation = source.FXRotation;
    FYRotation = source.FYRotation;
    FZRotation = source.FZRotation;
    FMaxLatitude = source.FMaxLatitude;
    FMinLatitude = source.FMinLatitude;
    FMaxLongitude = source.FMaxLongitude;
    FMinLongitude = source.FMinLongitude;
    FMaxZoom = source.FMaxZoom;
    FMinZoom = source.FMinZoom;
    FScaleFactor = source.FScaleFactor;
    FCentralMeridian = source.FCentralMeridian;
    FCentralParallel = source.FCentralParallel;
    FFirstParallel = source.FFirstParallel;
    FSecondParallel = source.FSecondParallel;
    FSpheroid = source.FSpheroid;
    FXAxisChanges = source.FXAxisChanges;
    FYAxisChanges = source.FYAxisChanges;
    // The constructor of the cloned model has written its own steps and flags into this
    // projection; these lines replace them with those of the source.
    MeridianSteps = source.MeridianSteps;
    ParallelSteps = source.ParallelSteps;
    ModelFlags = source.ModelFlags;
    FarSidePass = source.FarSidePass;
    Touch();
    // PropertyChanged is not run for the copied fields, so what the model derived from them, such
    // as the matrices and radius of the sphere, is copied as well.
    FModel->Assign(*source.FModel);
}

// The copy refers to the same globe and belongs to the caller.
TOrbProjection *TOrbProjection::Clone() const
{
    auto *p = new TOrbProjection(FGlobe);
    p->Assign(*this);
    return p;
}

// The altitude is left out because SetScaleFactor derives it from the scale on loading. The
// attribute names must stay in step with LoadEnvironment.
OrbXML_Element *TOrbProjection::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    e->AddFloatAttribute(QStringLiteral("ScaleFactor"), FScaleFactor);
    e->AddFloatAttribute(QStringLiteral("CentralMeridian"), FCentralMeridian);
    e->AddFloatAttribute(QStringLiteral("CentralParallel"), FCentralParallel);
    e->AddFloatAttribute(QStringLiteral("FirstParallel"), FFirstParallel);
    e->AddFloatAttribute(QStringLiteral("SecondParallel"), FSecondParallel);
    e->AddFloatAttribute(QStringLiteral("MaxLatitude"), FMaxLatitude);
    e->AddFloatAttribute(QStringLiteral("MaxLongitude"), FMaxLongitude);
    e->AddFloatAttribute(QStringLiteral("MaxZoom"), FMaxZoom);
    e->AddFloatAttribute(QStringLiteral("MinLatitude"), FMinLatitude);
    e->AddFloatAttribute(QStringLiteral("MinLongitude"), FMinLongitude);
    e->AddFloatAttribute(QStringLiteral("MinZoom"), FMinZoom);
    e->AddIntAttribute(QStringLiteral("Spheroid"), int(FSpheroid));
    e->AddFloatAttribute(QStringLiteral("XRotation"), FXRotation);
    e->AddFloatAttribute(QStringLiteral("YRotation"), FYRotation);
    e->AddFloatAttribute(QStringLiteral("ZRotation"), FZRotation);
    e->AddIntAttribute(QStringLiteral("XOrigin"), FXOrigin);
    e->AddIntAttribute(QStringLiteral("YOrigin"), FYOrigin);
    e->AddIntAttribute(QStringLiteral("XAxisChanges"), int(FXAxisChanges));
    e->AddIntAttribute(QStringLiteral("YAxisChanges"), int(FYAxisChanges));
    e->AddElement(QStringLiteral("ProjectionModel"), FModel->SaveEnvironment());
    return e;
}

// An absent attribute keeps the current value, and a null element changes nothing. The order
// matters, since several setters move values that belong to others: the model comes first, the
// origin after scale and rotations, the central meridian and parallel at the end.
void TOrbProjection::LoadEnvironment(const OrbXML_Element *e)
{
    if (!e)
        return;
    using X = OrbXML_Element;
    if (const OrbXML_Element *m = X::FindElement(e, QStringLiteral("ProjectionModel"), 0)) {
        const QString name = X::GetAttribute(m, QStringLiteral("Class"), FModel->ClassName());
        TCustomProjectionModel *model = CreateModel(name);
        // The model reads its settings before it is installed, so SetProjectionModel already works
        // with the loaded state.
        model->LoadEnvironment(m);
        SetProjectionModel(model);
    }
    FSpheroid = TSpheroid(X::GetIntAttribute(e, QStringLiteral("Spheroid"), int(FSpheroid)));
    SetYAxisChanges(TYAxisChanges(X::GetIntAttribute(e, QStringLiteral("YAxisChanges"), int(FYAxisChanges))));
    SetXAxisChanges(TXAxisChanges(X::GetIntAttribute(e, QStringLiteral("XAxisChanges"), int(FXAxisChanges))));
    SetScaleFactor(X::GetFloatAttribute(e, QStringLiteral("ScaleFactor"), FScaleFactor));
    const struct { const char *name; int index; } floats[] = {
        {"MaxLatitude", pcMaxLatitude}, {"MaxLongitude", pcMaxLongitude}, {"MaxZoom", pcMaxZoom},
        {"MinLatitude", pcMinLatitude}, {"MinLongitude", pcMinLongitude}, {"MinZoom", pcMinZoom},
        {"XRotation", pcXRotation},     {"YRotation", pcYRotation},       {"ZRotation", pcZRotation},
    };
    for (const auto &f : floats)
        SetFloatProperty(f.index, X::GetFloatAttribute(e, QLatin1String(f.name), GetFloatProperty(f.index)));
    // The origin follows scale and rotations because both can shift it: SetScaleFactor moves it
    // about the canvas middle, and a flat model may turn a rotation into a shift. Loaded earlier,
    // it would be overwritten.
    SetIntProperty(pcXOrigin, int32_t(X::GetIntAttribute(e, QStringLiteral("XOrigin"), FXOrigin)));
    SetIntProperty(pcYOrigin, int32_t(X::GetIntAttribute(e, QStringLiteral("YOrigin"), FYOrigin)));
    // These come after the rotations, since a flat model may add a change of rotation to the
    // central meridian or parallel; the stored values then have the last word.
    const struct { const char *name; int index; } parallels[] = {
        {"CentralMeridian", pcCentralMeridian}, {"CentralParallel", pcCentralParallel},
        {"FirstParallel", pcFirstParallel},     {"SecondParallel", pcSecondParallel},
    };
    for (const auto &f : parallels)
        SetFloatProperty(f.index, X::GetFloatAttribute(e, QLatin1String(f.name), GetFloatProperty(f.index)));
}

// ---- models

TCustomProjectionModel *TCustomProjectionModel::Clone(TOrbProjection *projection) const
{
    // Creation goes by class name, so the copy has the class of the source even when called
    // through the base; that class must be registered. The constructor also writes its defaults
    // into the given projection.
    auto *m = static_cast<TCustomProjectionModel *>(FindOrbClass(ClassName()).Create(projection));
    m->Assign(*this);
    return m;
}

// Defaults for the derived models. A derived constructor runs afterwards and may replace them, as
// TSphericalPrj does with half the steps.
TProjectionModel::TProjectionModel(TOrbProjection *projection) : TCustomProjectionModel(projection)
{
    projection->MeridianSteps = 72;
    projection->ParallelSteps = 144;
}

// The class name is enough: the remaining state of the model is derived again from the
// projection's properties.
OrbXML_Element *TProjectionModel::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    e->AddAttribute(QStringLiteral("Class"), ClassName());
    return e;
}

bool TProjectionModel::LLToXY(int32_t lon, int32_t lat, int32_t index) { return PointLLToXY(MakePoint(lon, lat), index); }

TOrbExtents TProjectionModel::GetExtents() const
{
    return {-OrbHalfCircle, -OrbQuarterCircle, OrbHalfCircle, OrbQuarterCircle};
}

// Writes pixels to the shared buffer from slot start on and returns the index after the last one,
// not the number written. Hidden points are left out, and the closed flag makes no difference
// here.
int32_t TProjectionModel::ProjectPointStore(TPointStore &store, int32_t start, bool)
{
    OrbEnsurePointBuffers(int64_t(start) + store.GetCount() + 1);
    // Starting values far from any canvas pixel, so the first visible point is kept.
    int64_t lastX = OrbFullCircle, lastY = OrbFullCircle;
    int32_t count = start;
    for (int32_t i = 0; i < store.GetCount(); ++i) {
        if (!PointLLToXY(store.GetPoint(i), count))
            continue;
        const QPoint s = ScreenPointBuffer[size_t(count)];
        // The pixel is already in slot count; advancing the count is what keeps it, otherwise the
        // next point overwrites it. A point counts when it is more than one pixel from the last
        // one kept: of x = 10, 11, 12 on one row, 10 and 12 stay.
        if (Abs64(s.x() - lastX) > 1 || Abs64(s.y() - lastY) > 1) {
            lastX = s.x();
            lastY = s.y();
            ++count;
        }
    }
    return count;
}

// Tests the box around the first n buffered pixels against the canvas. False means it lies wholly
// outside, or that there are fewer than two points, in which case code is left untouched.
bool TProjectionModel::ClipCode(int32_t n, int &code) const
{
    if (n <= 1)
        return false;
    int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
    int32_t maxX = std::numeric_limits<int32_t>::min(), maxY = maxX;
    for (int32_t i = 0; i < n; ++i) {
        const QPoint p = ScreenPointAt(i);
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const int w = FProjection->Globe()->CanvasWidth(), h = FProjection->Globe()->CanvasHeight();
    const int cMinY = CornerCode(0, minY, w, h), cMinX = CornerCode(minX, 0, w, h);
    const int cMaxY = CornerCode(0, maxY, w, h), cMaxX = CornerCode(maxX, 0, w, h);
    // The code holds the upper left corner in the high four bits and the lower right in the low
    // four. On 800 by 600, a box with x from -10 to 400 and y from 100 to 200 gives 1 * 16 + 0 =
    // 16 and is kept; with x from 900 to 1000 both corners give 2, the code is 34 and the box is
    // outside.
    const int minCode = cMinY | cMinX, maxCode = cMaxY | cMaxX;
    code = minCode * 16 + maxCode;
    const bool outside = (minCode & maxCode) != 0 && (cMinY == 8 || cMinX == 2 || cMaxY == 4 || cMaxX == 1);
    return !outside;
}

// Projects points along the border of the area and judges by their pixels. Corners alone would not
// do, as a border can bend on screen, so samples are added every 15 degrees: from 0 to 40 these
// are 15 and 30.
bool TProjectionModel::TestPart(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t &state)
{
    int32_t m = 0, n = 0;
    // Counts all samples in m and the visible ones in n. Hidden samples keep their slot too, so
    // that the box in ClipCode covers the entire border.
    auto sample = [&](int32_t lon, int32_t lat) {
        if (LLToXY(lon, lat, m))
            ++n;
        ++m;
    };
    sample(l, t);
    sample(l, b);
    sample(r, b);
    sample(r, t);
    for (int64_t lon = int64_t(l) + kSampleStep; lon < r; lon += kSampleStep) {
        sample(int32_t(lon), t);
        sample(int32_t(lon), b);
    }
    for (int64_t lat = int64_t(t) + kSampleStep; lat < b; lat += kSampleStep) {
        sample(l, int32_t(lat));
        sample(r, int32_t(lat));
    }
    if (n == 0)
        return false;
    int code = 0;
    if (!ClipCode(m, code))
        return false;
    // The high bits describe the upper left corner of the box, the low bits the lower right: 64
    // means it starts above the canvas, 16 left of it, while 8 means it ends below and 2 right of
    // it. The opposite bits, such as a start below the canvas, cannot occur, because ClipCode has
    // turned those boxes down.
    if (code > 63)
        state |= rsClipTop;
    if (code & 3)
        state |= rsClipRight;
    if (code & 0xC)
        state |= rsClipBottom;
    if (code & 0x30)
        state |= rsClipLeft;
    // In the far side pass the sphere reports the back as visible, so the meaning of hidden and
    // visible samples is swapped. An area across the limb gets both flags.
    const bool farPass = FProjection->FarSidePass != 0;
    if (n != m)
        state |= farPass ? rsNearSide : rsFarSide;
    if (n > 0)
        state |= farPass ? rsFarSide : rsNearSide;
    return true;
}

// Clears the clip and side flags of an earlier test, then sets them anew. Bounds a full circle
// wide are accepted without sampling and with those flags clear.
bool TProjectionModel::TestBounds(const TOrbRect &bounds, uint16_t &state)
{
    state &= uint16_t(~(rsClipLeft | rsClipTop | rsClipRight | rsClipBottom | rsNearSide | rsFarSide));
    if (int64_t(bounds.Width) >= OrbFullCircle)
        return true;
    // Computed in 64 bits because left plus width can pass the 32-bit range: 900000000 +
    // 1800000000 is 2700000000.
    const int64_t right = int64_t(bounds.Left) + bounds.Width;
    const int32_t bottom = int32_t(int64_t(bounds.Top) + bounds.Height);
    if (right <= OrbHalfCircle)
        return TestPart(bounds.Left, bounds.Top, int32_t(right), bottom, state);
    // Bounds across the 180 degree meridian are tested in two parts. Left 170 with width 30 ends
    // at 200, which makes 170 to 180 and -180 to -160.
    return TestPart(bounds.Left, bounds.Top, OrbHalfCircle, bottom, state) ||
           TestPart(-OrbHalfCircle, bounds.Top, int32_t(right - OrbFullCircle), bottom, state);
}

void TProjectionModel::PaintOutline()
{
    const TOrbExtents e = GetExtents();
    const int32_t L = e.Left, T = e.Top, R = e.Right, B = e.Bottom;
    constexpr int32_t step = 54000000; // 10 degrees
    // The outline is the map's edge whatever the central meridian.
    const Extended meridian = FProjection->CentralMeridian();
    FProjection->SetCentralMeridianQuietly(0);
    int32_t k = 0;
    // Walks round the border in 10 degree steps, 36 + 18 + 36 + 18 = 108 points in sequence. The
    // right edge is taken one unit short, because R and L name the same meridian and R - 1 is
    // plainly on the eastern side.
    for (int i = 0; i < 36; ++i)
        LLToXY(L + i * step, T, k++);
    for (int i = 0; i < 18; ++i)
        LLToXY(R - 1, T + i * step, k++);
    for (int i = 0; i < 36; ++i)
        LLToXY(R - 1 - i * step, B, k++);
    for (int i = 0; i < 18; ++i)
        LLToXY(L, B - i * step, k++);
    FProjection->SetCentralMeridianQuietly(meridian);
    if (IOrbCanvas *c = FProjection->Globe()->Canvas())
        c->DrawPoints(108, 0x3C02, 1);
}

// Turns one vector by 4 degrees 90 times, a full circle, so sine and cosine are needed just once.
// From radius 100 the first points are (100, 0) and about (99.76, 6.98). The new x waits in nx,
// since y still needs the old one.
void TProjectionModel::PaintCircle(Extended radius)
{
    const Extended step = 0.06981317L; // 4 degrees
    const Extended cs = std::cos(step), sn = std::sin(step);
    Extended x = radius, y = 0;
    const int32_t x0 = FProjection->XOrigin(), y0 = FProjection->YOrigin();
    for (int i = 0; i < 90; ++i) {
        ScreenPointAt(i) = QPoint(ScreenCoord(x0, x), ScreenCoord(y0, y));
        const Extended nx = x * cs - y * sn;
        y = x * sn + y * cs;
        x = nx;
    }
    if (IOrbCanvas *c = FProjection->Globe()->Canvas())
        c->DrawPoints(90, 0x3C02, 1);
}

void TProjectionModel::PaintSurface() { PaintOutline(); }

void TProjectionModel::PaintGraticule()
{
    TOrbBase *g = FProjection->Globe();
    // A step of zero or less turns these lines off, and it must not enter the loop, which would
    // not end with it.
    if (const int step = g->GraticuleLongitudeStep(); step > 0) {
        const int steps = std::max(2, FProjection->MeridianSteps);
        // Meridians run from 89 to -89 degrees (480600000 units at 5400000 per degree) and so stop
        // short of the poles, where they would meet.
        for (int64_t lon = -OrbHalfCircle; lon < OrbHalfCircle; lon += int64_t(step) * OrbUnitsPerDegree)
            g->DrawLineSteps(MakePoint(int32_t(lon), 480600000), MakePoint(int32_t(lon), -480600000), steps);
    }
    if (const int step = g->GraticuleLatitudeStep(); step > 0) {
        const int steps = std::max(2, FProjection->ParallelSteps);
        // Parallels stay below 85 degrees; a step of 30 gives 0, 30 and 60 on both sides of the
        // equator. They are drawn in halves from meridian 0, with the far end one unit short of
        // 180 degrees so that it keeps its sign and its side of the map.
        for (int64_t lat = 0; lat < 459000000; lat += int64_t(step) * OrbUnitsPerDegree) {
            const int32_t f = int32_t(lat);
            g->DrawLineSteps(MakePoint(0, f), MakePoint(971999999, f), steps);
            g->DrawLineSteps(MakePoint(-971999999, f), MakePoint(0, f), steps);
            g->DrawLineSteps(MakePoint(0, -f), MakePoint(971999999, -f), steps);
            g->DrawLineSteps(MakePoint(-971999999, -f), MakePoint(0, -f), steps);
        }
    }
}

// ---- TSphericalPrj

TSphericalPrj::TSphericalPrj(TOrbProjection *projection) : TProjectionModel(projection)
{
    projection->ModelFlags = mfProjectWhole | mfTexture;
    projection->MeridianSteps = 36;
    projection->ParallelSteps = 72;
}

TOrbRoot *TSphericalPrj::NewInstance(TOrbRoot *owner) { return new TSphericalPrj(static_cast<TOrbProjection *>(owner)); }

// Copies the derived matrices and radius; a source of another class leaves this model unchanged.
void TSphericalPrj::Assign(const TCustomProjectionModel &source)
{
    if (const auto *s = dynamic_cast<const TSphericalPrj *>(&source)) {
        FForward = s->FForward;
        std::memcpy(FForwardD, s->FForwardD, sizeof FForwardD);
        FInverse = s->FInverse;
        FRadius = s->FRadius;
        FRadius2 = s->FRadius2;
    }
}

// These are lengths across the disc of the globe, not longitudes and latitudes as in the base
// class, so FitScale fits the disc into the canvas.
TOrbExtents TSphericalPrj::GetExtents() const
{
    return {-OrbEarthRadius, -OrbEarthRadius, OrbEarthRadius, OrbEarthRadius};
}

// Brings the rotation into range by writing it back through SetFloatProperty, then rebuilds the
// matrices. An X rotation of 120 is written back as 90, which calls this method again; that call
// finds 90 in place and the recursion ends. Codes other than the rotations and the scale leave the
// matrices alone.
void TSphericalPrj::PropertyChanged(int code)
{
    TOrbProjection *p = FProjection;
    switch (code) {
    case pcXRotation: p->SetFloatProperty(pcXRotation, ClampExtended(p->XRotation(), -90, 90)); break;
    case pcYRotation: p->SetFloatProperty(pcYRotation, NormalizeDegrees(p->YRotation())); break;
    case pcZRotation: p->SetFloatProperty(pcZRotation, NormalizeDegrees(p->ZRotation())); break;
    case pcScale:
        FRadius = p->ScaleFactor() * OrbEarthRadius;
        FRadius2 = FRadius * FRadius;
        break;
    default: return;
    }
    const TMatrix3 r = QuaternionToMatrix(RotationsToQuaternion(p->XRotation(), p->YRotation(), p->ZRotation()));
    FForward = ScaleMatrix(r, p->ScaleFactor());
    // A copy in double for Forward, which runs once per point.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            FForwardD[i][j] = double(FForward.M[i][j]);
    // The inverse of a pure rotation is its transpose, so no general inversion is needed. It must
    // be taken from the unscaled r and then scaled by the reciprocal, which requires a scale other
    // than zero.
    TMatrix3 t;
    TransposeMatrix(r, t);
    FInverse = ScaleMatrix(t, 1 / p->ScaleFactor());
}

// Yields pixel offsets from the origin, not yet canvas positions. The depth d is zero or negative
// on the half that faces the viewer.
void TSphericalPrj::Forward(double x, double y, double z, double &sx, double &sy, double &d) const
{
    const auto &m = FForwardD;
    sx = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    sy = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    d = m[2][0] * x + m[2][1] * y + m[2][2] * z;
}

// Flattened: the calls of the per-point path cost as much as its arithmetic.
[[gnu::flatten]] bool TSphericalPrj::PointLLToXY(const TOrbPoint &p, int32_t index)
{
    const TOrbCartesianD v = PointToCartesianD(p);
    double sx, sy, d;
    Forward(v.X, v.Y, v.Z, sx, sy, d);
    bool front = d <= 0;
    // A raised point behind the globe is seen where it sticks out beyond the limb.
    if (!front && p.Height > 0)
        front = Hypotenuse(sx, sy) > FRadius;
    // The pixel is stored for hidden points too; GeoToScreen hands it out, and TestPart needs it
    // for its box.
    ScreenPointAt(index) = QPoint(ScreenCoordD(FProjection->XOrigin(), sx), ScreenCoordD(FProjection->YOrigin(), sy));
    return front != (FProjection->FarSidePass != 0);
}

// Finds the place under a pixel by solving the sphere for the missing depth. With radius 100 and
// an offset of (60, 0), c is 10000 - 3600 = 6400 and the depth is -80. A negative c means the
// pixel is beyond the disc.
bool TSphericalPrj::XYToPointLL(int32_t x, int32_t y, int32_t index)
{
    const Extended dx = Extended(x) - FProjection->XOrigin(), dy = Extended(y) - FProjection->YOrigin();
    const Extended c = FRadius2 - dx * dx - dy * dy;
    if (c < 0)
        return false;
    // Of the two roots the negative one is the near side, matching the sign of d in Forward.
    const Extended vz = -std::sqrt(c);
    const auto &m = FInverse.M;
    const Extended u0 = m[0][0] * dx + m[0][1] * dy + m[0][2] * vz;
    const Extended u1 = m[1][0] * dx + m[1][1] * dy + m[1][2] * vz;
    const Extended u2 = m[2][0] * dx + m[2][1] * dy + m[2][2] * vz;
    // The slot receives a place and not a pixel: longitude in x, latitude in y. Rounding can carry
    // the ratio slightly past 1 at the poles, hence SafeArcSin.
    ScreenPointAt(index) = QPoint(OrbRound32(OrbUnitsOfAngle(std::atan2(u0, u2))),
                                  OrbRound32(OrbUnitsOfAngle(SafeArcSin(u1 / OrbEarthRadius))));
    return true;
}

// Works as in the base class, with two additions: points may come from the store's cache of 3D
// coordinates, and closed outlines keep their hidden points by moving them to the limb. Dropping
// those would let a straight edge cut across the disc.
int32_t TSphericalPrj::ProjectPointStore(TPointStore &store, int32_t start, bool closed)
{
    const int32_t n = store.GetCount();
    OrbEnsurePointBuffers(int64_t(start) + n + 1);
    const bool cached = FProjection->Globe()->OrbOptions() & goCache3DPoints;
    const TOrbCartesianPoints points = cached ? store.GetCartesianPoints(true) : nullptr;
    const int32_t x0 = FProjection->XOrigin(), y0 = FProjection->YOrigin();
    const bool farPass = FProjection->FarSidePass != 0;
    double lastX = 2147483647, lastY = 2147483647;
    const double radius = double(FRadius);
    int32_t count = start;
    for (int32_t i = 0; i < n; ++i) {
        TOrbCartesian v;
        if (points) {
            v = (*points)[size_t(i)];
        } else {
            v = PointToCartesian(store.GetPoint(i));
        }
        double sx, sy, d;
        Forward(v.X, v.Y, v.Z, sx, sy, d);
        const bool front = d <= 0;
        // Equality means the point is on the side that this pass does not draw. Open lines skip
        // it.
        if (front == farPass) {
            if (!closed)
                continue;
            // A closed outline follows the limb where it runs round the back.
            const double h = double(Hypotenuse(sx, sy));
            // Stretches the offset to the radius while keeping its direction: with radius 100,
            // (30, 40) has length 50 and becomes (60, 80). A point exactly behind the centre has
            // no direction and stays there, which avoids a division by zero.
            if (h > 0) {
                sx = sx * radius / h;
                sy = sy * radius / h;
            }
        }
        if (std::fabs(sx - lastX) > 1 || std::fabs(sy - lastY) > 1) {
            ScreenPointBuffer[size_t(count++)] = QPoint(ScreenCoordD(x0, sx), ScreenCoordD(y0, sy));
            lastX = sx;
            lastY = sy;
        }
    }
    return count;
}

// Splits a triangle of the sphere into four, depth times over, and draws the smallest ones with
// the texture. Corners are unit vectors. Slots 0 to 2 of the point buffer are overwritten on the
// way.
void TSphericalPrj::PaintTriangle(const TVector3 &a, const TVector3 &b, const TVector3 &c, int depth, bool secondHalf)
{
    auto toPoint = [secondHalf](const TVector3 &v) {
        // A corner on the 180 degree meridian belongs to both halves of the globe. It comes out as
        // 180 degrees less one unit, and for the western half the sign is turned, so that such a
        // triangle does not span the whole map.
        int32_t lon = OrbRound32(OrbUnitsOfAngle(std::atan2(v.X, v.Z))) - 1;
        if (secondHalf)
            lon = -std::abs(lon);
        return MakePoint(lon, OrbRound32(OrbUnitsOfAngle(SafeArcSin(v.Y))));
    };
    const TOrbPoint pts[3] = {toPoint(a), toPoint(b), toPoint(c)};
    if (depth == 0) {
        FProjection->Globe()->RenderTextureTriangle(pts);
        return;
    }
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = PointLLToXY(pts[i], i) || any;
    // With all three corners hidden the triangle is dropped together with its parts, which spares
    // the recursion for most of the back.
    if (!any)
        return;
    // The middle of a straight edge lies inside the sphere; normalizing lifts it back to the
    // surface.
    auto mid = [](const TVector3 &p, const TVector3 &q) { return NormalizeVector({p.X + q.X, p.Y + q.Y, p.Z + q.Z}); };
    const TVector3 ab = mid(a, b), ac = mid(a, c), bc = mid(b, c);
    PaintTriangle(a, ac, ab, depth - 1, secondHalf);
    PaintTriangle(b, ab, bc, depth - 1, secondHalf);
    PaintTriangle(c, bc, ac, depth - 1, secondHalf);
    PaintTriangle(ab, ac, bc, depth - 1, secondHalf);
}

void TSphericalPrj::PaintSurface()
{
    TOrbBase *g = FProjection->Globe();
    if (!(g->HasSurfaceTexture() && (FProjection->ModelFlags & mfTexture))) {
        PaintCircle(FRadius);
        return;
    }
    // Each level multiplies the triangles by four, starting from eight faces: depth 3 gives 512,
    // depth 4 gives 2048 and depth 5 gives 8192. Larger scales need the finer division to look
    // round.
    int depth = 3;
    if (FProjection->ScaleFactor() > 2e-7L)
        ++depth;
    if (FProjection->ScaleFactor() > 2e-6L)
        ++depth;
    // An octahedron with its corners on the axes. The order matters: the first four faces have x
    // of zero or more, the eastern half, and the last four are western, which the test f >= 4
    // below passes on as secondHalf.
    static const TVector3 faces[8][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},  {{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    for (int f = 0; f < 8; ++f)
        PaintTriangle(faces[f][0], faces[f][1], faces[f][2], depth, f >= 4);
}

// ---- TCartesianPrj and its relatives

TCartesianPrj::TCartesianPrj(TOrbProjection *projection) : TProjectionModel(projection)
{
    projection->ModelFlags = mfTexture;
}

TOrbRoot *TCartesianPrj::NewInstance(TOrbRoot *owner) { return new TCartesianPrj(static_cast<TOrbProjection *>(owner)); }

// Takes over the rotations last acted upon, so that the next change is measured from the same base
// as in the source. FView is left out, as Refresh fills it from this model's own projection.
void TCartesianPrj::Assign(const TCustomProjectionModel &source)
{
    if (const auto *s = dynamic_cast<const TCartesianPrj *>(&source)) {
        FLastX = s->FLastX;
        FLastY = s->FLastY;
    }
}

// Not inlined into the flattened per-point paths: it runs once per change of the view.
[[gnu::noinline]] void TCartesianPrj::Refresh() const
{
    const TOrbProjection &p = *FProjection;
    // The stamp records which state of the projection the cached values belong to. They are
    // converted here once, the meridian to units, so that the per-point code works on plain
    // doubles and integers.
    FView.Stamp = p.ViewStamp();
    FView.Scale = double(p.ScaleFactor());
    FView.XOrigin = p.XOrigin();
    FView.YOrigin = p.YOrigin();
    FView.Meridian = OrbRound32(p.CentralMeridian() * OrbUnitsPerDegree);
}

bool TCartesianPrj::StoreGeo(Extended lon, Extended lat, int32_t index) const
{
    // A point that far out (or a failed division) is no place on the map.
    if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lon) > 4e9L || std::fabs(lat) > 4e9L)
        return false;
    // Rounding is safe after the range test above. Longitude wraps, so 190 degrees becomes -170,
    // but latitude does not: beyond the pole it fails InExtents and the slot stays as it was.
    const int32_t wrapped = WrapLongitude(OrbRound(lon)), rlat = OrbRound32(lat);
    if (!InExtents(wrapped, rlat))
        return false;
    ScreenPointAt(index) = QPoint(wrapped, rlat);
    return true;
}

bool TCartesianPrj::PointLLToXY(const TOrbPoint &p, int32_t index)
{
    const TView &v = View();
    const double s = v.Scale;
    // Latitude is negated because it grows upward while screen rows grow downward. The slot is
    // filled even if the point turns out to be outside the extents.
    ScreenPointAt(index) = QPoint(ScreenCoordD(v.XOrigin, DeltaLongitude(p.Longitude) * s), ScreenCoordD(v.YOrigin, -(p.Latitude * s)));
    return InExtents(p.Longitude, p.Latitude);
}

bool TCartesianPrj::XYToPointLL(int32_t x, int32_t y, int32_t index)
{
    const Extended s = FProjection->ScaleFactor();
    if (s == 0)
        return false;
    const Extended lon = (Extended(x) - FProjection->XOrigin()) / s + FProjection->CentralMeridian() * OrbUnitsPerDegree;
    const Extended lat = -((Extended(y) - FProjection->YOrigin()) / s);
    return StoreGeo(lon, lat, index);
}

// A flat map cannot tilt, so a change of rotation is turned into a shift of the origin or of the
// central meridian or parallel, depending on the axis settings. FLastX and FLastY hold the
// rotation already applied, which makes the shift relative.
void TCartesianPrj::PropertyChanged(int code)
{
    TOrbProjection *p = FProjection;
    if (code == pcXRotation) {
        switch (p->XAxisChanges()) {
        case TXAxisChanges::xaYOrigin:
            // The new origin row is where the current view shows the latitude of the negated
            // change. With scale 1e-6, origin row 300 and a rotation from 0 to 10, latitude -10 is
            // 54000000 units, or 54 pixels, down, so the row becomes 354. The result is read from
            // slot 0.
            LLToXY(OrbRound32(p->YRotation() * OrbUnitsPerDegree), -OrbRound32((p->XRotation() - FLastX) * OrbUnitsPerDegree), 0);
            p->SetIntProperty(pcYOrigin, ScreenPointAt(0).y());
            break;
        case TXAxisChanges::xaCentralParallel:
            p->SetFloatProperty(pcCentralParallel, NormalizeDegrees(p->XRotation() - FLastX + p->CentralParallel()));
            break;
        case TXAxisChanges::xaNoAction: break;
        }
        // Recorded under xaNoAction as well, so that a later switch to another setting does not
        // apply the old changes in one jump.
        FLastX = p->XRotation();
    } else if (code == pcYRotation) {
        switch (p->YAxisChanges()) {
        case TYAxisChanges::yaXOrigin:
            LLToXY(-OrbRound32((p->YRotation() - FLastY) * OrbUnitsPerDegree), -OrbRound32(p->XRotation() * OrbUnitsPerDegree), 0);
            p->SetIntProperty(pcXOrigin, ScreenPointAt(0).x());
            break;
        case TYAxisChanges::yaCentralMeridian:
            p->SetFloatProperty(pcCentralMeridian, NormalizeDegrees(p->YRotation() - FLastY + p->CentralMeridian()));
            break;
        case TYAxisChanges::yaNoAction: break;
        }
        FLastY = p->YRotation();
    }
}

void TCartesianPrj::PaintSurface()
{
    TOrbBase *g = FProjection->Globe();
    if (g->HasSurfaceTexture() && (FProjection->ModelFlags & mfTexture))
        g->RenderSurfaceTexture();
    else
        PaintOutline();
}

TOrbRoot *TMercatorPrj::NewInstance(TOrbRoot *owner) { return new TMercatorPrj(static_cast<TOrbProjection *>(owner)); }

bool TMercatorPrj::PointLLToXY(const TOrbPoint &p, int32_t index)
{
    const TView &v = View();
    const double s = v.Scale;
    // One unit short of the poles, where the formula would run to infinity. The extents test below
    // still sees the original latitude.
    const int32_t lat = std::clamp(p.Latitude, -485999999, 485999999);
    // The Mercator stretch, ln(tan(lat / 2 + 45 degrees)). For 60 degrees this is ln(3.732) =
    // 1.317 radians, as far from the equator as 75.5 degrees would be on the plain map.
    const double y = std::log(std::tan(lat * OrbRadiansPerUnitD / 2 + double(OrbPi) / 4)) * OrbUnitsPerRadianD;
    ScreenPointAt(index) = QPoint(ScreenCoordD(v.XOrigin, DeltaLongitude(p.Longitude) * s), ScreenCoordD(v.YOrigin, -(y * s)));
    return InExtents(p.Longitude, p.Latitude);
}

bool TMercatorPrj::XYToPointLL(int32_t x, int32_t y, int32_t index)
{
    const Extended s = FProjection->ScaleFactor();
    if (s == 0)
        return false;
    const Extended lon = (Extended(x) - FProjection->XOrigin()) / s + FProjection->CentralMeridian() * OrbUnitsPerDegree;
    const Extended n = OrbAngleOf(-((Extended(y) - FProjection->YOrigin()) / s));
    // Undoes the stretch of PointLLToXY: 1.317 gives exp = 3.732, whose arctangent is 75 degrees,
    // and 2 * 75 - 90 = 60.
    const Extended lat = OrbUnitsOfAngle(2 * std::atan(std::exp(n)) - OrbPi / 2);
    return StoreGeo(lon, lat, index);
}

TOrbRoot *TTestCartesianPrj::NewInstance(TOrbRoot *owner)
{
    return new TTestCartesianPrj(static_cast<TOrbProjection *>(owner));
}

void TTestCartesianPrj::Assign(const TCustomProjectionModel &source)
{
    TCartesianPrj::Assign(source);
    if (const auto *s = dynamic_cast<const TTestCartesianPrj *>(&source)) {
        FSin = s->FSin;
        FCos = s->FCos;
        FSinD = s->FSinD;
        FCosD = s->FCosD;
    }
}

// Sine and cosine are renewed on any code, so they are also set by the replay after a model is
// installed.
void TTestCartesianPrj::PropertyChanged(int code)
{
    TCartesianPrj::PropertyChanged(code);
    const Extended z = FProjection->ZRotation() * OrbPi / 180;
    FCos = std::cos(z);
    FSin = std::sin(z);
    FCosD = double(FCos);
    FSinD = double(FSin);
}

bool TTestCartesianPrj::PointLLToXY(const TOrbPoint &p, int32_t index)
{
    const TView &v = View();
    const double s = v.Scale, c = FCosD, sn = FSinD;
    const double dl = DeltaLongitude(p.Longitude), phi = p.Latitude;
    // Turns the map about the origin by the Z rotation before scaling. At 90 degrees a point 10
    // degrees east lands 10 degrees up, and one 10 degrees north lands 10 degrees to the left. The
    // extents are tested on the unturned coordinates.
    ScreenPointAt(index) = QPoint(ScreenCoordD(v.XOrigin, (c * dl - sn * phi) * s), ScreenCoordD(v.YOrigin, -((sn * dl + c * phi) * s)));
    return InExtents(p.Longitude, p.Latitude);
}

bool TTestCartesianPrj::XYToPointLL(int32_t x, int32_t y, int32_t index)
{
    const Extended s = FProjection->ScaleFactor();
    if (s == 0)
        return false;
    const Extended dx = (Extended(x) - FProjection->XOrigin()) / s, dy = -((Extended(y) - FProjection->YOrigin()) / s);
    // The opposite turn, with the signs of the sine exchanged. The central meridian is added after
    // it, because PointLLToXY takes it off before turning.
    const Extended lon = FCos * dx + FSin * dy + FProjection->CentralMeridian() * OrbUnitsPerDegree;
    const Extended lat = -FSin * dx + FCos * dy;
    return StoreGeo(lon, lat, index);
}

// Has to run before models are created by name, which CreateModel and Clone do; a new model class
// belongs in this list.
void RegisterProjectionClasses()
{
    RegisterOrbClasses<TCartesianPrj, TMercatorPrj, TSphericalPrj, TTestCartesianPrj>();
}
