#pragma once
// What the credits take back from stock: the margin of a credit raised from a
// return, and the two commands that put a credited unit back into stock.
#include "core/Outcome.h"
#include "data/Database.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace Stock {

// Stores in credits.Margin the sum, over the credit's returned units, of each unit's
// cost less its sales price (each term rounded to two places), looking for the unit
// in released_items, then in stock_items. Runs in the caller's transaction and writes
// one UPDATE. No credit row, or a credit without a return: nothing written, success.
// A unit with a null price fails ("Error in CreditMargin : 94 : ...") and Margin keeps
// its value.
Outcome CreditMargin(qint64 creditNo, QSqlDatabase db = Db::ControlCN());

enum class CreditReturn { ToStock, AsFaulty };

struct CreditReturnResult {
    Outcome outcome;
    qint64 returnNo = 0; // the credit's return note, for refilling the credit's grid
};

// "Return to Stock" / "Return as Faulty" of a credit raised from the return returnNo:
// what that return brought back of the released row goes back into stock, all in one
// transaction: a unit with its Status set to "In Stock" first, "FAULTY" for the second
// and its condition kept for the first, and its line recounted, so that a unit that came
// back faulty counts as faulty either way; of a quantity line's sale row, the quantity
// returned, added to its line's Quantity_available or Faulty, while the row stays released. Nothing once another
// path has put it back from that return, nothing for a credit without a return, and
// nothing when the row is not released or its stock line is missing.
CreditReturnResult ReturnCreditedUnit(const QString &barcode, CreditReturn kind, qint64 returnNo,
                                      QSqlDatabase db = Db::ControlCN());

// The return's units in stock as the credit's grid lists them after either command:
// Manufacturer, Model_Name, Barcode_No, Specification, Status, Location.
QList<QVariantMap> ReturnUnitsInStock(qint64 returnNo, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
