// Label printing on a stock table of 20,000 lines: 13 SHELF sheets of 40 labels with four
// fields through the stock line's sheet print, the same labels drawn bare, and the
// designer's test print of a 7 x 27 sheet (189 numbers issued and printed), all to PDF.
#include "../tests/labels/LabelFixture.h"
#include "core/Seams.h"
#include "data/Database.h"
#include "labels/LabelSheet.h"
#include "labels/LabelTemplates.h"
#include "labels/ui/PrintBas.h"
#include "labels/ui/frmLabelDesigner.h"
#include "reports/Barcode.h"
#include "reports/Document.h"
#include "reports/PrintFonts.h"
#include "reports/ProgramPrinter.h"

#include "Tally.h"
#include "data/ProcessMemory.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Has to stay at 19,000 or more, the highest line number the sheet loop in main asks for.
constexpr int kLines = 20000;
constexpr int kSheets = 13;
constexpr int kRounds = 5;

// Accepts every printer dialog and shows nothing.
class QuietSeams : public Seams::Provider {
public:
    Seams::Answer message(const QString &, const QString &, Seams::Icon, Seams::Buttons) override
    {
        // Counts instead of showing, so that nothing waits for a click; main treats a count above
        // zero as a miss.
        ++messages;
        return Seams::Answer::OK;
    }
    // An empty optional means no text was entered. The file choosers likewise return an empty
    // name, and the calls that would start a program or open a page report failure without doing
    // so.
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return {}; }
    QString openFile(const Seams::FileChoice &) override { return {}; }
    QString saveFile(const Seams::FileChoice &) override { return {}; }
    // Accepts with the choice left as it was passed in.
    bool choosePrinter(Seams::PrinterChoice &, bool) override { return true; }
    bool startProgram(const QString &, const QStringList &, const QString &) override { return false; }
    bool runProgramAndWait(const QString &, const QStringList &) override { return false; }
    bool openUrl(const QString &) override { return false; }
    QString computerName() override { return QStringLiteral("BENCH"); }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    int messages = 0;
};

void populate()
{
    Db::TransactionGuard tx;
    Db::Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO stock_batch (id, Batch_Code, Stock_Code, Manufacturer, Model_Name, "
                            "Model_Specification, Multi_Item, Direct) "
                            "SELECT i, i, 'SC-' || i, 'ACME', 'M' || i, 'SPEC', 'TRUE', 'FALSE' FROM n"),
             {kLines});
    tx.commit();
    // The tests' SHELF with "Manufacturer" and "Model Name" added.
    Labels::Design d = ShelfDesign();
    // The positions are repeated as plain numbers in BareDrawing, so moving a field here means
    // moving it there too.
    d.fields.append({QStringLiteral("Manufacturer"), 1300, 900});
    d.fields.append({QStringLiteral("Model Name"), 120, 1150});
    Labels::SaveTemplate(d);
}

double Ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The same labels straight onto a PDF painter, no reads and no layer.
void BareDrawing(const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Without margins the origin is the corner of the paper, so the label positions below count
    // from the edge of the sheet.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&printer);
    const double scale = printer.resolution() / 1440.0;
    p.scale(scale, scale);
    p.setFont(Reports::ToQFont(Reports::Font{QStringLiteral("Arial"), 10}));
    for (int sheet = 0; sheet < kSheets; ++sheet) {
        // The painter starts on a first page of its own, so only sheets 2 to 13 ask for a new one.
        if (sheet) printer.newPage();
        const QString code = QString::number(1000 + sheet);
        // The symbol is worked out once a sheet and its bars are shifted to each of the 40 labels,
        // which keeps the encoding cost of the bare side low.
        const auto symbol = Reports::MakeBarcode(Reports::Symbology::Code39, code, 15, 320);
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 4; ++k) {
                // Four labels across and ten down, in units of 1440 to the inch. The last one, j =
                // 9 and k = 3, starts at x = 8483, y = 13723.
                const double x = 284 + k * 2733, y = 709 + j * 1446;
                for (const QRectF &bar : symbol.bars) p.fillRect(bar.translated(x + 120, y + 240), Qt::black);
                // drawText takes the point as the text's baseline, so 180 is added to the field's
                // y to bring the text below that position.
                p.drawText(QPointF(x + 120, y + 900 + 180), QStringLiteral("SC-") + code);
                p.drawText(QPointF(x + 1300, y + 900 + 180), QStringLiteral("ACME"));
                p.drawText(QPointF(x + 120, y + 1150 + 180), QStringLiteral("M") + code);
            }
    }
}

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    // Only a default: a platform already set in the environment is kept, so the run can be watched
    // on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Reports::LoadPrintFonts();
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    auto seamsOwner = std::make_unique<QuietSeams>();
    // The plain pointer is taken before ownership passes to install, since seamsOwner is null
    // after the move. It is used at the end to read the message count.
    QuietSeams *seams = seamsOwner.get();
    Seams::install(std::move(seamsOwner));
    populate();
    Reports::PrinterSetup pdf;
    pdf.pdfFile = dir.filePath(QStringLiteral("labels.pdf"));
    Reports::SetProgramPrinter(pdf);

    std::printf("%-58s %10s\n", "case (best of 5)", "ms");
    // Starts far above any real time, so the first round always replaces it.
    double sheets = 1e300, bare = 1e300, testPrint = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        // Each sheet is for a different stock line, 1000, 2500 and so on up to 19000, so no sheet
        // repeats the line of another within a round.
        for (int sheet = 0; sheet < kSheets; ++sheet)
            PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QString::number(1000 + sheet * 1500));
        sheets = qMin(sheets, Ms(t));

        t.restart();
        BareDrawing(dir.filePath(QStringLiteral("bare.pdf")));
        bare = qMin(bare, Ms(t));

        // A new designer each round starts from the same state. Building it, choosing the size and
        // placing the field come before the restart, so only the click on the test print is timed.
        auto *designer = new frmLabelDesigner();
        designer->cboTemplate->setEditText(QStringLiteral("SMALL"));
        designer->cboLabelSize->setCurrentIndex(2);
        designer->cboField->setCurrentText(QStringLiteral("Barcode"));
        designer->cbtAdd->click();
        designer->dragBox(0, {0, 0}, {60, 60});
        t.restart();
        designer->cbtTestPrint->click();
        testPrint = qMin(testPrint, Ms(t));
        delete designer;
    }
    std::printf("%-58s %10.1f\n", "13 SHELF sheets, 4 fields (520 labels), sheet print to PDF", sheets);
    std::printf("%-58s %10.1f\n", "the same 520 labels drawn bare to PDF", bare);
    std::printf("%-58s %10.1f\n", "designer test print 7 x 27 (189 numbers issued, printed)", testPrint);
    // The count covers all the rounds, not one: five test prints of 189 numbers account for 945
    // rows.
    std::printf("barcode rows issued: %d, messages shown: %d\n",
                Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM barcode")).toInt(), seams->messages);
    BenchBounds::Tally tally;
    // Compares the best round of each side, which need not be the same round. With a bare drawing
    // of 50 ms the sheets may take 300 ms.
    tally.Ratio("sheet print, to the bare drawing", sheets, bare, 6.0);
    tally.Millis("designer test print", testPrint, 500);
    if (seams->messages != 0) tally.Missed("messages shown", seams->messages, "a message interrupted the printing");
    // The database lies in dir, which is removed when main returns, so the connections are closed
    // first.
    Db::CloseConnections();
    return tally.ExitCode();
}
