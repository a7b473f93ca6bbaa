#pragma once
// The invoice records as the invoice window reads and changes them: one invoice with
// its order, the lists, the upload and payment marks, the date change, the name
// back-fill and the returns raised against an invoice. Every action takes the
// connection, so a second workstation can run it on its own.
#include "core/Currency.h"
#include "core/Lookups.h"
#include "data/Database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// Declared only: the printouts that include this header have a Report of their own.
struct Outcome;

namespace Invoicing {

// The card surcharge carries VAT at 17.5 % whatever the order's codes: its net and
// VAT parts, each computed exactly from the stored amount and rounded once.
struct SurchargeSplit {
    Currency net;
    Currency vat;
};
SurchargeSplit SplitSurcharge(Currency surcharge);

// An amount rounded to two places as a plain number: no separators, no trailing
// zeros (1175.5, 1175, 1234.57).
QString PlainAmount(Currency amount);

// A stored date shown day first, with the time when one is stored. Rearranges the ISO
// text directly: the invoice list shows thousands of them.
QString ShowStoredDate(const QVariant &stored);

// What one view of an invoice reads.
struct InvoiceRecord {
    int invoiceNo = 0;
    int salesOrderNo = 0;
    std::optional<QVariantMap> order;   // the sales_order row
    std::optional<QVariantMap> invoice; // the invoice row
};

// Resolves the invoice and order to show. A zero argument is taken from the other
// (an invoice's own order; an order's first invoice); both zero: the current ones.
// An invoice number with no row gives nothing: the caller shows its message.
std::optional<InvoiceRecord> ReadInvoice(int invNum, int soNum, int currentInv, int currentSO,
                                         QSqlDatabase db = Db::ControlCN());

// The list statement: every invoice whose order exists, newest number first, in the
// grid's column order. With an account number: that customer's invoices, newest date first.
QSqlQuery InvoiceList(QSqlDatabase db = Db::ControlCN());
QSqlQuery CustomerInvoiceList(const QString &accountNo, QSqlDatabase db = Db::ControlCN());
// The invoice lines of an order, in the line grid's column order.
QSqlQuery InvoiceLines(int salesOrderNo, QSqlDatabase db = Db::ControlCN());

// Each account number that has invoices once (trimmed, letter case counting), in
// account-number order.
QStringList InvoiceAccounts(QSqlDatabase db = Db::ControlCN());

// The customer block of an account number: the first contact entry of type
// "Customer" with exactly that number.
struct CustomerBlock {
    QString name;
    QString address; // six lines joined with CR LF
    QString contact;
    QString phone;
};
std::optional<CustomerBlock> FindCustomer(const LookupList &contacts, const QString &accountNo);

// Gives invoices without a company name the account name of their customer. Returns
// the number of rows written.
int FillCompanyNames(const LookupList &contacts, QSqlDatabase db = Db::ControlCN());

enum class PaidOutcome { Recorded, AlreadyPaid, Refused };
struct PaidResult {
    PaidOutcome outcome = PaidOutcome::AlreadyPaid;
    QString message; // why it was refused; nothing was written then
};
// Marks the invoice paid once and lowers its customer's balance by the order's gross,
// with today as the last payment, in one transaction.
PaidResult MarkPaid(int invoiceNo, const QDate &today, QSqlDatabase db = Db::ControlCN());

// Sets the invoice's status; returns the stored status, trimmed, or nothing when the
// invoice no longer exists.
std::optional<QString> SetInvoiceStatus(int invoiceNo, const QString &status, QSqlDatabase db = Db::ControlCN());

// A typed date (dd/mm/yyyy with an optional hh:mm, or ISO), as it is stored: ISO text,
// with the time only when one was typed. Nothing for text that is no date.
std::optional<QString> TypedDateToStore(const QString &typed);
// Stores the invoice's date, only while the invoice still holds the date the window
// showed (`filled`, as stored): NotFound when the invoice no longer exists, Failed with
// WriteBack::ChangedElsewhere, writing nothing, when its date was changed elsewhere.
Outcome ChangeInvoiceDate(int invoiceNo, const QVariant &filled, const QString &stored,
                          QSqlDatabase db = Db::ControlCN());

// The numbers of the returns raised against the despatch of an order's invoice, once each.
QStringList ReturnNumbers(int salesOrderNo, QSqlDatabase db = Db::ControlCN());
bool ReturnExists(int returnNo, QSqlDatabase db = Db::ControlCN());

// The invoice numbers of an account, in the database's order.
QStringList AccountInvoices(const QString &accountNo, QSqlDatabase db = Db::ControlCN());
// The order of an invoice; 0 when there is no such invoice.
int InvoiceOrder(int invoiceNo, QSqlDatabase db = Db::ControlCN());

// The invoice a despatch was completed with: 0 when it has none yet, nothing when there
// is no such despatch.
std::optional<int> DespatchInvoice(int despatchNo, QSqlDatabase db = Db::ControlCN());

// A whole number typed into a box; nothing for any other text.
std::optional<int> WholeNumber(const QString &text);

} // namespace Invoicing
