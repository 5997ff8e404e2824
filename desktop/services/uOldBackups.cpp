// Finding an earlier version's backups below an old place and carrying them, whole, into the
// user's folder and catalogue.
#include "uOldBackups.h"

#include "uFormat.h"
#include "uIniFile.h"
#include "uUnitNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

fs::path fsPath(const QString &path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString qtPath(const fs::path &path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

const QList<TBackupLayout> &oldLayouts()
{
    static const QList<TBackupLayout> layouts = {TBackupLayout::ForProductType(0), TBackupLayout::ForProductType(5)};
    return layouts;
}

bool listsABackup(const TIniFile &catalogue)
{
    for (const TBackupLayout &layout : oldLayouts())
        if (!catalogue.ReadSection(layout.ListSection).isEmpty()) return true;
    return false;
}

// The relative paths of the files below a folder, sorted; false when a part cannot be listed.
bool filesBelow(const QString &folder, QStringList &files)
{
    std::error_code ec;
    const fs::path root = fsPath(folder);
    fs::recursive_directory_iterator it(root, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files << qtPath(it->path().lexically_relative(root));
    files.sort();
    return !ec;
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool copyTree(const fs::path &from, const fs::path &to)
{
    std::error_code ec;
    if (!fs::create_directory(to, ec)) return false; // with the user's own modes, not the old folder's
    fs::directory_iterator it(from, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / it->path().filename();
        if (!it->is_symlink(ec) && it->is_directory(ec)) {
            if (!copyTree(it->path(), target)) return false;
        } else if (it->is_regular_file(ec)) { // a link to a file brings the file
            if (!CopyFileWritable(qtPath(it->path()), qtPath(target))) return false;
        } else {
            return false; // a broken link or a device: the folder cannot come whole
        }
    }
    return !ec;
}

// Under a temporary name, moved into place only when whole: a cut copy is never a backup.
bool copyWholeFolder(const QString &from, const QString &to)
{
    const QString partial = to + QStringLiteral(".partial");
    std::error_code ec;
    fs::remove_all(fsPath(partial), ec);
    QDir().mkpath(QFileInfo(to).path());
    if (copyTree(fsPath(from), fsPath(partial)) && !QFileInfo::exists(to) && QDir().rename(partial, to)) return true;
    fs::remove_all(fsPath(partial), ec);
    return false;
}

bool holdsRestorableFile(const QString &folder, const QStringList &groupFiles)
{
    QStringList files;
    if (!filesBelow(folder, files) || files.isEmpty()) return false;
    if (groupFiles.isEmpty()) return true;
    const TUnitNames copies(folder);
    for (const QString &name : groupFiles) {
        QString path;
        if (copies.FindPcPath(name, path) && QFileInfo(path).isFile()) return true;
    }
    return false;
}

QStringList groupFilesOf(const QStringList &catalogues)
{
    QStringList files;
    for (const QString &catalogue : catalogues)
        for (const TBackupGroup &group : ReadBackupGroups(TIniFile(catalogue))) files << group.Spellings();
    files.removeDuplicates();
    return files;
}

// The user's catalogue while backups are carried into it. A new one starts as the old
// catalogue that lists them (its lines come along, also one whose folder is gone) or else as
// the shipped one, under a temporary name, and is put in place only once written whole.
class TCarryCatalogue {
  public:
    TCarryCatalogue(QString userFolder, QString shipped)
        : user(std::move(userFolder)), path(BackupIniPathFrom(user)), temp(path + QStringLiteral(".carrying")),
          shipped(std::move(shipped))
    {
    }
    ~TCarryCatalogue() { QFile::remove(temp); }
    bool Created() const { return created; }
    bool Changed() const { return changed; }

    // The catalogue to list in, made at the first need; null when it cannot be made.
    TIniFile *Open(const QString &oldCatalogue)
    {
        if (ini) return ini.get();
        if (QFileInfo::exists(path)) {
            ini = std::make_unique<TIniFile>(path);
            return ini.get();
        }
        const TIniFile old(oldCatalogue);
        const bool fromOld = listsABackup(old) && !ReadBackupGroups(old).isEmpty();
        QString base; // a damaged old catalogue gives nothing when the shipped one has the groups
        if (fromOld) base = oldCatalogue;
        else if (!ReadBackupGroups(TIniFile(shipped)).isEmpty()) base = shipped;
        else if (!ReadBackupGroups(old).isEmpty()) base = oldCatalogue;
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(temp);
        if (!base.isEmpty() && !CopyFileWritable(base, temp)) return nullptr;
        ini = std::make_unique<TIniFile>(temp);
        created = true;
        if (!fromOld) // the lines of a catalogue the carry does not start from come one by one
            for (const TBackupLayout &layout : oldLayouts())
                for (const QString &key : ini->ReadSection(layout.ListSection)) ini->DeleteKey(layout.ListSection, key);
        return ini.get();
    }
    void List(const QString &section, const QString &name, const QString &folder)
    {
        ini->WriteString(section, name, folder);
        changed = true;
    }
    // A line a new catalogue brought from the old one, for a backup that did not come.
    void Unlist(const QString &section, const QString &name, const QString &folder)
    {
        if (created && ini->ReadString(section, name, QString()) == folder) ini->DeleteKey(section, name);
    }
    bool Save() const { return !changed || (ini->UpdateFile() && (!created || QFile::rename(temp, path))); }

    // A listed backup of the user's side that holds what the old one holds.
    bool HoldsAlike(const TOldBackup &old) const
    {
        const TIniFile onDisk(path);
        const TIniFile &own = ini ? *ini : onDisk;
        const QString root = BackupRootFrom(user, old.Layout);
        for (const QString &key : own.ReadSection(old.Layout.ListSection)) {
            QString folder;
            if (PathInside(root, own.ReadString(old.Layout.ListSection, key, QString()), folder) &&
                QFileInfo(folder).isDir() && SameFolderContent(old.Path, folder))
                return true;
        }
        return false;
    }

  private:
    QString user, path, temp, shipped;
    std::unique_ptr<TIniFile> ini;
    bool created = false, changed = false;
};

bool listsFolder(const TIniFile &catalogue, const QString &section, const QString &folder)
{
    for (const QString &key : catalogue.ReadSection(section))
        if (catalogue.ReadString(section, key, QString()) == folder) return true;
    return false;
}

struct TCopied {
    QString to, source, shown;
};

} // namespace

bool CopyFileWritable(const QString &from, const QString &to)
{
    std::error_code ec;
    if (!fs::copy_file(fsPath(from), fsPath(to), ec)) return false;
    fs::permissions(fsPath(to), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    return !ec;
}

QString CanonicalPath(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

QString DatedBackupName(const QString &folder, const QString &namePattern)
{
    bool digits = !folder.isEmpty(), number = false;
    for (const QChar c : folder) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const uint32_t v = folder.toUInt(&number);
    if (!digits || !number) return QString();
    const QDate date(int(v >> 25) + 1980, int(v >> 21 & 15), int(v >> 16 & 31));
    const QTime time(int(v >> 11 & 31), int(v >> 5 & 63), int(v & 31) * 2);
    if (!date.isValid() || !time.isValid()) return QString();
    const QLocale locale;
    return FormatText(FormatText(namePattern, locale.toString(date, QLocale::ShortFormat)),
                      locale.toString(time, QLocale::LongFormat));
}

bool SameFolderContent(const QString &a, const QString &b)
{
    QStringList filesA, filesB;
    if (!filesBelow(a, filesA) || !filesBelow(b, filesB) || filesA != filesB) return false;
    for (const QString &name : filesA) {
        const QString one = a + QLatin1Char('/') + name, other = b + QLatin1Char('/') + name;
        if (QFileInfo(one).size() != QFileInfo(other).size() || bytesOf(one) != bytesOf(other)) return false;
    }
    return true;
}

QList<TOldBackup> FindOldBackups(const QString &place, const QString &shippedCatalogue, const QString &namePattern)
{
    QList<TOldBackup> found;
    QSet<QString> seen;
    const QString catalogue = BackupIniPathFrom(place);
    const TIniFile old(catalogue);
    const QStringList groupFiles = groupFilesOf({catalogue, shippedCatalogue});
    const QString modelRoot = QDir::cleanPath(BackupRootFrom(place, TBackupLayout::ForProductType(5)));
    for (const TBackupLayout &layout : oldLayouts()) {
        const QString root = BackupRootFrom(place, layout);
        if (!QFileInfo(root).isDir()) continue;
        for (const QString &name : old.ReadSection(layout.ListSection)) {
            const QString folder = old.ReadString(layout.ListSection, name, QString());
            QString from;
            if (!PathInside(root, folder, from) || !QFileInfo(from).isDir() || from == modelRoot)
                continue; // nothing to restore from: a listing alone is not carried
            const QString path = CanonicalPath(from);
            if (seen.contains(path)) continue;
            seen << path;
            found << TOldBackup{layout, path, folder, name};
        }
        for (const QString &folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = CanonicalPath(root + folder), name = DatedBackupName(folder, namePattern);
            if (seen.contains(path) || name.isEmpty() || !holdsRestorableFile(path, groupFiles)) continue;
            seen << path;
            found << TOldBackup{layout, path, folder, name};
        }
    }
    return found;
}

TBackupsCarried CarryOldBackups(const QStringList &places, const QString &programFolder, const QString &userFolder,
                                const std::function<bool(const QString &)> &settled, const QString &namePattern)
{
    TBackupsCarried result;
    const QString shipped = ShippedGroupsPathFrom(programFolder);
    TCarryCatalogue own(userFolder, shipped);
    QList<TCopied> copied;
    for (const QString &place : places) {
        for (const TOldBackup &b : FindOldBackups(place, shipped, namePattern)) {
            if (settled(b.Path)) continue;
            if (own.HoldsAlike(b)) {
                result.Settled << b.Path;
                continue;
            }
            TIniFile *catalogue = own.Open(BackupIniPathFrom(place));
            if (!catalogue) {
                result.Failed << b.Path;
                continue;
            }
            const QString section = b.Layout.ListSection, ownRoot = BackupRootFrom(userFolder, b.Layout);
            QString key = b.Name, target = b.Folder, to;
            const bool listedAlike = catalogue->ReadString(section, key, QString()) == target;
            const bool folderFree = PathInside(ownRoot, target, to) && !QFileInfo::exists(to);
            if (!listedAlike || !folderFree) { // the user's side uses the name or the folder for another backup
                key = UniqueBackupName(*catalogue, section, b.Name);
                if (!folderFree || listsFolder(*catalogue, section, target))
                    target = FreeBackupFolder(ownRoot, *catalogue, section, b.Folder.toUInt());
            }
            if (!PathInside(ownRoot, target, to) || !copyWholeFolder(b.Path, to)) {
                own.Unlist(section, b.Name, b.Folder);
                result.Failed << b.Path;
                continue;
            }
            own.List(section, key, target);
            copied << TCopied{to, b.Path,
                              QStringLiteral("Backup/") + b.Layout.ModelFolder +
                                  (b.Layout.ModelFolder.isEmpty() ? QString() : QStringLiteral("/")) + target};
        }
    }
    if (!own.Save()) { // unlisted, they would be backups nobody can restore: tried again next time
        for (const TCopied &c : copied) {
            std::error_code ec;
            fs::remove_all(fsPath(c.to), ec);
            result.Failed << c.source;
        }
        return result;
    }
    if (own.Created() && own.Changed()) result.Carried << QStringLiteral("Backup/backup.ini");
    for (const TCopied &c : copied) {
        result.Carried << c.shown;
        result.Settled << c.source;
    }
    return result;
}
