#include "uLogsAndCaptures.h"

#include "uDeviceSettings.h"
#include "uFormat.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uTrace.h"
#include "uUnitAnswer.h"
#include "uUnitNames.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

std::function<QString(const QString &, const QString &)> AskSaveFileName = [](const QString &proposal,
                                                                              const QString &extension) {
    const TSaveProposal p = SaveProposal(proposal, extension);
    return QFileDialog::getSaveFileName(nullptr, {}, p.Path, p.Filter);
};

QString NoRoomToSave(TNavRAPIImpl *session, const TDeviceFileChoice &c, const QString &target, const QString &shown)
{
    const QString folder = QFileInfo(target).absolutePath();
    qint64 size = -1;
    try {
        size = UnitFileSize(*session, c.DevicePath, c.Area);
    } catch (const std::exception &) {
    }
    if (size < 0 || FolderRoom(folder) >= size) return {};
    return FormatTwo(MessageText(QStringLiteral("UnitFileNoRoom"),
                                 QStringLiteral("%s was not saved: there is no room for it in %s.")),
                     shown, QDir::toNativeSeparators(folder));
}

QString FolderNotWritable(const QString &target, const QString &shown)
{
    // a file made there says it, whatever the folder's modes claim (a share, a write-protected card)
    const QString folder = QFileInfo(target).absolutePath();
    QTemporaryFile probe(folder + QStringLiteral("/kx-XXXXXX.probe"));
    if (probe.open()) return {};
    return FormatTwo(MessageText(QStringLiteral("UnitFileFolderNotWritable"),
                                 QStringLiteral("%s was not saved: the folder %s on this PC cannot be written.")),
                     shown, QDir::toNativeSeparators(folder));
}

QString KeptNote(const QString &target)
{
    if (!QFileInfo(target).isFile()) return {};
    return QLatin1Char(' ') + FormatText(MessageText(QStringLiteral("UnitFileKept"),
                                                     QStringLiteral("The file that was there, %s, is kept as it was.")),
                                         QDir::toNativeSeparators(target));
}

TSaveProposal SaveProposal(const QString &name, const QString &extension)
{
    // the user's documents, not the current folder (the program's, as a rule)
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    // the filter shows files like the proposed one: a log the unit names .log is no .GPS
    const QString suffix = QFileInfo(name).suffix();
    const QString file = suffix.isEmpty() ? name + QLatin1Char('.') + extension : name;
    return {QDir(folder).filePath(file), QStringLiteral("*.") + (suffix.isEmpty() ? extension : suffix)};
}

namespace {

// A name offered to the save dialog: the part after the last separator of either kind, as the
// PC holds it (a unit's name with ":" or a trailing dot is refused by Windows' own dialog).
QString bareName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return PcSafeName(path.mid(cut + 1));
}

bool onDeviceMemory(const QString &line) { return line.toUpper().contains(QLatin1String("A:\\")); }

// "A:\x" and "x" both name x below the area's root.
QString withoutDrive(const QString &line)
{
    return line.size() >= 3 && line[1] == QLatin1Char(':') && line[2] == QLatin1Char('\\') ? line.mid(3) : line;
}

QStringList namesIn(TNavRAPIImpl *session, const QString &folder, const QString &mask, uint8_t area,
                    const QString &prefix, bool dropExtension)
{
    QStringList lines;
    try {
        for (const TFileListItem &f : session->GetFileList(areaFolder(session, area, folder), mask, area)) {
            if (f.Attributes & 0x10) continue; // a folder
            QString name = prefix + (folder.isEmpty() ? QString() : folder + QLatin1Char('\\')) + f.Name;
            if (dropExtension) name = name.left(name.lastIndexOf(QLatin1Char('.')));
            lines << name;
        }
    } catch (const std::exception &) {
        // no such folder: nothing to list
    }
    return lines;
}

} // namespace

QStringList ListGPSLogs(TNavRAPIImpl *session, int productType)
{
    if (productType == 6) return namesIn(session, {}, QStringLiteral("*.LOG"), 0, {}, false);
    // the in-car units write their log at the root of device memory, not only the card's
    return namesIn(session, {}, QStringLiteral("*.LOG"), 1, {}, true) +
           namesIn(session, {}, QStringLiteral("*.LOG"), 0, QStringLiteral("A:\\"), false);
}

QStringList ListCaptures(TNavRAPIImpl *session)
{
    return namesIn(session, QStringLiteral("captures"), QStringLiteral("*.BMP"), 1, {}, true) +
           namesIn(session, QStringLiteral("korvex\\captures"), QStringLiteral("*.BMP"), 0, QStringLiteral("A:\\"),
                   true);
}

TDeviceFileChoice LogDownload(const QString &line, int productType)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.lblDnldLogClick"));
    TDeviceFileChoice c;
    if (line.contains(QLatin1Char('.'))) {
        c.Proposal = bareName(line);
        c.Area = onDeviceMemory(line) ? 0 : 1;
        c.DevicePath = withoutDrive(line);
    } else {
        c.Area = 1;
        c.Proposal = bareName(line);
        c.DevicePath = line + QStringLiteral(".log");
    }
    if (productType == 6) {
        c.Area = 0;
        c.Proposal.replace(QStringLiteral(".LOG"), QStringLiteral(".GPS"), Qt::CaseInsensitive);
    }
    return c;
}

TDeviceFileChoice LogDeletion(const QString &line, int productType)
{
    if (productType == 6 || onDeviceMemory(line)) return {withoutDrive(line), 0, {}};
    return {line + QStringLiteral(".log"), 1, {}};
}

TDeviceFileChoice CaptureDownload(const QString &line)
{
    QString path = line;
    if (!path.contains(QLatin1Char('.'))) path = (path + QStringLiteral(".bmp")).toUpper();
    return {withoutDrive(path), uint8_t(onDeviceMemory(path) ? 0 : 1), bareName(path)};
}

TDeviceFileChoice CaptureDeletion(const QString &line)
{
    // a capture of device memory is deleted there, not on the card
    return {withoutDrive(line) + QStringLiteral(".BMP"), uint8_t(onDeviceMemory(line) ? 0 : 1), {}};
}

bool EraseDeviceCard(TNavRAPIImpl *session)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.lblFormatSDClick"));
    // one slip neither skips the erase nor asks for a reset of a unit that answers
    try {
        if (UnitConnects(*session)) session->FormatDeviceCard();
        return UnitConnects(*session);
    } catch (const std::exception &) {
        return false;
    }
}
