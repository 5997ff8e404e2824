// A serial port for tests: a receiver that answers its script only at one baud rate.
#pragma once

#include "serialport.h"

class TFakeSerialPort : public ISerialPort {
public:
    QString Device;          // the only device it opens; empty: any
    bool Present = true;     // false: every open fails
    int AnswerBaud = 4800;   // the script is heard only at this rate
    QByteArray Script;       // bytes delivered, all at once, while open at AnswerBaud
    int Opens = 0;           // open attempts
    int Baud = 0;            // the rate of the last open
    bool Hardware = false;

    bool open(const QString &device, int baud, bool hardwareHandshake) override
    {
        ++Opens;
        opened = Present && (Device.isEmpty() || device == Device);
        Baud = baud;
        Hardware = hardwareHandshake;
        return opened;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    qint64 bytesWaiting() override { return opened && Baud == AnswerBaud ? Script.size() - at : 0; }
    QByteArray read(qint64 maxBytes) override
    {
        if (!opened || Baud != AnswerBaud)
            return QByteArray();
        const QByteArray part = Script.mid(at, maxBytes);
        at += part.size();
        return part;
    }
    QString errorString() const override { return Present ? QString() : QStringLiteral("No such file or directory"); }

private:
    bool opened = false;
    qsizetype at = 0;
};
