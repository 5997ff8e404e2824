// A colour swatch of the settings page and the legend: fill colour and style, outline colour
// and width, and a click. Colours are the globe's $00BBGGRR values.
#pragma once

#include <QWidget>
#include <cstdint>

class TColourSwatch : public QWidget {
    Q_OBJECT
public:
    explicit TColourSwatch(QWidget *parent = nullptr);
    uint32_t FillColour = 0;
    int FillStyle = 1; // the globe brush's: 0 solid, 1 clear, 7 diagonal cross
    uint32_t PenColour = 0;
    int PenWidth = 1;
    void SetFill(uint32_t colour, int style);
    void SetOutline(uint32_t colour, int width);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// $00BBGGRR to a Qt colour and back.
QColor BgrToColour(uint32_t bgr);
uint32_t ColourToBgr(const QColor &colour);
