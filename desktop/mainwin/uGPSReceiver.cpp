// The GPS page of the main window: the search for a receiver over the ticked COM ports
// and baud rates, and its satellites and position drawn on the globe.
#include "ufrmMapDownloader.h"

#include "Orb4.h"
#include "OrbLayers.h"
#include "OrbObjects.h"
#include "OrbPresenters.h"
#include "OrbUtils.h"
#include "QCCom32.h"
#include "platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Builds the GPS page and runs a receiver search that two timers carry forward. LookForNMEAPort
// picks the next ticked port, FindBaudRate opens it at the first rate, and each tick of
// BaudRateFindTimer either recognises a sentence, tries the next rate or gives the port up. After
// a find, NMEAReadTimer feeds the port's text through CutNMEA to ProcessNMEA, which draws
// satellites and position on the globe. PortIndex, BaudIndex and NMEAWaitCursor hold the search
// state between ticks.
constexpr int kMarkerPresenter = 99;

// The glyphs ship beside the program; their names are not spelt the same everywhere.
QString findGlyph(const QStringList &folders, const QString &file)
{
    // Comparing against each folder's own listing finds "Looking.BMP" for "looking.bmp" on a disk
    // that tells case apart. The first folder that has the file wins, and an empty result means
    // none has it.
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &entry : dir.entryList(QDir::Files))
            if (entry.compare(file, Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
    }
    return QString();
}

} // namespace

void TfrmMapDownloader::buildGPSPage(QWidget *page)
{
    auto *gps = new QVBoxLayout(page);
    cbComPortList = new QListWidget(page);
    cbComPortList->setObjectName(QStringLiteral("cbComPortList"));
    gps->addWidget(cbComPortList);
    auto *buttons = new QHBoxLayout;
    // Makes one button, stores it in the member passed as b and sends its click through
    // recovering, so that a throwing handler does not escape into Qt's event loop.
    auto button = [&](QPushButton *&b, const char *name, const char *caption, void (TfrmMapDownloader::*click)()) {
        b = new QPushButton(QString::fromLatin1(caption), page);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, click] { recovering([&] { (this->*click)(); }); });
        buttons->addWidget(b);
    };
    button(lblSelectAllComPorts, "lblSelectAllComPorts", "Select all", &TfrmMapDownloader::lblSelectAllComPortsClick);
    button(lblDeselectAllCOMPorts, "lblDeselectAllCOMPorts", "Deselect all", &TfrmMapDownloader::lblDeselectAllCOMPortsClick);
    button(btnUpdatePortList, "btnUpdatePortList", "Update", &TfrmMapDownloader::btnUpdatePortListClick);
    button(btnLookForNMEA, "btnLookForNMEA", "Look for GPS", &TfrmMapDownloader::btnLookForNMEAClick);
    gps->addLayout(buttons);
    NMEAPort = new TQCCom32(this);
    NMEAPort->setObjectName(QStringLiteral("NMEAPort"));
    // The timers are only connected here, so they must exist before the page is built.
    connect(BaudRateFindTimer, &QTimer::timeout, this, [this] { BaudRateFindTimerTimer(); });
    connect(NMEAReadTimer, &QTimer::timeout, this, [this] { NMEAReadTimerTimer(); });
}

// The position marker: a red point of 12 pixels.
void TfrmMapDownloader::CreateGPSMarkerPresenter()
{
    auto *presenter = new TPointPresenter(Globe, kMarkerPresenter);
    presenter->PointType = TPointPresenterType::ppCircle;
    presenter->SetPointUnit(TOrbUnitTypes::Pixel);
    presenter->SetPointSize(12);
    // Colours carry red in the low byte, so 0x0000FF is red and not blue.
    presenter->PointPen().Init(0x0000FF, TPenStyle::psSolid, 1, TOrbUnitTypes::Pixel);
    presenter->PointBrush().Init(0x0000FF, bsSolid);
    TOrbPresenterStore &store = Globe->LayerStore()->GlobalPresenters();
    store.Add(presenter);
    // A presenter the store did not take is still owned here and has to be deleted.
    if (!store.Contains(presenter))
        delete presenter;
}

void TfrmMapDownloader::setNMEAGlyph(const QString &file)
{
    // The name is kept even when no such file is found; the button then loses its icon.
    NMEAGlyph = file;
    const QString path = findGlyph({HostPath(ProgramFolder), QCoreApplication::applicationDirPath()}, file);
    btnLookForNMEA->setIcon(path.isEmpty() ? QIcon() : QIcon(path));
}

void TfrmMapDownloader::lblSelectAllComPortsClick()
{
    for (int i = 0; i < cbComPortList->count(); ++i)
        cbComPortList->item(i)->setCheckState(Qt::Checked);
}

void TfrmMapDownloader::lblDeselectAllCOMPortsClick()
{
    for (int i = 0; i < cbComPortList->count(); ++i)
        cbComPortList->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmMapDownloader::btnLookForNMEAClick()
{
    setNMEAGlyph(QStringLiteral("looking.bmp"));
    PortIndex = 0;
    LookForNMEAPort();
}

// Back to the cursor the search started with.
static void restoreSearchCursor(bool &waiting)
{
    // Qt stacks override cursors, so the one set for a search must be restored exactly once; the
    // flag makes further calls harmless.
    if (waiting)
        QApplication::restoreOverrideCursor();
    waiting = false;
}

void TfrmMapDownloader::LookForNMEAPort()
{
    const int count = cbComPortList->count();
    do {
        // Moving on before the test makes each call continue after the port tried last. The bound
        // is checked again before item(), which has no row to give past the end.
        ++PortIndex;
        if (PortIndex < count)
            cbComPortList->setCurrentRow(PortIndex);
    } while (PortIndex < count && cbComPortList->item(PortIndex)->checkState() != Qt::Checked);
    if (PortIndex < count) {
        // One search may pass through here for several ports, but the wait cursor is pushed only
        // for the first.
        if (!NMEAWaitCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        NMEAWaitCursor = true;
        // the number follows "COM"
        FindBaudRate(cbComPortList->item(PortIndex)->text().mid(3, 10).toInt());
        // From here the timer carries the search on; what follows is for a list with no ticked
        // port left.
        return;
    }
    cbComPortList->setCurrentRow(0);
    setNMEAGlyph(QStringLiteral("NotFound.bmp"));
    restoreSearchCursor(NMEAWaitCursor);
    for (size_t i = 1; i < SkyObjects.size(); ++i)
        if (SkyObjects[i])
            SkyObjects[i]->SetHidden(true);
}

void TfrmMapDownloader::FindBaudRate(int port)
{
    NMEAPort->SetPort(port);
    BaudIndex = 0;
    NMEAPort->SetBaud(kBaudRates[0]);
    NMEAPort->ShowErrors = false;
    NMEAPort->SetHandshaking(hsNone);
    NMEAPort->Open(); // a port that does not open stays silent at every rate
    // The first rate is judged at the first tick, after the port has had one interval to deliver
    // text.
    BaudRateFindTimer->start();
}

void TfrmMapDownloader::BaudRateFindTimerTimer()
{
    setNMEAGlyph(QStringLiteral("looking.bmp"));
    QByteArray text;
    NMEAPort->ReadResponse(text);
    // One readable sentence head proves the rate, as a wrong one garbles the bytes. $GPGSA counts
    // here although ParseGPS takes nothing from it.
    if (text.contains("$GPRMC") || text.contains("$GPGSV") || text.contains("$GPGGA") || text.contains("$GPGSA")) {
        BaudRateFindTimer->stop();
        NMEAReadTimer->start();
        setNMEAGlyph(QStringLiteral("found.bmp"));
        restoreSearchCursor(NMEAWaitCursor);
        return;
    }
    // BaudIndex runs from 0 to 12, so kBaudRates needs at least 13 entries. The last rate gets its
    // own tick: index 11 moves to 12 below, and only the next silent tick ends the port.
    if (BaudIndex >= 12) {
        BaudRateFindTimer->stop();
        // A test starts only for a row in the list, so the lines after this block serve a list
        // that has grown shorter meanwhile.
        if (PortIndex < cbComPortList->count()) {
            LookForNMEAPort();
            return;
        }
        setNMEAGlyph(QStringLiteral("notfound.bmp"));
        restoreSearchCursor(NMEAWaitCursor);
        cbComPortList->setCurrentRow(PortIndex);
        for (TOrbObject *o : SkyObjects)
            if (o)
                o->SetHidden(true);
        return;
    }
    ++BaudIndex;
    NMEAPort->SetBaud(kBaudRates[size_t(BaudIndex)]);
}

void TfrmMapDownloader::NMEAReadTimerTimer()
{
    QByteArray text;
    NMEAPort->ReadResponse(text); // an unplugged receiver gives nothing, and nothing changes
    // A sentence cut off by the end of this reading waits in NMEA's buffer for the next tick.
    CutNMEA(NMEA, text, [this](const QByteArray &sentence) { ProcessNMEA(sentence); });
}

void TfrmMapDownloader::ProcessNMEA(const QByteArray &sentence)
{
    ParseGPS(NMEA, sentence);
    // The flag stays up until a sky view sentence that is not the last of its set arrives, so
    // position sentences in between redraw the globe too.
    if (!NMEA.SkyViewComplete)
        return;
    const std::array<TOrbPoint, TNMEAState::kSlots> points = SkyPoints(NMEA);
    for (int i = 0; i < TNMEAState::kSlots; ++i)
        DrawSatCircle(i, points[size_t(i)]);
    DrawGPSPosition();
    Globe->Redraw();
}

void TfrmMapDownloader::DrawSatCircle(int slot, const TOrbPoint &point)
{
    TOrbObject *o = SkyObjects[size_t(slot)];
    if (!o)
        return;
    const double snr = NMEA.SatSNR[size_t(slot)];
    // A signal of 35 gives presenter 29, one of 7 gives 28 and none gives 30.
    o->SetPresenterID(snr > 10 ? 29 : snr > 0 ? 28 : 30);
    // parseSkyView zeroes all slots at the start of a set, so a number of 0 marks a slot this set
    // did not fill.
    if (NMEA.SatPRN[size_t(slot)] <= 0) {
        o->SetHidden(true);
        return;
    }
    o->SetHidden(false);
    TOrbPoint centre;
    // The symbol's centre is put 50 nautical miles north of the satellite's ground point.
    PointAtBearingDistance(point, 0, ValueToOrbUnits(TOrbUnitTypes::NauticalMile, 50), centre);
    centre.Height = 0;
    o->SetCentroid(centre);
}

void TfrmMapDownloader::DrawGPSPosition()
{
    // Entries 0 to 11 belong to the satellite slots; the receiver's own marker follows them.
    TOrbObject *o = SkyObjects[12];
    if (!o)
        return;
    o->SetPresenterID(kMarkerPresenter);
    // Longitude comes first in this call.
    TOrbPoint p = DegreesToPoint(NMEA.GPSLongitude, NMEA.GPSLatitude);
    p.Height = 0;
    o->SetCentroid(p);
    o->SetHidden(false);
}
