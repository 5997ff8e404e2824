// libFuzzer harness: arbitrary text as an environment file that a globe loads and paints:
// unknown classes, missing children and non-numeric attributes must be refused cleanly.

#include "Orb4.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_orb_environment";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static QTemporaryDir dir;
    (void)app;
    const QString file = dir.path() + QStringLiteral("/fuzz.env");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TOrb4 globe;
    globe.resize(200, 150);
    try {
        globe.SetEnvironmentFile(file);
        globe.RenderPicture();
    } catch (const EOrbException &) {
        // Refused input is the expected outcome of most inputs.
    }
    return 0;
}
