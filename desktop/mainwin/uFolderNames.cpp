// Reading the product configuration file that names the device's map folders.
// Kept apart from the window so that it can be read and tested without one.
#include "uFolderNames.h"

#include "uIniFile.h"

QString ProductConfigFileName(uint8_t productType)
{
    switch (productType) {
    case 1: return QStringLiteral("ipaqconfig.ini");
    case 2: return QStringLiteral("PalmConfig.ini");
    default: return QStringLiteral("wyvconfig.ini");
    }
}

TFolderNames ReadFolderNames(const QString &fileName)
{
    static const char *const keys[mcCount] = {"Arcs", "Maps", "POIs", "Polys", "Sounds", "Topo", "CurrentMaps"};
    const TIniFile ini(fileName);
    TFolderNames names;
    for (int c = 0; c < mcCount; ++c) {
        const QString key = QString::fromLatin1(keys[c]);
        names.NANDFolder[size_t(c)] = ini.ReadString(QStringLiteral("NAND"), key, QString());
        names.SDFolder[size_t(c)] = ini.ReadString(QStringLiteral("SD"), key, QString());
    }
    return names;
}
