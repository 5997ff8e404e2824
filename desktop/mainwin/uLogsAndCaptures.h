// The unit's GPS logs and screen captures: the lines the pages list, what a download fetches
// and proposes as the PC name, what a deletion removes; the card erase.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TNavRAPIImpl;

struct TDeviceFileChoice {
    QString DevicePath;
    uint8_t Area = 1;
    QString Proposal; // a bare file name, never a path
};

// The logs the firmware writes (device memory's root; for the product types other than 6 also
// the card's root, the device memory's lines marked by "A:\") and the captures (the card's "captures", and device memory's
// "korvex\captures" marked by "A:\").
QStringList ListGPSLogs(TNavRAPIImpl *session, int productType);
QStringList ListCaptures(TNavRAPIImpl *session);

TDeviceFileChoice LogDownload(const QString &line, int productType);
TDeviceFileChoice LogDeletion(const QString &line, int productType);
TDeviceFileChoice CaptureDownload(const QString &line);
TDeviceFileChoice CaptureDeletion(const QString &line);

// The save dialog of the download pages: the chosen PC path, empty when cancelled (tests
// replace it). extension: the default, for a proposal without one.
extern std::function<QString(const QString &proposal, const QString &extension)> AskSaveFileName;

// What the user is told when the disk has no room for the unit's file where it is to be saved
// (shown: the file as the page lists it); empty when it has.
QString NoRoomToSave(TNavRAPIImpl *session, const TDeviceFileChoice &c, const QString &target, const QString &shown);

// What the user is told when the PC folder the unit's file is to be saved in cannot be written
// (a write-protected folder is no fault of the unit); empty when it can.
QString FolderNotWritable(const QString &target, const QString &shown);

// Said after a fetch that saved nothing over a file of that name: it is there as it was (empty when
// there was none).
QString KeptNote(const QString &target);

// What the save dialog offers: the proposed name in the user's documents folder, and a filter
// for files of its extension.
struct TSaveProposal {
    QString Path;
    QString Filter;
};
TSaveProposal SaveProposal(const QString &name, const QString &extension);

// Erases the unit's card; false when the unit no longer answers afterwards (it needs a reset).
bool EraseDeviceCard(TNavRAPIImpl *session);
