// The unit's file names on the PC. The unit names its files with any wide characters; the PC
// keeps a copy under the unit's own name where a Windows PC holds that name as it is (through
// the device link's 8-bit file names, Windows-1252), and otherwise under a safe name, with the
// unit's own in the record UnitNames.txt at the top of the folder the copies are in. Every copy
// of the unit's files to the PC and back goes through this one map.
#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// Whether a Windows PC holds a file or folder of this name as it is: every character in its
// 8-bit code page, none of \ / : * ? " < > | or a control character, no trailing dot or blank,
// no device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with or without an extension).
bool PcHoldsName(const QString &name);
// The nearest name it holds: each character it lacks "_", a trailing dot or blank "_", a device
// name with "_" in front.
QString PcSafeName(const QString &name);

class TUnitNames {
  public:
    // The map of the copies below pcFolder: its record read; reserved are the folder's own files
    // at its top, whose names no copy takes.
    explicit TUnitNames(const QString &pcFolder, const QStringList &reserved = {});
    static const QString RecordName;

    // The copy's path for a unit path below the unit's root ("\" or "/" separated): the name the
    // record or a copy already there gives it, else the unit's own where the PC holds it and no
    // other name of that folder differs from it only in case, else a free safe name, recorded.
    // False for an empty, absolute or climbing path.
    bool PcPath(const QString &unitPath, QString &pcPath);
    // Only looks: a name the record does not give is the unit's own (an earlier version's copies).
    bool FindPcPath(const QString &unitPath, QString &pcPath) const;
    // The unit path ("\" separated) a path below the folder (absolute or relative) stands for.
    QString UnitPath(const QString &pcPath) const;
    bool IsRecord(const QString &pcPath) const;
    // The record written whole when it gives a name, removed when it gives none.
    bool Save() const;

  private:
    struct TEntry {
        QString pc, unit;
        bool recorded = false;
    };
    QList<TEntry> &entriesOf(const QString &pcParent); // the record's and those on the disk
    bool taken(const QList<TEntry> &entries, const QString &pcParent, const QString &candidate,
               const QString &unitName) const;
    QString relativeOf(const QString &pcPath) const;

    QString folder;
    QSet<QString> reserved; // case-folded
    QMap<QString, QList<TEntry>> entries; // by the parent's path below the folder ("/" separated)
    QSet<QString> scanned;
};

// The text form of a name in a file: UTF-8 with "%" and four hex digits for "%", ";" (a comment),
// a tab, a control character or a lone surrogate, so every wide name comes back as it went; with
// asciiOnly every character beyond ASCII too, for a file read in the PC's 8-bit code page.
QByteArray UnitNameText(const QString &name, bool asciiOnly = false);
QString UnitNameFromText(const QByteArray &text);
// The ASCII text form for a value of an INI file, whose reader trims its values: a leading or
// trailing blank as "%0020" too. Read back by UnitNameFromText.
QByteArray UnitNameIniText(const QString &name);

// Where a unit path stands among the names of the unit's files: at its own spelling, else at one
// that differs from it only in case when the unit lists no file of that spelling itself (a unit
// that finds its names without regard to case: the lists' "FavVer4.dat" is its "favver4.dat").
qsizetype IndexOfUnitPath(const QStringList &names, const QString &path, const QSet<QString> &listed = {});
