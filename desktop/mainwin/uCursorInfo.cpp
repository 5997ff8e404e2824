// The cursor information over the main globe: a hint beside the cursor telling the area, its
// size, the position, the GMT offset, the legend state and technical details, each switched
// by its menu item; over a satellite marker the satellite's values.
#include "uCursorInfo.h"
#include "ufrmMapDownloader.h"

#include "Orb4.h"
#include "uLanguageTransform.h"
#include "ufrmFindCity.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QToolTip>
#include <cmath>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// "%3d° %2d' %2.2f" of an angle's magnitude, the seconds whole.
QString degreesMinutesSeconds(double degrees)
{
    // The sign is dropped here, and the caller shows it as a letter. For -12.5078125 the degrees
    // are 12, the rest times 60 is 30.46875, so 30 minutes, and 0.46875 times 60 is 28.125, cut to
    // "28.00".
    const double a = std::fabs(degrees);
    const int d = int(std::trunc(a));
    const int m = int(std::trunc((a - d) * 60));
    const double s = std::trunc(((a - d) * 60 - m) * 60);
    return QString::asprintf("%3d\u00B0 %2d' %2.2f", d, m, s);
}

} // namespace

QString LatLonText(double lon, double lat)
{
    // Longitude comes first, and an angle of exactly 0 is given W or S.
    return degreesMinutesSeconds(lon) + (lon <= 0 ? QStringLiteral(" W") : QStringLiteral(" E")) + kLineBreak +
           degreesMinutesSeconds(lat) + (lat <= 0 ? QStringLiteral(" S") : QStringLiteral(" N"));
}

QString TfrmMapDownloader::ShowLatLon(int x, int y) const
{
    TOrbPoint p;
    // Empty text comes back both when the menu item is off and when the projection has no position
    // for this point.
    if (!mShowLatitudeandLongitude->isChecked() || !Globe->Projection()->ScreenToGeo(x, y, p)) return {};
    return LatLonText(double(p.Longitude) / OrbUnitsPerDegree, double(p.Latitude) / OrbUnitsPerDegree);
}

QString TfrmMapDownloader::DescribeDCA(TOrbObject *object) const
{
    if (!mShowDataLocation->isChecked() || !object) return {};
    // The object's presenter ties it to a colour group, whose box title is the text; entries
    // without a box are passed over.
    for (const TColourGroup &g : ColourGroups)
        if (g.PresenterID == object->PresenterID && g.Group) return kLineBreak + kLineBreak + g.Group->title();
    return {};
}

// Answers only for objects on the DCA layer; a negative DCALayerIndex means there is none. The
// text lists the media that hold the area, then its code, check file and detail.
QString TfrmMapDownloader::DescribeRegion(TOrbObject *object) const
{
    if (!mShowTechnicalInfo->isChecked() || DCALayerIndex < 0 || LayerIndexOf(object) != DCALayerIndex) return {};
    // The object's ID is its index in DCAList, so it must be in range before the lookup below.
    if (object->ID < 0 || size_t(object->ID) >= DCAList.size()) return {};
    const TDCA &area = DCAList[size_t(object->ID)];
    QString text;
    const std::pair<const char *, QLabel *> media[] = {
        {" *lbMainMemory", lblWYV4100Target}, {" *lbInternalSD", lblWYV4100SD}, {" *lbPCRM", lblPCSDTarget}};
    // The rows of LoadedDCAs are an area code plus a list tag, matched whole. An area found under
    // two tags gets two caption lines.
    for (const auto &[list, caption] : media)
        if (!LoadedDCAs->findItems(area.Code + QLatin1String(list), Qt::MatchExactly).isEmpty())
            text += kLineBreak + caption->text();
    return text + kLineBreak + area.Code + QLatin1Char(' ') + area.CheckFile + QLatin1Char(' ') + area.Detail;
}

QString TfrmMapDownloader::DescribeFileSize(TOrbObject *object) const
{
    if (!mShowTechnicalInfo->isChecked() || DCALayerIndex < 0 || LayerIndexOf(object) != DCALayerIndex) return {};
    // A size of 0 or less counts as unknown and gives no text.
    if (object->ID < 0 || size_t(object->ID) >= DCAList.size() || DCAList[size_t(object->ID)].Size <= 0) return {};
    return FormatMemSize(DCAList[size_t(object->ID)].Size);
}

QString TfrmMapDownloader::SpeechSizeCaption() const
{
    return TLanguageTransformManager::TransformManager().TransformSingleString(
        QStringLiteral("frmMapDownloader"), QStringLiteral("txtSpeechSize"), QStringLiteral("Caption"),
        QStringLiteral("(%dMb) Speech Size"));
}

// Runs on each move over the globe: finds the object under the cursor, sets the cursor shape,
// builds the hint and shows it. While a button is held it shows no new hint, and it hides the old
// one once the cursor leaves the globe.
void TfrmMapDownloader::OrbMouseMove(const QPoint &at, bool buttonDown)
{
    const auto showHint = [&](const QString &hint) {
        setToolTip(hint);
        // replace changes the text in place, so it works on a copy; the tooltip property keeps the
        // "\r\n" breaks.
        QString shown = hint;
        QToolTip::showText(Globe->mapToGlobal(at) + QPoint(10, 20), shown.replace(kLineBreak, QStringLiteral("\n")),
                           Globe);
    };
    // The area is one pixel larger to the right and below: on a globe 100 wide, x = 100 still
    // counts as inside.
    if (buttonDown && !Globe->rect().adjusted(0, 0, 1, 1).contains(at)) {
        setToolTip(QString());
        QToolTip::hideText();
    }
    // No hint until the find-city form exists, while it is open, or while the buttons are disabled
    // with a device connected.
    if (!frmFindCity || frmFindCity->isVisible() || (!ButtonsEnabled && DeviceConnected)) return;
    TOrbObject *object = nullptr;
    QString hint;
    try {
        object = Globe->LayerStore()->ObjectAtXY(at.x(), at.y());
        // Objects on layers below the time-zone layer are treated as empty globe, and so is every
        // object when that layer's index is negative.
        if (object && (TimeZoneLayerIndex < 0 || LayerIndexOf(object) < TimeZoneLayerIndex)) object = nullptr;
        if (!object) {
            if (buttonDown) return;
            Globe->unsetCursor();
            showHint(ShowLatLon(at.x(), at.y()));
            return;
        }
        Globe->setCursor(Qt::PointingHandCursor);
        const int presenter = object->PresenterID;
        // The position of the marker in SkyObjects is also its slot in the NMEA arrays. Only the
        // first kSlots entries are searched, and a miss falls through to the ordinary area hint.
        const auto skySlot = std::find(SkyObjects.begin(), SkyObjects.begin() + TNMEAState::kSlots, object);
        if (presenter >= 28 && presenter <= 30 && skySlot != SkyObjects.begin() + TNMEAState::kSlots) {
            const size_t slot = size_t(skySlot - SkyObjects.begin());
            const auto number = [](double v) { return QString::number(v, 'g', 15); };
            hint = QStringLiteral("Sat #") + QString::number(NMEA.SatPRN[slot]) + kLineBreak + kLineBreak +
                   QStringLiteral("Azimuth: ") + number(NMEA.SatAzimuth[slot]) + kLineBreak + QStringLiteral("Elev: ") +
                   number(NMEA.SatElevation[slot]) + kLineBreak + QStringLiteral("SNR: ") + number(NMEA.SatSNR[slot]);
        } else {
            QString name;
            if (mShowAreaName->isChecked()) {
                name = GetObjectName(object);
                if (!name.isEmpty()) name += QStringLiteral("     ") + DescribeFileSize(object);
                // The break separates the name from the position, so it is added only when
                // positions are switched on.
                if (mShowLatitudeandLongitude->isChecked()) name += kLineBreak;
            }
            // Parts that are switched off come back empty, so they can be joined without further
            // checks.
            hint = name + ShowLatLon(at.x(), at.y()) + ShowTimeZone(at.x(), at.y()) + DescribeDCA(object) +
                   DescribeRegion(object);
        }
    } catch (...) {
        return; // a lookup that fails leaves the globe without a hint for this move
    }
    // During a drag over an object the work ends here, with the cursor shape set but neither hint
    // nor hot tip shown.
    if (buttonDown) return;
    showHint(hint);
    ShowHotTip(object);
}
