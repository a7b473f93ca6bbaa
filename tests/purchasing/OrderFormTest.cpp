#include "purchasing/OrderForm.h"

#include "data/AppError.h"
#include "core/Lookups.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace Purchasing;

namespace {
Currency C(const char *s) { return *Currency::parse(QString::fromLatin1(s)); }

OrderForm filled()
{
    OrderForm f;
    f.poDate = QStringLiteral("15/12/2026 10:00:00");
    f.deliveryDate = QStringLiteral("20/12/2026");
    f.supplierNo = QStringLiteral(" ACME01 ");
    f.paymentType = QStringLiteral("Credit Card");
    f.paymentTerms = QStringLiteral("30 Days");
    f.currency = QStringLiteral("GBP");
    f.orderedBy = QStringLiteral("stores1");
    f.notes = QStringLiteral("don't \"rush\"");
    f.net = QStringLiteral("1,234.50");
    f.tax = QStringLiteral("216.04");
    f.carriageNet = QStringLiteral("0.00");
    f.carriageTax = QStringLiteral("0.00");
    f.gross = QStringLiteral("1,450.54");
    f.surchargePercent = QStringLiteral("2.5");
    f.surchargeAmount = QStringLiteral("3.23");
    f.lineCount = 1;
    return f;
}
} // namespace

TEST(PurchaseOrderForm, SaveChecksNameTheFirstMissingBox)
{
    struct Case { std::function<void(OrderForm &)> spoil; FormField field; const char *message; };
    const Case cases[] = {
        {[](OrderForm &f) { f = OrderForm(); }, FormField::Supplier, "Enter a Supplier No."},
        {[](OrderForm &f) { f.deliveryDate.clear(); f.paymentType.clear(); }, FormField::DeliveryDate,
         "Enter a date in the Delivery Date field."},
        {[](OrderForm &f) { f.paymentType.clear(); f.lineCount = 0; }, FormField::PaymentType, "Select a Payment method"},
        {[](OrderForm &f) { f.lineCount = 0; f.currency = QStringLiteral("EURO"); }, FormField::Lines,
         "There are no items in this Purchase Order.\nThis Purchase Order cannot be saved."},
        {[](OrderForm &f) { f.currency = QStringLiteral("EURO"); }, FormField::Currency, "Currency code is invalid!"},
        {[](OrderForm &f) { f.currency = QStringLiteral("EUR"); }, FormField::None, ""},
    };
    for (const Case &c : cases) {
        OrderForm f = filled();
        c.spoil(f);
        const FormRefusal r = CheckBeforeSave(f);
        EXPECT_EQ(r.field, c.field) << c.message;
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
    }
}

TEST(PurchaseOrderForm, HeaderReadsTheBoxesAndNamesOneThatDoesNotConvert)
{
    OrderForm f = filled();
    f.taxCode = QStringLiteral("T1");
    OrderHeader h = HeaderFromForm(f);
    EXPECT_EQ(h.poDate, QStringLiteral("2026-12-15 10:00:00"));
    EXPECT_EQ(h.deliveryDate, QStringLiteral("2026-12-20 00:00:00"));
    EXPECT_EQ(h.supplierNo, QStringLiteral("ACME01"));
    EXPECT_EQ(h.net, C("1234.5"));
    EXPECT_EQ(h.gross, C("1450.54"));
    EXPECT_EQ(h.notes, QStringLiteral("dont rush"));
    EXPECT_FALSE(h.surcharge);
    EXPECT_TRUE(h.surchargePercent.isZero()); // unticked: the typed percentage is not stored
    EXPECT_EQ(h.taxCode, QStringLiteral("T1"));
    EXPECT_FALSE(h.carrTaxCode);
    f.surcharge = true;
    h = HeaderFromForm(f);
    EXPECT_EQ(h.surchargePercent, C("2.5"));
    EXPECT_EQ(h.surchargeAmount, C("3.23"));

    struct Case { std::function<void(OrderForm &)> spoil; const char *message; };
    const Case cases[] = {
        {[](OrderForm &f) { f.deliveryDate = QStringLiteral("soon"); }, "Type mismatch (date soon)"},
        {[](OrderForm &f) { f.tax = QStringLiteral("abc"); }, "Type mismatch (txtTax)"},
        {[](OrderForm &f) { f.surcharge = true; f.surchargePercent.clear(); }, "Type mismatch (txtSurcharge)"},
    };
    for (const Case &c : cases) {
        OrderForm bad = filled();
        c.spoil(bad);
        try {
            HeaderFromForm(bad);
            ADD_FAILURE() << c.message;
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), 13);
            EXPECT_EQ(e.description(), QString::fromLatin1(c.message));
        }
    }
}

class PurchaseOrderFormLists : public DatabaseTest {};

TEST_F(PurchaseOrderFormLists, SuppliersAndTaxCodesComeFromTheLists)
{
    Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status) VALUES "
                            "('ACME01CUSTOMER', 'ACME01', 'Acme', 'Customer'), ('ACME02SUPPLIER', 'ACME02', 'Acme', 'Supplier'), "
                            "('BOLT01SUPPLIER', 'BOLT01', 'Bolt', 'Supplier')"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', 'T0', '0'), "
                            "('Tax_Code', 'T1', '17.5')"));
    OstrevanBas::GetContacts();
    OstrevanBas::GetTaxCodes();
    EXPECT_EQ(SupplierNames(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt")}));
    EXPECT_EQ(SupplierAccountNo(QStringLiteral("Acme")), QStringLiteral("ACME02"));
    EXPECT_FALSE(SupplierAccountNo(QStringLiteral("acme")));
    EXPECT_EQ(TaxCodeAt(1), QStringLiteral("T1"));
    EXPECT_TRUE(TaxCodeAt(2).isEmpty());
    EXPECT_TRUE(TaxCodeAt(-1).isEmpty());
}

TEST_F(PurchaseOrderFormLists, GridShowsTheOrdersOwnLinesInItsColumns)
{
    const int po = CreateOrder(QStringLiteral("stores1"));
    const int other = CreateOrder(QStringLiteral("stores1"));
    OrderLine l;
    l.category = QStringLiteral("LAPTOP");
    l.quantity = 2;
    l.unitPrice = C("12.5");
    ASSERT_TRUE(AddLine(po, l));
    ASSERT_TRUE(AddLine(other, l));
    const QList<QVariantMap> rows = GridLines(po);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(GridLineColumns.last(), QStringLiteral("id"));
    for (const QString &column : GridLineColumns) EXPECT_TRUE(rows[0].contains(column)) << column.toStdString();
    EXPECT_EQ(rows[0].value(QStringLiteral("Received")).toString(), QStringLiteral("FALSE"));
}
