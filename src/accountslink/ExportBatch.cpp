#include "accountslink/ExportBatch.h"

#include "data/AppError.h"
#include "data/Database.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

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

// Reads a statement's cells, each copied out of its row as the row is read, into values
// kept from row to row. A text whose bytes are those of the row before keeps the value
// read then: most documents share their status, tax code, day and amounts, and units
// their manufacturer, so each is read once while it repeats.
class KeptCells {
public:
    void read(const Db::Cells &row, int i, QVariant &value)
    {
        if (m_last.size() <= size_t(i)) m_last.resize(size_t(i) + 1);
        Last &last = m_last[size_t(i)];
        sqlite3_stmt *s = row.statement();
        const bool text = sqlite3_column_type(s, i) == SQLITE_TEXT;
        if (text) {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
            const size_t size = size_t(sqlite3_column_bytes(s, i));
            if (last.text && bytes && last.bytes.size() == size && std::memcmp(last.bytes.data(), bytes, size) == 0) return;
            last.bytes.assign(bytes ? bytes : "", size);
        }
        last.text = text;
        value = row.value(i);
    }

private:
    struct Last {
        bool text = false;
        std::string bytes; // the text's bytes as stored
    };
    std::vector<Last> m_last;
};

void eachRow(QSqlDatabase db, const char *sql, const std::function<void(const Db::Cells &)> &each)
{
    Db::EachRow(QString::fromLatin1(sql), {}, db, each);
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
    KeptCells c;
    ReleasedLine unit;
    eachRow(db, ReleasedSql, [&](const Db::Cells &r) {
        c.read(r, 1, unit.manufacturer);
        c.read(r, 2, unit.category);
        c.read(r, 3, unit.quantity);
        m_orders[size_t(orderOf(r.value(0).toLongLong()))].released.append(unit);
        ++m_units;
    });
}

void ExportBatch::readInvoices(QSqlDatabase db, QByteArray &file, const QDate &today, QStringList &skipped)
{
    KeptCells c;
    InvoiceDocument d;
    QVariant status;
    eachRow(db, InvoicesSql, [&](const Db::Cells &r) {
        const Invoice inv{r.value(0).toLongLong(), r.value(1).toLongLong(), orderOf(r.value(1).toLongLong())};
        Order &order = m_orders[size_t(inv.order)];
        // Most orders share one status text: it is read once and shared while it repeats.
        c.read(r, 10, status);
        order.status = status;
        d.invoiceNo = inv.invoiceNo;
        d.salesOrderNo = inv.salesOrderNo;
        int i = 2;
        for (QVariant *v : {&d.invoiceDate, &d.customerNo, &d.net, &d.tax, &d.carriageNet, &d.carriageTax, &d.surcharge, &d.taxCode})
            c.read(r, i++, *v);
        // A document that cannot be written stays 'Complete' and is named afterwards.
        try {
            AppendInvoiceLines(file, d, order.released, today);
            m_invoices.push_back(inv);
        } catch (const AppError &e) {
            skipped << QStringLiteral("Invoice %1: %2").arg(inv.invoiceNo).arg(e.description());
        }
    });
}

void ExportBatch::readCredits(QSqlDatabase db, QByteArray &file, QStringList &skipped)
{
    KeptCells c;
    CreditDocument d;
    eachRow(db, CreditsSql, [&](const Db::Cells &r) {
        int i = 0;
        for (QVariant *v : {&d.creditNo, &d.customerNo, &d.creditDate, &d.net, &d.tax, &d.carriageNet, &d.carriageTax, &d.taxCode})
            c.read(r, i++, *v);
        try {
            AppendCreditLine(file, d);
            m_credits << d.creditNo;
        } catch (const AppError &e) {
            skipped << QStringLiteral("Credit note %1: %2").arg(Db::Text(d.creditNo), e.description());
        }
    });
}

} // namespace AccountsLink
