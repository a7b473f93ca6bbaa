/*
 * Builds and runs the stock_batch queries behind the browser's filter lists, filters and searches.
 * Filter lists are read here and reduced to distinct values, whereas the filter, quick search and
 * advanced search functions only return SQL with its values for the caller to run. Placeholders
 * are positional, so each function appends its values in the order their question marks appear in
 * the text. The column order of the searches must also agree with the grid positions given by
 * SearchLayout.
 */
#include "browser/BrowserSearch.h"

#include "data/AppError.h"
#include "core/Helpers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Browser {

namespace {

// A line with nothing available still counts as stocked when some of it is allocated or faulty.
// The outer brackets keep the ORs together when a category test is added with AND.
const QString WithStock = QStringLiteral("(Quantity_available>0 OR Allocated>0 OR Faulty>0)");

// Prepares, binds and executes a statement, and returns the query placed before its first row. A
// failure in either prepare or exec becomes an AppError with the driver's text.
QSqlQuery run(const Statement &s, QSqlDatabase db)
{
    QSqlQuery q(db);
    // Forward-only has to be set before exec. The callers read the rows once, from first to last,
    // and cannot step back.
    q.setForwardOnly(true);
    if (!q.prepare(s.sql)) throw AppError(ErrorNumber::Database, q.lastError().text());
    for (const QVariant &v : s.binds) q.addBindValue(v);
    if (!q.exec()) throw AppError(ErrorNumber::Database, q.lastError().text());
    return q;
}

// Keeps the order of first appearance: "abc ", "ABC" and "abc" give "abc" and "ABC". A Null is
// dropped, but an empty text is kept as one blank entry.
void addDistinct(QStringList &list, const QVariant &v)
{
    if (v.isNull()) return;
    const QString t = v.toString().trimmed();
    if (!list.contains(t, Qt::CaseSensitive)) list << t;
}

// The columns and row rules of the filters and the quick search.
QString searchColumns(SearchView view, bool showAll)
{
    // The Full view's extra Allo column moves Cost_Price from position 7 to 8, or from index 6 to
    // 7, which is why SearchLayout has two layouts. Location comes last, so adding it shifts no
    // other column.
    if (view == SearchView::Full)
        return QStringLiteral("SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, "
                              "Quantity_available as Qty, Allocated as Allo, Faulty, Cost_Price, Multi_Item, Location "
                              "FROM stock_batch");
    return QStringLiteral("SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, "
                          "Quantity_available as Qty, Faulty, Cost_Price, Multi_Item") +
           (showAll ? QStringLiteral(", Location") : QString()) + QStringLiteral(" FROM stock_batch");
}

} // namespace

Statement ManufacturerListStatement(bool showAll, const QString &category)
{
    if (showAll) return {QStringLiteral("SELECT * FROM stock_batch where ") + WithStock, {}};
    return {QStringLiteral("SELECT * FROM stock_batch WHERE ") + WithStock + QStringLiteral(" and (Category=?)"),
            {category.trimmed()}};
}

QStringList FilterManufacturers(bool showAll, const QString &category, QSqlDatabase db)
{
    QSqlQuery q = run(ManufacturerListStatement(showAll, category), db);
    const int col = q.record().indexOf(QStringLiteral("Manufacturer"));
    QStringList out;
    while (q.next()) addDistinct(out, q.value(col));
    return out;
}

ModelLists FilterModelLists(const QString &category, const QString &manufacturer, QSqlDatabase db)
{
    QSqlQuery q = run(ManufacturerListStatement(false, category), db);
    const QSqlRecord r = q.record();
    const int manu = r.indexOf(QStringLiteral("Manufacturer")), model = r.indexOf(QStringLiteral("Model_Name")),
              spec = r.indexOf(QStringLiteral("Model_Specification")), sub = r.indexOf(QStringLiteral("Sub_Category"));
    ModelLists lists;
    while (q.next()) {
        // The manufacturer is compared here and not in the SQL, so that stored values can be
        // trimmed first. The argument itself is not trimmed: one with outer spaces would match no
        // line.
        if (!manufacturer.isEmpty() && q.value(manu).toString().trimmed() != manufacturer) continue;
        addDistinct(lists.models, q.value(model));
        addDistinct(lists.specifications, q.value(spec));
        addDistinct(lists.subCategories, q.value(sub));
    }
    return lists;
}

Statement FilterStatement(SearchView view, bool showAll, const QString &category, const QString &column,
                          const QString &value)
{
    // A column name cannot be bound like a value and becomes part of the SQL text, so only these
    // four spellings, in this letter case, are accepted.
    static const QStringList columns{QStringLiteral("Manufacturer"), QStringLiteral("Model_Name"),
                                     QStringLiteral("Model_Specification"), QStringLiteral("Sub_Category")};
    if (!columns.contains(column))
        throw AppError(UnknownColumnError, QStringLiteral("Unknown column: ") + column);
    Statement s;
    s.sql = searchColumns(view, showAll);
    if (view == SearchView::Full) {
        s.sql += QStringLiteral(" WHERE (Quantity_available > 0 OR Allocated > 0 OR Faulty > 0) ");
        if (!showAll) {
            s.sql += QStringLiteral("AND (Category=?) ");
            s.binds << category.trimmed();
        } else {
            s.sql += QLatin1Char(' ');
        }
    } else if (showAll) {
        s.sql += QStringLiteral(" WHERE (Location <> 'INTERNAL') AND (Quantity_available > 0) ");
    } else {
        s.sql += QStringLiteral(" WHERE (Quantity_available > 0) AND (Category=?) ");
        s.binds << category.trimmed();
    }
    s.sql += QStringLiteral("AND (%1 =?)").arg(column);
    // Bound last because the column test ends the statement; a category, where there is one, was
    // bound before it.
    s.binds << value.trimmed();
    return s;
}

const QStringList &QuickSearchFields()
{
    static const QStringList fields{QStringLiteral("Manufacturer"), QStringLiteral("Model Name"),
                                    QStringLiteral("Model Specification"), QStringLiteral("Batch Code"),
                                    QStringLiteral("PO No")};
    return fields;
}

Statement QuickSearchStatement(SearchView view, bool showAll, const QString &category, const QString &fieldText,
                               const QString &value, QSqlDatabase db)
{
    // A typed field names its column in any letter case, as the database reads names;
    // the statement takes the schema's own spelling.
    const QString typed = OstrevanBas::SpacesToUnderscores(fieldText);
    QString column;
    // "model name" becomes "model_name" and matches the schema's Model_Name. What goes into the
    // SQL is the schema's name and never the typed text.
    for (const QString &c : SearchTerms::TableColumns(QStringLiteral("stock_batch"), db))
        if (c.compare(typed, Qt::CaseInsensitive) == 0) column = c;
    if (column.isEmpty()) throw AppError(UnknownColumnError, QStringLiteral("Unknown column: ") + fieldText);
    const bool equals = fieldText == QLatin1String("Batch Code") || fieldText == QLatin1String("PO No");
    const QString v = value.trimmed();

    Statement s;
    s.sql = searchColumns(view, showAll) + QStringLiteral(" WHERE ");
    if (view == SearchView::Full) {
        s.sql += QStringLiteral("(Quantity_available > 0 OR Allocated > 0 OR Faulty > 0)");
        if (!showAll) {
            s.sql += QStringLiteral(" AND (Category = ?)");
            s.binds << category.trimmed();
        }
    } else if (showAll) {
        s.sql += QStringLiteral("(Location <> 'INTERNAL') AND (Quantity_available > 0 OR Faulty > 0)");
    } else {
        s.sql += QStringLiteral("(Quantity_available > 0) AND (Category = ?)");
        s.binds << category.trimmed();
    }
    if (equals) {
        s.sql += QStringLiteral(" AND (%1 = ?)").arg(column);
        s.binds << v;
    } else {
        s.sql += QStringLiteral(" AND (%1 LIKE ?)").arg(column);
        // " abc " is searched as "%abc%". An empty value gives "%%", which matches any text but
        // not a Null.
        s.binds << QStringLiteral("%") + v + QStringLiteral("%");
    }
    return s;
}

// Turns the window's rows into terms, stopping at the first row that is refused. Values are not
// trimmed here.
AdvancedTerms AdvancedSearchTerms(const QList<AdvancedRow> &rows)
{
    AdvancedTerms out;
    for (const AdvancedRow &row : rows) {
        if (row.column.isEmpty() || row.op.isEmpty()) {
            out.refusal = SearchTerms::IncompleteRowRefusal;
            break;
        }
        SearchTerms::Term t{row.column, row.op, row.value};
        // Values for date columns pass through unchanged, even when empty. For other columns "*"
        // becomes "%" whatever the operator, and LIKE with "A1" becomes "%A1%".
        if (!SearchTerms::IsDateColumn(row.column)) {
            if (row.value == QLatin1String("*")) t.value = QStringLiteral("%");
            else if (row.value.isEmpty()) {
                out.refusal = SearchTerms::EmptyConditionWarning;
                break;
            } else if (row.op == QLatin1String("LIKE"))
                t.value = QStringLiteral("%") + row.value + QStringLiteral("%");
        }
        out.terms << t;
    }
    // A refusal in the third row also discards the first two terms, so a caller gets either every
    // term or a refusal, never part of a search.
    if (!out.refusal.isEmpty()) out.terms.clear();
    return out;
}

// Wraps the condition made by SearchTerms::Build in a full SELECT and returns it in the same
// object, with its values. No stock test is added here, unlike in the filters and the quick
// search.
SearchTerms::Condition AdvancedSearchStatement(SearchView view, bool showAll, const QString &category,
                                               const QList<SearchTerms::Term> &terms, QSqlDatabase db)
{
    SearchTerms::Condition c = SearchTerms::Build(QStringLiteral("stock_batch"), terms, db);
    if (c.refused()) return c;
    const QString columns =
        view == SearchView::Full
            ? QStringLiteral("SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, "
                             "Quantity_available AS Qty, Allocated AS Allo, Faulty, Cost_Price, Multi_Item, Stock_Code, "
                             "Location FROM stock_batch")
            : QStringLiteral("SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, "
                             "Quantity_available AS Qty, Faulty, Cost_Price, Multi_Item FROM stock_batch");
    QString where = c.sql;
    if (!showAll) {
        where = where.isEmpty() ? QStringLiteral("(Category = ?)") : where + QStringLiteral(" AND (Category = ?)");
        // The category test follows the terms in the text, so its value goes after theirs.
        c.binds << category.trimmed();
    }
    // With Show All and an empty condition the WHERE is left out altogether and the whole table is
    // listed.
    c.sql = where.isEmpty() ? columns : columns + QStringLiteral(" WHERE ") + where;
    return c;
}

} // namespace Browser
