#pragma once
// What the projections and objects need of the globe control that owns them. The control
// derives from this class; tests derive a small host of their own.

#include "OrbPersist.h"

#include <QRect>
#include <functional>

class TOrbProjection;
class IOrbCanvas;
class TOrbLayerStore;
class TOrbObject;

enum class TSaveMetaDataLocation : uint8_t { smdInDataDirectory, smdWithDataFile, smdWithExeFile, smdDiscard };

// Options of the globe that the model reads.
enum : uint32_t {
    goCache3DPoints = 0x01,
    goDoubleBuffered = 0x02,
    goInterruptable = 0x04,
    goMultiSelect = 0x08,
    goTransparentOrb = 0x10,
    goTransparentBackground = 0x20,
    goConstantScaleOnResize = 0x40,
    goFixedCenterXYOnResize = 0x80,
};

class TOrbBase : public TOrbRoot {
public:
    virtual ~TOrbBase() = default;

    virtual int CanvasWidth() const = 0;
    virtual int CanvasHeight() const = 0;
    virtual TOrbProjection *Projection() const = 0;
    virtual IOrbCanvas *Canvas() const = 0;

    virtual uint32_t OrbOptions() const { return goCache3DPoints | goDoubleBuffered; }
    virtual bool IsLoading() const { return false; }
    virtual bool HasSurfaceTexture() const { return false; }
    virtual int GraticuleLongitudeStep() const { return 15; }
    virtual int GraticuleLatitudeStep() const { return 15; }
    virtual QString ResolveFileName(const QString &name) const { return name; }
    virtual QString DataDirectory() const { return QString(); }
    // Where the caches of smdInDataDirectory go when set, instead of the data directory.
    virtual QString MetaDataDirectory() const { return QString(); }
    // The layer store with the global presenters; none in a host without layers.
    virtual TOrbLayerStore *LayerStore() const { return nullptr; }
    virtual TSaveMetaDataLocation SaveMetaDataLocation() const { return TSaveMetaDataLocation::smdDiscard; }
    // Counts bytes of created objects; the total may be reduced at once, but never by
    // releasing keep, the object being handed out.
    virtual int64_t AddCacheMemory(int64_t, const TOrbObject * = nullptr) { return 0; }
    // 0 layer created, 1 layer freed, 2 source created, 3 source opened or closed, 4 source
    // freed, 5 object freed, 6 selection changed.
    virtual void LayerNotify(int, TOrbRoot *) {}
    virtual void ObjectCreated(TOrbObject *) {}
    // Draws an object that has no presenter; false when nobody draws it.
    virtual bool ObjectRender(TOrbObject *, uint16_t) { return false; }
    // Returns the handler's Abort.
    virtual bool DoProgress(int, const QString &) { return false; }
    // Rendering polls these every 256 objects.
    virtual bool Interrupted() const { return false; }
    virtual int PeriodicUpdateTime() const { return 0; }
    virtual void PeriodicCopy() {}
    // Repaints the window without rendering the picture again.
    virtual void InvalidateWindow() {}
    virtual int MinTextHeight() const { return 5; }
    virtual int MaxTextHeight() const { return 0; }
    // Colours of the selection and of the far side of a transparent globe ($00BBGGRR).
    virtual uint32_t SelectedPenColor() const { return 0x0000FF; }
    virtual uint32_t SelectedBrushColor() const { return 0x00FFFF; }
    virtual uint32_t TransparentPenColor() const { return 0x808080; }
    virtual uint32_t TransparentBrushColor() const { return 0xC0C0C0; }
    virtual int32_t NextCacheTick() { return ++FCacheTick; }

    virtual void Redraw() {}
    virtual void UpdateScrollBars() {}
    // The part of the view in unscaled units: {0, 0, width / scale, height / scale}.
    virtual void SetViewRect(const QRect &r) { FViewRect = r; }
    QRect ViewRect() const { return FViewRect; }
    virtual void ZoomToRect(const QRect &r);
    virtual void CenterOnPoint(int32_t longitude, int32_t latitude);
    // The surface painters draw graticule lines through this.
    virtual void DrawLineSteps(const TOrbPoint &, const TOrbPoint &, int) {}
    // Texture drawing belongs to the canvas of the control.
    virtual void RenderSurfaceTexture() {}
    virtual void RenderTextureTriangle(const TOrbPoint (&)[3]) {}

    std::function<void()> OnPanned;
    std::function<void()> OnZoomed;

private:
    QRect FViewRect;
    int32_t FCacheTick = 0;
};
