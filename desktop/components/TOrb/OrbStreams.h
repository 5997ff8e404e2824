#pragma once
// Typed little-endian primitives over an in-memory stream: object records, drawing tools
// and the records of layer and metadata files go through these.

#include "OrbPersist.h"

#include <QByteArray>
#include <QRect>

class TOrbMemoryStream {
public:
    TOrbMemoryStream() = default;
    explicit TOrbMemoryStream(QByteArray data) : Data(std::move(data)) {}
    QByteArray Data;
    qint64 Position = 0;
    qint64 Size() const { return Data.size(); }
    void Clear() { Data.clear(); Position = 0; }
};

class TOrbStreamReader : public TOrbRoot {
    ORB_CLASS(TOrbStreamReader, TOrbRoot)
public:
    // The stream stays the caller's.
    explicit TOrbStreamReader(TOrbMemoryStream *stream) : FStream(stream) {}
    TOrbMemoryStream *Stream() const { return FStream; }

    // A read past the end raises EOrbException and leaves the position where it was.
    virtual void ReadBuffer(void *buf, qint64 count);
    virtual void Read(void *buf, qint64 count) { ReadBuffer(buf, count); }
    virtual bool ReadBoolean();
    virtual double ReadDouble();
    virtual uint16_t ReadWord();
    virtual int8_t ReadShortInt();
    virtual int16_t ReadSmallInt();
    virtual int32_t ReadInteger();
    virtual QString ReadShortString();
    virtual TOrbPoint ReadPoint(bool withHeight, bool inMinutes);
    virtual QRect ReadRect();
    virtual TOrbRect ReadOrbRect();
    uint8_t ReadByte();
    uint32_t ReadLongWord();

private:
    TOrbMemoryStream *FStream;
};

class TOrbStreamWriter : public TOrbRoot {
    ORB_CLASS(TOrbStreamWriter, TOrbRoot)
public:
    // Takes ownership of the stream (a new one when none is given).
    explicit TOrbStreamWriter(TOrbMemoryStream *stream = nullptr);
    ~TOrbStreamWriter() override;
    TOrbMemoryStream *Stream() const { return FStream; }
    const QByteArray &Bytes() const { return FStream->Data; }

    virtual void WriteBuffer(const void *buf, qint64 count);
    virtual void Write(const void *buf, qint64 count) { WriteBuffer(buf, count); }
    virtual void WriteBoolean(bool b);
    virtual void WriteDouble(double d);
    virtual void WriteWord(uint16_t w);
    virtual void WriteShortInt(int8_t v);
    virtual void WriteSmallInt(int16_t v);
    virtual void WriteInteger(int32_t v);
    virtual void WriteShortString(const QString &s);
    virtual void WriteRect(const QRect &r);
    virtual void WritePoint(const TOrbPoint &p, bool withHeight, bool inMinutes);
    virtual void WriteOrbRect(const TOrbRect &r);
    void WriteByte(uint8_t b);
    void WriteLongWord(uint32_t v);

private:
    TOrbMemoryStream *FStream;
};
