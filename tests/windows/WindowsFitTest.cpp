// Every window of the program, opened as a user would open it, shows each caption,
// button text and tab whole at the default font.
#include "FitCheck.h"

#include "app/ProgramOpeners.h"
#include "contacts/ui/contactDetailsFrm.h"
#include "core/Lookups.h"
#include "data/Schema.h"
#include "despatch/ui/DespatchItemsFrm.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "labels/ui/Report2frm.h"
#include "purchasing/ui/BookInFrm.h"
#include "purchasing/ui/POrderFrm.h"
#include "returns/ui/ReturnDetailsFrm.h"
#include "sales/ui/SalesOrderFrm.h"
#include "stock/ui/StockItemListFrm.h"
#include "core/OstrevanBas.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/Shell.h"
#include "core/ui/Openers.h"
#include "core/ui/frmProgress.h"
#include "data/Database.h"
#include "reports/Document.h"
#include "reports/ui/ReportPreview.h"
#include "returns/ui/ReturnDetailsFrm.h"
#include "returns/ui/creditsFrm.h"
#include "returns/ui/retItemFrm.h"
#include "support/MainWindowFixture.h"
#include "support/PdfReading.h"
#include "support/ScopedHook.h"
#include "support/TestRows.h"
#include "support/WindowTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QTimer>
#include <QToolBar>
#include <map>
#include <set>

namespace {

class WindowsFit : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        RegisterProgramOpeners();
        OstrevanBas::UserRights = 8191;
        Shell::Current()->SignedInUserChanged();
        main->showNormal();
        Rows();
    }

    // A row or two in every list the road fills, so that the grids show their headers.
    void Rows()
    {
        const TestRows::UnitFixture fixture;
        for (const char *sql : {
                 "INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Last_Payment, Balance) VALUES "
                 "('ACC001CUSTOMER', 'ACC001', 'Acme Co', 'Customer', '2026-12-22 00:00:00', '12.50'), "
                 "('SUP001SUPPLIER', 'SUP001', 'Parts Ltd', 'Supplier', NULL, '0'), "
                 "('PRO001PROSPECT', 'PRO001', 'Maybe plc', 'Prospect', NULL, '0')",
                 "INSERT INTO stock_batch (Batch_Code, Status, Category, Manufacturer, Model_Name, Model_Specification, "
                 "Quantity_available, Allocated, Faulty, Multi_Item, Direct, Sales_Price, Cost_Price) VALUES "
                 "(1, 'Complete', 'PC', 'ACME', 'X1', 'SPEC', 1, 0, 0, 'FALSE', 'FALSE', '10', '5')",
                 "INSERT INTO stock_items (Batch_Code, Barcode_No, Serial_No, Category, Manufacturer, Model_Name, Status, "
                 "Location, Grade, Condition, Cosmetic_Damage, Allocated, Multi_Item, Direct, Quantity, Unit_Price, Sales_Price) "
                 "VALUES (1, '1-1', 'S1', 'PC', 'ACME', 'X1', 'In Stock', 'A1', 'A', 'New', 'FALSE', 'FALSE', 'FALSE', "
                 "'FALSE', 1, '5', '10')",
                 "INSERT INTO purchase_order (PO_Date, Delivery_Date, Supplier_No, Status) VALUES "
                 "('2026-12-20 10:00:00', '2026-12-22 00:00:00', 'SUP001', 'Pending')",
                 "INSERT INTO sales_order (Order_Date, Time, Sales_Person, Customer_No, Gross, Status) VALUES "
                 "('2026-12-22 00:00:00', '10:00:00', 'ann', 'ACC001', '11.75', 'Pending')",
                 "INSERT INTO invoice (Sales_Order_No, Status, Invoice_Date, Customer_No) VALUES "
                 "(1, 'Complete', '2026-12-22 00:00:00', 'ACC001')",
                 "INSERT INTO despatch (Sales_Order_No, Status, Despatch_Date, Customer_No) VALUES "
                 "(1, 'Pending', '2026-12-22 00:00:00', 'ACC001')",
                 "INSERT INTO return_s (RMA_No, Return_Date, Engineer, Status, Customer_No) VALUES "
                 "(1, '2026-12-22 00:00:00', 'ann', 'Pending', 'ACC001')",
                 "INSERT INTO credits (Return_No, RMA_No, Status, Credit_Date, Customer_No) VALUES "
                 "(1, 1, 'Pending', '2026-12-22 00:00:00', 'ACC001')",
                 "INSERT INTO categories (Category) VALUES ('PC')"})
            Db::Exec(QString::fromLatin1(sql));
        OstrevanBas::GetStock();
    }

    // Runs `open`; a modal window it shows is checked and closed so that it returns.
    void RunAndCheck(const QString &what, const std::function<void()> &open)
    {
        QTimer modalWatch;
        modalWatch.setInterval(20);
        QObject::connect(&modalWatch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal) return;
            collect(what, UnfitTextsOnEveryPage(modal));
            if (auto *d = qobject_cast<QDialog *>(modal)) d->reject();
            else modal->close();
        });
        modalWatch.start();
        try {
            open();
        } catch (const std::exception &e) {
            // Named below as not checked, with what stopped it.
            notChecked[what.section(QLatin1Char(' '), 1)] = QString::fromUtf8(e.what());
        }
        modalWatch.stop();
        // Every window on screen, loaded by name or not (previews are shown without a load).
        QList<QWidget *> shown;
        for (QMdiSubWindow *sub : Forms::MdiArea()->subWindowList())
            if (sub->widget()) shown << sub->widget();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != main && !shown.contains(w)) shown << w;
        for (QWidget *w : shown) {
            if (!w->isVisible()) continue;
            collect(what, UnfitTextsOnEveryPage(w));
            collect(what, UnfitGrids(w));
            collect(what, UnfitBoxes(w));
            collect(what, OutsideTheChildArea(w));
            collect(what, NotAtItsOwnSize(w));
            collect(what, TypesTabs(w));
            collect(what, HiddenColumnsShowOnceResized(w));
            checked.insert(QString::fromLatin1(w->metaObject()->className()));
        }
        Forms::UnloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A child window that reaches past the main window's child area.
    QStringList OutsideTheChildArea(QWidget *w)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (!sub || !sub->mdiArea()) return {};
        const QRect area = sub->mdiArea()->viewport()->rect();
        if (area.contains(sub->geometry())) return {};
        return {QStringLiteral("%1: window at %2,%3 %4x%5 outside the child area %6x%7")
                    .arg(QString::fromLatin1(w->metaObject()->className()))
                    .arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())
                    .arg(area.width()).arg(area.height())};
    }

    // A box of several lines in which Tab types a tab instead of moving on.
    QStringList TypesTabs(QWidget *w)
    {
        QStringList out;
        for (QPlainTextEdit *e : w->findChildren<QPlainTextEdit *>())
            if (!e->tabChangesFocus()) out << QStringLiteral("%1: %2 types a tab").arg(QString::fromLatin1(w->metaObject()->className()), e->objectName());
        for (QTextEdit *e : w->findChildren<QTextEdit *>())
            if (!e->tabChangesFocus()) out << QStringLiteral("%1: %2 types a tab").arg(QString::fromLatin1(w->metaObject()->className()), e->objectName());
        return out;
    }

    // A sizable child maximised and then restored: a grid column hidden (of no width) as
    // it opened that shows on the way.
    QStringList HiddenColumnsShowOnceResized(QWidget *w)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (!sub || !sub->mdiArea() || !(sub->windowFlags() & Qt::WindowMaximizeButtonHint) || w->minimumSize() == w->maximumSize())
            return {};
        auto hidden = [w] {
            QStringList out;
            for (QTableView *g : w->findChildren<QTableView *>())
                for (int c = 0; g->model() && c < g->model()->columnCount(); ++c)
                    if (g->isColumnHidden(c) || g->columnWidth(c) < 2)
                        out << g->objectName() + QLatin1Char(' ') + g->model()->headerData(c, Qt::Horizontal).toString();
            return out;
        };
        const QStringList before = hidden();
        const bool maximised = sub->isMaximized();
        QStringList out;
        for (const bool maximise : {true, false}) {
            if (maximise) sub->showMaximized();
            else sub->showNormal();
            QCoreApplication::sendPostedEvents();
            const QStringList now = hidden();
            for (const QString &column : before)
                if (!now.contains(column))
                    out << QStringLiteral("%1: hidden column %2 shows once %3")
                               .arg(QString::fromLatin1(w->metaObject()->className()), column,
                                    maximise ? QStringLiteral("maximised") : QStringLiteral("maximised and restored"));
        }
        if (maximised) sub->showMaximized();
        return out;
    }

    // A child window squeezed below what its layout needs, or a fixed-size one stretched.
    QStringList NotAtItsOwnSize(QWidget *w)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (!sub || !sub->mdiArea()) return {};
        const bool fixed = w->minimumSize() == w->maximumSize();
        const QSize need = fixed ? w->minimumSize()
                                 : w->minimumSizeHint().expandedTo(w->minimumSize()).boundedTo(sub->mdiArea()->viewport()->size());
        if (!sub->contentsRect().contains(w->geometry()))
            return {QStringLiteral("%1: %2x%3 reaches past its frame's %4x%5")
                        .arg(QString::fromLatin1(w->metaObject()->className()))
                        .arg(w->width()).arg(w->height())
                        .arg(sub->contentsRect().width()).arg(sub->contentsRect().height())};
        if (w->width() >= need.width() && w->height() >= need.height() && !(fixed && sub->isMaximized())) return {};
        return {QStringLiteral("%1: shown %2x%3%4, needs %5x%6")
                    .arg(QString::fromLatin1(w->metaObject()->className()))
                    .arg(w->width()).arg(w->height())
                    .arg(sub->isMaximized() ? QStringLiteral(" maximised") : QString())
                    .arg(need.width()).arg(need.height())};
    }

    void OpenWindowsOnStoredRows(const std::function<QStringList(QWidget *)> &check);

    void collect(const QString &what, const QStringList &unfit)
    {
        for (const QString &u : unfit) {
            const QString line = what + QStringLiteral(" -> ") + u;
            if (!failures.contains(line)) failures << line;
        }
    }

    SignInEndsProgramHook signInEnd;
    std::set<QString> checked;
    QStringList failures;
    std::map<QString, QString> notChecked; // what could not be built here, and why
    ScopedHook<std::function<void(QMenu *, const QPoint &)>> noPopups{Openers::PopupMenu, [](QMenu *, const QPoint &) {}};
};

} // namespace

TEST_F(WindowsFit, EveryWindowShowsItsTextsWhole)
{
    // The desktops the program is used on (the test screen is smaller).
    for (const QSize desktop : {QSize(1280, 800), QSize(1920, 1080)}) {
        main->resize(desktop);
        const QString at = QStringLiteral("%1x%2 ").arg(desktop.width()).arg(desktop.height());
        checked.clear();
        collect(at + QStringLiteral("main window"), UnfitTexts(main));
        for (const QString &word : Openers::Words()) {
            if (!Openers::Find(word)) continue;
            RunAndCheck(at + word, [&] { Openers::Open(word); });
        }
        RunAndCheck(at + QStringLiteral("report preview"), [] {
            Reports::Document d;
            d.title = QStringLiteral("Sample");
            d.pageSize = QSizeF(11906, 16838);
            d.pages.append(Reports::Page{});
            ReportPreview::Show(d);
        });
        // Windows reached from other windows, made as their load makes them.
        for (const Forms::WindowClass &c : Forms::Classes()) {
            const QString name = QString::fromLatin1(c.name);
            if (checked.count(name)) continue;
            RunAndCheck(at + name, [&] {
                QWidget *w = c.make();
                w->setObjectName(name);
                Forms::Register(w);
                Forms::ShowChild(w);
            });
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " texts do not show whole:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
    // Windows the test desktop cannot build, each for a reason of its own; any other
    // window that fails to open fails the test.
    const std::map<QString, QString> expected = {
        {QStringLiteral("Select Customers to Export"), QStringLiteral("reads the accounts package's ODBC source, which this test sets up none of")}};
    QStringList unexpected;
    for (const auto &[what, why] : notChecked)
        if (!expected.count(what)) unexpected << what + QStringLiteral(": ") + why;
    EXPECT_TRUE(unexpected.isEmpty()) << "windows that could not be built:\n" << unexpected.join(QLatin1Char('\n')).toStdString();
    for (const auto &[what, why] : expected)
        EXPECT_TRUE(notChecked.count(what)) << what.toStdString() << " now opens: check it and take it off the list (" << why.toStdString() << ")";
}

// The query window opened on each table stays within the main window's area, and the
// table's last field can be scrolled to and ticked there.
TEST_F(WindowsFit, TheQueryWindowReachesTheLastFieldOfEachTable)
{
    for (const QSize desktop : {QSize(1280, 800), QSize(1920, 1080)}) {
        main->resize(desktop);
        ASSERT_TRUE(Openers::Open(QStringLiteral("Reports")));
        auto *w = Forms::Find<Report2frm>(QStringLiteral("Report2frm"));
        ASSERT_NE(w, nullptr);
        QWidget *area = Forms::MdiArea()->viewport();
        for (int t = 0; t < w->cboTables->count(); ++t) {
            const QString what = QStringLiteral("%1x%2 %3").arg(desktop.width()).arg(desktop.height()).arg(w->cboTables->itemText(t));
            w->cboTables->setCurrentIndex(t);
            w->cboTables_Click();
            // The table's boxes, as the window's half-second timer builds them.
            if (w->tmrClick.isActive()) w->tmrClick_Timer();
            ASSERT_FALSE(w->fields().isEmpty()) << what.toStdString();
            QCoreApplication::sendPostedEvents();
            collect(what, OutsideTheChildArea(w));
            collect(what, NotAtItsOwnSize(w));
            for (QScrollBar *bar : w->fraFields->findChildren<QScrollBar *>())
                if (bar->orientation() == Qt::Vertical && bar->isVisibleTo(w)) bar->setValue(bar->maximum());
            QCoreApplication::sendPostedEvents();
            // Its tick box, at the box's left.
            QCheckBox *last = w->fields().last();
            const QPoint tick(last->height() / 2, last->height() / 2);
            if (area->childAt(last->mapTo(area, tick)) != last) {
                collect(what, {QStringLiteral("%1 cannot be reached: at %2,%3 in an area %4x%5")
                                   .arg(last->text()).arg(last->mapTo(area, tick).x()).arg(last->mapTo(area, tick).y())
                                   .arg(area->width()).arg(area->height())});
                continue;
            }
            QTest::mouseClick(last, Qt::LeftButton, {}, tick);
            if (!last->isChecked()) collect(what, {QStringLiteral("%1 cannot be ticked").arg(last->text())});
        }
        // Many conditions scroll the same way: the window stays, "More..." can be reached.
        for (int i = 0; i < 25; ++i) {
            w->rows().last().field->setCurrentIndex(0);
            w->rows().last().op->setCurrentIndex(0);
            w->lblMore_Click();
        }
        QCoreApplication::sendPostedEvents();
        const QString what = QStringLiteral("%1x%2 %3 conditions").arg(desktop.width()).arg(desktop.height()).arg(w->rows().size());
        collect(what, OutsideTheChildArea(w));
        for (QScrollBar *bar : w->fraCondition->findChildren<QScrollBar *>())
            if (bar->orientation() == Qt::Vertical && bar->isVisibleTo(w)) bar->setValue(bar->maximum());
        QCoreApplication::sendPostedEvents();
        if (area->childAt(w->lblMore->mapTo(area, w->lblMore->rect().center())) != w->lblMore)
            collect(what, {QStringLiteral("More... cannot be reached")});
        Forms::UnloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(ProgramOpenerList, TheSharedListFillsEveryWordOfTheMainWindow)
{
    RegisterProgramOpeners();
    QStringList empty;
    for (const QString &word : Openers::Words())
        if (!Openers::Find(word)) empty << word;
    EXPECT_TRUE(empty.isEmpty()) << empty.join(QStringLiteral(", ")).toStdString();
}

TEST_F(WindowsFit, ChildWindowsOpenAtTheirOwnSize)
{
    main->resize(1280, 800);
    QMdiArea *area = Forms::MdiArea();
    auto inner = [](QMdiSubWindow *sub) { return sub->contentsRect().size(); };
    auto form = [](QSize fixed, QSize given) {
        auto *w = new QWidget;
        (new QVBoxLayout(w))->addWidget(new QTableWidget(3, 3));
        if (fixed.isValid()) w->setFixedSize(fixed);
        if (given.isValid()) w->resize(given);
        return w;
    };

    // A fixed-size window hidden before it is shown (as windows reset for a new opening are).
    QWidget *hidden = form(QSize(500, 300), {});
    hidden->hide();
    EXPECT_EQ(inner(Forms::ShowChild(hidden)), QSize(500, 300));
    // A laid-out window opens at the size it gave itself, not shrunk to its layout's hint.
    EXPECT_EQ(inner(Forms::ShowChild(form({}, QSize(780, 400)))), QSize(780, 400));

    // Where the others are maximised, a window of its own size (fixed, or framed without a
    // maximise box) opens at that size in the middle of the area.
    for (QWidget *small : {form(QSize(400, 250), {}), form({}, QSize(420, 260))}) {
        Forms::ShowChild(form({}, QSize(300, 200)))->showMaximized();
        QMdiSubWindow *sub = small->minimumSize() == small->maximumSize() ? Forms::ShowChild(small)
                                                                          : ShowFixedChild(small, true);
        EXPECT_FALSE(sub->isMaximized());
        EXPECT_EQ(inner(sub), small->size());
        EXPECT_LE((sub->geometry().center() - area->viewport()->rect().center()).manhattanLength(), 2);
    }
}

namespace {

const QString LongText = QStringLiteral("WWW MMMMM 88888");

// A value of the longest form the program stores in a column: account numbers of their
// eight characters, dates with their time, amounts in the millions, numbers of six
// digits; other texts, which the database keeps at any length and boxes scroll, of
// fifteen characters (a long name or address line).
QVariant LongestValue(const QString &table, const QString &column, const QString &type)
{
    static const QStringList accounts = {QStringLiteral("Account_No"), QStringLiteral("Customer_No"), QStringLiteral("Supplier_No")};
    if (type.contains(QLatin1String("INT"), Qt::CaseInsensitive)) return 888888;
    if (Db::IsMoneyColumn(table, column)) return QStringLiteral("-8888888.88");
    if (column.endsWith(QLatin1String("_Date"), Qt::CaseInsensitive) || column == QLatin1String("Last_Payment"))
        return QStringLiteral("2026-12-28 20:16:12");
    if (accounts.contains(column, Qt::CaseInsensitive)) return QStringLiteral("WMW888WM");
    return LongText;
}

// The same but for the texts of no fixed form, which get four long names end to end:
// more than any box shows.
QVariant OverlongValue(const QString &table, const QString &column, const QString &type)
{
    const QVariant v = LongestValue(table, column, type);
    return v == QVariant(LongText) ? QVariant(QStringList(4, LongText).join(QLatin1Char(' '))) : v;
}

using ValueOf = QVariant (*)(const QString &table, const QString &column, const QString &type);

// Inserts a row whose every column holds the value given for it, else the one valueOf gives.
void StoreRow(const QString &table, const QVariantMap &given, ValueOf valueOf)
{
    QSqlQuery info = Db::Exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QStringList cols;
    QVariantList vals;
    while (info.next()) {
        const QString col = info.value(1).toString();
        if (info.value(5).toInt() > 0 && !given.contains(col)) continue; // the counter numbers itself
        cols << col;
        vals << (given.contains(col) ? given.value(col) : valueOf(table, col, info.value(2).toString()));
    }
    TestRows::Write(Db::InsertStatement(table, cols), vals);
}

// The rows the windows below open on: a customer, a return and its credit, an invoice with
// its order, its despatch and thirty lines, a stock line and a unit of it.
void StoreRowsOfTheWindows(ValueOf valueOf)
{
    const QVariant name = valueOf(QStringLiteral("Contacts"), QStringLiteral("Account_Name"), QStringLiteral("TEXT"));
    Db::Exec(QStringLiteral("DELETE FROM Contacts"));
    StoreRow(QStringLiteral("Contacts"), {{QStringLiteral("IDREF"), QStringLiteral("WMW888WMCUSTOMER")},
                                          {QStringLiteral("Status"), QStringLiteral("Customer")},
                                          {QStringLiteral("Account_Name"), name}}, valueOf);
    StoreRow(QStringLiteral("return_s"), {{QStringLiteral("Return_No"), 888888}, {QStringLiteral("Status"), QStringLiteral("Pending")}}, valueOf);
    StoreRow(QStringLiteral("credits"), {{QStringLiteral("Credit_No"), 888888}, {QStringLiteral("Return_No"), 888888},
                                         {QStringLiteral("Status"), QStringLiteral("Pending")}}, valueOf);
    StoreRow(QStringLiteral("credit_items"), {{QStringLiteral("Credit_No"), 888888}}, valueOf);
    StoreRow(QStringLiteral("invoice"), {{QStringLiteral("Invoice_No"), 888888}, {QStringLiteral("Sales_Order_No"), 888888},
                                         {QStringLiteral("Status"), QStringLiteral("Complete")}}, valueOf);
    StoreRow(QStringLiteral("sales_order"), {{QStringLiteral("Sales_Order_No"), 888888}, {QStringLiteral("Status"), QStringLiteral("Complete")}}, valueOf);
    StoreRow(QStringLiteral("despatch"), {{QStringLiteral("Despatch_No"), 888888}, {QStringLiteral("Sales_Order_No"), 888888},
                                          {QStringLiteral("Status"), QStringLiteral("Complete")}, {QStringLiteral("Return"), QStringLiteral("FALSE")}},
             valueOf);
    for (int n = 0; n < 30; ++n)
        StoreRow(QStringLiteral("invoice_items"), {{QStringLiteral("Sales_Order_No"), 888888},
                                                   {QStringLiteral("Barcode_No"), QStringLiteral("WWW MMMMM %1").arg(n, 5, 10, QLatin1Char('0'))}},
                 valueOf);
    StoreRow(QStringLiteral("stock_batch"), {{QStringLiteral("id"), 888888}, {QStringLiteral("Batch_Code"), 888888},
                                             {QStringLiteral("Quantity_available"), 1}, {QStringLiteral("Allocated"), 0},
                                             {QStringLiteral("Faulty"), 0}}, valueOf);
    StoreRow(QStringLiteral("stock_items"), {{QStringLiteral("Batch_Code"), 888888}, {QStringLiteral("Status"), QStringLiteral("In Stock")},
                                             {QStringLiteral("Allocated"), QStringLiteral("FALSE")}}, valueOf);
    OstrevanBas::GetContacts();
    OstrevanBas::CurrentUser = LongText;
}

// A list shown by its button: it drops over the window, and no other part moves.
QStringList DropsOver(QWidget *w, QListWidget *list, const std::function<void()> &click)
{
    QStringList out;
    QCoreApplication::sendPostedEvents();
    std::map<QWidget *, QRect> before;
    for (QWidget *c : w->findChildren<QWidget *>())
        if (c != list && c->isVisibleTo(w)) before[c] = QRect(c->mapTo(w, QPoint(0, 0)), c->size());
    click();
    QCoreApplication::sendPostedEvents();
    if (!list->isVisibleTo(w)) out << list->objectName() + QStringLiteral(" not shown");
    for (const auto &[c, at] : before)
        if (QRect(c->mapTo(w, QPoint(0, 0)), c->size()) != at)
            out << list->objectName() + QStringLiteral(" moved ") + QString::fromLatin1(c->metaObject()->className()) +
                       QLatin1Char(' ') + c->objectName();
    return out;
}

} // namespace

// Opens, at both desktops, each window that shows the stored rows, and checks every child
// window then shown.
void WindowsFit::OpenWindowsOnStoredRows(const std::function<QStringList(QWidget *)> &check)
{
    const std::vector<std::pair<QString, std::function<void()>>> openings = {
        {QStringLiteral("contact record"), [] { contactDetailsFrm::OpenExisting(QStringLiteral("WMW888WMCUSTOMER"), QStringLiteral("Customer")); }},
        {QStringLiteral("return record"), [] { ReturnDetailsFrm::OpenReturn(888888); }},
        {QStringLiteral("credit record"), [] { CreditDetailsFrm::OpenCredit(888888); }},
        {QStringLiteral("credit record, a line clicked"), [] {
             CreditDetailsFrm::OpenCredit(888888);
             Forms::Find<CreditDetailsFrm>(QStringLiteral("CreditDetailsFrm"))->ItemsGrd_Click(0);
         }},
        {QStringLiteral("booking in"), [] { BookInFrm::Open(); }},
        {QStringLiteral("invoice details"), [] {
             Openers::Open(QStringLiteral("Invoices"));
             auto *w = Forms::Find<InvoiceFrm>(InvoiceFrm::FormName);
             w->InvoiceView(888888, 888888);
             w->InvoiceTab->setCurrentIndex(1);
         }},
        {QStringLiteral("completed despatch"), [] { DespatchItemsFrm::OpenDespatch(888888, false); }},
        {QStringLiteral("add model"), [] {
             OpenUnitsList(888888);
             Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm"))->cbtAddItem_Click();
         }},
        {QStringLiteral("purchase order supplier list"), [this] {
             POrderFrm *w = POrderFrm::Open();
             collect(QStringLiteral("purchase order"), DropsOver(w, w->lstSupplier, [w] { w->cbtSupplier_Click(); }));
         }},
        {QStringLiteral("sales order customer list"), [this] {
             SalesOrderFrm *w = SalesOrderFrm::Open();
             w->salesOrderTab->setCurrentIndex(1);
             collect(QStringLiteral("sales order"), DropsOver(w, w->findChild<QListWidget *>(QStringLiteral("custLst(0)")), [w] { w->findCustCbt_Click(0); }));
         }},
    };
    for (const QSize desktop : {QSize(1280, 800), QSize(1920, 1080)}) {
        main->resize(desktop);
        for (const auto &[what, open] : openings) {
            const QString at = QStringLiteral("%1x%2 %3").arg(desktop.width()).arg(desktop.height()).arg(what);
            // A message on the way is no part of the opening: it is named and closed.
            QTimer modalWatch;
            modalWatch.setInterval(20);
            QObject::connect(&modalWatch, &QTimer::timeout, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal) return;
                collect(at, {QStringLiteral("asked: ") + modal->windowTitle()});
                if (auto *d = qobject_cast<QDialog *>(modal)) d->reject();
                else modal->close();
            });
            modalWatch.start();
            open();
            modalWatch.stop();
            for (QMdiSubWindow *sub : Forms::MdiArea()->subWindowList())
                if (sub->widget() && sub->isVisible()) collect(at, check(sub->widget()));
            Forms::UnloadAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Each window that shows a stored row, opened on rows whose columns hold values of their
// longest stored form, shows every value whole; the lists opened from a button drop over
// the window and move nothing.
TEST_F(WindowsFit, BoxesShowValuesOfTheirStoredLength)
{
    StoreRowsOfTheWindows(&LongestValue);
    OpenWindowsOnStoredRows([](QWidget *w) { return UnfitBoxes(w) + UnfitTexts(w); });
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " values do not show whole:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

// The return and credit records show a customer's name of thirty characters whole.
TEST_F(WindowsFit, ReturnAndCreditRecordsShowALongCustomerNameWhole)
{
    StoreRowsOfTheWindows(&LongestValue);
    Db::Exec(QStringLiteral("UPDATE Contacts SET Account_Name = 'NORTHERN COMPUTER SERVICES LTD'"));
    OstrevanBas::GetContacts();
    OpenWindowsOnStoredRows([](QWidget *w) {
        const bool record = qobject_cast<ReturnDetailsFrm *>(w) || qobject_cast<CreditDetailsFrm *>(w);
        return record ? UnfitBoxes(w) : QStringList();
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Opened on values longer than their boxes, the same windows show each value of a read-only
// box from its first character.
TEST_F(WindowsFit, FilledBoxesShowTheirFirstCharacter)
{
    StoreRowsOfTheWindows(&OverlongValue);
    OpenWindowsOnStoredRows(&BoxesNotShowingTheirStart);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " boxes do not show their value's start:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

namespace {

QMdiSubWindow *FrameOf(const QString &name)
{
    QWidget *w = Forms::Find(name);
    return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
}
Reports::Document SamplePage()
{
    Reports::Document d;
    d.title = QStringLiteral("Sample");
    d.pageSize = QSizeF(11906, 16838);
    d.pages.append(Reports::Page{});
    return d;
}
// Shown at the size it opened at, in a frame that does not maximise.
void ExpectAtOwnSize(QMdiSubWindow *sub, QSize own, const QString &when)
{
    ASSERT_NE(sub, nullptr) << when.toStdString();
    EXPECT_FALSE(sub->isMaximized()) << when.toStdString();
    EXPECT_EQ(sub->contentsRect().size(), own) << when.toStdString();
}
} // namespace

// However a child of its own size comes to the front (a maximised preview or the
// progress window closing over it, a request to maximise it), it stays at its size;
// children the user maximised stay maximised, and the child in front before comes back.
TEST_F(WindowsFit, ChildrenOfTheirOwnSizeStayAtItHoweverTheyComeToTheFront)
{
    for (const QSize desktop : {QSize(1280, 800), QSize(1920, 1080)}) {
        main->resize(desktop);
        const QString at = QStringLiteral("%1x%2 ").arg(desktop.width()).arg(desktop.height());
        QMdiArea *area = Forms::MdiArea();
        Openers::Open(QStringLiteral("Returns"));
        QMdiSubWindow *list = FrameOf(QStringLiteral("returnsFrm"));
        ASSERT_NE(list, nullptr);
        const QSize listOwn = list->size();
        list->showMaximized();

        // The purchase order list and the despatch list are framed without a maximise box.
        for (const auto &[word, name] : {std::pair{"Purchases", "POMainFrm"}, std::pair{"Despatch", "DespatchFrm"}}) {
            const QString what = at + QString::fromLatin1(word);
            Openers::Open(QString::fromLatin1(word));
            QMdiSubWindow *fixed = FrameOf(QString::fromLatin1(name));
            ASSERT_NE(fixed, nullptr) << what.toStdString();
            const QSize own = fixed->contentsRect().size();
            ExpectAtOwnSize(fixed, own, what + QStringLiteral(" opened"));

            Forms::Unload(ReportPreview::Show(SamplePage()));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(area->activeSubWindow(), fixed) << what.toStdString();
            ExpectAtOwnSize(fixed, own, what + QStringLiteral(" after the preview"));

            Forms::Unload(frmProgress::Open());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(area->activeSubWindow(), fixed) << what.toStdString();
            ExpectAtOwnSize(fixed, own, what + QStringLiteral(" after the progress window"));

            fixed->showMaximized();
            ExpectAtOwnSize(fixed, own, what + QStringLiteral(" asked to maximise"));
            EXPECT_TRUE(list->isMaximized()) << what.toStdString();
        }

        // Closing the child in front brings back the one in front before it, not the
        // next in load order.
        area->setActiveSubWindow(FrameOf(QStringLiteral("POMainFrm")));
        Forms::UnloadByName(QStringLiteral("DespatchFrm"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(area->activeSubWindow(), FrameOf(QStringLiteral("POMainFrm"))) << at.toStdString();
        Forms::UnloadByName(QStringLiteral("POMainFrm"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(area->activeSubWindow(), list) << at.toStdString();
        EXPECT_TRUE(list->isMaximized()) << at.toStdString();
        list->showNormal();
        EXPECT_EQ(list->size(), listOwn) << at.toStdString();
        // A child the user left at its size is not maximised by a preview closing over it.
        Forms::Unload(ReportPreview::Show(SamplePage()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(area->activeSubWindow(), list) << at.toStdString();
        EXPECT_FALSE(list->isMaximized()) << at.toStdString();
        EXPECT_EQ(list->size(), listOwn) << at.toStdString();
        Forms::UnloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Crediting a return refreshes the returns list as it stood, maximised or not, and opens it
// where it was closed, leaving the credit note's preview in front, maximised as previews are.
TEST_F(WindowsFit, CreditingAReturnLeavesTheListAsItWasBehindTheCreditNote)
{
    enum class List { Shown, Maximised, ShownBesideAMaximisedWindow, Closed };
    int returnNo = 100;
    for (const QSize desktop : {QSize(1280, 800), QSize(1920, 1080)}) {
        main->resize(desktop);
        for (const List list : {List::Shown, List::Maximised, List::ShownBesideAMaximisedWindow, List::Closed}) {
            const std::string what = QStringLiteral("%1x%2 case %3").arg(desktop.width()).arg(desktop.height()).arg(int(list)).toStdString();
            ++returnNo;
            Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No, Sales_Order_No) VALUES (?, ?, 'Pending', 'ACC001', 1)"),
                     {returnNo, returnNo});
            Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Model_Name, Sales_Price, Quantity) VALUES (?, '1-1', 'X1', '10', 1)"),
                     {returnNo});
            if (list == List::ShownBesideAMaximisedWindow) {
                Openers::Open(QStringLiteral("Stock"));
                FrameOf(QStringLiteral("stockMainFrm"))->showMaximized();
            }
            if (list != List::Closed) {
                Openers::Open(QStringLiteral("Returns"));
                QMdiSubWindow *frame = FrameOf(QStringLiteral("returnsFrm"));
                if (list == List::Maximised) frame->showMaximized();
                else frame->showNormal();
            }
            ASSERT_TRUE(ReturnDetailsFrm::OpenReturn(returnNo)) << what;
            PdfPrinterScope pdf;
            seams->printerAnswers << true;
            Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"))->cbtCredit->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(pdf.written()) << what;

            QMdiSubWindow *returns = FrameOf(QStringLiteral("returnsFrm"));
            ASSERT_NE(returns, nullptr) << what;
            EXPECT_EQ(returns->isMaximized(), list == List::Maximised) << what;
            QMdiSubWindow *front = Forms::MdiArea()->activeSubWindow();
            ASSERT_NE(front, nullptr) << what;
            EXPECT_TRUE(front->widget()->objectName().startsWith(QStringLiteral("Preview: "))) << what << " " << front->windowTitle().toStdString();
            EXPECT_TRUE(front->isMaximized()) << what;
            Forms::UnloadAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// The return and credit windows and the settings window have a fixed border: no
// minimise or maximise box, and no resizing.
TEST_F(WindowsFit, FixedBorderWindowsOpenFixed)
{
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Status) VALUES (1, '1-1', 'Pending')"));
    const std::pair<const char *, std::function<void()>> windows[] = {
        {"ReturnDetailsFrm", [] { ReturnDetailsFrm::OpenReturn(1); }},
        {"retItemFrm", [] { retItemFrm::OpenItem(1, QStringLiteral("1-1"), QStringLiteral("ACC001")); }},
        {"creditsFrm", [] { Openers::Open(QStringLiteral("Credits")); }},
        {"CreditDetailsFrm", [] { CreditDetailsFrm::OpenCredit(1); }},
        {"frmNewCredit", [] { creditsFrm::Show()->cbtNew->click(); }},
        {"frmOptions", [] { Openers::Open(QStringLiteral("Options")); }},
    };
    for (const QSize desktop : {QSize(1280, 800), QSize(1920, 1080)}) {
        main->resize(desktop);
        for (const auto &[cls, open] : windows) {
            const std::string what = QStringLiteral("%1x%2 ").arg(desktop.width()).arg(desktop.height()).toStdString() + cls;
            open();
            QMdiSubWindow *sub = nullptr;
            for (QMdiSubWindow *s : Forms::MdiArea()->subWindowList())
                if (s->widget() && qstrcmp(s->widget()->metaObject()->className(), cls) == 0) sub = s;
            ASSERT_NE(sub, nullptr) << what;
            QWidget *w = sub->widget();
            EXPECT_EQ(w->minimumSize(), w->maximumSize()) << what;
            EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)) << what;
            EXPECT_TRUE(sub->windowFlags() & Qt::WindowCloseButtonHint) << what;
            sub->showMaximized();
            EXPECT_FALSE(sub->isMaximized()) << what;
            Forms::UnloadAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
