// The globe control: construction, painting into the back buffer, scroll bars, mouse zoom,
// rotation and selection, the object cache, data file names and environment files.

#include "Orb4.h"
#include "OrbPainterBackend.h"
#include "OrbXML.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace {

// The first globe acquires the shared point buffers and the last one releases them. A plain int is
// enough because widgets live on the GUI thread.
int gLiveGlobes = 0;

// The globe's colours are $00BBGGRR, the environment files name them or give the number.
uint32_t ColourAttribute(const OrbXML_Element *e, const QString &name, uint32_t current)
{
    // A missing attribute and an empty one both keep the current colour.
    const QString text = OrbXML_Element::GetAttribute(e, name, QString());
    return text.isEmpty() ? current : OrbStringToColor(text);
}

} // namespace

// The canvas, layer store and projection are created before the scroll bars, and the origin is set
// last, because its setter updates those bars. The origin (75, 75) is the middle of the initial
// 150 by 150 canvas.
TOrb4::TOrb4(QWidget *parent) : TCustomOrb4(parent), FOptions(goCache3DPoints | goDoubleBuffered)
{
    OrbRegisterAllClasses();
    if (gLiveGlobes++ == 0)
        OrbAcquirePointBuffers();
    OrbStreamVersion = OrbCurrentStreamVersion;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    FCanvas = std::make_unique<TOrbCanvas>(this, logicalDpiY() > 0 ? logicalDpiY() : 96);
    FLayers = std::make_unique<TOrbLayerStore>(this);
    FProjection = std::make_unique<TOrbProjection>(this);
    FTextFont.Init(QStringLiteral("Arial"), 0, 9, TOrbUnitTypes::Pixel, 0, 0);
    FHBar = new QScrollBar(Qt::Horizontal, this);
    FVBar = new QScrollBar(Qt::Vertical, this);
    connect(FHBar, &QScrollBar::actionTriggered, this, [this](int a) { ScrollAction(Qt::Horizontal, a); });
    connect(FVBar, &QScrollBar::actionTriggered, this, [this](int a) { ScrollAction(Qt::Vertical, a); });
    resize(150, 150);
    FCanvas->SetSize(150, 150, FCanvas->ScreenDpi());
    FProjection->SetOrigin(QPoint(75, 75));
}

TOrb4::~TOrb4()
{
    // Set first, so that freeing sources below raises no source events and Redraw posts no further
    // render. The layer store must stay until the sources are gone, since LayerNotify uses it to
    // drop the selection; once it is reset, late notices are ignored. The loop walks a copy
    // because a source's free notice erases it from FSources.
    FDestroying = true;
    FLayers->Clear();
    // Sources without layers are the globe's to free.
    for (TOrbObjectSource *s : std::vector<TOrbObjectSource *>(FSources))
        if (s->LayerCount() == 0)
            delete s;
    FLayers.reset();
    // The font gives up its handle while the canvas still exists.
    FTextFont.ReleaseHandle(TOrbStockObject::Default);
    FCanvas.reset();
    FProjection.reset();
    if (--gLiveGlobes == 0)
        OrbReleasePointBuffers();
}

// ---- properties

void TOrb4::SetOrbOptions(uint32_t options)
{
    // The XOR keeps only the bits that change, so this runs just when transparency is switched.
    // Switching it off drops the background image. The opaque attribute is the inverse of the
    // option: it promises Qt that the widget paints every pixel itself.
    if ((options ^ FOptions) & goTransparentBackground) {
        if (FOptions & goTransparentBackground)
            BackgroundImage = QImage();
        setAttribute(Qt::WA_OpaquePaintEvent, !(options & goTransparentBackground));
    }
    FOptions = options;
    UpdateScrollBars();
    Redraw();
}

void TOrb4::SetDataDirectory(const QString &name)
{
    // The stored name ends in a separator, "maps" becoming "maps/", because ResolveFileName joins
    // it to file names directly. A directory that does not exist is stored all the same; the
    // handler is only told.
    QString dir = name.trimmed();
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    FDataDirectory = dir;
    if (!dir.isEmpty() && !QFileInfo(dir).isDir() && OnDirectoryNotFound)
        OnDirectoryNotFound(FDataDirectory);
}

void TOrb4::SetMetaDataDirectory(const QString &name)
{
    const QString dir = name.trimmed();
    FMetaDataDirectory = dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))
                             ? dir
                             : dir + QLatin1Char('/');
}

void TOrb4::SetGraticuleLongitudeStep(int step)
{
    // A step outside 0 to 179 is ignored and the previous one stays.
    if (step >= 0 && step <= 179) {
        FLonStep = step;
        Redraw();
    }
}

void TOrb4::SetGraticuleLatitudeStep(int step)
{
    if (step >= 0 && step <= 89) {
        FLatStep = step;
        Redraw();
    }
}

void TOrb4::SetMinTextHeight(int h)
{
    if (h != FMinText) {
        FMinText = h;
        Redraw();
    }
}

void TOrb4::SetMaxTextHeight(int h)
{
    if (h != FMaxText) {
        FMaxText = h;
        Redraw();
    }
}

void TOrb4::SetScrollBars(TScrollStyle style)
{
    if (style == FScrollStyle)
        return;
    FScrollStyle = style;
    LayoutBars();
}

void TOrb4::SetSurfaceColor(uint32_t c)
{
    FSurfaceColour = c;
    Redraw();
}

void TOrb4::SetSurfaceTextureName(const QString &name)
{
    try {
        FTexture.LoadFromFile(ResolveFileName(name));
    } catch (const EOrbException &) {
        FTexture.LoadFromStream(QByteArray()); // the texture is left without data
    }
    // The name is kept as given, not as resolved, and only when a picture was loaded; a failed
    // load clears both picture and name.
    FTextureName = FTexture.HasData() ? name : QString();
    Redraw();
}

// Tries the name as it stands, then below the data directory, then only its last part there: with
// the directory "/data/", "C:\maps\world.bmp" is finally sought as "/data/world.bmp". Without a
// data directory the application's own is used. After that the handler may change the name and ask
// for a retry, which repeats the whole search, so a handler that keeps asking without naming an
// existing file never lets it end. An empty result means not found.
QString TOrb4::ResolveFileName(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    if (QFileInfo(name).isFile())
        return name;
    const QString base = FDataDirectory.trimmed().isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : FDataDirectory.trimmed();
    if (QFileInfo(base + name).isFile())
        return base + name;
    const QString part = base + QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (QFileInfo(part).isFile())
        return part;
    if (!OnFileNotFound)
        return QString();
    QString again = name;
    bool retry = false;
    OnFileNotFound(again, retry);
    return retry ? ResolveFileName(again) : QString();
}

// ---- notifications

void TOrb4::LayerNotify(int code, TOrbRoot *item)
{
    // There is no store yet during construction and none late in destruction, and the cases below
    // rely on it.
    if (!FLayers)
        return;
    switch (code) {
    case 0:
        if (auto *l = dynamic_cast<TOrbLayer *>(item)) {
            FLayers->Add(l);
            if (OnLayerCreate)
                OnLayerCreate(l);
        }
        break;
    case 1:
        if (auto *l = dynamic_cast<TOrbLayer *>(item)) {
            // The handler runs before the removal and so still finds the layer in the store.
            if (OnLayerFree)
                OnLayerFree(l);
            FLayers->Remove(l);
        }
        break;
    case 2:
        if (auto *s = dynamic_cast<TOrbObjectSource *>(item)) {
            FSources.push_back(s);
            if (OnObjectSourceCreate && !FDestroying)
                OnObjectSourceCreate(s);
        }
        break;
    case 3:
        if (auto *s = dynamic_cast<TOrbObjectSource *>(item); s && OnObjectSourceActiveChange && !FDestroying)
            OnObjectSourceActiveChange(s);
        break;
    case 4:
        if (auto *s = dynamic_cast<TOrbObjectSource *>(item)) {
            if (OnObjectSourceFree && !FDestroying)
                OnObjectSourceFree(s);
            std::erase(FSources, s);
            // The selection may point at an object of the source that is going away.
            FLayers->ForgetSelection();
        }
        break;
    case 5:
        if (OnObjectFree)
            OnObjectFree(dynamic_cast<TOrbObject *>(item));
        break;
    case 6:
        if (OnObjectSelectChange)
            OnObjectSelectChange(dynamic_cast<TOrbObject *>(item));
        break;
    default: break;
    }
    Redraw();
}

void TOrb4::ObjectCreated(TOrbObject *obj)
{
    if (OnObjectCreate)
        OnObjectCreate(obj);
}

// A handler replaces the object's own drawing entirely; one that only wants to add something must
// call the object's Render itself.
bool TOrb4::ObjectRender(TOrbObject *obj, uint16_t state)
{
    if (OnObjectRender) {
        OnObjectRender(obj, state);
        return true;
    }
    // without a handler the object draws itself, whatever its kind
    obj->Render(this, state);
    return true;
}

// Returns true when the handler asks to stop; without a handler work goes on.
bool TOrb4::DoProgress(int type, const QString &text)
{
    bool abort = false;
    if (OnProgress)
        OnProgress(type, text, abort);
    return abort;
}

// ---- object cache

int64_t TOrb4::AddCacheMemory(int64_t bytes, const TOrbObject *keep)
{
    FCacheTotal += bytes;
    // The capacity is in units of 1024 bytes, and zero or less means no limit. Going over it frees
    // down to three quarters, so that the next few additions do not each start another sweep: a
    // capacity of 1000 gives a limit of 1024000 bytes and a target of 768000.
    const int64_t limit = int64_t(CacheCapacity) * 1024;
    if (CacheCapacity > 0 && FCacheTotal > limit) {
        if (OnReduceCacheMemory)
            OnReduceCacheMemory();
        FCacheTotal = ReduceCacheMemory(limit - limit * 25 / 100, keep);
    }
    return FCacheTotal;
}

// Recounts every record of every source, then replaces cached objects by plain data records, least
// recently used first, until the total falls below the target. Objects not marked osCached count
// towards the total but are never released, so the result can stay above the target.
int64_t TOrb4::ReduceCacheMemory(int64_t target, const TOrbObject *keep)
{
    std::vector<TOrbObject *> cached;
    int64_t total = 0;
    for (TOrbObjectSource *s : FSources)
        for (int32_t i = 0; i < s->Count(); ++i) {
            TOrbObjectData *rec = s->GetObjectData(i);
            total += rec->GetObjectSize();
            // The object being handed out is never released under its caller.
            if (auto *o = dynamic_cast<TOrbObject *>(rec); o && (o->State & osCached) && o != keep)
                cached.push_back(o);
        }
    // Stable, so objects with equal LastUsed go in the order of their sources.
    std::stable_sort(cached.begin(), cached.end(), [](const TOrbObject *a, const TOrbObject *b) { return a->LastUsed < b->LastUsed; });
    for (TOrbObject *o : cached) {
        if (total < target)
            break;
        // Measured before the replacement, as the object may no longer exist after SetObjectData.
        const int64_t size = o->GetObjectSize();
        auto *rec = new TOrbObjectData;
        // The qualified call copies just the base record's data, without virtual dispatch. The
        // cached mark is cleared on the copy, which would otherwise claim to be a loaded object.
        rec->TOrbObjectData::Assign(*o);
        rec->State &= uint16_t(~osCached);
        // The selection may hold the very object about to be replaced.
        FLayers->ForgetSelection();
        o->Source()->SetObjectData(o->Index, rec);
        total += rec->GetObjectSize() - size;
    }
    FCacheTotal = total;
    return total;
}

// Counts from scratch, which removes any drift in the running total; adding 0 bytes then applies
// the limit.
void TOrb4::RecalcCacheMemory()
{
    int64_t total = 0;
    for (TOrbObjectSource *s : FSources)
        for (int32_t i = 0; i < s->Count(); ++i)
            total += s->GetObjectData(i)->GetObjectSize();
    FCacheTotal = total;
    AddCacheMemory(0);
}

// ---- view

void TOrb4::Redraw()
{
    // Marks the picture stale and asks for a paint. In double-buffered mode it also posts a render
    // for the next turn of the event loop, and FRenderPosted folds any number of calls before then
    // into one.
    FOutOfDate = true;
    update();
    if ((FOptions & goDoubleBuffered) && !FRenderPosted && !FDestroying) {
        FRenderPosted = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before rendering, so a Redraw made during the render can post the next one.
            // The stale mark is tested again because the picture may have been rendered in the
            // meantime.
            FRenderPosted = false;
            if (FOutOfDate)
                Guarded([this] { RenderPicture(); });
        });
    }
}

// Takes globe units and moves the origin the other way in pixels: dx of 100 at scale 0.5 shifts it
// 50 pixels left. The subtraction is done in 64 bits and saturated, so a huge step stops at the
// integer range instead of wrapping.
void TOrb4::PanBy(int32_t dx, int32_t dy)
{
    if (dx || dy) {
        const Extended s = FProjection->ScaleFactor();
        FProjection->SetOrigin(QPoint(OrbSaturate32(int64_t(FProjection->XOrigin()) - OrbRound(dx * s)),
                                      OrbSaturate32(int64_t(FProjection->YOrigin()) - OrbRound(dy * s))));
        if (OnPanned)
            OnPanned();
    }
    UpdateScrollBars();
    Redraw();
}

void TOrb4::CenterOnObject(TOrbObject *obj)
{
    if (!obj)
        return;
    const TOrbRect b = obj->GetBoundsRect();
    // Summed in 64 bits, since left plus half the width can pass the 32-bit range.
    CenterOnPoint(OrbSaturate32(int64_t(b.Left) + b.Width / 2), OrbSaturate32(int64_t(b.Top) + b.Height / 2));
}

TOrbViewState TOrb4::GetViewState() const
{
    const TOrbProjection &p = *FProjection;
    // Rotations are stored as whole globe units, and SetViewState turns them back into degrees.
    return {p.ScaleFactor(), p.XOrigin(), p.YOrigin(), DegreesToOrbUnits(p.XRotation()), DegreesToOrbUnits(p.YRotation()),
            DegreesToOrbUnits(p.ZRotation())};
}

void TOrb4::SetViewState(const TOrbViewState &v)
{
    FProjection->SetScaleFactor(v.ScaleFactor);
    FProjection->SetFloatProperty(pcXRotation, Extended(v.XRotation) / OrbUnitsPerDegree);
    FProjection->SetFloatProperty(pcYRotation, Extended(v.YRotation) / OrbUnitsPerDegree);
    FProjection->SetFloatProperty(pcZRotation, Extended(v.ZRotation) / OrbUnitsPerDegree);
    // Set after scale and rotation, so the saved origin overrides anything those setters did to
    // it.
    FProjection->SetOrigin(QPoint(v.XOrigin, v.YOrigin));
    UpdateScrollBars();
    Redraw();
}

QRect TOrb4::ClientRect() const
{
    const int w = width() - (FVBar->isVisible() ? FVBar->sizeHint().width() : 0);
    const int h = height() - (FHBar->isVisible() ? FHBar->sizeHint().height() : 0);
    // Never below 1 by 1, which keeps the canvas from getting an empty size in a very small
    // widget.
    return QRect(0, 0, std::max(w, 1), std::max(h, 1));
}

void TOrb4::LayoutBars()
{
    const bool h = FScrollStyle == TScrollStyle::ssBoth || FScrollStyle == TScrollStyle::ssHorizontal;
    const bool v = FScrollStyle == TScrollStyle::ssBoth || FScrollStyle == TScrollStyle::ssVertical;
    FHBar->setVisible(h);
    FVBar->setVisible(v);
    const int bw = v ? FVBar->sizeHint().width() : 0, bh = h ? FHBar->sizeHint().height() : 0;
    // Each bar ends where the other begins, leaving the corner free when both are shown.
    FHBar->setGeometry(0, height() - bh, width() - bw, bh);
    FVBar->setGeometry(width() - bw, 0, bw, height() - bh);
    const QRect c = ClientRect();
    if (c.width() != FCanvas->Width() || c.height() != FCanvas->Height())
        FCanvas->SetSize(c.width(), c.height(), FCanvas->TargetDpi());
    UpdateScrollBars();
    Redraw();
}

void TOrb4::resizeEvent(QResizeEvent *) { LayoutBars(); }

void TOrb4::UpdateScrollBars()
{
    // Off-screen drawing borrows the projection with another canvas size, which must not reach the
    // bars. The projection itself is still missing early in construction.
    if (FRenderToCanvas || !FProjection || !FProjection->Model())
        return;
    TOrbProjection &p = *FProjection;
    const TOrbExtents ext = p.GetExtents();
    const Extended s = p.ScaleFactor();
    if (s <= 0)
        return;
    const int w = FCanvas->Width(), h = FCanvas->Height();
    const QRect view = ViewRect();
    auto setBar = [](QScrollBar *bar, int64_t min, int64_t max, int64_t page, int64_t pos) {
        // Windows ranges include the page; Qt's end where the last page starts.
        const QSignalBlocker block(bar);
        // With a range of 0 to 99 and a page of 10, Qt's maximum becomes 90. The blocker keeps the
        // bar silent while code sets it.
        bar->setRange(OrbSaturate32(min), OrbSaturate32(std::max(min, max - page + 1)));
        bar->setPageStep(OrbSaturate32(page));
        bar->setSingleStep(OrbSaturate32(std::max<int64_t>(1, page / 20)));
        bar->setValue(OrbSaturate32(pos));
    };
    {
        int64_t lo = ext.Top, hi = ext.Bottom;
        if (p.UseMinMaxLimits()) {
            lo = std::max<int64_t>(lo, OrbRound(p.MinLatitude() * OrbUnitsPerDegree));
            hi = std::min<int64_t>(hi, OrbRound(p.MaxLatitude() * OrbUnitsPerDegree));
        }
        // The page is the visible height in globe units, from the view rectangle or, when that is
        // empty, from pixels and scale; it is capped at half a circle.
        const int64_t page = std::min<int64_t>(OrbQuarterCircle * 2, view.height() > 0 ? view.height() : OrbRound(h / s));
        const int64_t min = lo < -OrbQuarterCircle ? -OrbQuarterCircle : std::clamp<int64_t>(lo, -1073741823, 1073741823);
        const int64_t max = hi > OrbQuarterCircle ? OrbQuarterCircle : std::clamp<int64_t>(hi, -1073741823, 1073741823);
        // The latitude at the middle of the view: with the origin at 300, a height of 400 and a
        // scale of 0.01 it is 10000 units. It is then held half a page away from both ends. When
        // the page exceeds the range the upper bound is raised to the lower one, because
        // std::clamp requires them in order.
        Extended c = (p.YOrigin() - h / 2) / s;
        c = std::clamp<Extended>(c, min + page / 2.0L, std::max<Extended>(min + page / 2.0L, max - page / 2.0L));
        // The permitted band is smaller than the view, so the scale is set to make it just fill
        // the height: 500 pixels over 10000 units gives 0.05. The values computed above belong to
        // the old scale, hence the return.
        if (p.UseMinMaxLimits() && max - min < page && max > min) {
            p.SetScaleFactor(Extended(h) / (max - min));
            return;
        }
        // the origin's setter updates the bars again: only a change may call it, or the
        // update never ends
        if (p.UseMinMaxLimits() && OrbRound32(c * s) + h / 2 != p.YOrigin()) {
            p.SetOrigin(QPoint(p.XOrigin(), OrbRound32(c * s) + h / 2));
            return;
        }
        // Latitude grows upwards but the bar's value grows downwards, so the position is mirrored.
        // From -100 to 100 with a page of 50, the centre 0 gives -25 and the topmost centre 75
        // gives -100.
        const int64_t pos = max + min - OrbRound(page / 2.0L + c);
        if (FVBar->isVisible())
            setBar(FVBar, min, max, page, pos);
    }
    {
        // The same steps for longitude, which grows along with the bar's value, so no mirroring is
        // needed.
        int64_t lo = ext.Left, hi = ext.Right;
        if (p.UseMinMaxLimits()) {
            lo = std::max<int64_t>(lo, OrbRound(p.MinLongitude() * OrbUnitsPerDegree));
            hi = std::min<int64_t>(hi, OrbRound(p.MaxLongitude() * OrbUnitsPerDegree));
        }
        const int64_t page = std::min<int64_t>(OrbFullCircle, view.width() > 0 ? view.width() : OrbRound(w / s));
        const int64_t min = lo < -OrbHalfCircle ? -OrbHalfCircle : lo;
        const int64_t max = hi > OrbHalfCircle ? OrbHalfCircle : hi;
        Extended c = (w / 2 - p.XOrigin()) / s;
        c = std::clamp<Extended>(c, min + page / 2.0L, std::max<Extended>(min + page / 2.0L, max - page / 2.0L));
        if (p.UseMinMaxLimits() && max - min < page && max > min) {
            p.SetScaleFactor(Extended(w) / (max - min));
            return;
        }
        if (p.UseMinMaxLimits() && w / 2 - OrbRound32(c * s) != p.XOrigin()) {
            p.SetOrigin(QPoint(w / 2 - OrbRound32(c * s), p.YOrigin()));
            return;
        }
        // The left edge of the page, c minus half a page: centre 0 with a page of 50 gives -25.
        const int64_t pos = -OrbRound(page / 2.0L - c);
        if (FHBar->isVisible())
            setBar(FHBar, min, max, page, pos);
    }
}

void TOrb4::ScrollAction(Qt::Orientation o, int action)
{
    QScrollBar *bar = o == Qt::Horizontal ? FHBar : FVBar;
    // Steps come from the page in integer arithmetic: a page of 2000 moves by 100 for an arrow and
    // by 1000 for a page click.
    const int page = bar->pageStep();
    int offset = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: offset = -page / 20; break;
    case QAbstractSlider::SliderSingleStepAdd: offset = page / 20; break;
    case QAbstractSlider::SliderPageStepSub: offset = -page / 2; break;
    case QAbstractSlider::SliderPageStepAdd: offset = page / 2; break;
    // Qt emits actionTriggered before it takes over the new value, so the slider position is where
    // the user wants to go and the value is where the view still is. PanBy then sets the bar again
    // from the projection.
    case QAbstractSlider::SliderMove: offset = bar->sliderPosition() - bar->value(); break;
    default: return;
    }
    if (o == Qt::Horizontal)
        PanBy(offset, 0);
    else
        PanBy(0, offset);
}

// ---- painting

void TOrb4::PaintBackground()
{
    TOrbCanvas &c = *FCanvas;
    if (BackgroundImage.isNull() || BackgroundImage.width() < 1 || BackgroundImage.height() < 1) {
        c.FillRect(QRect(0, 0, c.Width(), c.Height()), Color);
    } else {
        const int iw = BackgroundImage.width(), ih = BackgroundImage.height();
        // Tiles start at multiples of the image size, and the bound is inclusive to cover the
        // remainder: a width of 250 with an image of 100 draws at 0, 100 and 200.
        for (int x = 0; x <= c.Width() / iw * iw; x += iw)
            for (int y = 0; y <= c.Height() / ih * ih; y += ih)
                c.StretchDraw(QRect(x, y, iw, ih), BackgroundImage);
    }
    // A transparent globe gets no filled surface, as that would hide the far side.
    if (!(FOptions & goTransparentOrb)) {
        c.SetColorAdjustPercent(0);
        const TOrbHandle pen = c.CreatePen(TPenStyle::psSolid, 1, FSurfaceColour);
        const TOrbHandle brush = c.CreateBrush(TOrbBrushKind::Solid, 0, FSurfaceColour);
        c.SelectObject(pen);
        c.SelectObject(brush);
        FProjection->Model()->PaintSurface();
        c.DeleteObject(pen);
        c.DeleteObject(brush);
    }
}

void TOrb4::PaintGraticule()
{
    TOrbCanvas &c = *FCanvas;
    c.SetColorAdjustPercent(0);
    // The far side gets its own pen colour, chosen by the pass flag that RenderLayers sets.
    const TOrbHandle pen = c.CreatePen(TPenStyle::psSolid, 1, FProjection->FarSidePass ? TransparentPenColour : GraticulePenColour);
    c.SelectObject(pen);
    c.SetBkModeTransparent(true);
    // A handler replaces the model's graticule altogether; the pen selected above is ready for
    // either.
    if (OnPaintGraticule) {
        c.RefreshTools();
        OnPaintGraticule();
        c.RefreshTools();
    } else {
        FProjection->Model()->PaintGraticule();
    }
    c.DeleteObject(pen);
}

void TOrb4::RenderLayers()
{
    // Later drawing covers earlier, so the far side of a transparent globe comes first, with its
    // graticule on top whether the mode is behind or in front. The pass flag must be back at 0
    // before the near side is drawn.
    if (FOptions & goTransparentOrb) {
        FProjection->FarSidePass = 1;
        FLayers->Render(false);
        if (GraticuleDrawMode != TGraticuleDraw::gdNone)
            PaintGraticule();
        FProjection->FarSidePass = 0;
    }
    if (GraticuleDrawMode == TGraticuleDraw::gdBehind)
        PaintGraticule();
    FLayers->Render(false);
    if (GraticuleDrawMode == TGraticuleDraw::gdInFront)
        PaintGraticule();
}

// Lets exceptions through; its callers decide what becomes of the failed frame. An interrupted
// frame skips OnRender.
void TOrb4::RenderFrame()
{
    FCanvas->RefreshTools();
    PaintBackground();
    RenderLayers();
    if (!FInterrupted && OnRender)
        OnRender();
}

void TOrb4::RenderPicture()
{
    // Not reentrant: handlers called while drawing can lead back here, and off-screen output is
    // using the same canvas.
    if (FPainting || FRenderToCanvas)
        return;
    // A hidden control gets no resize event: its canvas follows the geometry here.
    if (const QRect c = ClientRect(); c.width() != FCanvas->Width() || c.height() != FCanvas->Height())
        FCanvas->SetSize(c.width(), c.height(), FCanvas->TargetDpi());
    FPainting = true;
    FInterrupted = false;
    // a frame that fails leaves the last good picture on screen: the frame is drawn into the
    // spare buffer, the last one kept aside until it stands
    QImage &back = FCanvas->BackBuffer();
    // Size and format must match, both for the swap and for the byte copy below.
    if (FSpare.size() != back.size() || FSpare.format() != back.format())
        FSpare = QImage(back.size(), back.format());
    std::swap(FSpare, back);
    if (!BackgroundImage.isNull()) // a picture may let what lies below show through
        std::memcpy(back.bits(), FSpare.constBits(), size_t(back.sizeInBytes()));
    QPainter painter(&back);
    TOrbPainterBackend backend(&painter);
    FCanvas->BeginBuffered(&backend);
    try {
        RenderFrame();
    } catch (...) {
        FCanvas->EndBuffered(nullptr);
        painter.end();
        // Swapped only after the painter has ended, since an image must not be exchanged while
        // being painted on. This brings the last good picture back before the error goes on to
        // Guarded.
        std::swap(FSpare, FCanvas->BackBuffer());
        FPainting = false;
        throw;
    }
    FCanvas->EndBuffered(nullptr);
    painter.end();
    // An interrupted frame still counts as stale, so the paint event that follows or a posted
    // render can finish the job.
    FOutOfDate = FInterrupted;
    FPainting = false;
    update();
}

void TOrb4::PeriodicCopy()
{
    // Unlike update, repaint runs the paint event at once, in the middle of a render, which is how
    // progress gets on screen.
    if (parentWidget() || isVisible())
        repaint();
}

void TOrb4::paintEvent(QPaintEvent *)
{
    // Without a back buffer there is no partial picture to copy, and starting a second frame
    // inside the first is not possible.
    if (FPainting && !(FOptions & goDoubleBuffered))
        return;
    QPainter painter(this);
    TOrbPainterBackend backend(&painter);
    // Buffered mode copies the finished picture; unbuffered mode renders the whole frame here, and
    // if that fails, leaves the rest of the event undone.
    if (FOptions & goDoubleBuffered) {
        painter.drawImage(0, 0, FCanvas->BackBuffer());
    } else if (!FPainting) {
        FPainting = true;
        FInterrupted = false;
        FCanvas->SetBackend(&backend);
        const bool drawn = Guarded([this] { RenderFrame(); });
        FCanvas->SetBackend(nullptr);
        FPainting = false;
        if (!drawn)
            return;
    }
    if (FPainting)
        return; // a periodic copy during rendering shows the picture so far
    FCanvas->SetBackend(&backend);
    // The zoom frame goes to the screen only, not into the back buffer, so in buffered mode
    // dragging it needs no new render.
    if (FZooming) {
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(FZoomRect.normalized());
    }
    // the animated layers and the owner's drawing fail like a frame: never out of the paint event
    Guarded(
        [this] {
            // Animated layers are drawn over the picture with each paint and never become part of
            // it. This step has its own failure flag, so a good frame does not reset the report
            // state of a bad overlay.
            FLayers->Render(true);
            if (!FInterrupted && OnPaint)
                OnPaint();
        },
        FPaintFailed);
    FCanvas->SetBackend(nullptr);
    if (!(FOptions & goDoubleBuffered))
        FOutOfDate = false;
    // Drawing may have loaded objects, so the cache is recounted once the picture is complete; an
    // interrupted one asks for another attempt instead.
    if (!FInterrupted)
        RecalcCacheMemory();
    else
        Redraw();
}

// Draws one complete picture with the globe's own canvas, temporarily resized to the target
// rectangle and resolution. Meanwhile FRenderToCanvas holds off screen rendering, scroll bar
// updates and nested calls.
void TOrb4::RenderToCanvas(QPainter &target, const QRect &r, int dpi, bool buffered)
{
    if (FRenderToCanvas || r.width() < 1 || r.height() < 1)
        return;
    // Whatever happens while drawing, the globe gets its own state back and the caller's
    // painter its transformation; a failure reaches the caller.
    struct TRestore {
        TOrb4 &Globe;
        QPainter &Target;
        bool Saved = false;
        const uint32_t Options;
        const TOrbViewState View;
        const int ScreenDpi, Width, Height;
        // Runs on return and on exception alike. Painters and backend declared after this guard
        // are destroyed first, so nothing paints on the back buffer when SetSize changes it.
        // FRenderToCanvas is cleared before the view is set, or UpdateScrollBars would return
        // without doing anything.
        ~TRestore()
        {
            Globe.FCanvas->SetBackend(nullptr);
            if (Saved)
                Target.restore();
            Globe.FCanvas->SetSize(Width, Height, ScreenDpi);
            Globe.FRenderToCanvas = false;
            Globe.FOptions = Options;
            Globe.SetViewState(View);
        }
    } restore{*this, target, false, FOptions, GetViewState(), FCanvas->ScreenDpi(), FCanvas->Width(), FCanvas->Height()};
    FRenderToCanvas = true;
    // Output must be complete, so mouse moves may not interrupt it; the guard brings the option
    // back.
    FOptions &= ~uint32_t(goInterruptable);
    FCanvas->SetSize(r.width(), r.height(), dpi);
    QPainter buffer;
    QPainter *painter = &target;
    // Buffered output is composed in the back buffer and copied over as one image. Direct output
    // shifts the caller's painter so that the rectangle's corner becomes 0, 0; Saved records that
    // a matching restore is due.
    if (buffered) {
        buffer.begin(&FCanvas->BackBuffer());
        painter = &buffer;
    } else {
        target.save();
        restore.Saved = true;
        target.translate(r.topLeft());
    }
    TOrbPainterBackend backend(painter);
    FCanvas->SetBackend(&backend);
    FCanvas->RefreshTools();
    PaintBackground();
    RenderLayers();
    if (OnRender)
        OnRender();
    FLayers->Render(true);
    if (OnPaint)
        OnPaint();
    FCanvas->SetBackend(nullptr);
    if (buffered) {
        buffer.end();
        target.drawImage(r.topLeft(), FCanvas->BackBuffer());
    }
}

// Returns whether the drawing succeeded. It stops only exceptions derived from std::exception;
// others pass on to the caller.
bool TOrb4::Guarded(const std::function<void()> &draw, bool &failed)
{
    try {
        draw();
        failed = false;
        return true;
    } catch (const std::exception &e) {
        // the same fault comes back with every frame: one report until a frame succeeds
        if (!failed) {
            // Set before the handler runs, so a failure it provokes itself is not reported again.
            failed = true;
            if (OnRenderError)
                OnRenderError(e);
            else
                qWarning("globe: %s", e.what());
        }
    }
    return false;
}

// ---- mouse

bool TOrb4::Matches(TOrbMouseButton b, Qt::MouseButton m) const
{
    // The value mzbNone matches no button, which switches the function concerned off.
    switch (b) {
    case TOrbMouseButton::mzbLeft: return m == Qt::LeftButton;
    case TOrbMouseButton::mzbRight: return m == Qt::RightButton;
    case TOrbMouseButton::mzbMiddle: return m == Qt::MiddleButton;
    case TOrbMouseButton::mzbNone: break;
    }
    return false;
}

// A further press during a zoom drag cancels it. True tells the caller that the press is used up;
// the update removes the frame from the screen.
bool TOrb4::EndZoomDrag()
{
    if (!FZooming)
        return false;
    FZooming = false;
    releaseMouse();
    update();
    return true;
}

void TOrb4::mousePressEvent(QMouseEvent *e)
{
    if (EndZoomDrag())
        return;
    QWidget::mousePressEvent(e);
    if (e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
        return;
    const QPoint at = e->position().toPoint();
    // Zoom is tested first and wins if both functions share a button. A rotation starts only where
    // the screen point lies on the globe, and that point is remembered as the one to keep under
    // the mouse.
    if (Matches(MouseZoomButton, e->button())) {
        FZooming = true;
        FZoomRect = QRect(at, at);
    } else if (Matches(MouseRotateButton, e->button())) {
        TOrbPoint p;
        if (FProjection->ScreenToGeo(at.x(), at.y(), p)) {
            FAnchor = p;
            FRotating = true;
        }
    }
}

void TOrb4::mouseDoubleClickEvent(QMouseEvent *e)
{
    // the second press of a double click starts no zoom or rotate drag
    if (EndZoomDrag())
        return;
    // Remembered for the release that follows, which would otherwise select like a single click.
    FDoubleClicked = true;
    e->accept();
}

void TOrb4::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    if (FZooming) {
        FZoomRect.setBottomRight(at);
        // A running render is now out of date and may stop early, if the options permit it.
        if (FOptions & goInterruptable)
            FInterrupted = true;
        update();
    } else if (FRotating) {
        TOrbPoint p;
        if (FProjection->ScreenToGeo(at.x(), at.y(), p)) {
            FProjection->SetFloatProperty(pcXRotation, FProjection->XRotation() + Extended(int64_t(FAnchor.Latitude) - p.Latitude) / OrbUnitsPerDegree);
            FProjection->SetFloatProperty(pcYRotation, FProjection->YRotation() + Extended(WrapLongitude(int64_t(FAnchor.Longitude) - p.Longitude)) / OrbUnitsPerDegree);
            if (FOptions & goInterruptable)
                FInterrupted = true;
            Redraw();
        }
    }
    QWidget::mouseMoveEvent(e);
}

void TOrb4::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    if (FZooming) {
        FZooming = false;
        const QRect r = FZoomRect;
        // Less than 10 pixels either way counts as a click, not a zoom, and so does a drag to the
        // left or upwards, whose difference is negative. Only the frame is removed then.
        if (r.right() - r.left() < 10 || r.bottom() - r.top() <= 9) {
            update();
        } else {
            const Extended s = FProjection->ScaleFactor();
            // Pixels become globe units by dividing by the scale: at 0.5, edges 100 and 300 become
            // 200 and 600, a width of 400.
            const int32_t left = OrbRound32(r.left() / s), top = OrbRound32(r.top() / s);
            // the corner under the mouse is the rectangle's far edge, not a pixel inside it
            ZoomToRect(QRect(left, top, OrbRound32(r.right() / s) - left, OrbRound32(r.bottom() / s) - top));
            Redraw();
        }
    }
    FRotating = false;
    TOrbObject *obj = FLayers->ObjectAtXY(at.x(), at.y());
    // A modifier key or the end of a double click leaves the single selection alone.
    const bool plain = !FDoubleClicked && !(e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier));
    FDoubleClicked = false;
    if (plain && Matches(MouseSelectButton, e->button()))
        FLayers->SetSelectedObject(obj);
    if (obj) {
        // With multiple selection on, Control and the select button toggle this object and leave
        // the others as they are.
        if ((FOptions & goMultiSelect) && (e->modifiers() & Qt::ControlModifier) && Matches(MouseSelectButton, e->button()))
            obj->SetSelected(!obj->Selected());
        // Tied to the left button whatever MouseSelectButton says, and also sent for clicks with
        // modifiers.
        if (e->button() == Qt::LeftButton && OnObjectClick)
            OnObjectClick(obj);
    }
    QWidget::mouseReleaseEvent(e);
}

void TOrb4::enterEvent(QEnterEvent *)
{
    if (OnMouseEnter)
        OnMouseEnter();
}

void TOrb4::leaveEvent(QEvent *)
{
    if (OnMouseLeave)
        OnMouseLeave();
}

// ---- environment

void TOrb4::ClearEnvironment()
{
    FEnvironmentFile.clear();
    FLayers->Clear();
}

void TOrb4::SetEnvironmentFile(const QString &name)
{
    // Clearing comes first, so a file that cannot be loaded leaves the globe without layers and
    // without a file name.
    ClearEnvironment();
    OrbXML_Document doc;
    if (!doc.LoadFromFile(name))
        return;
    // A document without a TOrb element changes no settings, yet its name is stored and the
    // handler is called.
    LoadEnvironment(OrbXML_Element::FindElement(doc.Root(), QStringLiteral("TOrb"), 0));
    FEnvironmentFile = name;
    if (OnLoadEnvironment)
        OnLoadEnvironment(doc);
}

void TOrb4::LoadEnvironment(const OrbXML_Element *e)
{
    if (!e)
        return;
    // The directory comes first because the texture name below is resolved against it. Current
    // values serve as defaults, so attributes left out of the file change nothing.
    SetDataDirectory(OrbXML_Element::GetAttribute(e, QStringLiteral("DataDirectory"), FDataDirectory));
    SetSurfaceColor(ColourAttribute(e, QStringLiteral("SurfaceColor"), FSurfaceColour));
    const QString texture = OrbXML_Element::GetAttribute(e, QStringLiteral("SurfaceTextureName"), FTextureName);
    if (!texture.isEmpty())
        SetSurfaceTextureName(texture);
    SetMaxTextHeight(int(OrbXML_Element::GetIntAttribute(e, QStringLiteral("MaxTextHeight"), FMaxText)));
    SetMinTextHeight(int(OrbXML_Element::GetIntAttribute(e, QStringLiteral("MinTextHeight"), FMinText)));
    if (const OrbXML_Element *p = OrbXML_Element::FindElement(e, QStringLiteral("Projection"), 0))
        FProjection->LoadEnvironment(p);
    if (const OrbXML_Element *l = OrbXML_Element::FindElement(e, QStringLiteral("LayerStore"), 0))
        FLayers->LoadEnvironment(l);
    UpdateScrollBars();
}
