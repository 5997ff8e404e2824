// Typed little-endian readers and writers over an in-memory stream, used by object records,
// drawing tools and layer and metadata files; a read past the end raises and moves nothing.
#include "OrbStreams.h"
#include "OrbConsts.h"

#include <cstring>

namespace {
// Turns numbers, strings, points and boxes into bytes, lowest byte first, and back. Typed reads
// end in ReadBuffer, which checks the bounds and moves the position; typed writes end in
// WriteBuffer, which grows the data. The position belongs to the stream and the bytes carry no
// field marks, so a record must be read in the order, and with the flags, it was written with.
template <class T> T FromLittle(const unsigned char *b)
{
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= std::make_unsigned_t<T>(std::make_unsigned_t<T>(b[i]) << (8 * i));
    // The bits are gathered unsigned and take their sign here: the bytes FE FF give 0xFFFE, which
    // is -2 as int16_t.
    return T(v);
}

template <class T> void ToLittle(T value, unsigned char *b)
{
    auto v = std::make_unsigned_t<T>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        b[i] = (unsigned char)(v >> (8 * i));
}

template <class T> T ReadLittle(TOrbStreamReader &r)
{
    unsigned char b[sizeof(T)];
    r.ReadBuffer(b, sizeof b);
    return FromLittle<T>(b);
}

template <class T> void WriteLittle(TOrbStreamWriter &w, T value)
{
    unsigned char b[sizeof(T)];
    ToLittle(value, b);
    w.WriteBuffer(b, sizeof b);
}
} // namespace

void TOrbStreamReader::ReadBuffer(void *buf, qint64 count)
{
    // Comparing with the bytes left, rather than adding count to the position, cannot overflow on
    // a huge count. With 10 bytes and position 8, a count of 2 passes and 3 raises.
    if (count < 0 || FStream->Position < 0 || count > FStream->Size() - FStream->Position)
        throw EOrbException(OrbText::StreamReadError());
    if (count > 0)
        std::memcpy(buf, FStream->Data.constData() + FStream->Position, size_t(count));
    FStream->Position += count;
}

uint8_t TOrbStreamReader::ReadByte() { return ReadLittle<uint8_t>(*this); }
// A byte other than 'T' reads as false, not just the 'F' that WriteBoolean stores.
bool TOrbStreamReader::ReadBoolean() { return ReadByte() == 'T'; }

double TOrbStreamReader::ReadDouble()
{
    const uint64_t bits = ReadLittle<uint64_t>(*this);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

uint16_t TOrbStreamReader::ReadWord() { return ReadLittle<uint16_t>(*this); }
int8_t TOrbStreamReader::ReadShortInt() { return ReadLittle<int8_t>(*this); }
int16_t TOrbStreamReader::ReadSmallInt() { return ReadLittle<int16_t>(*this); }
int32_t TOrbStreamReader::ReadInteger() { return ReadLittle<int32_t>(*this); }
uint32_t TOrbStreamReader::ReadLongWord() { return ReadLittle<uint32_t>(*this); }

QString TOrbStreamReader::ReadShortString()
{
    const uint8_t n = ReadByte();
    QByteArray chars(n, '\0');
    ReadBuffer(chars.data(), n);
    return QString::fromLatin1(chars);
}

TOrbPoint TOrbStreamReader::ReadPoint(bool withHeight, bool inMinutes)
{
    int32_t v[3] = {0, 0, 0};
    for (int i = 0; i < (withHeight ? 3 : 2); ++i)
        // Beyond 397 degrees the minutes overflow 32 bits: they wrap, as the stored records did.
        v[i] = inMinutes ? int32_t(uint32_t(int32_t(ReadSmallInt())) * uint32_t(OrbUnitsPerMinute)) : ReadInteger();
    // A longitude beyond the half circle comes back one turn over: 1,000,000,000 becomes
    // -944,000,000.
    return MakePointH(v[0], v[1], v[2]);
}

QRect TOrbStreamReader::ReadRect()
{
    // Separate declarators run left to right; as arguments of one call the four reads would have
    // no fixed order.
    const int32_t l = ReadInteger(), t = ReadInteger(), r = ReadInteger(), b = ReadInteger();
    // QRect's corners are inclusive: stored left 0 and right 10 give a last column of 9 and a
    // width of 10.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

TOrbRect TOrbStreamReader::ReadOrbRect()
{
    TOrbRect r;
    r.Left = ReadInteger();
    r.Top = ReadInteger();
    r.Width = ReadInteger();
    r.Height = ReadInteger();
    return r;
}

TOrbStreamWriter::TOrbStreamWriter(TOrbMemoryStream *stream) : FStream(stream ? stream : new TOrbMemoryStream) {}

// Pointers from Stream() and the reference from Bytes() end with the writer, so copy the bytes out
// first.
TOrbStreamWriter::~TOrbStreamWriter() { delete FStream; }

void TOrbStreamWriter::WriteBuffer(const void *buf, qint64 count)
{
    if (count <= 0)
        return;
    const qint64 end = FStream->Position + count;
    // A write in the middle overwrites and grows the data just by what sticks out: size 10,
    // position 8 and count 4 give size 12.
    if (end > FStream->Size())
        FStream->Data.resize(end);
    std::memcpy(FStream->Data.data() + FStream->Position, buf, size_t(count));
    FStream->Position = end;
}

void TOrbStreamWriter::WriteByte(uint8_t b) { WriteLittle(*this, b); }
void TOrbStreamWriter::WriteBoolean(bool b) { WriteByte(b ? 'T' : 'F'); }

void TOrbStreamWriter::WriteDouble(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof d);
    WriteLittle(*this, bits);
}

void TOrbStreamWriter::WriteWord(uint16_t w) { WriteLittle(*this, w); }
void TOrbStreamWriter::WriteShortInt(int8_t v) { WriteLittle(*this, v); }
void TOrbStreamWriter::WriteSmallInt(int16_t v) { WriteLittle(*this, v); }
void TOrbStreamWriter::WriteInteger(int32_t v) { WriteLittle(*this, v); }
void TOrbStreamWriter::WriteLongWord(uint32_t v) { WriteLittle(*this, v); }

void TOrbStreamWriter::WriteShortString(const QString &s)
{
    // The length has one byte, so the text is cut to match: uint8_t(300) would be 44, and a reader
    // would lose its place.
    const QByteArray chars = s.toLatin1().left(255);
    WriteByte(uint8_t(chars.size()));
    WriteBuffer(chars.constData(), chars.size());
}

void TOrbStreamWriter::WriteRect(const QRect &r)
{
    // Stored as left, top, right, bottom with exclusive right and bottom.
    WriteInteger(r.left());
    WriteInteger(r.top());
    WriteInteger(r.right() + 1);
    WriteInteger(r.bottom() + 1);
}

void TOrbStreamWriter::WritePoint(const TOrbPoint &p, bool withHeight, bool inMinutes)
{
    const int32_t v[3] = {p.Longitude, p.Latitude, p.Height};
    for (int i = 0; i < (withHeight ? 3 : 2); ++i) {
        // Division drops the part below a minute: 135,000 units are stored as 1 and read back as
        // 90,000. The cast loses nothing, as the largest 32-bit value gives 23,860.
        if (inMinutes)
            WriteSmallInt(int16_t(v[i] / OrbUnitsPerMinute));
        else
            WriteInteger(v[i]);
    }
}

void TOrbStreamWriter::WriteOrbRect(const TOrbRect &r)
{
    WriteInteger(r.Left);
    WriteInteger(r.Top);
    WriteInteger(r.Width);
    WriteInteger(r.Height);
}
