/*
 * Holds the one printer setup that the program's own jobs share and turns it into a QPrinter on
 * request. The dialog and the orientation setter each change a copy of the setup and store it back
 * as a whole, so a cancelled or refused change leaves the old one standing. MakePrinter reads the
 * setup afresh for each job, so a change reaches the next printer made, not one already handed
 * out.
 */
#include "reports/ProgramPrinter.h"

#include "core/Seams.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace Reports {

namespace {
PrinterSetup &Kept()
{
    static PrinterSetup setup;
    return setup;
}
} // namespace

PrinterSetup ProgramPrinter() { return Kept(); }
void SetProgramPrinter(const PrinterSetup &setup) { Kept() = setup; }

bool ChooseProgramPrinter(bool setupOnly, const QString &documentName)
{
    PrinterSetup setup = Kept();
    Seams::PrinterChoice choice;
    choice.printerName = setup.name;
    choice.outputFile = setup.pdfFile;
    choice.documentName = documentName;
    choice.landscape = setup.orientation == QPageLayout::Landscape;
    if (!Seams::current().choosePrinter(choice, setupOnly)) return false;
    // A file target and a printer name exclude each other: one clears the other, so isPdf()
    // follows the last choice. The PDF paper size and dots an inch are no part of the dialog's
    // choice and stay as they were.
    setup.name = choice.outputFile.isEmpty() ? choice.printerName : QString();
    setup.pdfFile = choice.outputFile;
    setup.orientation = choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    Kept() = setup;
    return true;
}

std::unique_ptr<QPrinter> MakePrinter(std::optional<QPageLayout::Orientation> orientation)
{
    const PrinterSetup &setup = Kept();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (setup.isPdf()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(setup.pdfFile);
        printer->setPageSize(setup.pdfPageSize);
        printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    } else if (!setup.name.isEmpty()) {
        printer->setPrinterName(setup.name);
    }
    printer->setPageOrientation(orientation.value_or(setup.orientation));
    return printer;
}

double Dot(const QPrinter &printer)
{
    const int stoodFor = Kept().pdfDotsPerInch;
    const int dots = printer.outputFormat() == QPrinter::PdfFormat && stoodFor > 0 ? stoodFor : printer.resolution();
    // Twips in an inch over dots in an inch: at 600 dots a dot is 2.4 twips. The lower bound of 1
    // keeps a resolution of zero from dividing.
    return 1440.0 / qMax(1, dots);
}

double ProgramPrinterDot() { return Dot(*MakePrinter()); }

} // namespace Reports

namespace PrintBas {

bool SetPrinterOrientation(int orientation)
{
    if (orientation != 1 && orientation != 2) return false;
    Reports::PrinterSetup setup = Reports::ProgramPrinter();
    if (!setup.isPdf()) {
        // An empty name stands for the system default, so that is the name looked up among the
        // installed printers.
        const QString name = setup.name.isEmpty() ? QPrinterInfo::defaultPrinterName() : setup.name;
        if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name)) return false;
    }
    setup.orientation = orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    Reports::SetProgramPrinter(setup);
    return true;
}

int PrinterOrientation() { return Reports::ProgramPrinter().orientation == QPageLayout::Landscape ? 2 : 1; }

} // namespace PrintBas
