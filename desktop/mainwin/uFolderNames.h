// The device's folder names per map category, from the product configuration file
// ("wyvconfig.ini" and its siblings): one set for the device memory, one for its card.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

enum TMapCategory { mcArcs, mcMaps, mcPOIs, mcPolys, mcSounds, mcTopo, mcCurrentMaps, mcCount };

struct TFolderNames {
    std::array<QString, mcCount> NANDFolder; // device memory
    std::array<QString, mcCount> SDFolder;   // memory card
};

// "ipaqconfig.ini" for product type 1, "PalmConfig.ini" for 2, "wyvconfig.ini" for all others.
QString ProductConfigFileName(uint8_t productType);
// Sections "NAND" and "SD", keys "Arcs", "Maps", "POIs", "Polys", "Sounds", "Topo" and
// "CurrentMaps"; a missing file or key leaves the name empty.
TFolderNames ReadFolderNames(const QString &fileName);
