// The exception families of the desktop program. ClassName() is the text that the
// exception report looks up, so each class names itself as the user-facing tables expect.
#pragma once

#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8(Message.toUtf8()) {}
    const char *what() const noexcept override { return utf8.constData(); }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    QString Message;

private:
    QByteArray utf8;
};

// The class library's silent abort: ends an operation without a report of its own.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

#define KX_EXCEPTION(Name, Base)                                          \
    class Name : public Base {                                            \
    public:                                                               \
        using Base::Base;                                                 \
        QString ClassName() const override { return QStringLiteral(#Name); } \
    };

KX_EXCEPTION(ENavRAPIException, Exception)
KX_EXCEPTION(ENavRAPIConnectionException, ENavRAPIException)
KX_EXCEPTION(ENavRAPIStorageException, ENavRAPIException)
KX_EXCEPTION(ENavRAPIInitialisationException, ENavRAPIException)
KX_EXCEPTION(ENavRAPITransferFileException, ENavRAPIException)
KX_EXCEPTION(ENavRAPIFileOperationAbortedException, ENavRAPIException)

// The class library's input/output error: a file that cannot be opened, read or written.
KX_EXCEPTION(EInOutError, Exception)
