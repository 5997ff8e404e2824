// Which edition the program serves: the command line's product code is matched in a fixed order
// to a product type and title, fixed for the whole run.
#include "Commons.h"

namespace {

uint8_t productType = 0;
QString productTitle;

struct TProduct {
    const char *code;
    uint8_t type;
    const char *title;
};

// tested in this order; the first match wins
const TProduct products[] = {
    {"WYV", 3, "Wyv Desktop"},
    {"TRP", 1, "Trailon"},
    {"SAB", 5, "Trailon"},
    {"PLM", 2, "Trailon"},
    {"MRW", 4, "MORWEN mobile navigation"},
    {"RDQ", 6, "RDQ-71 Desktop"},
};

} // namespace

void InitProductIdentity(const QString &code)
{
    productType = 0;
    productTitle = QStringLiteral("UnknownTitle");
    const QString upper = code.toUpper();
    for (const TProduct &p : products) {
        if (upper == QLatin1String(p.code)) {
            productType = p.type;
            productTitle = QString::fromLatin1(p.title);
            return;
        }
    }
}

uint8_t GetProductType() { return productType; }

QString GetProductTitle() { return productTitle; }
