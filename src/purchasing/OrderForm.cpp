/*
 * Turns the text of the editor's boxes into a typed order header, and answers small lookups from
 * the contact and tax code lists held in memory. CheckBeforeSave looks for missing or oversized
 * entries and converts nothing, so a form that passes it can still make HeaderFromForm throw on a
 * date or amount. The two are therefore run in that order before a save, and the caller has to be
 * ready for the exception.
 */
#include "purchasing/OrderForm.h"

#include "data/AppError.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Lookups.h"

using OstrevanBas::ContactList;
using OstrevanBas::TaxCodeList;

namespace Purchasing {

QStringList SupplierNames()
{
    QStringList names;
    for (int i = 0; i < ContactList.rowCount(); ++i)
        if (ContactList.text(0, i) == QLatin1String("Supplier")) names << ContactList.text(1, i);
    return names;
}

std::optional<QString> SupplierAccountNo(const QString &name)
{
    // Column 0 holds the kind of contact, 1 the name and 2 the account number. The name must match
    // exactly, case included, so pass it as SupplierNames returned it.
    for (int i = 0; i < ContactList.rowCount(); ++i)
        if (ContactList.text(0, i) == QLatin1String("Supplier") && ContactList.text(1, i) == name)
            return ContactList.text(2, i);
    return std::nullopt;
}

QString TaxCodeAt(int index)
{
    // A position of -1, which Qt lists report when nothing is chosen, also ends up as an empty
    // string.
    return index >= 0 && index < TaxCodeList.rowCount() ? TaxCodeList.text(0, index) : QString();
}

FormRefusal CheckBeforeSave(const OrderForm &form)
{
    if (form.supplierNo.isEmpty()) return {FormField::Supplier, QStringLiteral("Enter a Supplier No.")};
    if (form.deliveryDate.isEmpty())
        return {FormField::DeliveryDate, QStringLiteral("Enter a date in the Delivery Date field.")};
    if (form.paymentType.isEmpty()) return {FormField::PaymentType, QStringLiteral("Select a Payment method")};
    if (form.lineCount == 0)
        return {FormField::Lines,
                QStringLiteral("There are no items in this Purchase Order.\nThis Purchase Order cannot be saved.")};
    // Blanks count towards the length, and an empty code passes.
    if (form.currency.size() > 3) return {FormField::Currency, QStringLiteral("Currency code is invalid!")};
    return {};
}

OrderHeader HeaderFromForm(const OrderForm &form, bool asFilled)
{
    auto date = [asFilled](const QString &text) {
        const auto when = Dates::ParseTyped(text);
        if (!when && asFilled) return QString();
        if (!when) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (date %1)").arg(text));
        return Dates::StoredDateTime(*when);
    };
    // The message names the editor's box.
    auto number = [asFilled](const QString &text, const char *box) {
        const auto v = NumberOf(text);
        if (!v && asFilled) return Currency();
        if (!v) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(QLatin1String(box)));
        return *v;
    };
    OrderHeader h;
    h.poDate = date(form.poDate);
    h.deliveryDate = date(form.deliveryDate);
    h.supplierNo = form.supplierNo.trimmed();
    h.net = number(form.net, "txtNet");
    h.tax = number(form.tax, "txtTax");
    h.carriageNet = number(form.carriageNet, "txtCarriageNet");
    h.carriageTax = number(form.carriageTax, "txtCarriageTax");
    h.gross = number(form.gross, "txtGross");
    h.currency = form.currency.trimmed();
    h.paymentType = form.paymentType.trimmed();
    h.paymentTerms = form.paymentTerms.trimmed();
    h.orderedBy = form.orderedBy.trimmed();
    h.notes = OstrevanBas::StripQuotes(form.notes);
    h.surcharge = form.surcharge;
    // The two surcharge boxes are read only while the box is ticked, so text left in them
    // otherwise cannot throw and both amounts keep their defaults.
    if (h.surcharge) {
        h.surchargePercent = number(form.surchargePercent, "txtSurcharge"); // ticked with no percentage: refused
        h.surchargeAmount = number(form.surchargeAmount, "txtSurchargeAmount");
    }
    // The optionals are copied as they are: SaveOrder takes an unset code as the sign to leave
    // that column alone.
    h.taxCode = form.taxCode;
    h.carrTaxCode = form.carrTaxCode;
    return h;
}

} // namespace Purchasing
