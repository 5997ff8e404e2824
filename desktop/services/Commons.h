// Which edition the program serves, fixed at start from the command line's product code.
#pragma once

#include <QString>
#include <cstdint>

void InitProductIdentity(const QString &code);
uint8_t GetProductType();
QString GetProductTitle();
