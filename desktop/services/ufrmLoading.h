// Shown by the main window while it loads the media.
#pragma once

#include <QDialog>

class QLabel;
class TLanguageTransform;

class TfrmLoading : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoading(QWidget *owner = nullptr);
    QLabel *lblTitle;
    QLabel *lblStatus;
    TLanguageTransform *LanguageTransform1;
};
