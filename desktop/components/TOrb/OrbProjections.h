#pragma once
// The view of the globe (TOrbProjection) and its exchangeable projection models: the
// rotating sphere, plate carree, Mercator and plate carree turned in the screen plane.

#include "OrbBase.h"
#include "OrbPersist.h"
#include "OrbPointStore.h"
#include "OrbScreenBuffer.h"

#include <QRect>

class TCustomProjectionModel;

// A rectangle given by its edges, all of them inside: the extents of a model.
struct TOrbExtents {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

enum class TSpheroid : uint8_t { WGS84 = 0 };
enum class TXAxisChanges : uint8_t { xaYOrigin, xaCentralParallel, xaNoAction };
enum class TYAxisChanges : uint8_t { yaXOrigin, yaCentralMeridian, yaNoAction };

enum : uint8_t { mfProjectWhole = 0x01, mfTexture = 0x02 };

// Property codes handed to the model's PropertyChanged; 3 is the scale.
enum TOrbPropertyCode : int {
    pcXRotation = 0, pcYRotation = 1, pcZRotation = 2, pcScale = 3, pcXOrigin = 4, pcYOrigin = 5,
    pcCentralMeridian = 6, pcCentralParallel = 7, pcFirstParallel = 8, pcSecondParallel = 9,
    pcXAxisChanges = 11, pcYAxisChanges = 12, pcMaxLatitude = 13, pcMinLatitude = 14,
    pcMaxLongitude = 15, pcMinLongitude = 16, pcMaxZoom = 17, pcMinZoom = 18,
};

// State bits that TestBounds sets in an object's render state.
enum : uint16_t {
    rsFarSide = 0x0010, rsNearSide = 0x0020,
    rsClipLeft = 0x0400, rsClipTop = 0x0800, rsClipRight = 0x1000, rsClipBottom = 0x2000,
};

class TOrbProjection : public TOrbENVPersistent {
    ORB_CLASS(TOrbProjection, TOrbENVPersistent)
public:
    explicit TOrbProjection(TOrbBase *globe);
    ~TOrbProjection() override;
    TOrbProjection(const TOrbProjection &) = delete;
    TOrbProjection &operator=(const TOrbProjection &) = delete;

    void LoadEnvironment(const OrbXML_Element *element) override;
    OrbXML_Element *SaveEnvironment() override;

    virtual void SetIntProperty(int index, int32_t value);
    virtual void SetFloatProperty(int index, Extended value);
    // Takes ownership; nullptr installs a new spherical model.
    virtual void SetProjectionModel(TCustomProjectionModel *model);
    virtual void SetUseMinMaxLimits(bool on);
    virtual void SetXAxisChanges(TXAxisChanges v);
    virtual void SetYAxisChanges(TYAxisChanges v);
    virtual void SetScaleFactor(Extended x);
    virtual void SetAltitude(int32_t a);
    virtual TOrbProjection *Clone() const;
    virtual void Assign(const TOrbProjection &source);

    Extended GetFloatProperty(int index) const;
    int32_t XOrigin() const { return FXOrigin; }
    int32_t YOrigin() const { return FYOrigin; }
    int32_t Altitude() const { return FAltitude; }
    Extended XRotation() const { return FXRotation; }
    Extended YRotation() const { return FYRotation; }
    Extended ZRotation() const { return FZRotation; }
    Extended CentralMeridian() const { return FCentralMeridian; }
    Extended CentralParallel() const { return FCentralParallel; }
    Extended FirstParallel() const { return FFirstParallel; }
    Extended SecondParallel() const { return FSecondParallel; }
    Extended MaxLatitude() const { return FMaxLatitude; }
    Extended MinLatitude() const { return FMinLatitude; }
    Extended MaxLongitude() const { return FMaxLongitude; }
    Extended MinLongitude() const { return FMinLongitude; }
    Extended MaxZoom() const { return FMaxZoom; }
    Extended MinZoom() const { return FMinZoom; }
    Extended ScaleFactor() const { return FScaleFactor; }
    TSpheroid Spheroid() const { return FSpheroid; }
    void SetSpheroid(TSpheroid s) { FSpheroid = s; }
    TXAxisChanges XAxisChanges() const { return FXAxisChanges; }
    TYAxisChanges YAxisChanges() const { return FYAxisChanges; }
    bool UseMinMaxLimits() const { return FUseMinMaxLimits; }
    TCustomProjectionModel *Model() const { return FModel; }
    TOrbBase *Globe() const { return FGlobe; }

    int32_t MeridianSteps = 72;
    int32_t ParallelSteps = 144;
    uint8_t ModelFlags = 0;
    // 1 while the far side of a transparent globe is drawn.
    uint8_t FarSidePass = 0;

    void SetOrigin(const QPoint &p);
    QPoint GetOrigin() const { return {FXOrigin, FYOrigin}; }
    TOrbExtents GetExtents() const;
    bool ScreenToGeo(int32_t x, int32_t y, TOrbPoint &p) const;
    bool GeoToScreen(int32_t lon, int32_t lat, QPoint &screen) const;
    bool SameScreenPoint(const TOrbPoint &a, const TOrbPoint &b) const;
    bool PointToScreen(const TOrbPoint &p, QPoint &screen) const;
    Extended GetCenterLatitude() const;
    Extended GetCenterLongitude() const;
    void SetCenterLatitude(Extended degrees);
    void SetCenterLongitude(Extended degrees);
    QString GetProjectionClass() const;
    void SetProjectionClass(const QString &name);
    // The globe's zoom to a rectangle sets scale and origin in one step.
    void StoreZoom(Extended scale, int32_t xOrigin, int32_t yOrigin);
    // Sets the central meridian without telling the model (the outline is drawn at 0).
    void SetCentralMeridianQuietly(Extended degrees)
    {
        FCentralMeridian = degrees;
        Touch();
    }
    // Changes whenever a value of the view does: models keep what their per-point paths need
    // in double and work it out again when this differs from the stamp they kept.
    uint64_t ViewStamp() const { return FViewStamp; }

private:
    void Notify(int code);
    void Touch() { ++FViewStamp; }
    // A new model of the named class for this projection; raises for an unknown class or one
    // that is no projection model.
    TCustomProjectionModel *CreateModel(const QString &name);

    TOrbBase *FGlobe;
    int32_t FXOrigin = 0, FYOrigin = 0, FAltitude = 0;
    Extended FXRotation = 0, FYRotation = 0, FZRotation = 0;
    Extended FMaxLatitude = 0, FMinLatitude = 0, FMaxLongitude = 0, FMinLongitude = 0;
    Extended FMaxZoom = 0, FMinZoom = 0, FScaleFactor = 0;
    Extended FCentralMeridian = 0, FCentralParallel = 0, FFirstParallel = 0, FSecondParallel = 0;
    TSpheroid FSpheroid = TSpheroid::WGS84;
    TXAxisChanges FXAxisChanges = TXAxisChanges::xaYOrigin;
    TYAxisChanges FYAxisChanges = TYAxisChanges::yaCentralMeridian;
    TCustomProjectionModel *FModel = nullptr;
    bool FUseMinMaxLimits = false;
    uint64_t FViewStamp = 1; // a new model's kept stamp is 0
};

class TCustomProjectionModel : public TOrbENVPersistent {
    ORB_CLASS(TCustomProjectionModel, TOrbENVPersistent)
public:
    explicit TCustomProjectionModel(TOrbProjection *projection) : FProjection(projection) {}
    TOrbProjection *Projection() const { return FProjection; }

    // A clone is a new model and then Assign, with no PropertyChanged: each model copies
    // here whatever its PropertyChanged has worked out.
    virtual void Assign(const TCustomProjectionModel &) {}
    // Appends the visible screen points of one chain from start on; returns the index after them.
    virtual int32_t ProjectPointStore(TPointStore &store, int32_t start, bool closed) = 0;
    virtual bool LLToXY(int32_t lon, int32_t lat, int32_t index) = 0;
    virtual bool PointLLToXY(const TOrbPoint &p, int32_t index) = 0;
    virtual bool XYToPointLL(int32_t x, int32_t y, int32_t index) = 0;
    virtual TOrbExtents GetExtents() const = 0;
    virtual bool ClipCode(int32_t n, int &code) const = 0;
    virtual bool TestBounds(const TOrbRect &bounds, uint16_t &state) = 0;
    virtual void PropertyChanged(int code) = 0;
    virtual void PaintSurface() = 0;
    virtual void PaintGraticule() = 0;
    virtual TCustomProjectionModel *Clone(TOrbProjection *projection) const;

protected:
    TOrbProjection *FProjection;
};

class TProjectionModel : public TCustomProjectionModel {
    ORB_CLASS(TProjectionModel, TCustomProjectionModel)
public:
    explicit TProjectionModel(TOrbProjection *projection);
    void LoadEnvironment(const OrbXML_Element *) override {}
    OrbXML_Element *SaveEnvironment() override;
    int32_t ProjectPointStore(TPointStore &store, int32_t start, bool closed) override;
    bool LLToXY(int32_t lon, int32_t lat, int32_t index) override;
    TOrbExtents GetExtents() const override;
    bool ClipCode(int32_t n, int &code) const override;
    bool TestBounds(const TOrbRect &bounds, uint16_t &state) override;
    void PaintSurface() override;
    void PaintGraticule() override;

protected:
    // The world's outline as a closed polygon, for every flat model.
    void PaintOutline();
    // A circle of the given radius in pixels round the origin, 90 points 4 degrees apart.
    void PaintCircle(Extended radius);

private:
    bool TestPart(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t &state);
};

class TSphericalPrj : public TProjectionModel {
    ORB_CLASS(TSphericalPrj, TProjectionModel)
public:
    explicit TSphericalPrj(TOrbProjection *projection);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void Assign(const TCustomProjectionModel &source) override;
    int32_t ProjectPointStore(TPointStore &store, int32_t start, bool closed) override;
    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;
    bool XYToPointLL(int32_t x, int32_t y, int32_t index) override;
    TOrbExtents GetExtents() const override;
    void PropertyChanged(int code) override;
    void PaintSurface() override;

private:
    void Forward(double x, double y, double z, double &sx, double &sy, double &d) const;
    void PaintTriangle(const TVector3 &a, const TVector3 &b, const TVector3 &c, int depth, bool secondHalf);

    TMatrix3 FForward, FInverse;
    double FForwardD[3][3] = {}; // FForward for the per-point path
    Extended FRadius = 0, FRadius2 = 0;
};

class TCartesianPrj : public TProjectionModel {
    ORB_CLASS(TCartesianPrj, TProjectionModel)
public:
    explicit TCartesianPrj(TOrbProjection *projection);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void Assign(const TCustomProjectionModel &source) override;
    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;
    bool XYToPointLL(int32_t x, int32_t y, int32_t index) override;
    void PropertyChanged(int code) override;
    void PaintSurface() override;
    // The whole world, for every flat model: final, so that the per-point test is inlined.
    TOrbExtents GetExtents() const final { return {-OrbHalfCircle, -OrbQuarterCircle, OrbHalfCircle, OrbQuarterCircle}; }

protected:
    bool InExtents(int32_t lon, int32_t lat) const
    {
        const TOrbExtents e = GetExtents();
        return lon >= e.Left && lon <= e.Right && lat >= e.Top && lat <= e.Bottom;
    }
    // Longitude east of the central meridian, wrapped: the x axis of every flat model.
    int32_t DeltaLongitude(int32_t lon) const { return WrapLongitude(int64_t(lon) - View().Meridian); }
    // What the per-point paths need of the view, in double: read once per change of the view
    // instead of converting the extended values for every point.
    struct TView {
        uint64_t Stamp = 0;
        double Scale = 0;
        int32_t XOrigin = 0, YOrigin = 0;
        int32_t Meridian = 0; // the central meridian in whole units
    };
    const TView &View() const
    {
        if (FView.Stamp != FProjection->ViewStamp())
            Refresh();
        return FView;
    }
    // Works out FView (and whatever a model derives from the view) again.
    virtual void Refresh() const;
    // Writes an inverse result when it lies on the map.
    bool StoreGeo(Extended lon, Extended lat, int32_t index) const;

private:
    // The rotations the map was last panned for: a turn pans by the difference.
    Extended FLastX = 0, FLastY = 0;
    mutable TView FView;
};

class TMercatorPrj : public TCartesianPrj {
    ORB_CLASS(TMercatorPrj, TCartesianPrj)
public:
    using TCartesianPrj::TCartesianPrj;
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;
    bool XYToPointLL(int32_t x, int32_t y, int32_t index) override;
};

class TTestCartesianPrj : public TCartesianPrj {
    ORB_CLASS(TTestCartesianPrj, TCartesianPrj)
public:
    using TCartesianPrj::TCartesianPrj;
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void Assign(const TCustomProjectionModel &source) override;
    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;
    bool XYToPointLL(int32_t x, int32_t y, int32_t index) override;
    void PropertyChanged(int code) override;

private:
    Extended FSin = 0, FCos = 1;
    double FSinD = 0, FCosD = 1; // the same for the per-point path
};

void RegisterProjectionClasses();
