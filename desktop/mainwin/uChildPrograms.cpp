/*
 * Works out how each sibling program is called, without starting anything itself. ChildProgram
 * takes the program wanted and a context of product, language and model, and returns a filled
 * TChildProgram: command line, working folder, show state and the process names to watch. Fields a
 * case doesn't set keep their defaults, and an empty Program means no file has to exist before the
 * start. ManualPath builds the path of a PDF manual from the same kind of program folder.
 */
#include "uChildPrograms.h"

#include "uLanguageForms.h"

TChildProgram ChildProgram(TChild which, const TChildContext &c)
{
    const QString q = QStringLiteral("\"");
    // File names are appended directly, so the folder must already end with its separator.
    const QString &pf = c.ProgramFolder;
    // The kind of language code differs between programs (2, 4, 7, 9, 11 or 12), so the number in
    // each case belongs to that program's call.
    auto form = [&c](int kind) { return LanguageCodeForm(kind, c.LanguageCode); };
    TChildProgram p;
    switch (which) {
    case TChild::HandheldSetup:
        // Display class 0 puts "_vga" between the language and ".exe"; other classes add nothing.
        p.Program = pf + QStringLiteral("bin\\trailon_setup_") + form(2) +
                    (c.DisplayClass == 0 ? QStringLiteral("_vga") : QString()) + QStringLiteral(".exe");
        p.CommandLine = q + p.Program + q;
        p.Folder = pf + QStringLiteral("bin");
        // The name stops before the language and "_vga" parts, so one text covers each variant of
        // the file name.
        p.Watch = QStringLiteral("trailon_setup_");
        p.SecondWatch = QStringLiteral("CEAPPMGR");
        break;
    case TChild::PalmInstaller:
        // The quotes keep a path with blanks together as one argument; the language and "plm"
        // follow outside them.
        p.CommandLine = q + pf + QStringLiteral("PLMFitwright.exe") + q + QLatin1Char(' ') + form(4) + QStringLiteral(" plm");
        p.Folder = pf;
        p.Watch = QStringLiteral("PLMFitwright");
        break;
    case TChild::UnitInstaller:
        p.CommandLine = q + pf + QStringLiteral("WyvFitwright.exe") + q + QLatin1Char(' ') + form(9) +
                        QStringLiteral(" mrw ") + (c.ForceBootLoader ? QStringLiteral("y ") : QStringLiteral("n "));
        p.Folder = pf;
        p.Watch = QStringLiteral("WyvFitwright");
        break;
    case TChild::BootLoaderTool:
        // The image path is relative, unlike the program's: model 4100 gives
        // "Firmware4100\NK_Wyv4100.nb0", under the working folder set below.
        p.CommandLine = q + pf + QStringLiteral("Freshline.exe") + q + QLatin1Char(' ') + form(9) +
                        QStringLiteral(" Firmware") + c.Model + QStringLiteral("\\NK_Wyv") + c.Model + QStringLiteral(".nb0");
        p.Folder = pf;
        p.Watch = QStringLiteral("Freshline");
        break;
    case TChild::ModelSetup:
        // Model 4100 gives the folder "Wyv4100Bin" and a file name starting with "Wyv4100_setup_".
        p.Program = pf + QStringLiteral("Wyv") + c.Model + QStringLiteral("Bin\\Wyv") + c.Model + QStringLiteral("_setup_") +
                    form(2) + QStringLiteral(".exe");
        p.CommandLine = q + p.Program + q;
        p.Folder = pf + QStringLiteral("Wyv") + c.Model + QStringLiteral("Bin");
        p.Watch = QStringLiteral("Wyv") + c.Model + QStringLiteral("_setup_");
        p.SecondWatch = QStringLiteral("CEAPPMGR");
        break;
    case TChild::POIEditor: {
        const QString vga = c.DisplayClass == 0 ? QStringLiteral("vgadefbmp") : QString();
        p.Program = pf + QStringLiteral("Spotwright.exe");
        p.CommandLine = q + p.Program + q + QLatin1Char(' ') + form(11) +
                        (c.ProductType == 6 ? QStringLiteral(" wyv ") : QLatin1Char(' ') + c.ProductCode + QLatin1Char(' ')) + vga;
        p.Folder = pf;
        p.Show = 0;
        p.Watch = QStringLiteral("Spotwright");
        break;
    }
    case TChild::BaseLoader:
        p.Program = pf + QStringLiteral("Rootcast.exe");
        p.CommandLine = q + p.Program + q + QLatin1Char(' ') + form(12) + QLatin1Char(' ') + c.ProductCode;
        p.Folder = pf;
        p.Watch = QStringLiteral("Rootcast");
        break;
    case TChild::Cleaner:
        p.CommandLine = q + pf + QStringLiteral("Cleaner.exe") + q + QLatin1Char(' ') + form(12) + QLatin1Char(' ') + c.ProductCode;
        p.Folder = pf;
        p.Show = 0;
        p.Watch = QStringLiteral("Cleaner");
        break;
    case TChild::PDFReaderInstaller:
        // quoted and without the stray blank before ".exe": a folder with blanks still starts it
        p.Program = pf + QStringLiteral("AcroReader51_") + form(7) + QStringLiteral(".exe");
        p.CommandLine = q + p.Program + q;
        p.Folder = pf;
        break;
    }
    return p;
}

QString ManualPath(const QString &programFolder, const QString &name, const QString &manualLanguage)
{
    // Name "Guide" and language "EN" give "docs\Guide(EN).pdf" after the program folder.
    return programFolder + QStringLiteral("docs\\") + name + QLatin1Char('(') + manualLanguage + QStringLiteral(").pdf");
}
