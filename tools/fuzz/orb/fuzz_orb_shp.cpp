// libFuzzer harness: one input cut into a shape file, its index and its attribute table,
// opened as a globe layer, every object made and drawn.

#include "OrbSHPMapper.h"
#include "fuzzorb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzorb_start("fuzz_orb_shp");
    const QString base = fuzzorb_folder("shp") + QStringLiteral("/f");
    const fuzzorb_pieces pieces(data, size, 3);
    const char *extensions[] = {".shp", ".shx", ".dbf"};
    for (int k = 0; k < 3; ++k)
        fuzzorb_write(base + QLatin1String(extensions[k]), pieces.Data[k], pieces.Size[k]);
    TOrb4 &globe = fuzzorb_globe();
    const fuzzorb_cleanup cleanup;
    globe.MetaDataLocation = TSaveMetaDataLocation::smdDiscard;
    auto *reader = new TOrbSHPReader(&globe);
    reader->SetTitleColumn(int32_t(size % 3) - 1);
    fuzzorb_open(reader, base + QStringLiteral(".shp"));
    return 0;
}
