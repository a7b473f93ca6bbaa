/*
 * Drives the reports window through its own widgets and click handlers against a test database,
 * with the clock, save dialog, message boxes and program starts replaced by recording seams. A
 * test opens the window, picks a table, waits for two timers to rebuild the condition rows and
 * column boxes, then fills them in and presses Run. What Run did is read back from the written
 * file and from the seams. Rows and boxes are rebuilt at different moments, so the waits between
 * steps matter. The viewer path is a global that outlives the window, so the fixture saves and
 * restores it.
 */
#include "browser/SearchTerms.h"
#include "core/ui/Forms.h"
#include "labels/ReportViewer.h"
#include "labels/ui/Report2frm.h"
#include "support/Eventually.h"
#include "support/StockRows.h"
#include "BrowserFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

using namespace OstrevanBas;

namespace {

Report2frm *queryWindow() { return Forms::Find<Report2frm>(QStringLiteral("Report2frm")); }
// Delivers pending deleteLater() calls. Without this a closed window could still be found by
// queryWindow(), because sendPostedEvents has to be asked for deferred deletes by type.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class QueryWindowTest : public BrowserWindowTest {
protected:
    void SetUp() override
    {
        BrowserWindowTest::SetUp();
        m_viewer = ReportViewer;
        // Has to exist before the window opens: opening loads the viewer path from here into
        // ReportViewer, without the line ending.
        QFile ini(ReportsIniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("/opt/viewer/bin/sheet\r\n");
    }
    void TearDown() override
    {
        BrowserWindowTest::TearDown();
        // Restored last, so nothing the base teardown does can alter the value the next test
        // starts with.
        ReportViewer = m_viewer;
    }
    // Opens the window from "Reports" and chooses the table, boxes and rows built.
    Report2frm *open(const QString &table)
    {
        EXPECT_TRUE(Openers::Open(QStringLiteral("Reports")));
        Report2frm *w = queryWindow();
        choose(w, table);
        EXPECT_TRUE(settled(w));
        return w;
    }
    // Both of the window's timers have run.
    static bool settled(Report2frm *w)
    {
        return EventuallyRunningEvents([w] { return !w->tmrRemove.isActive() && !w->tmrClick.isActive(); });
    }
    void choose(Report2frm *w, const QString &table)
    {
        // findText gives -1 for a table that is not listed, which leaves the box with no selection
        // instead of failing here. The click handler is then called directly, as a user's choice
        // would do.
        w->cboTables->setCurrentIndex(w->cboTables->findText(table));
        w->cboTables_Click();
    }
    void row(Report2frm *w, int i, const QString &column, const QString &op, const QString &value)
    {
        w->rows()[i].field->setCurrentText(column);
        w->rows()[i].op->setCurrentText(op);
        w->rows()[i].value->setText(value);
    }
    void tick(Report2frm *w, const QStringList &captions)
    {
        // Sets the whole selection: a box whose caption is not in the list is unticked, so ticks
        // from an earlier call do not linger.
        for (QCheckBox *box : w->fields()) box->setChecked(captions.contains(box->text()));
    }
    QString target(const char *name) const { return QDir(dataFolder()).filePath(QString::fromLatin1(name)); }
    static QByteArray read(const QString &path)
    {
        // A file that cannot be opened reads as empty, so a missing report shows up as a failed
        // comparison of its contents.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    // The global viewer path as it was before the test.
    QString m_viewer;
};

} // namespace

TEST_F(QueryWindowTest, ReportsOpensTheWindowAndRunWritesTheFileAndStartsTheViewer)
{
    // Two orders fall on 12 May, one with a time of day and one without, and a third on 13 May.
    // The condition Order_Date = 12/05/2004 must find the first two, so the time is ignored and
    // the day is read before the month.
    Db::Exec("INSERT INTO sales_order (Order_Date, Delivery_Address, Card_Details) VALUES (?, ?, ?)",
             {"2004-05-12 16:20:00", " Bay 3 / 4 ", "1234"});
    Db::Exec("INSERT INTO sales_order (Order_Date, Delivery_Address) VALUES (?, ?)", {"2004-05-12", QVariant()});
    Db::Exec("INSERT INTO sales_order (Order_Date, Delivery_Address) VALUES (?, ?)", {"2004-05-13", "x"});
    // The suggested file name is built from this clock: 12 May 2004 at 14:35 gives 120504_14_35,
    // with the seconds dropped.
    seams->clock = QDateTime(QDate(2004, 5, 12), QTime(14, 35, 10));

    Report2frm *w = open("sales_order");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Reports - Direct Database Query"));
    EXPECT_EQ(qobject_cast<QMdiSubWindow *>(w->parentWidget())->pos(), QPoint(0, 0));
    EXPECT_EQ(ReportViewer, QStringLiteral("/opt/viewer/bin/sheet"));
    QStringList captions;
    for (QCheckBox *box : w->fields()) captions << box->text();
    // Card columns are kept out of the report boxes, and the security code is kept out of the
    // condition columns as well.
    EXPECT_FALSE(captions.contains("Card_Details"));
    EXPECT_FALSE(w->rows()[0].field->findText("Security_Code") >= 0);
    EXPECT_EQ(w->rows()[0].field->findText("Order_Date") >= 0, true);

    const QString file = target("orders.csv");
    // Queues the answer to the next save dialog. With nothing queued the dialog counts as
    // cancelled.
    seams->saveFiles.enqueue(file);
    tick(w, {captions.at(1), captions.at(3)});
    row(w, 0, "Order_Date", "=", "12/05/2004");
    w->cbtGenerate_Click();
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_EQ(seams->fileDialogs[0].fileName, QStringLiteral("Report_sales_order_120504_14_35.csv"));
    const QByteArray bytes = read(file);
    const QList<QByteArray> lines = bytes.split('\n');
    // A header and two orders, each ended by a line break, split into four pieces, the last one
    // empty. The split is on the line feed alone, so the carriage return stays at the end of each
    // line.
    ASSERT_EQ(lines.size(), 4) << bytes.toStdString();
    EXPECT_EQ(lines[0], "\"" + captions.at(1).toLatin1() + "\",\"" + captions.at(3).toLatin1() + "\"\r");
    // Two quoted values have exactly one separator between them, which shows that no unticked
    // column slipped in.
    for (int i = 1; i < 3; ++i) EXPECT_EQ(lines[i].count("\",\""), 1) << lines[i].toStdString();
    EXPECT_EQ(lines[3], QByteArray());
    ASSERT_EQ(seams->started.size(), 1);
    EXPECT_EQ(seams->started[0].program, QStringLiteral("/opt/viewer/bin/sheet"));
    EXPECT_EQ(seams->started[0].arguments, QStringList{file});
    // The window keeps its rows and ticks.
    EXPECT_TRUE(queryWindow());
    EXPECT_EQ(w->rows()[0].value->text(), QStringLiteral("12/05/2004"));
    EXPECT_TRUE(w->fields().at(1)->isChecked());

    // The delivery address and a Null, as written.
    tick(w, {"Delivery_Address"});
    seams->saveFiles.enqueue(file);
    w->cbtGenerate_Click();
    // The condition on the date still applies, so the order of 13 May is absent. The address loses
    // its outer spaces and its slash, which leaves two spaces between 3 and 4, and the second run
    // replaces the file instead of adding to it.
    EXPECT_EQ(read(file), QByteArray("\"Delivery_Address\"\r\n\"Bay 3  4\"\r\n\"(empty)\"\r\n"));
}

TEST_F(QueryWindowTest, RowsAndBoxesFollowTheTableThroughTheTimers)
{
    EXPECT_TRUE(Openers::Open(QStringLiteral("Reports")));
    Report2frm *w = queryWindow();
    // Not followed by settled(), because the state before the timers run is what is checked next:
    // one condition row is there at once, the boxes are not.
    choose(w, "stock_items");
    ASSERT_EQ(w->rows().size(), 1);
    EXPECT_TRUE(w->fields().isEmpty());
    const QStringList ops{"LIKE", "=", "<", ">", "<>"};
    QStringList listed;
    for (int i = 0; i < w->rows()[0].op->count(); ++i) listed << w->rows()[0].op->itemText(i);
    EXPECT_EQ(listed, ops);
    // The column list begins with Allocated while the boxes begin with id, so a position in one
    // cannot be used in the other.
    EXPECT_EQ(w->rows()[0].field->itemText(0), QStringLiteral("Allocated"));
    ASSERT_TRUE(EventuallyRunningEvents([w] { return !w->fields().isEmpty(); }));
    EXPECT_EQ(w->fields().first()->text(), QStringLiteral("id"));
    EXPECT_FALSE(w->fields().first()->isChecked());

    // A row that is still blank blocks adding another, so the count stays at one until the row is
    // filled in.
    w->lblMore_Click();
    EXPECT_EQ(w->rows().size(), 1);
    row(w, 0, "Grade", "=", "A");
    w->lblMore_Click();
    row(w, 1, "Grade", "=", "B");
    w->lblMore_Click();
    ASSERT_EQ(w->rows().size(), 3);
    EXPECT_FALSE(w->lblLess->isHidden());
    w->lblLess_Click();
    EXPECT_EQ(w->rows().size(), 2);
    w->lblMore_Click();
    row(w, 2, "Grade", "=", "C");

    // Choosing another table does not drop the extra rows at once: all three are still there after
    // the click, and a timer takes them down to a single blank one.
    choose(w, "contacts");
    EXPECT_EQ(w->rows().size(), 3);
    ASSERT_TRUE(EventuallyRunningEvents([w] { return w->rows().size() == 1; }));
    EXPECT_TRUE(w->rows()[0].field->currentText().isEmpty());
    EXPECT_TRUE(w->lblLess->isHidden());
    // Waits for the caption of the new table's first column, since a test for any boxes at all
    // could be met by those of stock_items.
    ASSERT_TRUE(EventuallyRunningEvents([w] { return !w->fields().isEmpty() && w->fields().first()->text() == QLatin1String("IDREF"); }));

    // The same table again clears the rows' columns and keeps the ticks; Run is refused.
    w->fields().first()->setChecked(true);
    row(w, 0, "Town", "=", "Leeds");
    choose(w, "contacts");
    EXPECT_TRUE(w->rows()[0].field->currentText().isEmpty());
    EXPECT_EQ(w->rows()[0].op->currentText(), QStringLiteral("="));
    EXPECT_TRUE(w->fields().first()->isChecked());
    // The row has an operator and a value but no column any more, so Run stops before it asks for
    // a file.
    w->cbtGenerate_Click();
    EXPECT_EQ(seams->messageTexts(), QStringList{SearchTerms::IncompleteRowRefusal});
    EXPECT_TRUE(seams->fileDialogs.isEmpty());
}

TEST_F(QueryWindowTest, RunEndsBeforeTheDialogOrQuietlyAndNeverHoldsTheDatabase)
{
    StockRows::AddUnit("stock_items", 1, "B1", "S1");
    Report2frm *w = open("stock_items");
    tick(w, {"Barcode_No"});

    row(w, 0, "Serial_No", "LIKE", "");
    w->cbtGenerate_Click();
    EXPECT_EQ(seams->messageTexts(), QStringList{SearchTerms::EmptyConditionWarning});
    seams->clear();
    // The star is turned into the database wildcard in the box itself. Z% does not match the
    // serial number S1, so Run reports no records and shows no dialog.
    row(w, 0, "Serial_No", "LIKE", "Z*");
    w->cbtGenerate_Click();
    EXPECT_EQ(w->rows()[0].value->text(), QStringLiteral("Z%"));
    EXPECT_EQ(seams->messageTexts(), QStringList{"No Records were found matching your Criteria"});
    EXPECT_TRUE(seams->fileDialogs.isEmpty());

    // Cancel: no file, no viewer, no message.
    seams->clear();
    row(w, 0, "Serial_No", "LIKE", "S*");
    w->cbtGenerate_Click();
    EXPECT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(seams->started.isEmpty());

    // While the dialog is up another workstation can write.
    QSqlDatabase other = secondWorkstation();
    bool wrote = false;
    // Runs while the save dialog is showing. The update through the second connection must change
    // one row, which it could not do if the window still held the database locked.
    seams->onSaveFile = [&](const Seams::FileChoice &) {
        wrote = Db::ExecCount("UPDATE stock_items SET Grade = 'B' WHERE Barcode_No = 'B1'", {}, other) == 1;
    };
    const QString file = target("units.csv");
    seams->saveFiles.enqueue(file);
    // Clears what was recorded but not the queued file name, which the next Run still uses.
    seams->clear();
    // With no viewer set, the file is still written, nothing is started and the single message
    // names the file.
    ReportViewer.clear();
    w->cbtGenerate_Click();
    // The hook refers to local variables of this test, so it is removed before later runs could
    // call it.
    seams->onSaveFile = nullptr;
    EXPECT_TRUE(wrote);
    EXPECT_EQ(read(file), QByteArray("\"Barcode_No\"\r\n\"B1\"\r\n"));
    EXPECT_TRUE(seams->started.isEmpty());
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().contains(file));

    // A viewer that cannot start is reported; the window stays with its rows.
    ReportViewer = QStringLiteral("/no/such/viewer");
    seams->startSucceeds = false;
    seams->saveFiles.enqueue(file);
    seams->clear();
    w->cbtGenerate_Click();
    ASSERT_EQ(seams->messages.size(), 1);
    // The step is the last one reached: the last value written.
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Error in Report2frm.cbtGenerate : 3 chkfield 2 : 0 : Barcode_No :  : "
                                                   "5 : The report viewer could not be started: /no/such/viewer"));
    EXPECT_TRUE(queryWindow());
    EXPECT_EQ(w->rows().size(), 1);

    w->cmdClose_Click();
    // The window is only found to be gone once its deferred delete has been delivered.
    settle();
    EXPECT_FALSE(queryWindow());
}

TEST_F(QueryWindowTest, AColumnListThatCannotBeReadIsReportedOnceAndTheRowsKeepWhatTheyHad)
{
    Report2frm *w = open("stock_items");
    row(w, 0, "Grade", "=", "A");
    // Without the connection every reading of the columns fails.
    Db::CloseConnection(QString::fromLatin1(Db::ControlName));
    // The same table is chosen again. When the columns can be read this clears the row's column,
    // but here the failed reading must leave Grade in place.
    choose(w, "stock_items");
    // Both timers have to finish before messages are counted, or a second report raised by one of
    // them would be missed.
    EXPECT_TRUE(settled(w));
    // Reopened before the assertions, so that a failing one, which leaves the test early, does not
    // leave the connection closed.
    Db::OpenConnection(QString::fromLatin1(Db::ControlName));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in Report2frm.RefreshControls : ")))
        << seams->lastMessage().toStdString();
    EXPECT_TRUE(queryWindow());
    EXPECT_EQ(w->rows()[0].field->currentText(), QStringLiteral("Grade"));
    EXPECT_EQ(w->rows()[0].value->text(), QStringLiteral("A"));
}
