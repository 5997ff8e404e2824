// What projections and objects need of the globe control that owns them, and the two shared
// helpers built on it: zooming to a screen rectangle and centring on a point.
#include "OrbBase.h"

#include "OrbProjections.h"

#include <algorithm>
#include <cmath>

void TOrbBase::ZoomToRect(const QRect &r)
{
    TOrbProjection *p = Projection();
    if (!p)
        return;
    if (r.width() == 0 || r.height() == 0) {
        p->SetScaleFactor(0);
        return;
    }
    const int w = CanvasWidth(), h = CanvasHeight();
    try {
        Extended s = std::min(Extended(h) / r.height(), Extended(w) / r.width());
        s = std::min<Extended>(s, 3);
        if (p->MaxZoom() > p->MinZoom())
            s = ClampExtended(s, p->MinZoom(), p->MaxZoom());
        const Extended old = p->ScaleFactor();
        const int32_t x = ScreenCoord(w / 2, s * (p->XOrigin() / old - (r.left() + r.width() / 2)));
        const int32_t y = ScreenCoord(h / 2, s * (p->YOrigin() / old - (r.top() + r.height() / 2)));
        if (std::max(w, h) / s > 2147483647.0L)
            s = std::max(w, h) / 2147483647.0L;
        if (s != old) {
            SetViewRect(QRect(0, 0, OrbRound32(w / s), OrbRound32(h / s)));
            p->StoreZoom(s, x, y);
            if (OnZoomed && !IsLoading())
                OnZoomed();
        }
    } catch (...) {
        // A failing update step or handler leaves the view as far as it got.
    }
    UpdateScrollBars();
}

void TOrbBase::CenterOnPoint(int32_t longitude, int32_t latitude)
{
    TOrbProjection *p = Projection();
    if (!p)
        return;
    p->SetCenterLongitude(Extended(WrapLongitude(longitude)) / OrbUnitsPerDegree);
    p->SetCenterLatitude(Extended(latitude) / OrbUnitsPerDegree);
}
