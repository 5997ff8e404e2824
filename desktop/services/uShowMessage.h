// A plain message to the user; tests and windowless runs install their own sink.
#pragma once

#include <QString>

using TShowMessageHandler = void (*)(const QString &text);

void ShowMessage(const QString &text);
TShowMessageHandler SetShowMessageHandler(TShowMessageHandler handler); // returns the previous one
