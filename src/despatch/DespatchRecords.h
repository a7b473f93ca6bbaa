#pragma once
// Despatch records as the despatch windows use them: the list, the hold that gives a
// pending despatch to one user, the delivery reference, the item lists and picking.
// Every function takes the connection, so a second workstation can be run beside the
// first; nothing here shows a message: the caller shows what comes back.
#include "core/Outcome.h"
#include "data/Database.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Despatch {

// The one who acts: the signed-in user and whether an administrator.
struct Actor {
    QString user;
    bool admin = false;
};
// The signed-in user.
Actor SignedIn();

// ---- The list ---------------------------------------------------------------------

// Columns of the list, in the order the opening reads them by position.
const QStringList &ListColumns();
// The despatches of a status, newest first; with a customer, only that customer's.
QSqlQuery ListQuery(const QString &status, const QString *customerNo = nullptr, QSqlDatabase db = Db::ControlCN());
// Each customer number that has a despatch, once, ascending.
QStringList DespatchCustomers(QSqlDatabase db = Db::ControlCN());

// ---- The hold ---------------------------------------------------------------------

struct Opening {
    enum class Result { Opened, Refused, Missing };
    Result result = Result::Missing;
    QString message;  // for Refused and Missing
    QVariantMap row;  // the despatch row as stored after the opening
    bool ok() const { return result == Result::Opened; }
};

// Opens a despatch from the list. From the pending list a free despatch (or one the
// user holds) is taken for the user in one conditional statement, so of two users
// opening it at once exactly one holds it; an administrator opens another user's
// despatch without taking it; anyone else is refused. The despatch date is set the
// first time, from either list.
Opening OpenDespatch(qint64 despatchNo, bool fromPendingList, const Actor &who, QSqlDatabase db = Db::ControlCN());

// Gives up a pending despatch: the user's own hold, or for an administrator any hold
// (a part despatch's mark too). A completed despatch keeps its despatcher. True when
// a hold was cleared.
bool ReleaseHold(qint64 despatchNo, const Actor &who, QSqlDatabase db = Db::ControlCN());

// True while the despatch is pending and the actor may work on it: held by the user,
// or any despatch for an administrator. For a caller's open transaction.
bool MayWorkOn(qint64 despatchNo, const Actor &who, QSqlDatabase db = Db::ControlCN());
// What an action refused by MayWorkOn says.
QString NotHeldMessage();

// ---- The record window ------------------------------------------------------------

// The delivery reference of an invoice as stored (null when it has none or is gone).
QVariant DeliveryReference(qint64 invoiceNo, QSqlDatabase db = Db::ControlCN());
// Writes the delivery reference (trimmed) to the despatch's own invoice, when the
// invoice number given is that invoice and the box was changed from the reference it
// was filled with (`filled`, as stored), while the invoice still holds that. NotFound
// (nothing to say) for a number that is not the despatch's invoice; Failed with
// WriteBack::ChangedElsewhere, writing nothing, when the reference was changed on
// another workstation since.
Outcome SetDeliveryReference(qint64 despatchNo, qint64 invoiceNo, const QVariant &filled, const QString &reference,
                             QSqlDatabase db = Db::ControlCN());

enum class Layout { PendingSale, CompletedSale, Return };
// The layout the despatch's status and kind select.
Layout ItemLayout(const QString &status, bool isReturn);
// The item lines of a layout: key is the despatch number (pending sale), the sales
// order (completed sale) or the return (return).
QSqlQuery ItemListQuery(Layout layout, qint64 key, QSqlDatabase db = Db::ControlCN());
// The grid column holding the status (-1: none) and the batch code of a layout.
int StatusColumn(Layout layout);
int BatchCodeColumn(Layout layout);

// A unit's notes; nothing when the unit is not in stock.
std::optional<QString> ItemNotes(const QString &barcode, QSqlDatabase db = Db::ControlCN());

// ---- Picking ------------------------------------------------------------------------

// One line of the despatch as the scanner matches it.
struct PickLine {
    QString barcode;   // trimmed
    QString batchCode; // as shown
};
// The barcode a scanned code picks: the first line whose barcode, else whose batch
// code, equals the code exactly. Empty when none does.
QString MatchScan(const QList<PickLine> &lines, const QString &code);

// A quantity line among the accepted barcodes: the count the user is to confirm.
struct QuantityCheck {
    int entry = 0;       // index in the accepted list
    qint64 quantity = 0;
    QString prompt;      // "Enter Quantity of ..."
    QString manufacturer, model;
};
// The quantity lines among the accepted barcodes of a sale despatch, in list order.
QList<QuantityCheck> QuantityChecks(qint64 despatchNo, const QStringList &accepted, QSqlDatabase db = Db::ControlCN());
// The typed answer counts by the number at its start ("5abc" is 5, "" is 0).
bool QuantityMatches(const QString &answer, qint64 quantity);
QString WrongQuantityMessage(const QuantityCheck &check, const QString &answer);

// Marks the accepted lines "Picked" in one transaction: a sale's units of this
// despatch (with the picker), a return's rows of this return. Refused, writing
// nothing, unless the despatch is pending and the actor may work on it.
Outcome MarkPicked(qint64 despatchNo, bool isReturn, qint64 returnNo, const QStringList &accepted, const Actor &who,
                   QSqlDatabase db = Db::ControlCN());

} // namespace Despatch
