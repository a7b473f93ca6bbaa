#pragma once
// Return notes and the credits raised from them: creating and numbering a return,
// scanning sold units onto it, completing it, and crediting it in one action.
// Every action takes the connection, so a second workstation can be tested.
#include "core/Currency.h"
#include "core/Outcome.h"
#include "core/WriteBack.h"
#include "data/Database.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace Returns {

// A new 'Pending' return by the user, numbered by the database; its RMA number is
// the typed one, else the return's own number.
qint64 NewReturn(const QString &engineer, std::optional<qint64> rma, const QDateTime &when, QSqlDatabase db = Db::ControlCN());

// The stored return row, or nothing.
std::optional<QVariantMap> ReturnRow(qint64 returnNo, QSqlDatabase db = Db::ControlCN());

// What the return window writes back: its boxes as typed.
struct ReturnHeader {
    QString customerNo, notes, address, rma, returnDate;
    std::optional<qint64> invoiceNo; // when the box holds a number
};
// Each write below writes only what the user changed since `loaded`, and only while
// it still holds what the window was filled with and the return is as it was (one
// completed elsewhere takes no more): else Failed (WriteBack::ChangedElsewhere),
// nothing written. NotFound when the return is gone.
// "Save": customer, notes, address and (when known) invoice; the stored sales order stays.
Outcome SaveHeader(qint64 returnNo, const Loaded<ReturnHeader> &loaded, const ReturnHeader &now,
                   QSqlDatabase db = Db::ControlCN());
// "Set": the RMA number alone; refused unless it is a whole number.
Outcome SetRma(qint64 returnNo, const Loaded<ReturnHeader> &loaded, const ReturnHeader &now, QSqlDatabase db = Db::ControlCN());
// The corrected return date: dd/mm/yyyy with an optional hh:mm, or ISO. Refused text
// changes nothing and says why.
Outcome CorrectReturnDate(qint64 returnNo, const Loaded<ReturnHeader> &loaded, const QString &typed,
                          QSqlDatabase db = Db::ControlCN());
// "Complete": the return 'Complete', its stored sales order kept.
void CompleteReturn(qint64 returnNo, QSqlDatabase db = Db::ControlCN());
// The first invoice of a sales order, or nothing.
std::optional<qint64> InvoiceOfOrder(qint64 salesOrderNo, QSqlDatabase db = Db::ControlCN());

// The fault report of a unit, trimmed: its sold row first, else its stock row;
// nothing when the unit is in neither.
std::optional<QString> UnitFaultReport(const QString &barcode, QSqlDatabase db = Db::ControlCN());

// ---- Scanning a returned unit -----------------------------------------------------

// What the scan found before it asks anything more.
struct ScanCandidate {
    Outcome refusal = Outcome::Failed(); // not ok: shown, nothing written
    QVariantMap unit;         // the released row
    bool quantityLine = false;
    qint64 soldQuantity = 0;  // for a quantity line, what its other returns have left of the sale
};
// The checks that need no answer: on this return already, not sold, another invoice
// or order than the return's, on another pending return, a quantity sale wholly on
// other returns.
ScanCandidate CheckScan(qint64 returnNo, const QString &barcode, qint64 returnInvoice, QSqlDatabase db = Db::ControlCN());
// The quantity rules; ok when the returned quantity may be recorded.
Outcome CheckReturnedQuantity(qint64 returned, qint64 sold);
// The sale the unit came from (its own order, else the return's) must be on file.
Outcome CheckScanSale(qint64 returnNo, const ScanCandidate &candidate, QSqlDatabase db = Db::ControlCN());

struct ScanResult {
    Outcome outcome = Outcome::Failed();
    QString customerNo, salesPerson;
    qint64 salesOrderNo = 0;
};
// The three writes of a scan in one transaction: the return's header, the unit's mark
// (and fault), the returned item. The unit is checked again inside it.
ScanResult RecordScan(qint64 returnNo, const QString &barcode, qint64 returnInvoice, qint64 quantity,
                      const QString &faultText, QSqlDatabase db = Db::ControlCN());

// ---- Credit from a return ---------------------------------------------------------

struct CreditAmounts {
    Currency net, tax, carriageNet, carriageTax, gross;
};
// Net rounded first; goods and carriage VAT at the rate, each rounded once; gross the sum.
CreditAmounts ComputeCredit(Currency itemsTotal, Currency carriage, Currency ratePercent);
// The rate of a tax code from the tax code list; nothing when it is not listed.
std::optional<Currency> TaxRate(const QString &taxCode);

struct CreditResult {
    Outcome outcome = Outcome::Failed();
    qint64 creditNo = 0;
};
// One transaction: the return 'Complete', the 'Complete' credit with its lines, the
// customer's balance lowered by the gross, the margin stored. Refused (nothing
// written) when the return has no items, no customer or a credit already.
CreditResult CreditReturn(qint64 returnNo, qint64 rma, std::optional<Currency> carriage, const QDate &today,
                          QSqlDatabase db = Db::ControlCN());

} // namespace Returns
