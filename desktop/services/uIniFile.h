// INI text edited in place: sections and keys are found without regard to case, every
// other line is kept, a written key replaces its line where it stands, a missing key is
// appended to its section and a missing section to the end of the file.
#pragma once

#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(QString fileName); // reads the file when it exists
    QString FileName() const { return fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const; // any integer but 0 is true
    double ReadFloat(const QString &section, const QString &key, double def) const;
    QStringList ReadSectionLines(const QString &section) const; // the raw lines of a section
    bool SectionExists(const QString &section) const;
    QStringList ReadSections() const;                       // section names in file order
    QStringList ReadSection(const QString &section) const;  // key names in file order
    bool ValueExists(const QString &section, const QString &key) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value); // "1" and "0"
    void WriteFloat(const QString &section, const QString &key, double value);

    void EraseSection(const QString &section); // the header, its lines and the blank lines after them
    void DeleteKey(const QString &section, const QString &key);

    bool UpdateFile() const; // false when the file cannot be written

private:
    int findSection(const QString &section) const; // index of the header line or -1
    int sectionEnd(int header) const;              // index after the section's last line
    int findKey(int header, const QString &key, QString *value) const;

    QString fileName;
    QStringList lines;
    QString eol = QStringLiteral("\r\n");
};
