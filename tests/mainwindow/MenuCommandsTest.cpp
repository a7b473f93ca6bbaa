/*
 * Runs the main window's menu commands and a few toolbar buttons, and checks what each one asks,
 * refuses, opens or starts. A test signs a user in, queues the answers for prompts, dialogs and
 * the printer choice in seams, and clicks an entry by name. RecordedOpener stands in for a real
 * window and keeps the arguments it was called with; where no recorder is placed, the openers
 * registered by the fixture run for real. Many tests repeat a click with another user or answer,
 * so queued answers are used up in order across the clicks.
 */
#include "MainMenuTestSupport.h"

#include "data/AppError.h"
#include "core/Helpers.h"
#include "core/ui/Forms.h"
#include "data/Database.h"
#include "labels/ReportViewer.h"
#include "mainwindow/MainMenuBas.h"
#include "reports/ProgramPrinter.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QUrl>

using namespace OstrevanBas;

namespace {
// Returns nothing because ASSERT_TRUE needs a void function. A failed open leaves only this
// helper, so the calling test carries on with the failure recorded. The file is closed when f goes
// out of scope.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
// Gives an empty array both for a file that cannot be opened and for one without content; use
// QFile::exists where the difference matters.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The menu state of each role is tabled in MainMenuFrmTest; here the one departure.
TEST_F(MainMenuTest, ChangePasswordIsReachableByEveryUser)
{
    QAction *item = w->menuItem(QStringLiteral("pwdSettingsMnu"));
    QMenu *settings = w->menu(QStringLiteral("mainSettingsMnu"));
    signIn(QStringLiteral("clerk"), false);
    // Under Settings, which opens for every signed-in user with only this entry usable.
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(settings->actions().contains(item));
    EXPECT_TRUE(settings->menuAction()->isEnabled());
    // An entry may be either hidden or disabled; it fails only when it is both visible and
    // enabled. Separators are skipped because they cannot be used anyway.
    for (QAction *other : settings->actions()) {
        if (other != item && !other->isSeparator()) {
            EXPECT_FALSE(other->isVisible() && other->isEnabled()) << other->objectName().toStdString();
        }
    }
    click("pwdSettingsMnu");
    EXPECT_NE(Forms::Find(QStringLiteral("changePwdFrm")), nullptr);

    ClearSignedInUser();
    // The globals are cleared first and the menus worked out again afterwards, since SetupMenus
    // reads the sign-in state at the moment it is called.
    w->SetupMenus();
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(MainMenuTest, OrderNumbersAreTheLeadingNumberOfTheAnswer)
{
    // Blanks are passed over even between digits, so "1 2" gives 12. Reading stops at the first
    // character that cannot belong to a number, a fraction is rounded ("12.6x" gives 13) and an
    // exponent counts ("1e2" gives 100). Text without a leading number gives 0, the same as a
    // typed 0.
    const std::pair<const char *, int> cases[] = {
        {"12abc", 12}, {"abc", 0}, {"", 0}, {" 7 ", 7}, {"1 2", 12}, {"12.6x", 13}, {"-3", -3}, {"1e2", 100}, {"0", 0},
    };
    for (const auto &[text, number] : cases) EXPECT_EQ(MainMenuBas::LeadingNumber(QString::fromLatin1(text)), number) << text;
    // 99999999999 is above 2147483647, the largest 32-bit value, and must throw instead of
    // wrapping round to some other order number.
    EXPECT_THROW(MainMenuBas::LeadingNumber(QStringLiteral("99999999999")), AppError);

    // "Fix Released Items" takes a wholly numeric answer only, rounded to a whole number.
    EXPECT_FALSE(IsNumericText(QStringLiteral("12abc")));
    EXPECT_FALSE(IsNumericText(QString()));
    EXPECT_TRUE(IsNumericText(QStringLiteral(" 12 ")));
    EXPECT_EQ(MainMenuBas::WholeNumber(QStringLiteral(" 12.6 ")), 13);
    // "3e10" is numeric text, but 30000000000 does not fit 32 bits, so WholeNumber has a range
    // check of its own.
    EXPECT_THROW(MainMenuBas::WholeNumber(QStringLiteral("3e10")), AppError);
}

TEST_F(MainMenuTest, SalesOrderPreviewChecksTheNumberBeforeTheReport)
{
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status) VALUES (12, 'Pending')"));
    signIn(QStringLiteral("ada"), true);
    bool flagDuringPreview = false;
    // The callback runs while the preview is open, which is the only moment SalesDocPrinting can
    // be seen set; after the click it must be false again.
    RecordedOpener preview(QStringLiteral("Sales Order Preview"), [&] { flagDuringPreview = SalesDocPrinting; });

    // "12abc" is read as 12, the order inserted above, and that number reaches both the printer
    // document name and the opener.
    seams->inputs << QStringLiteral("12abc");
    seams->printerAnswers << true;
    click("mnuOptionsPreview");
    EXPECT_EQ(preview.calls, QVariantList{12});
    EXPECT_EQ(seams->printerDocuments, QStringList{QStringLiteral("Sales Order 12")});
    EXPECT_TRUE(flagDuringPreview);
    EXPECT_FALSE(SalesDocPrinting);
    EXPECT_EQ(seams->prompts.at(0).prompt, QStringLiteral("Enter a Sales Order No to preview its Printout"));

    // Letters alone, Cancel, or a cancelled printer choice: nothing.
    seams->inputs << QStringLiteral("abc") << std::nullopt << QStringLiteral("12");
    click("mnuOptionsPreview");
    click("mnuOptionsPreview");
    click("mnuOptionsPreview");
    EXPECT_EQ(preview.calls.size(), 1);
    EXPECT_TRUE(seams->messages.isEmpty());

    // No printer answer is queued here, yet the message appears, so the order is looked up before
    // the printer is chosen.
    seams->inputs << QStringLiteral("99");
    click("mnuOptionsPreview");
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.at(0).text, QStringLiteral("This Sales Order does not exist!"));
    EXPECT_EQ(seams->messages.at(0).title, QStringLiteral("Invalid Number"));
    EXPECT_EQ(seams->messages.at(0).icon, Seams::Icon::Exclamation);

    // Beyond the 32-bit range: reported, the program goes on.
    seams->inputs << QStringLiteral("99999999999");
    click("mnuOptionsPreview");
    // The text is the one that makes LeadingNumber throw; the command turns the error into a
    // message that starts with its own name.
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in MainMenuFrm.mnuOptionsPreview : 6 : ")));
}

TEST_F(MainMenuTest, PurchaseOrderPreviewRefusesAnUnknownNumber)
{
    Db::Exec(QStringLiteral("INSERT INTO purchase_order (PO_No, Status) VALUES (5, 'Pending')"));
    signIn(QStringLiteral("ada"), true);
    RecordedOpener preview(QStringLiteral("Purchase Order Preview"));
    // The inputs are for two clicks but there is only one printer answer. Had the unknown order 6
    // reached the printer choice, it would have used that answer and order 5 could not have been
    // previewed.
    seams->inputs << QStringLiteral("6") << QStringLiteral("5");
    seams->printerAnswers << true;
    click("mnuOptionsPreview2");
    click("mnuOptionsPreview2");
    EXPECT_EQ(seams->messageTexts(), QStringList{"This Purchase Order does not exist!"});
    EXPECT_EQ(preview.calls, QVariantList{5});
    EXPECT_FALSE(PODocPrinting);
}

TEST_F(MainMenuTest, ToolsCommandsNeedASignedInAdministrator)
{
    RecordedOpener refresh(QStringLiteral("Refresh Stock"));
    RecordedOpener fix(QStringLiteral("Fix Invoice Items"));
    RecordedOpener fixReleased(QStringLiteral("Fix Released Items"));
    RecordedOpener preview(QStringLiteral("Sales Order Preview"));
    const char *tools[] = {"mnuRefreshAll", "mnuRefreshCategory", "mnuFixInvoiceItems",
                           "mnuFixReleasedInvoiceItems", "mnuDunmarrow", "mnuOptionsPreview"};

    // The maintenance name alone is not enough, and nobody signed in runs nothing.
    for (bool signedIn : {false, true}) {
        ClearSignedInUser();
        if (signedIn) signIn(MainMenuBas::MaintenanceUserDefault, false);
        for (const char *item : tools) {
            // Enabling the entry by hand keeps the menu state from blocking the click, so the
            // refusal has to come from the command itself.
            w->menuItem(QString::fromLatin1(item))->setEnabled(true);
            click(item);
        }
    }
    EXPECT_TRUE(seams->prompts.isEmpty());
    EXPECT_TRUE(seams->started.isEmpty());
    EXPECT_TRUE(refresh.calls.isEmpty() && fix.calls.isEmpty() && fixReleased.calls.isEmpty() && preview.calls.isEmpty());

    signIn(QStringLiteral("ada"), true);
    // mnuRefreshAll asks nothing, so the first two inputs go to the two category clicks and the
    // last two to the released items.
    seams->inputs << QStringLiteral("laptops") << std::nullopt << QStringLiteral("12abc") << QStringLiteral("12");
    click("mnuRefreshAll");
    click("mnuRefreshCategory");
    click("mnuRefreshCategory");
    click("mnuFixReleasedInvoiceItems"); // "12abc" is not numeric
    click("mnuFixReleasedInvoiceItems");
    // The typed category arrives in capitals, and a cancelled category prompt passes the same
    // empty argument as mnuRefreshAll.
    EXPECT_EQ(refresh.calls, (QVariantList{QString(), QStringLiteral("LAPTOPS"), QString()}));
    EXPECT_EQ(fixReleased.calls, QVariantList{12});
}

TEST_F(MainMenuTest, FixInvoiceItemsRunsForTheMaintenanceAdministratorOnly)
{
    RecordedOpener fix(QStringLiteral("Fix Invoice Items"));
    // Signs the user in as an administrator, clicks the command and tells whether it got as far as
    // asking for an order number. The input queue is emptied first because a refused click leaves
    // its answer unused, and the next run would pick it up.
    auto runAs = [this](const QString &name, const char *answer) {
        signIn(name, true);
        seams->inputs.clear();
        seams->inputs << QString::fromLatin1(answer);
        const int before = seams->prompts.size();
        click("mnuFixInvoiceItems");
        return seams->prompts.size() > before;
    };
    EXPECT_FALSE(runAs(QStringLiteral("ada"), "1"));
    EXPECT_FALSE(runAs(QStringLiteral("TAMSOLVERIN"), "1")); // letter case counts
    EXPECT_TRUE(runAs(QStringLiteral("tamsolverin"), "12abc"));
    EXPECT_EQ(seams->prompts.last().prompt, QStringLiteral("Enter the Sales Order No"));
    EXPECT_EQ(fix.calls, QVariantList{12});

    // The name is a setting.
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Maintenance', 'UserName', 'bob')"));
    // The stored name replaces the built-in one and does not add to it, so the user accepted a
    // moment ago is now refused. The 3 therefore reaches the opener once, from bob.
    EXPECT_FALSE(runAs(QStringLiteral("tamsolverin"), "3"));
    EXPECT_TRUE(runAs(QStringLiteral("bob"), "3"));
    EXPECT_EQ(fix.calls, (QVariantList{12, 3}));
}

TEST_F(MainMenuTest, PrintSetupShowsThePrinterSetUpFormAndKeepsTheChoice)
{
    Reports::ProgramPrinterScope kept;
    signIn(QStringLiteral("clerk"), false);
    click("mnuPrintSetup");
    // One dialog was shown and no answer was queued, which counts as cancelled: no message follows
    // and the program printer keeps its empty file name.
    EXPECT_EQ(seams->printerDialogs, QList<bool>{true});
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(Reports::ProgramPrinter().pdfFile.isEmpty());

    Seams::PrinterChoice choice;
    choice.outputFile = QStringLiteral("/tmp/chosen.pdf");
    choice.landscape = true;
    seams->printerAnswers << true;
    seams->printerChoices << choice;
    click("mnuPrintSetup");
    EXPECT_EQ(Reports::ProgramPrinter().pdfFile, QStringLiteral("/tmp/chosen.pdf"));
    // The landscape flag of the choice comes back as orientation 2.
    EXPECT_EQ(PrintBas::PrinterOrientation(), 2);
}

TEST_F(MainMenuTest, OptionsWarnsAnOrdinaryUser)
{
    RecordedOpener options(QStringLiteral("Options"));
    signIn(QStringLiteral("clerk"), false);
    // The menu hides this entry from an ordinary user, but triggering it still reaches the
    // command, which checks the user again and answers with a message.
    click("mnuMainOptions");
    EXPECT_EQ(seams->messageTexts(), QStringList{"You do not access privileges to change Options.\r\n"
                                                 "Please use an Admin account to alter global settings"});
    EXPECT_TRUE(options.calls.isEmpty());
    signIn(QStringLiteral("ada"), true);
    click("mnuMainOptions");
    EXPECT_EQ(options.calls.size(), 1);
}

TEST_F(MainMenuTest, OptionsOpensTheSettingsWindowForAnAdministrator)
{
    signIn(QStringLiteral("ada"), true);
    // No recorder is placed here, so the opener registered in SetUp runs and the real window must
    // be loaded.
    click("mnuMainOptions");
    EXPECT_NE(Forms::Find(QStringLiteral("frmOptions")), nullptr);
}

TEST_F(MainMenuTest, ReportViewerChoiceIsStoredByAnAdministratorOnly)
{
    const QString ini = ReportsIniPath();
    EXPECT_EQ(ini, QDir(dataFolder()).filePath(QStringLiteral("Reports.ini")));
    // ReportViewer is a global, so it is emptied to make sure a later value comes from this test's
    // own choice or from the file.
    ReportViewer.clear();

    signIn(QStringLiteral("clerk"), false);
    seams->openFiles << QStringLiteral("/usr/bin/evil");
    click("mnuReportViewer");
    // The entry is enabled for every signed-in user, so the command makes the check itself, before
    // the file dialog opens and before anything is written.
    EXPECT_TRUE(seams->fileDialogs.isEmpty());
    EXPECT_FALSE(QFile::exists(ini));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages.at(0).text.startsWith(QStringLiteral("Only an administrator")));

    seams->clear();
    // The refused click never took its file answer. It is dropped so that the administrator's
    // click gets the path queued next.
    seams->openFiles.clear();
    signIn(QStringLiteral("ada"), true);
    seams->openFiles << QStringLiteral("/usr/bin/viewer");
    click("mnuReportViewer");
    EXPECT_EQ(seams->messageTexts(), QStringList{"Please Locate your preferred Reports Viewing program.\r\n"
                                                 "Any program which can open a Comma Separated Values (CSV) file is suitable."});
    EXPECT_EQ(readFile(ini), QByteArray("/usr/bin/viewer\r\n"));
    EXPECT_EQ(ReportViewer, QStringLiteral("/usr/bin/viewer"));

    // A cancelled choice keeps the stored one; reading it asks nothing.
    click("mnuReportViewer");
    EXPECT_EQ(readFile(ini), QByteArray("/usr/bin/viewer\r\n"));
    seams->clear();
    signIn(QStringLiteral("clerk"), false);
    // With the global emptied, the value can only come back from Reports.ini, which shows that an
    // ordinary user can read the choice an administrator stored.
    ReportViewer.clear();
    GetReportViewer(true);
    EXPECT_EQ(ReportViewer, QStringLiteral("/usr/bin/viewer"));
    EXPECT_TRUE(seams->messages.isEmpty());

    // The viewer gets the file as an argument, never a command line.
    const QString csv = QDir(dataFolder()).filePath(QStringLiteral("a b; rm -rf.csv"));
    EXPECT_TRUE(OpenInReportViewer(csv));
    ASSERT_EQ(seams->started.size(), 1);
    EXPECT_EQ(seams->started.at(0).program, QStringLiteral("/usr/bin/viewer"));
    // The blanks and the semicolon in the file name must stay inside a single argument.
    EXPECT_EQ(seams->started.at(0).arguments, QStringList{csv});
}

TEST_F(MainMenuTest, OpenManualOpensTheFileWhenItIsThere)
{
    // Without the file the command stays silent, and it needs no signed-in user.
    click("mnuHelpOpenManual");
    EXPECT_TRUE(seams->urls.isEmpty());
    EXPECT_TRUE(seams->messages.isEmpty());

    const QString manual = QDir(dataFolder()).filePath(QStringLiteral("Ostrevan USERGUIDE.pdf"));
    writeFile(manual, "%PDF");
    click("mnuHelpOpenManual");
    EXPECT_EQ(seams->urls, QStringList{QUrl::fromLocalFile(manual).toString()});
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(MainMenuTest, AccountsLinkProgramStartsFromTheDataFolder)
{
    signIn(QStringLiteral("ada"), true);
    // Makes the start of the program fail, so the error path runs first and must end in a message,
    // not in "Process Completed".
    seams->startSucceeds = false;
    click("mnuDunmarrow");
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages.at(0).text.startsWith(QStringLiteral("Error in MainMenuFrm.mnuDunmarrow : 53 : ")));

    seams->clear();
    seams->startSucceeds = true;
    click("mnuDunmarrow");
    ASSERT_EQ(seams->started.size(), 1);
    EXPECT_EQ(seams->started.at(0).program, QDir(dataFolder()).filePath(QStringLiteral("vexlink.exe")));
    EXPECT_TRUE(seams->started.at(0).arguments.isEmpty());
    EXPECT_EQ(seams->messageTexts(), QStringList{"Process Completed"});
}

TEST_F(MainMenuTest, AccountsCommandsWaitForADataSourceName)
{
    signIn(QStringLiteral("ada"), true);
    RecordedOpener connect(QStringLiteral("Sage Connect"));
    RecordedOpener customers(QStringLiteral("Import Sage Customers"));
    // The fixture has already registered the program's openers, so this word is taken out for the
    // length of the test to get the same result whether or not it has one.
    const MissingOpener suppliers(QStringLiteral("Import Sage Suppliers"));
    for (const char *item : {"mnuImportSageCustomer", "mnuImportSageSupplier", "mnuSageImportSel", "sageSettingsMnu"})
        click(item);
    EXPECT_TRUE(connect.calls.isEmpty());
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(w->statusText().isEmpty());

    // Until this row exists the four commands above do nothing and say nothing; the test adds no
    // Value, so the Type and Name are enough.
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name) VALUES ('SageODBC', 'SageLine50')"));
    click("mnuImportSageCustomer");
    EXPECT_EQ(connect.calls.size(), 1);
    EXPECT_EQ(customers.calls.size(), 1);
    // The link is not there yet: the first missing step says so and the rest wait.
    click("sageSettingsMnu");
    EXPECT_EQ(connect.calls.size(), 2);
    // The supplier step is tried before the customer step: it is missing, so the customer count
    // stays at 1 although the connection was opened a second time.
    EXPECT_EQ(customers.calls.size(), 1);
    EXPECT_EQ(w->statusText(), QStringLiteral("Import Sage Suppliers is not available yet."));
}

TEST_F(MainMenuTest, CustomerDataExportAsksWhichCustomers)
{
    signIn(QStringLiteral("ada"), true);
    RecordedOpener select(QStringLiteral("Select Customers to Export"));
    RecordedOpener all(QStringLiteral("Export All Customers"));
    // Two clicks, one answered Yes and one No, must be split between the two openers with one call
    // each.
    seams->answers << Seams::Answer::Yes << Seams::Answer::No;
    click("mnuFileExpCust");
    click("mnuFileExpCust");
    EXPECT_EQ(select.calls.size(), 1);
    EXPECT_EQ(all.calls.size(), 1);
    EXPECT_EQ(seams->messages.at(0).buttons, Seams::Buttons::YesNo);
}

TEST_F(MainMenuTest, WiredOpenersReachTheirWindowsAndWork)
{
    signIn(QStringLiteral("ada"), true, 8191);
    // button() returns null for a word that is not on the toolbar, and the result is used at once,
    // so the sign-in above has to put both buttons used here on it.
    button(QStringLiteral("Supplier"))->trigger();
    QWidget *contacts = Forms::Find(QStringLiteral("ContactsFrm"));
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(contacts->windowTitle(), QStringLiteral("Supplier"));

    // "Item Check" always asks for the barcode.
    button(QStringLiteral("Item Check"))->trigger();
    ASSERT_EQ(seams->prompts.size(), 1);
    EXPECT_EQ(seams->prompts.at(0).title, QStringLiteral("Item Check"));

    // "Refresh Category" recounts the lines of the upper-cased category only.
    for (const char *category : {"LAPTOPS", "DESKTOPS"}) {
        Db::Exec(QStringLiteral("INSERT INTO stock_batch (Category, Multi_Item, Quantity_available, Allocated, Faulty) "
                                "VALUES (?, 'FALSE', 9, 0, 0)"),
                 {QString::fromLatin1(category)});
        // Each batch takes its own id as its code. LastInsertId belongs to the latest insert, so
        // the update has to follow straight after it.
        Db::Exec(QStringLiteral("UPDATE stock_batch SET Batch_Code = id WHERE id = ?"), {Db::LastInsertId()});
    }
    seams->inputs << QStringLiteral("laptops");
    click("mnuRefreshCategory");
    EXPECT_EQ(seams->prompts.last().prompt, QStringLiteral("Enter the Category to Refresh:"));
    auto available = [](const char *category) {
        return Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Category = ?"),
                          {QString::fromLatin1(category)})
            .toInt();
    };
    // The batch was given 9 available but no stock lines, so the recount brings it to 0. The other
    // category keeps its 9, which shows it was not touched.
    EXPECT_EQ(available("LAPTOPS"), 0);
    EXPECT_EQ(available("DESKTOPS"), 9);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmProgress")), nullptr);
    EXPECT_TRUE(seams->messages.isEmpty());

    // The order repairs are wired.
    seams->inputs << QStringLiteral("99");
    click("mnuFixReleasedInvoiceItems");
    EXPECT_EQ(seams->messageTexts(), QStringList{"No such items with Sales Order No : 99"});
}
