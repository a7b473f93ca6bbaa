#include "stock/QuantityLine.h"

#include "data/AppError.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "labels/LabelTemplates.h"
#include "stock/LineCode.h"
#include "stock/StockValues.h"
#include "stock/unitplace/UnitPlace.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>

namespace QuantityLine {

namespace {

using Columns = QList<QPair<QString, QVariant>>;

void add(Columns &cols, const char *column, const QVariant &value) { cols.append({QString::fromLatin1(column), value}); }

// Database text of a typed price, rounded to two places when asked; empty is 0.
QString priceDbText(const QString &typed, bool round2)
{
    if (typed.trimmed().isEmpty()) return Currency().toDbText();
    const auto c = ReadPrice(typed);
    if (!c) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    return (round2 ? RoundCurrency(*c, 2) : *c).toDbText();
}

const QString LocationMissing =
    QStringLiteral("Location has not been provided.\nPlease make sure a location exists for this item.");

// A typed price box is left empty or holds a price.
std::optional<Refusal> priceRefusal(const QString &cost, const QString &sales, const QString &title)
{
    if (!cost.isEmpty() && !IsPriceText(cost))
        return Refusal{QStringLiteral("Unit Price should be numeric in currency format"), title, EntryBox::CostPrice};
    if (!sales.isEmpty() && !IsPriceText(sales))
        return Refusal{QStringLiteral("Sales Price should be numeric in currency format"), title, EntryBox::SalesPrice};
    return std::nullopt;
}

// Each entry once (exact comparison), sorted with letter case ignored; equal entries keep their order.
QStringList sortedOnce(const QStringList &entries)
{
    QStringList out;
    for (const QString &e : entries)
        if (!out.contains(e, Qt::CaseSensitive)) out.append(e);
    std::stable_sort(out.begin(), out.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

int wholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    return n;
}

} // namespace

std::optional<Currency> ReadPrice(const QString &text)
{
    QString t = text.trimmed();
    QString sign;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        sign = t.left(1);
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(QChar(0x00A3))) t = t.mid(1).trimmed();
    if (sign.isEmpty() && (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))) {
        sign = t.left(1);
        t = t.mid(1);
    }
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) return std::nullopt;
    int exponent = 0;
    static const QRegularExpression exp(QStringLiteral("^(.*)[eE]([+-]?\\d{1,3})$"));
    const auto m = exp.match(t);
    if (m.hasMatch()) {
        t = m.captured(1);
        exponent = m.captured(2).toInt();
        if (t.isEmpty()) return std::nullopt;
    }
    auto value = Currency::parse(sign + t);
    if (!value) return std::nullopt;
    for (; exponent > 0; --exponent) {
        if (value->raw() > std::numeric_limits<int64_t>::max() / 10 || value->raw() < std::numeric_limits<int64_t>::min() / 10)
            return std::nullopt;
        *value = *value * 10;
    }
    for (; exponent < 0; ++exponent) *value = value->dividedBy(10);
    return value;
}

std::optional<int> ReadQuantity(const QString &text)
{
    const auto c = ReadPrice(text);
    if (!c) return std::nullopt;
    const int64_t raw = c->raw();
    int64_t whole = raw / Currency::Scale;
    int64_t rest = raw % Currency::Scale;
    if (rest < 0) {
        rest += Currency::Scale;
        --whole;
    }
    if (rest * 2 > Currency::Scale || (rest * 2 == Currency::Scale && (whole % 2 != 0))) ++whole;
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) return std::nullopt;
    return int(whole);
}

int LeadingNumber(const QString &text)
{
    static const QRegularExpression lead(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = lead.match(text);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    return ok ? n : 0;
}

QString CreationMarker(const QTime &time, const QString &userName)
{
    return (time.toString(QStringLiteral("HHmmss")) + userName).left(15);
}

qint64 SaveNewLine(const NewLine &l, QSqlDatabase db)
{
    const QString marker = CreationMarker(Seams::Now().time(), OstrevanBas::CurrentUser);
    Columns cols;
    add(cols, "Model_Name", l.modelName.toUpper());
    add(cols, "Manufacturer", l.manufacturer.toUpper());
    add(cols, "Model_Specification", l.specification.trimmed());
    add(cols, "Category", l.category.toUpper());
    add(cols, "Quantity_available", l.quantity);
    add(cols, "Allocated", 0);
    add(cols, "Faulty", 0);
    if (!l.supplier.trimmed().isEmpty()) add(cols, "Supplier", l.supplier.trimmed());
    bool isOrder = false;
    const qint64 po = l.poNo.trimmed().toLongLong(&isOrder);
    if (isOrder) add(cols, "PO_No", po);
    add(cols, "Location", l.location.toUpper());
    if (!l.subCategory.isEmpty()) add(cols, "Sub_Category", l.subCategory.toUpper());
    if (!l.partNumber.isEmpty()) add(cols, "Part_Number", l.partNumber.toUpper());
    if (!l.serialNo.isEmpty()) add(cols, "Serial_No", l.serialNo.toUpper());
    add(cols, "Sales_Price", priceDbText(l.salesPrice, true));
    add(cols, "Cost_Price", priceDbText(l.costPrice, true));
    add(cols, "Stock_Code", l.stockCode.isEmpty() ? Stock::NonNull(l.batchCodeText) : l.stockCode);
    add(cols, "Status", marker);
    add(cols, "Multi_Item", Db::FlagText(true));
    if (l.reorder && !l.reorderLevel.isEmpty()) {
        add(cols, "Reorder", Db::FlagText(true));
        add(cols, "Reorder_Level", wholeNumber(l.reorderLevel));
    }
    if (!l.condition.trimmed().isEmpty()) add(cols, "Condition", l.condition.trimmed());
    add(cols, "Direct", Db::FlagText(l.direct));

    QStringList names;
    QVariantList values;
    for (const auto &c : cols) {
        names << c.first;
        values << c.second;
    }
    Db::TransactionGuard tx(db);
    Db::Exec(Db::InsertStatement(QStringLiteral("stock_batch"), names), values, db);
    // The row just inserted, by the number the database gave it: two saves with the
    // same marker cannot take each other's row.
    const qint64 id = Db::LastInsertId(db);
    const qint64 code = Stock::GiveLineCode(id, db);
    Db::Run(QStringLiteral("UPDATE stock_batch SET Status = 'Complete' WHERE id = ?"), {id}, db);
    tx.commit();
    return code;
}

std::optional<Refusal> NewLineRefusal(const NewLine &l, const QString &shownPONo)
{
    const QString invalid = QStringLiteral("Invalid Entry");
    if (l.location.isEmpty() && !l.direct) return Refusal{LocationMissing, invalid, EntryBox::Location};
    if (l.modelName.isEmpty()) return Refusal{QStringLiteral("Model has not been entered."), invalid, EntryBox::ModelName};
    if (l.manufacturer.isEmpty())
        return Refusal{QStringLiteral("Manufacturer has not been entered."), invalid, EntryBox::Manufacturer};
    if (auto r = priceRefusal(l.costPrice, l.salesPrice, invalid)) return r;
    if (shownPONo.isEmpty() && l.poNo.isEmpty() && !l.direct)
        return Refusal{QStringLiteral("You have not selected a PO Number!"), invalid, EntryBox::None};
    if (l.specification.isEmpty())
        return Refusal{QStringLiteral("Specification has not been entered."), invalid, EntryBox::Specification};
    return std::nullopt;
}

std::optional<Refusal> UpdateRefusal(const LineEdits &e)
{
    const QString invalid = QStringLiteral("Invalid Entry");
    if (e.specification.isEmpty())
        return Refusal{QStringLiteral("Specification must not be empty."), QString(), EntryBox::Specification};
    if (e.location.isEmpty()) return Refusal{LocationMissing, invalid, EntryBox::Location};
    return priceRefusal(e.costPrice, e.salesPrice, invalid);
}

bool AdjustAvailable(qint64 batchCode, int quantity, QSqlDatabase db)
{
    return Db::ExecCount(QStringLiteral("UPDATE stock_batch SET Quantity_available = coalesce(Quantity_available, 0) + ? "
                                        "WHERE Batch_Code = ? AND coalesce(Quantity_available, 0) + ? >= 0"),
                         {quantity, batchCode, quantity}, db) > 0;
}

Outcome UpdateLine(qint64 batchCode, const Loaded<LineEdits> &loaded, const LineEdits &e, QString &step, QSqlDatabase db)
{
    const LineEdits &was = loaded.edits;
    WriteBack w(QStringLiteral("stock_batch"), QStringLiteral("Batch_Code"), batchCode,
                QStringLiteral("Stock line %1").arg(batchCode));
    // What a box writes; nothing where it is written only when filled in.
    using Written = std::optional<QVariant>;
    auto when = [](bool written, const QVariant &value) { return written ? Written(value) : std::nullopt; };
    auto set = [&](const char *marker, const char *column, const Written &atFill, const Written &now) {
        if (marker) step = QString::fromLatin1(marker);
        if (now) w.set(QString::fromLatin1(column), loaded.row, atFill.value_or(QVariant()), *now);
    };
    auto always = [](const QString &text) { return Written(text.trimmed()); };
    auto price = [&](const QString &text) { return when(!text.trimmed().isEmpty(), priceDbText(text, false)); };
    auto filledIn = [&](const QString &text) { return when(!text.isEmpty(), text.trimmed()); };
    auto reorder = [&](const LineEdits &l) { return when(l.reorder && !l.reorderLevel.isEmpty(), Db::FlagText(true)); };
    auto level = [&](const LineEdits &l) {
        return when(l.reorder && !l.reorderLevel.isEmpty(), LeadingNumber(l.reorderLevel));
    };
    step.clear();
    set(" (Model_Specification)", "Model_Specification", always(was.specification), always(e.specification));
    set(" (Location) ", "Location", always(was.location), always(e.location));
    set(" (Manufacturer) ", "Manufacturer", always(was.manufacturer), always(e.manufacturer));
    set(" (Model_Name) ", "Model_Name", always(was.modelName), always(e.modelName));
    set(" (Category) ", "Category", always(was.category), always(e.category));
    set(" (Cost_Price) ", "Cost_Price", price(was.costPrice), price(e.costPrice));
    set(" (Sales_Price) ", "Sales_Price", price(was.salesPrice), price(e.salesPrice));
    set(" (Reorder) ", "Reorder", reorder(was), reorder(e));
    set(nullptr, "Reorder_Level", level(was), level(e));
    set(" (Serial_No) ", "Serial_No", filledIn(was.serialNo), filledIn(e.serialNo));
    set(" (Sub_Category) ", "Sub_Category", filledIn(was.subCategory), filledIn(e.subCategory));
    set(" (Stock_Code) ", "Stock_Code", filledIn(was.stockCode), filledIn(e.stockCode));
    set(" (Part_Number) ", "Part_Number", filledIn(was.partNumber), filledIn(e.partNumber));
    set(nullptr, "Template", when(!was.templateName.isEmpty(), was.templateName),
        when(!e.templateName.isEmpty(), e.templateName));
    set(nullptr, "Condition", when(!was.condition.trimmed().isEmpty(), was.condition.trimmed()),
        when(!e.condition.trimmed().isEmpty(), e.condition.trimmed()));
    // A save that changes nothing only reads: it takes no write lock.
    std::optional<Db::TransactionGuard> tx;
    if (w.changesAnything()) tx.emplace(db);
    const Outcome written = w.run(db);
    if (written && tx) tx->commit();
    return written;
}

Outcome RemoveLine(qint64 id, qint64 batchCode, QSqlDatabase db)
{
    // The look and the mark are one statement, so no other workstation puts a row of the
    // line on an order or a return in between.
    if (Db::ExecCount(QStringLiteral("UPDATE stock_batch SET Status = 'Deleted' WHERE id = ? AND Batch_Code = ? AND NOT ") +
                          Stock::LineKept(Stock::LineRemoval::Line, QStringLiteral("stock_batch.Batch_Code")),
                      {id, batchCode}, db) == 1)
        return Outcome::Done();
    if (auto kept = Stock::WhyLineKept(batchCode, Stock::LineRemoval::Line, db)) return *kept;
    return Outcome::NotFound(QString());
}

void SetTemplate(qint64 batchCode, const QString &templateName, QSqlDatabase db)
{
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Template = ? WHERE Batch_Code = ?"), {templateName, batchCode}, db);
}

std::optional<QVariantMap> LineRow(qint64 batchCode, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE Batch_Code = ? ORDER BY id LIMIT 1"), {batchCode},
                        db);
}

QString PriceBoxText(const QVariant &price)
{
    return Stock::IsMissing(price) ? QStringLiteral("0.00") : Currency::fromVariant(price).toString(2);
}

std::optional<int> FindOrder(const LookupList &orders, const QString &poNo)
{
    bool ok = false;
    const qint64 wanted = poNo.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    for (int i = 0; i < orders.rowCount(); ++i) {
        bool isNumber = false;
        const qint64 n = orders.text(0, i).trimmed().toLongLong(&isNumber);
        if (isNumber && n == wanted) return i;
    }
    return std::nullopt;
}

QList<QVariantMap> OrderLines(qint64 poNo, QSqlDatabase db)
{
    return Db::Rows(QStringLiteral("SELECT Category, Manufacturer, Model_No FROM purchase_order_items WHERE PO_No = ? "
                                   "ORDER BY id"),
                    {poNo}, db);
}

QList<QVariantMap> OrderLinesInCategory(qint64 poNo, const QString &category, QSqlDatabase db)
{
    return Db::Rows(QStringLiteral("SELECT Manufacturer, Model_No FROM purchase_order_items WHERE PO_No = ? AND "
                                   "Category = ? ORDER BY id"),
                    {poNo, Stock::NonNull(category)}, db);
}

QList<QVariantMap> CategoryLineMakers(const QString &category, QSqlDatabase db)
{
    // Each maker once as stored (letter case counting); the window trims and keeps each once.
    return Db::Rows(QStringLiteral("SELECT min(id) AS id, Manufacturer FROM stock_batch WHERE Category = ? "
                                   "AND Manufacturer IS NOT NULL GROUP BY Manufacturer COLLATE BINARY"),
                    {Stock::NonNull(category)}, db);
}

std::optional<QVariantMap> OrderLineFor(qint64 poNo, const QString &manufacturer, const QString &category,
                                        const QString &model, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT Unit_Price, Specification, Quantity, Stock_Code FROM purchase_order_items "
                                       "WHERE PO_No = ? AND Manufacturer = ? AND Category = ? AND Model_No = ? "
                                       "ORDER BY id LIMIT 1"),
                        {poNo, Stock::NonNull(manufacturer), Stock::NonNull(category), Stock::NonNull(model)}, db);
}

QStringList MakersOf(const QList<QVariantMap> &rows)
{
    QStringList makers;
    for (const QVariantMap &r : rows)
        if (!Stock::IsMissing(r.value(QStringLiteral("Manufacturer"))))
            makers.append(Stock::TrimmedText(r, QStringLiteral("Manufacturer")));
    return sortedOnce(makers);
}

QStringList ModelsOf(const QList<QVariantMap> &rows, const QString &maker)
{
    QStringList models;
    for (const QVariantMap &r : rows) {
        if (Stock::TrimmedText(r, QStringLiteral("Manufacturer")) != maker.trimmed()) continue;
        if (Stock::IsMissing(r.value(QStringLiteral("Model_No")))) continue;
        models.append(Stock::TrimmedText(r, QStringLiteral("Model_No")));
    }
    return sortedOnce(models);
}

QStringList TemplateNames(QSqlDatabase db) { return Labels::TemplateNames(db); }

} // namespace QuantityLine
