// The ANSI code page of the files the program shares with Windows installations
// (Settings.ini, Presenters.ini, the catalogue files): Windows-1252, not Latin-1, so
// that "€" and the typographic quotes survive a round trip.
#pragma once

#include <QByteArray>
#include <QString>

QString AnsiToString(const QByteArray &bytes);
// Characters the code page lacks become the code page's substitute character.
QByteArray StringToAnsi(const QString &text);
