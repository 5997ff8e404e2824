// The sibling programs the main window starts (installers, the boot-loader tool, setup
// programs, the POI editor, the base loader, the cleaner, the file installer, the PDF reader's
// installer): their command lines, working folders and the process names watched while they
// run. The programs themselves are not ours; only how they are called is.
#pragma once

#include <QString>
#include <cstdint>

enum class TChild {
    HandheldSetup,    // product 1: the Pocket PC setup program
    PalmInstaller,    // product 2
    UnitInstaller,    // product 4
    BootLoaderTool,   // product 5, boot loader
    ModelSetup,       // product 5, application
    POIEditor,
    BaseLoader,
    Cleaner,
    PDFReaderInstaller,
};

struct TChildContext {
    int ProductType = 0;
    QString ProgramFolder; // ends with the separator
    QString ProductCode, LanguageCode; // LanguageCode upper case
    QString Model;         // product 5's model
    int DisplayClass = 0;  // 0 VGA, 1 QVGA
    bool ForceBootLoader = false;
};

struct TChildProgram {
    QString CommandLine, Folder;
    uint16_t Show = 1; // 0 hidden, 1 normal
    QString Watch, SecondWatch;
    QString Program; // the file that must exist for the start (empty: always started)
};

TChildProgram ChildProgram(TChild which, const TChildContext &c);

// "docs\<name>(<language>).pdf" in the program folder.
QString ManualPath(const QString &programFolder, const QString &name, const QString &manualLanguage);
