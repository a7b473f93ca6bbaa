/*
 * Creates, prices, completes and deletes rows of the credits table. Each change is tied to Status
 * = 'Pending', in the statement itself or in the write-back's condition, so a credit that another
 * workstation completes or deletes meanwhile is refused instead of altered. Edits from a window go
 * through writeBack, which compares them with what the window was loaded with. Amounts come from
 * the typed net or from the credit's lines, and ComputeCredit works out the VAT and gross in both
 * cases. Completion ties the credit, the customer's balance, the return and its stock units
 * together in one transaction.
 */
#include "returns/Credits.h"
#include "returns/Disposals.h"

#include "data/AppError.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "sales/SalesOrders.h"
#include "stock/StockCount.h"
#include "stock/unitplace/UnitPlace.h"

#include <QMap>
#include <functional>

namespace Returns {

namespace {

// Takes the title before the icon, the other way round from Outcome::Failed, so a caller that
// wants only an icon passes an empty title first.
Outcome refused(const QString &m, const QString &title = QString(), Seams::Icon icon = Seams::Icon::None)
{
    return Outcome::Failed(0, m, icon, title);
}
const QString Gone = QStringLiteral("This credit note is no longer pending: nothing has been changed.");

} // namespace

// Inserts the row first so that the database gives the number, which must be read on the same
// connection. Customer and amounts stay unset until AddMiscCredit fills them in.
qint64 NewMiscCredit(const QDate &today, QSqlDatabase db)
{
    Db::Exec(QStringLiteral("INSERT INTO credits (Status, Credit_Date) VALUES ('Pending', ?)"), {Dates::StoredDate(today)}, db);
    return Db::LastInsertId(db);
}

std::optional<QVariantMap> CreditRow(qint64 creditNo, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM credits WHERE Credit_No = ?"), {creditNo}, db);
}

Outcome AddMiscCredit(qint64 creditNo, const QString &customer, const QString &amount, const QString &description, QSqlDatabase db)
{
    if (customer.isEmpty()) return refused(QStringLiteral("Customer cannot be empty!"), QString(), Seams::Icon::Exclamation);
    if (amount.isEmpty()) return refused(QStringLiteral("Amount should not be empty!"), QString(), Seams::Icon::Exclamation);
    bool tooLarge = false;
    // Parsing reports an oversized number apart from text that is no number, so the user gets the
    // message that fits.
    const auto value = Currency::parse(amount, &tooLarge);
    if (!value)
        return refused(tooLarge ? QStringLiteral("The amount is too large: at most 14 digits before the decimal point.")
                                : QStringLiteral("Amount should be numerical!"),
                       QString(), Seams::Icon::Exclamation);
    if (description.isEmpty()) return refused(QStringLiteral("Please enter a description!"));
    const QString account = customer.trimmed();
    // Contacts are keyed by a reference built from the account and its kind, so an account that
    // exists only as another kind of contact is refused too.
    if (!Db::Scalar(QStringLiteral("SELECT 1 FROM Contacts WHERE IDREF = ?"), {OstrevanBas::ContactIdRef(account, QStringLiteral("Customer"))}, db)
             .isValid())
        return refused(QStringLiteral("%1 is not a customer account.").arg(account), QString(), Seams::Icon::Exclamation);
    // No carriage on a miscellaneous credit, and a fixed rate: a net of 100.00 is stored with
    // 17.50 tax and 117.50 gross.
    const CreditAmounts a = ComputeCredit(*value, Currency(), *Currency::parse(QStringLiteral("17.5")));
    const int changed = Db::ExecCount(
        QStringLiteral("UPDATE credits SET Customer_No = ?, Net = ?, Tax = ?, Gross = ?, Currency = 'GBP', Description = ? "
                       "WHERE Credit_No = ? AND Status = 'Pending'"),
        {account, a.net.toString(2), a.tax.toString(2), a.gross.toString(2), OstrevanBas::StripQuotes(description), creditNo}, db);
    // No row changed means the credit was completed or deleted since the window opened.
    if (changed != 1) return refused(Gone, QString(), Seams::Icon::Exclamation);
    return Outcome::Done();
}

namespace {

// One write-back onto a pending credit, in its own transaction.
Outcome writeBack(qint64 creditNo, const Loaded<CreditBoxes> &loaded, QSqlDatabase db, const std::function<void(WriteBack &)> &columns,
                  const std::function<void()> &after = {})
{
    // Without a loaded row there is nothing to compare the edits with, so nothing is written.
    if (loaded.isEmpty()) return refused(Gone);
    Db::TransactionGuard tx(db);
    WriteBack w(QStringLiteral("credits"), QStringLiteral("Credit_No"), creditNo, QStringLiteral("Credit note %1").arg(creditNo));
    w.where(QStringLiteral("Status = 'Pending'"));
    columns(w);
    const Outcome written = w.run(db);
    // The write-back finds no row both when the number is gone and when the status is no longer
    // 'Pending'; the user is told the same for both.
    if (written.kind == Outcome::Kind::NotFound) return refused(Gone);
    if (!written) return written;
    // Runs before the commit, so the follow-up amounts are kept together with the columns they are
    // worked out from, or not at all.
    if (after) after();
    tx.commit();
    return Outcome::Done();
}

// Brings typed text to the two-decimal form kept in the table, so 12.5 and 12.50 compare as the
// same amount and do not count as a change. Text that is no amount becomes a null value.
QVariant storedAmount(const QString &typed)
{
    const auto v = Currency::parse(typed);
    return v ? QVariant(RoundCurrency(*v, 2).toString(2)) : QVariant();
}

} // namespace

Outcome SetPendingCreditColumn(qint64 creditNo, const QString &column, const Loaded<CreditBoxes> &loaded, const CreditBoxes &now,
                               QSqlDatabase db)
{
    static const QMap<QString, QString CreditBoxes::*> boxes = {{QStringLiteral("Tax_Code"), &CreditBoxes::taxCode},
                                                                {QStringLiteral("Currency"), &CreditBoxes::currency},
                                                                {QStringLiteral("Description"), &CreditBoxes::description}};
    // A column outside the map yields a null member pointer, which is treated as a programming
    // error and thrown. Amounts are left out of the map on purpose of their dependants: they go
    // through StorePendingAmounts, which also renews the VAT and gross.
    const auto box = boxes.value(column);
    if (!box) throw AppError(ErrorNumber::Generic, QStringLiteral("Unknown credit column: ") + column);
    return writeBack(creditNo, loaded, db, [&](WriteBack &w) { w.set(column, loaded.row, loaded.edits.*box, now.*box); });
}

// The fallback applies to a code that TaxRate has no rate for as well as to a blank one.
Currency CreditRate(const QVariant &storedTaxCode)
{
    return TaxRate(Db::Text(storedTaxCode).trimmed()).value_or(*Currency::parse(QStringLiteral("17.5")));
}

std::optional<CreditAmounts> AmountsFromLines(qint64 creditNo, Currency ratePercent, QSqlDatabase db)
{
    Currency total;
    bool any = false;
    for (const QVariantMap &line : Db::Rows(QStringLiteral("SELECT Barcode_No, Sales_Price, Quantity FROM credit_items WHERE Credit_No = ?"), {creditNo}, db)) {
        const QString barcode = Db::Text(line.value(QStringLiteral("Barcode_No"))).trimmed();
        // Lines without a real barcode do not count, and a credit holding only such lines has no
        // amounts.
        if (barcode.isEmpty() || barcode == QLatin1String("0")) continue;
        any = true;
        // The price is rounded before it is multiplied: 3 at 1.334 gives 3 times 1.33, so 3.99 and
        // not 4.00.
        const Currency price = RoundCurrency(Currency::fromVariant(line.value(QStringLiteral("Sales_Price"))), 2);
        total += RoundCurrency(price * line.value(QStringLiteral("Quantity")).toLongLong(), 2);
    }
    // A total of zero or less also gives no amounts, so callers cannot tell it from a credit
    // without lines.
    if (!any || total <= Currency()) return std::nullopt;
    return ComputeCredit(total, Currency(), ratePercent);
}

Outcome StorePendingAmounts(qint64 creditNo, const Loaded<CreditBoxes> &loaded, const CreditBoxes &now, bool withCarriage,
                            QSqlDatabase db)
{
    return writeBack(
        creditNo, loaded, db,
        [&](WriteBack &w) {
            // Both sides pass through storedAmount, so a box retyped in another form of the same
            // amount is left alone.
            w.set(QStringLiteral("Net"), loaded.row, storedAmount(loaded.edits.net), storedAmount(now.net));
            if (withCarriage)
                w.set(QStringLiteral("Carriage_Net"), loaded.row, storedAmount(loaded.edits.carriage), storedAmount(now.carriage));
        },
        [&] {
            // The VAT and gross of what is stored now, whoever stored it.
            const QVariantMap c = CreditRow(creditNo, db).value_or(QVariantMap());
            // Without carriage the sum uses zero, whatever Carriage_Net holds, and the update
            // below leaves the carriage columns untouched.
            const Currency carriage = withCarriage ? Currency::fromVariant(c.value(QStringLiteral("Carriage_Net"))) : Currency();
            const CreditAmounts a =
                ComputeCredit(Currency::fromVariant(c.value(QStringLiteral("Net"))), carriage, CreditRate(c.value(QStringLiteral("Tax_Code"))));
            if (withCarriage)
                Db::Exec(QStringLiteral("UPDATE credits SET Tax = ?, Carriage_Tax = ?, Gross = ? WHERE Credit_No = ?"),
                         {a.tax.toString(2), a.carriageTax.toString(2), a.gross.toString(2), creditNo}, db);
            else
                Db::Exec(QStringLiteral("UPDATE credits SET Tax = ?, Gross = ? WHERE Credit_No = ?"),
                         {a.tax.toString(2), a.gross.toString(2), creditNo}, db);
        });
}

Outcome StoreAmountsFromLines(qint64 creditNo, QSqlDatabase db)
{
    // The tax code, the lines and the update share one transaction, so the stored amounts belong
    // to the rate and lines read here.
    Db::TransactionGuard tx(db);
    const auto c = CreditRow(creditNo, db);
    if (!c) return refused(Gone);
    const auto a = AmountsFromLines(creditNo, CreditRate(c->value(QStringLiteral("Tax_Code"))), db);
    // The message is empty because having nothing to count is an answer for the caller, not an
    // error to show.
    if (!a) return Outcome::NotFound(QString());
    if (Db::ExecCount(QStringLiteral("UPDATE credits SET Net = ?, Tax = ?, Gross = ? WHERE Credit_No = ? AND Status = 'Pending'"),
                      {a->net.toString(2), a->tax.toString(2), a->gross.toString(2), creditNo}, db) != 1)
        return refused(Gone);
    tx.commit();
    return Outcome::Done();
}

Outcome CompleteCredit(qint64 creditNo, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    // Read before the status changes: the refusals below name the old status, and the gross,
    // customer and return are taken from this copy.
    const auto credit = CreditRow(creditNo, db);
    if (!credit) return refused(QStringLiteral("Cannot find Credit Note"));
    // One conditional change: two workstations cannot both complete it.
    if (Db::ExecCount(QStringLiteral("UPDATE credits SET Status = 'Complete' WHERE Credit_No = ? AND Status = 'Pending'"), {creditNo}, db) != 1) {
        const QString status = Db::Text(credit->value(QStringLiteral("Status"))).trimmed();
        if (status.compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0)
            return refused(QStringLiteral("This Credit Note has already been completed!"));
        if (status.compare(QLatin1String("Uploaded"), Qt::CaseInsensitive) == 0)
            return refused(QStringLiteral("This Credit Note has been Completed and Uploaded"));
        return refused(QStringLiteral("This Credit Note is %1 and cannot be completed.").arg(status.isEmpty() ? QStringLiteral("without a status") : status));
    }
    const Currency gross = Currency::fromVariant(credit->value(QStringLiteral("Gross")));
    const QString customer = Db::Text(credit->value(QStringLiteral("Customer_No"))).trimmed();
    // Without a customer the credit could never be exported, whatever its amount.
    if (customer.isEmpty())
        return refused(QStringLiteral("This credit note has no customer and cannot be completed."), QString(), Seams::Icon::Exclamation);
    // The balance goes down by the gross: a credit of 117.50 changes it by -117.50. A zero gross
    // skips the call. A refusal here leaves before the commit, so the 'Complete' status is not
    // kept either.
    if (!gross.isZero() && !Sales::ChangeCustomerBalance(customer, -gross, db))
        return refused(QStringLiteral("Customer %1 could not be found: the credit note has not been completed.").arg(customer), QString(), Seams::Icon::Exclamation);
    // A credit that came from no return has a null number, which reads as 0 and skips the stock
    // part.
    const qint64 returnNo = credit->value(QStringLiteral("Return_No")).toLongLong();
    QStringList kept; // the return's units that went back or moved on by another path
    if (returnNo > 0) {
        Db::Exec(QStringLiteral("UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?"), {returnNo}, db);
        // Only units whose returned item has had no disposal come back here.
        const QList<QVariantMap> units = Db::Rows(
            QStringLiteral("SELECT r.Barcode_No, r.Batch_Code, r.Multi_Item, i.Barcode_No IS NOT NULL AS Listed FROM released_items r "
                           "LEFT JOIN returned_items i ON i.Return_No = r.Return_No AND i.Barcode_No = r.Barcode_No "
                           "WHERE r.Return_No = ? AND (i.Status IS NULL OR TRIM(i.Status) = '') ORDER BY r.rowid"),
            {returnNo}, db);
        for (const QVariantMap &u : units) {
            const QString barcode = Db::Text(u.value(QStringLiteral("Barcode_No")));
            const bool listed = u.value(QStringLiteral("Listed")).toBool();
            // The return number is passed only for a listed unit, 0 otherwise.
            const Stock::PutBackResult back =
                Stock::PutBack(barcode, listed ? returnNo : 0, {}, db);
            // Put back already, or not where the return left it: it stays where it is.
            if (!back.claimed) {
                kept << barcode.trimmed();
                continue;
            }
            // A unit that was claimed but could not be put back stops everything: status, balance
            // and the units handled before it are not committed.
            if (!back.outcome) return back.outcome;
            if (listed) MarkRestocked(returnNo, barcode, db);
        }
    }
    tx.commit();
    QString told = QStringLiteral("This Credit Note is now complete and can be Uploaded to Accounting.\r\n"
                                  "All Stock Items for this Credit will now be returned to Stock");
    if (!kept.isEmpty())
        told += QStringLiteral("\r\nLeft where they are, as they have gone back into stock or moved on since the return: ") +
                kept.join(QStringLiteral(", "));
    return Outcome::Done(told, Seams::Icon::None, QStringLiteral("Credit Note"));
}

Outcome DeleteCredit(qint64 creditNo, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    // The credit goes first because its status decides: if it is no longer pending, its lines must
    // stay.
    if (Db::ExecCount(QStringLiteral("DELETE FROM credits WHERE Credit_No = ? AND Status = 'Pending'"), {creditNo}, db) != 1)
        return refused(QStringLiteral("Only a pending credit note can be deleted."));
    Db::Exec(QStringLiteral("DELETE FROM credit_items WHERE Credit_No = ?"), {creditNo}, db);
    tx.commit();
    return Outcome::Done();
}

} // namespace Returns
