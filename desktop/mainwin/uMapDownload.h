// Copying one map zone from the map CD onto a medium (device memory, its card, a PC card)
// as a progress action: a tracker on the medium while it works, the medium's map lists
// replaced whole at the end, and everything copied removed again when the zone fails.
#pragma once

#include "uMapLists.h"
#include "uProgressDialog.h"
#include "uUnitAnswer.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class TNavRAPIImpl;
class TIniFile;

// The medium's folders (each with its trailing backslash) and its storage area.
// A text with two "%s": the first gets first, the second second.
QString FormatTwo(QString text, const QString &first, const QString &second);
// The download's "%s is being transfered to your %s" for a zone and a medium.
QString DownloadMinorTitle(const QString &zone, const QString &destination);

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
    bool Refused = false;  // the last zone was refused, or ran out of room: nothing of it stays, Failure says why
    bool UnitLost = false; // the last zone failed because the unit stopped answering
    bool Committed = false; // the last zone's lists were replaced: it is on the medium
    QStringList Arrived;    // the medium list entries of the zones that are on the medium
    std::function<void(int64_t zoneDone, int64_t zoneSize)> Progress; // bytes of the current zone
};

// Whole-file transfers that wait for the device link: the exit status, or -1 when none was
// obtained (a pull: also when the medium has no such file). They never raise; a failure
// code shows the transfer-error form. poll runs at each status poll with the bytes moved; an
// exception from it cancels the push and ends the transfer as failed.
int TransferToMedium(TNavRAPIImpl *session, const QString &source, const QString &destination, uint8_t area,
                     const std::function<void(int32_t fileBytes, int32_t doneBytes)> &poll = {});
// A transfer to the unit that failed because the unit went away: no transfer error, the
// caller says the unit was lost.
bool UnitGone(TNavRAPIImpl *session, uint8_t area);
// report false: a failure shows no transfer-error form (the caller tries again).
int TransferFromMedium(TNavRAPIImpl *session, const QString &devicePath, const QString &localPath, uint8_t area,
                       bool report = true);
// A medium's map list fetched to be rewritten: true when it was read, or when the medium answers
// that it has none. A unit gone says "no such file" too, and neither that nor a read it refused
// is an empty list: rewritten, it would take every other zone off the medium. A pull a slipped
// cable cut is made again while the unit answers.
bool ReadListFromMedium(TNavRAPIImpl *session, const QString &devicePath, const QString &localPath, uint8_t area);
// A file of the medium fetched whole, the pull made again while the unit answers a connect (a
// slipped cable is back); the transfer error is shown for the last try only. The local file
// stays as it was unless the pull succeeds.
bool PullWhileAnswered(TNavRAPIImpl *session, const QString &devicePath, const QString &localPath, uint8_t area);
// The free bytes of the PC's disk that holds a folder; tests give their own.
extern std::function<qint64(const QString &folder)> FolderRoom;
// Map lists sent as temporary files and never moved over (the cable pulled between): the lists
// they were to replace are still whole, so they go at the next look at the medium.
void RemoveLeftoverLists(TNavRAPIImpl &session, const QString &rootFolder, uint8_t area);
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
    bool outOfRoom(int64_t fileSize);

    TNavRAPIImpl *Session;
    TDownloadZone &Zone;
    TDownloadTarget Target;
    QString CDDataFolder;
    std::array<bool, dcCount> Copied;
    TDownloadBatch &Batch;
    QString WorkFolder;
    int64_t ZoneBytesDone = 0;
    std::array<QStringList, dcCount> CDNames; // the zone's files on the CD, by category
    bool RanOutOfRoom = false;
    bool ListUnread = false; // a map list of the medium could not be read
    bool SendUnanswered = false; // a file sent to the unit got no answer at all (no transfer error to show)
};
