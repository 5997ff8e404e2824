#pragma once
// What the layer-file harnesses share: an offscreen application, a folder of their own under
// /dev/shm, inputs cut into files, and a source read object by object and painted.

#include "Orb4.h"
#include "OrbDBFReader.h"
#include "OrbLayers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>

inline void fuzzorb_start(const char *name)
{
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(name), nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// One globe for the whole run: making a window per input would cost more than the reading.
inline TOrb4 &fuzzorb_globe()
{
    static TOrb4 *globe = [] {
        auto *g = new TOrb4;
        g->resize(200, 150);
        return g;
    }();
    return *globe;
}

// /dev/shm/kxfuzz-<tag>-<pid>/, made once per process.
inline QString fuzzorb_folder(const char *tag)
{
    static const QString folder = [tag] {
        const QString f = QStringLiteral("/dev/shm/kxfuzz-%1-%2").arg(QLatin1String(tag)).arg(getpid());
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

inline void fuzzorb_write(const QString &name, const uint8_t *data, size_t size)
{
    QFile f(name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
}

// The input cut into n files: n - 1 little-endian 32-bit lengths (each cut to what is left),
// then the files one after another, the last taking the rest.
struct fuzzorb_pieces {
    const uint8_t *Data[4] = {};
    size_t Size[4] = {};
    fuzzorb_pieces(const uint8_t *data, size_t size, int n)
    {
        const size_t head = std::min(size, size_t(4 * (n - 1)));
        const uint8_t *p = data + head;
        size_t left = size - head;
        for (int k = 0; k < n; ++k) {
            size_t take = left;
            if (k < n - 1) {
                uint32_t length = 0;
                for (int b = 3; b >= 0; --b)
                    length = length << 8 | (4 * size_t(k) + size_t(b) < head ? data[4 * k + b] : 0);
                take = std::min(left, size_t(length));
            }
            Data[k] = p;
            Size[k] = take;
            p += take;
            left -= take;
        }
    }
};

// Every object made, its title and bounds read, the layer drawn, then closed.
inline void fuzzorb_exercise(TOrb4 &globe, TOrbObjectSource &source)
{
    for (int32_t i = 0; i < source.Count(); ++i) {
        TOrbObject *o = source.GetObject(i);
        (void)o->Title.size();
        (void)source.GetObjectBounds(i);
    }
    (void)source.GetBounds();
    globe.RenderPicture();
}

// A file reader shown as a layer, opened on the file and exercised; refused files are the
// expected outcome of most inputs.
inline void fuzzorb_open(TOrbFileReader *reader, const QString &file)
{
    (new TOrbLayer(&fuzzorb_globe()))->SetObjectSource(reader);
    reader->SetFileName(file);
    try {
        reader->Open();
        fuzzorb_exercise(fuzzorb_globe(), *reader);
    } catch (const EOrbException &) {
    } catch (const EDBFException &) {
    }
}

// The layers of one input go with it.
struct fuzzorb_cleanup {
    ~fuzzorb_cleanup() { fuzzorb_globe().LayerStore()->Clear(); }
};
