// Any bytes as backup.ini: the group reader, the folder guard on every file name, and
// the restore selection form offering, checking and describing the groups.
#include "uBackupCatalog.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "uRestoreSelection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

// Built once by LLVMFuzzerInitialize and kept for all inputs, so form state carries over until
// FormShow reads the next file.
QApplication *app;
QTemporaryDir *dir;
TfrmRestoreSelection *form;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt picks its platform plugin while constructing QApplication, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QApplication(*argc, *argv);
    TLanguageTransformManager::CreateManager("none");
    dir = new QTemporaryDir;
    QDir().mkpath(dir->filePath("backup/sub"));
    for (const char *f : {"a", "b", "FavVer4.dat", "sub/c"})
        QFile(dir->filePath(QString("backup/") + f)).open(QIODevice::WriteOnly);
    form = new TfrmRestoreSelection;
    form->BackupFolderPath = dir->filePath("backup");
    form->CatalogPath = dir->filePath("backup.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        // The inner scope closes the file, flushing it before the readers below open it.
        QFile f(form->CatalogPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString base = QDir::cleanPath(form->BackupFolderPath);
    for (const TBackupGroup &g : ReadBackupGroups(TIniFile(form->CatalogPath))) {
        if (g.Description.size() > kBackupDescriptionLength)
            __builtin_trap();
        BackupColour(g.Colour);
        for (const QString &name : g.Files) {
            QString path;
            // The added slash matters: with base "/t/backup", a bare prefix test would let
            // "/t/backup2/x" through.
            if (PathInside(base, name, path) && !path.startsWith(base + '/'))
                __builtin_trap();
        }
    }
    form->FormShow();
    // Freshly shown, the form must have every file selected and one description per row.
    if (form->AllFiles != form->SelectedFiles || form->Descriptions.size() != form->cbxFileSelection->count())
        __builtin_trap();
    for (int i = 0; i < form->cbxFileSelection->count(); ++i) {
        form->cbxFileSelection->setCurrentRow(i);
        // The input doubles as the choice of clicks: an odd byte i unchecks row i, so a file
        // starting with '[' (0x5B) unchecks row 0. Rows beyond the input's length keep their
        // state.
        if (size > size_t(i) && (data[i] & 1))
            form->cbxFileSelection->item(i)->setCheckState(Qt::Unchecked);
    }
    // Unchecking may only shrink the selection, never bring in a file that no group offered.
    for (const QString &f : form->SelectedFiles)
        if (!form->AllFiles.contains(f))
            __builtin_trap();
    return 0;
}
