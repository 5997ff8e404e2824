#pragma once
// TOrb4, the globe control: paints background, surface, graticule and layers into a back
// buffer, zooms to a dragged rectangle, rotates by dragging, pans with scroll bars, selects
// clicked objects, keeps the object cache within its limit and loads environment files.

#include "OrbCanvas.h"
#include "OrbClasses.h"
#include "OrbLayers.h"
#include "OrbProjections.h"

#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <memory>

class OrbXML_Document;

enum class TOrbMouseButton : uint8_t { mzbLeft, mzbRight, mzbMiddle, mzbNone };
enum class TGraticuleDraw : uint8_t { gdNone, gdBehind, gdInFront };
class TOrb4 : public TCustomOrb4 {
    Q_OBJECT
public:
    explicit TOrb4(QWidget *parent = nullptr);
    ~TOrb4() override;

    // TOrbBase
    int CanvasWidth() const override { return FCanvas->Width(); }
    int CanvasHeight() const override { return FCanvas->Height(); }
    TOrbProjection *Projection() const override { return FProjection.get(); }
    IOrbCanvas *Canvas() const override { return FCanvas.get(); }
    TOrbCanvas *OrbCanvas() const { return FCanvas.get(); }
    uint32_t OrbOptions() const override { return FOptions; }
    bool HasSurfaceTexture() const override { return FTexture.HasData(); }
    int GraticuleLongitudeStep() const override { return FLonStep; }
    int GraticuleLatitudeStep() const override { return FLatStep; }
    QString ResolveFileName(const QString &name) const override;
    QString DataDirectory() const override { return FDataDirectory; }
    QString MetaDataDirectory() const override { return FMetaDataDirectory; }
    TOrbLayerStore *LayerStore() const override { return FLayers.get(); }
    TSaveMetaDataLocation SaveMetaDataLocation() const override { return MetaDataLocation; }
    int MinTextHeight() const override { return FMinText; }
    int MaxTextHeight() const override { return FMaxText; }
    uint32_t SelectedPenColor() const override { return SelectedPenColour; }
    uint32_t SelectedBrushColor() const override { return SelectedBrushColour; }
    uint32_t TransparentPenColor() const override { return TransparentPenColour; }
    uint32_t TransparentBrushColor() const override { return TransparentBrushColour; }
    int64_t AddCacheMemory(int64_t bytes, const TOrbObject *keep = nullptr) override;
    void LayerNotify(int code, TOrbRoot *item) override;
    void ObjectCreated(TOrbObject *obj) override;
    bool ObjectRender(TOrbObject *obj, uint16_t state) override;
    bool DoProgress(int type, const QString &text) override;
    bool Interrupted() const override { return FInterrupted; }
    int PeriodicUpdateTime() const override { return PeriodicUpdate; }
    void PeriodicCopy() override;
    void InvalidateWindow() override { update(); }
    void Redraw() override;
    void UpdateScrollBars() override;
    void DrawLineSteps(const TOrbPoint &p1, const TOrbPoint &p2, int steps) override;
    void RenderSurfaceTexture() override { FCanvas->RenderTexture(FTexture); }
    void RenderTextureTriangle(const TOrbPoint (&points)[3]) override { FCanvas->RenderTextureTriangle(points, FTexture); }

    // Properties.
    int GetMaxTextHeight() const override { return FMaxText; }
    int GetMinTextHeight() const override { return FMinText; }
    uint32_t Color = 0;
    uint32_t GraticulePenColour = 0xC0C0C0;
    TGraticuleDraw GraticuleDrawMode = TGraticuleDraw::gdBehind;
    TOrbMouseButton MouseZoomButton = TOrbMouseButton::mzbRight;
    TOrbMouseButton MouseSelectButton = TOrbMouseButton::mzbLeft;
    TOrbMouseButton MouseRotateButton = TOrbMouseButton::mzbLeft;
    TSaveMetaDataLocation MetaDataLocation = TSaveMetaDataLocation::smdInDataDirectory;
    QImage BackgroundImage;
    void SetOrbOptions(uint32_t options) override;
    void SetDataDirectory(const QString &name) override;
    void SetMetaDataDirectory(const QString &name);
    void SetGraticuleLongitudeStep(int step) override;
    void SetGraticuleLatitudeStep(int step) override;
    void SetMinTextHeight(int h) override;
    void SetMaxTextHeight(int h) override;
    void SetScrollBars(TScrollStyle style) override;
    TScrollStyle ScrollBars() const { return FScrollStyle; }
    uint32_t SurfaceColor() const { return FSurfaceColour; }
    void SetSurfaceColor(uint32_t c);
    QString SurfaceTextureName() const { return FTextureName; }
    void SetSurfaceTextureName(const QString &name);
    TTextureData &SurfaceTexture() { return FTexture; }
    QString EnvironmentFile() const { return FEnvironmentFile; }
    void SetEnvironmentFile(const QString &name);
    void LoadEnvironment(const OrbXML_Element *e);
    void ClearEnvironment() override;

    // View.
    void PanBy(int32_t dx, int32_t dy) override;
    void CenterOnObject(TOrbObject *obj) override;
    TOrbViewState GetViewState() const override;
    void SetViewState(const TOrbViewState &v) override;
    // Renders background, surface, graticule and layers into the back buffer now.
    void RenderPicture();
    bool PictureCurrent() const { return !FOutOfDate; }
    // Renders the globe onto another painter's device in rect, at the given density.
    void RenderToCanvas(QPainter &target, const QRect &r, int dpi, bool buffered) override;
    void PaintBackground() override;
    void PaintGraticule() override;
    void RenderLayers() override;

    // Object cache.
    int32_t NextCacheTick() override { return ++FCacheTick; }
    int64_t CacheTotal() const { return FCacheTotal; }
    void RecalcCacheMemory() override;
    // Releases the least recently used cached objects until the total is below target.
    int64_t ReduceCacheMemory(int64_t target, const TOrbObject *keep = nullptr) override;
    const std::vector<TOrbObjectSource *> &Sources() const { return FSources; }

    // Drawing helpers for the host's handlers.
    void DrawPolygon(const TOrbPoint *points, int lastIndex) override;
    void DrawPolyline(const TOrbPoint *points, int lastIndex) override;
    void DrawCircle(const TOrbPoint &centre, int32_t radius, int segments) override;
    void DrawGreatCircle(const TOrbPoint &p1, const TOrbPoint &p2, int mode) override;
    void DrawTextAt(int32_t longitude, int32_t latitude, TOrbUnitTypes sizeUnit, const QString &text) override;
    // Shades night and twilight on the back buffer; dateTime in days, read as Greenwich time.
    void RenderDayNight(uint32_t nightColour, uint32_t twilightColour, TOrbPoint &sunPoint, int cellSize, double dateTime);

    // Scroll bar actions as the window's bars report them.
    void ScrollAction(Qt::Orientation o, int action);
    QScrollBar *HorizontalBar() const { return FHBar; }
    QScrollBar *VerticalBar() const { return FVBar; }

    // A frame that could not be drawn (the screen keeps the last good one).
    std::function<void(const std::exception &)> OnRenderError;
    std::function<void()> OnRender, OnPaint, OnReduceCacheMemory, OnPaintGraticule, OnMouseEnter, OnMouseLeave;
    std::function<void(TOrbLayer *)> OnLayerCreate, OnLayerFree;
    std::function<void(TOrbObject *)> OnObjectSelectChange, OnObjectClick, OnObjectCreate, OnObjectFree;
    std::function<void(TOrbObject *, uint16_t)> OnObjectRender;
    std::function<void(TOrbObjectSource *)> OnObjectSourceCreate, OnObjectSourceActiveChange, OnObjectSourceFree;
    std::function<void(int, const QString &, bool &)> OnProgress;
    std::function<void(OrbXML_Document &)> OnLoadEnvironment, OnSaveEnvironment;
    std::function<void(QString &)> OnDirectoryNotFound;
    std::function<void(QString &, bool &)> OnFileNotFound;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QRect ClientRect() const;
    void LayoutBars();
    bool Matches(TOrbMouseButton b, Qt::MouseButton m) const;
    bool EndZoomDrag(); // false when none was under way
    void RenderFrame();

    std::unique_ptr<TOrbProjection> FProjection;
    std::unique_ptr<TOrbCanvas> FCanvas;
    std::unique_ptr<TOrbLayerStore> FLayers;
    TTextureData FTexture;
    TOrbFont FTextFont;
    std::vector<TOrbObjectSource *> FSources;
    uint32_t FOptions;
    int FLonStep = 15, FLatStep = 15, FMinText = 5, FMaxText = 0;
    uint32_t FSurfaceColour = 0xFFFF00;
    QString FDataDirectory, FMetaDataDirectory, FTextureName, FEnvironmentFile;
    TScrollStyle FScrollStyle = TScrollStyle::ssBoth;
    QScrollBar *FHBar, *FVBar;
    int64_t FCacheTotal = 0;
    int32_t FCacheTick = 0;
    QImage FSpare; // the picture before the frame being drawn
    bool FOutOfDate = true, FPainting = false, FInterrupted = false, FRenderToCanvas = false, FRenderPosted = false,
         FRenderFailed = false, FPaintFailed = false, FDoubleClicked = false;
    // Runs a drawing step of the event loop; false when it failed (reported through
    // OnRenderError once until a step succeeds again).
    bool Guarded(const std::function<void()> &draw) { return Guarded(draw, FRenderFailed); }
    // failed: set while the same drawing keeps failing, so it is reported once
    bool Guarded(const std::function<void()> &draw, bool &failed);
    bool FDestroying = false;
    bool FZooming = false, FRotating = false;
    QRect FZoomRect;
    TOrbPoint FAnchor;
    QPainter *FWindowPainter = nullptr; // set while paintEvent draws on the window
};
