// The C library's numbers in a locale whose decimal separator is a comma, as Qt sets it at
// start for a German user. A system without that locale gets it generated into a folder of
// the test's own (LOCPATH); where that cannot be done the test says so and skips.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <clocale>
#include <string>

class TCommaLocale {
public:
    TCommaLocale() : previous(std::setlocale(LC_ALL, nullptr))
    {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            static QTemporaryDir generated;
            static const bool made =
                generated.isValid() &&
                (QProcess::execute(QStringLiteral("localedef"),
                                   {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                    generated.filePath(QStringLiteral("de_DE.UTF-8"))}),
                 true);
            if (made) {
                qputenv("LOCPATH", generated.path().toLocal8Bit());
                ownPath = true;
                std::setlocale(LC_ALL, "de_DE.UTF-8");
            }
        }
        const std::lconv *c = std::localeconv();
        active = c && c->decimal_point && std::string(c->decimal_point) == ",";
    }
    ~TCommaLocale()
    {
        std::setlocale(LC_ALL, previous.c_str());
        if (ownPath)
            qunsetenv("LOCPATH");
    }
    bool Active() const { return active; }
    static const char *Reason() { return "no locale with a decimal comma (de_DE.UTF-8) on this system, nor localedef to make one"; }

private:
    std::string previous;
    bool active = false, ownPath = false;
};
