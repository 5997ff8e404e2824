#pragma once
// The minimal element tree of environment files: an element is a list of lines, each an
// attribute, a child element or a text line, in file order. There is no escaping.

#include "OrbSysUtils.h"

#include <QString>
#include <memory>
#include <vector>

class OrbXML_Element {
public:
    enum class TLineKind { Attribute, Element, Text };
    struct TLine {
        TLineKind Kind;
        QString Text; // "name=\"value\"", the child's name, or the text
        std::unique_ptr<OrbXML_Element> Child;
    };

    void AddAttribute(const QString &name, const QString &value);
    void AddBoolAttribute(const QString &name, bool value);
    void AddIntAttribute(const QString &name, int64_t value);
    void AddFloatAttribute(const QString &name, Extended value);
    // Takes ownership of child.
    void AddElement(const QString &name, OrbXML_Element *child);
    void AddText(const QString &text);

    const std::vector<TLine> &Lines() const { return FLines; }

    static const OrbXML_Element *FindElement(const OrbXML_Element *e, const QString &name, int n);
    static QString GetAttribute(const OrbXML_Element *e, const QString &name, const QString &def);
    static bool GetBoolAttribute(const OrbXML_Element *e, const QString &name, bool def);
    static int64_t GetIntAttribute(const OrbXML_Element *e, const QString &name, int64_t def);
    static Extended GetFloatAttribute(const OrbXML_Element *e, const QString &name, Extended def);

private:
    std::vector<TLine> FLines;
};

class OrbXML_Document {
public:
    OrbXML_Document();
    // Whether the file existed; a missing file gives an empty root.
    bool LoadFromFile(const QString &name);
    void Parse(const QString &text);
    void SaveToFile(const QString &name) const;
    QString AsText() const;
    OrbXML_Element *Root() { return FRoot.get(); }
    const OrbXML_Element *Root() const { return FRoot.get(); }

private:
    std::unique_ptr<OrbXML_Element> FRoot;
};

// Float text with "." as the separator, whatever the locale.
QString OrbFloatToStr(Extended x);
