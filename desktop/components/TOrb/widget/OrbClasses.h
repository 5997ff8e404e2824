#pragma once
// TCustomOrb4, the globe control's abstract base: the core published properties and the
// operations every globe control implements (TOrb4 is the one this component has).

#include "OrbBase.h"

#include <QWidget>

class QPainter;
class TOrbObject;

enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

struct TOrbViewState {
    Extended ScaleFactor = 0;
    int32_t XOrigin = 0, YOrigin = 0;
    int32_t XRotation = 0, YRotation = 0, ZRotation = 0;
};

class TCustomOrb4 : public QWidget, public TOrbBase {
public:
    using QWidget::QWidget;

    // Published core properties that are plain fields.
    int32_t CacheCapacity = 10240; // kilobytes; 0 or less: no limit
    int PeriodicUpdate = 0;        // milliseconds; below 1 no periodic copy
    uint32_t SelectedPenColour = 0x0000FF, SelectedBrushColour = 0x00FFFF;
    uint32_t TransparentPenColour = 0x808080, TransparentBrushColour = 0xC0C0C0;

    // The operations a globe control adds (beside those of TOrbBase it implements).
    virtual int GetMaxTextHeight() const = 0;
    virtual int GetMinTextHeight() const = 0;
    virtual void SetDataDirectory(const QString &name) = 0;
    virtual void SetOrbOptions(uint32_t options) = 0;
    virtual void SetGraticuleLongitudeStep(int step) = 0;
    virtual void SetGraticuleLatitudeStep(int step) = 0;
    virtual void SetMaxTextHeight(int h) = 0;
    virtual void SetMinTextHeight(int h) = 0;
    virtual void SetScrollBars(TScrollStyle style) = 0;
    virtual void RecalcCacheMemory() = 0;
    virtual int64_t ReduceCacheMemory(int64_t target, const TOrbObject *keep = nullptr) = 0;
    virtual void RenderToCanvas(QPainter &target, const QRect &r, int dpi, bool buffered) = 0;
    virtual void DrawPolygon(const TOrbPoint *points, int lastIndex) = 0;
    virtual void DrawPolyline(const TOrbPoint *points, int lastIndex) = 0;
    virtual void DrawTextAt(int32_t longitude, int32_t latitude, TOrbUnitTypes sizeUnit, const QString &text) = 0;
    virtual void DrawCircle(const TOrbPoint &centre, int32_t radius, int segments) = 0;
    virtual void DrawGreatCircle(const TOrbPoint &p1, const TOrbPoint &p2, int mode) = 0;
    virtual void PaintBackground() = 0;
    virtual void PaintGraticule() = 0;
    virtual void RenderLayers() = 0;
    virtual TOrbViewState GetViewState() const = 0;
    virtual void SetViewState(const TOrbViewState &v) = 0;
    virtual void CenterOnObject(TOrbObject *obj) = 0;
    virtual void PanBy(int32_t dx, int32_t dy) = 0;
    virtual void ClearEnvironment() = 0;
};
