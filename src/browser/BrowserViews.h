#pragma once
// What the stock browser lists and how: the list view a user's roles give, its
// statement, its grid layout, the reorder lines, and the search view the filters
// and searches use. Nothing here needs a window.
#include "data/Database.h"

#include <QSet>
#include <QString>
#include <QVariantList>

namespace Browser {

// A statement with its bound values.
struct Statement {
    QString sql;
    QVariantList binds;
};

// The signed-in user's state the browser reads.
struct Roles {
    bool isAdmin = false;
    bool canBookIn = false;
    bool canSell = false;
    bool bookForSalesOrder = false;
    static Roles Current();
};

enum class ListView { Bundle, Admin, Normal, BookInSales, BookIn };

// The first rule that applies: bundle tab, administrator, normal (no Booking In, or
// picking for an order), Booking In with Sales, Booking In alone.
ListView ChooseListView(bool bundleView, const Roles &roles);

// Grid columns counted from 0; -1 for none.
struct GridLayout {
    int moneyColumn = -1;
    int wideColumn = -1;
    int narrowColumn = -1;
    int rowHeight = 500; // twips
};

struct ListQuery {
    Statement statement;
    GridLayout layout;
    QString stepText;       // the status text once the view is chosen
    bool stockView = true;  // the bundle list is not painted for reordering
};

// The category list of a view; the category is bound as given.
ListQuery ListQueryFor(ListView view, bool showAll, const QString &category, bool canSell);

// Lines whose Reorder flag is set and whose available count is at or below their level.
QString ReorderStatement();
QSet<qint64> ReorderCodes(QSqlDatabase db = Db::PrintCN());

// The grid of the filters and searches. A user with none of the roles gets the sales
// view (the narrower one) rather than no list at all.
enum class SearchView { Full, Sales };
SearchView ChooseSearchView(const Roles &roles);
GridLayout SearchLayout(SearchView view);

// True when the caption names the bundle tab (letter case counts).
inline bool IsBundleCaption(const QString &caption) { return caption == QLatin1String("BUNDLE"); }

// Which units the units list shows for a user.
struct UnitsChoice {
    bool everyUnitInStock = false; // else only sellable units ("In Stock", not faulty)
    bool everyReleasedUnit = false; // else only released units neither allocated nor faulty
};
// The maintenance administrator and Booking In users without Sales see every unit;
// Sales users, other administrators and users with none of the roles see the
// sellable ones. Administrators see every released unit.
UnitsChoice ChooseUnitsList(const Roles &roles, const QString &userName, const QString &maintenanceUser);

} // namespace Browser
