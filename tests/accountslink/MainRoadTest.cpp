// The whole road of two laptops, on one database file and two workstations: the
// ledger import, buying and booking in, selling, despatch, the invoice, a return with
// its credit, and the files for the accounts package. Each step's results are read
// through the other workstation's connection.
#include "accountslink/LedgerFixture.h"

#include "accountslink/Exports.h"
#include "accountslink/ui/AccountsLinkOpeners.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/Shell.h"
#include "despatch/Completion.h"
#include "despatch/DespatchRecords.h"
#include "despatch/HandOver.h"
#include "invoicing/Invoicing.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "invoicing/ui/InvoiceOpeners.h"
#include "mainwindow/ui/MainWindowOpeners.h"
#include "core/ui/Openers.h"
#include "purchasing/BookIn.h"
#include "purchasing/PurchaseOrders.h"
#include "returns/Returns.h"
#include "sales/Allocation.h"
#include "sales/SalesOrders.h"
#include "support/PdfReading.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

class MainRoad : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        MainWindow::RegisterMainWindowOpeners();
        AccountsLinkUi::RegisterAccountsLinkOpeners();
        Invoicing::RegisterInvoicingOpeners();
        main = Shell::Open()->Window();
        OstrevanBas::CurrentUser = QStringLiteral("ann");
        OstrevanBas::IsAdmin = true;
        OstrevanBas::CanSell = true;
        OstrevanBas::CanBookIn = true;
        seams->clock = QDateTime(QDate(2006, 1, 5), QTime(10, 0));
        for (const auto &[type, name, value] : {std::tuple{"Tax_Code", "T0", "0"}, std::tuple{"Tax_Code", "T1", "17.5"},
                                                std::tuple{"Payment", "Cash", ""}, std::tuple{"Currency", "GBP", ""}})
            Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES (?, ?, ?)"),
                     {QString::fromLatin1(type), QString::fromLatin1(name), QString::fromLatin1(value)});
        Db::Exec(QStringLiteral("INSERT INTO categories (Category) VALUES ('LAPTOP')"));
        Db::Exec(QStringLiteral("INSERT INTO company_details (Name, Street_1, Town, Post_Code) VALUES "
                                "('Ostrevan Trading', 'Unit 5', 'York', 'YO1 1AA')"));
        other = secondWorkstation();
    }
    void TearDown() override
    {
        Forms::UnloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OstrevanBas::CanSell = false;
        OstrevanBas::CanBookIn = false;
        other = QSqlDatabase();
        LedgerTest::TearDown();
    }

    // Available / allocated / faulty of a stock line, read at the other workstation.
    QString counts(qint64 batch) const
    {
        const auto r = Db::FirstValues(
            QStringLiteral("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?"), {batch}, other);
        return r ? QStringLiteral("%1/%2/%3").arg(r->at(0).toString(), r->at(1).toString(), r->at(2).toString()) : QString();
    }
    QString balance(QSqlDatabase db) const
    {
        return Currency::fromVariant(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'ACC001CUSTOMER'"), {}, db))
            .toString(2);
    }
    QString value(const QString &sql, const QVariantList &binds, QSqlDatabase db) const
    {
        return Db::Text(Db::Scalar(sql, binds, db)).trimmed();
    }
    QString out(const char *name) const { return QDir(dataFolder()).filePath(QLatin1String(name)); }

    QWidget *main = nullptr;
    QSqlDatabase other; // the second workstation
};

Sales::OrderCharges cashCharges()
{
    Sales::OrderCharges c;
    c.paymentType = QStringLiteral("Cash");
    c.carriageText = QStringLiteral("0");
    return c;
}

Sales::OrderHeader header()
{
    Sales::OrderHeader h;
    h.customerNo = QStringLiteral("ACC001");
    h.deliveryAddress = QStringLiteral("1 Quay Road\r\nPorthaven");
    h.currency = QStringLiteral("GBP");
    h.salesPerson = QStringLiteral("ann");
    h.paymentType = QStringLiteral("Cash");
    return h;
}

} // namespace

TEST_F(MainRoad, TwoLaptopsFromPurchaseToTheAccountsPackage)
{
    // The ledger knows the supplier and the customer; A1 was added here and is new to it.
    addLedgerRow(QStringLiteral("PURCHASE_LEDGER"), {{"ACCOUNT_REF", "ACME01"}, {"NAME", "ACME SUPPLIES"}, {"BALANCE", 0.0}, {"CREDIT_LIMIT", 0.0}});
    addLedgerRow(QStringLiteral("SALES_LEDGER"), {{"ACCOUNT_REF", "ACC001"}, {"NAME", "ACC TRADING"}, {"ADDRESS_1", "1 Quay Road"},
                                                  {"BALANCE", 0.0}, {"CREDIT_LIMIT", 1000.0},
                                                  {"DEF_TAX_CODE", "T1"}});
    Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Street, Town, Post_Code, Contact_Name, "
                            "Phone_No, Credit_Limit) VALUES ('A1CUSTOMER', 'A1', 'SMITH LTD', 'Customer', '1 Mill Lane', 'Leeds', "
                            "'LS1 1AA', 'J Smith', '0113 000', '500')"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name) VALUES ('SageODBC', 'Acc Ledger')"));

    // Settings > "Sage Connection": its entries in the menu's order.
    seams->saveFiles << out("customers-first.csv") << out("transactions-first.csv");
    for (const char *word : {"Sage Connect", "Import Sage Suppliers", "Import Sage Customers", "Export New Customers",
                             "Export Transactions"})
        ASSERT_TRUE(Openers::Open(QString::fromLatin1(word))) << word;
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Account_Name FROM Contacts WHERE IDREF = 'ACME01SUPPLIER'"), {}, other),
              QStringLiteral("ACME SUPPLIES"));
    EXPECT_EQ(balance(other), QStringLiteral("0.00"));
    EXPECT_EQ(readFile(out("customers-first.csv")),
              QStringLiteral("A1,SMITH LTD,'1 Mill Lane','','Leeds','','LS1 1AA','J Smith','0113 000','',Open Account,Rep 1,"
                             "Region 1,0,,0.00,0.00,0.00,500.00,Agreed,30,0.00,0020,T1,'','','','',0,30,1\r\n"));
    EXPECT_EQ(readFile(out("transactions-first.csv")), QString());
    OstrevanBas::GetTaxCodes();
    OstrevanBas::GetContacts();

    // A purchase order from ACME01 for two ACME X100 at 12.50.
    const int po = Purchasing::CreateOrder(QStringLiteral("ann"));
    Purchasing::OrderLine line;
    line.category = QStringLiteral("LAPTOP");
    line.manufacturer = QStringLiteral("ACME");
    line.modelNo = QStringLiteral("X100");
    line.specification = QStringLiteral("X100 14in laptop");
    line.quantity = 2;
    line.unitPrice = *Currency::parse(QStringLiteral("12.50"));
    ASSERT_TRUE(Purchasing::AddLine(po, line));
    Purchasing::TotalsInput in;
    in.lines = Purchasing::OrderLineValues(po);
    in.salesRate = *Currency::parse(QStringLiteral("17.5"));
    in.carriageRate = in.salesRate;
    const Purchasing::Totals poTotals = Purchasing::ComputeTotals(in);
    Purchasing::OrderHeader poHeader;
    poHeader.poDate = QStringLiteral("2006-01-05 10:00:00");
    poHeader.deliveryDate = QStringLiteral("2006-01-05 00:00:00");
    poHeader.supplierNo = QStringLiteral("ACME01");
    poHeader.net = poTotals.net;
    poHeader.tax = poTotals.tax;
    poHeader.gross = poTotals.gross;
    poHeader.currency = QStringLiteral("GBP");
    poHeader.paymentType = QStringLiteral("Cash");
    poHeader.orderedBy = QStringLiteral("ann");
    poHeader.taxCode = QStringLiteral("T1");
    ASSERT_TRUE(Purchasing::SaveOrder(po, {*Purchasing::OrderRow(po), Purchasing::OrderHeader{}}, poHeader));
    EXPECT_EQ(value(QStringLiteral("SELECT Gross FROM purchase_order WHERE PO_No = ?"), {po}, other), QStringLiteral("29.38"));

    // Both booked in against it ("Finish": the entry's checks, then the booking).
    QStringList barcodes;
    qint64 batch = 0;
    for (const char *serial : {"SN-1", "SN-2"}) {
        Purchasing::BookInEntry e;
        e.poNo = QString::number(po);
        e.supplier = QStringLiteral("ACME01");
        e.user = QStringLiteral("ann");
        e.category = QStringLiteral("LAPTOP");
        e.manufacturer = QStringLiteral("ACME");
        e.model = QStringLiteral("X100");
        e.cost = QStringLiteral("12.50");
        e.sell = QStringLiteral("100");
        e.specification = QStringLiteral("X100 14in laptop");
        e.condition = QStringLiteral("NEW");
        e.grade = QStringLiteral("A");
        e.serial = QString::fromLatin1(serial);
        e.location = QStringLiteral("A1");
        ASSERT_FALSE(Purchasing::CheckEntry(e).has_value());
        const Purchasing::BookResult booked = Purchasing::BookUnit(e, QString());
        ASSERT_EQ(booked.outcome, Purchasing::BookOutcome::Booked) << serial;
        EXPECT_TRUE(batch == 0 || batch == booked.batchCode) << "one stock line for the model";
        batch = booked.batchCode;
        barcodes << booked.barcode;
    }
    EXPECT_EQ(counts(batch), QStringLiteral("2/0/0"));
    const qint64 poLine = Db::Scalar(QStringLiteral("SELECT id FROM purchase_order_items WHERE PO_No = ?"), {po}, other).toLongLong();
    ASSERT_TRUE(Purchasing::TickReceived(poLine, po, QStringLiteral("FALSE")));
    ASSERT_TRUE(Purchasing::CompleteOrder(po));
    EXPECT_EQ(value(QStringLiteral("SELECT Status FROM purchase_order WHERE PO_No = ?"), {po}, other), QStringLiteral("Complete"));

    // The sales order of ACC001 under T1 at 17.5 %, taken at the other workstation.
    const qint64 order = Sales::NewSalesOrder(other).number;
    ASSERT_GT(order, 0);
    Sales::OrderEdits customer;
    customer.header.customerNo = QStringLiteral("ACC001");
    customer.header.deliveryAddress = header().deliveryAddress;
    ASSERT_TRUE(Sales::SetOrderCustomer(order, Sales::OrderAsLoaded(order, {}, other), customer, nullptr, other).ok());
    for (const QString &barcode : barcodes) {
        const Sales::AllocationResult a =
            Sales::AllocateUnit(order, barcode, *Currency::parse(QStringLiteral("100")), std::nullopt, cashCharges(), other);
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
    }
    EXPECT_EQ(counts(batch), QStringLiteral("0/2/0"));
    EXPECT_EQ(value(QStringLiteral("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?"), {order}, Db::ControlCN()),
              QStringLiteral("235"));

    // Handed over to despatch.
    const Despatch::HandOverResult handed =
        Despatch::HandOverOrder(order, Sales::OrderAsLoaded(order, {}, other), {header(), cashCharges()}, other);
    ASSERT_TRUE(handed.ok) << handed.message.toStdString();
    ASSERT_GT(handed.despatchNo, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {order}, Db::ControlCN()),
              QStringLiteral("In Despatch"));

    // The packer opens it from the pending list and scans both units, then completes:
    // the units sold and released, the line recounted, the order's invoice raised with
    // the balance.
    const Despatch::Actor packer = Despatch::SignedIn();
    const Despatch::Opening opened = Despatch::OpenDespatch(handed.despatchNo, true, packer);
    ASSERT_TRUE(opened.ok()) << opened.message.toStdString();
    QList<Despatch::PickLine> lines;
    for (const QString &barcode : barcodes) lines.append({barcode, QString::number(batch)});
    QStringList picks;
    for (const QString &barcode : barcodes) picks << Despatch::MatchScan(lines, barcode);
    EXPECT_EQ(picks, barcodes);
    EXPECT_TRUE(Despatch::QuantityChecks(handed.despatchNo, picks).isEmpty());
    const Outcome picked = Despatch::MarkPicked(handed.despatchNo, false, 0, picks, packer);
    ASSERT_TRUE(picked.ok()) << picked.text.toStdString();
    Despatch::DespatchView view;
    view.despatchNo = handed.despatchNo;
    view.salesOrderNo = order;
    view.customerNo = QStringLiteral("ACC001");
    view.salesPerson = QStringLiteral("ann");
    view.barcodes = barcodes;
    view.statuses = {QStringLiteral("Picked"), QStringLiteral("Picked")};
    seams->inputs << QStringLiteral("DPD 1");
    const Despatch::ActionResult completed = Despatch::Complete(view);
    EXPECT_EQ(completed.next, Despatch::Next::ShowComplete);
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("This Order has been successfully fulfilled.")});
    seams->messages.clear();
    EXPECT_EQ(counts(batch), QStringLiteral("0/0/0"));
    const int invoice = Db::Scalar(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?"), {order}, other).toInt();
    ASSERT_GT(invoice, 0);
    EXPECT_EQ(completed.invoiceNo, invoice);
    EXPECT_EQ(value(QStringLiteral("SELECT Status || '/' || Invoice_No FROM despatch WHERE Despatch_No = ?"), {handed.despatchNo}, other),
              QStringLiteral("Complete/%1").arg(invoice));
    EXPECT_EQ(value(QStringLiteral("SELECT Delivery_Reference FROM invoice WHERE Invoice_No = ?"), {invoice}, other),
              QStringLiteral("DPD 1"));
    EXPECT_EQ(value(QStringLiteral("SELECT Status FROM invoice WHERE Invoice_No = ?"), {invoice}, other), QStringLiteral("Complete"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM released_items WHERE Sales_Order_No = ? AND Status = 'Sold'"), {order}, other),
              QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?"), {order}, other), QStringLiteral("2"));
    EXPECT_EQ(balance(other), QStringLiteral("235.00"));

    // The invoice printed, then marked paid.
    {
        PdfPrinterScope pdf;
        InvoiceFrm *w = Invoicing::OpenInvoiceWindow(invoice, 0);
        ASSERT_NE(w, nullptr);
        seams->printerAnswers << true;
        w->cbtPrint->click();
        ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        QStringList words;
        const PdfText text = ReadPdfText(pdf.path());
        for (int p = 0; p < text.pages(); ++p) words << text.wordsOf(p);
        EXPECT_TRUE(words.contains(QString::number(invoice))) << words.join(' ').toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("235.00"))) << words.join(' ').toStdString();
        Forms::UnloadAllForms();
    }
    EXPECT_EQ(Invoicing::MarkPaid(invoice, Seams::Today()).outcome, Invoicing::PaidOutcome::Recorded);
    EXPECT_EQ(Invoicing::MarkPaid(invoice, Seams::Today(), other).outcome, Invoicing::PaidOutcome::AlreadyPaid);
    EXPECT_EQ(balance(other), QStringLiteral("0.00"));

    // One unit comes back and is credited without carriage, at the other workstation.
    const qint64 ret = Returns::NewReturn(QStringLiteral("ann"), std::nullopt, Seams::Now(), other);
    Returns::SaveHeader(ret, {*Returns::ReturnRow(ret, other), {}},
                        {QStringLiteral("ACC001"), QString(), header().deliveryAddress, QString(), QString(), invoice}, other);
    const Returns::ScanCandidate scan = Returns::CheckScan(ret, barcodes.at(0), invoice, other);
    ASSERT_TRUE(scan.refusal.ok()) << scan.refusal.text.toStdString();
    const Returns::ScanResult scanned = Returns::RecordScan(ret, barcodes.at(0), invoice, 1, QStringLiteral("Screen flickers"), other);
    ASSERT_TRUE(scanned.outcome.ok()) << scanned.outcome.text.toStdString();
    const Returns::CreditResult credit = Returns::CreditReturn(ret, ret, std::nullopt, Seams::Today(), other);
    ASSERT_TRUE(credit.outcome.ok()) << credit.outcome.text.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Gross FROM credits WHERE Credit_No = ?"), {credit.creditNo}, Db::ControlCN()),
              QStringLiteral("117.50"));
    EXPECT_EQ(balance(Db::ControlCN()), QStringLiteral("-117.50"));
    EXPECT_EQ(counts(batch), QStringLiteral("0/0/0"));

    // The documents go to the accounts package once.
    seams->saveFiles << out("transactions.csv");
    ASSERT_TRUE(Openers::Open(QStringLiteral("Export Transactions")));
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(out("transactions.csv")),
              QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '2 ACME LAPTOP\t',200,T1,35\r\n"
                             "SC,ACC001,0020,1,05/01/2006,'%2','Credit: %2',100,T1,17.5\r\n")
                  .arg(invoice)
                  .arg(credit.creditNo));
    for (const auto &[table, key, no] : {std::tuple{"invoice", "Invoice_No", qint64(invoice)},
                                         std::tuple{"sales_order", "Sales_Order_No", order},
                                         std::tuple{"credits", "Credit_No", credit.creditNo}})
        EXPECT_EQ(value(QStringLiteral("SELECT Status FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)), {no}, other),
                  QStringLiteral("Uploaded"))
            << table;
    seams->saveFiles << out("transactions-again.csv");
    AccountsLink::SageExport(other);
    EXPECT_EQ(readFile(out("transactions-again.csv")), QString());
    EXPECT_EQ(balance(other), QStringLiteral("-117.50"));

    // The customer files: everybody, and the one the ledger still lacks.
    seams->saveFiles << out("all.csv") << out("new.csv");
    ASSERT_TRUE(Openers::Open(QStringLiteral("Export All Customers")));
    ASSERT_TRUE(Openers::Open(QStringLiteral("Export New Customers")));
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    const QStringList all = readFile(out("all.csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all.at(0).startsWith(QStringLiteral("A1,SMITH LTD,\"1 Mill Lane\",")));
    EXPECT_TRUE(all.at(1).startsWith(QStringLiteral("ACC001,ACC TRADING,\"1 Quay Road\",")));
    EXPECT_EQ(readFile(out("new.csv")), readFile(out("customers-first.csv")));
}
