// The progress actions of the backup forms: copy the catalogue's files from the unit
// into a new backup folder, put chosen files of a backup back, and delete a backup.
#pragma once

#include "uBackupCatalog.h"
#include "uBackupOutcome.h"
#include "uProgressDialog.h"

#include <QStringList>
#include <functional>

class QDialog;
class TNavRAPIImpl;

// What every backup action needs to know of the form that starts it.
struct TBackupJob {
    QString BackupRoot;          // absolute, with a closing "/"
    QString DevicePrefix;        // "" or "My Flash Disk\"
    QStringList FileList;        // device files relative to the prefix
    QDialog *NameForm = nullptr; // the backup name form, closed by CloseDown
};

class TBackupActionBase : public TProgressAction {
  public:
    explicit TBackupActionBase(TBackupJob job) : Job(std::move(job)) {}
    void CloseDown() override;
    TBackupJob Job;
    TBackupOutcome *Outcome = nullptr; // the caller's, filled in as the run goes

  protected:
    TBackupOutcome &outcome() { return Outcome ? *Outcome : own; }
    void initTitles(const QString &section, const QString &titleDefault, const QString &name);
    // The connected shared session, or null (the operation then ends quietly).
    TNavRAPIImpl *connectedSession();
    void showProgress(qint64 done, qint64 total);
    // Raises EProgressCancelledException for a Cancel clicked by now, also one still queued.
    void stopIfCancelled();

  private:
    TBackupOutcome own;
};

class TBackupProgressAction : public TBackupActionBase {
  public:
    using TBackupActionBase::TBackupActionBase;
    QString BackupName;
    QString FolderName;
    QString CatalogPath;
    QString ListSection;

    void Initialize() override;
    void Execute() override;

  private:
    // One file of the unit into the backup; true when it is as big as the unit lists it. exitCode
    // stays -1 when the library refused to start.
    bool pullWhole(TNavRAPIImpl &session, const QString &devicePath, const QString &destination, qint64 size,
                   qint64 &done, qint64 total, int32_t &exitCode);
};

class TRestoreProgressAction : public TBackupActionBase {
  public:
    using TBackupActionBase::TBackupActionBase;
    void Initialize() override;
    void Execute() override;
    void CheckCancel() override; // waits 200 ms first

  private:
    // One file of the backup onto the unit under its temporary name; true when the unit holds it
    // whole there.
    bool pushWhole(TNavRAPIImpl &session, const QString &source, const QString &temporary, qint64 size, qint64 &done,
                   qint64 total);
};

class TDeleteProgressAction : public TBackupActionBase {
  public:
    using TBackupActionBase::TBackupActionBase;
    void Initialize() override;
    void Execute() override;
};

// How long the actions wait between polls; tests shorten it (0 restores the defaults).
void SetBackupPollScale(int percent);
// The free bytes of the disk that holds a folder; tests give their own (nullptr: the disk's).
void SetBackupRoomProbe(std::function<qint64(const QString &folder)> probe);

// The unit a backup was made from, kept in the backup's folder; Id 0: not known (a backup of
// an earlier version, or a unit that did not say).
struct TBackupUnit {
    uint32_t Id = 0;
    QString Name;
};
// The connected unit's id and name; false when it did not say.
bool ConnectedUnit(TNavRAPIImpl &session, TBackupUnit &unit);
TBackupUnit ReadBackupUnit(const QString &backupFolder);
