#include "accountslink/ExportBatch.h"

#include "data/AppError.h"
#include "data/Database.h"

#include <sqlite3.h>

namespace AccountsLink {

namespace {

const char *const InvoicesSql =
    "SELECT i.Invoice_No, i.Sales_Order_No, i.Invoice_Date, s.Customer_No, s.Net, s.Tax, s.Carriage_Net, "
    "s.Carriage_Tax, s.Surcharge, s.Tax_Code, s.Status FROM invoice i JOIN sales_order s ON s.Sales_Order_No = "
    "i.Sales_Order_No WHERE i.Status = 'Complete' ORDER BY i.rowid";
const char *const ReleasedSql =
    "SELECT r.Sales_Order_No, r.Manufacturer, r.Category, r.Quantity FROM released_items r "
    "WHERE r.Sales_Order_No IN (SELECT i.Sales_Order_No FROM invoice i WHERE i.Status = 'Complete') ORDER BY r.rowid";
const char *const CreditsSql =
    "SELECT Credit_No, Customer_No, Credit_Date, Net, Tax, Carriage_Net, Carriage_Tax, Tax_Code FROM credits "
    "WHERE Status = 'Complete' ORDER BY rowid";

// Each row with the engine's statement under it, for as long as the row is read.
template <class Each> void eachRow(QSqlDatabase db, const char *sql, Each each)
{
    Db::EachRow(QString::fromLatin1(sql), {}, db, [&](const Db::Cells &row) { each(row, row.statement()); });
}

} // namespace

ExportBatch::ExportBatch(QSqlDatabase db, QByteArray &file, const QDate &today, QStringList &skipped)
{
    // The units first, so that each invoice is written as its row is read.
    readReleased(db);
    // Room at once for about a line for each unit and each order, and a megabyte more:
    // grown a line at a time, the buffer would be copied as it grows (its pages are
    // taken only as they are written).
    file.reserve(file.size() + (m_units + qsizetype(m_orders.size())) * 80 + (qsizetype(1) << 20));
    readInvoices(db, file, today, skipped);
    readCredits(db, file, skipped);
}

int ExportBatch::orderOf(qint64 salesOrderNo)
{
    const auto [at, added] = m_orderOf.try_emplace(salesOrderNo, int(m_orders.size()));
    if (added) m_orders.emplace_back();
    return at->second;
}

void ExportBatch::readReleased(QSqlDatabase db)
{
    eachRow(db, ReleasedSql, [&](const Db::Cells &r, sqlite3_stmt *) {
        m_orders[size_t(orderOf(r.value(0).toLongLong()))].released.append(ReleasedLine{r.value(1), r.value(2), r.value(3)});
        ++m_units;
    });
}

void ExportBatch::readInvoices(QSqlDatabase db, QByteArray &file, const QDate &today, QStringList &skipped)
{
    // Most orders share one status text: it is read once and shared while it repeats.
    QByteArray statusText;
    QVariant status;
    eachRow(db, InvoicesSql, [&](const Db::Cells &r, sqlite3_stmt *s) {
        const Invoice inv{r.value(0).toLongLong(), r.value(1).toLongLong(), orderOf(r.value(1).toLongLong())};
        Order &order = m_orders[size_t(inv.order)];
        if (sqlite3_column_type(s, 10) == SQLITE_TEXT) {
            const QByteArrayView text(reinterpret_cast<const char *>(sqlite3_column_text(s, 10)), sqlite3_column_bytes(s, 10));
            if (!status.isValid() || QByteArrayView(statusText) != text) {
                statusText = text.toByteArray();
                status = r.value(10);
            }
            order.status = status;
        } else {
            order.status = r.value(10);
        }
        // A document that cannot be written stays 'Complete' and is named afterwards.
        try {
            AppendInvoiceLines(file,
                               InvoiceDocument{inv.invoiceNo, inv.salesOrderNo, r.value(2), r.value(3), r.value(4), r.value(5),
                                               r.value(6), r.value(7), r.value(8), r.value(9)},
                               order.released, today);
            m_invoices.push_back(inv);
        } catch (const AppError &e) {
            skipped << QStringLiteral("Invoice %1: %2").arg(inv.invoiceNo).arg(e.description());
        }
    });
}

void ExportBatch::readCredits(QSqlDatabase db, QByteArray &file, QStringList &skipped)
{
    eachRow(db, CreditsSql, [&](const Db::Cells &r, sqlite3_stmt *) {
        const QVariant no = r.value(0);
        try {
            AppendCreditLine(file, CreditDocument{no, r.value(1), r.value(2), r.value(3), r.value(4), r.value(5), r.value(6),
                                                  r.value(7)});
            m_credits << no;
        } catch (const AppError &e) {
            skipped << QStringLiteral("Credit note %1: %2").arg(Db::Text(no), e.description());
        }
    });
}

} // namespace AccountsLink
