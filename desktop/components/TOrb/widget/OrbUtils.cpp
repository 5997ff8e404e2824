// Globe utilities: opening a layer file with the reader its extension names, finding an
// object's layer, the point at a bearing and distance, and centring on a rectangle.

#include "OrbUtils.h"

#include <QFileInfo>
#include <cmath>

int AddLayerFromFile(TOrb4 &globe, const QString &fileName)
{
    if (globe.ResolveFileName(fileName).isEmpty())
        return -1;
    auto *layer = new TOrbLayer(&globe);
    // a file that cannot be opened leaves no empty layer behind
    try {
    static const struct {
        const char *Extension, *Reader;
    } readers[] = {{"lyr", "TOrbLYRReader"}, {"shp", "TOrbSHPReader"}, {"mif", "TOrbMIFReader"}};
    const QString extension = QFileInfo(fileName).suffix();
    for (const auto &r : readers) {
        // The readers register themselves with the class registry; a reader left out of the link is absent.
        if (extension.compare(QLatin1String(r.Extension), Qt::CaseInsensitive) != 0 || !IsOrbClassRegistered(QLatin1String(r.Reader)))
            continue;
        TOrbRoot *made = FindOrbClass(QLatin1String(r.Reader)).Create(&globe);
        if (auto *reader = dynamic_cast<TOrbFileReader *>(made)) {
            layer->SetObjectSource(reader);
            reader->SetFileName(fileName);
        } else {
            delete made;
        }
        break;
    }
    layer->GetObjectSource()->SetActive(true);
    } catch (...) {
        delete layer;
        throw;
    }
    return layer->GetIndex();
}

TOrbLayer *FindObjectLayer(TOrb4 &globe, const TOrbObject *object)
{
    if (!object)
        return nullptr;
    TOrbLayerStore *store = globe.LayerStore();
    for (int i = 0; i < store->Count(); ++i)
        if (store->GetLayer(i)->ObjectSource() == object->Source())
            return store->GetLayer(i);
    return nullptr;
}

void PointAtBearingDistance(const TOrbPoint &start, int32_t bearing, int32_t distance, TOrbPoint &result)
{
    const Extended k = OrbPi / OrbHalfCircle;
    const Extended phi1 = start.Latitude * k, lambda1 = start.Longitude * k, theta = bearing * k;
    // The sphere's radius in global units, not 972,000,000 / pi.
    const Extended delta = Extended(distance) / OrbEarthRadius;
    const Extended phi2 = SafeArcSin(std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta));
    const Extended dLambda = std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1), std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    const Extended lambda2 = NormalizeRadians(lambda1 - dLambda + OrbPi) - OrbPi;
    result = MakePoint(OrbRound32(lambda2 / k), OrbRound32(phi2 / k));
}

void CenterOnScreenRect(TOrb4 &globe, const TOrbRect &r)
{
    globe.Projection()->SetOrigin(QPoint(globe.CanvasWidth() / 2, globe.CanvasHeight() / 2));
    if (r.Width != 0 && r.Height != 0)
        globe.ZoomToRect(QRect(0, 0, r.Width, r.Height));
    globe.CenterOnPoint(OrbSaturate32(int64_t(r.Left) + r.Width / 2), OrbSaturate32(int64_t(r.Top) + r.Height / 2));
}
