#pragma once
// The stock browser's filter lists, filters, quick search and advanced search: the
// statements they run (every value bound) and the lists they fill.
#include "browser/BrowserViews.h"
#include "browser/SearchTerms.h"

#include <QStringList>

namespace Browser {

// The lines the manufacturer list reads: lines with stock, of the tab unless Show All.
Statement ManufacturerListStatement(bool showAll, const QString &category);
// Distinct trimmed manufacturers in the order read (letter case counts); a Null is skipped.
QStringList FilterManufacturers(bool showAll, const QString &category, QSqlDatabase db = Db::PrintCN());

struct ModelLists {
    QStringList models;
    QStringList specifications;
    QStringList subCategories;
};
// The tab's lines with stock (whatever Show All says) of one manufacturer (trimmed,
// exact), or of every manufacturer when it is empty; Nulls are skipped.
ModelLists FilterModelLists(const QString &category, const QString &manufacturer, QSqlDatabase db = Db::PrintCN());

// The lines whose column (Manufacturer, Model_Name, Model_Specification or
// Sub_Category) equals the value, in the search view. Throws AppError for another column.
Statement FilterStatement(SearchView view, bool showAll, const QString &category, const QString &column,
                          const QString &value);

// The quick search's fields, in their order.
const QStringList &QuickSearchFields();
// The quick search: "Batch Code" and "PO No" compare equal, any other field text
// looks for the trimmed value anywhere. The field names a column only when
// stock_batch has it; else AppError 3265 "Unknown column: " + the field text.
Statement QuickSearchStatement(SearchView view, bool showAll, const QString &category, const QString &fieldText,
                               const QString &value, QSqlDatabase db = Db::PrintCN());
inline constexpr int UnknownColumnError = 3265;

// One row of the advanced search window as the user left it.
struct AdvancedRow {
    QString column;
    QString op;
    QString value;
};
// The advanced search's terms: "*" alone is any text, LIKE looks for the value
// anywhere. Refused with the window's warning for an empty value on a column that
// is not a date column, or a row without column or operator.
struct AdvancedTerms {
    QList<SearchTerms::Term> terms;
    QString refusal;
};
AdvancedTerms AdvancedSearchTerms(const QList<AdvancedRow> &rows);

// The advanced search: the terms, limited to the tab's category unless Show All.
// Refused (sql empty, refusal set) as SearchTerms::Build refuses.
SearchTerms::Condition AdvancedSearchStatement(SearchView view, bool showAll, const QString &category,
                                               const QList<SearchTerms::Term> &terms,
                                               QSqlDatabase db = Db::PrintCN());

} // namespace Browser
