// Choosing coverage areas on the globe: a click selects an area to install from the CD or
// one to remove from a medium, never both kinds at once; the zone list mirrors the choice.
#include "ufrmMapDownloader.h"
#include "uZoneImage.h"

#include "Orb4.h"
#include "platform.h"
#include "uIniFile.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>

namespace {

// Turns mouse events on the globe into a choice of areas for one action at a time. eventFilter
// passes presses and releases to OrbMouseDown and OrbMouseUp, and a left release without a drag
// leads to Remap_MapPresenters, which decides whether the area may be chosen. MapActionType holds
// the mode: -1 for none, 0 for removal, 1 for install. Deselecting goes by area code, because the
// object marked as selected can lie on another layer than the one clicked. ZoneMapMirroring is set
// while this code changes the zone map, so that zoneMapChoiceChanged reacts to the user's own
// clicks there.
bool isAreaCode(const QString &code) { return code.size() == 4 || code.toUpper() == QLatin1String("Y"); }

// Every selected object of every layer.
template <typename F> void forSelectedObjects(TOrbLayerStore &layers, F &&visit)
{
    // Walks all objects by index and tests the state of each, so the visitor may clear the
    // selection of the object it is given without upsetting the walk.
    for (int l = 0; l < layers.Count(); ++l) {
        TOrbObjectSource *source = layers.GetLayer(l)->GetObjectSource();
        for (int32_t i = 0; i < source->Count(); ++i)
            if (source->GetObjectState(i) & osSelected)
                if (TOrbObject *o = source->GetObject(i))
                    visit(o);
    }
}

} // namespace

bool TfrmMapDownloader::eventFilter(QObject *watched, QEvent *event)
{
    // A drop on a medium list is consumed here and reaches neither the globe handling nor the base
    // class.
    if (mediumDropEvent(watched, event))
        return true;
    if (watched == Globe) {
        // the handlers end at their edge: a failure is reported, the event goes on
        switch (event->type()) {
        case QEvent::MouseButtonPress: recovering([&] { OrbMouseDown(*static_cast<QMouseEvent *>(event)); }); break;
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            // A drag needs more than 5 pixels on both axes: from a press at (100, 100), a move to
            // (106, 106) sets the flag, one to (140, 103) does not. Once set it holds until the
            // button is released, even if the pointer comes back.
            if (OrbButtonDown && std::abs(at.x() - OrbPressPoint.x()) > 5 && std::abs(at.y() - OrbPressPoint.y()) > 5)
                OrbDragged = true;
            break;
        }
        case QEvent::MouseButtonRelease: recovering([&] { OrbMouseUp(*static_cast<QMouseEvent *>(event)); }); break;
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMapDownloader::OrbMouseDown(const QMouseEvent &event)
{
    QToolTip::hideText();
    OrbPressPoint = event.position().toPoint();
    OrbButtonDown = true;
    OrbDragged = false;
    // A choice in a medium list gives way to one on the globe. The mode is reset only if a list
    // had a selection, so areas already chosen on the globe keep their mode from click to click.
    bool listSelection = false;
    for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM})
        if (!list->selectedItems().isEmpty()) {
            listSelection = true;
            list->clearSelection();
        }
    if (listSelection)
        SetMapActionType(-1);
}

void TfrmMapDownloader::OrbMouseUp(const QMouseEvent &event)
{
    // Clears the press state on each way out, including the early returns and exceptions, yet late
    // enough for OrbDragged to be tested below.
    struct TEnd {
        TfrmMapDownloader &w;
        ~TEnd() { w.OrbButtonDown = w.OrbDragged = false; }
    } end{*this};
    const QPoint at = event.position().toPoint();
    if (event.button() == Qt::RightButton) {
        Panel1->setVisible(true);
        OrbPopupMenu1->popup(Globe->mapToGlobal(at) + QPoint(10, 20));
        return;
    }
    if (event.button() != Qt::LeftButton || OrbDragged)
        return;
    TOrbObject *object = Globe->LayerStore()->ObjectAtXY(at.x(), at.y());
    if (!object)
        return;
    if (DeviceConnected && isAreaCode(GetObjectDCA(object))) {
        if (object->Selected()) {
            deselectArea(object);
        } else {
            // With fewer than two candidates the clicked object itself is used; with two or more,
            // lblSDCAOkClick takes the topmost from LoadedObjects, so the list must be filled
            // before that call.
            LoadedObjects = OrbGetLoadedObjectsAtXY(at.x(), at.y());
            if (LoadedObjects.size() < 2)
                Remap_MapPresenters(object);
            else
                lblSDCAOkClick();
            LoadedObjects.clear(); // the objects may go with the next reload
        }
    }
    Globe->Redraw();
    // The mode may have changed in the click just handled, so it is read afterwards to bring up
    // the device's maps for a removal or the PC's for an install.
    if (MapActionType == 0) {
        PageControl2->setTabVisible(PageControl2->indexOf(tsOnDevice), true);
        PageControl2->setCurrentWidget(tsOnDevice);
        PageControl7->setCurrentWidget(tsDevMaps);
    } else if (MapActionType == 1) {
        PageControl2->setCurrentWidget(tsPC);
        PageControl5->setCurrentWidget(tsPCMaps);
    }
}

void TfrmMapDownloader::lblSDCAOkClick()
{
    if (LoadedObjects.empty())
        return;
    HideMessageAndRefresh();
    // The candidates were gathered from the top layer down, so the front one is the area drawn
    // uppermost.
    TOrbObject *top = LoadedObjects.front().second;
    if (top->Selected())
        deselectArea(top);
    else
        Remap_MapPresenters(top);
}

void TfrmMapDownloader::deselectArea(TOrbObject *object)
{
    DeselectOrbObject(object);
    object->SetSelected(false);
    // The zone list mirrors install choices alone, so it is touched only in that mode and for an
    // object of the layer at DCALayerIndex.
    if (MapActionType == 1 && LayerIndexOf(object) == DCALayerIndex) {
        deselectZone(GetObjectDCA(object));
        sgdRefresh();
    }
    // Must follow the deselection, since it counts what is still selected. When nothing is left,
    // the call also disables the install and delete commands.
    if (!AnyDCASelected())
        SetMapActionType(-1);
}

// Collects one object per area code under the point, from the top layer down to
// TimeZoneLayerIndex. Objects with presenter 23 count on any of these layers, others just on
// DCALayerIndex. If layers 5 and 3 both hold the same code there, only the pair for layer 5 is
// returned.
std::vector<std::pair<int, TOrbObject *>> TfrmMapDownloader::OrbGetLoadedObjectsAtXY(int x, int y)
{
    std::vector<std::pair<int, TOrbObject *>> candidates;
    QStringList codes;
    TOrbLayerStore &layers = *Globe->LayerStore();
    for (int l = layers.Count() - 1; l >= TimeZoneLayerIndex && l >= 0; --l) {
        TOrbObject *o = layers.GetLayer(l)->ObjectAtXY(x, y);
        if (!o || (o->PresenterID != 23 && l != DCALayerIndex))
            continue;
        const QString code = GetObjectDCA(o);
        if (codes.contains(code))
            continue;
        codes << code;
        candidates.emplace_back(l, o);
    }
    return candidates;
}

// Both the mirroring flag and the click setting go back to what they were, so a call made while
// mirroring is already on does not end it early. If no zone ends up selected, SelectedZoneName
// keeps its last value.
void TfrmMapDownloader::selectZone(const QString &code)
{
    // the zone map follows the globe even while its own clicks are off
    const bool was = ZoneMapMirroring, clicks = MapZoneImage->MouseClickEnabled();
    ZoneMapMirroring = true;
    MapZoneImage->EnableMouseClick();
    MapZoneImage->SelectZoneByCode(code);
    if (!clicks)
        MapZoneImage->DisableMouseClick();
    ZoneMapMirroring = was;
    if (MapZoneImage->SelectedZone)
        SelectedZoneName = MapZoneImage->SelectedZone->Name;
}

void TfrmMapDownloader::deselectZone(const QString &code)
{
    const bool was = ZoneMapMirroring, clicks = MapZoneImage->MouseClickEnabled();
    ZoneMapMirroring = true;
    MapZoneImage->EnableMouseClick();
    MapZoneImage->DeselectZoneByCode(code);
    if (!clicks)
        MapZoneImage->DisableMouseClick();
    ZoneMapMirroring = was;
}

void TfrmMapDownloader::zoneMapChoiceChanged()
{
    // a click on the zone map itself: the globe, the grid and the commands follow it
    if (ZoneMapMirroring)
        return;
    if (MapActionType == 0 && !MapZoneImage->SelectedZones.isEmpty()) {
        // a removal choice on the media lists gives way to the new download choice
        for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM})
            list->clearSelection();
    }
    if (MapZoneImage->SelectedZone)
        SelectedZoneName = MapZoneImage->SelectedZone->Name;
    // A choice made on the zone map is for installing, so one zone or more means mode 1 and an
    // empty choice means none.
    SetMapActionType(MapZoneImage->SelectedZones.isEmpty() ? -1 : 1);
    sgdRefresh();
    SetupMapAddMenuItems();
}

// Compares the object's layer with DCALayerIndex. On a layer above it, presenter 23 marks an area
// that can be chosen for removal, and such a click does nothing while an install is being chosen.
// On the layers below or at it, the area's State in DCAList decides: 8 leads to removal, 7 to
// install, and each is refused with a message while the other mode is active.
void TfrmMapDownloader::Remap_MapPresenters(TOrbObject *object)
{
    const int a = LayerIndexOf(object);
    const int id = object->ID;
    // IDs count from 1; an ID of 0 or beyond the list gives -1, which ends in a beep instead of a
    // read outside DCAList.
    const int state = DCALayerIndex >= 0 && id >= 1 && size_t(id) < DCAList.size() ? DCAList[size_t(id)].State : -1;
    if (a > DCALayerIndex) {
        if (object->PresenterID != 23) {
            showPage(pgMCDR);
        } else if (MapActionType == -1 || MapActionType == 0) {
            SetMapActionType(0);
            SelectDCA(object);
        }
    } else if (a != TimeZoneLayerIndex) {
        QString text;
        switch (state) {
        case -1: QApplication::beep(); break;
        case 8:
            if (MapActionType == 1) {
                showCannotSelect("LoadedAndUnLoadedMapsSelection");
            } else {
                // The mode is set before SelectDCA, which reads it to decide whether the zone map
                // should follow.
                SetMapActionType(0);
                SelectDCA(object);
            }
            break;
        case 7:
            if (MapActionType == 0) {
                showCannotSelect("UnLoadedAndLoadedMapsSelection");
            } else {
                SetMapActionType(1);
                SelectDCA(object);
            }
            break;
        default:
            if (MapActionType == -1) {
                showPage(pgMCDR);
            } else if (MapActionType == 0) {
                showCannotSelect("UnLoadedAndLoadedMapsSelection");
            } else {
                QApplication::beep();
            }
        }
    } else if (object->PresenterID != 20) {
        showPage(pgMCDR);
    }
}

// Any key other than the one compared here gets the text about a pending removal, so callers need
// to pass one of the two keys used in Remap_MapPresenters.
void TfrmMapDownloader::showCannotSelect(const char *key)
{
    // the page says why: an install and a removal are never chosen together
    const bool installing = qstrcmp(key, "LoadedAndUnLoadedMapsSelection") == 0;
    QString text;
    GetTranslatedString(QStringLiteral("Messages"), QString::fromLatin1(key), QStringLiteral("Caption"),
                        installing
                            ? QStringLiteral("Maps to install are chosen. Install them, or click them again to take "
                                             "them back, before you choose maps to delete.")
                            : QStringLiteral("Maps to delete are chosen. Delete them, or click them again to take "
                                             "them back, before you choose maps to install."),
                        text);
    Pages[pgInDelMode].comment->setText(text);
    ShowInDelModePage();
}

// Prefers the object with the same code on the DCALayerIndex layer over the one clicked, skipping
// IDs below 1. If several match, the last one is taken; if none does, the clicked object is
// selected.
void TfrmMapDownloader::SelectOrbObject(TOrbObject *object)
{
    const QString code = GetObjectDCA(object);
    TOrbObject *chosen = object;
    if (DCALayerIndex >= 0) {
        TOrbObjectSource *source = Globe->LayerStore()->GetLayer(DCALayerIndex)->GetObjectSource();
        for (int32_t i = 0; i < source->Count(); ++i)
            if (TOrbObject *o = source->GetObject(i); o && o->ID >= 1 && GetObjectDCA(o) == code)
                chosen = o;
    }
    chosen->SetSelected(true);
}

// Clears all selected objects with this code on all layers, since SelectOrbObject may have marked
// a different object than the one passed in.
void TfrmMapDownloader::DeselectOrbObject(TOrbObject *object)
{
    const QString code = GetObjectDCA(object);
    forSelectedObjects(*Globe->LayerStore(), [&](TOrbObject *o) {
        if (GetObjectDCA(o) == code)
            o->SetSelected(false);
    });
}

void TfrmMapDownloader::SelectDCA(TOrbObject *object)
{
    SelectOrbObject(object);
    Panel1->setVisible(true);
    if (MapActionType != 0) {
        selectZone(GetObjectDCA(object)); // an area the CD lacks beeps
        sgdRefresh();
    }
    SetupMapAddMenuItems();
}

// More than a query: when nothing is selected it also disables the install and delete commands, so
// call it after the selection has changed.
bool TfrmMapDownloader::AnyDCASelected()
{
    if (Globe->LayerStore()->SelectedCount() > 0)
        return true;
    for (QObject *c : std::initializer_list<QObject *>{mAddWYV, pAddWYV, sbAddWYV, mAddSD, pAddSD, sbAddSD, mAddPCSD, pAddPCSD,
                                                       sbAddPCSD, mDelete, pDelete})
        setComponentEnabled(c, false);
    return false;
}

void TfrmMapDownloader::DeselectAllDCAs()
{
    forSelectedObjects(*Globe->LayerStore(), [](TOrbObject *o) { o->SetSelected(false); });
    const bool hadZones = !MapZoneImage->SelectedZones.isEmpty();
    if (hadZones) {
        // Mirroring is on during the clearing so that a change reported by the zone map is not
        // taken for a click by the user.
        ZoneMapMirroring = true;
        MapZoneImage->ClearSelection();
        ZoneMapMirroring = false;
        sgdRefresh();
    }
    SetMapActionType(-1);
    Globe->Redraw();
}
