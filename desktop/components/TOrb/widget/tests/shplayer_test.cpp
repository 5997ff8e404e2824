// Shape files opened as globe layers by their extension, in either letter case, through the
// globe's file resolution and metadata cache.

#include "Orb4.h"
#include "OrbSHPMapper.h"
#include "OrbUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Opens two copies of one shape file as layers of a single globe, checking the reader behind each
// layer and the metadata file left beside its data.
TEST(ShapeLayers, AddLayerFromFileOpensShapeFilesByExtension)
{
    QTemporaryDir dir;
    TOrb4 globe;
    // Must be set before the first layer opens: the .md files are looked for next to the copies
    // below.
    globe.MetaDataLocation = TSaveMetaDataLocation::smdWithDataFile;
    for (const QString &extension : {QStringLiteral("shp"), QStringLiteral("SHP")}) {
        SCOPED_TRACE(extension.toStdString());
        // QFile::copy refuses to overwrite, so each round needs its own base name: countries_shp,
        // then countries_SHP.
        const QString base = dir.filePath(QStringLiteral("countries_") + extension);
        for (const char *part : {"shp", "shx", "dbf"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORB_TEST_DATA "/naturalearth_lowres.") + QLatin1String(part),
                                    base + QLatin1Char('.') + (extension == QLatin1String("SHP") ? QString::fromLatin1(part).toUpper() : QLatin1String(part))));
        const int index = AddLayerFromFile(globe, base + QLatin1Char('.') + extension);
        ASSERT_GE(index, 0);
        TOrbLayer *layer = globe.LayerStore()->GetLayer(index);
        auto *reader = dynamic_cast<TOrbSHPReader *>(layer->ObjectSource());
        // A source of another type casts to null, and stopping here keeps the checks below from
        // dereferencing it.
        ASSERT_NE(reader, nullptr);
        EXPECT_TRUE(reader->Active());
        EXPECT_EQ(reader->Count(), 177);
        EXPECT_EQ(reader->GetObject(0)->Title, QStringLiteral("New Object"));
        // IDs run one ahead of the index here: the last of 177 objects, at 176, has ID 177.
        EXPECT_EQ(reader->GetObject(176)->ID, 177);
        EXPECT_TRUE(QFile::exists(base + QLatin1Char('.') + extension + QStringLiteral(".md")));
    }
    EXPECT_EQ(globe.LayerStore()->Count(), 2);
}
