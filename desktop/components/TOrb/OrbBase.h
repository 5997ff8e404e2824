#pragma once
// What the projections and objects need of the globe control that owns them. The control
// derives from this class; tests derive a small host of their own.

#include "OrbSysUtils.h"

#include <QRect>
#include <functional>

class TOrbProjection;
class IOrbCanvas;

// Options of the globe that the model reads.
enum : uint32_t {
    goCache3DPoints = 0x01,
    goDoubleBuffered = 0x02,
    goTransparentOrb = 0x10,
    goConstantScaleOnResize = 0x40,
    goFixedCenterXYOnResize = 0x80,
};

class TOrbBase {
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
