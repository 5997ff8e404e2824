// PC files replaced in one step by a whole new one.
#include "uWholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>

QString PartialNameFor(const QString &target) { return target + QStringLiteral(".tmp"); }

bool ReplaceWithWhole(const QString &partial, const QString &target)
{
    std::error_code ec;
    // a rename within one folder replaces the old file at once: there is no moment without it
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (!ec) return true;
    QFile::remove(partial);
    return false;
}
