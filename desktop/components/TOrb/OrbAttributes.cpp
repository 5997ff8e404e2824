// Pens, brushes and fonts of the globe: settings in any unit of measure, realised as canvas tools
// when first applied, with the 8 x 8 brush patterns and their stream and environment records.
#include "OrbAttributes.h"
#include "OrbConsts.h"

#include "OrbXML.h"

#include <QDebug>
#include <limits>

namespace {

// Pattern brushes 8 to 59, rows top first, highest bit leftmost; 0 is drawn in the brush colour.
const uint64_t kPatterns[52] = {
    0x7FFFF7FF7FFFF7FF, 0x00FFFFFFFFFFFFFF, 0x0000FFFFFFFFFFFF, 0x00FFFFFF00FFFFFF, 0x0000FFFF0000FFFF,
    0x00FF00FF00FF00FF, 0x7F7F7F7F7F7F7F7F, 0x3F3F3F3F3F3F3F3F, 0x7777777777777777, 0x3333333333333333,
    0x5555555555555555, 0xFEFDFBF7EFDFBF7F, 0xFCF9F3E7CF9F3F7E, 0xEEDDBB77EEDDBB77, 0xCC993366CC993366,
    0x1122448811224488, 0x7FBFDFEFF7FBFDFE, 0x3F9FCFE7F3F9FC7E, 0x77BBDDEE77BBDDEE, 0x3399CC663399CC66,
    0x8844221188442211, 0x007F7F7F7F7F7F7F, 0x00003F3F3F3F3F3F, 0x0077777700777777, 0x0000333300003333,
    0x0055005500550055, 0x7DBBD7EFD7BB7DFE, 0x3C99C3E7C3993C7E, 0x55BB55EE55BB55EE, 0x3333CCCC3333CCCC,
    0x4ECFFCE4273FF372, 0x7FEFFDDFFEF7BFFB, 0x55FF55FF55FF55FF, 0x7FBFDFFFFDFBF7FF, 0x7FFFFFFFF7FFFFFF,
    0x7FFFFFFFFFFFFFFF, 0x7DBBC6BB7DFEFEFE, 0x078BDDB870E8DD8E, 0xAA5FBFBFAAF5FBFB, 0xDFAF77777777FAFD,
    0x40FF40404F4F4F4F, 0x007F7F7F00F7F7F7, 0x55FF7FFF77FF7FFF, 0xF7E3DD3E7FFEFDFB, 0x77EBDDBE77FF55FF,
    0xBF5FFFFFFBF5FFFF, 0xFC7BB7CFF3FDFEFE, 0x7F7FBEC1F7F7EB1C, 0xEFDFAB5500FDFBF7, 0x8876707088670707,
    0xFFF7EBD5AAD5EBF7, 0xD7EBDDB663C66DBB,
};
// Style number of table entry 0, so style 20 reads entry 12 and style 59 the last one, entry 51.
constexpr int kFirstPattern = 8;

// Colours hold red in the lowest byte and blue in the third, which is why clRed is 0x0000FF. Both
// conversions below search this table before they turn to numbers.
const struct { TColor colour; const char *name; } kColourNames[] = {
    {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"},  {0x800080, "clPurple"}, {0x808000, "clTeal"},  {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"},   {0x00FF00, "clLime"},  {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},  {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
};

TOrbUnitTypes ReadUnit(TOrbStreamReader &r)
{
    const uint8_t u = r.ReadByte();
    // The byte is checked before the cast because the enum would take any value; OrbUnitCount
    // itself is already refused.
    if (u >= OrbUnitCount)
        throw EOrbException(OrbText::InvalidStreamUnit().arg(u));
    return TOrbUnitTypes(u);
}

// The record keeps 16 bits of a 32-bit value: refuse what does not fit instead of wrapping.
int16_t Fit16(int32_t v, const char *what)
{
    // 40000 is written as 32767 and -40000 as -32768, where a plain cast would turn 40000 into
    // -25536. Only the record is limited; the font keeps its full value.
    if (v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max())
        return int16_t(v);
    const int16_t clamped = v < 0 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int16_t>::max();
    qWarning("TOrbFont: %s %d does not fit the stream record; written as %d", what, v, int(clamped));
    return clamped;
}

// The default is handed over as text and comes back through the same parser as a stored value, so
// UnitsToStr and StrToUnits must stay inverses of each other.
TOrbUnitTypes UnitAttribute(const OrbXML_Element *e, TOrbUnitTypes def)
{
    return StrToUnits(OrbXML_Element::GetAttribute(e, QStringLiteral("Unit"), UnitsToStr(def)));
}

// Works like UnitAttribute, with the default passed as text. Text that is neither a known name nor
// a number makes OrbStringToColor throw, and the exception passes on through LoadEnvironment.
TColor ColorAttribute(const OrbXML_Element *e, const char *name, TColor def)
{
    return OrbStringToColor(OrbXML_Element::GetAttribute(e, QLatin1String(name), OrbColorToString(def)));
}

} // namespace

bool OrbBrushPattern(int style, uint8_t rows[8])
{
    // Styles outside 8 to 59 leave rows untouched, so callers must test the result before using
    // it.
    if (style < kFirstPattern || style >= kFirstPattern + 52)
        return false;
    // Row 0 is the top byte of the entry (shift 56) and row 7 the lowest (shift 0).
    const uint64_t bits = kPatterns[style - kFirstPattern];
    for (int i = 0; i < 8; ++i)
        rows[i] = uint8_t(bits >> (56 - 8 * i));
    return true;
}

QImage OrbBrushPatternImage(int style)
{
    uint8_t rows[8];
    // A style without a pattern gives a null image, which TOrbBrush::Realize tests for.
    if (!OrbBrushPattern(style, rows))
        return {};
    QImage img(8, 8, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Pixel x takes bit 7 - x, so the highest bit lands at the left edge. The value set is an
    // index into the colour table, not a colour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, (rows[y] >> (7 - x)) & 1);
    return img;
}

QString OrbColorToString(TColor c)
{
    // Only an exact match gets a name; other values become $ and eight hex digits, so 0x0080FF
    // gives $000080FF. OrbStringToColor reads both forms back.
    for (const auto &n : kColourNames)
        if (n.colour == c)
            return QLatin1String(n.name);
    return QStringLiteral("$%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}

TColor OrbStringToColor(const QString &text)
{
    // Accepts a colour name in any case, $ with hex digits, or a decimal number: clred gives
    // 0x0000FF, and $000080FF and 33023 give the same colour. Empty text fails the number parse
    // and throws.
    const QString t = text.trimmed();
    for (const auto &n : kColourNames)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.colour;
    bool ok = false;
    const qlonglong v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    if (!ok)
        throw EOrbException(OrbText::InvalidColour().arg(text));
    return TColor(v);
}

// ---- common

TOrbAttribute::~TOrbAttribute() { ReleaseHandle(TOrbStockObject::Default); }

// Takes the tool off the canvas by selecting stock objects in its place, then deletes it, so the
// canvas is not left holding a deleted tool. Without a handle it does nothing, so repeated calls
// are harmless.
void TOrbAttribute::ReleaseHandle(TOrbStockObject stock)
{
    if (!FHandle || !FCanvas)
        return;
    // Default does not say which kind of tool is being released, so pen, brush and font are all
    // replaced.
    if (stock == TOrbStockObject::Default) {
        FCanvas->SelectStockObject(TOrbStockObject::BlackPen);
        FCanvas->SelectStockObject(TOrbStockObject::WhiteBrush);
        FCanvas->SelectStockObject(TOrbStockObject::SystemFont);
    } else {
        FCanvas->SelectStockObject(stock);
    }
    FCanvas->DeleteObject(FHandle);
    FHandle = 0;
}

// Makes sure a tool exists for this canvas before the derived Apply selects it. The canvas must
// not be null.
void TOrbAttribute::Apply(IOrbCanvas *canvas, bool)
{
    if (canvas != FCanvas) {
        // The old tool must go before FCanvas changes, because ReleaseHandle deletes it through
        // FCanvas.
        ReleaseHandle(TOrbStockObject::Default);
        FCanvas = canvas;
    }
    // A new generation number on the canvas makes tools from an earlier one stale.
    if (FHandle && canvas->ToolGeneration() != FGeneration)
        ReleaseHandle(TOrbStockObject::Default);
    // Realize may leave the handle at 0, for text too small or a style without a pattern. The next
    // Apply then tries again, and derived classes must test the handle after this call.
    if (!FHandle)
        Realize();
    FGeneration = canvas->ToolGeneration();
}

// ---- pen

void TOrbPen::Changed()
{
    // A pen not yet realised only stores the setting and waits for Apply; a realised one is
    // rebuilt at once.
    if (FHandle)
        Realize();
}

void TOrbPen::SetPenColor(TColor c) { FColor = c; Changed(); }
void TOrbPen::SetPenStyle(TPenStyle s) { FStyle = s; Changed(); }
void TOrbPen::SetPenWidth(int32_t w) { FWidth = w; Changed(); }
void TOrbPen::SetPenUnit(TOrbUnitTypes u) { FUnit = u; Changed(); }

// Sets the fields directly and drops the tool once, so the next Apply builds one pen; going
// through the setters would rebuild a realised pen four times.
void TOrbPen::Init(TColor colour, TPenStyle style, int32_t width, TOrbUnitTypes unit)
{
    FColor = colour;
    FStyle = style;
    FWidth = width;
    FUnit = unit;
    ReleaseHandle(TOrbStockObject::BlackPen);
}

void TOrbPen::Realize()
{
    ReleaseHandle(TOrbStockObject::BlackPen);
    if (!FCanvas)
        return;
    const int32_t width = FCanvas->SizeToPixels(FWidth, FUnit);
    // Remembers the altitude this width was computed for, so that Apply can tell when it is out of
    // date.
    FAltitude = FCanvas->Altitude();
    FHandle = FCanvas->CreatePen(FStyle, width, FCanvas->AdjustColor(FColor));
}

void TOrbPen::Apply(IOrbCanvas *canvas, bool selected)
{
    TOrbAttribute::Apply(canvas, selected);
    // A width in ground units grows and shrinks with the zoom.
    if (FUnit != TOrbUnitTypes::Pixel && canvas->Altitude() != FAltitude)
        Realize();
    // With no pen to select, the canvas keeps whatever was selected before.
    if (!FHandle)
        return;
    // A selected object is drawn with the canvas's own highlight pen; this pen stays realised for
    // later use.
    canvas->SelectObject(selected ? canvas->SelectedPen() : FHandle);
    canvas->SetBkModeTransparent(true);
}

bool TOrbPen::SameAs(const TOrbAttribute &other) const
{
    // The cast gives null for another kind of attribute, so the answer is then false. Only
    // settings are compared: equal pens may have different handles or canvases, and equal widths
    // in different units count as different.
    const auto *p = dynamic_cast<const TOrbPen *>(&other);
    return p && p->FColor == FColor && p->FStyle == FStyle && p->FWidth == FWidth && p->FUnit == FUnit;
}

// Copies settings only. The target keeps its own canvas, and the setters rebuild its tool if it
// has one.
void TOrbPen::Assign(const TOrbPen &s)
{
    SetPenColor(s.FColor);
    SetPenStyle(s.FStyle);
    SetPenWidth(s.FWidth);
    SetPenUnit(s.FUnit);
}

// The caller owns the copy, which has no canvas or handle until it is first applied.
TOrbAttribute *TOrbPen::Clone() const
{
    auto *p = new TOrbPen;
    p->Assign(*this);
    return p;
}

// Field order and sizes must match the newer branch of ReadFromStream, as the record carries no
// field names.
void TOrbPen::WriteToStream(TOrbStreamWriter &w) const
{
    w.WriteLongWord(FColor);
    w.WriteByte(uint8_t(FStyle));
    w.WriteInteger(FWidth);
    w.WriteByte(uint8_t(FUnit));
}

void TOrbPen::ReadFromStream(TOrbStreamReader &r)
{
    FColor = r.ReadLongWord();
    FStyle = TPenStyle(r.ReadByte());
    // Streams before 0x0400 hold the width as a single byte with no unit, so it is taken as
    // pixels.
    if (OrbStreamVersion >= 0x0400) {
        FWidth = r.ReadInteger();
        FUnit = ReadUnit(r);
    } else {
        FWidth = r.ReadByte();
        FUnit = TOrbUnitTypes::Pixel;
    }
    Changed();
}

// The new element is not kept here, so it passes to the caller. Colour and unit are stored as
// text, style and width as numbers.
OrbXML_Element *TOrbPen::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    e->AddAttribute(QStringLiteral("Color"), OrbColorToString(FColor));
    e->AddIntAttribute(QStringLiteral("Style"), int(FStyle));
    e->AddIntAttribute(QStringLiteral("Width"), FWidth);
    e->AddAttribute(QStringLiteral("Unit"), UnitsToStr(FUnit));
    return e;
}

void TOrbPen::LoadEnvironment(const OrbXML_Element *e)
{
    // Without an element the current settings stay. Otherwise each current value serves as the
    // default for its own attribute.
    if (!e)
        return;
    FColor = ColorAttribute(e, "Color", FColor);
    FStyle = TPenStyle(OrbXML_Element::GetIntAttribute(e, QStringLiteral("Style"), int(FStyle)));
    FWidth = int32_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("Width"), FWidth));
    FUnit = UnitAttribute(e, FUnit);
}

// ---- brush

void TOrbBrush::Changed()
{
    if (FHandle)
        Realize();
}

void TOrbBrush::SetBrushColor(TColor c) { FColor = c; Changed(); }
void TOrbBrush::SetBrushBkColor(TColor c) { FBkColor = c; Changed(); }
void TOrbBrush::SetBrushStyle(TOrbBrushStyle s) { FStyle = s; Changed(); }

// Giving both colours the same value also makes the background transparent, because Apply reads
// equal colours that way.
void TOrbBrush::Init(TColor colour, TOrbBrushStyle style)
{
    FColor = FBkColor = colour;
    FStyle = style;
    ReleaseHandle(TOrbStockObject::Default);
}

void TOrbBrush::Realize()
{
    ReleaseHandle(TOrbStockObject::Default);
    if (!FCanvas)
        return;
    // Styles from 8 up become pattern brushes, made without a colour; Apply supplies the colours.
    // From 60 up there is no pattern, so the handle stays 0.
    if (FStyle > bsDiagCross) {
        const QImage pattern = OrbBrushPatternImage(FStyle);
        if (!pattern.isNull())
            FHandle = FCanvas->CreatePatternBrush(pattern);
        return;
    }
    // Hatch numbers start at 0 on the canvas side, so bsCross (6) is passed as 4. Solid and clear
    // brushes pass 0.
    const TOrbBrushKind kind = FStyle == bsSolid ? TOrbBrushKind::Solid : FStyle == bsClear ? TOrbBrushKind::Null : TOrbBrushKind::Hatched;
    FHandle = FCanvas->CreateBrush(kind, kind == TOrbBrushKind::Hatched ? FStyle - bsHorizontal : 0, FCanvas->AdjustColor(FColor));
}

// Needs no altitude check, unlike pen and font, because a brush has no size in ground units.
void TOrbBrush::Apply(IOrbCanvas *canvas, bool selected)
{
    TOrbAttribute::Apply(canvas, selected);
    if (!FHandle)
        return;
    // The highlight brush replaces this one, and the background mode and colours of the canvas are
    // left as they were.
    if (selected) {
        canvas->SelectObject(canvas->SelectedBrush());
        return;
    }
    // Equal colours mean no background of its own: a pattern then paints its 0 bits and leaves the
    // rest see-through.
    if (FBkColor == FColor) {
        canvas->SetBkModeTransparent(true);
    } else {
        canvas->SetBkModeTransparent(false);
        canvas->SetBkColor(canvas->AdjustColor(FBkColor));
    }
    // Styles 0 to 7 end up transparent whatever was set just above, so FBkColor shows only behind
    // patterns.
    if (FStyle <= bsDiagCross)
        canvas->SetBkModeTransparent(true);
    else
        canvas->SetTextColor(canvas->AdjustColor(FColor)); // the colour of the pattern's 0 bits
    canvas->SelectObject(FHandle);
}

bool TOrbBrush::SameAs(const TOrbAttribute &other) const
{
    const auto *b = dynamic_cast<const TOrbBrush *>(&other);
    return b && b->FColor == FColor && b->FBkColor == FBkColor && b->FStyle == FStyle;
}

void TOrbBrush::Assign(const TOrbBrush &s)
{
    SetBrushColor(s.FColor);
    SetBrushBkColor(s.FBkColor);
    SetBrushStyle(s.FStyle);
}

TOrbAttribute *TOrbBrush::Clone() const
{
    auto *b = new TOrbBrush;
    b->Assign(*this);
    return b;
}

// The background colour sits between colour and style; ReadFromStream expects it there from
// version 0x0405 on.
void TOrbBrush::WriteToStream(TOrbStreamWriter &w) const
{
    w.WriteLongWord(FColor);
    w.WriteLongWord(FBkColor);
    w.WriteByte(FStyle);
}

void TOrbBrush::ReadFromStream(TOrbStreamReader &r)
{
    FColor = r.ReadLongWord();
    // Older records have no background colour. Taking the brush colour gives them a transparent
    // background in Apply.
    FBkColor = OrbStreamVersion >= 0x0405 ? r.ReadLongWord() : FColor;
    FStyle = r.ReadByte();
    Changed();
}

OrbXML_Element *TOrbBrush::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    e->AddAttribute(QStringLiteral("Color"), OrbColorToString(FColor));
    e->AddAttribute(QStringLiteral("BkColor"), OrbColorToString(FBkColor));
    e->AddIntAttribute(QStringLiteral("Style"), FStyle);
    return e;
}

void TOrbBrush::LoadEnvironment(const OrbXML_Element *e)
{
    if (!e)
        return;
    FColor = ColorAttribute(e, "Color", FColor);
    FBkColor = ColorAttribute(e, "BkColor", FBkColor);
    FStyle = TOrbBrushStyle(OrbXML_Element::GetIntAttribute(e, QStringLiteral("Style"), FStyle));
}

// ---- font

void TOrbFont::SetFontAngle(int32_t a) { FAngle = a; Changed(); }
void TOrbFont::SetFontColor(TColor c) { FColor = c; Changed(); }
void TOrbFont::SetFontName(const QString &n) { FName = n; Changed(); }
void TOrbFont::SetFontSize(int32_t s) { FSize = s; Changed(); }
void TOrbFont::SetFontStyle(uint8_t s) { FStyle = s; Changed(); }
void TOrbFont::SetFontUnit(TOrbUnitTypes u) { FUnit = u; Changed(); }

// Like the setters, this only releases the old font; the new one is made at the next Apply.
void TOrbFont::Init(const QString &name, TColor colour, int32_t size, TOrbUnitTypes unit, int32_t angle, uint8_t style)
{
    FName = name;
    FColor = colour;
    FSize = size;
    FUnit = unit;
    FAngle = angle;
    FStyle = style;
    ReleaseHandle(TOrbStockObject::SystemFont);
}

void TOrbFont::Realize()
{
    ReleaseHandle(TOrbStockObject::SystemFont);
    if (!FCanvas)
        return;
    // Stored before the early return below, so that Apply does not call Realize a second time when
    // the text is too small.
    FAltitude = FCanvas->Altitude();
    int32_t h = FCanvas->UnitSizeToPixels(FSize, FUnit);
    // With a minimum of 5 and a maximum of 40, a height of 4 makes no font and 60 is cut to 40. A
    // maximum of 0 means no upper limit.
    if (h < FCanvas->MinTextHeight())
        return; // text that small is not drawn
    if (FCanvas->MaxTextHeight() > 0 && h > FCanvas->MaxTextHeight())
        h = FCanvas->MaxTextHeight();
    TOrbLogFont f;
    // As in a Windows LOGFONT, a negative height asks for the character height, not the cell
    // height.
    f.Height = -h;
    f.Escapement = FAngle;
    // 400 is the normal weight and 700 bold; a style of 5 gives bold and underlined.
    f.Weight = (FStyle & fsBold) ? 700 : 400;
    f.Italic = FStyle & fsItalic;
    f.Underline = FStyle & fsUnderline;
    f.StrikeOut = FStyle & fsStrikeOut;
    f.FaceName = FName;
    FHandle = FCanvas->CreateFont(f);
}

void TOrbFont::Apply(IOrbCanvas *canvas, bool selected)
{
    TOrbAttribute::Apply(canvas, selected);
    if (FUnit != TOrbUnitTypes::Pixel && canvas->Altitude() != FAltitude)
        Realize();
    // Text too small to draw leaves the canvas's font, colour and alignment unchanged.
    if (!FHandle)
        return;
    // Unlike pen and brush, a selected font keeps its own tool and changes only its colour.
    canvas->SelectObject(FHandle);
    canvas->SetTextAlign(0);
    canvas->SetTextColor(selected ? canvas->SelectedPenColor() : canvas->AdjustColor(FColor));
    canvas->SetBkModeTransparent(true);
}

bool TOrbFont::SameAs(const TOrbAttribute &other) const
{
    const auto *f = dynamic_cast<const TOrbFont *>(&other);
    // Face names are compared without regard to case, so Arial and ARIAL are the same font.
    return f && f->FName.compare(FName, Qt::CaseInsensitive) == 0 && f->FColor == FColor && f->FSize == FSize &&
           f->FAngle == FAngle && f->FStyle == FStyle && f->FUnit == FUnit;
}

// Each setter only releases the target's font, so the copy costs at most one rebuild, at the next
// Apply.
void TOrbFont::Assign(const TOrbFont &s)
{
    SetFontName(s.FName);
    SetFontColor(s.FColor);
    SetFontStyle(s.FStyle);
    SetFontUnit(s.FUnit);
    SetFontSize(s.FSize);
    SetFontAngle(s.FAngle);
}

TOrbAttribute *TOrbFont::Clone() const
{
    auto *f = new TOrbFont;
    f->Assign(*this);
    return f;
}

// Size and angle have 16 bits in the record, so larger values are limited by Fit16.
void TOrbFont::WriteToStream(TOrbStreamWriter &w) const
{
    w.WriteLongWord(FColor);
    w.WriteByte(uint8_t(FUnit));
    w.WriteSmallInt(Fit16(FSize, "size"));
    w.WriteSmallInt(Fit16(FAngle, "angle"));
    w.WriteByte(FStyle);
    w.WriteShortString(FName);
}

void TOrbFont::ReadFromStream(TOrbStreamReader &r)
{
    FColor = r.ReadLongWord();
    FUnit = ReadUnit(r);
    const int16_t size = r.ReadSmallInt(), angle = r.ReadSmallInt();
    FStyle = r.ReadByte();
    const QString name = r.ReadShortString();
    // These setters also drop the old font, which covers the colour, unit and style assigned
    // directly above.
    SetFontSize(size);
    SetFontAngle(angle);
    SetFontName(name);
}

OrbXML_Element *TOrbFont::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    e->AddAttribute(QStringLiteral("Name"), FName);
    e->AddAttribute(QStringLiteral("Color"), OrbColorToString(FColor));
    e->AddIntAttribute(QStringLiteral("Style"), FStyle);
    e->AddIntAttribute(QStringLiteral("Size"), FSize);
    e->AddIntAttribute(QStringLiteral("Angle"), FAngle);
    e->AddAttribute(QStringLiteral("Unit"), UnitsToStr(FUnit));
    return e;
}

void TOrbFont::LoadEnvironment(const OrbXML_Element *e)
{
    // A null element changes nothing; otherwise the font's present values are the defaults.
    if (!e)
        return;
    using X = OrbXML_Element;
    FName = X::GetAttribute(e, QStringLiteral("Name"), FName);
    FColor = ColorAttribute(e, "Color", FColor);
    FStyle = uint8_t(X::GetIntAttribute(e, QStringLiteral("Style"), FStyle));
    FSize = int32_t(X::GetIntAttribute(e, QStringLiteral("Size"), FSize));
    FAngle = int32_t(X::GetIntAttribute(e, QStringLiteral("Angle"), FAngle));
    FUnit = UnitAttribute(e, FUnit);
}

void RegisterAttributeClasses()
{
    // TOrbAttribute is not listed because it is abstract and cannot be created.
    RegisterOrbClasses<TOrbPen, TOrbBrush, TOrbFont>();
}
