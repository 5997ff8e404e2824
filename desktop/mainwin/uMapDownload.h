// Copying one map zone from the map CD onto a medium (device memory, its card, a PC card)
// as a progress action: a tracker on the medium while it works, the medium's map lists
// replaced whole at the end, and everything copied removed again when the zone fails.
#pragma once

#include "uProgressDialog.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class TNavRAPIImpl;
class TIniFile;

// The six kinds of map file, in the order a zone is copied and its lists are written.
enum TDownloadCategory { dcArcs, dcPolys, dcPOIs, dcMaps, dcSounds, dcTopo, dcCount };
// "Arcs", "Polys", "POIs", "Maps", "Sounds", "Topo"
QString DownloadCategoryName(int category);
// The category a CD file belongs to by its fifth character ("A", "P", "I", "R", "S", "T"); -1 for none.
int DownloadCategoryOf(const QString &fileName);

// One zone as the catalogue of the CD describes it.
struct TDownloadZone {
    int ID = 0;
    QString Code, Name, LongDescription, Points;
    QString Prefix = QStringLiteral("map");
    // [ZoneProj] in the order the medium's DCA.ini keeps them: Alg, L0, L1, L2, Lon, XScl,
    // YScl, XOff, YOff, SDeltaX, SDeltaY, SMidX, SMidY, GDeltaX, GDeltaY, GMidX, GMidY
    std::array<QString, 17> Projection;
    int64_t Size = 0;                          // bytes of the files that will be copied
    std::array<QStringList, dcCount> Files;    // filled by the copy
};

// The zone of area id from the catalogue (the CD's MapInfo.ini, a host path); false when
// the catalogue has no such area.
bool ReadDownloadZone(const QString &catalogue, int id, TDownloadZone &zone);

// The medium's folders (each with its trailing backslash) and its storage area.
struct TDownloadTarget {
    uint8_t Area = 0;
    QString DestinationName;
    QString RootFolder;                         // curmaps.ini, DCA.ini, download.ini
    std::array<QString, dcCount> Folders;       // per category
};

// What the add command shares with its zones.
struct TDownloadBatch {
    bool CancelRequested = false;
    int64_t BatchTotalBytes = 0, BatchDoneBytes = 0;
    bool RefreshAfterTransfer = true;
    QString Failure; // why the last zone failed, for the caller's report; empty when it went through
    bool Refused = false; // the last zone was refused before anything was copied
    std::function<void(int64_t zoneDone, int64_t zoneSize)> Progress; // bytes of the current zone
};

// Bytes of the zone's non-empty files on the CD in the copied categories: what a copy moves.
int64_t ZoneSizeOnCD(const QString &cdDataFolder, const QString &code, const std::array<bool, dcCount> &copied);

// The list form of download.ini and curmaps.ini: items joined with ",", an item holding a
// character at or below the blank, a comma or a double quote quoted with its quotes doubled.
QString CommaText(const QStringList &items);
// The items of such a list: quoted ones unquoted, blanks outside quotes ending an item as commas do.
QStringList FromCommaText(const QString &text);
// Megabytes with one decimal and four significant digits ("1.5"; exponent form from 10000).
QString ZoneSizeText(int64_t bytes);
// The zone's sections as the medium's lists keep them.
void WriteCurmapsSection(TIniFile &curmaps, const TDownloadZone &zone);
void WriteDCASection(TIniFile &dca, const TDownloadZone &zone);
void WriteDownloadTracker(TIniFile &tracker, const std::array<QStringList, dcCount> &lists);
// The unit keeps 127 characters of a list and loads the names ending in "P": the first
// category whose road names do not fit, or -1.
int CategoryTooLongForUnit(const TDownloadZone &zone, const std::array<QStringList, dcCount> &names);

// Whole-file transfers that wait for the device link: the exit status, or -1 when none was
// obtained (a pull: also when the medium has no such file). They never raise; a failure
// code shows the transfer-error form.
int TransferToMedium(TNavRAPIImpl *session, const QString &source, const QString &destination, uint8_t area);
int TransferFromMedium(TNavRAPIImpl *session, const QString &devicePath, const QString &localPath, uint8_t area);
// Polling interval of the transfers, 100 ms; tests shorten it.
extern int TransferPollMs;
void WaitForTransfer(const std::function<void(bool &, int32_t &, int32_t &)> &status, const std::function<void()> &poll);

class TMapDownloadProgressAction : public TProgressAction {
public:
    // cdDataFolder: host path of the CD's data folder; the copied categories by the layer choices
    TMapDownloadProgressAction(TNavRAPIImpl *session, TDownloadZone &zone, TDownloadTarget target, QString cdDataFolder,
                               std::array<bool, dcCount> copied, TDownloadBatch &batch, QString workFolder);
    void Initialize() override;
    void Execute() override;
    void CloseDown() override {}

    // Tests run the steps without a dialog.
    bool Run(); // true when the zone is on the medium with both lists replaced

private:
    void CreateDownloadTracker();
    void CopyMapData(int category);
    void UpdateCurrentMapsOnMedia();
    void RemoveMapData();
    bool replaceList(const QString &name, const std::function<void(TIniFile &)> &edit);
    void checkCancel();

    TNavRAPIImpl *Session;
    TDownloadZone &Zone;
    TDownloadTarget Target;
    QString CDDataFolder;
    std::array<bool, dcCount> Copied;
    TDownloadBatch &Batch;
    QString WorkFolder;
    int64_t ZoneBytesDone = 0;
    std::array<QStringList, dcCount> CDNames; // the zone's files on the CD, by category
};
