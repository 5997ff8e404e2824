// The main window's time zones: the picker's offset list built from the TIMEZONE texts of
// the world layer's polygons, the picker on its small globe, the GMT line of the cursor
// information and the day/night shading.
#include "ufrmMapDownloader.h"

#include "Orb4.h"
#include "OrbLayers.h"
#include "OrbObjects.h"
#include "uTimeZones.h"

#include "uEventHook.h"
#include "uLanguageTransform.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// The list widget is made once, stays hidden and serves as the picker's table: ShowTimeZones and
// Orb41MouseUp look rows up in it. A later call refills the same widget.
void TfrmMapDownloader::InitTimeZoneList()
{
    if (!TimeZoneList) {
        TimeZoneList = new QListWidget(this);
        TimeZoneList->setObjectName(QStringLiteral("TimeZoneList"));
        TimeZoneList->hide();
    }
    // Clearing comes before the layer check, so a globe without the time-zone layer leaves an
    // empty list instead of the previous rows.
    TimeZoneList->clear();
    if (TimeZoneLayerIndex < 0) return;
    TOrbObjectSource *source = Globe->LayerStore()->GetLayer(TimeZoneLayerIndex)->GetObjectSource();
    QStringList texts;
    for (int32_t i = 0; i < source->Count(); ++i) {
        TOrbObject *o = source->GetObject(i);
        if (!o || !IsShapeObject(o)) continue;
        texts << GetObjectTimeZone(o);
    }
    TimeZoneList->addItems(TimeZoneLines(texts));
}

void TfrmMapDownloader::buildTimeZonePicker(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Orb41, 1);
    tzScrollBar = new QScrollBar(Qt::Horizontal, page);
    tzScrollBar->setObjectName(QStringLiteral("tzScrollBar"));
    // The bar can't move until Orb41MouseUp widens the range to the rows of TimeZoneList.
    tzScrollBar->setRange(0, 0);
    Panel99 = new QLabel(page);
    Panel99->setObjectName(QStringLiteral("Panel99"));
    Panel99->setAlignment(Qt::AlignCenter);
    Panel99->setFrameShape(QFrame::Panel);
    layout->addWidget(tzScrollBar);
    layout->addWidget(Panel99);
    connect(tzScrollBar, &QScrollBar::actionTriggered, this, [this] {
        // the action's value lands after this signal; the picker follows it then
        QTimer::singleShot(0, this, [this] { recovering([this] { tzScrollBarScroll(); }); });
    });
    // The position is relative to Orb41, which is what the hit test in Orb41MouseUp works with.
    Orb41->installEventFilter(new TEventHook(Orb41, [this](QEvent *event) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            recovering([&] { Orb41MouseUp(at.x(), at.y()); });
        }
    }));
}

namespace {

// The object source of Orb41's own world layer, or null before it is loaded.
TOrbObjectSource *pickerSource(TOrb4 &orb)
{
    TOrbLayerStore &layers = *orb.LayerStore();
    return layers.Count() > 0 ? layers.GetLayer(0)->GetObjectSource() : nullptr;
}

} // namespace

// Selects the polygons of the scroll bar's row on the small globe and turns the globe to them. The
// TIMEZONE texts come from the main globe's layer while the selection is set on Orb41's, and the
// two are matched by index alone, so both layers must hold the same polygons in the same order.
void TfrmMapDownloader::ShowTimeZones()
{
    TOrbObjectSource *picker = pickerSource(*Orb41);
    // The old selection goes first, or polygons of several offsets would stay marked together. The
    // mask leaves the other state bits as they are.
    if (picker)
        for (int32_t i = 0; i < picker->Count(); ++i)
            if (picker->GetObjectState(i) & osSelected)
                picker->SetObjectState(i, uint16_t(picker->GetObjectState(i) & ~osSelected));
    const int line = tzScrollBar->value();
    double offset = 15;
    if (TimeZoneList && line >= 0 && line < TimeZoneList->count()) {
        TimeZoneList->setCurrentRow(line);
        bool ok = false;
        const double value = TimeZoneList->item(line)->text().trimmed().toDouble(&ok);
        // Rows hold offset + 15, so "20.50" gives 5.5. Without a usable row the offset stays 15,
        // the value that marks no time zone.
        offset = ok ? value - 15 : 15;
    }
    Panel99->setText(TimeZoneOffsetText(offset));
    int64_t left = 648000000, right = -648000000; // 120 degrees past either edge: no selection yet
    bool any = false;
    if (picker && TimeZoneLayerIndex >= 0) {
        TOrbObjectSource *world = Globe->LayerStore()->GetLayer(TimeZoneLayerIndex)->GetObjectSource();
        for (int32_t i = 0; i < world->Count() && i < picker->Count(); ++i) {
            TOrbObject *o = world->GetObject(i);
            if (!o || !IsShapeObject(o)) continue;
            double value = -15;
            // An unreadable text counts as -15 to agree with TimeZoneLines, which lists it as "
            // 0.00": that row less 15 is -15 too.
            if (!ReadTimeZone(GetObjectTimeZone(o), value)) value = -15;
            // The exact comparison holds for quarter hours, which lose nothing on the way through
            // the list: 5.75 is listed as "20.75", and 20.75 - 15 is 5.75 again.
            if (value != offset) continue;
            picker->SetObjectState(i, uint16_t(picker->GetObjectState(i) | osSelected));
            const TOrbRect b = picker->GetObjectBounds(i);
            left = std::min<int64_t>(left, b.Left);
            // The right edge is summed in 64 bits, so adding the width can't overflow.
            right = std::max<int64_t>(right, int64_t(b.Left) + b.Width);
            any = true;
        }
    }
    // The centre is the middle of the span of all selected polygons: edges at -30 and 10 degrees
    // give -10. With none selected it is 0.
    Orb41->Projection()->SetCenterLongitude(any ? double(left + right) / 2 / OrbUnitsPerDegree : 0.0);
    SetMapActionType(-1);
    Orb41->Redraw();
}

// Finds the clicked polygon's index in Orb41's layer, reads the text at that index in the main
// globe's layer and looks for the row showing it. A click that leads to no row changes nothing.
void TfrmMapDownloader::Orb41MouseUp(int x, int y)
{
    TOrbObject *hit = Orb41->LayerStore()->ObjectAtXY(x, y);
    TOrbObjectSource *picker = pickerSource(*Orb41);
    if (!hit || !picker || TimeZoneLayerIndex < 0 || !TimeZoneList) return;
    int32_t index = -1;
    for (int32_t i = 0; i < picker->Count() && index < 0; ++i)
        if (picker->GetObject(i) == hit) index = i;
    TOrbObjectSource *world = Globe->LayerStore()->GetLayer(TimeZoneLayerIndex)->GetObjectSource();
    if (index < 0 || index >= world->Count()) return;
    const QString text = GetObjectTimeZone(world->GetObject(index));
    // TimeZoneLines leaves out the same texts, so they have no row to find.
    if (text.isEmpty() || text.contains(QLatin1String("15"))) return;
    double value = 0;
    value = ReadTimeZone(text, value) ? value + 15 : 0;
    // The format must stay that of TimeZoneLines, as rows are compared as text, padding included:
    // -12 becomes 3 and then " 3.00".
    const QString key = QString::asprintf("%5.2f", value);
    for (int line = 0; line < TimeZoneList->count(); ++line)
        if (TimeZoneList->item(line)->text() == key) {
            TimeZoneList->setCurrentRow(line);
            // The range is set before the value, since a scroll bar clamps its value to the range.
            // setValue doesn't emit actionTriggered, so ShowTimeZones is called directly, and only
            // after the value it reads is in place.
            tzScrollBar->setRange(0, TimeZoneList->count() - 1);
            tzScrollBar->setValue(line);
            ShowTimeZones();
            return;
        }
}

QString TfrmMapDownloader::ShowTimeZone(int x, int y) const
{
    if (!mShowGMTOffset->isChecked() || TimeZoneLayerIndex < 0) return {};
    TOrbObject *o = Globe->LayerStore()->GetLayer(TimeZoneLayerIndex)->ObjectAtXY(x, y);
    if (!o || !IsShapeObject(o)) return {};
    double value = 15;
    if (!ReadTimeZone(GetObjectTimeZone(o), value)) value = 15;
    // Everything from 15 up to, but not including, 16 means no time zone, and so does an
    // unreadable text through the default above.
    if (std::trunc(value) == 15) return {};
    const QString caption = TLanguageTransformManager::TransformManager().TransformSingleString(
        QStringLiteral("frmMapDownloader"), QStringLiteral("lblLocalTimeOffset"), QStringLiteral("Caption"),
        QStringLiteral("Local Time Offset"));
    // The leading line break lets the result follow other text; an empty result adds no blank
    // line. Untranslated, 5.5 gives "Local Time Offset GMT +5:30".
    return QStringLiteral("\r\n") + caption + QLatin1Char(' ') + TimeZoneOffsetText(value);
}

void TfrmMapDownloader::OrbRender()
{
    if (!GlobeSettings.DayNight) return;
    const QDateTime gmt = DayNightTimeGMT(SystemClock());
    // Days since 30 December 1899 with the time as a fraction: noon on 1 January 1900 is 2.5.
    const double days = double(QDate(1899, 12, 30).daysTo(gmt.date())) + gmt.time().msecsSinceStartOfDay() / 86400000.0;
    TOrbPoint sun{};
    Globe->RenderDayNight(8421504, 12632256, sun, 1, days);
}
