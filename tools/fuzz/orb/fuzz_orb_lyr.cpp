// libFuzzer harness: bytes as a layer file read from memory, every object made and drawn.

#include "OrbLYRMapper.h"
#include "fuzzorb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzorb_start("fuzz_orb_lyr");
    TOrbMemoryStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TOrb4 &globe = fuzzorb_globe();
    const fuzzorb_cleanup cleanup;
    globe.MetaDataLocation = TSaveMetaDataLocation::smdDiscard;
    auto *reader = new TOrbLYRStreamReader(&globe);
    (new TOrbLayer(&globe))->SetObjectSource(reader);
    reader->SetStream(&stream);
    try {
        reader->Open();
        fuzzorb_exercise(globe, *reader);
    } catch (const EOrbException &) {
        // Refused files are the expected outcome of most inputs.
    }
    return 0;
}
