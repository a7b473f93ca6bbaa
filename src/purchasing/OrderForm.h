#pragma once
// The purchase order editor's boxes read as an order: the suppliers it offers, Save's
// checks in their order, and the header Save writes from them.
#include "purchasing/PurchaseOrders.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Purchasing {

// The names of the contacts listed as suppliers, in list order.
QStringList SupplierNames();
// The account number of the first supplier of that name; nothing when none has it.
std::optional<QString> SupplierAccountNo(const QString &name);
// The code name of the tax code at a VAT list's position; empty outside the list.
QString TaxCodeAt(int index);

// The editor's boxes as typed.
struct OrderForm {
    QString poDate, deliveryDate, supplierNo, paymentType, paymentTerms, currency, orderedBy, notes;
    QString net, tax, carriageNet, carriageTax, gross;
    bool surcharge = false;
    QString surchargePercent, surchargeAmount;
    std::optional<QString> taxCode, carrTaxCode; // set while the VAT list shows a value
    int lineCount = 0;                           // the lines the grid shows
};

// The box that Save's first failing check names, and its message.
enum class FormField { None, Supplier, DeliveryDate, PaymentType, Lines, Currency };
struct FormRefusal {
    FormField field = FormField::None;
    QString message;
};
// Save's checks, in their order; field None when the form may be saved.
FormRefusal CheckBeforeSave(const OrderForm &form);

// The header Save writes. A date or amount that does not convert (a ticked surcharge
// without its percentage among them) throws error 13, "Type mismatch", naming it;
// asFilled (the boxes as a fill left them) takes it for empty, or zero, instead.
OrderHeader HeaderFromForm(const OrderForm &form, bool asFilled = false);

} // namespace Purchasing
