/*
 * Keeps drawing settings apart from the canvas tools made from them. A caller sets up a pen, brush
 * or font and calls Apply before drawing; the base class checks canvas and tool generation,
 * Realize builds a missing tool, and the derived Apply selects it. Text colour and background mode
 * belong to the canvas and are shared, so the attribute applied last decides them, and a font
 * applied after a pattern brush changes the pattern's colours. Stream and environment records hold
 * the settings only, not handles.
 */
#pragma once
// Pens, brushes and fonts of the globe: settings in any unit of measure, turned into the
// canvas's own tools when first applied and re-made when zoom or colour adjustment change.

#include "OrbCanvasIntf.h"
#include "OrbPersist.h"
#include "OrbStreams.h"

#include <QImage>

using TOrbBrushStyle = uint8_t; // 0 solid, 1 clear, 2..7 hatches, 8.. patterns
// The order matters: code tests for patterns with > bsDiagCross and gets the hatch number by
// subtracting bsHorizontal. Patterns 58 and 59 exist without a name here.
enum : TOrbBrushStyle {
    bsSolid = 0, bsClear = 1, bsHorizontal = 2, bsVertical = 3, bsFDiagonal = 4, bsBDiagonal = 5,
    bsCross = 6, bsDiagCross = 7, bsPattern1 = 8, bsPattern50 = 57,
};
// Font style bits.
enum : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The 8 x 8 one-bit pattern of a brush style (8 to 59); false for styles without one.
bool OrbBrushPattern(int style, uint8_t rows[8]);
// The pattern as a picture: index 0 (black) takes the brush colour, 1 (white) the background.
QImage OrbBrushPatternImage(int style);

// Gives one of 16 colour names or $ with eight hex digits.
QString OrbColorToString(TColor c);
// Reads what OrbColorToString writes, and decimal numbers too; throws EOrbException on anything
// else.
TColor OrbStringToColor(const QString &text);

// Owns at most one canvas tool and deletes it when released or destroyed. The canvas is not owned
// and must outlive the tool, since deletion goes through it.
class TOrbAttribute : public TOrbENVPersistent {
    ORB_CLASS(TOrbAttribute, TOrbENVPersistent)
public:
    TOrbAttribute() = default;
    ~TOrbAttribute() override;
    // Not copyable, because two objects with the same handle would both delete it. Clone or Assign
    // copies the settings instead.
    TOrbAttribute(const TOrbAttribute &) = delete;
    TOrbAttribute &operator=(const TOrbAttribute &) = delete;

    // An implementation releases the old tool first, then builds a new one from the settings;
    // without a canvas the handle stays 0.
    virtual void Realize() = 0;
    virtual void ReleaseHandle(TOrbStockObject stock);
    virtual bool SameAs(const TOrbAttribute &other) const = 0;
    // Derived versions call this first and then select the tool.
    virtual void Apply(IOrbCanvas *canvas, bool selected);
    virtual TOrbAttribute *Clone() const = 0;
    virtual void WriteToStream(TOrbStreamWriter &w) const = 0;
    virtual void ReadFromStream(TOrbStreamReader &r) = 0;

    // 0 means there is no tool: not yet applied, released, or nothing to draw with.
    TOrbHandle Handle() const { return FHandle; }
    IOrbCanvas *Canvas() const { return FCanvas; }

protected:
    // The canvas's tool generation at the last Apply; a different number there makes the tool
    // stale.
    int32_t FGeneration = 0;
    TOrbHandle FHandle = 0;
    // Set by Apply, and null until then.
    IOrbCanvas *FCanvas = nullptr;
};

class TOrbPen : public TOrbAttribute {
    ORB_CLASS(TOrbPen, TOrbAttribute)
public:
    static TOrbRoot *NewInstance(TOrbRoot *) { return new TOrbPen; }
    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    void Realize() override;
    bool SameAs(const TOrbAttribute &other) const override;
    void Apply(IOrbCanvas *canvas, bool selected) override;
    TOrbAttribute *Clone() const override;
    void WriteToStream(TOrbStreamWriter &w) const override;
    void ReadFromStream(TOrbStreamReader &r) override;
    void Assign(const TOrbPen &source);
    void Init(TColor colour, TPenStyle style, int32_t width, TOrbUnitTypes unit);

    TColor PenColor() const { return FColor; }
    TPenStyle PenStyle() const { return FStyle; }
    int32_t PenWidth() const { return FWidth; }
    TOrbUnitTypes PenUnit() const { return FUnit; }
    void SetPenColor(TColor c);
    void SetPenStyle(TPenStyle s);
    void SetPenWidth(int32_t w);
    void SetPenUnit(TOrbUnitTypes u);

private:
    // Rebuilds at once if a tool exists, while the font's version only releases it.
    void Changed();
    // Altitude at the last Realize; compared only when the unit is not Pixel.
    int32_t FAltitude = 0;
    TColor FColor = 0;
    TPenStyle FStyle = TPenStyle::psSolid;
    int32_t FWidth = 0;
    TOrbUnitTypes FUnit = TOrbUnitTypes::Pixel;
};

class TOrbBrush : public TOrbAttribute {
    ORB_CLASS(TOrbBrush, TOrbAttribute)
public:
    static TOrbRoot *NewInstance(TOrbRoot *) { return new TOrbBrush; }
    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    void Realize() override;
    bool SameAs(const TOrbAttribute &other) const override;
    void Apply(IOrbCanvas *canvas, bool selected) override;
    TOrbAttribute *Clone() const override;
    void WriteToStream(TOrbStreamWriter &w) const override;
    void ReadFromStream(TOrbStreamReader &r) override;
    void Assign(const TOrbBrush &source);
    void Init(TColor colour, TOrbBrushStyle style);

    TColor BrushColor() const { return FColor; }
    TColor BrushBkColor() const { return FBkColor; }
    TOrbBrushStyle BrushStyle() const { return FStyle; }
    void SetBrushColor(TColor c);
    void SetBrushBkColor(TColor c);
    void SetBrushStyle(TOrbBrushStyle s);

private:
    void Changed();
    TColor FColor = 0;
    TOrbBrushStyle FStyle = bsSolid;
    // Seen only behind patterns; equal to FColor it means transparent.
    TColor FBkColor = 0;
};

class TOrbFont : public TOrbAttribute {
    ORB_CLASS(TOrbFont, TOrbAttribute)
public:
    static TOrbRoot *NewInstance(TOrbRoot *) { return new TOrbFont; }
    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    void Realize() override;
    bool SameAs(const TOrbAttribute &other) const override;
    void Apply(IOrbCanvas *canvas, bool selected) override;
    TOrbAttribute *Clone() const override;
    void WriteToStream(TOrbStreamWriter &w) const override;
    void ReadFromStream(TOrbStreamReader &r) override;
    void Assign(const TOrbFont &source);
    void Init(const QString &name, TColor colour, int32_t size, TOrbUnitTypes unit, int32_t angle, uint8_t style);

    int32_t FontAngle() const { return FAngle; }
    TColor FontColor() const { return FColor; }
    QString FontName() const { return FName; }
    int32_t FontSize() const { return FSize; }
    uint8_t FontStyle() const { return FStyle; }
    TOrbUnitTypes FontUnit() const { return FUnit; }
    void SetFontAngle(int32_t a);
    void SetFontColor(TColor c);
    void SetFontName(const QString &n);
    void SetFontSize(int32_t s);
    void SetFontStyle(uint8_t s);
    void SetFontUnit(TOrbUnitTypes u);

private:
    // Releasing without rebuilding lets several settings change for the price of one new font.
    void Changed() { ReleaseHandle(TOrbStockObject::SystemFont); }
    int32_t FAltitude = 0;
    // A new font measures in degrees, so its height follows the zoom, while a new pen measures in
    // pixels.
    TOrbUnitTypes FUnit = TOrbUnitTypes::Degree;
    TColor FColor = 0;
    // Kept in FUnit and turned into pixels by Realize, which applies the canvas's height limits
    // without changing this value.
    int32_t FSize = 0;
    int32_t FAngle = 0;
    uint8_t FStyle = 0;
    QString FName;
};

void RegisterAttributeClasses();
