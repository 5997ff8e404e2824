// The About box's text: the copyright lines, the product, and the versions of the installed
// components and of the unit.
#pragma once

#include <QString>
#include <QStringList>

// "<file>.version" beside the file (".dll" names: the host's "lib<name>.so"); "Unknown"
// when there is none.
QString GetFileVersion(const QString &folder, const QString &fileName);

struct TAboutInfo {
    int ProductType = 0;
    QString DeviceModel;
    QStringList CopyRight;       // the values of Settings.ini [CopyRight]
    QString ProgramFolder;       // where the component files are looked for
    QString ProgramFile;         // the program's own file name
    QString LanguageVersion;     // the desktop language text's version
    QString InstalledAppVersion; // empty: no line
    QString BootLoaderVersion;   // GetSecBLVersion's text
    // What a component without a version shows, in the desktop's language: "vUnknown" is English.
    QString UnknownVersion = QStringLiteral("vUnknown");
};
QString AboutText(const TAboutInfo &info);
