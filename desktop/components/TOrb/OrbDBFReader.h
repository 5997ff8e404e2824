#pragma once
// The attribute table beside a shape file: one record at a time, fields as trimmed text.

#include <QString>
#include <shapefil.h>
#include <stdexcept>

class EDBFException : public std::runtime_error {
public:
    explicit EDBFException(const QString &message) : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

// Opens shapelib's files under the name given, or under the same name in another letter case
// (tables copied from other systems often carry ".DBF" or ".SHX"); its errors are logged.
void OrbShapeHooks(SAHooks *hooks);
// Windows-1252, as the tables and interchange files are written on Windows.
QString OrbFromAnsi(const QByteArray &bytes);

class TOrbDBFReader {
public:
    // Refuses any version byte but 3 and $83 with "Unsupported DBase III version in Stream".
    explicit TOrbDBFReader(const QString &fileName);
    ~TOrbDBFReader();
    TOrbDBFReader(const TOrbDBFReader &) = delete;
    TOrbDBFReader &operator=(const TOrbDBFReader &) = delete;

    bool First();
    // N is 1-based; nothing when N <= 0. Past the last record every field is empty.
    void GotoRecord(int32_t n);
    // Field i of the current record, trimmed; "" for a field that does not exist.
    QString GetField(int32_t i) const;
    int32_t FieldCount() const { return FFieldCount; }
    int32_t RecordCount() const { return FRecordCount; }

private:
    DBFHandle FHandle = nullptr;
    int32_t FFieldCount = 0;
    int32_t FRecordCount = 0;
    int32_t FRecord = 0; // 0-based; -1 when there is none
    bool FUtf8 = false;
};
