// Loading and saving the metadata cache of a layer file: freshness by file date, the magic,
// the fit of every count, and writes that never leave half a cache behind.

#include "OrbMetaData.h"
#include "OrbObjects.h"
#include "OrbPresenters.h"
#include "OrbStreams.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

void Forget(TOrbObjectSource &source)
{
    source.SetCount(0);
    source.Presenters().Clear();
}

} // namespace

bool OrbLoadMetaData(TOrbObjectSource &source, const QString &dataFile, const std::function<bool(TOrbStreamReader &)> &readTail)
{
    const QString name = source.GetMetaDataFileName(dataFile);
    if (name.isEmpty())
        return false;
    const QFileInfo cache(name), data(dataFile);
    if (!cache.isFile() || cache.lastModified() < data.lastModified())
        return false;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    TOrbMemoryStream stream(f.readAll());
    f.close();
    TOrbStreamReader r(&stream);
    try {
        if (r.ReadWord() != OrbMetaDataMagic) {
            QFile::remove(name);
            return false;
        }
        source.ReadMetaData(r);
        if (readTail(r) && stream.Position == stream.Size())
            return true;
    } catch (const EOrbException &e) {
        // A short cache, or one naming a class this program does not know.
        qWarning("Metadata cache %s ignored: %s", qPrintable(name), qPrintable(e.Message));
    }
    Forget(source);
    return false;
}

bool OrbSaveMetaData(TOrbObjectSource &source, const QString &dataFile, const std::function<void(TOrbStreamWriter &)> &writeTail)
{
    const QString name = source.GetMetaDataFileName(dataFile);
    if (name.isEmpty())
        return false;
    TOrbStreamWriter w;
    w.WriteWord(OrbMetaDataMagic);
    source.WriteMetaData(w);
    writeTail(w);
    QSaveFile f(name);
    if (f.open(QIODevice::WriteOnly) && f.write(w.Bytes()) == w.Bytes().size() && f.commit())
        return true;
    qWarning("Metadata cache %s not written: %s", qPrintable(name), qPrintable(f.errorString()));
    return false;
}
