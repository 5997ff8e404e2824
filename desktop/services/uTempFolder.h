// A usable temporary folder, and file sizes as the backup actions measure them.
#pragma once

#include <QString>

class TTempFolder {
public:
    // The system's temporary folder with a closing separator; when it cannot be made,
    // TEMP and then TMP at the root of its file system. Raises, with Path cleared, when
    // none can be made.
    static void GetTempFolderPath(QString &Path);
    // The same choice from a given system folder and file system root.
    static void ChooseTempFolder(const QString &systemTemp, const QString &root, QString &Path);
    // Raises EInOutError when the file cannot be opened for reading.
    static qint64 GetFileSize(const QString &FileName);
};
