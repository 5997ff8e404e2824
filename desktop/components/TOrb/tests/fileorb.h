#pragma once
// A test globe for the layer-file readers: where caches go, and the progress texts seen.

#include "testorb.h"

#include <QStringList>

class TFileOrb : public TTestOrb {
public:
    TSaveMetaDataLocation SaveMetaDataLocation() const override { return Location; }
    QString DataDirectory() const override { return Directory; }
    QString MetaDataDirectory() const override { return CacheDirectory; }
    bool DoProgress(int kind, const QString &text) override
    {
        if (kind == 1)
            Progress << text;
        return false;
    }
    TSaveMetaDataLocation Location = TSaveMetaDataLocation::smdDiscard;
    QString Directory, CacheDirectory;
    QStringList Progress; // the texts that start a step ("Mapping")
};
