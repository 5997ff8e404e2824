// libFuzzer harness: arbitrary bytes as the common part of a metadata cache (presenters by
// class name with their records, then per-object bounds), read into a source of a globe.

#include "Orb4.h"

#include <QApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_orb_metadata";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    TOrb4 globe;
    auto *layer = new TOrbLayer(&globe);
    TOrbObjectSource *source = layer->GetObjectSource();
    TOrbMemoryStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TOrbStreamReader reader(&stream);
    try {
        source->ReadMetaData(reader);
        globe.RenderPicture(); // whatever was read is drawn
    } catch (const EOrbException &) {
        // Refused input is the expected outcome of most inputs.
    }
    return 0;
}
