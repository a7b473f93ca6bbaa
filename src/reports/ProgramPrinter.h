#pragma once
// The program's printer: the last choice of the shared printer dialog (or Print
// Setup), kept for the program's own later jobs. Its orientation is the program's
// own and never changes a system or spooler default.
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <memory>
#include <optional>

class QPrinter;

namespace Reports {

struct PrinterSetup {
    QString name;      // an installed printer; empty: the system's default printer
    QString pdfFile;   // set: the PDF target, writing this file
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPageSize pdfPageSize = QPageSize(QPageSize::A4);  // the PDF target's paper
    // The dots an inch of the printer the PDF will be printed on, where symbols are put
    // on dots (Dot); 0: the PDF's own resolution.
    int pdfDotsPerInch = 0;
    bool isPdf() const { return !pdfFile.isEmpty(); }
};

PrinterSetup ProgramPrinter();
void SetProgramPrinter(const PrinterSetup &setup);

// Shows the shared printer dialog on the program's printer; OK makes the choice the
// program's printer. False when the user cancelled. documentName names the document
// for the file a print to file offers (Seams::OfferedPrintFile).
bool ChooseProgramPrinter(bool setupOnly = false, const QString &documentName = QString());

// The program's printer as a QPrinter for one job, in the given orientation (its own
// when none). A PDF target has no margins.
std::unique_ptr<QPrinter> MakePrinter(std::optional<QPageLayout::Orientation> orientation = std::nullopt);

// One dot of the printer, twips: the printer's resolution, or for the PDF target the
// dots an inch it stands for (PrinterSetup::pdfDotsPerInch). A symbol whose bars start
// and end on dots prints as drawn.
double Dot(const QPrinter &printer);
// One dot of the program's printer, twips.
double ProgramPrinterDot();

// Keeps the program's printer for a scope and puts it back after (tests, and callers
// that print on a printer of their own for one job).
class ProgramPrinterScope {
public:
    ProgramPrinterScope() : m_saved(ProgramPrinter()) {}
    explicit ProgramPrinterScope(const PrinterSetup &setup) : m_saved(ProgramPrinter()) { SetProgramPrinter(setup); }
    ~ProgramPrinterScope() { SetProgramPrinter(m_saved); }
    ProgramPrinterScope(const ProgramPrinterScope &) = delete;
    ProgramPrinterScope &operator=(const ProgramPrinterScope &) = delete;

private:
    PrinterSetup m_saved;
};

} // namespace Reports

namespace PrintBas {

// Sets the orientation of the program's later jobs: 1 portrait, 2 landscape. False,
// changing nothing, for any other value or when the program's printer is neither an
// installed printer nor the PDF target.
bool SetPrinterOrientation(int orientation);
// The program's printer's orientation: 1 portrait, 2 landscape.
int PrinterOrientation();

// Sets an orientation for a scope and restores the earlier one after, however the
// scope is left (the invoice and credit printouts print portrait this way).
class OrientationScope {
public:
    explicit OrientationScope(int orientation) : m_saved(PrinterOrientation())
    {
        m_set = SetPrinterOrientation(orientation);
    }
    ~OrientationScope()
    {
        if (m_set) SetPrinterOrientation(m_saved);
    }
    OrientationScope(const OrientationScope &) = delete;
    OrientationScope &operator=(const OrientationScope &) = delete;
    bool set() const { return m_set; }

private:
    int m_saved;
    bool m_set = false;
};

} // namespace PrintBas
