// The invoice window's printing: the invoice on view, and batches paced by the timers.
#include "invoicing/ui/InvoiceFrm.h"

#include "data/AppError.h"
#include "core/Handler.h"
#include "core/Seams.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"
#include "core/ui/Forms.h"
#include "invoicing/Invoicing.h"
#include "invoicing/ui/Invoice3.h"
#include "reports/ProgramPrinter.h"
#include "reports/Report.h"
#include "reports/ui/ReportPreview.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>

namespace {
constexpr int CancelSelected = 32755;
}

bool InvoiceFrm::PrintInvoice(int salesOrderNo, bool preview)
{
    Invoice3::Missing missing = Invoice3::Missing::Nothing;
    Reports::Report report = Invoice3::Build(salesOrderNo, &missing);
    // Missing lines stop both modes; a missing order or invoice is tested only after the batch
    // branch has returned, so it stops only a previewed print.
    if (missing == Invoice3::Missing::Lines) {
        Seams::MsgBox(QStringLiteral("Cannot find items!"));
        return false;
    }
    if (!preview) {
        // A batch prints on the printer as chosen for it, without showing the invoice.
        const Reports::Document document = Reports::Layout(report);
        if (SendBatchInvoice) SendBatchInvoice(salesOrderNo, document);
        else Reports::Print(document);
        return true;
    }
    if (missing == Invoice3::Missing::Order) {
        Seams::MsgBox(QStringLiteral("Cannot find Sales Order"));
        return false;
    }
    if (missing == Invoice3::Missing::Invoice) {
        Seams::MsgBox(QStringLiteral("Cannot find Invoice!"));
        return false;
    }
    // Portrait for this job; the earlier orientation comes back however it ends.
    PrintBas::OrientationScope portrait(1);
    // Read only to title the print job.
    const QVariant invoiceNo = Db::Scalar(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?"), {salesOrderNo});
    // Cancelling leaves by exception, so nothing is laid out, shown or printed, and the caller's
    // guard ends the action.
    if (!Reports::ChooseProgramPrinter(false, QStringLiteral("Invoice %1").arg(Db::Text(invoiceNo))))
        throw AppError(CancelSelected, QStringLiteral("Cancel was selected."));
    report.orientation = QPageLayout::Portrait;
    Reports::Document document = Reports::Layout(report);
    ReportPreview::Show(document);
    Reports::Print(document);
    return true;
}

void InvoiceFrm::cbtPrint_Click()
{
    // The dialogs opened while printing can let further clicks in; m_printing, shared with the
    // batch tick, keeps a second print from starting inside the first.
    if (currentInvSONum == 0 || m_printing || BatchRunning()) return;
    m_printing = true;
    Guarded(FormName, QStringLiteral("cbtPrint"), [&] {
        OstrevanBas::HourGlass wait;
        // An invoice left open by an earlier Print closes first.
        Forms::UnloadFormByName(QStringLiteral("Preview: ") + Invoice3::Title);
        PrintInvoice(currentInvSONum, true);
    });
    m_printing = false;
}

void InvoiceFrm::cbtPrintPending_Click()
{
    if (m_printing || BatchRunning()) return;
    Guarded(FormName, QStringLiteral("cbtPrintPending"), [&] {
        if (!Reports::ChooseProgramPrinter(false, QStringLiteral("Invoices"))) throw AppError(CancelSelected, QStringLiteral("Cancel was selected."));
        m_batchOrders.clear();
        m_batchIndex = 0;
        // The button's caption picks the source: "Print Pending" reads the database, any other
        // caption takes the list selection.
        m_pendingBatch = cbtPrintPending->text() == QLatin1String("Print Pending");
        if (m_pendingBatch) {
            QSqlQuery q = Db::Exec(
                QStringLiteral("SELECT Sales_Order_No FROM invoice WHERE Status = 'Pending' ORDER BY Invoice_No"));
            while (q.next()) m_batchOrders << q.value(0).toInt();
        } else {
            // A selection made upwards prints the same rows, lowest first.
            const int from = qMin(listRow, listRowSel), to = qMax(listRow, listRowSel);
            // With listRow 5 and listRowSel 2 this covers rows 2 to 5; with both at -1 it covers
            // none, and the empty batch ends at its first tick.
            for (int r = qMax(from, 0); r <= to && r < InvoiceGrd->rowCount(); ++r) {
                const auto so = Invoicing::WholeNumber(InvoiceGrd->item(r, 2)->text());
                // One unreadable number abandons the whole batch before anything prints. Rows
                // count from 0, so the message adds 1.
                if (!so) throw AppError(ErrorNumber::Generic, QStringLiteral("Row %1 holds no sales order number").arg(r + 1));
                m_batchOrders << *so;
            }
        }
        // Changed only after every order is collected, so a cancel or bad row above leaves buttons
        // and cursor alone. EndBatch undoes all three.
        cbtPrint->setEnabled(false);
        cbtPrintPending->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer *timer = m_pendingBatch ? printTimer : printSelTimer;
        timer->setInterval(BatchIntervalMs);
        timer->start();
    });
}

void InvoiceFrm::printTimer_Timer()
{
    // A tick arriving while an earlier one still prints or shows its message returns without
    // advancing the index, so no order is lost.
    if (m_printing) return;
    m_printing = true;
    bool failed = false;
    if (m_batchIndex < m_batchOrders.size()) {
        // Advancing here lets the closing test see the last order as done: with three orders, the
        // third tick ends the batch without a fourth.
        const int so = m_batchOrders.at(m_batchIndex++);
        // An invoice without lines is skipped after its message.
        failed = !Guarded(FormName, sender() == printTimer ? QStringLiteral("printTimer") : QStringLiteral("printSelTimer"),
                          [&] { PrintInvoice(so, false); });
    }
    m_printing = false;
    // An error drops the remaining orders, whereas a false result from PrintInvoice is ignored and
    // the batch goes on.
    if (failed || m_batchIndex >= m_batchOrders.size()) EndBatch();
}

// A direct call keeps sender() pointing at printSelTimer, so errors are reported under the right
// name.
void InvoiceFrm::printSelTimer_Timer() { printTimer_Timer(); }

void InvoiceFrm::EndBatch()
{
    // Qt stacks override cursors, so restoring without a running batch could remove one that other
    // code had set.
    if (!BatchRunning()) return;
    printTimer->stop();
    printSelTimer->stop();
    m_batchOrders.clear();
    m_batchIndex = 0;
    cbtPrint->setEnabled(true);
    cbtPrintPending->setEnabled(true);
    QApplication::restoreOverrideCursor();
}
