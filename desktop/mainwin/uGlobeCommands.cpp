// The view commands around the main globe: zoom by buttons and wheel, the Mercator switch, the
// work area, message pages dragged by their captions, the debug lists and the user's own layers.
#include "ufrmMapDownloader.h"
#include "uZoneImage.h"

#include "Orb4.h"
#include "OrbUtils.h"
#include "uEventHook.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "ufrmFindCity.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QCursor>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

// Wires the globe's controls to the view commands and carries them out. Hooks and connections are
// made in connectGlobeCommands, which must run only once, or each action would happen twice. Zoom,
// projection switch and framing work on the globe's projection, while the panel commands keep
// Panel1, its menu item and the arrow picture in step. Dragging a message page is shared by three
// mouse handlers through DragStart, DragPageStart and DraggingPage.
void TfrmMapDownloader::connectGlobeCommands()
{
    Globe->OnRender = [this] { OrbRender(); };
    Globe->setMouseTracking(true); // the cursor information follows the mouse without a button
    // A hook is a child of the widget it watches and is destroyed with it.
    Globe->installEventFilter(new TEventHook(Globe, [this](QEvent *event) {
        if (event->type() != QEvent::MouseMove) return;
        const auto *move = static_cast<QMouseEvent *>(event);
        OrbMouseMove(move->position().toPoint(), move->buttons() & Qt::LeftButton);
    }));
    // the scroll box takes the wheel; the globe under it would turn it into a scroll
    for (QObject *wheeled : std::initializer_list<QObject *>{ScrollBox1->viewport(), Globe})
        wheeled->installEventFilter(new TEventHook(wheeled, [this](QEvent *event) {
            if (event->type() != QEvent::Wheel) return;
            // A positive delta is a turn away from the user and zooms in; a purely sideways turn
            // gives 0 and does nothing.
            const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
            recovering([&] {
                if (delta > 0) ScrollBox1MouseWheelUp();
                else if (delta < 0) ScrollBox1MouseWheelDown();
            });
            event->accept();
        }));
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { recovering([this] { btnZoomInClick(); }); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { recovering([this] { btnZoomOutClick(); }); });
    connect(mMercatorPrj, &QAction::triggered, this, [this] { recovering([this] { mMercatorPrjClick(); }); });
    connect(mShowWorkArea, &QAction::triggered, this, [this] { recovering([this] { mShowWorkAreaClick(); }); });
    Image3->installEventFilter(new TEventHook(Image3, [this](QEvent *event) {
        // The release of any mouse button over the picture counts as a click.
        if (event->type() == QEvent::MouseButtonRelease)
            recovering([this] { Image3Click(); });
    }));
    setPanel19Picture();
    // Only pressing the button down frames the areas; letting it up leaves the view. AutoRotateOrb
    // catches its own failures, so recovering is not needed.
    connect(btnAutoRotate, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            AutoRotateOrb();
    });
    connect(mShowMyMapLayers, &QAction::triggered, this, [this] { recovering([this] { mShowMyMapLayersClick(); }); });
    // the selected-maps grid offers the globe's menu
    connect(sgdDesciption, &QTableWidget::cellClicked, this,
            [this] { OrbPopupMenu1->popup(QCursor::pos() + QPoint(10, 20)); });
    for (QAction *find : {mFindCity, pFindCity}) connect(find, &QAction::triggered, this, [this] { FindCity(); });
    for (const TMessagePage &p : Pages)
        p.caption->installEventFilter(new TEventHook(p.caption, [this](QEvent *event) {
            // The cast holds only for mouse events, so this is called in the mouse cases alone and
            // not before the switch.
            const auto globalAt = [event] { return static_cast<QMouseEvent *>(event)->globalPosition().toPoint(); };
            switch (event->type()) {
            case QEvent::MouseButtonPress: lblDNDMouseDown(globalAt()); break;
            case QEvent::MouseMove: lblDNDMouseMove(globalAt()); break;
            case QEvent::MouseButtonRelease: lblDNDMouseUp(); break;
            default: break;
            }
        }));
    // the debug lists: each shown in the globe's bottom-right corner, one at a time
    QMenu *debug = mDebug->menu();
    const struct {
        const char *name, *caption;
        QListWidget *list;
    } lists[] = {{"mShowLayerList", "Show Layer List", LayerList},
                 {"mShowShapeList", "Show Shape List", ShapeFileList},
                 {"mShowLoadedDCAList", "Show Loaded DCA List", LoadedDCAs}};
    // The pairs are gathered before connecting, because each handler takes a copy of the whole
    // list to switch the others off; the local one is gone by the time a handler runs.
    std::vector<std::pair<QAction *, QListWidget *>> items;
    for (const auto &l : lists)
        items.emplace_back(addItem(debug, l.name, l.caption, true), l.list);
    for (const auto &[item, list] : items)
        connect(item, &QAction::triggered, this, [this, items, item = item, list = list](bool on) {
            for (const auto &[other, otherList] : items)
                if (other != item) {
                    // setChecked sends toggled but not triggered, so the other item's handler does
                    // not run in turn.
                    other->setChecked(false);
                    otherList->setVisible(false);
                }
            // Changing the parent hides a widget, so this must come before setVisible.
            list->setParent(ScrollBox1);
            list->resize(300, 120);
            // Leaves 10 pixels to either edge: in a box of 800 by 600 the list stands at 490, 470.
            list->move(ScrollBox1->width() - list->width() - 10, ScrollBox1->height() - list->height() - 10);
            list->setVisible(on);
            list->raise();
        });
}

void TfrmMapDownloader::ZoomBy(double factor)
{
    TOrbProjection &p = *Globe->Projection();
    p.SetScaleFactor(p.ScaleFactor() * factor);
    // The arrow's distance from the city is fixed in pixels, so each change of scale needs a new
    // place on the globe for it.
    ScaleCityBmp();
}

void TfrmMapDownloader::mMercatorPrjClick()
{
    // the item has already turned: checked now means Mercator from here on
    TOrbProjection &p = *Globe->Projection();
    // Read before the projection class changes, to be put back afterwards.
    const Extended latitude = p.GetCenterLatitude(), longitude = p.GetCenterLongitude(), scale = p.ScaleFactor();
    const bool mercator = mMercatorPrj->isChecked();
    GlobeSettings.Mercator = mercator;
    GlobeSettings.ProjectionClass = mercator ? QStringLiteral("TMercatorPrj") : QStringLiteral("TSphericalPrj");
    // a setting only: the projection's own limits would replace the Mercator model by the
    // plain one, so the globe never switches them on
    GlobeSettings.Limits = mercator;
    p.SetProjectionClass(GlobeSettings.ProjectionClass);
    Globe->MouseRotateButton = TOrbMouseButton::mzbLeft;
    // This sets a view of its own, so it has to run before the saved scale and centre are put
    // back.
    if (!mercator)
        AutoRotateOrb();
    try {
        p.SetScaleFactor(scale);
        p.SetCenterLatitude(latitude);
        p.SetCenterLongitude(longitude);
    } catch (const EOrbException &) {
        // The new projection refused the old view, so a fixed one is used; for the sphere it is
        // the same one AutoRotateOrb falls back to.
        p.SetScaleFactor(0.000001L);
        if (mercator) {
            p.SetCenterLatitude(0);
            p.SetCenterLongitude(0);
        } else {
            p.SetFloatProperty(pcXRotation, 56);
            p.SetFloatProperty(pcYRotation, 0);
        }
    }
    takeGlobeView();
    ++GlobeSettings.Redraws;
    Globe->Redraw();
    RefreshOnConnect = false;
    // Comes after all the changes to the settings above.
    WriteSetupINI();
}

void TfrmMapDownloader::mShowWorkAreaClick()
{
    // the item has already turned
    Panel1->setVisible(mShowWorkArea->isChecked());
    // The command also leaves the classic view, as the globe takes the zone picture's place.
    MapZoneImage->setVisible(false);
    Globe->setVisible(true);
    ScrollBox1->setVisible(true);
    // The picture is chosen from the panel's state, so the panel has to be switched first.
    setPanel19Picture();
}

void TfrmMapDownloader::setPanel19Picture()
{
    // the arrow points where a click moves the panel's edge; without the picture, one drawn here
    const bool shown = !Panel1->isHidden();
    QPixmap picture(ProgramFolder + (shown ? QStringLiteral("shrink.bmp") : QStringLiteral("expand.bmp")));
    // A missing or unreadable file gives a null pixmap.
    if (picture.isNull()) {
        picture = QPixmap(16, 16);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setPen(QPen(Qt::black, 2));
        p.drawPolyline(shown ? QPolygon({{10, 3}, {5, 8}, {10, 13}}) : QPolygon({{6, 3}, {11, 8}, {6, 13}}));
    }
    Image3->setPixmap(picture);
}

void TfrmMapDownloader::revealSidePanel()
{
    // Checking the item from code does not send triggered, so mShowWorkAreaClick is not entered
    // from here.
    mShowWorkArea->setChecked(true);
    Panel1->setVisible(true);
    setPanel19Picture();
}

void TfrmMapDownloader::ShowPanel19()
{
    revealSidePanel();
    MapZoneImage->setVisible(false);
    Globe->setVisible(true);
    ScrollBox1->setVisible(true);
    ToolBar1->setVisible(true);
}

// The counterpart of ShowPanel19: globe and toolbar end up visible in both, and only the side
// panel and its menu item differ.
void TfrmMapDownloader::HidePanel19()
{
    mShowWorkArea->setChecked(false);
    Panel1->setVisible(false);
    MapZoneImage->setVisible(false);
    Globe->setVisible(true);
    ScrollBox1->setVisible(true);
    ToolBar1->setVisible(true);
    setPanel19Picture();
}

void TfrmMapDownloader::Panel19Click()
{
    // isHidden tells whether the panel itself was hidden; isVisible would also be false while the
    // window around it is not shown.
    if (Panel1->isHidden())
        ShowPanel19();
    else
        HidePanel19();
}

void TfrmMapDownloader::AutoRotateOrb()
{
    // every failure leaves the view as it was
    try {
        // Must come first, because the loop below picks the areas by their presenter.
        UpdateMapPresenters(DCALayerIndex);
        // The box starts inside out, west at 180 degrees and east at -180, so the first matching
        // area replaces all four sides. If none matches, the width stays at -360 degrees and the
        // size check below catches it.
        int64_t west = 180 * int64_t(OrbUnitsPerDegree), east = -west, south = 90 * int64_t(OrbUnitsPerDegree), north = -south;
        if (DCALayerIndex >= 0) {
            TOrbObjectSource *areas = Globe->LayerStore()->GetLayer(DCALayerIndex)->GetObjectSource();
            for (int32_t i = 0; i < areas->Count(); ++i) {
                const int presenter = areas->GetObjectPresenterID(i);
                // Only areas drawn with one of these presenters count towards the frame.
                if (presenter != 24 && presenter != 33 && presenter != 27 && presenter != 22 && presenter != 23)
                    continue;
                const TOrbRect b = areas->GetObjectBounds(i);
                west = std::min<int64_t>(west, b.Left);
                // Added in 64 bits, since a left edge plus a width can pass the 32-bit range.
                east = std::max<int64_t>(east, int64_t(b.Left) + b.Width);
                south = std::min<int64_t>(south, b.Top);
                north = std::max<int64_t>(north, int64_t(b.Top) + b.Height);
            }
        }
        TOrbRect r{int32_t(west), int32_t(south), int32_t(east - west), int32_t(north - south)};
        const QString special = TIniFile(settingsFile()).ReadString(QStringLiteral("MapView"), QStringLiteral("GuamDataIso"),
                                                                    QStringLiteral("GUAM"));
        // Data whose DCAShapeBase contains the configured name gets a fixed frame in place of the
        // computed one; an empty setting switches this off.
        if (!special.isEmpty() && DCAShapeBase.contains(special))
            r = {-967847828, 101857359, 462905022, 283924339};
        try {
            // An empty frame takes the same way out as one CenterOnScreenRect refuses: the fixed
            // view in the handler below.
            if (r.Width <= 0 || r.Height <= 0)
                throw EOrbException(QStringLiteral("no area to frame"));
            CenterOnScreenRect(*Globe, r);
        } catch (const EOrbException &) {
            Globe->Projection()->SetScaleFactor(0.000001L);
            Globe->Projection()->SetFloatProperty(pcXRotation, 56);
            Globe->Projection()->SetFloatProperty(pcYRotation, 0);
        }
        ++GlobeSettings.Redraws;
        Globe->Redraw();
    } catch (const std::exception &) {
    }
}

void TfrmMapDownloader::SelectDeviceClick(const QString &productCode)
{
    InitApp(nullptr, productCode);
    LanguageTransform1->TranslateOwner();
}

// The exact opposite of mOrbViewClick: each widget that one shows, the other hides. A widget added
// to one belongs in the other too.
void TfrmMapDownloader::mClassicViewClick()
{
    MapZoneImage->setVisible(true);
    MapZoneImage->EnableMouseClick();
    Panel1->setVisible(true);
    Globe->setVisible(false);
    ScrollBox1->setVisible(false);
    ToolBar1->setVisible(false);
}

void TfrmMapDownloader::mOrbViewClick()
{
    MapZoneImage->setVisible(false);
    MapZoneImage->DisableMouseClick();
    Panel1->setVisible(false);
    Globe->setVisible(true);
    ScrollBox1->setVisible(true);
    ToolBar1->setVisible(true);
}

void TfrmMapDownloader::mShowMyMapLayersClick()
{
    // the user's own shape files lie between the cities layer and the time-zone layer
    TOrbLayerStore &layers = *Globe->LayerStore();
    // An index of -1 stands for an absent layer: without cities the range starts at 0, and without
    // time zones it runs to the end. With cities at 3 and time zones at 6, layers 4 and 5 are
    // switched.
    const int first = std::max(CitiesLayerIndex + 1, 0);
    const int last = TimeZoneLayerIndex >= 0 ? TimeZoneLayerIndex : layers.Count();
    // Each layer is flipped by itself, so layers in different states stay different.
    for (int i = first; i < last; ++i) layers.GetLayer(i)->SetVisible(!layers.GetLayer(i)->Visible());
    Globe->Redraw();
}

namespace {

// The bounds a message page may take above the globe: top-left corner from min to max.
struct TPageBounds {
    // A maximum falls below its minimum when the page is larger than the globe, so users must
    // decide which bound wins.
    int minTop, minLeft, maxTop, maxLeft;
};

TPageBounds pageBounds(const QWidget &toolBar, const QWidget &globe, const QWidget &pages)
{
    const int toolBarHeight = toolBar.isHidden() ? 0 : toolBar.height();
    // With a toolbar of 30, a globe 800 wide and 600 high and a page of 300 by 200, top may run
    // from 30 to 430 and left from 0 to 500.
    return {toolBarHeight, 0, globe.height() + toolBarHeight - pages.height(), globe.width() - pages.width()};
}

} // namespace

void TfrmMapDownloader::lblDNDMouseDown(const QPoint &globalAt)
{
    // Global positions are used because the caption moves along with the page, which would shift
    // local ones during the drag.
    DragStart = globalAt;
    DragPageStart = PageControl1->pos();
    DraggingPage = true;
}

void TfrmMapDownloader::lblDNDMouseMove(const QPoint &globalAt)
{
    // Ignores moves that no press on a caption has started.
    if (!DraggingPage) return;
    const TPageBounds b = pageBounds(*ToolBar1, *ScrollBox1, *PageControl1);
    // Reckoned from the start of the drag and not from the last move, so a page held at an edge
    // meets the mouse again when it comes back.
    int top = DragPageStart.y() + globalAt.y() - DragStart.y();
    int left = DragPageStart.x() + globalAt.x() - DragStart.x();
    // the lower bounds win where a page is larger than the globe
    top = std::max(std::min(top, b.maxTop), b.minTop);
    left = std::max(std::min(left, b.maxLeft), b.minLeft);
    PageControl1->move(left, top);
}

void TfrmMapDownloader::lblDNDMouseUp()
{
    if (!DraggingPage) return;
    DraggingPage = false;
    // The place is saved once, at the end of the drag, instead of at every move.
    recovering([this] { WriteSetupINI(); });
}

void TfrmMapDownloader::AdjustPageControl1Position()
{
    if (!isVisible()) return; // before the first showing the globe has no size to judge the place by
    const TPageBounds b = pageBounds(*ToolBar1, *ScrollBox1, *PageControl1);
    int top = PageControl1->y(), left = PageControl1->x();
    // Unlike a drag, which stops at the nearest edge, a place out of range goes back to the
    // minimum: with a maxLeft of 500, a left of 700 becomes 0. That also settles a page larger
    // than the globe.
    if (top < b.minTop || top > b.maxTop) top = b.minTop;
    if (left < 0 || left > b.maxLeft) left = 0;
    PageControl1->move(left, top);
}
