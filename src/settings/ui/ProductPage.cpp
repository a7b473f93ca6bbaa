/*
 * Shows five product tables on tabs and adds or removes their entries. The constructor builds five
 * frames in one place from a table of descriptions, and ShowProdFrame shows one of them and fits
 * the page and window to it. ProductInit fetches the lookup lists and fills the widgets. An add or
 * a removal goes through productAdd or productRemove to the settings functions, and
 * showProductChange then refills what depends on that table. A kind travels as an int that is also
 * the index into the arrays of boxes, lists and messages.
 */
#include "settings/ui/ProductPage.h"

#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Shell.h"
#include "settings/Layout.h"
#include "settings/ProductAdmin.h"
#include "settings/ui/frmOptions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

using namespace Settings;
using namespace OptionsUi;

namespace {

using Hourglass = OstrevanBas::HourGlass;

// Column 0 holds the category and column 1 the entry. The match is exact and case-sensitive, rows
// with an empty entry are skipped, and a category without rows leaves the list empty.
void ListEntriesOf(const LookupList &list, const QString &category, QListWidget *out)
{
    Hourglass wait;
    out->clear();
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.text(0, r) == category && !list.text(1, r).isEmpty()) out->addItem(list.text(1, r));
}

} // namespace

ProductPage::ProductPage(frmOptions *owner) : OptionsPage(owner, 3)
{
    optionsTab = new QTabBar(this);
    optionsTab->setObjectName(QStringLiteral("optionsTab"));
    for (const char *t : {"Category", "Sub Category", "Stock Grade", "Stock Condition", "Stock Attributes"}) optionsTab->addTab(S(t));
    // The tabs are as wide as their captions need, the frames and Close follow them.
    const int tabWidth = std::max(ToPixels(5400), optionsTab->sizeHint().width());
    optionsTab->setGeometry(ToPixels(120), ToPixels(120), tabWidth, ToPixels(500));
    const int wider = tabWidth - ToPixels(5400);

    struct Frame {
        ProductKind kind;
        const char *caption, *chooser, *box, *list, *add, *remove;
        int maxLength;
    };
    // The rows must keep the order of the tabs, because the row number becomes the frame's index
    // in fraProd. A null chooser means the table has no category to choose, and a length of 0 sets
    // no limit.
    const Frame frames[] = {
        {ProductKind::Category, "Stock Category", nullptr, "stockTxt", "stockLst", "addCmd", "removeCmd", 30},
        {ProductKind::SubCategory, "Sub Category", "subCatCbo", "subCatTxt", "subCatLst", "subCatAdd", "subCatRemove", 30},
        {ProductKind::Grade, "Grades", nullptr, "gradeTxt", "gradeLst", "addGCbt", "removeGCbt", 0},
        {ProductKind::Condition, "Condition", nullptr, "condTxt", "condLst", "addCCbt", "removeCCbt", 0},
        {ProductKind::Attribute, "Attributes", "attribSelCbo", "attribTxt", "attribLst", "addACbt", "removeACbt", 50},
    };
    for (int i = 0; i < 5; ++i) {
        const Frame &f = frames[i];
        auto *g = new QGroupBox(S(f.caption), this);
        g->setObjectName(QStringLiteral("fraProd(%1)").arg(i));
        g->setGeometry(ToPixels(240), ToPixels(780), ToPixels(5175) + wider, ToPixels(ProductFrameHeight(i)));
        auto *grid = new QGridLayout(g);
        QComboBox *chooser = nullptr;
        int row = 0;
        // A chooser takes grid row 0 and pushes the rest down: the box and Add are then in row 1
        // and the list and Remove in row 2, instead of rows 0 and 1.
        if (f.chooser) {
            chooser = new QComboBox(g);
            chooser->setObjectName(S(f.chooser));
            grid->addWidget(chooser, row++, 0, 1, 2);
        }
        QLineEdit *e = Edit(S(f.box), g, f.maxLength);
        QListWidget *l = List(S(f.list), g);
        auto *add = Button(S(f.add), QStringLiteral("Add"), g);
        auto *remove = Button(S(f.remove), QStringLiteral("Remove"), g);
        grid->addWidget(e, row, 0);
        grid->addWidget(add, row++, 1);
        grid->addWidget(l, row, 0);
        grid->addWidget(remove, row, 1, Qt::AlignTop);
        fraProd[i] = g;
        const int kind = int(f.kind);
        onClick(add, S(f.add), [this, kind] { productAdd(kind); });
        onClick(remove, S(f.remove), [this, kind] { productRemove(kind); });
        // Enter adds the entry and the text is held in one case: capitals, except for attributes,
        // which are kept in small letters. Sub categories stay as typed and have no Enter
        // shortcut.
        if (f.kind != ProductKind::SubCategory) {
            connect(e, &QLineEdit::returnPressed, add, &QPushButton::click);
            KeepCase(e, f.kind != ProductKind::Attribute);
        }
        switch (f.kind) {
        case ProductKind::Category: stockTxt = e; stockLst = l; break;
        case ProductKind::SubCategory: subCatTxt = e; subCatLst = l; subCatCbo = chooser; break;
        case ProductKind::Grade: gradeTxt = e; gradeLst = l; break;
        case ProductKind::Condition: condTxt = e; condLst = l; break;
        case ProductKind::Attribute: attribTxt = e; attribLst = l; attribSelCbo = chooser; break;
        }
    }
    connect(subCatCbo, &QComboBox::currentTextChanged, this, [this] { guarded(QStringLiteral("subCatCbo"), [this] { PopSubCatList(); }); });
    connect(attribSelCbo, &QComboBox::currentTextChanged, this,
            [this] { guarded(QStringLiteral("attribSelCbo"), [this] { PopAttribList(); }); });
    // Connected after the tabs were added: the first tab added to an empty bar emits
    // currentChanged, and ShowProdFrame needs the frames and the Close button to exist.
    connect(optionsTab, &QTabBar::currentChanged, this,
            [this](int i) { guarded(QStringLiteral("optionsTab"), [this, i] { ShowProdFrame(i); }); });
    closeCmd = Button(QStringLiteral("closeCmd"), QStringLiteral("Close"), this);
    onClick(closeCmd, QStringLiteral("closeCmd"), [this] { closeWindow(); });
    ShowProdFrame(0);
}

int ProductPage::neededWidth() const { return optionsTab->geometry().right() + 1 + ToPixels(120); }

void ProductPage::Reset()
{
    for (QLineEdit *e : {stockTxt, subCatTxt, gradeTxt, condTxt, attribTxt}) e->clear();
    // fillCategoryChoosers blanks the sub category chooser with its signals blocked, so nothing in
    // ProductInit would empty this list.
    subCatLst->clear();
}

void ProductPage::ShowProdFrame(int index)
{
    if (index < 0) return;
    Hourglass wait;
    OstrevanBas::WindowLock freeze(owner());
    for (QGroupBox *g : fraProd) {
        g->move(ToPixels(240), ToPixels(780));
        g->setVisible(false);
    }
    fraProd[index]->setVisible(true);
    const ProductFrameLayout l = ProductFrameSize(index, owner()->toolbarHeightTwips());
    optionsTab->setProperty("heightTwips", l.tabHeight);
    closeCmd->setProperty("topTwips", l.closeTop);
    // Close keeps its distance from the tab bar's right end: at the designed width it stands at
    // 4200 twips, and a bar 30 pixels wider moves it 30 pixels right.
    closeCmd->setGeometry(ToPixels(4200) + optionsTab->width() - ToPixels(5400), ToPixels(l.closeTop), ToPixels(1200),
                          ToPixels(375));
    resize(width(), ToPixels(l.tabHeight));
    // 4 is this page's number counted from 1. The window takes the height only while that page is
    // current, so a call made while another page is shown leaves its height alone.
    owner()->pageHeightChanged(4, ToPixels(l.windowHeight));
}

void ProductPage::fillCategoryChoosers()
{
    // Without the blockers, clearing and refilling would run the choosers' handlers while the
    // refill is half done.
    const QSignalBlocker b1(subCatCbo), b2(attribSelCbo);
    stockLst->clear();
    subCatCbo->clear();
    attribSelCbo->clear();
    // Nothing is chosen after a refill.
    subCatCbo->addItem(QString());
    attribSelCbo->addItem(QString());
    const LookupList &cats = OstrevanBas::CategoryList;
    for (int r = 0; r < cats.rowCount(); ++r) {
        stockLst->addItem(cats.text(0, r));
        subCatCbo->addItem(cats.text(0, r));
        attribSelCbo->addItem(cats.text(0, r));
    }
}

// The category list, both choosers and the main window's Stock popup show the new categories.
void ProductPage::categoriesChanged()
{
    fillCategoryChoosers();
    if (Shell *shell = Shell::Current()) shell->RefreshStockMenu();
}

void ProductPage::fillList(QListWidget *list, int kind)
{
    list->clear();
    // Any kind but Grade reads the condition list, so callers pass just Grade or Condition.
    const LookupList &l = ProductKind(kind) == ProductKind::Grade ? OstrevanBas::GradeList : OstrevanBas::ConditionList;
    for (int r = 0; r < l.rowCount(); ++r) list->addItem(l.text(0, r));
}

void ProductPage::ProductInit()
{
    Hourglass wait;
    OstrevanBas::WindowLock freeze(owner());
    // The fetches come first, since the fill steps below read the lookup lists and fetch nothing
    // themselves.
    OstrevanBas::GetStock();
    OstrevanBas::GetGrades();
    OstrevanBas::GetConditions();
    OstrevanBas::GetStockAttributes();
    fillCategoryChoosers();
    fillList(gradeLst, int(ProductKind::Grade));
    fillList(condLst, int(ProductKind::Condition));
    PopAttribList();
    // setCurrentIndex emits no signal when the tab is already current, so that case calls
    // ShowProdFrame itself; otherwise the signal does it.
    if (optionsTab->currentIndex() == 0) ShowProdFrame(0);
    else optionsTab->setCurrentIndex(0);
}

void ProductPage::PopSubCatList() { ListEntriesOf(OstrevanBas::SubCategoryList, subCatCbo->currentText(), subCatLst); }
void ProductPage::PopAttribList() { ListEntriesOf(OstrevanBas::StockAttributeList, attribSelCbo->currentText(), attribLst); }

// The category chooser's text of a frame that has one.
QString ProductPage::chosenCategory(int k) const
{
    const auto kind = ProductKind(k);
    if (kind == ProductKind::SubCategory) return subCatCbo->currentText();
    if (kind == ProductKind::Attribute) return attribSelCbo->currentText();
    return QString();
}

// Shows a table again after an add or a removal, from its reloaded list.
void ProductPage::showProductChange(int k)
{
    const auto kind = ProductKind(k);
    switch (kind) {
    case ProductKind::Category: categoriesChanged(); break;
    case ProductKind::SubCategory: PopSubCatList(); break;
    case ProductKind::Grade:
    case ProductKind::Condition: fillList(kind == ProductKind::Grade ? gradeLst : condLst, k); break;
    case ProductKind::Attribute: PopAttribList(); break;
    }
}

void ProductPage::productAdd(int k)
{
    const auto kind = ProductKind(k);
    // The array follows the order of ProductKind, and at() throws for a kind outside 0..4.
    QLineEdit *box = std::array<QLineEdit *, 5>{stockTxt, subCatTxt, gradeTxt, condTxt, attribTxt}.at(k);
    const QString category = chosenCategory(k);
    Hourglass wait;
    // Empty or too long text stays in the box to be corrected, a duplicate is cleared away, and
    // only Added reaches the refill below.
    switch (AddProductEntry(kind, box->text(), category)) {
    case ProductAddResult::Ignored: return;
    case ProductAddResult::EmptyField: Invalid(QStringLiteral("Field is Empty!")); return;
    case ProductAddResult::GradeTooLong:
        Invalid(QStringLiteral("Grades should only consist of single characters.\r\ne.g. A, B, C, D or 1, 2, 3, 4 etc"),
                QStringLiteral("Invalid Entry"), Seams::Icon::Information);
        return;
    case ProductAddResult::Duplicate: {
        static const char *messages[] = {"Category already exists!", "Sub Category already exists!", "Grade already exists!",
                                         "Condition already exists!", "Attribute already exists!"};
        Invalid(S(messages[k]));
        box->clear();
        return;
    }
    case ProductAddResult::Added: break;
    }
    box->clear();
    showProductChange(k);
}

void ProductPage::productRemove(int k)
{
    QListWidget *list = std::array<QListWidget *, 5>{stockLst, subCatLst, gradeLst, condLst, attribLst}.at(k);
    // The entry is known by its text, not its row number, and an empty text counts as nothing
    // selected.
    const QString selected = SelectedText(list);
    if (selected.isEmpty()) {
        NothingSelected();
        return;
    }
    const QString category = chosenCategory(k);
    Hourglass wait;
    RemoveProductEntry(ProductKind(k), selected, category);
    // The refill also drops the selection, so a second click on Remove reports that nothing is
    // selected instead of taking the next entry.
    showProductChange(k);
}
