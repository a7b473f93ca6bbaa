/*
 * Reads the clicked grid row into typed values and decides what opening that line should do.
 * ReadGridRow finds the counts by heading, since their positions differ between views, and takes
 * the code and description from the first four columns. DecideOpening then works on the resulting
 * GridRow alone.
 */
#include "browser/LineOpening.h"

#include "data/AppError.h"
#include "data/Database.h"

namespace Browser {

namespace {

constexpr int TypeMismatch = 13;

// Blank text counts as 0 and "12" as 12, but "1.5" or a word throws.
int count(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) throw AppError(TypeMismatch, QStringLiteral("Type mismatch"));
    return n;
}

} // namespace

QString BareHeading(const QString &heading)
{
    if (heading.startsWith(QLatin1String("> ")) || heading.startsWith(QLatin1String("< "))) return heading.mid(2);
    return heading;
}

GridRow ReadGridRow(const QStringList &headings, const QStringList &cells)
{
    // A missing heading gives index -1, which reads as an empty cell and so as a count of 0.
    auto cell = [&](int i) { return i >= 0 && i < cells.size() ? cells.at(i) : QString(); };
    auto byHeading = [&](const QString &name) {
        for (int i = 0; i < headings.size(); ++i)
            if (BareHeading(headings.at(i)) == name) return i;
        return -1;
    };
    GridRow row;
    row.batchCode = cell(0);
    row.manufacturer = cell(1).trimmed();
    row.modelName = cell(2).trimmed();
    row.specification = cell(3).trimmed();
    row.available = count(cell(byHeading(QStringLiteral("Qty"))));
    // The list views call this column Allocated, the Full search view Allo.
    int allocated = byHeading(QStringLiteral("Allocated"));
    if (allocated < 0) allocated = byHeading(QStringLiteral("Allo"));
    row.allocated = count(cell(allocated));
    row.faulty = count(cell(byHeading(QStringLiteral("Faulty"))));
    row.quantityLine = Db::Flag(cell(byHeading(QStringLiteral("Multi_Item"))).trimmed());
    return row;
}

// The order matters: with 0 available and 2 allocated, a user picking for an order gets
// AskPicking, anyone else Units. Released needs all three counts below 1.
Opening DecideOpening(const GridRow &row, bool bookForSalesOrder)
{
    if (row.batchCode.trimmed().isEmpty()) return Opening::MissingCode;
    if (row.quantityLine) return Opening::QuantityLine;
    if (bookForSalesOrder && row.available == 0 && (row.allocated > 0 || row.faulty > 0)) return Opening::AskPicking;
    if (row.available < 1 && row.allocated < 1 && row.faulty < 1) return Opening::Released;
    return Opening::Units;
}

} // namespace Browser
