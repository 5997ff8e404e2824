// The restore selection form: offers each catalogue group the chosen backup holds files of,
// and collects the held files of the checked groups.
#include "uRestoreSelection.h"

#include "uBackupCatalog.h"
#include "uBackupRecord.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "uUnitNames.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTextEdit>
#include <algorithm>

TfrmRestoreSelection::TfrmRestoreSelection(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRestoreSelection"));
    setWindowTitle(QStringLiteral("Restore File Selection"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    cbxFileSelection = new QListWidget(this);
    cbxFileSelection->setObjectName(QStringLiteral("cbxFileSelection"));
    memLongDescription = new QTextEdit(this);
    memLongDescription->setObjectName(QStringLiteral("memLongDescription"));
    memLongDescription->setReadOnly(true);
    QHBoxLayout *buttons = CreateOKCancelRow(this, lblOK, lblCancel);
    auto *grid = new QGridLayout(this);
    grid->addWidget(cbxFileSelection, 0, 0);
    grid->addWidget(memLongDescription, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    resize(520, 260);
    connect(cbxFileSelection, &QListWidget::currentRowChanged, this, &TfrmRestoreSelection::DisplayLongDescription);
    connect(cbxFileSelection, &QListWidget::itemChanged, this, &TfrmRestoreSelection::GetCurrentSelection);
    connect(lblOK, &TClickLabel::Click, this, &TfrmRestoreSelection::AcceptSelection);
    connect(lblCancel, &TClickLabel::Click, this, &TfrmRestoreSelection::CloseForm);
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
}

void TfrmRestoreSelection::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmRestoreSelection::FormShow()
{
    const QSignalBlocker quiet(cbxFileSelection);
    Descriptions.clear();
    AllFiles.clear();
    SelectedFiles.clear();
    Absent.clear();
    SelectedAbsent.clear();
    cbxFileSelection->clear();
    const QStringList refused = RefusedBackupFiles(BackupFolderPath);
    const auto wasRefused = [&refused](const QString &name) {
        return refused.contains(QString(name).replace(QLatin1Char('/'), QLatin1Char('\\')), Qt::CaseInsensitive);
    };
    const TUnitNames copies(BackupFolderPath); // the backup's names for the unit's
    // A backup of this program records what it copied: a file of a group it lacks the unit did not
    // have. An earlier version's records nothing, and a file may be gone from its folder since.
    const bool recorded = HasBackupRecord(BackupFolderPath);
    for (const TBackupGroup &g : ReadBackupGroups(TIniFile(CatalogPath))) {
        const QStringList spellings = g.Spellings();
        // a group with a file the unit would not give is not whole in this backup: restored, it
        // would join old and new
        if (std::any_of(spellings.begin(), spellings.end(), wasRefused)) continue;
        // A unit never has every file of a group (no trip planned, no area avoided): the
        // group is offered with the files the backup holds.
        QStringList held, absent;
        for (const QStringList &entry : g.Entries) {
            bool any = false;
            for (const QString &name : entry) {
                QString path;
                if (copies.FindPcPath(name, path) && QFileInfo(path).isFile()) {
                    held << name;
                    any = true;
                }
            }
            // a file missing from an earlier version's backup was skipped without a word, and its
            // group called restored; so was one whose trimmed name an earlier reading backed up
            if (!any && (!recorded || entry.size() > 1)) absent << entry.last();
        }
        if (held.isEmpty()) continue;
        auto *item = new QListWidgetItem(g.Caption, cbxFileSelection);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, int(held.size()));
        Descriptions << g.Colour + QLatin1Char(',') + g.Description;
        SelectedFiles << held;
        Absent << absent;
        SelectedAbsent << absent;
    }
    AllFiles = SelectedFiles;
    memLongDescription->clear();
    enableOK();
}

void TfrmRestoreSelection::enableOK()
{
    bool any = false;
    for (int i = 0; i < cbxFileSelection->count(); ++i)
        any = any || cbxFileSelection->item(i)->checkState() == Qt::Checked;
    lblOK->setEnabled(any);
    lblOK->parentWidget()->setEnabled(any);
    if (!any)
        memLongDescription->setPlainText(LangText(QStringLiteral("frmRestoreSelection"), QStringLiteral("NoDirectories"),
                                                  QStringLiteral("Caption"), QStringLiteral("No Directories were found.")));
}

void TfrmRestoreSelection::DisplayLongDescription()
{
    const int row = cbxFileSelection->currentRow();
    if (row < 0 || row >= Descriptions.size())
        return;
    const QString &entry = Descriptions[row];
    const qsizetype comma = entry.indexOf(QLatin1Char(','));
    memLongDescription->clear();
    memLongDescription->setTextColor(BackupColour(entry.left(comma)));
    memLongDescription->insertPlainText(entry.mid(comma + 1));
}

void TfrmRestoreSelection::GetCurrentSelection()
{
    SelectedFiles.clear();
    SelectedAbsent.clear();
    qsizetype start = 0;
    for (int i = 0; i < cbxFileSelection->count(); ++i) {
        const QListWidgetItem *item = cbxFileSelection->item(i);
        const int n = item->data(Qt::UserRole).toInt();
        if (item->checkState() == Qt::Checked) {
            SelectedFiles << AllFiles.mid(start, n);
            SelectedAbsent << Absent.value(i);
        }
        start += n;
    }
    enableOK();
}

void TfrmRestoreSelection::AcceptSelection()
{
    if (!SelectedFiles.isEmpty() || lblOK->isEnabled())
        accept();
}

void TfrmRestoreSelection::CloseForm() { reject(); }
