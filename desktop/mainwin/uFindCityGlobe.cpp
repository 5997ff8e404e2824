// Find city on the main globe: the cities of the map CD's table, the globe turned to the
// chosen one, the arrow marker beside it and the shrinking circles around it.
#include "ufrmMapDownloader.h"

#include "Orb4.h"
#include "OrbUtils.h"
#include "platform.h"
#include "uFindCityCircles.h"
#include "uIniFile.h"
#include "ufrmFindCity.h"
#include "uZoneImage.h"

#include <QApplication>
#include <QLineEdit>

// Answers the find city dialog on the globe and the zone picture. FindCity loads the table, sets
// the dialog's handlers and shows it; a choice then stores CityPoint, turns the globe, places the
// arrow marker and draws the circles. The turn must come before ScaleCityBmp, which works in
// screen pixels of the current view. Circle points lie at one distance on bearings 108000000 units
// (20 degrees) apart; the nineteenth, at 1944000000, falls on the first and so closes the ring,
// though the drawn chain is set as not closed.
std::vector<TOrbPoint> CityCirclePoints(const TOrbPoint &city, double nauticalMiles)
{
    std::vector<TOrbPoint> points;
    const int32_t distance = ValueToOrbUnits(TOrbUnitTypes::NauticalMile, nauticalMiles);
    for (int32_t bearing = 0; bearing <= 1944000000; bearing += 108000000) {
        TOrbPoint p;
        PointAtBearingDistance(city, bearing, distance, p);
        points.push_back(p);
    }
    return points;
}

void TfrmMapDownloader::FindCity()
{
    recovering([this] {
        if (!frmFindCity) return;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The destructor gives the cursor back even when reading the table throws, and the
            // block ends before the dialog is shown.
            struct TRestore {
                ~TRestore() { QApplication::restoreOverrideCursor(); }
            } restore;
            const QString table = TIniFile(HostPath(ZoneControlFile))
                                      .ReadString(QStringLiteral("control"), QStringLiteral("dbffile"), QString());
            frmFindCity->LoadCities(HostPath(QString(MapCDDrive) + QLatin1Char(':') + table));
        }
        // The handlers run later, outside this recovering, so those that take a city wrap their
        // work again.
        frmFindCity->OnChoose = [this](const TLocation &city) {
            recovering([&] {
                MapZoneImage->QuickMark = false;
                MapZoneImage->MarkPoint(city.Name, city.ScrnLon, city.ScrnLat);
                CityPoint = DegreesToPoint(city.Lon, city.Lat);
                TurnGlobeTo(city.Lat, city.Lon);
                ScaleCityBmp();
                if (CityMarker) CityMarker->SetHidden(false);
                DrawCirclesOver(CityPoint);
            });
        };
        frmFindCity->OnTurn = [this](const TLocation &city) { recovering([&] { TurnGlobeTo(city.Lat, city.Lon); }); };
        frmFindCity->OnToggleZone = [this](const TLocation &city) {
            recovering([&] { MapZoneImage->ToggleZoneAt(city.Name, city.Lon, city.Lat); });
        };
        frmFindCity->OnTourMark = [this](const TLocation &city) {
            recovering([&] {
                // QuickMark is up only around this one call; OnChoose marks with it down.
                MapZoneImage->QuickMark = true;
                MapZoneImage->MarkPoint(city.Name, city.ScrnLon, city.ScrnLat);
                MapZoneImage->QuickMark = false;
            });
        };
        frmFindCity->OnHide = [this] {
            if (CityMarker) {
                CityMarker->SetHidden(true);
                Globe->Redraw();
            }
        };
        frmFindCity->show();
        frmFindCity->edtFindCity->setFocus();
    });
}

void TfrmMapDownloader::TurnGlobeTo(double latitude, double longitude)
{
    TOrbProjection &p = *Globe->Projection();
    // In Mercator the centre moves; on the sphere the same place is reached by turning it,
    // latitude about X and longitude about Y.
    if (GlobeSettings.Mercator) {
        p.SetCenterLatitude(latitude);
        p.SetCenterLongitude(longitude);
    } else {
        p.SetFloatProperty(pcXRotation, latitude);
        p.SetFloatProperty(pcYRotation, longitude);
    }
}

void TfrmMapDownloader::ScaleCityBmp()
{
    // the arrow's point stands 13 pixels right of and below the city, whatever the scale
    QPoint screen;
    TOrbPoint beside;
    // When either conversion fails the marker stays where it was.
    if (!CityMarker || !Globe->Projection()->PointToScreen(CityPoint, screen) ||
        !Globe->Projection()->ScreenToGeo(screen.x() + 13, screen.y() + 13, beside))
        return;
    beside.Height = 0;
    CityMarker->SetCentroid(beside);
}

void TfrmMapDownloader::DrawCirclesOver(const TOrbPoint &city)
{
    if (DCALayerIndex < 0) return;
    // The circle lives in the layer's object source only while this method runs.
    auto *circle =
        TOrbObject::CreateIn<TGeoDataObject>(Globe->LayerStore()->GetLayer(DCALayerIndex)->GetObjectSource());
    circle->PresenterID = 25;
    circle->SetClosed(false);
    TPointStore &chain = *circle->Chains().GetChain(0);
    for (const double radius : {250.0, 200.0, 150.0, 100.0, 50.0}) {
        for (const TOrbPoint &p : CityCirclePoints(city, radius)) chain.Add(p);
        circle->Changed();
        // Each ring is drawn and painted inside the loop, because the next pass empties the chain
        // again.
        Globe->Redraw();
        Globe->RenderPicture();
        Globe->repaint();
        ++CircleRedraws;
        QApplication::processEvents();
        // Without this the next radius would be joined to the ring before it.
        chain.SetCount(0);
        circle->Changed();
    }
    delete circle;
    // Wipes the last ring, whose object is gone now.
    Globe->Redraw();
}
