// Whether a unit's software is older than what came with the desktop program: the one
// version comparison, where each product type keeps its required and installed versions,
// and which upgrades each product type can need.
#pragma once

#include "uNavRapi.h"

#include <QString>
#include <cstdint>
#include <functional>

struct TVersion {
    int32_t Major = 0, Minor = 0, Revision = 0;
};

// "A.B.C"; missing parts are 0 and "" is 0.0.0. Raises EConvertError for a part that is not
// a decimal number fitting 32 bits ("x.1", "1..2", twelve digits).
TVersion SplitVersion(const QString &text);
// A > B; with OrEqual 1 also A = B (any other OrEqual counts as 0).
bool IsGreaterVersion(int32_t aMajor, int32_t aMinor, int32_t aRevision, int32_t bMajor, int32_t bMinor,
                      int32_t bRevision, int orEqual);
bool IsGreaterVersion(const TVersion &a, const TVersion &b, int orEqual);

// Where the versions live. CurrentFolder: the folder they ship in, the program's (host path); model:
// DeviceModel; language: LanguageCode. Unreadable files give "0.0.0" (required) or "".
struct TVersionSources {
    int ProductType = 0;
    QString CurrentFolder, Model, Language;
    QString ProgramFolder;   // holds RCV1500Firmware/gpsfirmware.ini
    QString VersionFilePath; // the local copy of the unit's version file
};
QString GetRequiredFirmwareVersion(const TVersionSources &s);
QString GetRequiredApplicationVersion(const TVersionSources &s);
QString GetInstalledAppVersion(const TVersionSources &s);
TVersion GetRequiredGPSVersion(const TVersionSources &s);
// "%.2d.%.2d.%.4d" of the unit's boot loader.
QString SecBLVersionText(const TDeviceInformation &info);

// One check per kind of upgrade; each may raise, which ends the checks with what was found.
struct TUpgradeChecks {
    std::function<bool()> Firmware, GPSFirmware, Application;
};
struct TUpgradeFlags {
    bool Firmware = false, GPSFirmware = false, Application = false;
    bool Any() const { return Firmware || GPSFirmware || Application; }
};
// The checks a product type runs, in the order boot loader, receiver, application.
TUpgradeFlags RunUpgradeChecks(int productType, const TUpgradeChecks &checks);
// The application check: fetch is called when the version file is missing; a file still
// missing requires an upgrade. installed/required are set when an upgrade is required.
bool ApplicationUpgradeRequired(const TVersionSources &s, int orEqual, const std::function<void()> &fetch,
                                TVersion *installed = nullptr, TVersion *required = nullptr);
