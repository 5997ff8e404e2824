// The grid of chosen zones with their total, the clicks on the three medium lists, and the
// choice of the PC card drive and of the unit's card.
#include "ufrmMapDownloader.h"
#include "uZoneImage.h"

#include "Commons.h"
#include "Orb4.h"
#include "platform.h"
#include "uIniFile.h"
#include "uEventHook.h"
#include "uLanguageTransform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// Hands each cell of the grid to the window's own drawing.
class TGridCellDrawing : public QStyledItemDelegate {
public:
    // Qt does not take ownership of a delegate handed to setItemDelegate, so the parent passed
    // here is what deletes it, together with the grid.
    TGridCellDrawing(QObject *parent, std::function<void(QPainter &, int, int, const QRect &)> draw)
        : QStyledItemDelegate(parent), Draw(std::move(draw))
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Column goes before row, the reverse of Qt's usual order, and the drawing function must
        // take them that way. Only the rectangle of the option is passed on, so Qt's own selection
        // and focus look is not painted.
        Draw(*painter, index.column(), index.row(), option.rect);
    }

private:
    std::function<void(QPainter &, int, int, const QRect &)> Draw;
};

QString totalText(int64_t bytes)
{
    return TLanguageTransformManager::TransformManager().TransformSingleString(
               QStringLiteral("ufrmMapDownloader"), QStringLiteral("lblTotal"), QStringLiteral("Text"),
               QStringLiteral("Total size of maps selected:"))
        + QLatin1Char(' ') + FormatMemSize(bytes);
}

// The caller picks the separator to fit its caption: "Selected:" comes with a blank and "Selected"
// with a colon and a blank, so both read the same in front of the size.
QString selectedText(const char *identifier, const char *def, const char *separator, int64_t bytes)
{
    return TLanguageTransformManager::TransformManager().TransformSingleString(
               QStringLiteral("frmMapDownloader"), QLatin1String(identifier), QStringLiteral("Caption"),
               QLatin1String(def))
        + QLatin1String(separator) + FormatMemSize(bytes);
}

} // namespace

// These members take no arguments and return nothing, so the hover table in connectGridCommands
// can hold pointers to all six in one type.
void TfrmMapDownloader::ShowMainMemPanel() { ShowMainMem_Panel(); }
void TfrmMapDownloader::ResizeMainMemPanel() { ResizeMainMem_Panel(); }
void TfrmMapDownloader::lblWYV4100SDMouseEnter() { ShowSD_Panel(); }
void TfrmMapDownloader::lblWYV4100SDMouseLeave() { ResizeSD_Panel(); }
void TfrmMapDownloader::ShowRMPanel() { ShowRM_Panel(); }
void TfrmMapDownloader::ResizeRMPanel() { ResizeRM_Panel(); }

void TfrmMapDownloader::FormResize() { sgdResize(); }

// The base class lays out the window first; the grid's column widths are then worked out by
// sgdResize.
void TfrmMapDownloader::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmMapDownloader::sgdDesciptionDrawCell(QPainter &painter, int column, int row, const QRect &rect)
{
    // The view uses one painter for cell after cell, so the clip and pen set here must be undone
    // by the restore below, or they would carry over into the next cell.
    painter.save();
    painter.fillRect(rect, sgdDesciption->palette().brush(QPalette::Base));
    painter.setClipRect(rect);
    painter.setPen(sgdDesciption->palette().color(QPalette::Text));
    // A row without a zone has no items after clearContents, so item() gives null and the cell
    // stays a plain filled rectangle.
    if (const QTableWidgetItem *item = sgdDesciption->item(row, column))
        painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item->text());
    painter.restore();
}

void TfrmMapDownloader::connectGridCommands()
{
    sgdDesciption->setItemDelegate(new TGridCellDrawing(sgdDesciption, [this](QPainter &p, int column, int row,
                                                                              const QRect &rect) {
        sgdDesciptionDrawCell(p, column, row, rect);
    }));
    sgdDesciption->setColumnCount(3);
    sgdDesciption->setHorizontalHeaderLabels({QString(), QString(), QString()});
    sgdDesciption->horizontalHeader()->setStretchLastSection(false);
    sgdDesciption->horizontalHeader()->setMinimumSectionSize(0); // the number column is 20 pixels
    sgdDesciption->setTextElideMode(Qt::ElideNone); // clipped: an ellipsis would take the ID's whole cell
    sgdDesciption->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Four rows is also the smallest count sgdRefresh leaves behind, so the grid keeps its look
    // with few or no zones.
    sgdDesciption->setRowCount(4);
    connect(lbMainMemory, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        recovering([this, item] { lbMainMemoryClick(lbMainMemory->row(item)); });
    });
    connect(lbInternalSD, &QListWidget::itemClicked, this, [this] { recovering([this] { lbInternalSDClick(); }); });
    connect(lbPCRM, &QListWidget::itemClicked, this, [this] { recovering([this] { lbPCRMClick(); }); });
    // the user's choice only: the refreshes fill and set these combo boxes themselves
    connect(cmbRMType, &QComboBox::activated, this, [this] { cmbRMTypeChange(); });
    connect(cmbIntSDType, &QComboBox::activated, this, [this] { cmbIntSDTypeChange(); });
    // the grid also refits when its page comes to the front with another width
    sgdDesciption->viewport()->installEventFilter(new TEventHook(sgdDesciption->viewport(), [this](QEvent *event) {
        if (event->type() == QEvent::Resize) sgdResize();
    }));
    // a medium's captions open its list while the mouse is over them
    using THandler = void (TfrmMapDownloader::*)();
    // Each group ties the captions of one medium to the pair of methods that open and close its
    // list. Moving from one caption of a group to the next gives a leave and an enter, so the list
    // closes and opens again.
    const struct {
        std::vector<QWidget *> labels;
        THandler enter, leave;
    } hovers[] = {
        {{lblWYV4100Target, lblWYV4100MemorySpace}, &TfrmMapDownloader::ShowMainMemPanel,
         &TfrmMapDownloader::ResizeMainMemPanel},
        {{lblWYV4100SD, lblWYV4100SDMemorySpace}, &TfrmMapDownloader::lblWYV4100SDMouseEnter,
         &TfrmMapDownloader::lblWYV4100SDMouseLeave},
        {{lblPCSDTarget, lblPCSDMemorySpace, cmbRMType}, &TfrmMapDownloader::ShowRMPanel,
         &TfrmMapDownloader::ResizeRMPanel},
    };
    // The two method pointers are copied into each hook because the table is a local and is gone
    // once this method returns, while the hooks live on with their labels.
    for (const auto &h : hovers)
        for (QWidget *label : h.labels)
            label->installEventFilter(new TEventHook(label, [this, enter = h.enter, leave = h.leave](QEvent *event) {
                if (event->type() == QEvent::Enter) (this->*enter)();
                else if (event->type() == QEvent::Leave) (this->*leave)();
            }));
}

// SelectedZones is the master list: the highlights on the map, the rows, the total and the
// captions are all rebuilt from it here, so a change to the selection shows only after this runs.
void TfrmMapDownloader::sgdRefresh()
{
    sgdDesciption->clearContents();
    TOrbLayerStore &layers = *Globe->LayerStore();
    // Old highlights are cleared in every layer first, because the loop further down only sets
    // them for zones still chosen.
    for (int l = layers.Count() - 1; l >= 0; --l) {
        TOrbObjectSource *source = layers.GetLayer(l)->GetObjectSource();
        for (int32_t i = source->Count() - 1; i >= 0; --i)
            if (source->GetObjectState(i) & osSelected)
                if (TOrbObject *o = source->GetObject(i))
                    o->SetSelected(false);
    }
    // The widths depend on whether zones are chosen. With none, this call also writes the zero
    // totals, which is why the empty branch below sets no text.
    sgdResize();
    int rows = 0;
    if (MapZoneImage->SelectedZones.isEmpty()) {
        // With nothing chosen there is nothing to add to a medium, so the menu entries, popup
        // entries and buttons for adding are switched off. The other branch does not switch them
        // on.
        for (QObject *c : std::initializer_list<QObject *>{mAddPCSD, pAddPCSD, sbAddPCSD, mAddSD, pAddSD, sbAddSD, mAddWYV,
                                                           pAddWYV, sbAddWYV})
            setComponentEnabled(c, false);
    } else {
        const TIniFile control(HostPath(ZoneControlFile));
        TOrbObjectSource *areas = DCALayerIndex >= 0 ? layers.GetLayer(DCALayerIndex)->GetObjectSource() : nullptr;
        // each zone counts once, whether chosen itself or reached as another's outer area
        QList<int> counted;
        int64_t total = 0;
        const auto sizeOf = [&](int id) {
            TDownloadZone zone;
            bool outer = false;
            return readSelectedZone(id, zone, outer) ? zone.Size : 0;
        };
        // Rows are numbered by their own counter and not by the position in SelectedZones, since
        // skipped zones would otherwise leave gaps.
        for (const int id : MapZoneImage->SelectedZones) {
            TDownloadZone zone;
            bool outer = false;
            if (!readSelectedZone(id, zone, outer) || (outer && OuterAreaOnUnit(zone.Code)))
                continue; // takes no row: the rows stay those of the zones shown
            const int r = rows++;
            // Object i of the layer belongs to entry i + 1 of DCAList, so entry 0 has no object.
            // The bounds test covers a layer with more objects than the list has entries.
            if (areas)
                for (int32_t i = 0; i < areas->Count(); ++i)
                    if (size_t(i) + 1 < DCAList.size() && DCAList[size_t(i) + 1].Code == zone.Code)
                        if (TOrbObject *o = areas->GetObject(i))
                            o->SetSelected(true);
            // a missing or repeated outer area ends the walk
            for (int z = id; z != -1 && !counted.contains(z);) {
                const QString section = QStringLiteral("area%1").arg(z);
                if (!control.SectionExists(section))
                    break;
                // With made-up sizes: zone 12 of 300 lies in area 3 of 50 and gives 350. Zone 14
                // of 200 in the same area then adds only its own 200, as 3 is already counted, for
                // a total of 550.
                counted << z;
                // An outer area already on the unit adds no size, but it is marked as counted and
                // the walk goes on to the area around it.
                if (z == id || !OuterAreaOnUnit(control.ReadString(section, QStringLiteral("Files"), QString())))
                    total += z == id ? zone.Size : sizeOf(z);
                const QString next = control.ReadString(section, QStringLiteral("OuterWorldArea"), QString());
                // An empty entry ends the chain through -1. Text that is no number becomes 0, and
                // the walk then goes on only if there is a section area0.
                z = next.isEmpty() ? -1 : next.toInt();
            }
            // setItem needs an existing row, so the grid grows before the fifth zone and each
            // later one is put in.
            if (r >= sgdDesciption->rowCount())
                sgdDesciption->setRowCount(r + 1);
            // Zone 7 is written with two blanks before the digit and zone 12 with none, which
            // keeps one-digit numbers to the right in the narrow column.
            sgdDesciption->setItem(r, 0, new QTableWidgetItem(QString::asprintf(id < 10 ? "%3d" : "%2d", id)));
            sgdDesciption->setItem(r, 1, new QTableWidgetItem(zone.Name));
            sgdDesciption->setItem(r, 2, new QTableWidgetItem(FormatMemSize(zone.Size)));
        }
        lblTotal->setText(totalText(total));
        lblSelected2->setText(selectedText("lblSelAdd", "Selected:", " ", total));
    }
    // This also drops rows left from a longer selection: going from six zones to two brings the
    // grid back to four rows.
    sgdDesciption->setRowCount(std::max(4, rows));
    Globe->Redraw();
}

// Lines of LoadedDCAs start with the map's code and end with the name of the list that holds it.
// Copies listed under lbPCRM do not count, as only the unit's memory and its card are looked at.
bool TfrmMapDownloader::OuterAreaOnUnit(const QString &code) const
{
    // the unit reads its maps from memory and card alike: one copy of an outer area serves
    // every zone inside it, so a second one is never offered
    const QStringList lists = {QStringLiteral(" *lbMainMemory"), QStringLiteral(" *lbInternalSD")};
    for (int i = 0; i < LoadedDCAs->count(); ++i) {
        const QString line = LoadedDCAs->item(i)->text();
        // Every text starts with the empty string, so without the first test a zone with no code
        // would match any map on the unit.
        if (!code.isEmpty() && line.startsWith(code, Qt::CaseInsensitive)
            && std::any_of(lists.begin(), lists.end(), [&](const QString &l) { return line.endsWith(l); }))
            return true;
    }
    return false;
}

void TfrmMapDownloader::sgdResize()
{
    if (GetProductType() == 3 || GetProductType() == 4)
        mFormatSDcard->setVisible(true);
    const int width = sgdDesciption->viewport()->width();
    if (MapZoneImage->SelectedZones.isEmpty()) {
        sgdDesciption->setColumnWidth(0, 0);
        sgdDesciption->setColumnWidth(1, width);
        sgdDesciption->setColumnWidth(2, 0);
        lblTotal->setText(totalText(0));
        lblSelected2->setText(selectedText("lblSelected1", "Selected", ": ", 0));
    } else {
        // The fixed columns take 20 + 65 = 85 pixels and the name gets the rest: a width of 300
        // gives 20, 215 and 65. Below 85 the name column stays at 0 instead of going negative.
        sgdDesciption->setColumnWidth(0, 20);
        sgdDesciption->setColumnWidth(1, std::max(0, width - 85));
        sgdDesciption->setColumnWidth(2, 65);
    }
    AdjustPageControl1Position();
}

// Only one list keeps a choice at a time, so the popup menu acts on the medium just clicked.
// popup() returns at once; the chosen action runs later and finds the state set here.
void TfrmMapDownloader::mediumListClick(QListWidget *clicked)
{
    DeselectAllDCAs();
    SetMapActionType(0); // a removal choice
    for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM})
        if (list != clicked) {
            list->clearSelection();
            list->setCurrentRow(-1);
        }
    OrbPopupMenu1->popup(QCursor::pos() + QPoint(10, 20));
}

void TfrmMapDownloader::lbMainMemoryClick(int row)
{
    const uint8_t type = GetProductType();
    // On these two product types the first row can be the speech entry and not a map. It is known
    // by the last 11 characters of its caption, and a click on it opens the language change in
    // place of the removal menu.
    if (row == 0 && (type == 3 || type == 6)) {
        const QString caption = SpeechSizeCaption();
        if (lbMainMemory->item(0)->text().contains(caption.right(11))) {
            ShowChngLang();
            return;
        }
    }
    mediumListClick(lbMainMemory);
}
void TfrmMapDownloader::lbInternalSDClick() { mediumListClick(lbInternalSD); }
void TfrmMapDownloader::lbPCRMClick() { mediumListClick(lbPCRM); }

void TfrmMapDownloader::cmbRMTypeChange()
{
    recovering([&] {
        // The new drive is stored first, since the steps after it fill the list and sizes anew.
        // The entries of the former drive must go before that, or maps of both would be listed.
        RemovableDrive = cmbRMType->currentText();
        RemoveLoadedEntries(QStringLiteral("lbPCRM"));
        SetRMMemorySize();
        UpdateMapPresenters(DCALayerIndex);
        TIniFile presenters(presentersFile());
        presenters.WriteString(QStringLiteral("Drive"), QStringLiteral("Removeable"), RemovableDrive);
        // The choice is written last, so a failed write is reported while the new drive stays in
        // use for this run.
        if (!presenters.UpdateFile())
            throw Exception(QStringLiteral("Cannot write ") + presentersFile() + QStringLiteral(": the one there is kept as it was"));
    });
    ResizeRM_Panel();
}

void TfrmMapDownloader::cmbIntSDTypeChange()
{
    // Override cursors stack in Qt, so this one needs exactly one restore, which comes before the
    // presenters and the panel are updated.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    recovering([&] {
        SelectedCardIndex = cmbIntSDType->currentIndex();
        LastSD = cmbIntSDType->currentText();
        SetInternalSDMemSize();
    });
    QApplication::restoreOverrideCursor();
    UpdateMapPresenters(DCALayerIndex);
    ResizeSD_Panel();
}
