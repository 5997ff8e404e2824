// The map CD's coverage-area shape files kept in the user's data folder (the program's own
// folder may not be writable; the sets shipped beside it are still found): recognised by label
// or by identical contents, copied once under a name of their own, and loaded as the globe's
// coverage-area layer.
#include "ufrmMapDownloader.h"
#include "uException.h"

#include "Orb4.h"
#include "OrbUtils.h"
#include "md5.h"
#include "platform.h"
#include "uIniFile.h"

#include <QDate>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QStringList kSetExtensions = {QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf")};

// Gives an empty string when the file cannot be read; a caller must test for that, or two
// unreadable files would look identical.
QString md5Of(const QString &file)
{
    TMD5Digest digest{};
    return MD5File(file, digest) ? MD5DigestToHex(digest).toUpper() : QString();
}

// The CD's file of the set with another extension ("every occurrence, ignoring case").
QString withExtension(QString path, const QString &extension)
{
    return path.replace(QStringLiteral(".shp"), extension, Qt::CaseInsensitive);
}

} // namespace

// ASCII letters, digits and hyphens stay and other characters become underscores: "EU West-4"
// gives "EU_West-4". Different labels can give the same name, so CopyShapeFilesToHDD still has to
// look for a free one.
QString SanitisedSetName(const QString &label)
{
    QString name;
    for (const QChar c : label)
        name += c.isLetterOrNumber() && c.unicode() < 128 ? c : (c == QLatin1Char('-') ? c : QLatin1Char('_'));
    while (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("MapCD") : name.left(64);
}

// The day itself counts: a catalogue last modified on 20 June 2004 passes, one from the 19th does
// not. A missing file gives false.
bool TfrmMapDownloader::MapInfoDateAfterV3(const QString &path)
{
    const QFileInfo info(HostPath(path));
    return info.exists() && info.lastModified().date() >= QDate(2004, 6, 20);
}

QString TfrmMapDownloader::shapeFilesFolder() const { return HostPath(ProgramFolder + QStringLiteral("ShapeFiles")); }

QString TfrmMapDownloader::userShapeFilesFolder() const { return HostPath(UserFolder + QStringLiteral("ShapeFiles")); }

// Returns the set's path without extension, or an empty string when neither folder holds the three
// files together. The user's folder comes first, so a set there hides a shipped one of the same
// name.
QString TfrmMapDownloader::shapeSetBase(const QString &name) const
{
    for (const QString &folder : {userShapeFilesFolder(), shapeFilesFolder()}) {
        const QString base = folder + QLatin1Char('/') + name;
        if (std::all_of(kSetExtensions.begin(), kSetExtensions.end(),
                        [&](const QString &extension) { return QFileInfo(base + extension).isFile(); }))
            return base;
    }
    return {};
}

bool TfrmMapDownloader::ShapeFilesOKOnHDD(const QString &name) const { return !shapeSetBase(name).isEmpty(); }

// Returns upper-case base names, so that the caller can match them across extensions. Comparing
// sizes first means that only files of equal length are hashed.
QStringList TfrmMapDownloader::DoesSameFileAlreadyExist(const QString &extension, const QString &cdFile) const
{
    QStringList same;
    const QFileInfo cd(HostPath(cdFile));
    if (!cd.isFile())
        return same;
    const qint64 size = cd.size();
    const QString cdDigest = size ? md5Of(cd.filePath()) : QString();
    for (const QString &path : {shapeFilesFolder(), userShapeFilesFolder()}) {
        const QDir folder(path);
        for (const QFileInfo &local : folder.entryInfoList({QLatin1Char('*') + extension}, QDir::Files, QDir::Name)) {
            if (local.size() != size)
                continue;
            const QString name = QString(local.fileName()).remove(extension, Qt::CaseInsensitive).toUpper();
            // Two empty files match by size alone; otherwise an empty CD digest means a failed
            // read, and nothing matches.
            if (!same.contains(name) && (size == 0 || (!cdDigest.isEmpty() && md5Of(local.filePath()) == cdDigest)))
                same << name;
        }
    }
    return same;
}

// A name must turn up in the three lists to count. The loop runs on after a hit, so the last of
// several matches wins.
QString TfrmMapDownloader::DoesShapeFileSetExist(const QString &regionShapeFile) const
{
    const QString cdPath = QString(MapCDDrive) + QLatin1Char(':') + regionShapeFile;
    const QStringList shp = DoesSameFileAlreadyExist(QStringLiteral(".shp"), cdPath);
    const QStringList shx = DoesSameFileAlreadyExist(QStringLiteral(".shx"), withExtension(cdPath, QStringLiteral(".shx")));
    const QStringList dbf = DoesSameFileAlreadyExist(QStringLiteral(".dbf"), withExtension(cdPath, QStringLiteral(".dbf")));
    QString name;
    for (const QString &candidate : shp)
        if (shx.contains(candidate) && dbf.contains(candidate))
            name = candidate;
    return name;
}

QString TfrmMapDownloader::CopyShapeFilesToHDD(const QString &regionShapeFile, TIniFile &versions, const QString &label)
{
    // a set of another CD under the same name stays as it is: this one gets a fresh name
    const QString base = SanitisedSetName(label);
    QString name = base;
    const QDir folder(userShapeFilesFolder()), shipped(shapeFilesFolder());
    // A file with any extension makes the name taken, even a leftover .tmp. With EU and EU_2 in
    // use, the loop below settles on EU_3.
    const auto taken = [&](const QString &candidate) {
        return !folder.entryList({candidate + QStringLiteral(".*")}, QDir::Files).isEmpty()
               || !shipped.entryList({candidate + QStringLiteral(".*")}, QDir::Files).isEmpty();
    };
    for (int n = 2; taken(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n);
    folder.mkpath(QStringLiteral("."));
    const QString cdPath = QString(MapCDDrive) + QLatin1Char(':') + regionShapeFile;
    QStringList copied;
    bool complete = true;
    // Copying under .tmp names first keeps shapeSetBase from taking a half-copied set for a
    // complete one.
    for (const QString &extension : kSetExtensions) {
        const QString source = HostPath(withExtension(cdPath, extension));
        // The suffix must stay four characters long, because the renaming cuts it off with
        // chopped(4): EU_3.shp.tmp becomes EU_3.shp.
        const QString temporary = folder.filePath(name + extension + QStringLiteral(".tmp"));
        QFile::remove(temporary);
        if (QFileInfo(source).isFile() && QFile::copy(source, temporary))
            copied << temporary;
        else
            complete = false;
    }
    // only a whole set is kept and recorded
    if (complete)
        for (const QString &temporary : copied)
            complete = QFile::rename(temporary, temporary.chopped(4)) && complete;
    if (!complete) {
        for (const QString &temporary : copied)
            QFile::remove(temporary);
        return QString();
    }
    // The key is the raw label, not the sanitised name, because LoadMapDataSHPFile looks it up by
    // the label read from the disc.
    versions.WriteString(QStringLiteral("MapShapeFiles"), label, name);
    versions.UpdateFile();
    return name;
}

void TfrmMapDownloader::LoadMapDataSHPFile()
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.LoadMapDataSHPFile"));
    QString name = QStringLiteral("world");
    const QString catalogue = QString(MapCDDrive) + QStringLiteral(":\\MapInfo.ini");
    if (!MapCDDrive.isNull() && DiskInDrive(MapCDDrive) && QFileInfo(HostPath(catalogue)).isFile()) {
        QDir().mkpath(userShapeFilesFolder());
        TIniFile versions(userShapeFilesFolder() + QStringLiteral("/MapDataVersions.ini"));
        const TIniFile shippedVersions(shapeFilesFolder() + QStringLiteral("/MapDataVersions.ini"));
        const QString label = DriveVolumeLabel(MapCDDrive);
        const QString regionShapeFile = TIniFile(HostPath(catalogue)).ReadString(QStringLiteral("Control"), QStringLiteral("RegionShapeFile"), QString());
        // the user's record first, then the one shipped beside the program
        QString found;
        // The full label is tried in both records before the label without its last two
        // characters: EUROPE_3 first, then EUROPE.
        for (const QString &key : {label, label.left(std::max<qsizetype>(label.size() - 2, 0))})
            for (const TIniFile *record : {static_cast<const TIniFile *>(&versions), &shippedVersions})
                if (found.isEmpty())
                    found = record->ReadString(QStringLiteral("MapShapeFiles"), key, QString());
        // a recorded name is a file name of this folder only when it is a plain one
        if (!found.isEmpty() && !IsPlainFileName(found))
            found.clear();
        // An identical set found under another name is recorded for this label too, so the next
        // load need not hash files again.
        const auto identicalOrCopy = [&]() -> QString {
            const QString same = DoesShapeFileSetExist(regionShapeFile);
            if (!same.isEmpty()) {
                versions.WriteString(QStringLiteral("MapShapeFiles"), label, same);
                versions.UpdateFile();
                return same;
            }
            return CopyShapeFilesToHDD(regionShapeFile, versions, label);
        };
        // A recorded name whose files are gone leads to the same search and copy as a new CD.
        // Without a record, the catalogue's date decides.
        if (!found.isEmpty()) {
            name = ShapeFilesOKOnHDD(found) ? found : identicalOrCopy();
        } else if (MapInfoDateAfterV3(catalogue)) {
            name = identicalOrCopy();
        } else {
            QString heading, caption;
            GetTranslatedString(QStringLiteral("frmMapDownloader"), QStringLiteral("MapDataUnknownHeading"), QStringLiteral("Caption"),
                                QStringLiteral("The map CD is not recognised by Trailon Desktop."), heading);
            GetTranslatedString(QStringLiteral("frmMapDownloader"), QStringLiteral("MapDataUnknownCaption"), QStringLiteral("Caption"),
                                QStringLiteral("Map data Unknown"), caption);
            ShowMessageBox(heading, QMessageBox::Ok);
            return; // the globe keeps the layer it has
        }
        if (name.isEmpty())
            return; // the copy failed: nothing half-copied is loaded
    }
    const QString setBase = shapeSetBase(name);
    const QString path = (setBase.isEmpty() ? shapeFilesFolder() + QLatin1Char('/') + name : setBase) + QStringLiteral(".shp");
    TOrbLayerStore &layers = *Globe->LayerStore();
    // The index is reset as soon as the old layer is deleted, so a failed load below cannot leave
    // it pointing at some other layer.
    if (DCALayerIndex >= 0 && DCALayerIndex < layers.Count()) {
        Globe->ReduceCacheMemory(0);
        layers.Delete(layers.GetLayer(DCALayerIndex));
        DCALayerIndex = -1;
    }
    int index = -1;
    try {
        index = AddLayerFromFile(*Globe, path);
    } catch (const std::exception &e) {
        ShowExceptionDialog(e); // the globe goes on without the CD's areas
        return;
    }
    if (index < 0 || FirstMapLayerIndex < 0)
        return;
    // The move changes the layer's position, so afterwards it has to be reached through
    // DCALayerIndex and no longer through index.
    layers.GetLayer(index)->SetVisible(false);
    layers.Move(index, FirstMapLayerIndex);
    DCALayerIndex = FirstMapLayerIndex;
    DCAShapeBase = path.chopped(4);
    layers.GetLayer(DCALayerIndex)->SetName(DCAShapeBase);
}
