// The About form, which also serves as the splash while the main window is created,
// and the two small software-update result forms the program entry creates.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class TClickLabel;
class TLanguageTransform;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *owner = nullptr);
    void SetSplashMode(bool splash);
    // The lines of name, tabs and version, the versions in one column whatever the font.
    void SetVersionText(const QString &text);
    bool SplashMode() const { return splashMode; }

    QLabel *imgAboutPicture;
    QLabel *lblTrailonVer;
    QTextEdit *redtAboutText;
    QPushButton *lblClose;

public slots:
    void FormShow();
    void lblCloseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TLanguageTransform *LanguageTransform1;
    bool splashMode = false;
};

class TfrmSoftwareUpdateSuccess : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSoftwareUpdateSuccess(QWidget *owner = nullptr);
    QLabel *lblSuccessMessage;
    TClickLabel *lblOK;

public slots:
    void OKClick();

private:
    TLanguageTransform *LanguageTransform;
};

class TfrmSoftwareUpdateFail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSoftwareUpdateFail(QWidget *owner = nullptr);
    QLabel *lblFailMessage;
    QPlainTextEdit *memReasons;
    TClickLabel *lblOK;
    QString Reasons; // the text FormShow puts into memReasons

public slots:
    void FormShow();
    void OKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TLanguageTransform *LanguageTransform1;
};

// The forms' global references, set by the program entry.
extern TfrmAbout *frmAbout;
extern TfrmSoftwareUpdateSuccess *frmSoftwareUpdateSuccess;
extern TfrmSoftwareUpdateFail *frmSoftwareUpdateFail;
