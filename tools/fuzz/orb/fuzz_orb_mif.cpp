// libFuzzer harness: one input cut into an interchange file and its attribute rows, opened as
// a globe layer, every object made and drawn.

#include "OrbMIFMapper.h"
#include "fuzzorb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzorb_start("fuzz_orb_mif");
    const QString base = fuzzorb_folder("mif") + QStringLiteral("/f");
    const fuzzorb_pieces pieces(data, size, 2);
    fuzzorb_write(base + QStringLiteral(".mif"), pieces.Data[0], pieces.Size[0]);
    fuzzorb_write(base + QStringLiteral(".mid"), pieces.Data[1], pieces.Size[1]);
    TOrb4 &globe = fuzzorb_globe();
    const fuzzorb_cleanup cleanup;
    globe.MetaDataLocation = TSaveMetaDataLocation::smdDiscard;
    auto *reader = new TOrbMIFReader(&globe);
    reader->SetTitleColumn(int32_t(size % 3));
    fuzzorb_open(reader, base + QStringLiteral(".mif"));
    return 0;
}
