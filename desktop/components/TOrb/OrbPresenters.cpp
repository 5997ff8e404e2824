// Presenters and presenter stores: point marks, poly outlines and fills, their stream
// records and environment elements, and the lookup by ID with the global fallback.

#include "OrbPresenters.h"
#include "OrbCanvas.h"
#include "OrbConsts.h"
#include "OrbLayers.h"
#include "OrbProjections.h"
#include "OrbXML.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// Hands the named child element to a drawing tool. When the child is missing the tool gets
// nullptr, which by the contract of LoadEnvironment loads nothing, so its present settings remain.
void LoadChild(TOrbENVPersistent &tool, const OrbXML_Element *e, const char *name)
{
    tool.LoadEnvironment(OrbXML_Element::FindElement(e, QLatin1String(name), 0));
}

// The relative name of a file under the data directory; another drive keeps its full name.
QString RelativeToData(TOrbBase *globe, const QString &name)
{
    const QString dir = globe->DataDirectory();
    if (name.isEmpty() || dir.isEmpty())
        return name;
    // Both paths are made absolute before they are compared. With the data directory /data, the
    // file /data/img/a.png becomes img/a.png and /pics/a.png becomes ../pics/a.png.
    const QString full = QFileInfo(name).absoluteFilePath();
    const QString rel = QDir(QFileInfo(dir).absoluteFilePath()).relativeFilePath(full);
    return QDir::isAbsolutePath(rel) ? full : rel;
}

} // namespace

// ---- TOrbPresenter

TOrbPresenter::TOrbPresenter(TOrbBase *globe, int32_t presenterID) : PresenterID(presenterID), FGlobe(globe)
{
    // Must come before the call of Canvas(), which dereferences the globe.
    if (!globe)
        throw EOrbException(OrbText::PresenterNilGlobe());
    // During construction the virtual call stops at this class and does not reach the derived one.
    // Derived constructors therefore set their own Name afterwards; TPolylinePresenter sets none
    // and keeps the one from TPolyPresenter.
    Name = ClassName();
    // The title font starts as the canvas text font, or as a fixed default while the globe has no
    // suitable canvas.
    if (TOrbCanvas *c = Canvas())
        FTitleFont.Assign(c->TextFont());
    else
        FTitleFont.Init(QStringLiteral("Arial"), 0, 9, TOrbUnitTypes::Pixel, 0, 0);
}

TOrbPresenter::~TOrbPresenter() = default;

// Gives nullptr when the globe has no canvas or one of another type, so callers check the result
// before drawing or measuring.
TOrbCanvas *TOrbPresenter::Canvas() const { return dynamic_cast<TOrbCanvas *>(FGlobe->Canvas()); }

void TOrbPresenter::Assign(const TOrbPresenter &source)
{
    PresenterID = source.PresenterID;
    TitleAlignment = source.TitleAlignment;
    TitleOffset = source.TitleOffset;
    FTitleFont.Assign(source.FTitleFont);
    Name = source.Name;
    Hidden = source.Hidden;
}

// Creates the copy through the registry by class name, so it has the same runtime class as the
// source only if that class is registered. The virtual Assign then copies the fields of the
// derived class too. The caller owns the result, which may belong to another globe.
TOrbPresenter *TOrbPresenter::Clone(TOrbBase *globe) const
{
    TOrbPresenter *p = OrbCreatePresenter(ClassName(), globe);
    p->PresenterID = PresenterID;
    p->Assign(*this);
    return p;
}

// By default the object decides by its own geometry; TPointPresenter replaces this with a test
// against the size of the mark.
bool TOrbPresenter::HitTest(const TOrbPoint &p, int32_t tolerance, TOrbObject *obj)
{
    return obj && obj->HitTest(p, tolerance);
}

// The order of the writes is the record format and has to match ReadFromStream step by step.
// Hidden is not part of the record and is kept only in environment elements.
void TOrbPresenter::WriteToStream(TOrbStreamWriter &w)
{
    w.WriteInteger(PresenterID);
    w.WriteInteger(TitleOffset);
    w.WriteShortString(Name);
    w.WriteByte(uint8_t(TitleAlignment));
    FTitleFont.WriteToStream(w);
}

void TOrbPresenter::ReadFromStream(TOrbStreamReader &r)
{
    PresenterID = r.ReadInteger();
    // The width of the offset depends on the stream version. Versions above 0x03FF, such as the
    // current 1029, hold an integer; 0x0301 to 0x03FF hold one byte; older records have no offset,
    // so nothing may be read or the fields after it would shift.
    if (OrbStreamVersion > 0x03FF)
        TitleOffset = r.ReadInteger();
    else if (OrbStreamVersion > 0x0300)
        TitleOffset = r.ReadByte();
    else
        TitleOffset = 0;
    Name = r.ReadShortString();
    const uint8_t align = r.ReadByte();
    // A byte beyond the last alignment becomes taNone instead of an enum value without a name.
    TitleAlignment = align <= uint8_t(TTitleAlignment::taBottomRight) ? TTitleAlignment(align) : TTitleAlignment::taNone;
    FTitleFont.ReadFromStream(r);
}

// Derived classes call this first and add their own attributes to the element returned, which the
// caller owns. The Class attribute is what TOrbPresenterStore::LoadEnvironment reads to create the
// right class.
OrbXML_Element *TOrbPresenter::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    e->AddAttribute(QStringLiteral("Class"), ClassName());
    e->AddAttribute(QStringLiteral("Name"), Name);
    e->AddIntAttribute(QStringLiteral("PresenterID"), PresenterID);
    e->AddIntAttribute(QStringLiteral("Alignment"), int(TitleAlignment));
    e->AddIntAttribute(QStringLiteral("Offset"), TitleOffset);
    e->AddBoolAttribute(QStringLiteral("Hidden"), Hidden);
    e->AddElement(QStringLiteral("TitleFont"), FTitleFont.SaveEnvironment());
    return e;
}

// The present values serve as defaults, so an attribute missing from the element leaves its field
// unchanged.
void TOrbPresenter::LoadEnvironment(const OrbXML_Element *e)
{
    if (!e)
        return;
    Name = OrbXML_Element::GetAttribute(e, QStringLiteral("Name"), Name);
    PresenterID = int32_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("PresenterID"), PresenterID));
    // Checked as a 64-bit number before the cast; a value out of range, such as -1, keeps the
    // present alignment.
    const int64_t align = OrbXML_Element::GetIntAttribute(e, QStringLiteral("Alignment"), int(TitleAlignment));
    if (align >= 0 && align <= int(TTitleAlignment::taBottomRight))
        TitleAlignment = TTitleAlignment(align);
    TitleOffset = int32_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("Offset"), TitleOffset));
    Hidden = OrbXML_Element::GetBoolAttribute(e, QStringLiteral("Hidden"), Hidden);
    LoadChild(FTitleFont, e, "TitleFont");
}

// ---- TPointPresenter

TPointPresenter::TPointPresenter(TOrbBase *globe, int32_t presenterID) : TOrbPresenter(globe, presenterID)
{
    Name = OrbText::NamePointPresenter();
    FPen.Init(0, TPenStyle::psSolid, 1, TOrbUnitTypes::Pixel);
    FBrush.Init(0xFFFFFF, bsSolid);
    FFont.Init(QStringLiteral("WingDings"), 0, 9, TOrbUnitTypes::Pixel, 0, 0);
}

TOrbRoot *TPointPresenter::NewInstance(TOrbRoot *owner) { return new TPointPresenter(static_cast<TOrbBase *>(owner), 0); }

// Only the font symbol type passes the unit on to the font, as the other marks are sized from
// FUnit and FSize. The type has to be set before the unit and size for the font to follow, because
// setting an equal value again returns early.
void TPointPresenter::SetPointUnit(TOrbUnitTypes u)
{
    if (u == FUnit)
        return;
    FUnit = u;
    if (PointType == TPointPresenterType::ppFontSymbol)
        FFont.SetFontUnit(u);
}

void TPointPresenter::SetPointSize(int32_t s)
{
    if (s < 0) {
        // A negative size would be read back as the marker of a maximum that is not there.
        qWarning("TPointPresenter: negative point size %d taken as 0", s);
        s = 0;
    }
    if (s == FSize)
        return;
    FSize = s;
    if (PointType == TPointPresenterType::ppFontSymbol)
        FFont.SetFontSize(s);
}

// The image is borrowed: the presenter keeps only the pointer, so the caller must keep the image
// alive while it is in use. Any picture loaded by name is freed, and the name is cleared so that
// it no longer describes the image shown.
void TPointPresenter::SetImage(const QImage *image)
{
    FOwnImage.reset();
    FImageName.clear();
    FImage = image;
}

// An empty name changes nothing. A name that the globe cannot resolve removes the picture, and a
// resolved file that does not load raises an exception.
void TPointPresenter::SetImageName(const QString &name)
{
    if (name.isEmpty())
        return;
    FImageName = FGlobe->ResolveFileName(name);
    if (FImageName.isEmpty()) {
        FOwnImage.reset();
        FImage = nullptr;
        return;
    }
    auto picture = std::make_unique<QImage>();
    if (!picture->load(FImageName))
        throw EOrbException(QStringLiteral("Cannot load picture %1").arg(FImageName));
    FOwnImage = std::move(picture);
    // FImage points into FOwnImage here, so the two have to change together.
    FImage = FOwnImage.get();
}

// A source of another class contributes only the fields common to all presenters.
void TPointPresenter::Assign(const TOrbPresenter &source)
{
    TOrbPresenter::Assign(source);
    const auto *s = dynamic_cast<const TPointPresenter *>(&source);
    if (!s)
        return;
    PointType = s->PointType;
    FUnit = s->FUnit;
    FSize = s->FSize;
    SymbolIndex = s->SymbolIndex;
    // Loads the picture again through this presenter's own globe, so the two presenters do not
    // share one image object.
    if (!s->FImageName.isEmpty())
        SetImageName(s->FImageName);
    FMaxSize = s->FMaxSize;
    FPen.Assign(s->FPen);
    FBrush.Assign(s->FBrush);
    FFont.Assign(s->FFont);
}

// Half the mark in device pixels. Without a canvas there is nothing to convert with, and the raw
// size is halved.
int32_t TPointPresenter::HalfSize() const
{
    const TOrbCanvas *c = Canvas();
    if (!c)
        return FSize / 2;
    int32_t size = c->SizeToPixels(FSize, FUnit);
    // The maximum is given in screen pixels and grows with the target resolution: 20 at 96 dpi
    // becomes 40 on a 192 dpi target. A maximum of 0 means no limit.
    if (FMaxSize > 0)
        size = std::min(size, OrbMulDiv(FMaxSize, c->TargetDpi(), c->ScreenDpi()));
    return size / 2;
}

// Tests a square around the object's centroid, in global units, and does not use the tolerance.
// Without a canvas the size cannot be converted, so there is no hit.
bool TPointPresenter::HitTest(const TOrbPoint &p, int32_t, TOrbObject *obj)
{
    const TOrbCanvas *c = Canvas();
    if (!obj || !c)
        return false;
    int32_t size = c->UnitsToOrb(FUnit, FSize);
    const Extended scale = c->GetProjection() ? c->GetProjection()->ScaleFactor() : 0;
    // The maximum in pixels is divided by the scale to get global units: 20 pixels at 0.01 pixels
    // per unit are 2000 units. The check of the scale also avoids dividing by zero.
    if (FMaxSize > 0 && scale > 0)
        size = std::min(size, OrbRound32(FMaxSize / scale));
    const int32_t h = size / 2;
    const TOrbPoint centre = obj->GetCentroid();
    return PointInOrbRect(p, MakeOrbRect(centre.Longitude - h, centre.Latitude - h, 2 * h, 2 * h));
}

// Draws one mark with the pen and brush that RenderObject has already applied; only the font
// symbol applies its own tool. A point that does not project to the screen is skipped.
void TPointPresenter::DrawMark(const TOrbPoint &at, bool selected)
{
    TOrbCanvas *c = Canvas();
    QPoint s;
    if (!c || !c->GetProjection()->PointToScreen(at, s))
        return;
    const int32_t h = HalfSize(), x = s.x(), y = s.y();
    // Puts the corners into the screen point buffer from index 0 and draws that many as a closed
    // shape.
    auto polygon = [c](std::initializer_list<QPoint> points) {
        int i = 0;
        for (const QPoint &q : points)
            ScreenPointAt(i++) = q;
        c->DrawPoints(i, osClosed, 0);
    };
    switch (PointType) {
    case TPointPresenterType::ppNone: break;
    case TPointPresenterType::ppDot: c->SetPixel(x, y, FPen.PenColor()); break;
    case TPointPresenterType::ppCircle: c->Ellipse(QRect(x - h, y - h, 2 * h, 2 * h)); break;
    case TPointPresenterType::ppSquare: c->Rectangle(QRect(x - h, y - h, 2 * h, 2 * h)); break;
    case TPointPresenterType::ppDiamond: polygon({{x, y - h}, {x + h, y}, {x, y + h}, {x - h, y}}); break;
    case TPointPresenterType::ppTriangleUp: polygon({{x + h, y + h}, {x, y - h}, {x - h, y + h}}); break;
    case TPointPresenterType::ppTriangleDown: polygon({{x - h, y - h}, {x, y + h}, {x + h, y - h}}); break;
    case TPointPresenterType::ppTriangleLeft: polygon({{x + h, y + h}, {x - h, y}, {x + h, y - h}}); break;
    case TPointPresenterType::ppTriangleRight: polygon({{x - h, y - h}, {x + h, y}, {x - h, y + h}}); break;
    case TPointPresenterType::ppImage:
        if (FImage && FImage->width() > 0) {
            // Keeps the proportions of the picture, with the mark size as its width. With h = 8,
            // an image of 40 by 20 gives hh = 20 * 8 / 40 = 4 and is drawn 16 by 8. The width was
            // checked above because it is the divisor.
            const int32_t hh = OrbRound32(Extended(FImage->height()) * h / FImage->width());
            c->StretchDraw(QRect(x - h, y - hh, 2 * h, 2 * hh), *FImage);
        }
        break;
    case TPointPresenterType::ppFontSymbol: {
        FFont.Apply(c, selected);
        c->SetTextAlign(0);
        // The index is a signed 16-bit value, so it passes through uint16_t to reach the upper
        // half of the character codes: -1 stands for 65535.
        const QString symbol{QChar(char16_t(uint16_t(SymbolIndex)))};
        const QSize size = c->TextExtent(symbol);
        const int hx = size.width() / 2, hy = size.height() / 2;
        // The vector from the text origin to the middle of the symbol is turned by the font angle
        // and subtracted, which keeps the middle on the point. At angle 0 a symbol of 12 by 10
        // starts at x - 6, y - 5.
        const Extended a = OrbPi / 180 * -(FFont.FontAngle() / 10);
        c->TextOut(x - OrbTrunc32(hx * std::cos(a) - hy * std::sin(a)), y - OrbTrunc32(hx * std::sin(a) + hy * std::cos(a)), symbol);
        break;
    }
    }
}

// Draws a mark at each point of every chain. An object without points gets a single mark at its
// centroid.
void TPointPresenter::RenderObject(TOrbObject *obj, uint16_t state)
{
    TOrbCanvas *c = Canvas();
    auto *geo = dynamic_cast<TGeoDataObject *>(obj);
    if (!c || !geo)
        return;
    const bool selected = state & osSelected;
    FPen.Apply(c, selected);
    FBrush.Apply(c, selected);
    TChainStore &chains = geo->Chains();
    bool any = false;
    for (int32_t i = 0; i < chains.GetCount(); ++i) {
        // GetChain creates a missing chain, so the dereference is valid, and i stays below the
        // count, so the list does not grow.
        TPointStore &chain = *chains.GetChain(i);
        for (int32_t k = 0; k < chain.GetCount(); ++k) {
            DrawMark(chain.GetPoint(k), selected);
            any = true;
        }
    }
    if (!any)
        DrawMark(geo->GetCentroid(), selected);
}

void TPointPresenter::WriteToStream(TOrbStreamWriter &w)
{
    TOrbPresenter::WriteToStream(w);
    w.WriteByte(uint8_t(PointType));
    w.WriteByte(uint8_t(FUnit));
    // A maximum follows only a positive size, so that the reader sees its negative marker.
    if (FMaxSize > 0 && FSize > 0) {
        // The sign tells the reader whether a maximum follows: size 12 with maximum 40 is written
        // as -12, 40, and size 12 without a maximum as 12 alone.
        w.WriteInteger(-FSize);
        w.WriteInteger(FMaxSize);
    } else {
        w.WriteInteger(std::max(FSize, 0));
    }
    w.WriteSmallInt(SymbolIndex);
    w.WriteShortString(FImageName);
    FPen.WriteToStream(w);
    FBrush.WriteToStream(w);
    FFont.WriteToStream(w);
}

// Reads the fields in the order of WriteToStream. An unknown mark type becomes ppNone, while an
// unknown unit raises an exception. Unit and size go straight to the fields, as the font has its
// own record further on.
void TPointPresenter::ReadFromStream(TOrbStreamReader &r)
{
    TOrbPresenter::ReadFromStream(r);
    const uint8_t type = r.ReadByte();
    PointType = type <= uint8_t(TPointPresenterType::ppTriangleRight) ? TPointPresenterType(type) : TPointPresenterType::ppNone;
    const uint8_t unit = r.ReadByte();
    if (unit >= OrbUnitCount)
        throw EOrbException(OrbText::InvalidStreamUnit().arg(unit));
    FUnit = TOrbUnitTypes(unit);
    const int32_t size = r.ReadInteger();
    if (size < 0) {
        // Negating INT32_MIN would overflow, so it becomes the largest size instead.
        FSize = size == INT32_MIN ? INT32_MAX : -size;
        FMaxSize = r.ReadInteger();
    } else {
        FSize = size;
        FMaxSize = 0;
    }
    SymbolIndex = r.ReadSmallInt();
    const QString image = r.ReadShortString();
    FPen.ReadFromStream(r);
    FBrush.ReadFromStream(r);
    FFont.ReadFromStream(r);
    // The name is read in its place in the record, but the picture is loaded last. SetImageName
    // can throw, and by then the pen, brush and font have been read and the record is used up.
    if (!image.isEmpty())
        SetImageName(image);
}

OrbXML_Element *TPointPresenter::SaveEnvironment()
{
    OrbXML_Element *e = TOrbPresenter::SaveEnvironment();
    e->AddIntAttribute(QStringLiteral("Type"), int(PointType));
    e->AddAttribute(QStringLiteral("Unit"), UnitsToStr(FUnit));
    e->AddIntAttribute(QStringLiteral("Size"), FSize);
    e->AddIntAttribute(QStringLiteral("MaxSize"), FMaxSize);
    e->AddIntAttribute(QStringLiteral("SymbolIndex"), SymbolIndex);
    // Stored relative to the data directory, so the environment file still finds its pictures when
    // both move together.
    e->AddAttribute(QStringLiteral("ImageName"), RelativeToData(FGlobe, FImageName));
    e->AddElement(QStringLiteral("Pen"), FPen.SaveEnvironment());
    e->AddElement(QStringLiteral("Brush"), FBrush.SaveEnvironment());
    e->AddElement(QStringLiteral("Font"), FFont.SaveEnvironment());
    return e;
}

void TPointPresenter::LoadEnvironment(const OrbXML_Element *e)
{
    if (!e)
        return;
    TOrbPresenter::LoadEnvironment(e);
    const int64_t type = OrbXML_Element::GetIntAttribute(e, QStringLiteral("Type"), int(PointType));
    if (type >= 0 && type <= int(TPointPresenterType::ppTriangleRight))
        PointType = TPointPresenterType(type);
    FUnit = StrToUnits(OrbXML_Element::GetAttribute(e, QStringLiteral("Unit"), UnitsToStr(FUnit)));
    // Type and unit are set before this call. The setter turns a negative size into 0 and passes
    // the size to the font of a font symbol; a Font child is loaded later and so has the last
    // word.
    SetPointSize(int32_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("Size"), FSize)));
    FMaxSize = int32_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("MaxSize"), FMaxSize));
    SymbolIndex = int16_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("SymbolIndex"), SymbolIndex));
    // Without the attribute the present name is resolved and loaded again; an empty one leaves the
    // picture as it is.
    SetImageName(OrbXML_Element::GetAttribute(e, QStringLiteral("ImageName"), FImageName));
    LoadChild(FPen, e, "Pen");
    LoadChild(FBrush, e, "Brush");
    LoadChild(FFont, e, "Font");
}

// Returns the ID of the first point presenter that agrees in everything given. A null tool matches
// any, while type, unit, size and image name must be equal. The image name is compared with the
// resolved one. A result of 0 means none, since Add replaces an ID of 0.
int32_t TPointPresenter::FindMatching(const TOrbPresenterStore &store, const TOrbPen *pen, const TOrbBrush *brush,
                                      const TOrbFont *pointFont, const TOrbFont *titleFont, TPointPresenterType type,
                                      TOrbUnitTypes unit, int32_t size, const QString &imageName)
{
    for (int i = 0; i < store.Count(); ++i) {
        auto *p = dynamic_cast<TPointPresenter *>(store.GetPresenter(i));
        if (!p)
            continue;
        if ((pen && !p->FPen.SameAs(*pen)) || (brush && !p->FBrush.SameAs(*brush)) ||
            (pointFont && !p->FFont.SameAs(*pointFont)) || (titleFont && !p->FTitleFont.SameAs(*titleFont)))
            continue;
        if (p->PointType == type && p->FUnit == unit && p->FSize == size && p->FImageName == imageName)
            return p->PresenterID;
    }
    return 0;
}

// ---- poly presenters

TPolyPresenter::TPolyPresenter(TOrbBase *globe, int32_t presenterID) : TOrbPresenter(globe, presenterID)
{
    Name = OrbText::NamePolyPresenter();
    FPen.Init(0, TPenStyle::psSolid, 1, TOrbUnitTypes::Pixel);
    FBrush.Init(0xFFFFFF, bsSolid);
}

TOrbRoot *TPolyPresenter::NewInstance(TOrbRoot *owner) { return new TPolyPresenter(static_cast<TOrbBase *>(owner), 0); }

void TPolyPresenter::Assign(const TOrbPresenter &source)
{
    TOrbPresenter::Assign(source);
    if (const auto *s = dynamic_cast<const TPolyPresenter *>(&source)) {
        FPen.Assign(s->FPen);
        FBrush.Assign(s->FBrush);
    }
}

// Shared by the poly classes, which differ only in how they set osClosed before calling it. A null
// object or one without chains of its own draws nothing.
void TPolyPresenter::Draw(TOrbObject *obj, uint16_t state)
{
    TOrbCanvas *c = Canvas();
    auto *geo = dynamic_cast<TGeoDataObject *>(obj);
    if (!c || !geo)
        return;
    const bool selected = state & osSelected;
    FPen.Apply(c, selected);
    // An open line has no inside, so the brush is applied only for closed shapes.
    if (state & osClosed)
        FBrush.Apply(c, selected);
    const int margin = c->SizeToPixels(FPen.PenWidth(), FPen.PenUnit());
    c->RenderChainStore(geo->Chains(), state, margin);
}

// Takes open or closed from the object itself and overrides what the caller put in state.
// TPolygonPresenter and TPolylinePresenter force one of the two instead.
void TPolyPresenter::RenderObject(TOrbObject *obj, uint16_t state)
{
    Draw(obj, obj && obj->Closed() ? uint16_t(state | osClosed) : uint16_t(state & ~osClosed));
}

void TPolyPresenter::WriteToStream(TOrbStreamWriter &w)
{
    TOrbPresenter::WriteToStream(w);
    FPen.WriteToStream(w);
    // ReadFromStream asks the same question, so HasBrushRecord must answer alike on both sides or
    // the following record is read from the wrong place. Environment elements hold the brush in
    // either case.
    if (HasBrushRecord())
        FBrush.WriteToStream(w);
}

void TPolyPresenter::ReadFromStream(TOrbStreamReader &r)
{
    TOrbPresenter::ReadFromStream(r);
    FPen.ReadFromStream(r);
    if (HasBrushRecord())
        FBrush.ReadFromStream(r);
}

OrbXML_Element *TPolyPresenter::SaveEnvironment()
{
    OrbXML_Element *e = TOrbPresenter::SaveEnvironment();
    e->AddElement(QStringLiteral("Pen"), FPen.SaveEnvironment());
    e->AddElement(QStringLiteral("Brush"), FBrush.SaveEnvironment());
    return e;
}

void TPolyPresenter::LoadEnvironment(const OrbXML_Element *e)
{
    if (!e)
        return;
    TOrbPresenter::LoadEnvironment(e);
    LoadChild(FPen, e, "Pen");
    LoadChild(FBrush, e, "Brush");
}

// Returns the ID of the first match, or 0. A null tool matches any. An empty className accepts
// every poly class, derived ones included; otherwise the name must be equal, with case.
int32_t TPolyPresenter::FindMatching(const TOrbPresenterStore &store, const TOrbPen *pen, const TOrbFont *titleFont,
                                     const TOrbBrush *brush, const QString &className)
{
    for (int i = 0; i < store.Count(); ++i) {
        auto *p = dynamic_cast<TPolyPresenter *>(store.GetPresenter(i));
        if (!p || (!className.isEmpty() && p->ClassName() != className))
            continue;
        if ((pen && !p->FPen.SameAs(*pen)) || (brush && !p->FBrush.SameAs(*brush)) ||
            (titleFont && !p->FTitleFont.SameAs(*titleFont)))
            continue;
        return p->PresenterID;
    }
    return 0;
}

TPolygonPresenter::TPolygonPresenter(TOrbBase *globe, int32_t presenterID) : TPolyPresenter(globe, presenterID)
{
    Name = OrbText::NamePolygonPresenter();
}

TOrbRoot *TPolygonPresenter::NewInstance(TOrbRoot *owner) { return new TPolygonPresenter(static_cast<TOrbBase *>(owner), 0); }

void TPolygonPresenter::RenderObject(TOrbObject *obj, uint16_t state)
{
    // This changes the object and not just this drawing: a plain TPolyPresenter that draws it
    // later will find it closed.
    if (obj)
        obj->SetClosed(true);
    Draw(obj, uint16_t(state | osClosed));
}

TPolylinePresenter::TPolylinePresenter(TOrbBase *globe, int32_t presenterID) : TPolyPresenter(globe, presenterID) {}

TOrbRoot *TPolylinePresenter::NewInstance(TOrbRoot *owner) { return new TPolylinePresenter(static_cast<TOrbBase *>(owner), 0); }

void TPolylinePresenter::RenderObject(TOrbObject *obj, uint16_t state)
{
    // Marks the object itself as open, which outlasts this drawing.
    if (obj)
        obj->SetClosed(false);
    Draw(obj, uint16_t(state & ~osClosed));
}

// ---- TOrbPresenterStore

TOrbPresenterStore::TOrbPresenterStore(TOrbBase *globe) : FGlobe(globe)
{
    if (!globe)
        throw EOrbException(OrbText::PresenterStoreNilParent());
}

TOrbPresenterStore::~TOrbPresenterStore() = default;

// Takes ownership of the presenter unless its ID is already in the store. In that case the one
// held stays, its ID is returned, and the caller still owns the new one. The return value is the
// same either way, so callers use Contains to tell the cases apart.
int32_t TOrbPresenterStore::Add(TOrbPresenter *presenter)
{
    if (!presenter)
        return 0;
    if (presenter->PresenterID == 0) {
        // A new ID is one above the highest in use: with 3 and 7 in the store it is 8, and in an
        // empty store it is 1.
        int32_t top = 0;
        for (const auto &p : FItems)
            top = std::max(top, p->PresenterID);
        presenter->PresenterID = top + 1;
    } else if (FindByID(presenter->PresenterID, false)) {
        return presenter->PresenterID;
    }
    FItems.emplace_back(presenter);
    Modified = true;
    return presenter->PresenterID;
}

bool TOrbPresenterStore::Contains(const TOrbPresenter *presenter) const
{
    return std::any_of(FItems.begin(), FItems.end(), [presenter](const auto &p) { return p.get() == presenter; });
}

TOrbPresenter *TOrbPresenterStore::FindByID(int32_t id, bool global) const
{
    for (const auto &p : FItems)
        if (p->PresenterID == id)
            return p.get();
    if (global)
        if (TOrbLayerStore *store = FGlobe->LayerStore())
            if (&store->GlobalPresenters() != this)
                return store->GlobalPresenters().FindByID(id, false);
    return nullptr;
}

// Gives the presenter back without freeing it, so the caller owns it afterwards. One that is not
// in the store is ignored.
void TOrbPresenterStore::Remove(TOrbPresenter *presenter)
{
    const auto it = std::find_if(FItems.begin(), FItems.end(), [presenter](const auto &p) { return p.get() == presenter; });
    if (it == FItems.end())
        return;
    (void)it->release();
    FItems.erase(it);
    Modified = true;
}

// Frees all presenters, so pointers got from FindByID are invalid afterwards.
void TOrbPresenterStore::Clear()
{
    FItems.clear();
    Modified = false;
}

void TOrbPresenterStore::Assign(const TOrbPresenterStore &source)
{
    // Without this check Clear would free the presenters that are about to be copied.
    if (&source == this)
        return;
    Clear();
    for (const auto &p : source.FItems)
        Assign(*p);
}

void TOrbPresenterStore::Assign(const TOrbPresenter &source)
{
    // The copy is held here until the store has it. When its ID is already taken, Add leaves it
    // out, Contains is false and the copy is freed at the end.
    std::unique_ptr<TOrbPresenter> copy(source.Clone(FGlobe));
    Add(copy.get());
    if (Contains(copy.get()))
        (void)copy.release();
}

OrbXML_Element *TOrbPresenterStore::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    for (const auto &p : FItems)
        e->AddElement(QStringLiteral("Presenter"), p->SaveEnvironment());
    return e;
}

// Replaces the whole content. Unlike the presenters, which keep their values when the element is
// missing, the store is emptied first and then stays empty.
void TOrbPresenterStore::LoadEnvironment(const OrbXML_Element *e)
{
    Clear();
    if (!e)
        return;
    for (int n = 0;; ++n) {
        const OrbXML_Element *child = OrbXML_Element::FindElement(e, QStringLiteral("Presenter"), n);
        if (!child)
            break;
        // The class has to be known before the child can load itself. An unknown one raises an
        // exception that ends the loading, with the presenters read so far still in the store.
        std::unique_ptr<TOrbPresenter> p(OrbCreatePresenter(OrbXML_Element::GetAttribute(child, QStringLiteral("Class"), QString()), FGlobe));
        p->LoadEnvironment(child);
        Add(p.get());
        // A child whose ID repeats an earlier one is not taken by Add and is freed here, so the
        // first one wins.
        if (Contains(p.get()))
            (void)p.release();
    }
}

TOrbPresenter *OrbCreatePresenter(const QString &className, TOrbBase *globe)
{
    const TOrbClassInfo &info = FindOrbClass(className);
    // The globe goes in as a plain TOrbRoot, and the NewInstance methods cast it back to TOrbBase
    // without a check, so the owner must really be a globe.
    TOrbRoot *made = info.Create(globe);
    auto *p = dynamic_cast<TOrbPresenter *>(made);
    // The registry also holds classes that are not presenters. Such an instance is freed and
    // reported with the same error as an unknown name.
    if (!p) {
        delete made;
        throw EOrbException(OrbText::ClassNotFound().arg(className));
    }
    return p;
}

// Only registered classes can be created by name, and both Clone and the loading of a store depend
// on that. A new presenter class has to be registered and needs a static NewInstance.
void RegisterPresenterClasses()
{
    RegisterOrbClasses<TPointPresenter, TPolyPresenter, TPolygonPresenter, TPolylinePresenter>();
}
