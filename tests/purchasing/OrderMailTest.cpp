#include "purchasing/OrderMail.h"

#include "core/Lookups.h"
#include "purchasing/PurchaseOrders.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace Purchasing;

namespace {

class PurchaseOrderMail : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Street, Town, Email) VALUES "
                                "('ACME01CUSTOMER', 'ACME01', 'Acme Retail', 'Customer', '9 Shop St', 'Hull', 'shop@acme.example'), "
                                "('ACME01SUPPLIER', 'ACME01', 'Acme Supplies', 'Supplier', '1 High St', 'Leeds', "
                                "'orders@acme.example'), "
                                "('CUST1CUSTOMER', 'CUST1', 'Bloggs Ltd', 'Customer', '', '', '')"));
        Db::Exec(QStringLiteral("UPDATE Contacts SET Contact_Name = 'Jo Bloggs' WHERE Account_No = 'CUST1'"));
        OstrevanBas::GetContacts();
        po = CreateOrder(QStringLiteral("stores1"));
        in.poNo = po;
        in.poNoText = QString::number(po);
        in.supplierNo = QStringLiteral("acme01");
        in.user = QStringLiteral("stores1");
        in.tax = QStringLiteral("4.38");
        in.carriageTax = QStringLiteral("0.18");
        in.today = QDate(2026, 12, 14);
        in.logoPath = [this] {
            ++logoAsked;
            return QStringLiteral("/logo.png");
        };
    }
    void company()
    {
        Db::Exec(QStringLiteral("INSERT INTO company_details (Name, Street_1, Town) VALUES ('Ostrevan Trading', 'Unit 5', 'York')"));
    }
    void line()
    {
        Db::Exec(QStringLiteral("INSERT INTO purchase_order_items (PO_No, Category, Manufacturer, Model_No, Quantity, "
                                "Unit_Price, Total_Price, Received) VALUES (?, 'LAPTOP', 'Acme', 'X1', 2, '12.5', '25', 'FALSE')"),
                 {po});
    }
    void direct()
    {
        in.direct = true;
        in.salesOrderNo = QStringLiteral("9");
    }
    int po = 0;
    int logoAsked = 0;
    HtmlOrderInput in;
};

} // namespace

TEST_F(PurchaseOrderMail, RefusalsComeInTheirOrderBeforeTheLogoIsAsked)
{
    struct Step { std::function<void()> change; HtmlOrderRefusal refusal; };
    const Step steps[] = {
        {[] {}, HtmlOrderRefusal::NoCompany},
        {[&] { company(); }, HtmlOrderRefusal::NoItems},
        {[&] { line(); direct(); }, HtmlOrderRefusal::NoSalesOrder},
        {[&] {
             Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No) VALUES (9, 'NOBODY')"));
         },
         HtmlOrderRefusal::NoCustomer},
        {[&] { Db::Exec(QStringLiteral("UPDATE sales_order SET Customer_No = 'CUST1'")); }, HtmlOrderRefusal::NoInvoice},
    };
    for (const Step &s : steps) {
        s.change();
        EXPECT_EQ(ComposeHtmlOrder(in).refusal, s.refusal);
    }
    EXPECT_EQ(logoAsked, 0);
}

TEST_F(PurchaseOrderMail, SupplierOrderAndDirectInvoiceNameTheirParties)
{
    company();
    line();
    ComposedHtmlOrder html = ComposeHtmlOrder(in);
    ASSERT_EQ(html.refusal, HtmlOrderRefusal::None);
    const HtmlOrder &o = html.order;
    EXPECT_EQ(o.firstPartyName, QStringLiteral("Acme Supplies"));
    EXPECT_EQ(o.firstPartyAddress.value(0), QStringLiteral("1 High St"));
    EXPECT_EQ(o.secondPartyLine, QStringLiteral("STORES1"));
    EXPECT_EQ(o.number, QString::number(po));
    ASSERT_EQ(o.lines.size(), 1);
    EXPECT_EQ(o.lines[0].quantity, QStringLiteral("2"));
    EXPECT_EQ(o.lines[0].unitPrice, QStringLiteral("12.5"));
    EXPECT_EQ(o.vatTotal, QStringLiteral("4.56"));
    EXPECT_EQ(o.vatRate, QStringLiteral("17.5"));
    EXPECT_EQ(o.date, QStringLiteral("14/12/2026"));
    EXPECT_EQ(o.logoPath, QStringLiteral("/logo.png"));

    direct();
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Delivery_Address) VALUES (9, 'CUST1', '2 Low Rd')"));
    Db::Exec(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No) VALUES (77, 9)"));
    html = ComposeHtmlOrder(in);
    ASSERT_EQ(html.refusal, HtmlOrderRefusal::None);
    EXPECT_EQ(html.order.firstPartyName, QStringLiteral("Ostrevan Trading"));
    EXPECT_EQ(html.order.secondPartyLine, QStringLiteral("Jo Bloggs"));
    EXPECT_EQ(html.order.number, QStringLiteral("77"));
    EXPECT_TRUE(html.order.useDeliveryAddress);
    EXPECT_EQ(html.order.deliveryAddress, QStringLiteral("2 Low Rd"));
}

TEST_F(PurchaseOrderMail, AddressIsTheSuppliersOwnRowWhileADirectOrdersSalesOrderExists)
{
    EXPECT_EQ(OrderEmailAddress(QStringLiteral("ACME01"), false, QString()), QStringLiteral("orders@acme.example"));
    EXPECT_TRUE(OrderEmailAddress(QStringLiteral("ACME01"), true, QStringLiteral("9")).isEmpty());
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No) VALUES (9, 'CUST1')"));
    EXPECT_EQ(OrderEmailAddress(QStringLiteral("ACME01"), true, QStringLiteral(" 9 ")), QStringLiteral("orders@acme.example"));
    EXPECT_TRUE(OrderEmailAddress(QStringLiteral("NOBODY"), false, QString()).isEmpty());
}
