// The one rule for the reads of the unit that decide what is written, kept, formatted or
// deleted (a file's presence and size, a folder's listing, free space, version, identity): a
// call that failed is no answer. The unit answered "no" only when a call that succeeded says
// so (a listing of the folder without the file, of a parent without the folder); a question
// that got no answer is asked again while the unit answers a connect between, and when it
// still gets none the caller stops before anything it cannot undo.
#pragma once

#include "ostrabel.h"
#include "uNavRapi.h"

#include <functional>

class TNavRAPIImpl;

enum class TUnitAnswer { Yes, No, None };

// How often a question is put before it counts as unanswered: a cable that slips for one call
// is back for the second.
constexpr int kUnitAskTries = 3;

// Whether the unit answers a connect now; one it does not is counted in UnansweredConnects.
bool UnitAnswers(TNavRAPIImpl &session);
// Whether it answers one of kUnitAskTries connects: a cable that slips for one call is no unit gone.
bool UnitConnects(TNavRAPIImpl &session);
// Runs ask (true: it got its answer; an exception counts as none) until it answers, at most
// kUnitAskTries times, the unit answering a connect before each new try.
bool AskUnit(TNavRAPIImpl &session, const std::function<bool()> &ask);
// AskUnit for the unit's areas; the PC's card reader is no unit: its answer is the file
// system's, asked once.
bool AskArea(TNavRAPIImpl &session, TStorageArea area, const std::function<bool()> &ask);

// The attribute bit of a folder in the unit's listings.
constexpr uint8_t kUnitFolderAttribute = 0x10;

// Whether the unit holds the file (a path below the area's root, "\" separated); its size with Yes.
TUnitAnswer UnitHasFile(TNavRAPIImpl &session, const QString &path, TStorageArea area, qint64 *size = nullptr);
// The size the unit lists for its file; -1 when it lists none or did not answer.
qint64 UnitFileSize(TNavRAPIImpl &session, const QString &path, TStorageArea area = 0);
// Whether the unit holds the folder (a path below the area's root).
TUnitAnswer UnitHasFolder(TNavRAPIImpl &session, const QString &path, TStorageArea area);
// The entries of a folder below the area's root that match the mask; false when the unit did not
// answer. A folder the unit answered it does not have lists empty.
bool UnitFolderList(TNavRAPIImpl &session, const QString &folder, const QString &mask, TStorageArea area,
                    TFileList &list);
bool UnitMemoryStatus(TNavRAPIImpl &session, TStorageArea area, TMemoryStatus &status);
// The unit's name and boot-loader version: a record without a name was never filled in.
bool UnitInformation(TNavRAPIImpl &session, TDeviceInformation &info);
bool UnitId(TNavRAPIImpl &session, uint32_t &id);
// The version of the unit's GPS receiver firmware.
bool UnitGpsVersion(TNavRAPIImpl &session, TOstrabelGpsVersion &version);
