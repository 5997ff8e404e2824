// Flat buttons drawn as a shape under a clickable label, in a normal or highlighted look.
#pragma once

#include <QColor>
#include <QLabel>
#include <QObject>
#include <QWidget>

// A rectangle with a brush and a pen.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);
    QColor BrushColor() const { return brush; }
    QColor PenColor() const { return pen; }
    int PenWidth() const { return penWidth; }
    void SetBrushColor(const QColor &c);
    void SetPenColor(const QColor &c);
    void SetPenWidth(int w);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor brush = Qt::white;
    QColor pen = Qt::black;
    int penWidth = 1;
};

// A label whose click is an action.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit TClickLabel(const QString &text = QString(), QWidget *parent = nullptr);
    QColor BackgroundColor() const;
    QColor FontColor() const;
    void SetBackgroundColor(const QColor &c);
    void SetFontColor(const QColor &c);
signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Colours given as $BBGGRR numbers (red in the low byte), the way the form descriptions
// and the language tables state them.
constexpr QRgb BgrColor(unsigned value)
{
    return qRgb(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// A 75 x 25 button (wider for a longer caption): shape "shp" + name holding label "lbl" +
// name, highlighted.
TClickLabel *CreateLabelButton(QWidget *parent, const QString &name, const QString &caption, TShape **shape = nullptr);

// The OK and Cancel buttons of a form, right-aligned in a row for its layout.
class QHBoxLayout;
QHBoxLayout *CreateOKCancelRow(QWidget *parent, TClickLabel *&ok, TClickLabel *&cancel);

class TLabelButton : public QObject {
    Q_OBJECT
public:
    explicit TLabelButton(QObject *owner = nullptr) : QObject(owner) {}
    // Without a shape the label draws the look with its own border.
    static void SetHighlight(TShape *shape, TClickLabel *label, bool highlighted);
};
