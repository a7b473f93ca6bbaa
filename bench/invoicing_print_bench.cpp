// Printed invoices: 200 invoices of 10 lines with a logo, each printed to a PDF file of
// its own through the batch's printing of one invoice (pacing excluded), beside a bare
// drawing of pages like them with QPainter.
#include "core/CompanyDetails.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "reports/PrintFonts.h"
#include "reports/ProgramPrinter.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "Bounds.h"
#include "data/ProcessMemory.h"
#include <memory>

namespace {

constexpr int Invoices = 200;
constexpr int Lines = 10;

// Set by the first seed call and tested by later ones, so both benchmarks share one database and
// one logo.
std::unique_ptr<QTemporaryDir> g_dir;

void seed()
{
    if (g_dir) return;
    g_dir = std::make_unique<QTemporaryDir>();
    Db::SetDataFolder(g_dir->path());
    Db::SetDBConnection();
    Db::Exec(QStringLiteral("INSERT INTO company_details (Name, Street_1, Town, Tel, Fax, Invoice_Disclaimer) VALUES "
                            "('Ostrevan Trading', '1 Mill Lane', 'Leeds', '0113 000', '0113 001', 'Goods remain ours until paid.')"));
    // The picture is drawn here, so the benchmark depends on no image file. It must be saved to
    // disk before SaveLogo, which is given its path.
    QImage logo(400, 170, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString picture = g_dir->filePath(QStringLiteral("logo.png"));
    logo.save(picture);
    OstrevanBas::SaveLogo(picture, QStringLiteral("logo.png"));
    OstrevanBas::SetLogo();
    Db::TransactionGuard tx;
    for (int i = 1; i <= Invoices; ++i) {
        // The amounts agree with each other: 1000 + 175 + 10 + 1.75 + 3.58 = 1190.33, and the ten
        // lines of 100 inserted below make up the net 1000.
        Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Net, Tax, Carriage_Net, Carriage_Tax, "
                                "Gross, Payment_Type, Surcharge, Notes, Currency) VALUES (?, 'ABC001', '1000', '175', '10', "
                                "'1.75', '1190.33', 'Credit Card', '3.58', 'Leave at rear door', 'GBP')"),
                 {i});
        Db::Exec(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No, Customer_No, Invoice_Date, Status) "
                                "VALUES (?, ?, 'ABC001', '2026-12-13 14:05:00', 'Complete')"),
                 {i, i});
        for (int l = 0; l < Lines; ++l)
            Db::Exec(QStringLiteral("INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Manufacturer, Model_Name, "
                                    "Specification, Serial_No, Sales_Price, Quantity, Value) VALUES (?, ?, 'Acme', 'X1', "
                                    "'8GB memory, 256GB disk, 14 inch screen', ?, '100', 1, '100')"),
                     {i, QStringLiteral("%1-%2").arg(i).arg(l), QStringLiteral("SN%1-%2").arg(i).arg(l)});
    }
    // All 200 invoices belong to this one customer, so a single contact row serves them all.
    Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Street, Town, Contact_Name) "
                            "VALUES ('ABC001CUSTOMER', 'ABC001', 'Bay Traders', 'Customer', '1 High St', 'Leeds', 'Jo')"));
    tx.commit();
}

void BM_PrintBatchInvoices(benchmark::State &state)
{
    seed();
    InvoiceFrm form;
    Reports::ProgramPrinterScope keep;
    const QString out = g_dir->filePath(QStringLiteral("batch"));
    QDir().mkpath(out);
    for (auto _ : state) {
        for (int i = 1; i <= Invoices; ++i) {
            // A new setup for each invoice gives it a PDF of its own, named by its number. The
            // second pass writes to the same 200 names, so the folder does not grow with the
            // iterations.
            Reports::PrinterSetup setup;
            setup.pdfFile = QStringLiteral("%1/%2.pdf").arg(out).arg(i);
            Reports::SetProgramPrinter(setup);
            form.PrintInvoice(i, false);
        }
    }
}

// Pages like the invoice's drawn straight with QPainter: the same texts, rules and logo.
void BM_BareDrawing(benchmark::State &state)
{
    seed();
    const QString out = g_dir->filePath(QStringLiteral("bare"));
    QDir().mkpath(out);
    // Loaded once, before timing starts, so the bare side pays for drawing the logo but not for
    // reading the file.
    QImage logo(OstrevanBas::LogoFilePath());
    for (auto _ : state) {
        for (int i = 1; i <= Invoices; ++i) {
            // The printer is built anew for each invoice, as each needs its own file. The painter
            // is declared after it and so is destroyed first, which Qt requires: a painter must
            // finish before its device goes.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QStringLiteral("%1/%2.pdf").arg(out).arg(i));
            QPainter p(&printer);
            // Makes the coordinates 1440 to the inch whatever the printer's resolution. At 1200
            // dots per inch the scale is 0.833, and x = 1440 lands on dot 1200.
            const double scale = printer.resolution() / 1440.0;
            p.scale(scale, scale);
            p.setFont(QFont(QStringLiteral("Tahoma"), 8));
            p.drawImage(QRectF(560, 785, 3975, 1680), logo);
            for (int t = 0; t < 30; ++t) p.drawText(QPointF(6800, 900 + t * 210), QStringLiteral("Header text %1").arg(t));
            // Each line takes seven texts, six short ones and one wrapped. With the 30 header and
            // 14 footer texts a page has 30 + 70 + 14 = 114. The tenth line starts at 6200 + 9 *
            // 720 = 12680, clear of the footer at 14000.
            for (int l = 0; l < Lines; ++l) {
                const double y = 6200 + l * 720;
                for (int c = 0; c < 6; ++c) p.drawText(QPointF(560 + c * 1500, y), QStringLiteral("%1-%2").arg(i).arg(l));
                p.drawText(QRectF(2500, y + 230, 6735, 285), Qt::TextWordWrap,
                           QStringLiteral("8GB memory, 256GB disk, 14 inch screen"));
            }
            p.drawLine(QPointF(560, 6000), QPointF(11315, 6000));
            for (int t = 0; t < 14; ++t) p.drawText(QPointF(9000, 14000 + t * 200), QStringLiteral("Footer %1").arg(t));
        }
    }
}

} // namespace

// Two iterations of 200 invoices make 400 documents on each side, and both sides must keep the
// same count of invoices for the ratio to mean anything.
BENCHMARK(BM_PrintBatchInvoices)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareDrawing)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Reports::LoadPrintFonts();
    using namespace BenchBounds;
    // The only bound is relative, so the speed of the machine largely cancels out: if the bare
    // drawing takes 1000 ms, the printing may take 3000 ms.
    const int code = RunBounded(argc, argv, {Ratio("BM_PrintBatchInvoices", "BM_BareDrawing", 3.0)});
    // Done before returning, because the global folder holding the database is removed only after
    // main ends.
    Db::CloseConnections();
    return code;
}
