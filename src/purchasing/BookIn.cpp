/*
 * Books units into stock, one at a time through BookUnit or as a run of like units through
 * BookSeveralUnits. Both find or create the stock line, write the units under its Batch_Code, give
 * out barcodes and recount the line in one transaction, which is committed only after the recount
 * succeeds. MayBookIn and CheckEntry answer beforehand whether the user may book and whether the
 * entry is complete; the booking functions do not call them. The normalising helpers at the top
 * shape both stored values and lookups, so the two must keep using the same ones.
 */
#include "purchasing/BookIn.h"

#include "data/AppError.h"
#include "data/Dates.h"
#include "core/OstrevanBas.h"
#include "purchasing/PurchaseOrders.h"
#include "sales/SalesOrders.h"
#include "stock/OrderTotals.h"
#include "stock/LineCode.h"
#include "stock/StockCount.h"
#include "stock/StockValues.h"
#include "stock/UnitAdd.h"

#include <QRandomGenerator>

namespace Purchasing {

namespace {

using Columns = Db::ColumnValues;

// The stored form of manufacturer, model and serial: " ab1 " becomes "AB1". A lookup that skips
// this step can miss rows written with it.
QString stored(const QString &text) { return text.trimmed().toUpper(); }

bool isNumber(const QString &text) { return NumberOf(text).has_value(); }

// Goes into the INSERT itself, so the unit is written only if no row has the same serial for that
// manufacturer and model. Binds manufacturer, model and serial in that order, each in stored form.
const QString kSerialOnLine = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM stock_items WHERE Manufacturer = ? AND Model_Name = ? AND Serial_No = ?)");

// The live line of this description, manufacturer, model (and order, when given).
std::optional<QVariantMap> findLine(const BookInEntry &e, std::optional<qint64> poNo, QSqlDatabase db)
{
    // A line without a Batch_Code cannot take units, as they are tied to it by that code. IFNULL
    // keeps lines whose Status is null, which a plain comparison with 'Deleted' would drop.
    QString sql = QStringLiteral("SELECT id, Batch_Code, Quantity_available, Faulty, Cost_Price, Sales_Price "
                                 "FROM stock_batch WHERE Model_Specification = ? AND Manufacturer = ? AND Model_Name = ? "
                                 "AND Batch_Code IS NOT NULL AND IFNULL(Status, '') <> 'Deleted'");
    QVariantList binds = {e.specification.trimmed(), stored(e.manufacturer), stored(e.model)};
    // The order's placeholder comes last in the text, so its value is appended last too.
    if (poNo) {
        sql += QStringLiteral(" AND PO_No = ?");
        binds << *poNo;
    }
    // When several lines match, the lowest id wins, so repeated bookings land on the same line.
    return Db::FirstRow(sql + QStringLiteral(" ORDER BY id LIMIT 1"), binds, db);
}

const QString kRecordBarcode = QStringLiteral("INSERT INTO barcode (Barcode) VALUES (?)");

void recordBarcode(const QString &barcode, QSqlDatabase db) { Db::Run(kRecordBarcode, {barcode}, db); }

// Gives a new unit its generated barcode while no other unit holds it. Bound: the
// barcode, the unit's id, the barcode twice.
const QString &giveBarcodeStatement()
{
    // Put together once and then shared by the single booking and the prepared statement in
    // BookSeveralUnits, which relies on this order of placeholders.
    static const QString sql = QStringLiteral("UPDATE stock_items SET Barcode_No = ? WHERE id = ? AND ") +
                               Stock::BarcodeFreeCondition();
    return sql;
}

bool giveGeneratedBarcode(qint64 unitId, const QString &barcode, QSqlDatabase db)
{
    // One changed row means the unit now has the barcode; zero means the condition, or the id,
    // matched nothing.
    return Db::ExecCount(giveBarcodeStatement(), {barcode, unitId, barcode, barcode}, db) == 1;
}

} // namespace

// Administrators and users with the booking-in right may always book. The right to sell is enough
// only when the unit is meant for a sales order.
bool MayBookIn(bool forSalesOrder)
{
    using namespace OstrevanBas;
    if (IsAdmin || CanBookIn) return true;
    return forSalesOrder && (CanSell || HasRight(Right::Sales));
}

// Turns the three listed spellings of "none" into an empty report, so that BookUnit does not mark
// the unit as damaged. Other text is returned unchanged.
QString CleanedReport(const QString &report)
{
    if (report == QLatin1String("None") || report == QLatin1String("none") || report == QLatin1String("NONE"))
        return QString();
    return report;
}

// Returns the first refusal it meets, so the order of the tests decides which message the user
// sees; no value means the entry passed. Each refusal also carries the name of the field
// concerned, which is empty for the missing PO number.
std::optional<Refusal> CheckEntry(const BookInEntry &e)
{
    using Seams::Icon;
    if (e.model.isEmpty()) return Refusal{QStringLiteral("Model has not been entered."), Icon::Exclamation, QStringLiteral("modelTxt"), true};
    if (e.manufacturer.isEmpty())
        return Refusal{QStringLiteral("Manufacturer has not been entered."), Icon::Exclamation, QStringLiteral("manufacturerTxt"), true};
    if (e.grade.isEmpty()) return Refusal{QStringLiteral("Grade has not been specified."), Icon::Information, QStringLiteral("gradeCbo"), false};
    if (e.condition.isEmpty())
        return Refusal{QStringLiteral("Condition has not been specified."), Icon::Information, QStringLiteral("conditionCbo"), false};
    // Prices are optional: an empty one passes, and only text that NumberOf cannot read is
    // refused.
    if (!e.cost.isEmpty() && !isNumber(e.cost))
        return Refusal{QStringLiteral("Unit Price should be numeric in currency format"), Icon::Exclamation, QStringLiteral("costTxt"), true};
    if (!e.sell.isEmpty() && !isNumber(e.sell))
        return Refusal{QStringLiteral("Sales Price should be numeric in currency format"), Icon::Exclamation, QStringLiteral("sellTxt"), true};
    // A sales order can stand in for the purchase order, so the entry is refused only when both
    // are absent. Order numbers below 1 mean "no sales order" here and in BookUnit.
    if (e.poNo.isEmpty() && e.salesOrderNo < 1)
        return Refusal{QStringLiteral("You have not selected a PO Number!"), Icon::Exclamation, QString(), false};
    if (e.specification.isEmpty())
        return Refusal{QStringLiteral("Specification has not been entered."), Icon::Exclamation, QStringLiteral("specTxt"), false};
    if (e.location.isEmpty())
        return Refusal{QStringLiteral("Location has not been provided.\nPlease make sure a location exists for this item."),
                       Icon::Exclamation, QStringLiteral("locationTxt"), true};
    return std::nullopt;
}

bool SerialBooked(const QString &manufacturer, const QString &model, const QString &serial, QSqlDatabase db)
{
    // Units without a serial are not duplicates of one another, so a blank serial never counts as
    // booked.
    if (serial.trimmed().isEmpty()) return false;
    return Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE Manufacturer = ? AND Model_Name = ? AND Serial_No = ? "
                                     "LIMIT 1"),
                      {stored(manufacturer), stored(model), stored(serial)}, db)
        .isValid();
}

bool BarcodeHeld(const QString &barcode, QSqlDatabase db)
{
    // Turns the shared "barcode is free" condition round, so a row comes back only when the
    // barcode is held. The condition has two placeholders, hence the barcode twice.
    return Db::Scalar(QStringLiteral("SELECT 1 WHERE NOT (") + Stock::BarcodeFreeCondition() + QLatin1Char(')'),
                      {barcode, barcode}, db)
        .isValid();
}

// Books one unit and reports the result through the outcome. The early returns leave before
// tx.commit(), so a refusal or a failed recount does not commit the line or the unit written so
// far. An empty barcodeGiven asks for a generated barcode.
BookResult BookUnit(const BookInEntry &e, const QString &barcodeGiven, QSqlDatabase db)
{
    const Db::UnitWriteScope bookIn(Db::UnitWriter::BookIn);
    BookResult r;
    const qint64 poNo = Stock::OrderNumber(e.poNo);
    const QString serial = stored(e.serial);
    const QString barcode = barcodeGiven;
    const QString report = CleanedReport(e.fault);

    Db::TransactionGuard tx(db);
    // These early checks let the caller hear the exact reason before anything is written. The
    // INSERT further down repeats the serial and barcode conditions.
    if (SerialBooked(e.manufacturer, e.model, e.serial, db)) {
        r.outcome = BookOutcome::SerialBooked;
        return r;
    }
    if (!barcode.isEmpty() && BarcodeHeld(barcode, db)) {
        r.outcome = BookOutcome::BarcodeHeld;
        return r;
    }
    // Tested inside the transaction and before the first write, because the unit will become a
    // line of that order and change its totals.
    if (e.salesOrderNo >= 1 && !Sales::OrderAccess(e.salesOrderNo, true, db).allowed()) {
        r.outcome = BookOutcome::OrderRefused;
        r.orderRefusal = QStringLiteral("This unit cannot be booked onto Sales Order %1: the order no longer exists, is "
                                        "no longer pending or may not be changed by you. Nothing has been booked in.")
                             .arg(e.salesOrderNo);
        return r;
    }

    // The stock line.
    if (const auto line = findLine(e, poNo, db)) {
        // The search included the purchase order number, so the same model bought on another order
        // gets a line of its own.
        r.batchCode = line->value(QStringLiteral("Batch_Code")).toLongLong();
    } else {
        // Blank optional fields are left out of the column list, so the table's own defaults apply
        // to them.
        Columns cols;
        cols.append({QStringLiteral("Category"), e.category});
        Db::AddColumnIf(cols, !e.model.trimmed().isEmpty(), "Model_Name", stored(e.model));
        Db::AddColumnIf(cols, !e.manufacturer.trimmed().isEmpty(), "Manufacturer", stored(e.manufacturer));
        Db::AddColumnIf(cols, !e.specification.trimmed().isEmpty(), "Model_Specification", e.specification.trimmed());
        Db::AddColumnIf(cols, !e.supplier.trimmed().isEmpty(), "Supplier", e.supplier.trimmed());
        Db::AddColumnIf(cols, !e.stockCode.trimmed().isEmpty(), "Stock_Code", e.stockCode.trimmed());
        Db::AddColumnIf(cols, !e.subCategory.trimmed().isEmpty(), "Sub_Category", e.subCategory.trimmed());
        Db::AddColumnIf(cols, !e.partNumber.trimmed().isEmpty(), "Part_Number", e.partNumber.trimmed());
        Db::AddColumnIf(cols, !e.interface_.trimmed().isEmpty(), "Interface", e.interface_);
        cols.append({QStringLiteral("PO_No"), poNo});
        // The line stores prices rounded to two decimals; the unit below stores the number as it
        // was read.
        if (const auto sell = NumberOf(e.sell)) cols.append({QStringLiteral("Sales_Price"), RoundCurrency(*sell, 2).toDbText()});
        if (const auto cost = NumberOf(e.cost)) cols.append({QStringLiteral("Cost_Price"), RoundCurrency(*cost, 2).toDbText()});
        cols.append({QStringLiteral("Status"), QStringLiteral("Complete")});
        cols.append({QStringLiteral("Multi_Item"), Db::FlagText(false)});
        cols.append({QStringLiteral("Direct"), Db::FlagText(false)});
        Db::InsertWhere(QStringLiteral("stock_batch"), cols, QString(), {}, db);
        // The code is derived from the new row's id, so the row must exist first and its id must
        // be read before another insert replaces it.
        r.batchCode = Stock::GiveLineCode(Db::LastInsertId(db), db);
    }

    // The unit, only while its serial and barcode are free.
    Columns cols;
    cols.append({QStringLiteral("Category"), e.category});
    Db::AddColumnIf(cols, !e.manufacturer.trimmed().isEmpty(), "Manufacturer", stored(e.manufacturer));
    Db::AddColumnIf(cols, !e.model.trimmed().isEmpty(), "Model_Name", stored(e.model));
    Db::AddColumnIf(cols, !serial.isEmpty(), "Serial_No", serial);
    Db::AddColumnIf(cols, !e.specification.trimmed().isEmpty(), "Specification", e.specification.trimmed());
    Db::AddColumnIf(cols, !e.stockCode.trimmed().isEmpty(), "Stock_Code", e.stockCode.trimmed());
    cols.append({QStringLiteral("Status"), QStringLiteral("In Stock")});
    cols.append({QStringLiteral("Quantity"), 1});
    cols.append({QStringLiteral("Multi_Item"), Db::FlagText(false)});
    Db::AddColumnIf(cols, !e.location.trimmed().isEmpty(), "Location", e.location.trimmed());
    Db::AddColumnIf(cols, !e.user.trimmed().isEmpty(), "Engineer", e.user.trimmed());
    // The cleaned report alone decides this: a report of "None" has become empty by now, so the
    // flag is false and no Fault_Report is written.
    const bool damaged = !report.trimmed().isEmpty();
    Db::AddColumnIf(cols, damaged, "Fault_Report", stored(report));
    cols.append({QStringLiteral("Cosmetic_Damage"), Db::FlagText(damaged)});
    cols.append({QStringLiteral("PO_No"), poNo});
    // Only the first eight characters are kept, so "SUP-000123" is stored as "SUP-0001".
    Db::AddColumnIf(cols, !e.supplier.trimmed().isEmpty(), "Supplier_No", e.supplier.left(8));
    if (const auto sell = NumberOf(e.sell)) cols.append({QStringLiteral("Sales_Price"), sell->toDbText()});
    Db::AddColumnIf(cols, !e.subCategory.trimmed().isEmpty(), "Sub_Category", e.subCategory.trimmed());
    Db::AddColumnIf(cols, !e.partNumber.trimmed().isEmpty(), "Part_Number", e.partNumber.trimmed());
    Db::AddColumnIf(cols, !e.interface_.trimmed().isEmpty(), "Interface", e.interface_.trimmed());
    // A cost of zero or less is left out, whereas a sales price of zero is stored.
    if (const auto cost = NumberOf(e.cost); cost && cost->raw() > 0) cols.append({QStringLiteral("Unit_Price"), cost->toDbText()});
    Db::AddColumnIf(cols, !e.grade.isEmpty(), "Grade", e.grade.trimmed());
    Db::AddColumnIf(cols, !e.condition.isEmpty(), "Condition", e.condition.trimmed());
    cols.append({QStringLiteral("Allocated"), Db::FlagText(false)});
    cols.append({QStringLiteral("Batch_Code"), r.batchCode});
    Db::AddColumnIf(cols, !barcode.isEmpty(), "Barcode_No", barcode);
    cols.append({QStringLiteral("Entry_Date"), Dates::StoredDate(Seams::Today())});
    cols.append({QStringLiteral("Despatch_Status"), Db::FlagText(false)});
    cols.append({QStringLiteral("Direct"), Db::FlagText(false)});
    static const char *extraCols[] = {"Extra1", "Extra2", "Extra3", "Extra4", "Extra5"};
    for (int i = 0; i < 5; ++i) Db::AddColumnIf(cols, !e.extras[i].isEmpty(), extraCols[i], e.extras[i].trimmed());
    // Written only for a real order number; this column is what makes the unit a line of the sales
    // order.
    Db::AddColumnIf(cols, e.salesOrderNo >= 1, "Sales_Order_No", e.salesOrderNo);

    // Each condition adds its values at the moment it is added itself, so placeholders and values
    // stay in step whether one, both or neither applies. With neither, the joined text is empty
    // and the insert has no condition.
    QStringList conditions;
    QVariantList binds;
    if (!serial.isEmpty()) {
        conditions << kSerialOnLine;
        binds << stored(e.manufacturer) << stored(e.model) << serial;
    }
    if (!barcode.isEmpty()) {
        conditions << Stock::BarcodeFreeCondition();
        binds << barcode << barcode;
    }
    if (Db::InsertWhere(QStringLiteral("stock_items"), cols, conditions.join(QStringLiteral(" AND ")), binds, db) != 1) {
        // No row was written, and the insert does not say which condition stopped it. Asking for
        // the serial again tells the two cases apart; if that is not booked, the barcode is
        // reported.
        r.outcome = SerialBooked(e.manufacturer, e.model, e.serial, db) ? BookOutcome::SerialBooked : BookOutcome::BarcodeHeld;
        return r;
    }
    // Must be read before recordBarcode inserts its own row, or the id would be that of the
    // barcode row.
    r.unitId = Db::LastInsertId(db);
    r.barcode = barcode;
    // A generated barcode contains the unit's id, which exists only after the insert, so it is
    // added by a second statement. Only generated barcodes are recorded in the barcode table here;
    // a given one is not.
    if (barcode.isEmpty()) {
        r.barcode = Stock::GeneratedBarcode(r.batchCode, r.unitId);
        if (!giveGeneratedBarcode(r.unitId, r.barcode, db)) {
            r.outcome = BookOutcome::BarcodeHeld;
            return r;
        }
        recordBarcode(r.barcode, db);
    }
    // Counts after the unit is written, so that the line's quantities include it. The order totals
    // are stored only if this succeeded, and a failure of either ends in RecountFailed.
    r.recount = Stock::Quiet::CheckItemQty(r.batchCode, db);
    // A unit booked in for an order is a line of it: the order costs what its lines do.
    if (r.recount && e.salesOrderNo >= 1) r.recount = Stock::StoreOrderTotals(e.salesOrderNo, db);
    if (!r.recount) {
        r.outcome = BookOutcome::RecountFailed;
        return r;
    }
    tx.commit();
    return r;
}

// Compares the whole category exactly, in upper case and without trimming: "LAPTOPS" is refused,
// "LAPTOPS SPARE" is not.
bool MultiAddRefusedCategory(const QString &category)
{
    static const QStringList refused = {QStringLiteral("SERVER"), QStringLiteral("DESKTOP"), QStringLiteral("SERVERS"),
                                        QStringLiteral("DESKTOPS"), QStringLiteral("LAPTOP"), QStringLiteral("LAPTOPS")};
    return refused.contains(category);
}

// Books a quantity of like units in one transaction, generating serials and barcodes itself. A
// failed recount is returned as an outcome, but a barcode clash is thrown as an AppError; either
// way tx.commit() is not reached, so the run is booked whole or not at all.
MultiResult BookSeveralUnits(const BookInEntry &e, int quantity, const Stock::Progress &progress, QSqlDatabase db)
{
    const Db::UnitWriteScope bookIn(Db::UnitWriter::BookIn);
    MultiResult r;
    const qint64 poNo = Stock::OrderNumber(e.poNo);
    const bool faulty = stored(e.condition) == QLatin1String("FAULTY");
    const QString report = e.fault;
    Currency unitCost, unitSell;
    qint64 running = 0;

    Db::TransactionGuard tx(db);
    // Passing no order makes the search cover the lines of all purchase orders, unlike in
    // BookUnit. The units then take the prices of the line found, not those of the entry.
    if (const auto line = findLine(e, std::nullopt, db)) {
        r.batchCode = line->value(QStringLiteral("Batch_Code")).toLongLong();
        unitSell = Currency::fromVariant(line->value(QStringLiteral("Sales_Price")));
        unitCost = Currency::fromVariant(line->value(QStringLiteral("Cost_Price")));
        // The starting point for the serial numbers. With 5 available and 3 to add it is 8, so the
        // first serial tried ends in 9; a new line starts from 0 and first tries 1.
        running = line->value(faulty ? QStringLiteral("Faulty") : QStringLiteral("Quantity_available")).toLongLong() + quantity;
    } else {
        Columns cols = {{QStringLiteral("Model_Name"), stored(e.model)},
                        {QStringLiteral("Manufacturer"), stored(e.manufacturer)},
                        {QStringLiteral("Model_Specification"), e.specification.trimmed()},
                        {QStringLiteral("Category"), e.category},
                        {QStringLiteral("PO_No"), poNo},
                        {QStringLiteral("Status"), QStringLiteral("Complete")},
                        {QStringLiteral("Multi_Item"), Db::FlagText(false)},
                        {QStringLiteral("Direct"), Db::FlagText(false)}};
        if (const auto sell = NumberOf(e.sell)) cols.append({QStringLiteral("Sales_Price"), RoundCurrency(*sell, 2).toDbText()});
        Db::InsertWhere(QStringLiteral("stock_batch"), cols, QString(), {}, db);
        const qint64 lineId = Db::LastInsertId(db);
        const QVariant categoryId =
            Db::Scalar(QStringLiteral("SELECT id FROM categories WHERE Category = ?"), {e.category.trimmed()}, db);
        // A category without a row in the table gets a random prefix from 0 to 11.
        const qint64 prefix = categoryId.isValid() ? categoryId.toLongLong() : QRandomGenerator::global()->bounded(12);
        // The category's number before the line's, while no other line holds that code.
        bool whole = false;
        const qint64 wanted = (QString::number(prefix) + QString::number(lineId)).toLongLong(&whole);
        r.batchCode = Stock::GiveLineCode(lineId, db, whole ? std::optional<qint64>(wanted) : std::nullopt);
    }

    const QString model = e.model.trimmed();
    // Every unit takes the same columns, only its serial and entry time differ: the
    // statement is built once and those two values are set in place for each unit.
    Columns cols = {{QStringLiteral("Category"), e.category},
                    {QStringLiteral("Manufacturer"), stored(e.manufacturer)},
                    {QStringLiteral("Model_Name"), stored(e.model)},
                    {QStringLiteral("Serial_No"), QString()},
                    {QStringLiteral("Specification"), e.specification.trimmed()},
                    {QStringLiteral("Status"), QStringLiteral("In Stock")},
                    {QStringLiteral("Quantity"), 1},
                    {QStringLiteral("Multi_Item"), Db::FlagText(false)},
                    {QStringLiteral("Direct"), Db::FlagText(false)},
                    {QStringLiteral("Despatch_Status"), Db::FlagText(false)}};
    Db::AddColumnIf(cols, !e.location.isEmpty(), "Location", e.location.trimmed());
    cols.append({QStringLiteral("Engineer"), e.user});
    Db::AddColumnIf(cols, !report.isEmpty(), "Fault_Report", report.toUpper());
    cols.append({QStringLiteral("Cosmetic_Damage"), Db::FlagText(!report.isEmpty())});
    cols.append({QStringLiteral("PO_No"), poNo});
    Db::AddColumnIf(cols, !e.supplier.isEmpty(), "Supplier_No", e.supplier.left(8));
    Db::AddColumnIf(cols, !unitCost.isZero(), "Unit_Price", unitCost.toDbText());
    Db::AddColumnIf(cols, !unitSell.isZero(), "Sales_Price", unitSell.toDbText());
    Db::AddColumnIf(cols, !e.grade.trimmed().isEmpty(), "Grade", e.grade.trimmed());
    Db::AddColumnIf(cols, !e.condition.trimmed().isEmpty(), "Condition", e.condition.trimmed());
    cols.append({QStringLiteral("Allocated"), Db::FlagText(false)});
    cols.append({QStringLiteral("Batch_Code"), r.batchCode});
    cols.append({QStringLiteral("Entry_Date"), QString()});
    // Names and values are split in the same order, because the statement is built from the names
    // and the values are bound by position.
    QStringList names;
    QVariantList values;
    for (const auto &c : cols) {
        names << c.first;
        values << c.second;
    }
    // Bind positions count from 1 and list indexes from 0: Serial_No is at index 3 and so at
    // position 4. Entry_Date moves with the optional columns before it, which is why it is looked
    // up. Both columns must stay in the list, or the position would come out as 0.
    const int serialAt = int(names.indexOf(QStringLiteral("Serial_No"))) + 1;
    const int dateAt = int(names.indexOf(QStringLiteral("Entry_Date"))) + 1;
    Db::Repeated insertUnit(Db::InsertStatement(QStringLiteral("stock_items"), names), db);
    // Found through the serial number ("+" keeps the line's index out of it): through the
    // line, each check would walk every unit the add has written so far.
    Db::Repeated serialTaken(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM stock_items WHERE Serial_No = ? AND "
                                            "+Batch_Code = ?) OR EXISTS (SELECT 1 FROM released_items WHERE "
                                            "Serial_No = ? AND +Batch_Code = ?)"),
                             db);
    Db::Repeated giveBarcode(giveBarcodeStatement(), db);
    Db::Repeated barcodeRow(kRecordBarcode, db);
    // What every unit shares is bound once; each unit binds its serial, entry time,
    // barcode and row.
    insertUnit.bind(values);
    // Positions 2 and 4 hold the line's code for the whole run; the loop replaces only 1 and 3,
    // the serial for each of the two tables.
    serialTaken.bind({QString(), r.batchCode, QString(), r.batchCode});

    // Calls the finish callback however the function is left, including by an exception, so a
    // progress display is not left standing. On success that happens after the commit.
    struct Finish {
        const Stock::Progress &p;
        ~Finish() { if (p.finish) p.finish(); }
    } finish{progress};
    // A serial is the model, the line's code and a running number, stored in upper case:
    // the digits change nothing of that, so the rest is put in upper case once.
    const QString serialStem = stored(model + QString::number(r.batchCode));
    Dates::StoredClock clock;
    if (progress.start) progress.start(quantity);
    for (int piece = 1; piece <= quantity; ++piece) {
        QString serial;
        // Counts up until the serial is free among both stocked and released units of this line.
        // With model "ab1", code 1207 and number 9 the serial is "AB112079". Since running is kept
        // between units, numbers already tried are not tried again.
        do {
            ++running;
            serial = serialStem + QString::number(running);
            serialTaken.bind(1, serial);
            serialTaken.bind(3, serial);
        } while (serialTaken.scalar().isValid());
        insertUnit.bind(serialAt, serial);
        insertUnit.bind(dateAt, clock.text(Seams::NowToTheSecond()));
        insertUnit.run();
        // Taken straight after the insert, because barcodeRow below inserts into another table and
        // would change the last id.
        const qint64 unitId = insertUnit.lastInsertId();
        const QString barcode = Stock::GeneratedBarcode(r.batchCode, unitId);
        // The barcode fills three places, the new value and the two in the free-barcode condition;
        // position 2 is the unit's id.
        for (int i : {1, 3, 4}) giveBarcode.bind(i, barcode);
        giveBarcode.bind(2, unitId);
        // No row changed means the barcode could not be given. The exception stops the whole run
        // and names the barcode, so the units already written in this call are not committed.
        if (giveBarcode.execCount() != 1)
            throw AppError(ErrorNumber::Generic, Stock::BarcodeHeldMessage() + QStringLiteral(" (") + barcode + QLatin1Char(')'));
        barcodeRow.bind(1, barcode);
        barcodeRow.run();
        // Reports the unit only after its row and barcode are both written, with the count so far,
        // starting at 1.
        if (progress.step) progress.step(piece, serial);
    }
    // One recount after the loop covers the whole run, so the line is not counted again for each
    // unit.
    r.recount = Stock::Quiet::CheckItemQty(r.batchCode, db);
    if (!r.recount) {
        r.outcome = MultiOutcome::RecountFailed;
        return r;
    }
    tx.commit();
    return r;
}

// Reserves a number by inserting a row and turning its id into upper-case hexadecimal: id 255
// gives "FF" and 4096 gives "1000". The id is known only after the insert, so the row first holds
// a "PENDING" text with the user's name. Both steps share a transaction, which means the interim
// text is not committed without its number.
QString ReserveBarcodeNumber(const QString &user, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    Db::Exec(QStringLiteral("INSERT INTO barcode (Barcode) VALUES (?)"), {QStringLiteral("PENDING") + user.toUpper()}, db);
    const qint64 id = Db::LastInsertId(db);
    const QString number = QString::number(id, 16).toUpper();
    Db::Exec(QStringLiteral("UPDATE barcode SET Barcode = ? WHERE ID = ?"), {number, id}, db);
    tx.commit();
    return number;
}

} // namespace Purchasing
