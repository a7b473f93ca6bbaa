#pragma once
// The despatch notes that go into the parcel: the sales order's note (printed at once)
// and the note of returned units going back to the customer (previewed, landscape).
#include "data/Database.h"
#include "reports/Report.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>


namespace DespatchUi {

inline const QString NoteTitle = QStringLiteral("Sales Order");

// What the record window's Printout reads off the despatch it shows.
struct PrintoutRequest {
    bool isReturn = false;
    QString returnNo;      // the return number box's text
    QString salesOrderNo;  // the order number box's text
    QString status;        // "Pending" or "Complete"
    qint64 despatchNo = 0;

    // From the opener's argument: isReturn, returnNo, salesOrderNo, status, despatchNo.
    static PrintoutRequest FromMap(const QVariantMap &map);
};

// What a despatch note lists.
struct NoteLines {
    qint64 orderNo = 0;   // a return's order comes from the return
    qint64 returnNo = 0;
    bool silent = false;  // a completed despatch without an order: nothing, and no message
    QList<QVariantMap> items;
};

// A pending sale lists the despatch's units still in stock and not yet despatched; a
// completed sale the despatch's released units; a return the return's units. A box
// that does not hold a whole number throws.
NoteLines NoteItems(const PrintoutRequest &request, QSqlDatabase db = Db::PrintCN());

// The sales order's despatch note over the given lines, filled from the order and the
// company; an order that is not there leaves every field blank.
Reports::Report SalesOrderRpt(qint64 salesOrderNo, QList<QVariantMap> items, QSqlDatabase db = Db::PrintCN());
// The return's despatch note over the given lines, dated `printed`, addressed to the
// customer's contact record.
Reports::Report ReturnDespatchRpt(qint64 returnNo, QList<QVariantMap> items, const QDate &printed,
                                  QSqlDatabase db = Db::PrintCN());

// The record window's Printout. Any earlier note window closes first; "Cannot find
// items!" when there is nothing to list; then the printer dialog (cancel: nothing).
// A sale's note is shown portrait and printed at once; a return's note is shown
// landscape for the user to print. Failures are reported as the window's.
void Printout(const PrintoutRequest &request);

// The main window's preview of an order's note: its released units, portrait,
// maximised, not printed. The number has been checked.
void PreviewSalesOrder(qint64 salesOrderNo);

} // namespace DespatchUi
