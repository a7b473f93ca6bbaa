#include "stock/StockMoves.h"

#include "data/AppError.h"
#include "core/Helpers.h"
#include "core/Seams.h"
#include "stock/StockValues.h"

namespace Stock {

namespace {

enum class Direction { Release, Return };

const QString kStock = QStringLiteral("stock_items");
const QString kReleased = QStringLiteral("released_items");

QString notFoundText(const QString &barcode) { return barcode + QStringLiteral(" : this item could not be found!"); }

// The unit's first row in the table; with a condition, only while its row also meets it.
std::optional<QVariantMap> firstUnit(const QString &table, const QString &barcode, QSqlDatabase db,
                                     const QString &condition = {}, const QVariantList &binds = {})
{
    // Table names come from the two constants above, never from data; conditions from the code.
    return Db::FirstRow(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE Barcode_No = ?") +
                            (condition.isEmpty() ? QString() : QStringLiteral(" AND (") + condition + QLatin1Char(')')) +
                            QStringLiteral(" ORDER BY id LIMIT 1"),
                        QVariantList{barcode} + binds, db);
}

Outcome notFound(const QString &barcode) { return Outcome::NotFound(notFoundText(barcode)); }

QVariant nullableNumber(const std::optional<qint64> &n) { return n ? QVariant(*n) : QVariant(); }

QString requiredFlagText(const QVariantMap &row, const QString &column)
{
    const auto f = FlagValue(row, column);
    if (!f) ThrowMissing(column);
    return Db::FlagText(*f);
}

// The values of the 38 move columns taken from the source row, column by column.
QVariantList moveValues(const QVariantMap &row, Direction dir)
{
    const bool release = dir == Direction::Release;
    QVariantList v;
    v.reserve(38);
    for (const char *c : {"Category", "Manufacturer", "Model_Name", "Barcode_No", "Serial_No", "Specification", "Status"})
        v << RequiredText(row, QString::fromLatin1(c));
    const QString location = TrimmedText(row, QStringLiteral("Location"));
    v << (release ? OstrevanBas::StripQuotes(location) : location);
    v << RequiredText(row, QStringLiteral("Engineer"));
    v << requiredFlagText(row, QStringLiteral("Cosmetic_Damage"));
    if (release) {
        const QVariant fr = row.value(QStringLiteral("Fault_Report"));
        v << (IsMissing(fr) ? QStringLiteral(" ") : OstrevanBas::StripQuotes(fr.toString().trimmed()));
    } else {
        v << OstrevanBas::StripQuotes(RequiredText(row, QStringLiteral("Fault_Report")));
    }
    v << RequiredWholeNumber(row, QStringLiteral("PO_No"));
    v << TrimmedText(row, QStringLiteral("Supplier_No")); // a unit with no supplier moves too
    const auto sales = MoneyValue(row, QStringLiteral("Sales_Price"));
    if (!sales && !release) ThrowMissing(QStringLiteral("Sales_Price"));
    v << sales.value_or(Currency()).toDbText();
    v << (release ? TrimmedText(row, QStringLiteral("Grade")) : RequiredText(row, QStringLiteral("Grade")));
    v << (release ? TrimmedText(row, QStringLiteral("Condition")) : RequiredText(row, QStringLiteral("Condition")));
    const QString picker = TrimmedText(row, QStringLiteral("Item_Picker"));
    v << (picker.isEmpty() ? QVariant() : QVariant(picker));
    v << Db::FlagText(false); // Allocated: a move always clears it
    const qint64 batch = RequiredWholeNumber(row, QStringLiteral("Batch_Code"));
    v << batch;
    const QString stockCode = TrimmedText(row, QStringLiteral("Stock_Code"));
    if (!stockCode.isEmpty())
        v << stockCode;
    else
        v << (release ? QVariant(QString::number(batch)) : QVariant());
    v << MoneyValue(row, QStringLiteral("Unit_Price")).value_or(Currency()).toDbText();
    for (const char *c : {"Despatch_No", "Sales_Order_No", "Invoice_No", "Return_No"})
        v << nullableNumber(WholeNumber(row, QString::fromLatin1(c)));
    const QVariant entry = row.value(QStringLiteral("Entry_Date"));
    if (IsMissing(entry) || entry.toString().trimmed().isEmpty())
        v << DateTimeText(Seams::Now());
    else
        v << StoredDateText(entry).value_or(entry.toString()); // unreadable text is kept as stored
    v << WholeNumber(row, QStringLiteral("Quantity")).value_or(release ? 1 : 0);
    v << Db::FlagText(FlagValue(row, QStringLiteral("Multi_Item")).value_or(false));
    for (const char *c : {"Notes", "Interface", "Sub_Category", "Part_Number", "Extra1", "Extra2", "Extra3", "Extra4",
                          "Extra5"}) {
        const QVariant cell = row.value(QString::fromLatin1(c));
        const QString text = IsMissing(cell) ? QString() : cell.toString();
        if (release)
            v << NonNull(text);
        else
            v << (text.isEmpty() ? QVariant() : QVariant(text));
    }
    v << Db::FlagText(FlagValue(row, QStringLiteral("Direct")).value_or(false));
    return v;
}


// Where an invoice line is copied from, which decides the values it may do without:
// a unit being released takes 0, 0 and 1 for a missing cost, price and quantity; a
// released unit needs all three; a unit still in stock needs its price and quantity.
enum class LineFrom { Release, Released, Stock };

// Adds the invoice line for (order, barcode) unless one is there. One conditional
// statement, so two workstations cannot both add it.
void addInvoiceLine(qint64 order, const QString &barcode, const QVariantMap &row, LineFrom from, QSqlDatabase db)
{
    const auto up = MoneyValue(row, QStringLiteral("Unit_Price"));
    const auto sp = MoneyValue(row, QStringLiteral("Sales_Price"));
    const auto qty = WholeNumber(row, QStringLiteral("Quantity"));
    if (from == LineFrom::Released && !up) ThrowMissing(QStringLiteral("Unit_Price"));
    if (from != LineFrom::Release) {
        if (!sp) ThrowMissing(QStringLiteral("Sales_Price"));
        if (!qty) ThrowMissing(QStringLiteral("Quantity"));
    }
    const Currency price = sp.value_or(Currency());
    const qint64 n = qty.value_or(1);
    const QVariantList binds = {
        order,
        barcode,
        RequiredText(row, QStringLiteral("Manufacturer")),
        RequiredText(row, QStringLiteral("Model_Name")),
        RequiredText(row, QStringLiteral("Specification")),
        RequiredText(row, QStringLiteral("Serial_No")),
        up.value_or(Currency()).toDbText(),
        price.toDbText(),
        nullableNumber(WholeNumber(row, QStringLiteral("Return_No"))),
        n,
        InvoiceLineValue(n, price).toDbText(),
        order,
        barcode,
    };
    Db::Run(QStringLiteral("INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Manufacturer, Model_Name, "
                            "Specification, Serial_No, Unit_Price, Sales_Price, Return_No, Quantity, Value) "
                            "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM invoice_items "
                            "WHERE Sales_Order_No = ? AND Barcode_No = ?)"),
             binds, db);
}

// One move inside a transaction (a savepoint when the caller has one open).
Outcome move(const QString &barcode, Direction dir, bool withInvoiceLine, QSqlDatabase db,
             const QString &condition = {}, const QVariantList &binds = {})
{
    const bool release = dir == Direction::Release;
    const QString &from = release ? kStock : kReleased;
    try {
        Db::TransactionGuard tx(db);
        const auto row = firstUnit(from, barcode, db, condition, binds);
        if (!row) return notFound(barcode);
        const QVariantList values = moveValues(*row, dir);
        if (release && withInvoiceLine) {
            const qint64 order = WholeNumber(*row, QStringLiteral("Sales_Order_No")).value_or(-1);
            addInvoiceLine(order, row->value(QStringLiteral("Barcode_No")).toString().trimmed(), *row, LineFrom::Release, db);
        }
        static const QString intoReleased = Db::InsertStatement(kReleased, MoveColumns());
        static const QString intoStock = Db::InsertStatement(kStock, MoveColumns());
        Db::Run(release ? intoReleased : intoStock, values, db);
        // Delete the very row that was read; a row gone meanwhile undoes the move.
        static const QString fromStock = QStringLiteral("DELETE FROM ") + kStock + QStringLiteral(" WHERE id = ?");
        static const QString fromReleased = QStringLiteral("DELETE FROM ") + kReleased + QStringLiteral(" WHERE id = ?");
        if (Db::ExecCount(release ? fromStock : fromReleased, {row->value(QStringLiteral("id"))}, db) != 1)
            return notFound(barcode);
        tx.commit();
        return Outcome::Done();
    } catch (const AppError &e) {
        const QString text = release ? QStringLiteral("Error in ReleaseStockItem : %1 : %2")
                                     : QStringLiteral("Error in ReturnItem: %1:%2");
        return Outcome::Failed(e.number(), text.arg(e.number()).arg(e.description()));
    }
}

bool shown(const Outcome &o)
{
    Report(o);
    return o.ok();
}

} // namespace

const QStringList &MoveColumns()
{
    static const QStringList cols = {
        QStringLiteral("Category"),       QStringLiteral("Manufacturer"),   QStringLiteral("Model_Name"),
        QStringLiteral("Barcode_No"),     QStringLiteral("Serial_No"),      QStringLiteral("Specification"),
        QStringLiteral("Status"),         QStringLiteral("Location"),       QStringLiteral("Engineer"),
        QStringLiteral("Cosmetic_Damage"), QStringLiteral("Fault_Report"),  QStringLiteral("PO_No"),
        QStringLiteral("Supplier_No"),    QStringLiteral("Sales_Price"),    QStringLiteral("Grade"),
        QStringLiteral("Condition"),      QStringLiteral("Item_Picker"),    QStringLiteral("Allocated"),
        QStringLiteral("Batch_Code"),     QStringLiteral("Stock_Code"),     QStringLiteral("Unit_Price"),
        QStringLiteral("Despatch_No"),    QStringLiteral("Sales_Order_No"), QStringLiteral("Invoice_No"),
        QStringLiteral("Return_No"),      QStringLiteral("Entry_Date"),     QStringLiteral("Quantity"),
        QStringLiteral("Multi_Item"),     QStringLiteral("Notes"),          QStringLiteral("Interface"),
        QStringLiteral("Sub_Category"),   QStringLiteral("Part_Number"),    QStringLiteral("Extra1"),
        QStringLiteral("Extra2"),         QStringLiteral("Extra3"),         QStringLiteral("Extra4"),
        QStringLiteral("Extra5"),         QStringLiteral("Direct"),
    };
    return cols;
}

bool AddStockInvoiceLine(QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto row = firstUnit(kStock, barcode, db);
    if (!row) return false;
    barcode = row->value(QStringLiteral("Barcode_No")).toString().trimmed();
    addInvoiceLine(RequiredWholeNumber(*row, QStringLiteral("Sales_Order_No")), barcode, *row, LineFrom::Stock, db);
    return true;
}

Currency InvoiceLineValue(qint64 quantity, Currency salesPrice) { return RoundCurrency(salesPrice * quantity, 2); }

namespace Quiet {

Outcome ReleaseStockItem(const QString &barcode, bool addInvoiceLine, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    return move(barcode, Direction::Release, addInvoiceLine, db);
}

Outcome ReturnItem(const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    return move(barcode, Direction::Return, false, db);
}

Outcome ReleaseStockItemWhere(const QString &barcode, bool addInvoiceLine, const QString &condition,
                              const QVariantList &binds, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    return move(barcode, Direction::Release, addInvoiceLine, db, condition, binds);
}

Outcome SetInvoiceItems(const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    try {
        Db::TransactionGuard tx(db);
        const auto row = firstUnit(kReleased, barcode, db);
        if (!row) return notFound(barcode);
        addInvoiceLine(RequiredWholeNumber(*row, QStringLiteral("Sales_Order_No")), barcode, *row, LineFrom::Released, db);
        tx.commit();
        return Outcome::Done();
    } catch (const AppError &e) {
        return Outcome::Failed(e.number(),
                               QStringLiteral("Error in SetInvoiceItems : %1 : %2").arg(e.number()).arg(e.description()));
    }
}

} // namespace Quiet

bool ReleaseStockItem(const QString &barcode, bool addInvoiceLine, QSqlDatabase db)
{
    return shown(Quiet::ReleaseStockItem(barcode, addInvoiceLine, db));
}

bool ReturnItem(const QString &barcode, QSqlDatabase db) { return shown(Quiet::ReturnItem(barcode, db)); }

bool SetInvoiceItems(const QString &barcode, QSqlDatabase db) { return shown(Quiet::SetInvoiceItems(barcode, db)); }

} // namespace Stock
