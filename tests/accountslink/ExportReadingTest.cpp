// How the transactions export reads the cells of its documents.
#include "accountslink/ExportFixture.h"

using namespace AccountsLink;

// The export reads a cell that repeats the row before's text once; a text that comes
// back after a cell of another kind (a number, a null) is read again, not taken for the
// cell between.
TEST_F(ExportTest, ATextThatComesBackAfterANumberOrANullIsReadAgain)
{
    for (const QVariant &between : {QVariant(20), QVariant()}) {
        SCOPED_TRACE(between.isNull() ? "a null" : "a number");
        const int round = between.isNull() ? 2 : 1;
        // The carriage of each order in turn: a text, the cell between, the same text.
        for (int no = 1; no <= 3; ++no) {
            addOrder(round * 10 + no, "ACC001", "10", "1.75", no == 2 ? between : QVariant(QStringLiteral("3")),
                     QStringLiteral("0"), QVariant());
            addInvoice(round * 10 + no, round * 10 + no, QStringLiteral("2006-01-05"));
        }
        const QString path = out(QStringLiteral("t%1.csv").arg(round));
        seams->saveFiles.enqueue(path);
        SageExport();
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        const QString file = readFile(path);
        EXPECT_EQ(file.count(QStringLiteral(": Carriage Amount,,3,T1,0,,")), 2) << file.toStdString();
        EXPECT_EQ(file.count(QStringLiteral(": Carriage Amount,,20,T1,0,,")), between.isNull() ? 0 : 1) << file.toStdString();
        EXPECT_EQ(file.count(QStringLiteral("Carriage Amount")), between.isNull() ? 2 : 3) << file.toStdString();
        seams->clear();
    }
}
