// The minimal element tree of environment files: each element a list of attribute, child and text
// lines in file order, with typed attribute access, parsing and writing, and no escaping.
#include "OrbXML.h"
#include "OrbConsts.h"

#include <QFile>
#include <QTextStream>
#include <charconv>

// General format drops trailing zeros and goes to an exponent for large or small values: 0.5 gives
// "0.5" and 1e20 gives "1e+20". A failed conversion yields "0", so the caller gets a number in
// every case.
QString OrbFloatToStr(Extended x)
{
    char buf[64];
    // 18 significant digits keep an extended value through a save and a load; the separator
    // is "." whatever locale the program runs in.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 18);
    return ec == std::errc() ? QString::fromLatin1(buf, int(end - buf)) : QStringLiteral("0");
}

// The pair is kept as one string, so "Size" and 5 become Size="5", which is the form both
// GetAttribute and the writer expect. A second attribute of the same name is appended, not merged,
// and GetAttribute will go on returning the first.
void OrbXML_Element::AddAttribute(const QString &name, const QString &value)
{
    FLines.push_back({TLineKind::Attribute, name.trimmed() + QStringLiteral("=\"") + value.trimmed() + QLatin1Char('"'), nullptr});
}

void OrbXML_Element::AddBoolAttribute(const QString &name, bool value)
{
    AddAttribute(name, value ? QStringLiteral("T") : QStringLiteral("F"));
}

void OrbXML_Element::AddIntAttribute(const QString &name, int64_t value) { AddAttribute(name, QString::number(value)); }

void OrbXML_Element::AddFloatAttribute(const QString &name, Extended value) { AddAttribute(name, OrbFloatToStr(value)); }

// The caller may keep filling the child through its own pointer after this call: growing the
// vector moves the owning pointer, not the element.
void OrbXML_Element::AddElement(const QString &name, OrbXML_Element *child)
{
    FLines.push_back({TLineKind::Element, name.trimmed(), std::unique_ptr<OrbXML_Element>(child)});
}

void OrbXML_Element::AddText(const QString &text) { FLines.push_back({TLineKind::Text, text.trimmed(), nullptr}); }

// n counts from 0 among the children of that exact name only, because n-- is evaluated last and
// other lines leave it unchanged. A null e gives null, so lookups can be nested without a check at
// each level.
const OrbXML_Element *OrbXML_Element::FindElement(const OrbXML_Element *e, const QString &name, int n)
{
    if (!e)
        return nullptr;
    for (const TLine &l : e->FLines)
        if (l.Kind == TLineKind::Element && l.Text == name && n-- == 0)
            return l.Child.get();
    return nullptr;
}

QString OrbXML_Element::GetAttribute(const OrbXML_Element *e, const QString &name, const QString &def)
{
    if (!e)
        return def;
    for (const TLine &l : e->FLines) {
        const qsizetype eq = l.Text.indexOf(QLatin1Char('='));
        if (eq < 0 || l.Text.left(eq).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The stored value still has its quotes: Size="5" gives a v of three characters, and
        // mid(1, 1) leaves 5. An attribute written as Size="" therefore returns an empty string,
        // not def.
        QString v = l.Text.mid(eq + 1).trimmed();
        if (v.isEmpty())
            return def;
        return v.mid(1, v.size() - 2);
    }
    return def;
}

// Only an exact capital "T" or "F" counts; a missing attribute or any other value gives def.
bool OrbXML_Element::GetBoolAttribute(const OrbXML_Element *e, const QString &name, bool def)
{
    const QString v = GetAttribute(e, name, QString());
    if (v == QLatin1String("F"))
        return false;
    if (v == QLatin1String("T"))
        return true;
    return def;
}

int64_t OrbXML_Element::GetIntAttribute(const OrbXML_Element *e, const QString &name, int64_t def)
{
    // The default travels as text and is parsed back, so a missing attribute cannot throw, while
    // one that is present but empty or not an integer does.
    const QString v = GetAttribute(e, name, QString::number(def));
    bool ok = false;
    const int64_t n = v.trimmed().toLongLong(&ok);
    if (!ok)
        throw EOrbException(OrbText::InvalidInteger().arg(v));
    return n;
}

Extended OrbXML_Element::GetFloatAttribute(const OrbXML_Element *e, const QString &name, Extended def)
{
    // The marker tells a missing attribute from a present one, and def is returned as it is,
    // without a trip through text.
    const QString marker = QStringLiteral("\x01");
    const QString v = GetAttribute(e, name, marker);
    return v == marker ? def : StrToExtended(v);
}

// ---- document

namespace {

// Holds only a reference to the text, which must outlive the parser; Parse uses it as a temporary
// within one expression.
class TParser {
public:
    explicit TParser(const QString &text) : FText(text) {}

    // One call reads one nesting level, and all levels share FPos. A closing tag ends the level
    // without its name being compared with the opening one; an empty name, as after the last tag,
    // ends it too.
    void ParseChildren(OrbXML_Element *e)
    {
        while (FPos < FText.size()) {
            ReadText(e);
            const QString name = ReadTagName();
            if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) {
                ++FPos;
                return;
            }
            auto *child = new OrbXML_Element;
            e->AddElement(name, child);
            if (!ReadAttributes(child))
                ParseChildren(child);
        }
    }

private:
    void ReadText(OrbXML_Element *e)
    {
        const qsizetype lt = FText.indexOf(QLatin1Char('<'), FPos);
        const qsizetype end = lt < 0 ? FText.size() : lt;
        const QString text = FText.mid(FPos, end - FPos).trimmed();
        // Steps over the "<". With none left, this puts FPos one past the end, so the tag name
        // comes back empty and the level ends.
        FPos = end + 1;
        if (!text.isEmpty())
            e->AddText(text);
    }

    QString ReadTagName()
    {
        // A "/" in first place stays in the name, which is how ParseChildren recognises a closing
        // tag.
        const qsizetype start = FPos;
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c == QLatin1Char(' ') || c == QLatin1Char('>'))
                break;
            // "<Name/>" written by hand ends the name as "<Name />" does.
            if (c == QLatin1Char('/') && FPos > start && FPos + 1 < FText.size() && FText[FPos + 1] == QLatin1Char('>'))
                break;
            ++FPos;
        }
        return FText.mid(start, FPos - start);
    }

    // Returns whether the tag closed itself ("/" before ">").
    bool ReadAttributes(OrbXML_Element *e)
    {
        const qsizetype gt = FText.indexOf(QLatin1Char('>'), FPos);
        const qsizetype end = gt < 0 ? FText.size() : gt;
        const QString raw = FText.mid(FPos, end - FPos).trimmed();
        FPos = end + 1;
        qsizetype at = 0;
        for (;;) {
            // Each name is whatever lies between the previous closing quote and the next =". For
            // A="1" B="2" the first round has eq 1 and close 4, and the next name starts at 5 with
            // a space that AddAttribute trims.
            const qsizetype eq = raw.indexOf(QStringLiteral("=\""), at);
            if (eq < 0)
                break;
            const qsizetype close = raw.indexOf(QLatin1Char('"'), eq + 2);
            // Without a closing quote the value runs to the end of the tag and the loop stops.
            const qsizetype valueEnd = close < 0 ? raw.size() : close;
            e->AddAttribute(raw.mid(at, eq - at), raw.mid(eq + 2, valueEnd - eq - 2));
            if (close < 0)
                break;
            at = close + 1;
        }
        return raw.endsWith(QLatin1Char('/'));
    }

    const QString &FText;
    qsizetype FPos = 0;
};

void WriteLines(const OrbXML_Element *e, int depth, QString &out)
{
    const QString crlf = QStringLiteral("\r\n");
    for (const OrbXML_Element::TLine &l : e->Lines()) {
        // The caller has already put these into the element's start tag. The root has no tag, so
        // attributes set directly on it are not written.
        if (l.Kind == OrbXML_Element::TLineKind::Attribute)
            continue;
        if (l.Kind == OrbXML_Element::TLineKind::Text) {
            out += l.Text + crlf;
            continue;
        }
        const OrbXML_Element *c = l.Child.get();
        // The attributes are gathered first, since they belong in the start tag wherever they
        // stand among the lines. An element with nothing else closes itself: A with X="1" becomes
        // <A X="1" />, and with a text line added it becomes <A X="1"> with a separate end tag.
        QString attrs = QStringLiteral(" ");
        bool allAttributes = true;
        for (const OrbXML_Element::TLine &cl : c->Lines()) {
            if (cl.Kind == OrbXML_Element::TLineKind::Attribute)
                attrs += cl.Text + QLatin1Char(' ');
            else
                allAttributes = false;
        }
        if (allAttributes)
            attrs += QLatin1Char('/');
        const QString indent(depth, QLatin1Char(' '));
        out += indent + QLatin1Char('<') + (l.Text + attrs).trimmed() + QLatin1Char('>') + crlf;
        if (!allAttributes) {
            WriteLines(c, depth + 1, out);
            out += indent + QStringLiteral("</") + l.Text.trimmed() + QLatin1Char('>') + crlf;
        }
    }
}

} // namespace

OrbXML_Document::OrbXML_Document() : FRoot(std::make_unique<OrbXML_Element>()) {}

bool OrbXML_Document::LoadFromFile(const QString &name)
{
    QString text;
    QFile f(name);
    // A file that exists but cannot be opened is treated like a missing one: the result is false
    // and the tree is empty.
    const bool exists = f.exists() && f.open(QIODevice::ReadOnly);
    if (exists) {
        while (!f.atEnd()) {
            QByteArray line = f.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            // Lines are joined with nothing between them, so the text lines "ab" and "cd" come
            // back as the single text "abcd".
            text += QString::fromLatin1(line);
        }
    }
    Parse(text);
    return exists;
}

void OrbXML_Document::Parse(const QString &text)
{
    // The old tree is destroyed here, so pointers obtained earlier from Root or FindElement are no
    // longer valid.
    FRoot = std::make_unique<OrbXML_Element>();
    TParser(text).ParseChildren(FRoot.get());
}

QString OrbXML_Document::AsText() const
{
    QString out;
    WriteLines(FRoot.get(), 0, out);
    return out;
}

void OrbXML_Document::SaveToFile(const QString &name) const
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EOrbException(OrbText::CannotCreateFile().arg(name, f.errorString()));
    // Latin-1 matches what LoadFromFile reads; characters outside it do not survive a save.
    const QByteArray bytes = AsText().toLatin1();
    if (f.write(bytes) != bytes.size())
        throw EOrbException(OrbText::CannotWriteFile().arg(name, f.errorString()));
}
