/*
 * Turns a user's roles into the list, search grid and units the stock browser shows.
 * Roles::Current takes a snapshot of the global flags, ChooseListView picks a view from it, and
 * ListQueryFor gives that view's SQL, bound values and grid layout together. Layouts refer to
 * columns by position, so a change to a SELECT list must be matched in the layout beside it and,
 * for the search grids, in SearchLayout.
 */
#include "browser/BrowserViews.h"

#include "data/AppError.h"
#include "core/OstrevanBas.h"

#include <QSqlError>

namespace Browser {

namespace {

// Counted from 0, Cost_Price is column 7 and Multi_Item column 8, the positions the Admin layout
// uses. NormalColumns has no Allocated, so there they are 6 and 7.
const QString AdminColumns = QStringLiteral(
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, "
    "Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code, Location FROM stock_batch");
const QString NormalColumns = QStringLiteral(
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, "
    "Faulty, Cost_Price, Multi_Item,  Location FROM stock_batch");
// Starts with a space because it is joined directly to a table name or a condition.
const QString Order = QStringLiteral(" ORDER BY Manufacturer, Model_Name");

// One row per bundle: the description and price of its lowest line, its lowest count.
const QString BundleSql = QStringLiteral(
    "SELECT g.Bundle_No AS Bundle_No, "
    "(SELECT s.Bundle_Des FROM stock_batch s WHERE s.Bundle_No = g.Bundle_No ORDER BY s.Batch_Code LIMIT 1) AS Bundle_Des, "
    "(SELECT s.Bundle_Price FROM stock_batch s WHERE s.Bundle_No = g.Bundle_No ORDER BY s.Batch_Code LIMIT 1) AS Bundle_Price, "
    "g.Bundle_Qty AS Bundle_Qty "
    "FROM (SELECT Bundle_No, MIN(Quantity_available) AS Bundle_Qty FROM stock_batch WHERE Bundle_No <> 0 "
    "GROUP BY Bundle_No) g ORDER BY g.Bundle_No");

} // namespace

Roles Roles::Current()
{
    using namespace OstrevanBas;
    // The values fill the fields by position, so their order must follow the declaration of Roles.
    return {IsAdmin, CanBookIn, CanSell, BookForSalesOrder};
}

// Each test relies on the ones before it. A user with Booking In and Sales gets BookInSales, but
// the same user picking for an order has already been given Normal.
ListView ChooseListView(bool bundleView, const Roles &r)
{
    if (bundleView) return ListView::Bundle;
    if (r.isAdmin) return ListView::Admin;
    if (!r.canBookIn || r.bookForSalesOrder) return ListView::Normal;
    if (r.canSell) return ListView::BookInSales;
    return ListView::BookIn;
}

ListQuery ListQueryFor(ListView view, bool showAll, const QString &category, bool canSell)
{
    ListQuery q;
    switch (view) {
    case ListView::Bundle:
        // A bundle's quantity is that of its scarcest line: lines with 5, 2 and 9 available give
        // 2. Lines with bundle number 0 belong to no bundle.
        q.statement.sql = BundleSql;
        q.layout = {2, 1, -1, 300};
        q.stockView = false;
        break;
    case ListView::Admin:
        if (showAll) {
            // Show All sets no condition for an administrator, so deleted lines and lines without
            // stock appear too.
            q.statement.sql = AdminColumns + Order;
            q.stepText = QStringLiteral("Admin showAll");
        } else {
            q.statement = {AdminColumns + QStringLiteral(" WHERE (Category=?) AND (Status<>'Deleted')") + Order,
                           {category}};
            q.stepText = QStringLiteral("Admin");
        }
        q.layout = {7, 3, 8, 500};
        break;
    case ListView::Normal:
        q.statement.sql = NormalColumns + QStringLiteral(" WHERE (Quantity_available > 0) AND (Status<>'Deleted') ");
        if (!showAll) {
            q.statement.sql += QStringLiteral(" AND (Category=?)");
            q.statement.binds << category;
        }
        q.statement.sql += Order;
        q.stepText = QStringLiteral("normal");
        // Cost_Price is selected for everyone in this view, but it is named as the money column
        // only for a user who can sell.
        q.layout = {canSell ? 6 : -1, 3, 7, 500};
        break;
    case ListView::BookInSales:
        q.statement = {QStringLiteral("SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, "
                                      "Quantity_available AS Qty, Faulty, Cost_Price, Multi_Item, Stock_Code, Location "
                                      "FROM stock_batch WHERE (Quantity_available > 0) AND (Category=?) AND "
                                      "(Status<>'Deleted')  ") +
                           Order,
                       {category}};
        q.stepText = QStringLiteral("engineerCheck salesCheck");
        q.layout = {6, 3, 7, 500};
        break;
    case ListView::BookIn:
        if (showAll) {
            q.statement.sql = QStringLiteral(
                "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS "
                "Qty, Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code , Location FROM stock_batch WHERE "
                "(Quantity_available > 0 OR Faulty > 0 OR Allocated > 0) AND (Status<>'Deleted') ") + Order;
        } else {
            q.statement = {QStringLiteral("SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, "
                                          "Model_Specification, Quantity_available AS Qty, Allocated, Faulty, "
                                          "Multi_Item, Stock_Code, Location FROM stock_batch WHERE "
                                          "(Quantity_available > 0 OR Allocated > 0 OR Faulty > 0) AND (Category=?) "
                                          "AND (Status<>'Deleted') ") +
                               Order,
                           {category}};
        }
        q.stepText = QStringLiteral("engineerCheck");
        // The narrow rule falls on the cost price in the Show All layout.
        q.layout = {-1, 3, 7, 500};
        break;
    }
    return q;
}

QString ReorderStatement()
{
    // The comparison includes the level itself: with a level of 3, a line with 3 available is
    // listed and one with 4 is not.
    return QStringLiteral(
        "Select batch_code from stock_batch where reorder='true' and quantity_available<=reorder_level");
}

// Collects the codes into a set, so that a line can be looked up by its batch code without another
// query. A code that is not a whole number would be stored as 0.
QSet<qint64> ReorderCodes(QSqlDatabase db)
{
    QSet<qint64> codes;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(ReorderStatement())) throw AppError(ErrorNumber::Database, q.lastError().text());
    while (q.next()) codes.insert(q.value(0).toLongLong());
    return codes;
}

// Sales is tested before Booking In, so a user with both gets the narrower Sales view, while an
// administrator gets Full even with Sales set.
SearchView ChooseSearchView(const Roles &r)
{
    if (r.canSell && !r.isAdmin) return SearchView::Sales;
    if (r.isAdmin || r.canBookIn) return SearchView::Full;
    return SearchView::Sales;
}

GridLayout SearchLayout(SearchView view)
{
    return view == SearchView::Full ? GridLayout{7, 3, 8, 500} : GridLayout{6, 3, 7, 500};
}

// The maintenance administrator is tested first, so holding Sales as well does not narrow that
// user's list. For everyone else Sales outranks Booking In.
UnitsChoice ChooseUnitsList(const Roles &r, const QString &userName, const QString &maintenanceUser)
{
    UnitsChoice c;
    if (r.isAdmin && userName == maintenanceUser) c.everyUnitInStock = true;
    else if (r.canSell) c.everyUnitInStock = false;
    else if (r.canBookIn) c.everyUnitInStock = true;
    c.everyReleasedUnit = r.isAdmin;
    return c;
}

} // namespace Browser
