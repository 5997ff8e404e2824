// Texts of the forms and messages from the language library of the current language.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLibrary;
class QTextEdit;
class QWidget;

// The language library's exports: each writes a malloc'd UTF-8 text into *result
// (freeing what was there) and the caller frees it; "#NOT AVAILABLE#" means no entry.
extern "C" {
using TTransformSingleStringProc = void (*)(char **result, const char *section, const char *ident,
                                            const char *key, const char *def);
using TTransformComponentProc = void (*)(char **result, const char *formName, const char *componentName);
}

class TLanguageTransformManager {
public:
    // The one manager; raises "Transform Manager not active" when there is none.
    static TLanguageTransformManager &TransformManager();
    static void CreateManager(const QString &languageCode); // LoadDefaultLanguage
    static void FreeManager();

    ~TLanguageTransformManager();

    QString LanguageCode() const { return languageCode; }
    QString LibraryPrefix() const { return libraryPrefix; }
    bool LibraryLoaded() const;

    void SetLanguage(const QString &code);
    void SetLibraryPrefix(const QString &prefix);
    // Where language libraries are looked for: the program's folder unless a test says otherwise.
    void SetLibraryFolder(const QString &folder);
    void LoadLanguageLibrary();
    void UnloadLanguageLibrary();

    QString TransformSingleString(const QString &section, const QString &ident, const QString &key,
                                  const QString &def) const;
    // False when there is no translation: the caller keeps its own text.
    bool TransformCaption(const QString &form, const QString &component, QString &text) const;
    bool TransformHint(const QString &form, const QString &component, QString &text) const;
    bool TransformList(const QString &form, const QString &component, QString &text) const;
    // The texts a loaded library had no entry for, so that the English ones were shown:
    // "Section/Ident.Key" of messages, "Form/Component.Caption" of captions, once each.
    QStringList MissingTexts() const { return missing; }
    void NoteMissing(const QString &entry) const;

  private:
    explicit TLanguageTransformManager(QString code);
    bool callComponent(TTransformComponentProc proc, const QString &form, const QString &component,
                       QString &text) const;

    QString languageCode;
    QString libraryPrefix;
    QString libraryFolder;
    std::unique_ptr<QLibrary> library;
    TTransformSingleStringProc singleString = nullptr;
    TTransformComponentProc caption = nullptr;
    TTransformComponentProc hint = nullptr;
    TTransformComponentProc list = nullptr;
    mutable QStringList missing;
};

// Splits a "|"-delimited list with double-quoted items (see the language tables' README).
QStringList SplitDelimitedList(const QString &text);
void FillRichEditFromList(QTextEdit *richEdit, const QString &text);
void AppendMarkupParagraph(QTextEdit *richEdit, QString paragraph);

// Placed on a form: translates the form's captions, hints, lists and lines once the
// form has built its components (the form calls Loaded at the end of its constructor).
class TLanguageTransform : public QObject {
    Q_OBJECT
public:
    explicit TLanguageTransform(QWidget *owner);
    void Loaded();
    virtual void TranslateOwner();
};
