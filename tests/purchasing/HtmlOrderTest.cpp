#include "purchasing/PurchaseOrderHtml.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Purchasing;

namespace {

QString goldenPath(const char *name)
{
    return QStringLiteral(OSTREVAN_TEST_FILES "/golden/") + QString::fromLatin1(name);
}

HtmlOrder order1234()
{
    HtmlOrder o;
    o.logoPath = QStringLiteral("/data/image/logo.dat");
    o.companyName = QStringLiteral("Ostrevan Trading");
    o.telPart = QStringLiteral("TEL: 01904 100");
    o.vatNumber = QStringLiteral("GB 123");
    o.firstPartyName = QStringLiteral("Acme Supplies");
    o.firstPartyAddress = {QStringLiteral("1 High St"), QString(), QStringLiteral("Leeds"), QStringLiteral("W Yorks"),
                           QStringLiteral("UK"), QStringLiteral("LS1 1AA")};
    o.secondPartyLine = QStringLiteral("STORES1");
    o.secondPartyAddress = CompanyAddressParts(QStringLiteral("Unit 5"), {QVariant(), QStringLiteral("York"), QVariant(),
                                                                          QVariant(), QStringLiteral("YO1 1AA")});
    o.number = QStringLiteral("1234");
    o.date = QStringLiteral("14/12/2026");
    o.lines = {{QStringLiteral("2"), QStringLiteral("Acme"), QStringLiteral("X100"), QStringLiteral("8GB"),
                QStringLiteral("12.5"), QStringLiteral("25")}};
    o.net = QStringLiteral("25.00");
    o.carriage = QStringLiteral("0.00");
    o.surcharge = QStringLiteral("0.00");
    o.vatTotal = QStringLiteral("4.38");
    o.gross = QStringLiteral("29.38");
    o.vatRate = QStringLiteral("17.5");
    return o;
}

} // namespace

TEST(HtmlPurchaseOrder, WholeDocumentByteForByte)
{
    QFile golden(goldenPath("purchase_order_1234.html"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QByteArray bytes = HtmlDocumentBytes(order1234());
    EXPECT_EQ(bytes, golden.readAll());
    EXPECT_TRUE(bytes.contains("<TD width='5%'><FONT size=2>2</FONT></TD><TD width='56%'><FONT size=2>"
                               "Acme&nbsp;X100&nbsp;8GB</FONT></TD><TD width='11%'><FONT size=2>\xA3" "12.5</FONT>"));
    EXPECT_FALSE(bytes.contains("charset"));
}

TEST(HtmlPurchaseOrder, ValuesEscapedAddressesJoinedAndDirectVariant)
{
    HtmlOrder o = order1234();
    o.companyName = QStringLiteral("O'Neil & <Sons>");
    o.logoPath = QStringLiteral("C:\\a'b.dat");
    o.lines[0].specification = QStringLiteral("8GB <b>fast</b> \u2122");
    const QString doc = HtmlDocument(o);
    EXPECT_TRUE(doc.contains(QStringLiteral("O&#39;Neil &amp; &lt;Sons&gt;")));
    EXPECT_TRUE(doc.contains(QStringLiteral("src='C:\\a&#39;b.dat'")));
    EXPECT_TRUE(doc.contains(QStringLiteral("8GB &lt;b&gt;fast&lt;/b&gt;")));
    EXPECT_TRUE(HtmlDocumentBytes(o).contains("\x99")); // the trade mark is a Windows-1252 byte
    // A supplier row with every part empty: five <br> in a row.
    o.firstPartyAddress = QStringList(6, QString());
    EXPECT_TRUE(HtmlDocument(o).contains(QStringLiteral("<B><br><br><br><br><br></B>")));
    // A company address without Street_1 starts with <br>; a set empty part keeps its line.
    EXPECT_EQ(CompanyAddressParts(QVariant(), {QStringLiteral(""), QStringLiteral("York"), QVariant()}).join(QStringLiteral("<br>")),
              QStringLiteral("<br><br>York"));

    o.direct = true;
    o.number = QStringLiteral("77");
    o.useDeliveryAddress = true;
    o.deliveryAddress = QStringLiteral("1 Main St\r\nYork");
    const QString direct = HtmlDocument(o);
    EXPECT_TRUE(direct.contains(QStringLiteral("Invoice to:")));
    EXPECT_TRUE(direct.contains(QStringLiteral("Delivery to: ")));
    EXPECT_TRUE(direct.contains(QStringLiteral("<B>Invoice No :</B></FONT><FONT size=2>77")));
    EXPECT_TRUE(direct.contains(QStringLiteral("1 Main St<BR>\nYork<BR></B>")));
    o.vatRate = QStringLiteral("20");
    EXPECT_TRUE(HtmlDocument(o).contains(QStringLiteral("<B>VAT @ 20% </B>")));

    const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 59));
    EXPECT_EQ(HtmlFileName(false, QStringLiteral("1234"), when), QStringLiteral("Purchase_1234_141226_09_05.html"));
    EXPECT_EQ(HtmlFileName(true, QStringLiteral("77"), when), QStringLiteral("Invoice_77_141226_09_05.html"));
}
