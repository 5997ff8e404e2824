// The MIF/MID reader: the header, the scan that indexes one object per kind line (and one
// attribute row per object of any kind), objects made from their lines, style clauses turned
// into presenters, and the cache tail checked against both files before it is believed.

#include "OrbMIFMapper.h"
#include "OrbConsts.h"
#include "OrbDBFReader.h"
#include "OrbMMStream.h"
#include "OrbMetaData.h"
#include "OrbPresenters.h"
#include "OrbStreams.h"
#include "OrbTextReader.h"
#include "OrbXML.h"
#include "winpath.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Reads a MIF text file together with the MID rows beside it, in two phases. Opening parses the
// header, then either accepts the cached index or scans the file and records where each shown
// object's line and row begin; ReadObject later seeks to those two positions and parses that one
// object. Scan, parsers and cache check share the current line, its word offsets and both file
// positions, so each moves the place where another would go on. The object parsers leave the first
// line they did not use as the current one. Style clauses overwrite shared working pens, brushes
// and fonts, from which presenters are found or made.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The kinds this reader shows, and the others, which still own an attribute row each.
bool IsShownKind(const QByteArray &k)
{
    // Compared in lower case, as Keyword delivers it. Each kind listed here needs a branch in
    // ReadObject, or the scan would index objects that come back as null.
    return k == "point" || k == "region" || k == "line" || k == "pline" || k == "text";
}

bool IsOtherKind(const QByteArray &k)
{
    // A kind left out of both lists would be passed over without taking its MID row, and the
    // titles of all later objects would shift by one.
    return k == "none" || k == "arc" || k == "rect" || k == "roundrect" || k == "ellipse" || k == "multipoint" || k == "collection";
}

int32_t StrictInt(const QByteArray &text)
{
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok, 10);
    // A missing word arrives here as empty text, so absent numbers end in this exception just as
    // malformed or out-of-range ones do.
    if (!ok)
        throw EOrbException(OrbText::InvalidInteger().arg(QString::fromLatin1(text)));
    return v;
}

// A MIF colour is red in the high byte; ours has it in the low byte.
TColor MIFColour(int32_t v)
{
    const uint32_t c = uint32_t(v) & 0xFFFFFF;
    // For example 0x112233 gives 0x11, 0x2200 and 0x330000, together 0x332211. The mask above also
    // drops the sign bits of a negative value.
    return (c >> 16) | (c & 0xFF00) | (c & 0xFF) << 16;
}

TPenStyle PenPattern(int32_t p)
{
    if (p == 1)
        return TPenStyle::psClear;
    if (p >= 3 && p <= 9)
        return TPenStyle::psDash;
    if (p >= 10 && p <= 13)
        return TPenStyle::psDot;
    if (p >= 14 && p <= 16)
        return TPenStyle::psDashDot;
    if (p >= 20 && p <= 25)
        return TPenStyle::psDashDotDot;
    if (p >= 71 && p <= 77)
        return TPenStyle::psInsideFrame;
    // Numbers in none of the ranges, such as 0, 2, 17 or 78, are drawn solid and not refused.
    return TPenStyle::psSolid;
}

TOrbBrushStyle BrushPattern(int32_t p)
{
    static constexpr uint8_t table[] = {0,  1,  0,  2,  3,  5,  4,  6,  7,  8,  39, 33, 36, 40, 8,  42, 2,  10, 11, 12, 13, 3,  15,
                                        16, 17, 18, 4,  20, 21, 22, 23, 5,  25, 26, 27, 28, 6,  30, 31, 32, 33, 34, 35, 36, 37, 38,
                                        39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 53, 52, 51, 57};
    static_assert(sizeof table == 69);
    // The pattern number is the index itself, so the table's length is pinned above and anything
    // outside 0 to 68 falls back to solid.
    return p >= 0 && p < int32_t(sizeof table) ? table[p] : TOrbBrushStyle(bsSolid);
}

// Splits at the delimiter outside double quotes and drops the quotes ("" inside quotes is one):
// a quoted name may hold the delimiter itself ("Korea, Republic of").
QStringList SplitQuoted(const QString &text, QChar delimiter)
{
    QStringList pieces;
    QString piece;
    bool quoted = false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == QLatin1Char('"')) {
            // Inside quotes a doubled quote is one literal quote and both characters are used up;
            // a single one only switches the state.
            if (quoted && k + 1 < text.size() && text[k + 1] == QLatin1Char('"')) {
                piece += c;
                ++k;
            } else {
                quoted = !quoted;
            }
        } else if (c == delimiter && !quoted) {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // An empty last piece is dropped while empty ones in between are kept: "a,,b" gives three
    // pieces, "a," gives one. Callers therefore fetch pieces with value(), which gives empty text
    // for a missing one.
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

} // namespace

TOrbMIFReader::TOrbMIFReader(TOrbBase *globe) : TOrbFileReader(globe) {}

TOrbMIFReader::~TOrbMIFReader()
{
    // Done here because virtual calls made from the base destructor would no longer reach this
    // class's InternalClose.
    SetActive(false);
    CloseFiles();
}

void TOrbMIFReader::SetTitleColumn(int32_t column)
{
    if (column == FTitleColumn)
        return;
    FTitleColumn = column;
    // The index holds for any column, so no new scan is needed; only objects already made carry
    // the old titles.
    ReleaseCachedObjects();
}

void TOrbMIFReader::LoadEnvironment(const OrbXML_Element *e)
{
    if (!e)
        return;
    TOrbFileReader::LoadEnvironment(e);
    // Any later open resets both strings from the file's header, whereas the title column is not
    // touched by it.
    MIFCoordSys = OrbXML_Element::GetAttribute(e, QStringLiteral("MIFCoordSys"), MIFCoordSys);
    MIDDelimiter = OrbXML_Element::GetAttribute(e, QStringLiteral("MIDDelimiter"), MIDDelimiter);
    SetTitleColumn(int32_t(OrbXML_Element::GetIntAttribute(e, QStringLiteral("TitleColumn"), 0)));
}

OrbXML_Element *TOrbMIFReader::SaveEnvironment()
{
    OrbXML_Element *e = TOrbFileReader::SaveEnvironment();
    e->AddAttribute(QStringLiteral("MIFCoordSys"), MIFCoordSys);
    e->AddAttribute(QStringLiteral("MIDDelimiter"), MIDDelimiter);
    e->AddIntAttribute(QStringLiteral("TitleColumn"), FTitleColumn);
    return e;
}

// ---- lines and words

bool TOrbMIFReader::NextMIFLine()
{
    // Cleared first so that at the end of the file no words are left: Keyword is then empty and
    // StrictInt and ReadCoordinates throw. Callers that ignore the result depend on this.
    FLine.clear();
    FWords.clear();
    if (!FMIF)
        return false;
    while (!FMIF->Eof()) {
        FLine = FMIF->ReadLine();
        const char *p = FLine.constData();
        const int n = int(FLine.size());
        // Words are kept as offset and length into FLine: "Pline 3" gives (0,5) and (6,1). They
        // are valid only until the next line is read.
        for (int k = 0; k < n;) {
            while (k < n && IsBlank(p[k]))
                ++k;
            const int start = k;
            while (k < n && !IsBlank(p[k]))
                ++k;
            if (k > start)
                FWords.emplace_back(start, k - start);
        }
        if (!FWords.empty())
            return true;
    }
    FLine.clear();
    return false;
}

bool TOrbMIFReader::NextMIDLine()
{
    // On failure FMIDLine still holds the previous row, so RowTitle may be called only after a
    // true result. Blank rows are not skipped, since every row counts as one object's.
    if (!FMID || FMID->Eof())
        return false;
    FMIDLine = FMID->ReadLine();
    return true;
}

QByteArray TOrbMIFReader::Word(int i) const
{
    // An index past the last word gives an empty array, which lets the parsers ask for optional
    // words without checking first.
    if (i < 0 || size_t(i) >= FWords.size())
        return QByteArray();
    return FLine.mid(FWords[size_t(i)].first, FWords[size_t(i)].second);
}

QString TOrbMIFReader::Token(int i) const { return Decode(Word(i)); }

QByteArray TOrbMIFReader::Keyword() const
{
    QByteArray k = Word(0).toLower();
    const qsizetype paren = k.indexOf('(');
    return paren >= 0 ? k.left(paren) : k;
}

QString TOrbMIFReader::Decode(const QByteArray &bytes) const { return FUtf8 ? QString::fromUtf8(bytes) : OrbFromAnsi(bytes); }

TOrbPoint TOrbMIFReader::ReadCoordinates(int i, int j) const
{
    Extended v[2];
    for (int k = 0; k < 2; ++k) {
        const int w = k == 0 ? i : j;
        const bool present = w >= 0 && size_t(w) < FWords.size();
        const char *from = present ? FLine.constData() + FWords[size_t(w)].first : nullptr;
        const char *to = present ? from + FWords[size_t(w)].second : nullptr;
        double d = 0;
        // The whole word must be a number, read without regard to the locale: "12.5," stops at the
        // comma, end differs from to, and the word is refused.
        const auto [end, ec] = std::from_chars(from, to, d);
        // Past this the unit conversion has no integer to give.
        if (!present || ec != std::errc() || end != to || !std::isfinite(d) || std::fabs(d) > 1e15)
            throw EOrbException(OrbText::StrToExtendedFailed().arg(Token(w)));
        v[k] = d;
    }
    return DegreesToPoint(v[0], v[1]);
}

TOrbPoint TOrbMIFReader::ReadNextPoint()
{
    // The result can be ignored: at the end of the file there are no words and ReadCoordinates
    // throws.
    NextMIFLine();
    return ReadCoordinates(0, 1);
}

// The chain is filled point by point: a count is not believed beyond the lines that follow.
void TOrbMIFReader::ReadChain(TPointStore &chain, int32_t points)
{
    // A zero or negative count reads nothing, and one larger than the file ends in the exception
    // from ReadNextPoint.
    for (int32_t k = 0; k < points; ++k)
        chain.Add(ReadNextPoint());
}

QString TOrbMIFReader::RowTitle() const
{
    const QString row = Decode(FMIDLine);
    // Without a delimiter the whole row is a single column, so only column 0 has a title.
    if (MIDDelimiter.isEmpty())
        return FTitleColumn == 0 ? row.trimmed() : QString();
    // Only the delimiter's first character counts. The row "Korea, Republic of",KR split at commas
    // gives KR for column 1, and a column the row doesn't have gives an empty title.
    return SplitQuoted(row, MIDDelimiter[0]).value(FTitleColumn).trimmed();
}

// ---- style clauses

namespace {

// The items between a clause's parentheses.
QStringList ClauseItems(const QString &line, int wordEnd)
{
    // The first opening and the last closing parenthesis are taken, so a font name with
    // parentheses of its own stays whole. Without a pair the items are whatever follows the
    // keyword, as in "Pen 1,2,0".
    const qsizetype open = line.indexOf(QLatin1Char('(')), close = line.lastIndexOf(QLatin1Char(')'));
    const QString inner = open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : line.mid(wordEnd);
    return SplitQuoted(inner, QLatin1Char(','));
}

} // namespace

// Answers whether the current line is a pen clause and applies it if so, but doesn't move on; the
// caller reads the next line.
bool TOrbMIFReader::ApplyPen()
{
    if (Keyword() != "pen")
        return false;
    // The keyword's own length is added, not the word's, because in "Pen(1,2,0)" the word runs on
    // into the items.
    const QStringList items = ClauseItems(QString::fromLatin1(FLine), FWords[0].first + 3);
    bool ok = false;
    // Only the width is lenient: unreadable text becomes 1 and 3000 becomes 2047, while a bad
    // pattern or colour throws.
    int32_t width = items.value(0).trimmed().toInt(&ok);
    // The format's widths run to 2047; more would only stall the painter.
    width = ok ? std::clamp(width, 0, 2047) : 1;
    const TPenStyle style = PenPattern(StrictInt(items.value(1).toLatin1()));
    FPen->Init(MIFColour(StrictInt(items.value(2).toLatin1())), style, width, TOrbUnitTypes::Pixel);
    return true;
}

bool TOrbMIFReader::ApplyBrush()
{
    if (Keyword() != "brush")
        return false;
    const QStringList items = ClauseItems(QString::fromLatin1(FLine), FWords[0].first + 5);
    FBrush->SetBrushStyle(BrushPattern(StrictInt(items.value(0).toLatin1())));
    FBrush->SetBrushColor(MIFColour(StrictInt(items.value(1).toLatin1())));
    // The background colour is optional; the pattern and the foreground colour are not, and
    // StrictInt throws without them.
    if (items.size() > 2)
        FBrush->SetBrushBkColor(MIFColour(StrictInt(items.value(2).toLatin1())));
    return true;
}

void TOrbMIFReader::ApplyFont()
{
    const QStringList items = ClauseItems(Decode(FLine), FWords[0].first + 4);
    FTitleFont->SetFontName(items.value(0).trimmed());
    FTitleFont->SetFontStyle(0);
    // ReadText replaces this size and angle afterwards, but the size must still be a number or the
    // object fails here. Item 1 is passed over and the style set to 0.
    FTitleFont->SetFontSize(StrictInt(items.value(2).toLatin1()));
    FTitleFont->SetFontColor(MIFColour(StrictInt(items.value(3).toLatin1())));
    FTitleFont->SetFontAngle(0);
}

int32_t TOrbMIFReader::PolyPresenter(bool polygon)
{
    // Of the wanted class only: a region must not be drawn by a polyline presenter.
    const QString cls = polygon ? QStringLiteral("TPolygonPresenter") : QStringLiteral("TPolylinePresenter");
    // Objects of equal style share one presenter, and a result of 0 means that none matches yet.
    const int32_t found = TPolyPresenter::FindMatching(Presenters(), FPen.get(), nullptr, FBrush.get(), cls);
    if (found)
        return found;
    TPolyPresenter *p = polygon ? static_cast<TPolyPresenter *>(new TPolygonPresenter(Globe(), 0)) : new TPolylinePresenter(Globe(), 0);
    // The working pen and brush are overwritten by the next object's clauses, so the presenter has
    // to hold its own.
    p->PolyPen().Assign(*FPen);
    p->PolyBrush().Assign(*FBrush);
    return Presenters().Add(p);
}

int32_t TOrbMIFReader::PointPresenter(bool withTitleFont)
{
    // The circle, pixel unit and size 6 are searched for but not set on a new presenter below, so
    // its constructor's defaults must agree with them for a later search to find it.
    const int32_t found = TPointPresenter::FindMatching(Presenters(), FPen.get(), FBrush.get(), FPointFont.get(),
                                                        withTitleFont ? FTitleFont.get() : nullptr, TPointPresenterType::ppCircle,
                                                        TOrbUnitTypes::Pixel, 6, QString());
    if (found)
        return found;
    auto *p = new TPointPresenter(Globe(), 0);
    p->PointPen().Assign(*FPen);
    p->PointBrush().Assign(*FBrush);
    p->PointFont().Assign(*FPointFont);
    p->TitleFont().Assign(*FTitleFont);
    return Presenters().Add(p);
}

// ---- objects

void TOrbMIFReader::ReadRegion(TGeoDataObject &o, bool styled)
{
    const int32_t polygons = StrictInt(Word(1));
    int32_t chain = 0;
    for (int32_t k = 0; k < polygons; ++k) {
        NextMIFLine();
        TPointStore points;
        // Points go to a temporary store first, because the chain is asked for only once there is
        // something to put in it. Counts of 4, 0 and 5 give chains 0 and 1.
        ReadChain(points, StrictInt(Word(0)));
        // Empty polygons give no chain.
        if (points.GetCount() > 0) {
            TPointStore *c = o.Chains().GetChain(chain++);
            for (int32_t v = 0; v < points.GetCount(); ++v)
                c->Add(points.GetPoint(v));
        }
    }
    o.SetClosed(true);
    // The row is taken even when the object is not styled, exactly once per object, which keeps
    // the MID file in step with the MIF file.
    o.Title = NextMIDLine() ? RowTitle() : OrbText::NewPolygon();
    NextMIFLine();
    if (!styled)
        return;
    // Clauses may come in any order or be absent; the first line of another sort ends the loop and
    // stays current for the scan.
    while (ApplyPen() || ApplyBrush() || Keyword() == "center")
        if (!NextMIFLine())
            break;
    o.SetPresenterID(PolyPresenter(true));
}

// "Pline" with the count on the next line, "Pline n" and "Pline Multiple n", in every version.
void TOrbMIFReader::ReadPline(TGeoDataObject &o, bool styled)
{
    // Copied out before any further line is read, since the count in "Pline 3" is needed after the
    // current line may have changed.
    const QByteArray first = Word(1);
    const bool multiple = first.toLower() == "multiple";
    const int32_t sections = multiple ? StrictInt(Word(2)) : 1;
    int32_t chain = 0;
    for (int32_t k = 0; k < sections; ++k) {
        int32_t points;
        if (multiple || first.isEmpty()) {
            NextMIFLine();
            points = StrictInt(Word(0));
        } else {
            points = StrictInt(first);
        }
        if (points > 0)
            ReadChain(*o.Chains().GetChain(chain++), points);
    }
    o.SetClosed(false);
    o.Title = NextMIDLine() ? RowTitle() : OrbText::NewPolyline();
    NextMIFLine();
    if (!styled)
        return;
    while (ApplyPen() || Keyword() == "smooth")
        if (!NextMIFLine())
            break;
    // The brush is shared and may still hold a region's fill; resetting it keeps that fill out of
    // the search for a polyline presenter.
    FBrush->Init(0, bsSolid);
    o.SetPresenterID(PolyPresenter(false));
}

void TOrbMIFReader::ReadLine(TGeoDataObject &o, bool styled)
{
    TPointStore *c = o.Chains().GetChain(0);
    c->Add(ReadCoordinates(1, 2));
    c->Add(ReadCoordinates(3, 4));
    o.SetClosed(false);
    o.Title = NextMIDLine() ? RowTitle() : OrbText::NewPolyline();
    NextMIFLine();
    if (!styled)
        return;
    // At most one pen clause is taken, and the line moves on only if there was one, so a next
    // object directly after the line isn't lost.
    if (ApplyPen())
        NextMIFLine();
    o.SetPresenterID(PolyPresenter(false));
}

void TOrbMIFReader::ReadPoint(TGeoDataObject &o, bool styled)
{
    o.SetCentroid(ReadCoordinates(1, 2));
    o.Title = NextMIDLine() ? RowTitle() : QString();
    // Only a symbol clause is passed over: a next object right after the point stays current.
    if (NextMIFLine() && Keyword() == "symbol")
        NextMIFLine();
    if (styled)
        o.SetPresenterID(PointPresenter(false));
}

void TOrbMIFReader::ReadText(TGeoDataObject &o, bool styled)
{
    // The text on the next line, or on the kind's own line as some writers put it.
    QByteArray text = FWords.size() > 1 ? FLine.mid(FWords[1].first) : QByteArray();
    if (text.trimmed().isEmpty()) {
        NextMIFLine();
        text = FLine;
    }
    // Quotes are removed, and a written backslash followed by n becomes a blank, so "North\nSea"
    // is titled North Sea.
    o.Title = Decode(text.trimmed()).remove(QLatin1Char('"')).replace(QStringLiteral("\\n"), QStringLiteral(" "));
    // Its row is its own, though not its title.
    NextMIDLine();
    NextMIFLine();
    const TOrbPoint corner = ReadCoordinates(0, 1), opposite = ReadCoordinates(2, 3);
    o.SetCentroid(corner);
    NextMIFLine();
    if (!styled)
        return;
    FTitleFont->SetFontAngle(0);
    // Kept apart from the font because ApplyFont sets the font's angle to 0, whichever of the two
    // clauses comes first.
    int32_t angle = 0;
    for (bool more = true; more;) {
        const QByteArray k = Keyword();
        if (k == "font")
            ApplyFont();
        else if (k == "angle")
            angle = OrbRound32(StrToExtended(Token(1)) * 10);
        else if (k != "spacing" && k != "justify" && k != "label")
            break;
        more = NextMIFLine();
    }
    FTitleFont->SetFontUnit(TOrbUnitTypes::Meter);
    // The height of the text's box, in metres.
    FTitleFont->SetFontSize(OrbRound32(OrbUnitsToValue(std::abs(int64_t(opposite.Latitude) - corner.Latitude), TOrbUnitTypes::Meter)));
    FTitleFont->SetFontAngle(angle);
    // Reset so that nothing left by earlier objects keeps texts with the same title font from
    // sharing a presenter.
    FPen->Init(0, TPenStyle::psSolid, 1, TOrbUnitTypes::Pixel);
    FBrush->Init(0, bsSolid);
    FPointFont->Init(QStringLiteral("Arial"), 0, 9, TOrbUnitTypes::Pixel, 0, 0);
    o.SetPresenterID(PointPresenter(true));
}

void TOrbMIFReader::SkipCollection()
{
    int32_t parts = StrictInt(Word(1));
    NextMIFLine();
    // Takes the geometry of all the parts and is thrown away; only the moving on through the lines
    // matters.
    TGeoDataObject scratch;
    // Having no words means the end of the file, which stops a collection that promises more parts
    // than follow.
    while (parts > 0 && !FWords.empty()) {
        const QByteArray k = Keyword();
        if (k == "region" || k == "pline") {
            // Read as objects of their own would be, without their rows.
            std::unique_ptr<TOrbTextReader> mid = std::move(FMID);
            try {
                k == "region" ? ReadRegion(scratch, false) : ReadPline(scratch, false);
            } catch (...) {
                FMID = std::move(mid);
                throw;
            }
            FMID = std::move(mid);
            --parts;
        } else if (k == "multipoint") {
            const int32_t points = StrictInt(Word(1));
            for (int32_t v = 0; v < points; ++v)
                (void)ReadNextPoint();
            NextMIFLine();
            --parts;
        } else if (IsShownKind(k) || IsOtherKind(k)) {
            break; // a collection with fewer parts than it says
        } else {
            NextMIFLine();
        }
    }
}

bool TOrbMIFReader::ReadHeader(TOrbMemoryStream &)
{
    MIDDelimiter = QStringLiteral("\t");
    FMIF->SetBlockSize(16384);
    // Starts from the top with the header fields reset, so it can run again on a reader that has
    // already moved on.
    FMIF->Seek(0);
    FVersion = 0;
    FUtf8 = false;
    MIFCoordSys.clear();
    MIDColumnNames.clear();
    FIndex.clear();
    int32_t columnsLeft = -1; // lines of the Columns section still to come; -2 up to Data
    while (NextMIFLine()) {
        const QByteArray k = Keyword();
        // Data ends the header even where a Columns count promised more lines.
        if (k == "data")
            break;
        // Tested before the keywords, so that a column called Version or Delimiter is taken as a
        // column and not as a header line.
        if (columnsLeft > 0 || columnsLeft == -2) {
            MIDColumnNames << Token(0) + QLatin1Char('=') + Token(1);
            if (columnsLeft > 0)
                --columnsLeft;
            continue;
        }
        if (k == "version") {
            FVersion = StrictInt(Word(1));
        } else if (k == "charset") {
            FUtf8 = FLine.toLower().contains("utf-8") || FLine.toLower().contains("utf8");
        } else if (k == "delimiter") {
            // The character between the quotes; a blank is one too.
            const QByteArray rest = FLine.mid(FWords[0].first + FWords[0].second).trimmed();
            if (rest.size() >= 3 && rest[0] == '"')
                MIDDelimiter = Decode(rest.mid(1, 1));
        } else if (k == "coordsys") {
            MIFCoordSys = Decode(FLine.trimmed());
        } else if (k == "columns") {
            bool ok = false;
            const int32_t n = Word(1).toInt(&ok);
            // "Columns 2" takes the next two lines as columns; without a usable count every line
            // up to Data is one.
            columnsLeft = ok && n >= 0 ? n : -2;
        }
    }
    // Without a CoordSys line the format's default applies: longitude and latitude.
    if (!MIFCoordSys.isEmpty()) {
        // "CoordSys Earth Projection 1, 104" leaves "1, 104" after three words, and the part
        // before the comma is compared. Any other projection is refused, as coordinates are turned
        // into points directly as degrees.
        const QStringList words = MIFCoordSys.split(QRegularExpression(QStringLiteral("[ \\t]+")), Qt::SkipEmptyParts);
        const QString projection = words.mid(3).join(QLatin1Char(' ')).section(QLatin1Char(','), 0, 0).trimmed();
        if (words.size() < 4 || words[1].compare(QLatin1String("Earth"), Qt::CaseInsensitive) != 0 ||
            words[2].compare(QLatin1String("Projection"), Qt::CaseInsensitive) != 0 || projection != QLatin1String("1"))
            throw EOrbException(OrbText::MIFLatLongOnly());
    }
    return true;
}

bool TOrbMIFReader::IndexNextObject(TOrbMemoryStream &, int32_t index)
{
    for (;;) {
        const QByteArray k = Keyword();
        // The line found stays current, so something such as ReadObject must read past it before
        // the next call, or the same object would be found again.
        if (IsShownKind(k))
            break;
        if (IsOtherKind(k)) {
            // Every object owns a row, shown or not, so the later ones keep their titles.
            NextMIDLine();
            if (k == "collection") {
                SkipCollection();
                // SkipCollection has already moved to the first line after the parts; reading
                // another here could skip an object.
                continue;
            }
        }
        if (!NextMIFLine())
            return false;
    }
    // Grown 64 entries at a time, so the index is usually longer than the number of objects and
    // its tail is zero entries. The cache stores them as well, and LoadCache allows for them.
    if (size_t(index) >= FIndex.size())
        FIndex.resize(size_t(index) + 64);
    // Both positions are noted before the row is read, since ReadObject must find this row again
    // and not the next one.
    FIndex[size_t(index)] = {FMIF->LineStart(), FMID ? FMID->Position() : 0};
    NextMIDLine();
    return true;
}

TOrbObject *TOrbMIFReader::ReadObject(int32_t i, bool placeholder)
{
    if (!FMIF || i < 0 || size_t(i) >= FIndex.size())
        throw EOrbException(OrbText::InvalidIndex().arg(QStringLiteral("TOrbMIFReader.ReadObject")).arg(i));
    // Both files are set together, so objects can be made in any order and still get their own
    // rows.
    FMIF->Seek(FIndex[size_t(i)].MIFPosition);
    if (FMID)
        FMID->Seek(FIndex[size_t(i)].MIDPosition);
    NextMIFLine();
    // Held by a unique_ptr because the parsers throw on malformed lines; ownership passes to the
    // caller only at the end. The flag called placeholder decides whether style clauses are read
    // and a presenter is set.
    auto o = std::make_unique<TGeoDataObject>();
    const QByteArray k = Keyword();
    if (k == "point")
        ReadPoint(*o, placeholder);
    else if (k == "region")
        ReadRegion(*o, placeholder);
    else if (k == "pline")
        ReadPline(*o, placeholder);
    else if (k == "line")
        ReadLine(*o, placeholder);
    else if (k == "text")
        ReadText(*o, placeholder);
    else
        return nullptr;
    return o.release();
}

// ---- open, close, cache

bool TOrbMIFReader::InternalOpen()
{
    const QFileInfo fi(FileName());
    if (!fi.isFile())
        return false;
    Name = fi.fileName();
    FPen = std::make_unique<TOrbPen>();
    FBrush = std::make_unique<TOrbBrush>();
    FPointFont = std::make_unique<TOrbFont>();
    FTitleFont = std::make_unique<TOrbFont>();
    try {
        FMIF = std::make_unique<TOrbTextReader>(FileName());
        const QString mid = QString::fromStdString(
            winpath::resolve(fi.path().toStdString(), (fi.completeBaseName() + QStringLiteral(".MID")).toStdString()));
        // An empty attribute file counts as none, and objects then get their default titles.
        if (QFileInfo(mid).isFile() && QFileInfo(mid).size() > 0) {
            FMID = std::make_unique<TOrbTextReader>(mid);
            FMIDName = mid;
        }
        // The header is read either way: the cache must have been made under the same one.
        ReadHeader(FMIF->Stream());
        // Comes after the header and after both files are open, because the cache is compared with
        // the header's values and the files' sizes.
        if (!LoadCache()) {
            MapStream(FMIF->Stream());
            SaveMetaData();
        }
    } catch (...) {
        // A failure halfway leaves nothing behind: count, presenters and files are cleared before
        // the exception goes on.
        SetCount(0);
        Presenters().Clear();
        CloseFiles();
        throw;
    }
    return TOrbFileReader::InternalOpen();
}

// Can be called repeatedly. MIFCoordSys, MIDDelimiter and the version are kept, so SaveEnvironment
// still has the strings after a close.
void TOrbMIFReader::CloseFiles()
{
    FIndex.clear();
    MIDColumnNames.clear();
    FMIF.reset();
    FMID.reset();
    FMIDName.clear();
    FPen.reset();
    FBrush.reset();
    FPointFont.reset();
    FTitleFont.reset();
    FLine.clear();
    FWords.clear();
    FMIDLine.clear();
}

bool TOrbMIFReader::InternalClose()
{
    // A cache lost since the open (or never written) is written now.
    const QString cache = GetMetaDataFileName(FileName());
    // Must come before the clearing below, which empties the index that would be written. FMIF is
    // null if the file was never opened.
    if (FMIF && !cache.isEmpty() && !QFileInfo::exists(cache))
        SaveMetaData();
    SetCount(0);
    Presenters().Clear();
    CloseFiles();
    return TOrbFileReader::InternalClose();
}

void TOrbMIFReader::SaveMetaData()
{
    if (!FMIF)
        return;
    OrbSaveMetaData(*this, FileName(), [this](TOrbStreamWriter &w) {
        // LoadCache reads these fields in the same order and expects the index to be the last
        // thing in the stream, so a change here needs the same change there.
        w.WriteInteger(FVersion);
        w.WriteInteger(FTitleColumn);
        w.WriteShortString(MIDDelimiter);
        w.WriteShortString(MIFCoordSys);
        w.WriteInteger(int32_t(MIDColumnNames.size()));
        for (const QString &c : MIDColumnNames)
            w.WriteShortString(c);
        w.WriteInteger(int32_t(FIndex.size()));
        for (const TIndexEntry &e : FIndex) {
            w.WriteInteger(e.MIFPosition);
            w.WriteInteger(e.MIDPosition);
        }
    });
}

bool TOrbMIFReader::LoadCache()
{
    if (!FMIF)
        return false;
    // Rows are indexed by position too: a newer attribute file makes the cache stale.
    const QString cacheName = GetMetaDataFileName(FileName());
    if (FMID && !cacheName.isEmpty() && QFileInfo(cacheName).lastModified() < QFileInfo(FMIDName).lastModified())
        return false;
    // Filled locally and taken over only when every check has passed, so a refused cache does not
    // touch the reader's own columns and index.
    QStringList columns;
    std::vector<TIndexEntry> index;
    const bool ok = OrbLoadMetaData(*this, FileName(), [&](TOrbStreamReader &r) {
        // Made under another header, the positions belong to another file.
        const int32_t version = r.ReadInteger();
        (void)r.ReadInteger(); // the title column: the reader's own applies
        // Only the first 255 characters are compared, as a short string holds no more than that.
        if (version != FVersion || r.ReadShortString() != MIDDelimiter || r.ReadShortString() != MIFCoordSys.left(255))
            return false;
        const int32_t n = r.ReadInteger();
        // Each string takes at least one byte, so a count beyond the bytes left can't be true and
        // is refused before the loop.
        if (n < 0 || n > r.Stream()->Size() - r.Stream()->Position)
            return false;
        for (int32_t k = 0; k < n; ++k)
            columns << r.ReadShortString();
        const int32_t length = r.ReadInteger();
        // Each entry is two 32-bit numbers, so 128 entries need exactly 1024 bytes to remain. The
        // product is made in 64 bits so that a damaged length can't overflow.
        if (length < Count() || int64_t(length) * 8 != r.Stream()->Size() - r.Stream()->Position)
            return false;
        index.resize(size_t(length));
        const qint64 mifSize = FMIF->Stream().Size(), midSize = FMID ? FMID->Stream().Size() : 0;
        for (int32_t k = 0; k < length; ++k) {
            TIndexEntry &e = index[size_t(k)];
            e.MIFPosition = r.ReadInteger();
            e.MIDPosition = r.ReadInteger();
            // Entries beyond the object count are the scan's spare ones, all zero; they are read
            // but would fail the order checks.
            if (k >= Count())
                continue;
            // Objects in file order, rows one after another (or all at the end of a short table).
            const TIndexEntry *before = k > 0 ? &index[size_t(k) - 1] : nullptr;
            if (e.MIFPosition < 0 || e.MIFPosition >= mifSize || (before && e.MIFPosition <= before->MIFPosition))
                return false;
            // With 100 bytes of rows, positions 0, 40, 100, 100 pass and 0, 40, 40 fails. Without
            // a MID file the size is 0 and every position must be 0.
            if (e.MIDPosition < 0 || e.MIDPosition > midSize ||
                (before && e.MIDPosition <= before->MIDPosition && e.MIDPosition != midSize))
                return false;
            // And a line of a kind we show must begin there.
            FMIF->Seek(e.MIFPosition);
            // NextMIFLine passes over blank lines, so the start of the line is compared as well: a
            // position at a blank line before an object is refused.
            if (!NextMIFLine() || FMIF->LineStart() != e.MIFPosition || !IsShownKind(Keyword()))
                return false;
        }
        return true;
    });
    if (ok) {
        MIDColumnNames = columns;
        FIndex = std::move(index);
    }
    return ok;
}

void RegisterMIFClasses() { RegisterOrbClasses<TOrbMIFReader>(); }
