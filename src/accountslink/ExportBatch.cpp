#include "accountslink/ExportBatch.h"

#include "data/AppError.h"
#include "data/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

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

// Each row with the engine's statement under it, its cells read from the engine's bytes.
template <class Each> void eachRow(QSqlDatabase db, const char *sql, Each each)
{
    Db::EachRow(QString::fromLatin1(sql), {}, db, [&](const Db::Cells &row) { each(row, row.statement()); });
}

// A whole number as Cells::value(...).toLongLong() gives it.
qint64 wholeAt(const Db::Cells &row, sqlite3_stmt *s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_INTEGER) return sqlite3_column_int64(s, i);
    return row.value(i).toLongLong();
}

// The cell as RawCell takes it, its text where the engine holds it (until the next row);
// false for one the general reading gives.
bool rawAt(sqlite3_stmt *s, int i, RawCell &c)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL: c = RawCell(); return true;
    case SQLITE_INTEGER: c = RawCell::whole(sqlite3_column_int64(s, i)); return true;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
        const int size = sqlite3_column_bytes(s, i);
        unsigned char any = 0;
        for (int k = 0; k < size; ++k) any |= static_cast<unsigned char>(text[k]);
        if (any & 0x80) return false;
        c = RawCell::ascii(text, size);
        return true;
    }
    default: return false;
    }
}

} // namespace

const char *ExportBatch::Texts::keep(const char *text, qsizetype size)
{
    // Never a null pointer: an empty text is not a null one.
    if (size == 0) return "";
    if (size > m_left) {
        const qsizetype block = std::max<qsizetype>(size, qsizetype(1) << 20);
        m_blocks.emplace_back(new char[size_t(block)]);
        m_at = m_blocks.back().get();
        m_left = block;
    }
    char *at = m_at;
    std::memcpy(at, text, size_t(size));
    m_at += size;
    m_left -= size;
    return at;
}

ExportBatch::ExportBatch(QSqlDatabase db, QByteArray &file, const QDate &today, QStringList &skipped)
{
    // The units first, so that each invoice is written as its row is read.
    readReleased(db);
    // Room at once for about a line for each unit and each order, and a megabyte more:
    // grown a line at a time, the buffer would be copied as it grows (its pages are
    // taken only as they are written).
    file.reserve(file.size() + qsizetype(m_lines.size() + m_orders.size()) * 80 + (qsizetype(1) << 20));
    readInvoices(db, file, today, skipped);
    readCredits(db, file, skipped);
}

int ExportBatch::orderOf(qint64 salesOrderNo)
{
    const auto [at, added] = m_orderOf.try_emplace(salesOrderNo, int(m_orders.size()));
    if (added) m_orders.add();
    return at->second;
}

void ExportBatch::readReleased(QSqlDatabase db)
{
    // Most units repeat the text of the one before: it is kept once.
    RawCell last[2];
    eachRow(db, ReleasedSql, [&](const Db::Cells &r, sqlite3_stmt *s) {
        const int at = int(m_lines.size());
        Order &o = m_orders[size_t(orderOf(wholeAt(r, s, 0)))];
        Line &l = m_lines.add();
        RawCell *texts[2] = {&l.raw.manufacturer, &l.raw.category};
        if (rawAt(s, 1, *texts[0]) && rawAt(s, 2, *texts[1]) && rawAt(s, 3, l.raw.quantity)) {
            for (int k = 0; k < 2; ++k) {
                RawCell &c = *texts[k];
                if (c.kind != RawCell::Text) continue;
                if (last[k].kind == RawCell::Text && c.text() == last[k].text()) c.bytes = last[k].bytes;
                else c.bytes = m_texts.keep(c.bytes, c.size);
                last[k] = c;
            }
        } else {
            l.raw = RawReleased();
            l.general = int(m_generalLines.size());
            m_generalLines.push_back(ReleasedLine{r.value(1), r.value(2), r.value(3)});
            o.general = true;
        }
        if (o.last >= 0) m_lines[size_t(o.last)].next = at;
        else o.first = at;
        o.last = at;
    });
}

void ExportBatch::readInvoices(QSqlDatabase db, QByteArray &file, const QDate &today, QStringList &skipped)
{
    // Most orders share one status text: it is read once and shared while it repeats.
    QByteArray statusText;
    QVariant status;
    eachRow(db, InvoicesSql, [&](const Db::Cells &r, sqlite3_stmt *s) {
        const Invoice inv{wholeAt(r, s, 0), wholeAt(r, s, 1), orderOf(wholeAt(r, s, 1))};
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
        RawInvoice d;
        d.invoiceNo = inv.invoiceNo;
        const bool raw = rawAt(s, 2, d.invoiceDate) && rawAt(s, 3, d.customerNo) && rawAt(s, 4, d.net) &&
                         rawAt(s, 5, d.tax) && rawAt(s, 6, d.carriageNet) && rawAt(s, 7, d.carriageTax) &&
                         rawAt(s, 8, d.surcharge) && rawAt(s, 9, d.taxCode);
        // A document that cannot be written stays 'Complete' and is named afterwards.
        try {
            if (!raw || !appendRaw(file, d, order, today))
                AppendInvoiceLines(file,
                                   InvoiceDocument{inv.invoiceNo, inv.salesOrderNo, r.value(2), r.value(3), r.value(4),
                                                   r.value(5), r.value(6), r.value(7), r.value(8), r.value(9)},
                                   released(order), today);
            m_invoices.add() = inv;
        } catch (const AppError &e) {
            skipped << QStringLiteral("Invoice %1: %2").arg(inv.invoiceNo).arg(e.description());
        }
    });
}

void ExportBatch::readCredits(QSqlDatabase db, QByteArray &file, QStringList &skipped)
{
    eachRow(db, CreditsSql, [&](const Db::Cells &r, sqlite3_stmt *s) {
        RawCredit d;
        const bool raw = rawAt(s, 0, d.creditNo) && rawAt(s, 1, d.customerNo) && rawAt(s, 2, d.creditDate) &&
                         rawAt(s, 3, d.net) && rawAt(s, 4, d.tax) && rawAt(s, 5, d.carriageNet) && rawAt(s, 6, d.carriageTax) &&
                         rawAt(s, 7, d.taxCode);
        const QVariant no = r.value(0);
        try {
            if (!raw || !AppendRawCreditLine(file, d))
                AppendCreditLine(file, CreditDocument{no, r.value(1), r.value(2), r.value(3), r.value(4), r.value(5), r.value(6),
                                                      r.value(7)});
            m_credits << no;
        } catch (const AppError &e) {
            skipped << QStringLiteral("Credit note %1: %2").arg(Db::Text(no), e.description());
        }
    });
}

QList<ReleasedLine> ExportBatch::released(const Order &order) const
{
    QList<ReleasedLine> lines;
    for (int i = order.first; i >= 0; i = m_lines[size_t(i)].next) {
        const Line &l = m_lines[size_t(i)];
        lines << (l.general >= 0 ? m_generalLines[size_t(l.general)] : LineOf(l.raw));
    }
    return lines;
}

bool ExportBatch::appendRaw(QByteArray &file, const RawInvoice &invoice, const Order &order, const QDate &today)
{
    bool details = false;
    if (!order.general) {
        m_goods.clear();
        for (int i = order.first; i >= 0; i = m_lines[size_t(i)].next) m_goods.push_back(m_lines[size_t(i)].raw);
        details = RawDetailsText(m_details, m_goods.data(), qsizetype(m_goods.size()));
    }
    if (!details) {
        // Goods the raw reading does not take, told in the code page; a refusal is told
        // by the general reading, after any of the invoice's own.
        try {
            m_details = Windows1252(DetailsText(released(order)));
        } catch (const AppError &) {
            return false;
        }
    }
    return AppendRawInvoiceLines(file, invoice, m_details, today);
}

} // namespace AccountsLink
