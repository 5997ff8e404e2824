// Results of the device session: owned by the caller.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// Storage areas: 0 device memory, 1 card in the device, 2 (and any other) card in the PC's reader.
using TStorageArea = uint8_t;

struct TMemoryStatus {
    int64_t Free = -1; // both -1 when a PC card drive cannot be read
    int64_t Total = -1;
};

struct TDeviceInformation {
    int32_t VersionMajor = 0;
    int32_t VersionMinor = 0;
    int32_t VersionBuild = 0;
    QDateTime QueryTime;
    QString DeviceName; // empty when the device did not answer
    QString DeviceText;
};

struct TFileListItem {
    QString Name;
    int32_t Size = 0;
    uint8_t Attributes = 0; // the device's attribute byte, or the area number for PC card files
};
using TFileList = std::vector<TFileListItem>;

struct TStorageCard {
    QString Name;
    int32_t StorageIndex = 0; // position in the library's storage list
};
