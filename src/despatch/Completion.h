#pragma once
// Finishing a pending despatch from its record window: Complete (with the part
// despatch of the lines not picked), Override, and Cancel Order.
//
// Each action asks its questions first, then runs one transaction that checks on
// the stored row that the despatch is still 'Pending' and held by the user (an
// administrator: by anyone), and shows its message only after the transaction has
// ended. A failure anywhere rolls everything back and is shown once.
#include "core/OstrevanBas.h"
#include "core/Outcome.h"
#include "data/Database.h"

#include <QString>
#include <QStringList>

namespace Despatch {

// What the record window shows of the open despatch.
struct DespatchView {
    qint64 despatchNo = 0;      // the despatch shown
    bool isReturn = false;      // a return despatch (its Return reads "TRUE")
    qint64 returnNo = 0;        // the return of a return despatch
    qint64 salesOrderNo = 0;    // the order of a sale despatch; 0 when the box is empty
    QString customerNo;         // the customer's account number
    QString salesPerson;        // the sales person box (a part despatch copies it)
    QString despatcher;         // the despatcher box
    QStringList barcodes;       // the grid's barcodes (column 0), row by row
    QStringList statuses;       // the grid's status of each row, same order
    QString user = OstrevanBas::CurrentUser;
    bool admin = OstrevanBas::IsAdmin;
};

// What the window does once an action has returned.
enum class Next {
    Nothing,      // nothing changed: stay as it is
    Refresh,      // stay open and reload (refused or failed; the stored despatch may differ)
    ShowComplete, // close; the despatch list shows its "Complete" tab
    ShowPending,  // close; the despatch list shows its "Pending" tab
};

struct ActionResult {
    Next next = Next::Nothing;
    qint64 invoiceNo = 0;       // the order's invoice after a completed sale despatch
    qint64 partDespatchNo = 0;  // the pending despatch split off by a part despatch; 0 none
};

// The Complete button: when a line is not picked, asks "Info" (part despatch?) and
// "Part Despatch" (OK/Cancel), then the delivery reference; then sells and releases
// the despatch's units with their invoice lines, recounts their stock lines, makes the
// order's invoice when it has none (raising the customer's balance by the order's
// Gross), and marks the despatch 'Complete'. An empty despatch is deleted only.
ActionResult Complete(const DespatchView &view, QSqlDatabase db = Db::ControlCN());

// The Override button: for an administrator, the completion without the picking
// check and without a part despatch; for anyone else nothing.
ActionResult Override(const DespatchView &view, QSqlDatabase db = Db::ControlCN());

// The Cancel Order button: the order back to 'Pending' (from 'In Despatch'), this
// despatch's units back 'In Stock' on no despatch, and the despatch deleted. Refused
// for a despatch still marked 'part despatch', for a return despatch, when another
// despatch of the order is already 'Complete', and when the order has an invoice (the
// hand-over's, for its direct lines).
ActionResult CancelOrder(const DespatchView &view, QSqlDatabase db = Db::ControlCN());

// Inside the caller's transaction: the invoice line of a unit still in stock, unless
// its order has one for the barcode. On return the barcode is as stored on the unit.
// A unit not in stock adds nothing (Done); a unit with no sales price or quantity is
// Failed with "Error in DespatchItemsFrm.InvoiceItem : n : text" and adds nothing.
Outcome InvoiceItem(QString &barcode, QSqlDatabase db = Db::ControlCN());

} // namespace Despatch
