#include "stock/UnitAdd.h"

#include "data/AppError.h"
#include "core/Helpers.h"
#include "core/Currency.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "stock/LineCode.h"
#include "stock/StockValues.h"

#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace Stock {

const QString &BarcodeFreeCondition()
{
    static const QString c = QStringLiteral("NOT EXISTS (SELECT 1 FROM stock_items WHERE Barcode_No = ?) "
                                            "AND NOT EXISTS (SELECT 1 FROM released_items WHERE Barcode_No = ?)");
    return c;
}

const QString &BarcodeHeldMessage()
{
    static const QString m = QStringLiteral("This barcode is already held by another unit!\n"
                                            "Please scan a different barcode.");
    return m;
}

namespace {

using Columns = Db::ColumnValues;

const QString kBarcodeFree = BarcodeFreeCondition();


// Gives a freshly written unit its generated barcode, unless a unit holds that text already.
QString giveGeneratedBarcode(qint64 batch, qint64 id, QSqlDatabase db)
{
    const QString barcode = GeneratedBarcode(batch, id);
    const int n = Db::ExecCount(QStringLiteral("UPDATE stock_items SET Barcode_No = ? WHERE id = ? AND NOT EXISTS "
                                               "(SELECT 1 FROM stock_items WHERE Barcode_No = ? AND id <> ?) AND NOT "
                                               "EXISTS (SELECT 1 FROM released_items WHERE Barcode_No = ?)"),
                                {barcode, id, barcode, id, barcode}, db);
    if (n != 1)
        throw AppError(ErrorNumber::Generic, QStringLiteral("The barcode %1 is held by another unit already").arg(barcode));
    return barcode;
}

bool mayBookIn() { return OstrevanBas::IsAdmin || OstrevanBas::CanBookIn; }

qint64 lineCode(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (batch code)"));
    return n;
}

// A price caption as money; empty gives nothing; other text that is no number is refused
// when strict, else ignored.
std::optional<Currency> price(const QString &text, bool strict)
{
    if (text.isEmpty()) return std::nullopt;
    const auto c = Currency::parse(text);
    if (!c && strict) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (price)"));
    return c;
}

// "INSERT INTO table (a, b, extra) VALUES (?, ?, ?)" for the columns named here.
QString insertStatement(const QString &table, const Columns &cols, const QStringList &extra)
{
    QStringList names;
    for (const auto &c : cols) names << c.first;
    return Db::InsertStatement(table, names + extra);
}

// Serial numbers compare as the column does: ASCII letters without case.
QString caseFolded(QString s)
{
    for (QChar &c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return s;
}


// Columns every new unit row names, so that the recount and the despatch views find it.
void addUnitDefaults(Columns &cols, qint64 batch, const QString &barcode)
{
    // A unit without an order or a supplier still moves: order 0, supplier empty text.
    const auto named = [&](const QString &column) {
        for (const auto &c : cols)
            if (c.first == column) return true;
        return false;
    };
    if (!named(QStringLiteral("PO_No"))) cols.append({QStringLiteral("PO_No"), 0});
    if (!named(QStringLiteral("Supplier_No"))) cols.append({QStringLiteral("Supplier_No"), QStringLiteral("")});
    cols.append({QStringLiteral("Status"), QStringLiteral("In Stock")});
    cols.append({QStringLiteral("Allocated"), Db::FlagText(false)});
    cols.append({QStringLiteral("Batch_Code"), batch});
    cols.append({QStringLiteral("Barcode_No"), barcode});
    cols.append({QStringLiteral("Entry_Date"), DateTimeText(Seams::Now())});
    cols.append({QStringLiteral("Quantity"), 1});
    cols.append({QStringLiteral("Multi_Item"), Db::FlagText(false)});
    cols.append({QStringLiteral("Despatch_Status"), Db::FlagText(false)});
    cols.append({QStringLiteral("Direct"), Db::FlagText(false)});
}

AddResult refuse(const QString &text, const QString &field, Seams::Icon icon = Seams::Icon::None,
                 const QString &title = QString())
{
    Seams::MsgBox(text, icon, Seams::Buttons::OK, title);
    AddResult r;
    r.refusedField = field;
    return r;
}

const QString kSerialBooked = QStringLiteral("This item's serial number and type is already booked into the system!\n"
                                             "Please check the unique serial number.");
const QString kBarcodeBooked = BarcodeHeldMessage();

// Ends the progress display however the run ends.
struct ProgressScope {
    const Progress &p;
    bool started = false;
    void start(int max)
    {
        if (p.start) p.start(max);
        started = true;
    }
    ~ProgressScope()
    {
        if (started && p.finish) p.finish();
    }
};

} // namespace

qint64 OrderNumber(const QString &text)
{
    if (text.trimmed().isEmpty()) return 0;
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (PO number)"));
    return n;
}

AddResult AddUnit(const NewUnitEntry &e, const Labels::LabelCarries &labelCarries, QSqlDatabase db)
{
    const Db::UnitWriteScope bookIn(Db::UnitWriter::BookIn);
    if (!mayBookIn())
        return refuse(QStringLiteral("You do not have privileges to add stock"), QString(), Seams::Icon::Information,
                      QStringLiteral("Access Restricted"));
    // A serial of blanks alone would be stored as none, and a unit without one cannot move.
    if (e.serialNo.trimmed().isEmpty()) return refuse(QStringLiteral("Serial No cannot be empty!"), QStringLiteral("txtSerialNo"));
    if (e.location.isEmpty()) return refuse(QStringLiteral("Location cannot be empty!"), QStringLiteral("txtLocation"));
    if (e.condition.isEmpty()) return refuse(QStringLiteral("Condition cannot be empty!"), QStringLiteral("cboCondition"));
    if (e.grade.isEmpty()) return refuse(QStringLiteral("Grade cannot be empty!"), QStringLiteral("cboGrade"));

    const qint64 batch = lineCode(e.batchCode);
    const QString serial = e.serialNo.trimmed().toUpper();
    const QString serialFree =
        QStringLiteral("NOT EXISTS (SELECT 1 FROM stock_items WHERE Batch_Code = ? AND Serial_No = ?)");
    const QVariantList serialBinds = {batch, serial};
    if (Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE Batch_Code = ? AND Serial_No = ? LIMIT 1"),
                   serialBinds, db)
            .isValid())
        return refuse(kSerialBooked, QStringLiteral("txtSerialNo"), Seams::Icon::Exclamation, QStringLiteral("Invalid Entry"));

    const auto blankFree = [](const QString &s) { return !s.trimmed().isEmpty(); };
    Columns cols;
    cols.append({QStringLiteral("Category"), NonNull(e.category)});
    Db::AddColumnIf(cols, blankFree(e.manufacturer), "Manufacturer", e.manufacturer.trimmed().toUpper());
    Db::AddColumnIf(cols, blankFree(e.modelName), "Model_Name", e.modelName.trimmed().toUpper());
    cols.append({QStringLiteral("Serial_No"), serial});
    Db::AddColumnIf(cols, blankFree(e.specification), "Specification", e.specification.trimmed());
    Db::AddColumnIf(cols, blankFree(e.stockCode), "Stock_Code", e.stockCode.trimmed());
    Db::AddColumnIf(cols, blankFree(e.location), "Location", e.location.trimmed());
    Db::AddColumnIf(cols, blankFree(e.engineer), "Engineer", e.engineer.trimmed());
    const bool fault = blankFree(e.fault);
    Db::AddColumnIf(cols, fault, "Fault_Report", e.fault.trimmed().toUpper());
    cols.append({QStringLiteral("Cosmetic_Damage"), Db::FlagText(fault)});
    Db::AddColumnIf(cols, blankFree(e.poNo), "PO_No", OrderNumber(e.poNo));
    Db::AddColumnIf(cols, blankFree(e.supplier), "Supplier_No", e.supplier.left(8));
    if (const auto sp = price(e.sales, true)) cols.append({QStringLiteral("Sales_Price"), sp->toDbText()});
    Db::AddColumnIf(cols, blankFree(e.subCategory), "Sub_Category", e.subCategory.trimmed());
    Db::AddColumnIf(cols, blankFree(e.partNumber), "Part_Number", e.partNumber.trimmed());
    Db::AddColumnIf(cols, blankFree(e.interface_), "Interface", e.interface_.trimmed());
    if (const auto up = price(e.cost, false)) cols.append({QStringLiteral("Unit_Price"), up->toDbText()});
    cols.append({QStringLiteral("Grade"), e.grade.trimmed()});
    cols.append({QStringLiteral("Condition"), e.condition.trimmed()});
    static const char *extraNames[] = {"Extra1", "Extra2", "Extra3", "Extra4", "Extra5"};
    for (int i = 0; i < 5; ++i) Db::AddColumnIf(cols, !e.extras[i].isEmpty(), extraNames[i], e.extras[i].trimmed());

    // The barcode is asked before anything is written, so no transaction waits on the user.
    for (;;) {
        const auto answer =
            Seams::InputBox(QStringLiteral("Please scan the barcode here:\n(Leave blank to Auto Generate a Barcode"),
                            QStringLiteral("Info"));
        const bool scanned = answer && !answer->isEmpty();
        if (const auto refusal = Labels::BarcodeRefusal(answer.value_or(QString()), labelCarries)) {
            Seams::MsgBox(*refusal, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
            continue;
        }
        const QString temporary = QString::number(batch) + QLatin1Char('-') + OstrevanBas::CurrentUser + e.grade;
        const QString barcode = scanned ? *answer : temporary;
        if (scanned && Db::Scalar(QStringLiteral("SELECT 1 WHERE NOT (") + kBarcodeFree + QLatin1Char(')'),
                                  {barcode, barcode}, db)
                           .isValid()) {
            Seams::MsgBox(kBarcodeBooked, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
            continue;
        }
        Columns row = cols;
        addUnitDefaults(row, batch, barcode);
        // What the write found; the user is told only once its transaction has ended.
        enum class Write { Added, SerialTaken, BarcodeTaken, RecountFailed } written;
        AddResult r;
        Outcome recount;
        {
            Db::TransactionGuard tx(db);
            QString condition = serialFree;
            QVariantList binds = serialBinds;
            if (scanned) {
                condition += QStringLiteral(" AND ") + kBarcodeFree;
                binds << barcode << barcode;
            }
            if (Db::InsertWhere(QStringLiteral("stock_items"), row, condition, binds, db) != 1) {
                // Another workstation was quicker: with the serial number, or with the barcode.
                written = Db::Scalar(QStringLiteral("SELECT 1 WHERE NOT (") + serialFree + QLatin1Char(')'), serialBinds,
                                     db)
                                  .isValid()
                              ? Write::SerialTaken
                              : Write::BarcodeTaken;
            } else {
                r.batchCode = batch;
                r.unitId = Db::LastInsertId(db);
                r.barcode = scanned ? barcode : giveGeneratedBarcode(batch, r.unitId, db);
                recount = Quiet::CheckItemQty(batch, db);
                written = recount ? Write::Added : Write::RecountFailed;
                if (recount) tx.commit();
            }
        }
        switch (written) {
        case Write::SerialTaken:
            return refuse(kSerialBooked, QStringLiteral("txtSerialNo"), Seams::Icon::Exclamation,
                          QStringLiteral("Invalid Entry"));
        case Write::BarcodeTaken:
            Seams::MsgBox(kBarcodeBooked, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
            continue;
        case Write::RecountFailed:
            Report(recount);
            return AddResult{};
        case Write::Added:
            break;
        }
        r.added = true;
        Seams::MsgBox(QStringLiteral("Unit has been successfully entered into database\nThe barcode number is: ") +
                          r.barcode,
                      Seams::Icon::Information);
        return r;
    }
}

AddResult AddSeveralUnits(const NewUnitEntry &e, const Progress &progress, QSqlDatabase db)
{
    const Db::UnitWriteScope bookIn(Db::UnitWriter::BookIn);
    if (!mayBookIn()) return {};
    if (e.location.trimmed().isEmpty())
        return refuse(QStringLiteral("Please enter a Location for these Items"), QStringLiteral("txtLocation"));
    if (e.grade.trimmed().isEmpty())
        return refuse(QStringLiteral("Please select a Grade for these Items"), QStringLiteral("cboGrade"));
    if (e.condition.trimmed().isEmpty())
        return refuse(QStringLiteral("Please select a Condition for these Items"), QStringLiteral("cboCondition"));

    int n = 0;
    for (;;) {
        const auto answer = Seams::InputBox(QStringLiteral("Enter Quantity of same model. Serial numbers and Barcodes "
                                                           "can be amended later for these items"),
                                            QStringLiteral("Multiple Entry"));
        if (!answer || answer->trimmed().isEmpty()) return {};
        bool ok = false;
        const double d = answer->trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            OstrevanBas::ReportError(QStringLiteral("frmAnotherModel"), QStringLiteral("cbtMultiAdd"), ErrorNumber::TypeMismatch,
                                     QStringLiteral("Type mismatch"));
            continue;
        }
        const double rounded = std::nearbyint(d); // halves to the even neighbour
        if (rounded < -32768 || rounded > 32767) {
            OstrevanBas::ReportError(QStringLiteral("frmAnotherModel"), QStringLiteral("cbtMultiAdd"), ErrorNumber::Overflow,
                                     QStringLiteral("Overflow"));
            continue;
        }
        n = int(rounded);
        break;
    }
    if (n < 1) return {};

    const QString stamp = Seams::Now().toString(QStringLiteral("HHmmss"));
    const QString temporary = OstrevanBas::CurrentUser + stamp;
    const bool faulty = e.condition.trimmed().compare(QLatin1String("FAULTY"), Qt::CaseInsensitive) == 0;
    const QString countColumn = faulty ? QStringLiteral("Faulty") : QStringLiteral("Quantity_available");
    const qint64 po = OrderNumber(e.poNo);
    const bool noOrder = e.poNo.trimmed().isEmpty();
    const QString model = e.modelName.toUpper();
    const auto sales = price(e.sales, true);
    const auto cost = price(e.cost, true);

    ProgressScope scope{progress};
    Outcome recount;
    AddResult r;
    {
        Db::TransactionGuard tx(db);
        // Only a serialised line takes serialised units.
        const auto line = Db::FirstRow(
            QStringLiteral("SELECT id, Batch_Code, Quantity_available, Faulty FROM stock_batch WHERE "
                           "Model_Specification = ? COLLATE NOCASE AND Manufacturer = ? COLLATE NOCASE AND "
                           "Model_Name = ? COLLATE NOCASE AND ") +
                (noOrder ? QStringLiteral("(PO_No IS NULL OR PO_No = ?)") : QStringLiteral("PO_No = ?")) +
                QStringLiteral(" AND coalesce(Status, '') <> 'Deleted' COLLATE NOCASE "
                               "AND upper(trim(coalesce(Multi_Item, ''))) <> 'TRUE' ORDER BY id LIMIT 1"),
            {NonNull(e.specification), NonNull(e.manufacturer), NonNull(e.modelName), po}, db);
        qint64 batch = 0;
        qint64 counter = 0;
        if (line) {
            batch = RequiredWholeNumber(*line, QStringLiteral("Batch_Code"));
            counter = WholeNumber(*line, countColumn).value_or(0);
            // Added in the statement itself, so two runs at once keep both increases.
            Db::Run(QStringLiteral("UPDATE stock_batch SET ") + countColumn + QStringLiteral(" = coalesce(") + countColumn +
                        QStringLiteral(", 0) + ? WHERE id = ?"),
                    {n, line->value(QStringLiteral("id"))}, db);
        } else {
            const Columns cols = {
                {QStringLiteral("Model_Name"), model},
                {QStringLiteral("Manufacturer"), e.manufacturer.toUpper()},
                {QStringLiteral("Model_Specification"), NonNull(e.specification)},
                {QStringLiteral("Category"), NonNull(e.category)},
                {QStringLiteral("PO_No"), po},
                {countColumn, n},
                {QStringLiteral("Status"), QStringLiteral("Pending")},
                {QStringLiteral("Multi_Item"), Db::FlagText(false)},
                {QStringLiteral("Direct"), Db::FlagText(false)},
            };
            Db::InsertWhere(QStringLiteral("stock_batch"), cols, QString(), {}, db);
            batch = GiveLineCode(Db::LastInsertId(db), db);
        }

        Columns base;
        base.append({QStringLiteral("Category"), NonNull(e.category)});
        base.append({QStringLiteral("Manufacturer"), e.manufacturer.toUpper()});
        base.append({QStringLiteral("Model_Name"), model});
        base.append({QStringLiteral("Specification"), NonNull(e.specification)});
        Db::AddColumnIf(base, !e.location.isEmpty(), "Location", e.location);
        base.append({QStringLiteral("Engineer"), NonNull(e.engineer)});
        const bool fault = !e.fault.isEmpty() && e.fault != QLatin1String("none") && e.fault != QLatin1String("NONE");
        Db::AddColumnIf(base, fault, "Fault_Report", OstrevanBas::StripQuotes(e.fault).toUpper());
        base.append({QStringLiteral("Cosmetic_Damage"), Db::FlagText(fault)});
        Db::AddColumnIf(base, !e.stockCode.isEmpty(), "Stock_Code", e.stockCode);
        base.append({QStringLiteral("PO_No"), po});
        base.append({QStringLiteral("Supplier_No"), NonNull(e.supplier.trimmed().left(8))});
        if (sales) base.append({QStringLiteral("Sales_Price"), sales->toDbText()});
        if (cost) base.append({QStringLiteral("Unit_Price"), cost->toDbText()});
        Db::AddColumnIf(base, !e.grade.trimmed().isEmpty(), "Grade", e.grade.trimmed());
        Db::AddColumnIf(base, !e.condition.trimmed().isEmpty(), "Condition", e.condition.trimmed());
        addUnitDefaults(base, batch, temporary);

        // The serial numbers the line holds, read once: the write lock is held from here
        // on, so no other workstation adds one meanwhile, and each new unit is checked
        // against this set instead of against every unit of the line.
        QSet<QString> taken;
        {
            QSqlQuery q = Db::Exec(QStringLiteral("SELECT Serial_No FROM stock_items WHERE Batch_Code = ? UNION ALL "
                                                  "SELECT Serial_No FROM released_items WHERE Batch_Code = ?"),
                                   {batch, batch}, db);
            while (q.next())
                if (!q.value(0).isNull()) taken.insert(caseFolded(q.value(0).toString()));
        }
        const QString modelPart = e.modelName.trimmed() + QString::number(batch);
        const QString insert = insertStatement(QStringLiteral("stock_items"), base, {QStringLiteral("Serial_No")});
        QVariantList values;
        for (const auto &c : base) values << c.second;
        const int serialAt = int(values.size());
        values << QVariant();
        scope.start(n);
        for (int i = 1; i <= n; ++i) {
            // A serial number the line holds already is passed over; each pass over one
            // stands for an existing row, so this ends.
            QString serial;
            do {
                ++counter;
                serial = (modelPart + QString::number(counter)).toUpper();
            } while (taken.contains(caseFolded(serial)));
            taken.insert(caseFolded(serial));
            values[serialAt] = serial;
            Db::Run(insert, values, db);
            if (progress.step) progress.step(i, serial);
            giveGeneratedBarcode(batch, Db::LastInsertId(db), db);
        }
        recount = Quiet::CheckItemQty(batch, db);
        if (recount) {
            tx.commit();
            r.added = true;
            r.batchCode = batch;
            r.unitsAdded = n;
        }
    }
    Report(recount);
    return r;
}

} // namespace Stock
