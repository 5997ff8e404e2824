// Media in the old folder layout ("Korvex\Trailon Pro" on cards, "Program Files\Korvex\Trailon
// Pro" on the handheld) moved into the current one. Nothing is overwritten: an entry whose
// name the new layout already holds stays where it was, and a folder goes only when empty.
// What is there is what listings the unit answered say: a look it did not answer moves and
// deletes nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TNavRAPIImpl;

struct TLayoutMove {
    bool Failed = false;   // a move the session refused or raised on
    QStringList Conflicts; // old entries left in place because the new layout has the name
};

// Moves the old folder's entries into the new folder, file by file where both hold a folder
// of the same name; removes the old folders that end empty.
void MoveLayoutTree(TNavRAPIImpl &session, const QString &oldFolder, const QString &newFolder, uint8_t area,
                    TLayoutMove &result);

// True when the area holds maps in the old layout (the user is asked first); an old folder
// without a map list is moved at once, without asking.
bool NeedsCardUpgrade(TNavRAPIImpl &session, uint8_t area);

// The card of area (1 the unit's card, 2 a PC card) in the current layout; false when
// something stayed behind, a merge of the two map lists failed (the card is then unchanged), or
// the unit did not answer.
// workFolder: the PC folder for the map lists' copies.
bool UpgradeCard(TNavRAPIImpl &session, uint8_t area, const QString &workFolder);

// Both layouts hold map lists: merges them (a missing area list counts as empty), then moves.
// False, with nothing changed on the card, when the lists cannot be fetched or merged.
bool MergeCardMaps(TNavRAPIImpl &session, const QString &oldFolder, uint8_t area, const QString &newFolder,
                   const QString &workFolder);

// Deletes the map files the merge gave up: each section's category keys are comma lists of
// files in that category's folder under "Korvex". A section that is the old list's own (the
// old copy retired) is deleted from the old layout's folders instead, when oldList is given.
// False when a file stayed (the unit kept it, or did not answer whether it has it).
bool DeleteMergedMaps(TNavRAPIImpl &session, const QString &deleteListFile, uint8_t area,
                      const QString &oldList = QString());

// The handheld's old application folder moved into "Program Files\Korvex".
void UpgradeOldProgramFolder(TNavRAPIImpl &session, uint8_t area);
