// Texts of forms and messages from the current language's library: single strings, captions, hints
// and lists, and the rich-text markup of the tables with its colour names and numbers.
#include "uLanguageTransform.h"

#include "platform.h"
#include "uExceptions.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLibrary>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <cstdlib>

namespace {

// The single manager: CreateManager replaces it and FreeManager empties it, so a reference
// obtained from TransformManager must not be kept across either call.
std::unique_ptr<TLanguageTransformManager> manager;
const QString notAvailable = QStringLiteral("#NOT AVAILABLE#");

// blanks and control characters at both ends: the tables' entries may carry line ends
QString trimControls(const QString &s)
{
    // Walks inwards from both ends: " \tOK\r\n" becomes "OK". In a text of blanks alone b meets e,
    // and the result is empty.
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// Takes ownership of the library's buffer: the text is copied before the buffer is freed. A null
// pointer gives an empty string, and free accepts null.
QString takeResult(char *result)
{
    const QString text = result ? QString::fromUtf8(result) : QString();
    std::free(result);
    return text;
}

} // namespace

TLanguageTransformManager &TLanguageTransformManager::TransformManager()
{
    if (!manager)
        throw Exception(QStringLiteral("Transform Manager not active"));
    return *manager;
}

// The new manager is built before reset destroys the old one. It starts with an empty prefix, so
// no library is open until SetLibraryPrefix is called, and until then lookups hand back the
// caller's own texts.
void TLanguageTransformManager::CreateManager(const QString &languageCode)
{
    manager.reset(new TLanguageTransformManager(languageCode.isEmpty() ? QStringLiteral("eng") : languageCode));
}

void TLanguageTransformManager::FreeManager() { manager.reset(); }

// The application's folder comes from QCoreApplication, so the application object has to exist
// before a manager is created.
TLanguageTransformManager::TLanguageTransformManager(QString code)
    : languageCode(std::move(code)), libraryFolder(QCoreApplication::applicationDirPath())
{
    LoadLanguageLibrary(); // nothing is loaded before the prefix is known
}

TLanguageTransformManager::~TLanguageTransformManager() { UnloadLanguageLibrary(); }

bool TLanguageTransformManager::LibraryLoaded() const { return library && library->isLoaded(); }

// Like the two setters below, this reloads at once, so the library in use matches the code, prefix
// and folder. A reload also empties the list of missing texts.
void TLanguageTransformManager::SetLanguage(const QString &code)
{
    languageCode = code;
    LoadLanguageLibrary();
}

void TLanguageTransformManager::SetLibraryPrefix(const QString &prefix)
{
    libraryPrefix = prefix;
    LoadLanguageLibrary();
}

void TLanguageTransformManager::SetLibraryFolder(const QString &folder)
{
    libraryFolder = folder;
    LoadLanguageLibrary();
}

void TLanguageTransformManager::LoadLanguageLibrary()
{
    // Unloading comes first so that each early return below leaves the lookups null. The manager
    // then answers with defaults instead of texts from the previous language.
    UnloadLanguageLibrary();
    // Without the prefix a bare "<code>" library would be searched on the system's path;
    // only our own folder's "mi<code>" libraries are ever loaded.
    if (libraryPrefix.isEmpty() || languageCode.isEmpty() || languageCode.contains(QLatin1Char('/'))
        || languageCode.contains(QLatin1Char('\\')))
        return;
    // The separators were refused above because the code becomes part of a file name: "../x" would
    // otherwise lead out of the library folder.
    const QString name = libraryPrefix + languageCode + QStringLiteral(".so");
    const QString path = HostPath(QDir(libraryFolder).absolutePath() + QLatin1Char('/') + name);
    // A language without a library is an ordinary case and passes silently, while a file that
    // exists but does not load is logged.
    if (!QFileInfo::exists(path))
        return;
    library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        OutputDebugString(QStringLiteral("Language library: ") + library->errorString());
        library.reset();
        return;
    }
    // resolve gives null for an export the library lacks. Each lookup tests its own pointer, so a
    // library with some of the four exports still serves those. The casts must match the
    // signatures declared in the header, since nothing checks them.
    singleString = reinterpret_cast<TTransformSingleStringProc>(library->resolve("TransformSingleString"));
    caption = reinterpret_cast<TTransformComponentProc>(library->resolve("TransformCaption"));
    hint = reinterpret_cast<TTransformComponentProc>(library->resolve("TransformHint"));
    list = reinterpret_cast<TTransformComponentProc>(library->resolve("TransformList"));
}

void TLanguageTransformManager::UnloadLanguageLibrary()
{
    // The pointers lead into the library's code and must be cleared along with it, or a later
    // lookup would jump into unmapped memory. The missing entries belong to the old language and
    // go too.
    singleString = nullptr;
    caption = hint = list = nullptr;
    missing.clear();
    // Destroying a QLibrary does not unload it, so the unload has to be explicit and come before
    // the reset.
    if (library)
        library->unload();
    library.reset();
}

QString TLanguageTransformManager::TransformSingleString(const QString &section, const QString &ident,
                                                         const QString &key, const QString &def) const
{
    if (!singleString)
        return def;
    // Starts as null because the library frees whatever the pointer already holds.
    char *result = nullptr;
    // The UTF-8 temporaries live until the end of this statement, which covers the call but
    // nothing the library might keep afterwards.
    singleString(&result, section.toUtf8().constData(), ident.toUtf8().constData(), key.toUtf8().constData(),
                 def.toUtf8().constData());
    const QString text = trimControls(takeResult(result));
    // An entry that exists but is empty is returned as empty. The default is used just for the
    // marker, or when no library function is present.
    if (text != notAvailable) return text;
    // An empty default marks a probe, as TranslateOwner makes for titles and captions. No English
    // text stands in for the entry then, so nothing is noted.
    if (!def.isEmpty()) NoteMissing(section + QLatin1Char('/') + ident + QLatin1Char('.') + key);
    return def;
}

void TLanguageTransformManager::NoteMissing(const QString &entry) const
{
    if (missing.contains(entry)) return;
    missing << entry;
    OutputDebugString(QStringLiteral("No text in the language table: ") + entry);
}

// Shared by the caption, hint and list lookups. It writes to text just on success, so the caller's
// value survives a miss, and an empty answer counts as a success.
bool TLanguageTransformManager::callComponent(TTransformComponentProc proc, const QString &form,
                                              const QString &component, QString &text) const
{
    if (!proc)
        return false;
    char *result = nullptr;
    proc(&result, form.toUtf8().constData(), component.toUtf8().constData());
    const QString answer = takeResult(result);
    // Trimming serves the comparison alone. The text handed back keeps its outer blanks and line
    // ends, unlike that of TransformSingleString.
    if (trimControls(answer) == notAvailable)
        return false;
    text = answer;
    return true;
}

bool TLanguageTransformManager::TransformCaption(const QString &form, const QString &component, QString &text) const
{
    return callComponent(caption, form, component, text);
}

bool TLanguageTransformManager::TransformHint(const QString &form, const QString &component, QString &text) const
{
    return callComponent(hint, form, component, text);
}

bool TLanguageTransformManager::TransformList(const QString &form, const QString &component, QString &text) const
{
    return callComponent(list, form, component, text);
}

// Reads one item per pass, then skips blanks and at most one bar. For example, "a|b" in quotes
// followed by | c| gives three items: a|b, c and an empty one. Two bars in a row enclose an empty
// item, and an empty text gives an empty list.
QStringList SplitDelimitedList(const QString &text)
{
    QStringList items;
    const int n = text.size();
    auto isBlank = [&](int i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= 32; };
    int i = 0;
    while (isBlank(i))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted item stands for one quote character, and a
                    // single one ends the item. Without an end quote the item runs to the end of
                    // the text.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            // An unquoted item ends at a blank as well as at a bar, so red green|blue gives three
            // items. Items containing blanks therefore need quotes in the tables.
            while (i < n && text[i] != QLatin1Char('|') && text[i].unicode() > 32)
                item += text[i++];
        }
        items << item;
        while (isBlank(i))
            ++i;
        if (i < n && text[i] == QLatin1Char('|')) {
            ++i;
            if (i >= n) {
                items << QString(); // a closing "|" adds one empty item
                break;
            }
            while (isBlank(i))
                ++i;
        }
    }
    return items;
}

namespace {

// The standard colour identifiers of the tables' markup. Fixed colours are given as
// 0xRRGGBB; the system colours follow the palette of the text pane.
struct TColourName {
    const char *name;
    QRgb rgb;
    QPalette::ColorRole role; // NoRole for the fixed colours
};
// Names are searched from the top without regard to case. In rows that have a role the 0 is a
// filler that namedColour does not read.
const TColourName kColourNames[] = {
    {"clBlack", 0x000000, QPalette::NoRole},      {"clMaroon", 0x800000, QPalette::NoRole},
    {"clGreen", 0x008000, QPalette::NoRole},      {"clOlive", 0x808000, QPalette::NoRole},
    {"clNavy", 0x000080, QPalette::NoRole},       {"clPurple", 0x800080, QPalette::NoRole},
    {"clTeal", 0x008080, QPalette::NoRole},       {"clGray", 0x808080, QPalette::NoRole},
    {"clSilver", 0xC0C0C0, QPalette::NoRole},     {"clRed", 0xFF0000, QPalette::NoRole},
    {"clLime", 0x00FF00, QPalette::NoRole},       {"clYellow", 0xFFFF00, QPalette::NoRole},
    {"clBlue", 0x0000FF, QPalette::NoRole},       {"clFuchsia", 0xFF00FF, QPalette::NoRole},
    {"clAqua", 0x00FFFF, QPalette::NoRole},       {"clWhite", 0xFFFFFF, QPalette::NoRole},
    {"clLtGray", 0xC0C0C0, QPalette::NoRole},     {"clDkGray", 0x808080, QPalette::NoRole},
    {"clMoneyGreen", 0xC0DCC0, QPalette::NoRole}, {"clSkyBlue", 0xA6CAF0, QPalette::NoRole},
    {"clCream", 0xFFFBF0, QPalette::NoRole},      {"clMedGray", 0xA0A0A4, QPalette::NoRole},
    {"clWindow", 0, QPalette::Base},              {"clWindowText", 0, QPalette::Text},
    {"clBtnFace", 0, QPalette::Button},           {"clBtnText", 0, QPalette::ButtonText},
    {"clBtnShadow", 0, QPalette::Dark},           {"clBtnHighlight", 0, QPalette::Light},
    {"clHighlight", 0, QPalette::Highlight},      {"clHighlightText", 0, QPalette::HighlightedText},
    {"clMenu", 0, QPalette::Window},              {"clMenuText", 0, QPalette::WindowText},
    {"clInfoBk", 0, QPalette::ToolTipBase},       {"clInfoText", 0, QPalette::ToolTipText},
    {"clGrayText", 0, QPalette::PlaceholderText},
};

// A colour identifier or a number: decimal, or hexadecimal after "$". Numbers hold
// blue in the high byte and red in the low one; a leading 0 is still decimal.
QColor namedColour(const QString &name, const QColor &fallback, const QPalette &palette)
{
    for (const TColourName &c : kColourNames) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) != 0)
            continue;
        // System colours are read from the palette at the time of the call, so text already
        // inserted keeps its colour if the palette changes later.
        return c.role == QPalette::NoRole ? QColor(c.rgb) : palette.color(c.role);
    }
    static const QRegularExpression number(QStringLiteral("^(\\d+|\\$[0-9A-Fa-f]+)$"));
    if (!number.match(name).hasMatch())
        return fallback;
    bool ok = false;
    // Both "$0000FF" and "255" give 255, whose low byte is red, so the result is pure red.
    // "$FF0000" is pure blue, the reverse of the byte order in the name table.
    const qulonglong v = name.startsWith(QLatin1Char('$')) ? name.mid(1).toULongLong(&ok, 16) : name.toULongLong(&ok, 10);
    // ok is false when the digits overflow 64 bits. Values above three bytes, such as "$1000000",
    // are not plain colours and also give the fallback.
    if (!ok || v > 0xFFFFFF)
        return fallback;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Removes the tag from the front of text when it is there, in upper or lower case. The result
// tells the caller whether anything was consumed.
bool takeTag(QString &text, const QLatin1String &tag)
{
    if (!text.startsWith(tag, Qt::CaseInsensitive))
        return false;
    text.remove(0, tag.size());
    return true;
}

} // namespace

void AppendMarkupParagraph(QTextEdit *richEdit, QString text)
{
    const QFont baseFont = richEdit->font();
    const QColor baseColour = richEdit->palette().color(QPalette::Text);
    // The format begins afresh from the pane's own font and colour on each call, so a tag left
    // open in one paragraph does not affect the next.
    QTextCharFormat style;
    style.setFontWeight(baseFont.bold() ? QFont::Bold : QFont::Normal);
    style.setFontItalic(baseFont.italic());
    style.setFontUnderline(baseFont.underline());
    style.setForeground(baseColour);
    // A separate cursor at the end of the document makes this an append, whatever the user's
    // cursor or selection in the pane is.
    QTextCursor cursor(richEdit->document());
    cursor.movePosition(QTextCursor::End);
    while (!text.isEmpty()) {
        if (text.startsWith(QLatin1Char('<'))) {
            bool consumed = false;
            // Repeats until a pass finds no tag, because adjacent tags come in any order. With
            // "<i><b>x" the first pass takes <i>, the second <b>, and the third finds nothing and
            // ends the loop.
            for (bool again = true; again;) {
                again = false;
                if (takeTag(text, QLatin1String("<b>"))) { style.setFontWeight(QFont::Bold); again = true; }
                if (takeTag(text, QLatin1String("</b>"))) { style.setFontWeight(QFont::Normal); again = true; }
                if (takeTag(text, QLatin1String("<i>"))) { style.setFontItalic(true); again = true; }
                if (takeTag(text, QLatin1String("</i>"))) { style.setFontItalic(false); again = true; }
                if (takeTag(text, QLatin1String("<u>"))) { style.setFontUnderline(true); again = true; }
                if (takeTag(text, QLatin1String("</u>"))) { style.setFontUnderline(false); again = true; }
                // Colours do not nest: the end tag returns to the pane's text colour, even when
                // one colour tag was opened inside another.
                if (takeTag(text, QLatin1String("</color>"))) { style.setForeground(baseColour); again = true; }
                if (takeTag(text, QLatin1String("<color="))) {
                    // Without a closing ">" the whole remainder is taken as the colour value and
                    // removed, so none of it is shown and the outer loop ends.
                    const int close = text.indexOf(QLatin1Char('>'));
                    const QString value = close < 0 ? text : text.left(close);
                    style.setForeground(namedColour(value.trimmed(), baseColour, richEdit->palette()));
                    text.remove(0, close < 0 ? text.size() : close + 1);
                    again = true;
                }
                consumed = consumed || again;
            }
            if (!consumed) {
                // an unknown tag is text: append the "<" so that every pass consumes something
                cursor.insertText(QStringLiteral("<"), style);
                text.remove(0, 1);
            }
            continue;
        }
        // The text does not start with "<" here, so the run holds at least one character and the
        // loop moves forward.
        const int next = text.indexOf(QLatin1Char('<'));
        const QString run = next < 0 ? text : text.left(next);
        text.remove(0, run.size());
        cursor.insertText(run, style);
    }
    // Ends the paragraph so that the next call starts on a new line. An empty list item skips the
    // loop above and thus becomes a blank line.
    cursor.insertText(QStringLiteral("\r\n"), style);
}

// Appends to what the pane already shows, so a caller that wants to replace the text clears the
// pane first.
void FillRichEditFromList(QTextEdit *richEdit, const QString &text)
{
    for (const QString &paragraph : SplitDelimitedList(text))
        AppendMarkupParagraph(richEdit, paragraph);
}

// The owner is also the QObject parent: it deletes this object, and TranslateOwner finds the form
// through it.
TLanguageTransform::TLanguageTransform(QWidget *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("LanguageTransform1"));
}

void TLanguageTransform::Loaded() { TranslateOwner(); }

namespace {

// The tab text of a page is its caption; pages are found through their QTabWidget.
QTabWidget *tabOwnerOf(QWidget *page, int &index)
{
    // Qt puts a stack widget between a page and its QTabWidget, so the direct parent is not
    // enough. The search stops at the nearest tab widget; for a widget deeper inside a page
    // indexOf gives -1 and the result is null.
    for (QWidget *w = page->parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            index = tabs->indexOf(page);
            return index >= 0 ? tabs : nullptr;
        }
    }
    return nullptr;
}

// Decides which objects captionOf and setCaption may be used on. All three test the same kinds in
// the same order, so a new kind has to be added to each of them.
bool hasCaption(QObject *c)
{
    if (qobject_cast<QLabel *>(c) || qobject_cast<QAbstractButton *>(c) || qobject_cast<QGroupBox *>(c))
        return true;
    if (auto *a = qobject_cast<QAction *>(c))
        return !a->isSeparator();
    if (auto *w = qobject_cast<QWidget *>(c)) {
        int index = -1;
        return tabOwnerOf(w, index) != nullptr;
    }
    return false;
}

QString captionOf(QObject *c)
{
    if (auto *l = qobject_cast<QLabel *>(c)) return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(c)) return b->text();
    if (auto *g = qobject_cast<QGroupBox *>(c)) return g->title();
    if (auto *a = qobject_cast<QAction *>(c)) return a->text();
    int index = -1;
    // The unchecked cast relies on hasCaption having accepted the object, which leaves tab pages
    // as the one remaining kind.
    if (QTabWidget *tabs = tabOwnerOf(static_cast<QWidget *>(c), index)) return tabs->tabText(index);
    return {};
}

void setCaption(QObject *c, const QString &text)
{
    if (auto *l = qobject_cast<QLabel *>(c)) l->setText(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(c)) b->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(c)) g->setTitle(text);
    else if (auto *a = qobject_cast<QAction *>(c)) {
        a->setText(text);
        // An action that opens a menu carries the same text as that menu's title, so both are set
        // together.
        if (QMenu *m = a->menu()) m->setTitle(text);
    } else if (auto *w = qobject_cast<QWidget *>(c)) {
        int index = -1;
        if (QTabWidget *tabs = tabOwnerOf(w, index)) tabs->setTabText(index, text);
    }
}

} // namespace

void TLanguageTransform::TranslateOwner()
{
    auto *form = qobject_cast<QWidget *>(parent());
    if (!form)
        return;
    const QString formName = form->objectName();
    try {
        // Raises an exception when no manager exists. The handler at the end logs it, and the form
        // keeps its built-in texts because nothing has been changed yet.
        const TLanguageTransformManager &tm = TLanguageTransformManager::TransformManager();
        OutputDebugString(QStringLiteral("FORM:") + formName);
        QString text;
        // The form's own title is stored under its name used as both form and component.
        if (tm.TransformCaption(formName, formName, text))
            form->setWindowTitle(text);
        // A second source for a title that is still empty. The empty default means that a miss
        // leaves the title empty and is not noted.
        if (form->windowTitle().isEmpty())
            form->setWindowTitle(tm.TransformSingleString(formName, formName, QStringLiteral("Caption"), QString()));
        // guarded: translating a text pane replaces the document objects below it
        QList<QPointer<QObject>> components;
        // The search is recursive, so objects inside nested widgets are looked up under this
        // form's name too.
        for (QObject *o : form->findChildren<QObject *>())
            components << o;
        for (int i = 0; i < components.size(); ++i) {
            QObject *c = components[i];
            if (!c)
                continue;
            const QString name = c->objectName();
            // Unnamed objects have no key in the tables, and the "qt_" prefix marks children that
            // Qt creates for itself.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1Char('_')))
                continue;
            OutputDebugString(QStringLiteral("HINT: ") + QString::number(i));
            OutputDebugString(QStringLiteral("COMP:") + name);
            if (hasCaption(c)) {
                // A miss is noted when a library is loaded and the caption looks like words: it
                // differs from the object's name and has two Latin letters in a row. "Open" is
                // noted, while "..." or "1" is not.
                if (tm.TransformCaption(formName, name, text))
                    setCaption(c, text);
                else if (tm.LibraryLoaded() && captionOf(c) != name &&
                         captionOf(c).contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
                    tm.NoteMissing(formName + QLatin1Char('/') + name +
                                   QStringLiteral(".Caption")); // a word left in English
                // Covers captions that were empty from the start as well as those the table has
                // just set to empty.
                if (captionOf(c).isEmpty()) {
                    const QString single = tm.TransformSingleString(formName, name, QStringLiteral("Caption"), QString());
                    if (!single.isEmpty())
                        setCaption(c, single);
                }
            }
            if (auto *w = qobject_cast<QWidget *>(c); w && tm.TransformHint(formName, name, text)) {
                w->setToolTip(text);
                OutputDebugString(QStringLiteral("HINT: ") + text);
            } else if (auto *a = qobject_cast<QAction *>(c); a && !a->isSeparator() && tm.TransformHint(formName, name, text)) {
                a->setToolTip(text);
            }
            // Refilling drops the old items with their data and the current choice, so a form
            // should set those after Loaded. Without a list entry the items stay as they are.
            if (auto *combo = qobject_cast<QComboBox *>(c); combo && tm.TransformList(formName, name, text)) {
                combo->clear();
                combo->addItems(SplitDelimitedList(text));
            } else if (auto *lw = qobject_cast<QListWidget *>(c); lw && tm.TransformList(formName, name, text)) {
                lw->clear();
                lw->addItems(SplitDelimitedList(text));
            } else if (auto *rich = qobject_cast<QTextEdit *>(c); rich && tm.TransformList(formName, name, text)) {
                // The pane must be emptied first because FillRichEditFromList appends.
                rich->clear();
                FillRichEditFromList(rich, text);
            } else if (auto *plain = qobject_cast<QPlainTextEdit *>(c); plain && tm.TransformList(formName, name, text)) {
                // Plain panes get one item per line, and markup tags are not interpreted but
                // appear as text.
                plain->setPlainText(SplitDelimitedList(text).join(QLatin1Char('\n')));
            }
        }
    } catch (const Exception &e) {
        OutputDebugString(e.Message);
        return;
    }
    OutputDebugString(QStringLiteral("Leaving Transformer"));
}
