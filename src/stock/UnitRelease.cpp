#include "stock/UnitRelease.h"

#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "stock/unitplace/UnitPlace.h"

namespace Stock {

namespace {

bool adminOnly()
{
    if (OstrevanBas::IsAdmin) return true;
    Seams::MsgBox(QStringLiteral("You do not have permission to make changes to items"), Seams::Icon::Exclamation,
                  Seams::Buttons::OK, QStringLiteral("Invalid Access"));
    return false;
}

std::optional<QVariantMap> unitRow(const QString &table, const QString &barcode, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT id, Batch_Code, Quantity, Multi_Item FROM ") + table +
                            QStringLiteral(" WHERE Barcode_No = ? ORDER BY id LIMIT 1"),
                        {barcode}, db);
}

const QString kStock = QStringLiteral("stock_items");
const QString kReleased = QStringLiteral("released_items");

Outcome notInTable(const QString &table)
{
    return Outcome::NotFound(table == kStock
                                 ? QStringLiteral("This machine is not in the Stock Database and is already Released/Sold")
                                 : QStringLiteral("This machine is not in the Released Database"),
                             Seams::Icon::Information, QStringLiteral("Invalid Request"));
}

// The unit's row in the table of this direction, or nothing after the "Invalid Request" message.
// Only outside a transaction.
std::optional<QVariantMap> foundUnit(const QString &table, const QString &barcode, QSqlDatabase db)
{
    auto row = unitRow(table, barcode, db);
    if (!row) Report(notInTable(table));
    return row;
}

// What the user is told once the transaction has ended, and what the window makes of it.
UnitAction reported(const Outcome &o)
{
    Report(o);
    if (o.ok()) return UnitAction::Done;
    return o.kind == Outcome::Kind::NotFound ? UnitAction::NotFound : UnitAction::Failed;
}

// A move or recount inside the transaction that did not succeed: the window's Failed,
// even when the move itself could not find the unit.
Outcome asFailure(Outcome o)
{
    if (o.kind == Outcome::Kind::NotFound) o.kind = Outcome::Kind::Failed;
    return o;
}

} // namespace

UnitAction ReleaseUnit(const QString &barcode, const QString &shownStatus, const QString &condition,
                       const std::function<void()> &afterMove, QSqlDatabase db)
{
    if (!adminOnly()) return UnitAction::NotAllowed;
    const QString code = barcode.trimmed();
    if (!foundUnit(kStock, code, db)) return UnitAction::NotFound;
    // Nothing is asked of the user about a unit an order or a despatch keeps.
    if (const auto held = WhyNotReleased(code, db)) return reported(asFailure(*held));
    if (Seams::MsgBox(QStringLiteral("This Unit will be marked as released and no longer held in stock\n"
                                     "Do you wish to continue?"),
                      Seams::Icon::None, Seams::Buttons::YesNo,
                      QStringLiteral("Confirm Stock Release")) != Seams::Answer::Yes)
        return UnitAction::Stopped;
    const bool sold = shownStatus.trimmed() == QLatin1String("Sold");
    const auto cause = Seams::InputBox(QStringLiteral("Please enter cause for release\n\nA blank entry is invalid"),
                                       QStringLiteral("Unit Release"));
    if (!cause || cause->isEmpty()) {
        Seams::MsgBox(QStringLiteral("This Unit will NOT be released!"), Seams::Icon::Information, Seams::Buttons::OK,
                      QStringLiteral("Cancel Release"));
        return UnitAction::Stopped;
    }
    const Outcome outcome = [&] {
        Db::TransactionGuard tx(db);
        // Looked up again inside the transaction: another workstation may have moved it.
        const Outcome o = ReleaseByHand(code, *cause, OstrevanBas::CurrentUser, condition, sold, db);
        if (o.kind == Outcome::Kind::NotFound && o.text.isEmpty()) return notInTable(kStock);
        if (!o) return asFailure(o);
        tx.commit();
        return o;
    }();
    if (!outcome) return reported(outcome);
    if (afterMove) afterMove();
    Seams::MsgBox(QStringLiteral("This item has been Released from current stock"));
    return UnitAction::Done;
}

UnitAction RestockUnit(const QString &barcode, QSqlDatabase db)
{
    if (!adminOnly()) return UnitAction::NotAllowed;
    if (!foundUnit(kReleased, barcode, db)) return UnitAction::NotFound;
    // Nothing is asked of the user about a restock that would be refused.
    if (const auto refused = WhyNotPutBackByHand(barcode, db)) return reported(asFailure(*refused));
    if (Seams::MsgBox(QStringLiteral("This Unit will be returned into the Stock Database."), Seams::Icon::None,
                      Seams::Buttons::YesNo, QStringLiteral("Confirm Restock")) != Seams::Answer::Yes)
        return UnitAction::Stopped;

    return reported([&] {
        Db::TransactionGuard tx(db);
        if (!unitRow(kReleased, barcode, db)) return notInTable(kReleased);
        // The one way back every path shares: none of its returns can put it back after this.
        const PutBackResult back = PutBack(barcode, 0, {Shelf::Available, QString(), true}, db);
        if (!back.outcome) return asFailure(back.outcome);
        tx.commit();
        return back.outcome;
    }());
}

} // namespace Stock
