#include "stock/StockMoves.h"

#include "data/AppError.h"
#include "core/Helpers.h"
#include "core/Seams.h"
#include "stock/StockValues.h"

#include <deque>

namespace Stock {

namespace {

enum class Direction { Release, Return };

const QString kStock = QStringLiteral("stock_items");
const QString kReleased = QStringLiteral("released_items");

QString notFoundText(const QString &barcode) { return barcode + QStringLiteral(" : this item could not be found!"); }

// The columns a move reads, by their place in its statement: the moved ones in the order
// of MoveColumns(), then the row's number.
namespace Col {
enum : int {
    Category, Manufacturer, Model_Name, Barcode_No, Serial_No, Specification, Status, Location, Engineer,
    Cosmetic_Damage, Fault_Report, PO_No, Supplier_No, Sales_Price, Grade, Condition, Item_Picker, Allocated,
    Batch_Code, Stock_Code, Unit_Price, Despatch_No, Sales_Order_No, Invoice_No, Return_No, Entry_Date, Quantity,
    Multi_Item, Notes, Interface, Sub_Category, Part_Number, Extra1, Extra2, Extra3, Extra4, Extra5, Direct,
    Id,
};
} // namespace Col
static_assert(Col::Id == 38, "the moved columns come first, as MoveColumns() lists them");

// A unit's row as a move reads it: each cell at its place, none looked up by name.
struct Unit {
    QVariantList cells;
    const QVariant &operator[](int column) const { return cells.at(column); }
    // The column's name, for the error its value raises.
    static const QString &name(int column) { return MoveColumns().at(column); }
    QString requiredText(int c) const { return RequiredText(cells.at(c), name(c)); }
    std::optional<qint64> wholeNumber(int c) const { return WholeNumber(cells.at(c), name(c)); }
    qint64 requiredWholeNumber(int c) const { return RequiredWholeNumber(cells.at(c), name(c)); }
    std::optional<bool> flag(int c) const { return FlagValue(cells.at(c), name(c)); }
    std::optional<Currency> money(int c) const { return MoneyValue(cells.at(c), name(c)); }
};

// The statement reading a unit's first row in the table, while its row also meets the
// condition (when there is one). Made once for each table and condition: a loop over many
// units words it the same for every unit.
const QString &unitSelect(const QString &table, const QString &condition)
{
    struct Made {
        QString table, condition, sql;
    };
    static std::deque<Made> made; // the conditions come from the code: a handful
    for (const Made &m : made)
        if (m.condition == condition && m.table == table) return m.sql;
    // Table names come from the two constants above, never from data; conditions from the code.
    made.push_back({table, condition,
                    QStringLiteral("SELECT ") + MoveColumns().join(QStringLiteral(", ")) + QStringLiteral(", id FROM ") +
                        table + QStringLiteral(" WHERE Barcode_No = ?") +
                        (condition.isEmpty() ? QString() : QStringLiteral(" AND (") + condition + QLatin1Char(')')) +
                        QStringLiteral(" ORDER BY id LIMIT 1")});
    return made.back().sql;
}

std::optional<Unit> firstUnit(const QString &table, const QString &barcode, QSqlDatabase db,
                              const QString &condition = {}, const QVariantList &binds = {})
{
    std::optional<QVariantList> cells = Db::FirstValues(unitSelect(table, condition), QVariantList{barcode} + binds, db);
    if (!cells) return std::nullopt;
    return Unit{std::move(*cells)};
}

Outcome notFound(const QString &barcode) { return Outcome::NotFound(notFoundText(barcode)); }

QVariant nullableNumber(const std::optional<qint64> &n) { return n ? QVariant(*n) : QVariant(); }

QString requiredFlagText(const Unit &u, int column)
{
    const auto f = u.flag(column);
    if (!f) ThrowMissing(Unit::name(column));
    return Db::FlagText(*f);
}

// Binds the values of the 38 move columns, taken from the source row column by column,
// to the insert that writes the row into the other table (in the order of MoveColumns()).
void bindMoveValues(Db::Repeated &into, const Unit &u, Direction dir)
{
    const bool release = dir == Direction::Release;
    int at = 0;
    const auto put = [&](const auto &value) { into.bind(++at, value); };
    for (int c = Col::Category; c <= Col::Status; ++c) put(u.requiredText(c));
    const QString location = TrimmedText(u[Col::Location]);
    put(release ? OstrevanBas::StripQuotes(location) : location);
    put(u.requiredText(Col::Engineer));
    put(requiredFlagText(u, Col::Cosmetic_Damage));
    if (release) {
        const QVariant &fr = u[Col::Fault_Report];
        put(IsMissing(fr) ? QStringLiteral(" ") : OstrevanBas::StripQuotes(fr.toString().trimmed()));
    } else {
        put(OstrevanBas::StripQuotes(u.requiredText(Col::Fault_Report)));
    }
    put(u.requiredWholeNumber(Col::PO_No));
    put(TrimmedText(u[Col::Supplier_No])); // a unit with no supplier moves too
    const auto sales = u.money(Col::Sales_Price);
    if (!sales && !release) ThrowMissing(Unit::name(Col::Sales_Price));
    put(sales.value_or(Currency()).toDbText());
    put(release ? TrimmedText(u[Col::Grade]) : u.requiredText(Col::Grade));
    put(release ? TrimmedText(u[Col::Condition]) : u.requiredText(Col::Condition));
    const QString picker = TrimmedText(u[Col::Item_Picker]);
    put(picker.isEmpty() ? QString() : picker); // none is NULL
    put(Db::FlagText(false)); // Allocated: a move always clears it
    const qint64 batch = u.requiredWholeNumber(Col::Batch_Code);
    put(batch);
    const QString stockCode = TrimmedText(u[Col::Stock_Code]);
    if (!stockCode.isEmpty())
        put(stockCode);
    else
        put(release ? QString::number(batch) : QString());
    put(u.money(Col::Unit_Price).value_or(Currency()).toDbText());
    for (int c = Col::Despatch_No; c <= Col::Return_No; ++c) put(nullableNumber(u.wholeNumber(c)));
    const QVariant &entry = u[Col::Entry_Date];
    if (IsMissing(entry) || entry.toString().trimmed().isEmpty())
        put(DateTimeText(Seams::Now()));
    else
        put(StoredDateText(entry).value_or(entry.toString())); // unreadable text is kept as stored
    put(u.wholeNumber(Col::Quantity).value_or(release ? 1 : 0));
    put(Db::FlagText(u.flag(Col::Multi_Item).value_or(false)));
    for (int c = Col::Notes; c <= Col::Extra5; ++c) {
        const QVariant &cell = u[c];
        const QString text = IsMissing(cell) ? QString() : cell.toString();
        if (release)
            put(NonNull(text));
        else
            put(text.isEmpty() ? QString() : text);
    }
    put(Db::FlagText(u.flag(Col::Direct).value_or(false)));
    if (at != int(MoveColumns().size())) throw AppError(ErrorNumber::Database, QStringLiteral("Parameter count mismatch"));
}


// Where an invoice line is copied from, which decides the values it may do without:
// a unit being released takes 0, 0 and 1 for a missing cost, price and quantity; a
// released unit needs all three; a unit still in stock needs its price and quantity.
enum class LineFrom { Release, Released, Stock };

// Adds the invoice line for (order, barcode) unless one is there. One conditional
// statement, so two workstations cannot both add it.
void addInvoiceLine(qint64 order, const QString &barcode, const Unit &u, LineFrom from, QSqlDatabase db)
{
    const auto up = u.money(Col::Unit_Price);
    const auto sp = u.money(Col::Sales_Price);
    const auto qty = u.wholeNumber(Col::Quantity);
    if (from == LineFrom::Released && !up) ThrowMissing(Unit::name(Col::Unit_Price));
    if (from != LineFrom::Release) {
        if (!sp) ThrowMissing(Unit::name(Col::Sales_Price));
        if (!qty) ThrowMissing(Unit::name(Col::Quantity));
    }
    const Currency price = sp.value_or(Currency());
    const qint64 n = qty.value_or(1);
    const QVariantList binds = {
        order,
        barcode,
        u.requiredText(Col::Manufacturer),
        u.requiredText(Col::Model_Name),
        u.requiredText(Col::Specification),
        u.requiredText(Col::Serial_No),
        up.value_or(Currency()).toDbText(),
        price.toDbText(),
        nullableNumber(u.wholeNumber(Col::Return_No)),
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
        static const QString intoReleased = Db::InsertStatement(kReleased, MoveColumns());
        static const QString intoStock = Db::InsertStatement(kStock, MoveColumns());
        Db::Repeated into(release ? intoReleased : intoStock, db);
        bindMoveValues(into, *row, dir);
        if (release && withInvoiceLine) {
            const qint64 order = row->wholeNumber(Col::Sales_Order_No).value_or(-1);
            addInvoiceLine(order, (*row)[Col::Barcode_No].toString().trimmed(), *row, LineFrom::Release, db);
        }
        into.run();
        // Delete the very row that was read; a row gone meanwhile undoes the move.
        static const QString fromStock = QStringLiteral("DELETE FROM ") + kStock + QStringLiteral(" WHERE id = ?");
        static const QString fromReleased = QStringLiteral("DELETE FROM ") + kReleased + QStringLiteral(" WHERE id = ?");
        if (Db::ExecCount(release ? fromStock : fromReleased, {(*row)[Col::Id]}, db) != 1)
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
    barcode = (*row)[Col::Barcode_No].toString().trimmed();
    addInvoiceLine(row->requiredWholeNumber(Col::Sales_Order_No), barcode, *row, LineFrom::Stock, db);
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
        addInvoiceLine(row->requiredWholeNumber(Col::Sales_Order_No), barcode, *row, LineFrom::Released, db);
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
