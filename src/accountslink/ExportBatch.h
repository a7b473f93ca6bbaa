#pragma once
// The transactions export's reading: every 'Complete' document, its lines appended to
// the file's bytes as its row is read. Cells are read as the engine holds them
// (RawCell) where they can be; the rest, and every document the raw reading does not
// take, the general way. What is kept is only what the marks need, and the released
// units, read first, that the invoices' goods texts are made of.
#include "accountslink/ImportFiles.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <unordered_map>
#include <vector>

namespace AccountsLink {

// Items added at the end, in blocks that never move: nothing is copied as it grows.
template <class T> class Blocks {
public:
    T &add()
    {
        if (m_size % BlockSize == 0) m_blocks.push_back(std::make_unique<T[]>(BlockSize));
        return m_blocks.back()[m_size++ % BlockSize];
    }
    size_t size() const { return m_size; }
    T &operator[](size_t i) { return m_blocks[i / BlockSize][i % BlockSize]; }
    const T &operator[](size_t i) const { return m_blocks[i / BlockSize][i % BlockSize]; }

private:
    static constexpr size_t BlockSize = 4096;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_size = 0;
};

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
    const Blocks<Invoice> &invoices() const { return m_invoices; }
    const QVariantList &credits() const { return m_credits; } // their numbers as read
    // What the order's status was before the export.
    const QVariant &orderStatus(int order) const { return m_orders[size_t(order)].status; }
    size_t orderCount() const { return m_orders.size(); }

private:
    struct Order {
        QVariant status;
        int first = -1, last = -1; // its released units, in unit order
        bool general = false;      // one of them not read raw
    };
    struct Line {
        RawReleased raw;
        int general = -1;
        int next = -1;
    };
    // Text of raw cells, in blocks that never move.
    class Texts {
    public:
        const char *keep(const char *text, qsizetype size);

    private:
        std::vector<std::unique_ptr<char[]>> m_blocks;
        char *m_at = nullptr;
        qsizetype m_left = 0;
    };

    void readReleased(QSqlDatabase db);
    void readInvoices(QSqlDatabase db, QByteArray &file, const QDate &today, QStringList &skipped);
    void readCredits(QSqlDatabase db, QByteArray &file, QStringList &skipped);
    int orderOf(qint64 salesOrderNo);
    // The invoice's lines from its raw cells; false, with nothing appended, when the
    // general reading must make them.
    bool appendRaw(QByteArray &file, const RawInvoice &invoice, const Order &order, const QDate &today);
    QList<ReleasedLine> released(const Order &order) const;

    Texts m_texts;
    std::unordered_map<qint64, int> m_orderOf;
    Blocks<Order> m_orders;
    Blocks<Line> m_lines;
    std::vector<ReleasedLine> m_generalLines;
    Blocks<Invoice> m_invoices;
    QVariantList m_credits;
    // Reused for every invoice.
    QByteArray m_details;
    std::vector<RawReleased> m_goods;
};

} // namespace AccountsLink
