// The main window's time zones: the picker's offset list built from the TIMEZONE texts of
// the world layer's polygons.
#include "ufrmMapDownloader.h"

#include "Orb4.h"
#include "OrbLayers.h"
#include "OrbObjects.h"
#include "uTimeZones.h"

#include <QListWidget>
#include <algorithm>

void TfrmMapDownloader::InitTimeZoneList()
{
    if (!TimeZoneList) {
        TimeZoneList = new QListWidget(this);
        TimeZoneList->setObjectName(QStringLiteral("TimeZoneList"));
        TimeZoneList->hide();
    }
    TimeZoneList->clear();
    if (TimeZoneLayerIndex < 0)
        return;
    TOrbObjectSource *source = Globe->LayerStore()->GetLayer(TimeZoneLayerIndex)->GetObjectSource();
    QStringList texts;
    for (int32_t i = 0; i < source->Count(); ++i) {
        TOrbObject *o = source->GetObject(i);
        // the sky objects and the city marker share the layer; they have no record
        if (!o || o->ID < 1 || o == CityMarker || std::find(SkyObjects.begin(), SkyObjects.end(), o) != SkyObjects.end())
            continue;
        texts << GetObjectTimeZone(o);
    }
    TimeZoneList->addItems(TimeZoneLines(texts));
}
