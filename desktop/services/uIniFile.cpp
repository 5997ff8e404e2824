// INI text edited in place: sections and keys found without regard to case, other lines kept,
// written keys replacing their line, and missing keys and sections appended where they belong.
#include "uIniFile.h"

#include "uAnsi.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The main window reads the same few files (the map CD's catalogue, the lists fetched from the
// unit) again at every refresh, and splitting them into lines costs far more than reading them.
// A file's lines are kept with the bytes they came from and used again while the bytes read
// now are the same: any rewrite, whatever its time stamp, is split anew.
struct TSplitFile {
    // The whole content is compared, not a checksum or a time stamp.
    QByteArray bytes;
    QStringList lines;
    QString eol;
};

// A further file beyond this number empties the whole table instead of pushing out a single entry.
constexpr int kSplitFilesKept = 64;
constexpr qsizetype kSplitBytesKept = 1 << 20; // larger files are split at every read

// Guards the table below, which is shared by all TIniFile objects; hold it for every access,
// including reads through an iterator.
QMutex splitGuard;

QHash<QString, TSplitFile> &splitFiles()
{
    static QHash<QString, TSplitFile> files;
    return files;
}

} // namespace

// A file that cannot be opened leaves the object without lines: reads then give their defaults,
// and writes start a new text.
TIniFile::TIniFile(QString name) : fileName(std::move(name))
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    {
        const QMutexLocker lock(&splitGuard);
        const auto kept = splitFiles().constFind(fileName);
        // The lists are implicitly shared, so this copy is cheap, and a later WriteString detaches
        // its own lines without touching the kept ones.
        if (kept != splitFiles().cend() && kept->bytes == bytes) {
            lines = kept->lines;
            eol = kept->eol;
            return;
        }
    }
    const QString text = AnsiToString(bytes);
    // Only a text with bare line feeds and no CR LF at all switches the ending. A mixed file keeps
    // the default one, and UpdateFile then writes a single ending throughout.
    if (!text.contains(QLatin1String("\r\n")) && text.contains(QLatin1Char('\n')))
        eol = QStringLiteral("\n");
    lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    // "a\nb\n" splits into "a", "b" and an empty string. Dropping that last piece keeps
    // UpdateFile, which ends the text with a line ending itself, from adding a blank line at every
    // save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (bytes.size() > kSplitBytesKept)
        return;
    // Splitting ran without the lock, so two threads may both have split the same file; the later
    // insert simply replaces the earlier.
    const QMutexLocker lock(&splitGuard);
    if (splitFiles().size() >= kSplitFilesKept && !splitFiles().contains(fileName))
        splitFiles().clear();
    splitFiles().insert(fileName, {bytes, lines, eol});
}

// Gives the index of the first matching header, or -1. Blanks inside the brackets are ignored, so
// "[ Backup ]" answers to "backup"; reads do not see a second section of the same name.
int TIniFile::findSection(const QString &section) const
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))
            && t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Index just past the section's last line: the next line starting with "[", or the number of lines
// for the last section.
int TIniFile::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < lines.size() && !lines[i].trimmed().startsWith(QLatin1Char('[')))
        ++i;
    return i;
}

// Accepts the -1 of a missing section, so callers can pass findSection's result straight on. The
// first "=" divides key from value: "a=b=c" gives key "a" and value "b=c". Of duplicate keys the
// first counts.
int TIniFile::findKey(int header, const QString &key, QString *value) const
{
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const int eq = lines[i].indexOf(QLatin1Char('='));
        // Skips lines without "=" as well as those with nothing before it.
        if (eq <= 0)
            continue;
        if (lines[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            if (value)
                *value = lines[i].mid(eq + 1).trimmed();
            return i;
        }
    }
    return -1;
}

// A key that is present with nothing after its "=" returns an empty string, not def.
QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    QString value;
    return findKey(findSection(section), key, &value) >= 0 ? value : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const QString text = ReadString(section, key, QString());
    // A leading "$" marks hexadecimal: "$1F" reads as 31. Text that is absent, not wholly numeric
    // or out of int range leaves ok false and yields def.
    const int v = text.startsWith(QLatin1Char('$')) ? text.mid(1).toInt(&ok, 16) : text.toInt(&ok);
    return ok ? v : def;
}

// Any non-zero number is true; a word such as "true" is not a number and gives def.
bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    bool ok = false;
    const double v = ReadString(section, key, QString()).toDouble(&ok);
    return ok ? v : def;
}

QStringList TIniFile::ReadSectionLines(const QString &section) const
{
    const int header = findSection(section);
    if (header < 0)
        return {};
    return lines.mid(header + 1, sectionEnd(header) - header - 1);
}

bool TIniFile::SectionExists(const QString &section) const { return findSection(section) >= 0; }

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
            names << t.mid(1, t.size() - 2).trimmed();
    }
    return names;
}

// Duplicate keys are listed as often as they occur, so the size of the list counts lines rather
// than distinct keys.
QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    for (const QString &line : ReadSectionLines(section)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.trimmed().startsWith(QLatin1Char(';')))
            keys << line.left(eq).trimmed();
    }
    return keys;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key, nullptr) >= 0;
}

void TIniFile::EraseSection(const QString &section)
{
    // Searches again after each removal, so every section of this name goes; each pass removes at
    // least the header, which ends the loop.
    for (int header = findSection(section); header >= 0; header = findSection(section))
        lines.erase(lines.begin() + header, lines.begin() + sectionEnd(header));
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    const int at = findKey(findSection(section), key, nullptr);
    if (at >= 0)
        lines.removeAt(at);
}

// Changes only the lines in memory; nothing reaches the disk before UpdateFile. An existing line
// is replaced whole, taking the key's spelling from the caller.
void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + QLatin1Char('=') + value;
    int header = findSection(section);
    if (header < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    const int at = findKey(header, key, nullptr);
    if (at >= 0) {
        lines[at] = line;
        return;
    }
    int end = sectionEnd(header);
    // With the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4, end moves from
    // 4 to 3 and the new key lands before the blank.
    while (end > header + 1 && lines[end - 1].trimmed().isEmpty())
        --end; // keep the blank line that separates sections after the new key
    lines.insert(end, line);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, QString::number(value, 'g', 15));
}

bool TIniFile::UpdateFile() const
{
    // QSaveFile writes to a temporary file and replaces the old one only in commit(), which also
    // reports an earlier failed write; after a failure the previous content is still there.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text = lines.join(eol);
    // Without lines the file is written empty instead of holding a lone line ending.
    if (!lines.isEmpty())
        text += eol;
    f.write(StringToAnsi(text));
    return f.commit();
}
