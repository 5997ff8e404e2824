// The attribute-table reader over shapelib's DBF functions: the version check, records by
// number, and field text decoded as the table's code page says (Windows-1252 or UTF-8).

#include "OrbDBFReader.h"
#include "OrbConsts.h"
#include "winpath.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>

namespace {

// Tries the exact name first and looks for another spelling only when that fails. A null result
// tells shapelib that the file could not be opened.
SAFile OpenAnyCase(const char *filename, const char *access)
{
    FILE *f = std::fopen(filename, access);
    if (!f) {
        const QFileInfo fi(QString::fromLocal8Bit(filename));
        const std::string found = winpath::resolve(fi.path().toStdString(), fi.fileName().toStdString());
        f = std::fopen(found.c_str(), access);
    }
    // shapelib's default read, seek and close hooks stay in use and cast this handle back to
    // FILE*, so it has to come from stdio.
    return reinterpret_cast<SAFile>(f);
}

void LogError(const char *message) { qWarning("shapelib: %s", message); }

bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }

} // namespace

QString OrbFromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    // Qt may lack this codec. Latin-1 then differs only for bytes 0x80 to 0x9F, for instance 0x80,
    // the euro sign in Windows-1252.
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
}

void OrbShapeHooks(SAHooks *hooks)
{
    // The defaults fill the whole structure, so they must come before the two replacements.
    SASetupDefaultHooks(hooks);
    hooks->FOpen = OpenAnyCase;
    hooks->Error = LogError;
}

TOrbDBFReader::TOrbDBFReader(const QString &fileName)
{
    QFile f(fileName);
    char version = 0;
    // The cast matters where char is signed: byte 0x83 would then compare as a negative number and
    // never match.
    if (!f.open(QIODevice::ReadOnly) || !f.getChar(&version) || (version != 3 && uint8_t(version) != 0x83))
        throw EDBFException(OrbText::UnsupportedDBF());
    f.close();
    SAHooks hooks;
    OrbShapeHooks(&hooks);
    FHandle = DBFOpenLL(QFile::encodeName(fileName).constData(), "rb", &hooks);
    if (!FHandle)
        throw EDBFException(OrbText::UnsupportedDBF());
    FFieldCount = DBFGetFieldCount(FHandle);
    FRecordCount = DBFGetRecordCount(FHandle);
    // A code page file beside the table may say UTF-8; the table's own byte is not trusted.
    const QFileInfo fi(fileName);
    // Only the last extension is replaced: "a.b.dbf" looks for "a.b.cpg".
    const std::string cpg = winpath::resolve(fi.path().toStdString(), (fi.completeBaseName() + QStringLiteral(".cpg")).toStdString());
    QFile page(QString::fromStdString(cpg));
    if (page.open(QIODevice::ReadOnly)) {
        const QByteArray name = page.read(64).trimmed().toUpper();
        FUtf8 = name == "UTF-8" || name == "UTF8" || name == "65001";
    }
    First();
}

TOrbDBFReader::~TOrbDBFReader()
{
    if (FHandle)
        DBFClose(FHandle);
}

bool TOrbDBFReader::First()
{
    // An empty table gets -1, yet the result is still true: it reports an open table, not a
    // record.
    FRecord = FRecordCount > 0 ? 0 : -1;
    return FHandle != nullptr;
}

void TOrbDBFReader::GotoRecord(int32_t n)
{
    if (n <= 0)
        return;
    // With 10 records, 10 selects index 9 and 11 selects none.
    FRecord = n <= FRecordCount ? n - 1 : -1;
}

QString TOrbDBFReader::GetField(int32_t i) const
{
    if (i < 0 || i >= FFieldCount || FRecord < 0)
        return QString();
    // The text lies in a buffer that shapelib reuses on the next read, so it is copied into a
    // QString at once.
    const char *raw = DBFReadStringAttribute(FHandle, FRecord, i);
    if (!raw)
        return QString();
    QString text = FUtf8 ? QString::fromUtf8(raw) : OrbFromAnsi(QByteArray(raw));
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlankOrControl(text[b]))
        ++b;
    while (e > b && IsBlankOrControl(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}
