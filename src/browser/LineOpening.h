#pragma once
// What a double-click on a stock browser row opens, decided from the row as the grid
// shows it: the counts are read by their headings, whatever the layout.
#include <QString>
#include <QStringList>

namespace Browser {

struct GridRow {
    QString batchCode;      // column 0 as shown
    QString manufacturer;   // trimmed
    QString modelName;
    QString specification;
    int available = 0;      // "Qty"
    int allocated = 0;      // "Allocated" or "Allo"; 0 when the layout has neither
    int faulty = 0;         // "Faulty"
    bool quantityLine = false; // "Multi_Item" reads "TRUE" in any letter case
};

// The row's values by heading; a sort mark ("> ", "< ") in front of a heading is
// ignored. Throws AppError for a count that is not a whole number.
GridRow ReadGridRow(const QStringList &headings, const QStringList &cells);

// The heading without the sort mark.
QString BareHeading(const QString &heading);

enum class Opening {
    MissingCode,  // "Missing BatchCode. Please inform support administrator."
    QuantityLine, // the stock line window
    AskPicking,   // nothing available while picking: ask first; Yes opens the units
    Units,        // the units in stock
    Released,     // nothing in stock: the released units
};
Opening DecideOpening(const GridRow &row, bool bookForSalesOrder);

inline const QString MissingCodeMessage = QStringLiteral("Missing BatchCode. Please inform support administrator.");
inline const QString PickingQuestion =
    QStringLiteral("There are no Units available, only Allocated and Faulty stock.\r\nDo you wish to continue?");

} // namespace Browser
