/*
 * Decides whether a unit needs newer software by reading version texts from ini files and
 * comparing them part by part. The product type selects the file, section and key, and a file that
 * is missing or can't be read yields a default text instead of an exception.
 * ApplicationUpgradeRequired joins the steps: it reads the required version, lets the caller fetch
 * the unit's version file if there is none, then splits and compares both texts. RunUpgradeChecks
 * runs the caller's own checks for a product type and keeps the answers gathered before one
 * raises.
 */
#include "uUpgradeRules.h"

#include "SHPWrapper.h"
#include "uIniFile.h"
#include "uLanguageForms.h"
#include "uTrace.h"

#include <QFileInfo>

TVersion SplitVersion(const QString &text)
{
    TVersion v;
    const QString trimmed = text.trimmed();
    // Splitting an empty text would give one empty part, which toInt refuses, so it is answered
    // here as 0.0.0.
    if (trimmed.isEmpty()) return v;
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    int32_t *fields[] = {&v.Major, &v.Minor, &v.Revision};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].trimmed().toInt(&ok, 10);
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(parts[i]));
        *fields[i] = value;
    }
    return v;
}

// A part counts only when those before it are equal, so 2.0.0 is greater than 1.9.9. orEqual
// matters only once major and minor match: 1.2.3 against 1.2.3 is true with 1 and false otherwise.
bool IsGreaterVersion(int32_t aMajor, int32_t aMinor, int32_t aRevision, int32_t bMajor, int32_t bMinor,
                      int32_t bRevision, int orEqual)
{
    if (aMajor != bMajor) return aMajor > bMajor;
    if (aMinor != bMinor) return aMinor > bMinor;
    return orEqual == 1 ? aRevision >= bRevision : aRevision > bRevision;
}

bool IsGreaterVersion(const TVersion &a, const TVersion &b, int orEqual)
{
    return IsGreaterVersion(a.Major, a.Minor, a.Revision, b.Major, b.Minor, b.Revision, orEqual);
}

namespace {

QString iniValue(const QString &file, const QString &section, const QString &key, const QString &def)
{
    // A folder of that name counts as missing too.
    if (!QFileInfo(file).isFile()) return def;
    try {
        return TIniFile(file).ReadString(section, key, def);
    } catch (const std::exception &) {
        return def;
    }
}

} // namespace

QString GetRequiredFirmwareVersion(const TVersionSources &s)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.GetRequiredFirmwareVersion"));
    // As a required version, 0.0.0 asks for nothing: it isn't greater than an installed 1.0.0.
    const QString zero = QStringLiteral("0.0.0");
    switch (s.ProductType) {
    case 3:
    case 4:
        return iniValue(s.CurrentFolder + "/Wyv" + s.Model + "Bin/WyvApp_" + s.Language + ".ini", "default",
                        "MinBootVersion", zero);
    case 5: {
        // The quotes are part of the key's name in this file. Those in the value are removed,
        // because SplitVersion would raise on a part such as "4 with its quote still on.
        QString v = iniValue(s.CurrentFolder + "/Firmware" + s.Model + "/Firmware.ini", "HKEY_LOCAL_MACHINE\\Korvex",
                             "\"Version\"", zero);
        return v.remove(QLatin1Char('"'));
    }
    case 6:
        return iniValue(s.CurrentFolder + "/RDQ-71Bin/RDQApp_" + s.Language + ".ini", "default", "MinBootVersion",
                        zero);
    default: return zero;
    }
}

QString GetRequiredApplicationVersion(const TVersionSources &s)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.GetRequiredApplicationVersion"));
    const QString zero = QStringLiteral("0.0.0");
    switch (s.ProductType) {
    case 1:
        // Only this product type passes the language through LanguageCodeForm; the others put
        // s.Language into the file name unchanged.
        return iniValue(s.CurrentFolder + "/bin/Config" + LanguageCodeForm(3, s.Language) + ".ini", "Configuration",
                        "Version", zero);
    case 2:
        return iniValue(s.CurrentFolder + "/Parcelbay_" + s.Language + ".ini", "ApplicationVersion", "Version", zero);
    case 3:
    case 4:
        return iniValue(s.CurrentFolder + "/Wyv" + s.Model + "Bin/WyvApp_" + s.Language + ".ini", "default",
                        "AppVersion", zero);
    case 5:
        return iniValue(s.CurrentFolder + "/Wyv" + s.Model + "Bin/Version_" + s.Language + ".ini", "VersionInfo",
                        "VersionID", zero);
    case 6:
        return iniValue(s.CurrentFolder + "/RDQ-71Bin/RDQApp_" + s.Language + ".ini", "default", "AppVersion", zero);
    default: return zero;
    }
}

QString GetInstalledAppVersion(const TVersionSources &s)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.GetInstalledAppVersion"));
    switch (s.ProductType) {
    case 1: return iniValue(s.VersionFilePath, "Configuration", "Version", {});
    case 2: return iniValue(s.VersionFilePath, "VersionInfo", "Version", {});
    case 3:
    case 4:
    case 5:
    case 6: return iniValue(s.VersionFilePath, "VersionInfo", "VersionID", {});
    default: return {};
    }
}

TVersion GetRequiredGPSVersion(const TVersionSources &s)
{
    TVersion v;
    const QString file = s.ProgramFolder + "/RCV1500Firmware/gpsfirmware.ini";
    if (!QFileInfo(file).isFile()) return v;
    // This read doesn't go through iniValue, so whatever TIniFile raises reaches the caller.
    const TIniFile ini(file);
    v.Major = ini.ReadInteger("FIRMWARE", "MajorVersion", 0);
    v.Minor = ini.ReadInteger("FIRMWARE", "MinorVersion", 0);
    v.Revision = ini.ReadInteger("FIRMWARE", "Revision", 0);
    return v;
}

QString SecBLVersionText(const TDeviceInformation &info)
{
    // Numbers are padded with zeros, never cut: 2, 1 and 45 give "02.01.0045", which SplitVersion
    // reads back as 2.1.45.
    return QString::asprintf("%.2d.%.2d.%.4d", int(info.VersionMajor), int(info.VersionMinor), int(info.VersionBuild));
}

TUpgradeFlags RunUpgradeChecks(int productType, const TUpgradeChecks &checks)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.IsUpdateRequired"));
    TUpgradeFlags flags;
    // Types 1 and 2 run the application check alone, 4 and 5 add the boot loader, and 3 and 6 run
    // all three.
    const bool bootLoader = productType >= 3 && productType <= 6;
    const bool receiver = productType == 3 || productType == 6;
    const bool application = productType >= 1 && productType <= 6;
    try {
        // The order decides what survives an exception: if GPSFirmware raises, the Firmware answer
        // is kept and Application stays false without being asked. An unset check raises
        // std::bad_function_call and ends the run the same way.
        if (bootLoader) flags.Firmware = checks.Firmware();
        if (receiver) flags.GPSFirmware = checks.GPSFirmware();
        if (application) flags.Application = checks.Application();
    } catch (const std::exception &) {
        // what was found so far stands
    }
    return flags;
}

bool ApplicationUpgradeRequired(const TVersionSources &s, int orEqual, const std::function<void()> &fetch,
                                TVersion *installed, TVersion *required)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.IsApplicationUpgradeRequired"));
    const TVersion r = SplitVersion(GetRequiredApplicationVersion(s));
    if (!QFileInfo(s.VersionFilePath).isFile() && fetch) fetch();
    // The file is looked for again because fetch may not have brought it. On this way out
    // *installed and *required keep the caller's values.
    if (!QFileInfo(s.VersionFilePath).isFile()) return true;
    const TVersion i = SplitVersion(GetInstalledAppVersion(s));
    // The required version goes first: the question is whether it exceeds the installed one. With
    // orEqual 1, equal versions call for an upgrade too.
    const bool result = IsGreaterVersion(r, i, orEqual);
    if (result) {
        if (installed) *installed = i;
        if (required) *required = r;
    }
    return result;
}
