// Removing installed zones from a medium as a progress action: the tracker lists what will go,
// the medium's lists are replaced without the zones, then the files are deleted.
#pragma once

#include "uMapDownload.h"

class TMapRemoveProgressAction : public TProgressAction {
public:
    // maps: zone codes (byCode) or the medium list lines of the zones
    TMapRemoveProgressAction(TNavRAPIImpl *session, QStringList maps, bool byCode, TDownloadTarget target, QString workFolder);
    void Initialize() override;
    void Execute() override;
    void CloseDown() override {}

    // Tests run the steps without a dialog. True when every file went and both lists were
    // replaced; a list that cannot be read or written leaves the lists as they were.
    bool Run();
    QString Failure; // why not
    bool Unfinished = false; // files remain: the tracker stays on the medium
    bool Committed = false;  // the lists no longer name the zones: the tracker finishes the rest
    bool ListsUnread = false; // a list could not be read: nothing was written
    QStringList Removed;     // the medium list lines of the zones taken out of the lists
    QStringList Left;        // the files of those zones still on the medium, or not answered for
    // called at the end of Execute, while the runner still holds the action
    std::function<void(const TMapRemoveProgressAction &)> OnFinished;

private:
    TNavRAPIImpl *Session;
    QStringList MapList;
    bool RemoveByCode;
    TDownloadTarget Target;
    QString WorkFolder;
};
