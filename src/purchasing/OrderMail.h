#pragma once
// The HTML purchase order (an invoice for a direct order) gathered from the database
// and the editor's boxes, and the address it is mailed to.
#include "data/Database.h"
#include "purchasing/PurchaseOrderHtml.h"

#include <QDate>
#include <QString>
#include <functional>

namespace Purchasing {

// The editor's boxes as shown.
struct HtmlOrderInput {
    int poNo = 0;
    bool direct = false;
    QString poNoText; // the number box, whose lines are listed
    QString salesOrderNo, supplierNo, user;
    QString net, carriage, surcharge, gross, tax, carriageTax;
    QString vatRate; // the goods VAT list's text; "17.5" when it shows none
    QDate today;
    // Asked for the logo's path once the company, the parties and the lines are there.
    std::function<QString()> logoPath;
};

// Why no document was put together. The last three are a direct order's: its sales
// order, the contact of that order's customer, or the order's invoice not found.
enum class HtmlOrderRefusal { None, NoCompany, NoItems, NoSalesOrder, NoCustomer, NoInvoice };
struct ComposedHtmlOrder {
    HtmlOrderRefusal refusal = HtmlOrderRefusal::None;
    HtmlOrder order;
};
ComposedHtmlOrder ComposeHtmlOrder(const HtmlOrderInput &in, QSqlDatabase db = Db::ControlCN());

// The supplier's own contact row's e-mail, never a customer's or prospect's sharing its
// account number; for a direct order only while its sales order exists. Empty when none.
QString OrderEmailAddress(const QString &supplierNo, bool direct, const QString &salesOrderNo,
                          QSqlDatabase db = Db::ControlCN());

} // namespace Purchasing
