// Cells another tool wrote, in forms the program itself never writes, read by the
// program's readers: each reads them as the engine converts them.
#include "accountslink/ExportFixture.h"

#include "stock/ItemLookup.h"
#include "stock/StockFixture.h"
#include "stock/StockMoves.h"
#include "stock/ui/StockItemFrm.h"

#include <QLineEdit>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// A cell as another tool stores it: text of any bytes, or a floating-point number.
struct Stored {
    QByteArray text;
    double real = 0;
    bool isReal = false;
};
template <size_t N> Stored bytes(const char (&text)[N]) { return Stored{QByteArray(text, qsizetype(N - 1))}; }
Stored real(double d) { return Stored{QByteArray(), d, true}; }
// A literal's bytes, a NUL among them too.
template <size_t N> QByteArray lit(const char (&text)[N]) { return QByteArray(text, qsizetype(N - 1)); }

// The program's file reached by the engine's own interface, as another tool reaches it.
class OtherTool {
public:
    OtherTool()
    {
        if (sqlite3_open_v2(QFile::encodeName(Db::DatabasePath()).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "the file could not be opened";
    }
    ~OtherTool() { sqlite3_close(m_db); }
    OtherTool(const OtherTool &) = delete;
    OtherTool &operator=(const OtherTool &) = delete;

    // Stores the cell in the column of the table's rows whose key column holds `key`.
    void store(const char *table, const char *column, const char *key, const QVariant &value, const Stored &cell)
    {
        sqlite3_stmt *s = prepare(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2").arg(QLatin1String(table), QLatin1String(column), QLatin1String(key)));
        if (cell.isReal) sqlite3_bind_double(s, 1, cell.real);
        else sqlite3_bind_text(s, 1, cell.text.constData(), int(cell.text.size()), SQLITE_TRANSIENT);
        bindKey(s, value);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << sqlite3_errmsg(m_db);
        EXPECT_EQ(sqlite3_changes(m_db), 1) << table << "." << column;
        sqlite3_finalize(s);
    }
    // The engine's own reading of the cell: a text as it converts it to UTF-16.
    QVariant read(const char *table, const char *column, const char *key, const QVariant &value)
    {
        sqlite3_stmt *s = prepare(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?2").arg(QLatin1String(table), QLatin1String(column), QLatin1String(key)));
        bindKey(s, value);
        QVariant v;
        if (sqlite3_step(s) == SQLITE_ROW) {
            switch (sqlite3_column_type(s, 0)) {
            case SQLITE_INTEGER: v = qint64(sqlite3_column_int64(s, 0)); break;
            case SQLITE_FLOAT: v = sqlite3_column_double(s, 0); break;
            case SQLITE_NULL: v = QVariant(QMetaType::fromType<QString>()); break;
            default: {
                const auto *text = static_cast<const QChar *>(sqlite3_column_text16(s, 0));
                v = QString(text, sqlite3_column_bytes16(s, 0) / 2);
            }
            }
        } else {
            ADD_FAILURE() << "no row in " << table;
        }
        sqlite3_finalize(s);
        return v;
    }
    // The cell's type and bytes as stored.
    QString hex(const char *table, const char *column, const char *key, const QVariant &value)
    {
        sqlite3_stmt *s = prepare(QStringLiteral("SELECT typeof(%2) || ' ' || hex(%2) FROM %1 WHERE %3 = ?2").arg(QLatin1String(table), QLatin1String(column), QLatin1String(key)));
        bindKey(s, value);
        QString t;
        if (sqlite3_step(s) == SQLITE_ROW) t = QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return t;
    }

private:
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        return s;
    }
    static void bindKey(sqlite3_stmt *s, const QVariant &key)
    {
        if (key.typeId() == QMetaType::QString) {
            const QByteArray k = key.toString().toUtf8();
            sqlite3_bind_text(s, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(s, 2, key.toLongLong());
        }
    }
    sqlite3 *m_db = nullptr;
};

QString text(const char16_t *t, qsizetype n) { return QString(reinterpret_cast<const QChar *>(t), n); }

using StoredUnitText = StockTest;
using StoredExportText = ExportTest;

} // namespace

// Each awkward cell of a unit, read by the item look-up, shown by the unit window, and
// carried by a release and a return: the look-up and the window hold the engine's
// reading; the moves store what the program stores for that reading.
TEST_F(StoredUnitText, TheLookUpTheUnitWindowAndAMoveReadWhatTheEngineReads)
{
    struct Case {
        const char *what;
        const char *column;
        Stored cell;
        QLineEdit *StockItemFrm::*box; // the window's box for the column, trimmed or not as it shows it
        bool trimmed;
        const char *released;  // the moved cell as stored, after the release and again after the return
        const char *refused;   // or the start of the move's refusal
    } cases[] = {
        {"a Latin-1 byte", "Manufacturer", bytes("J\xA3NES"), &StockItemFrm::manufacturerTxt, true, "text 4AC2A34E4553", nullptr},
        {"a byte order mark first", "Manufacturer", bytes("\xEF\xBB\xBF" "ACME"), &StockItemFrm::manufacturerTxt, true,
         "text 41434D45", nullptr},
        {"a lone surrogate", "Manufacturer", bytes("AC\xED\xA0\x80ME"), &StockItemFrm::manufacturerTxt, true,
         "text 4143EFBFBD4D45", nullptr},
        {"a NUL inside", "Manufacturer", bytes("AC\0ME"), &StockItemFrm::manufacturerTxt, true, "text 4143004D45", nullptr},
        {"a Latin-1 no-break space last", "Extra1", bytes("B7\xA0"), &StockItemFrm::txtBattSerial, false, "text 4237C2A0", nullptr},
        {"a Latin-1 byte the engine reads as a bad one", "Extra1", bytes("\xFF"), &StockItemFrm::txtBattSerial, false,
         "text EFBFBD", nullptr},
        {"an amount with a no-break space", "Sales_Price", bytes("5\xA0"), &StockItemFrm::sellTxt, false, "text 35", nullptr},
        {"text in an INTEGER column", "PO_No", bytes("x"), &StockItemFrm::poNumTxt, false, nullptr,
         "Error in ReleaseStockItem : 13 : Type mismatch"},
        {"a Latin-1 byte in an INTEGER column", "Despatch_No", bytes("\xB9"), nullptr, false, nullptr,
         "Error in ReleaseStockItem : 13 : Type mismatch"},
        {"a real number in an INTEGER column", "Despatch_No", real(2.5), nullptr, false, nullptr,
         "Error in ReleaseStockItem : 13 : Type mismatch"},
    };
    const qint64 line = addLine();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString barcode = QStringLiteral("AWK%1").arg(++n);
        addUnit(QStringLiteral("stock_items"), barcode, line);
        OtherTool other;
        other.store("stock_items", c.column, "Barcode_No", barcode, c.cell);
        const QVariant engine = other.read("stock_items", c.column, "Barcode_No", barcode);

        const Stock::ItemFound found = Stock::FindItem(barcode);
        ASSERT_EQ(found.kind, Stock::ItemKind::StockUnit);
        const QVariant looked = found.row.value(QLatin1String(c.column));
        EXPECT_EQ(looked.typeId(), engine.typeId());
        EXPECT_EQ(looked, engine);

        if (c.box) {
            StockItemFrm window;
            window.FillFromUnit(found.row, false);
            EXPECT_EQ((window.*c.box)->text(), c.trimmed ? engine.toString().trimmed() : engine.toString());
        }

        seams->clear();
        const bool released = Stock::ReleaseStockItem(barcode, false);
        if (c.refused) {
            EXPECT_FALSE(released);
            ASSERT_EQ(seams->messages.size(), 1);
            EXPECT_TRUE(seams->lastMessage().startsWith(QLatin1String(c.refused))) << seams->lastMessage().toStdString();
            continue;
        }
        ASSERT_TRUE(released) << seams->lastMessage().toStdString();
        EXPECT_EQ(other.hex("released_items", c.column, "Barcode_No", barcode), QLatin1String(c.released));
        ASSERT_TRUE(Stock::ReturnItem(barcode)) << seams->lastMessage().toStdString();
        EXPECT_EQ(other.hex("stock_items", c.column, "Barcode_No", barcode), QLatin1String(c.released));
    }
    // The readings themselves, as the engine gives them.
    OtherTool other;
    EXPECT_EQ(other.read("stock_items", "Manufacturer", "Barcode_No", QStringLiteral("AWK1")).toString(), text(u"J\u00A3NES", 5));
}

// Each awkward cell of a document, read by the transactions export: its line holds the
// engine's reading in the file's code page, and a value read after its row has moved on
// would show as another row's bytes.
TEST_F(StoredExportText, TheExportWritesWhatTheEngineReads)
{
    struct Case {
        const char *what;
        const char *table, *column;
        Stored cell;
        QByteArray line; // the document's lines in the file, its number for each @
    } cases[] = {
        {"a Latin-1 byte", "released_items", "Manufacturer", bytes("J\xA3NES"),
         lit("SI,ACC1,4000,1,05/01/2006,'@', '1 J\xA3NES LAPTOP\t',10,T1,1.75\r\n")},
        {"a byte order mark first", "released_items", "Manufacturer", bytes("\xEF\xBB\xBF" "ACME"),
         lit("SI,ACC1,4000,1,05/01/2006,'@', '1 ?ACME LAPTOP\t',10,T1,1.75\r\n")},
        {"a lone surrogate", "released_items", "Category", bytes("LAP\xED\xA0\x80TOP"),
         lit("SI,ACC1,4000,1,05/01/2006,'@', '1 ACME LAP?TOP\t',10,T1,1.75\r\n")},
        {"a NUL inside", "released_items", "Category", bytes("LAP\0TOP"),
         lit("SI,ACC1,4000,1,05/01/2006,'@', '1 ACME LAP\0TOP\t',10,T1,1.75\r\n")},
        {"text in an INTEGER column", "released_items", "Quantity", bytes("x"),
         lit("SI,ACC1,4000,1,05/01/2006,'@', '0 ACME LAPTOP\t',10,T1,1.75\r\n")},
        {"a longer text in an INTEGER column", "released_items", "Quantity", bytes("seven units in all, counted"),
         lit("SI,ACC1,4000,1,05/01/2006,'@', '0 ACME LAPTOP\t',10,T1,1.75\r\n")},
        {"a real number in an INTEGER column", "released_items", "Quantity", real(2.5),
         lit("SI,ACC1,4000,1,05/01/2006,'@', '3 ACME LAPTOP\t',10,T1,1.75\r\n")},
        {"an amount with a no-break space", "sales_order", "Net", bytes("5\xA0"),
         lit("SI,ACC1,4000,1,05/01/2006,'@', '1 ACME LAPTOP\t',5,T1,1.75\r\n")},
        {"a day with a no-break space", "invoice", "Invoice_Date", bytes("\xA0" "2006-01-06"),
         lit("SI,ACC1,4000,1,06/01/2006,'@', '1 ACME LAPTOP\t',10,T1,1.75\r\n")},
        {"an account with a Latin-1 byte the engine reads as a bad one", "sales_order", "Customer_No", bytes(" \xC9" "COLE "),
         lit("SI,?COLE,4000,1,05/01/2006,'@', '1 ACME LAPTOP\t',10,T1,1.75\r\n")},
        {"a tax code with a byte order mark", "sales_order", "Tax_Code", bytes("\xEF\xBB\xBF" "T1"),
         lit("SI,ACC1,4000,1,05/01/2006,'@', '1 ACME LAPTOP\t',10,?T1,1.75\r\n")},
        {"a credit's account with a lone surrogate", "credits", "Customer_No", bytes("AC\xED\xB0\x80" "C1"),
         lit("SC,AC?C1,0020,1,07/01/2006,'@','Credit: @',100,T1,17.5\r\n")},
        {"a credit's amount with a no-break space", "credits", "Tax", bytes("\xA0" "17.5"),
         lit("SC,ACC1,0020,1,07/01/2006,'@','Credit: @',100,T1,17.5\r\n")},
    };
    // Each case its own document, numbered by its place; the units' texts repeated in
    // the rows around it, as an export of many documents reads them.
    QByteArray invoices, credits;
    int no = 0;
    for (const Case &c : cases) {
        ++no;
        const QByteArray number = QByteArray::number(no);
        const bool credit = std::strcmp(c.table, "credits") == 0;
        if (credit) {
            addCredit(no, "ACC1", "2006-01-07", "100", "17.5", QVariant(), QVariant());
        } else {
            addOrder(no, "ACC1", "10", "1.75", QVariant(), QVariant(), QVariant());
            addInvoice(no, no, QStringLiteral("2006-01-05"));
            addReleased(no, ("R" + number).constData(), "ACME", "LAPTOP");
        }
        OtherTool other;
        const char *key = std::strcmp(c.table, "released_items") == 0 ? "Barcode_No"
                          : credit                                     ? "Credit_No"
                          : std::strcmp(c.table, "invoice") == 0      ? "Invoice_No"
                                                                       : "Sales_Order_No";
        const QVariant keyValue = std::strcmp(key, "Barcode_No") == 0 ? QVariant(QString::fromLatin1("R" + number)) : QVariant(no);
        other.store(c.table, c.column, key, keyValue, c.cell);
        (credit ? credits : invoices) += QByteArray(c.line).replace('@', number);
    }
    seams->saveFiles.enqueue(out("t.csv"));
    AccountsLink::SageExport();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    QFile file(out("t.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> written = file.readAll().split('\n'), wanted = (invoices + credits).split('\n');
    EXPECT_EQ(written.size(), wanted.size());
    for (qsizetype i = 0; i < std::min(written.size(), wanted.size()); ++i) EXPECT_EQ(written[i], wanted[i]) << "line " << i + 1;
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE Status = 'Uploaded'")).toInt(), invoices.count('\n'));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM credits WHERE Status = 'Uploaded'")).toInt(), credits.count('\n'));
}
