#pragma once
// The transactions export's reading: every 'Complete' document, its lines appended to
// the file's bytes as its row is read. Every value is copied out of its row as the row
// is read; what is kept is only what the marks need, and the released units, read
// first, that the invoices' goods texts are made of.
#include "accountslink/ImportFiles.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <unordered_map>
#include <vector>

namespace AccountsLink {

class ExportBatch {
public:
    struct Invoice {
        qint64 invoiceNo = 0, salesOrderNo = 0;
        int order = 0;
    };

    // Reads the documents, appending each one's lines to `file`; one that cannot be
    // written adds nothing and is named in `skipped`. Throws AppError.
    ExportBatch(QSqlDatabase db, QByteArray &file, const QDate &today, QStringList &skipped);
    ExportBatch(const ExportBatch &) = delete;
    ExportBatch &operator=(const ExportBatch &) = delete;

    // The documents written, in the file's order.
    const std::vector<Invoice> &invoices() const { return m_invoices; }
    const QVariantList &credits() const { return m_credits; } // their numbers as read
    // What the order's status was before the export.
    const QVariant &orderStatus(int order) const { return m_orders[size_t(order)].status; }
    size_t orderCount() const { return m_orders.size(); }

private:
    struct Order {
        QVariant status;
        QList<ReleasedLine> released; // its units, in unit order
    };

    void readReleased(QSqlDatabase db);
    void readInvoices(QSqlDatabase db, QByteArray &file, const QDate &today, QStringList &skipped);
    void readCredits(QSqlDatabase db, QByteArray &file, QStringList &skipped);
    int orderOf(qint64 salesOrderNo);

    std::unordered_map<qint64, int> m_orderOf;
    std::vector<Order> m_orders;
    qsizetype m_units = 0;
    std::vector<Invoice> m_invoices;
    QVariantList m_credits;
};

} // namespace AccountsLink
