#include "settings/ui/frmOptions.h"

#include "core/AppError.h"
#include "core/CompanyDetails.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/frmLogin.h"
#include "data/Database.h"
#include "core/ui/Shell.h"
#include "settings/CompanyAdmin.h"
#include "settings/DataMisc.h"
#include "settings/FinanceAdmin.h"
#include "settings/Layout.h"
#include "settings/ProductAdmin.h"
#include "settings/Rights.h"
#include "settings/UserAdmin.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Settings;

namespace {

const QString Module = QStringLiteral("frmOptions");

using Hourglass = OstrevanBas::HourGlass;
using DrawFreeze = OstrevanBas::WindowLock;

QString S(const char *s) { return QString::fromLatin1(s); }

QLineEdit *Edit(const QString &name, QWidget *parent, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QPushButton *Button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QListWidget *List(const QString &name, QWidget *parent)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(name);
    return l;
}

// Keeps a box's text in one letter case while it is typed, the caret where it was
// (or, for initials, after the last character).
void KeepCase(QLineEdit *e, bool upper, bool caretToEnd = false)
{
    QObject::connect(e, &QLineEdit::textChanged, e, [e, upper, caretToEnd](const QString &t) {
        const QString cased = upper ? t.toUpper() : t.toLower();
        if (cased != t) {
            const int pos = e->cursorPosition();
            e->setText(cased);
            e->setCursorPosition(caretToEnd ? int(cased.size()) : pos);
        } else if (caretToEnd) {
            e->setCursorPosition(int(t.size()));
        }
    });
}

// The text of the selected row; empty when none is selected.
QString SelectedText(QListWidget *l)
{
    const auto items = l->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

void Invalid(const QString &text, const QString &title = QStringLiteral("Invalid Entry"),
             Seams::Icon icon = Seams::Icon::Exclamation)
{
    Seams::MsgBox(text, icon, Seams::Buttons::OK, title);
}

void NothingSelected() { Invalid(QStringLiteral("Nothing is selected"), QStringLiteral("Invalid Option")); }

const LookupList &FinanceList(FinanceKind kind)
{
    switch (kind) {
    case FinanceKind::TaxCode: return OstrevanBas::TaxCodeList;
    case FinanceKind::Payment: return OstrevanBas::PaymentTypeList;
    case FinanceKind::Card: return OstrevanBas::CardTypeList;
    case FinanceKind::Currency: return OstrevanBas::CurrencyList;
    case FinanceKind::CreditTerm: break;
    }
    return OstrevanBas::CreditTermList;
}

} // namespace

frmOptions::frmOptions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    DrawFreeze freeze(this);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar1->setGeometry(0, 0, 2000, ToPixels(ToolbarHeightTwips));
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (int i = 1; i <= PageCount; ++i) {
        QAction *a = Toolbar1->addAction(S(Page(i).caption));
        a->setObjectName(QStringLiteral("Toolbar1_") + S(Page(i).caption));
        a->setCheckable(true);
        group->addAction(a);
        m_buttons[i - 1] = a;
        connect(a, &QAction::triggered, this, [this, i] { Guarded(Module, QStringLiteral("Toolbar1"), [&] { ClickToolbar(i); }); });
    }

    for (int i = 0; i < PageCount; ++i) {
        auto *f = new QFrame(this);
        f->setObjectName(QStringLiteral("fraSettings(%1)").arg(i));
        f->setFrameShape(i >= 5 ? QFrame::Box : QFrame::NoFrame);
        const PagePanel &p = Page(i + 1);
        f->setGeometry(0, ToPixels(840), ToPixels(p.widthTwips), ToPixels(p.heightTwips));
        f->setVisible(i == 0);
        fraSettings[i] = f;
    }
    buildLogoPage(fraSettings[0]);
    buildCompanyPage(fraSettings[1]);
    buildFinancePage(fraSettings[2]);
    buildProductPage(fraSettings[3]);
    buildUserPage(fraSettings[4]);
    buildDataPage(fraSettings[5]);
    buildMiscPage(fraSettings[6]);

    Guarded(Module, QStringLiteral("PopulateImage"), [&] { PopulateImage(); });
    fitTo(LoadedWindowSize());
    addUserTrue = false;
    applyAccess();
}

// Esc presses the User page's Close while that page is shown.
void frmOptions::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_page == 5) {
        findChild<QPushButton *>(QStringLiteral("cbtCancel(2)"))->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

frmOptions *frmOptions::OpenForFirstUser()
{
    auto *w = Forms::Load<frmOptions>(QStringLiteral("frmOptions"));
    Forms::ShowChild(w);
    w->addUserTrue = true;
    w->ClickToolbar(5);
    w->adminChk->setChecked(true);
    return w;
}

void frmOptions::fitTo(QSize twips)
{
    setFixedSize(ToPixels(twips.width()), ToPixels(twips.height()));
    Toolbar1->setFixedWidth(width());
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->adjustSize();
}

// Only a signed-in administrator reaches every page; with no users at all only the
// User page, in add mode, is open so that the first administrator can be created.
void frmOptions::applyAccess()
{
    const bool admin = SignedInAdmin();
    for (int i = 0; i < PageCount; ++i) m_buttons[i]->setEnabled(admin || (i == 4 && NoUsers()));
    if (!admin) {
        fraSettings[0]->setVisible(false);
        cbtNewUser->setEnabled(false);
        adminChk->setEnabled(false);
    }
}

QPushButton *frmOptions::cancelButton(int index, QWidget *parent)
{
    auto *b = Button(QStringLiteral("cbtCancel(%1)").arg(index), QStringLiteral("Close"), parent);
    connect(b, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("cbtCancel"), [&] { closeWindow(); }); });
    return b;
}

void frmOptions::closeWindow() { Forms::Unload(this); }

void frmOptions::ClickToolbar(int index)
{
    const PagePanel &page = Page(index);  // throws outside 1..7
    if (!m_buttons[index - 1]->isEnabled()) return;
    Hourglass wait;
    DrawFreeze freeze(this);
    for (QAction *a : m_buttons) a->setChecked(false);
    m_buttons[index - 1]->setChecked(true);
    for (QFrame *f : fraSettings) f->setVisible(false);
    fraSettings[index - 1]->setVisible(true);
    m_page = index;
    fitTo(PageWindowSize(index, ToTwips(Toolbar1->height())));
    const QString caption = S(page.caption);
    resetPage(index);
    if (caption == QLatin1String("Company")) Guarded(Module, QStringLiteral("DetailsInit"), [&] { DetailsInit(); });
    else if (caption == QLatin1String("User")) Guarded(Module, QStringLiteral("UserInit"), [&] { UserInit(); });
    else if (caption == QLatin1String("Financial")) Guarded(Module, QStringLiteral("FinanceInit"), [&] { FinanceInit(); });
    else if (caption == QLatin1String("Product")) Guarded(Module, QStringLiteral("ProductInit"), [&] { ProductInit(); });
    else if (caption == QLatin1String("Data")) Guarded(Module, QStringLiteral("DataInit"), [&] { DataInit(); });
    else if (caption == QLatin1String("Misc")) Guarded(Module, QStringLiteral("MiscInit"), [&] { MiscInit(); });
}

// Puts a page's boxes back to their loaded state before it is filled again.
void frmOptions::resetPage(int index)
{
    switch (index) {
    case 2:
        for (QWidget *w : m_companyBoxes) {
            if (auto *e = qobject_cast<QLineEdit *>(w)) e->setText(e->objectName() == QLatin1String("txtName")
                                                                       ? QStringLiteral("Company Name") : QString());
            else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) p->clear();
        }
        break;
    case 3:
        txtSurcharge->setText(QStringLiteral("0"));
        txtSalesPercent->setText(QStringLiteral("0"));
        break;
    case 4:
        for (QLineEdit *e : {stockTxt, subCatTxt, gradeTxt, condTxt, attribTxt}) e->clear();
        subCatLst->clear();
        break;
    case 6: txtSageODBC->clear(); break;
    case 7: chkIntermec->setChecked(false); break;
    default: break;
    }
}

// ---------------------------------------------------------------- Logo

void frmOptions::buildLogoPage(QFrame *panel)
{
    txtLogo = Edit(QStringLiteral("txtLogo"), panel);
    txtLogo->setGeometry(8, 8, 230, 22);
    auto *browse = Button(QStringLiteral("cbtBrowse"), QStringLiteral("Browse"), panel);
    browse->setGeometry(280, 8, 80, 24);
    auto *scale = Button(QStringLiteral("cbtScale"), QStringLiteral("Scale to Fit"), panel);
    scale->setGeometry(280, 40, 80, 24);
    auto *close = cancelButton(1, panel);
    close->setGeometry(280, 290, 80, 24);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setGeometry(8, 40, ToPixels(3975), ToPixels(3975));
    connect(browse, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("cbtBrowse"), [&] { cbtBrowse_Click(); }); });
    connect(scale, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("cbtScale"), [&] { cbtScale_Click(); }); });
}

void frmOptions::PopulateImage()
{
    OstrevanBas::SetLogo();
    const QString file = Db::DataFolder() + QStringLiteral("/image/logo.dat");
    if (!QFileInfo(file).isFile()) return;
    QPixmap pic;
    if (!pic.load(file)) throw AppError(481, QStringLiteral("Invalid picture"));
    m_stretch = false;
    Image1->setScaledContents(false);
    Image1->setPixmap(pic);
    Image1->resize(pic.size());
    if (ToTwips(Image1->height()) > 3975 || ToTwips(Image1->width()) > 3975) cbtScale_Click();
}

void frmOptions::cbtBrowse_Click()
{
    Seams::FileChoice choice;
    choice.filter = QStringLiteral("JPEG (*.JPG *.jpg);;Pictures (*.bmp)");
    const QString path = Seams::current().openFile(choice);
    txtLogo->setProperty("tag", QFileInfo(path).fileName());
    txtLogo->setText(path);
    if (path.isEmpty()) return;
    OstrevanBas::SaveLogo(path, QFileInfo(path).fileName());
    OstrevanBas::SetLogo();
    PopulateImage();
}

void frmOptions::cbtScale_Click()
{
    if (Image1->pixmap().isNull()) return;
    m_stretch = true;
    Image1->setScaledContents(true);
    const QSize fitted = ScaleToFit(QSize(ToTwips(Image1->width()), ToTwips(Image1->height())));
    Image1->resize(ToPixels(fitted.width()), ToPixels(fitted.height()));
}

// ---------------------------------------------------------------- Company

void frmOptions::buildCompanyPage(QFrame *panel)
{
    auto *grid = new QGridLayout(panel);
    int row = 0;
    const auto &fields = CompanyFields();
    for (int i = 0; i < fields.size(); ++i) {
        const CompanyField &f = fields.at(i);
        auto *label = new QLabel(S(f.label), panel);
        QWidget *box = nullptr;
        if (f.stripQuotes) {
            auto *p = new QPlainTextEdit(panel);
            p->setObjectName(S(f.box));
            p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box = p;
        } else {
            QLineEdit *e = Edit(S(f.box), panel);
            if (i == 0) {
                QFont big = e->font();
                big.setBold(true);
                big.setPointSizeF(big.pointSizeF() * 1.5);
                e->setFont(big);
                e->setText(QStringLiteral("Company Name"));
            }
            box = e;
        }
        m_companyBoxes << box;
        const int col = (i < 7 || f.stripQuotes) ? 0 : 2;
        const int r = f.stripQuotes ? 7 + (i - 12) : (i < 7 ? i : i - 7 + 1);
        grid->addWidget(label, r, col);
        grid->addWidget(box, r, col + 1, 1, f.stripQuotes ? 3 : 1);
        row = std::max(row, r);
    }
    auto *ok = Button(QStringLiteral("cbtOK"), QStringLiteral("Apply"), panel);
    grid->addWidget(ok, row + 1, 2);
    grid->addWidget(cancelButton(0, panel), row + 1, 3);
    connect(ok, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("cbtOK"), [&] { cbtOK_Click(); }); });
}

void frmOptions::DetailsInit()
{
    const auto row = ReadCompanyRow();
    if (!row) return;
    const auto &fields = CompanyFields();
    for (int i = 0; i < fields.size(); ++i) {
        const QString v = row->value(S(fields.at(i).column)).trimmed();
        if (v.isEmpty()) continue;
        QWidget *w = m_companyBoxes.at(i);
        if (auto *e = qobject_cast<QLineEdit *>(w)) e->setText(v);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) p->setPlainText(v);
    }
}

void frmOptions::cbtOK_Click()
{
    QMap<QString, QString> boxes;
    const auto &fields = CompanyFields();
    for (int i = 0; i < fields.size(); ++i) {
        QWidget *w = m_companyBoxes.at(i);
        QString text;
        if (auto *e = qobject_cast<QLineEdit *>(w)) text = e->text();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) text = p->toPlainText();
        boxes.insert(S(fields.at(i).column), text);
    }
    Hourglass wait;
    ApplyCompanyDetails(boxes);
    resetPage(2);
    DetailsInit();
}

// ---------------------------------------------------------------- Financial

void frmOptions::buildFinancePage(QFrame *panel)
{
    auto *grid = new QGridLayout(panel);
    txtTaxCode = Edit(QStringLiteral("txtTaxCode"), panel);
    txtTaxCode->setReadOnly(true);
    txtTaxPercent = Edit(QStringLiteral("txtTaxPercent"), panel);
    lstTaxCode = List(QStringLiteral("lstTaxCode"), panel);
    lstTaxPercent = List(QStringLiteral("lstTaxPercent"), panel);
    auto *taxBox = new QWidget(panel);
    auto *tg = new QGridLayout(taxBox);
    tg->setContentsMargins(0, 0, 0, 0);
    tg->addWidget(new QLabel(QStringLiteral("Tax Code:"), taxBox), 0, 0);
    tg->addWidget(new QLabel(QStringLiteral("Percent:"), taxBox), 0, 1);
    tg->addWidget(txtTaxCode, 1, 0);
    tg->addWidget(txtTaxPercent, 1, 1);
    tg->addWidget(lstTaxCode, 2, 0);
    tg->addWidget(lstTaxPercent, 2, 1);
    auto *taxAdd = Button(QStringLiteral("OKButton"), QStringLiteral("Add"), taxBox);
    auto *taxRemove = Button(QStringLiteral("cbtRemove"), QStringLiteral("Remove"), taxBox);
    tg->addWidget(taxAdd, 3, 0);
    tg->addWidget(taxRemove, 3, 1);
    grid->addWidget(taxBox, 0, 0);
    connect(taxAdd, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("OKButton"), [&] { OKButton_Click(); }); });
    connect(txtTaxPercent, &QLineEdit::returnPressed, taxAdd, &QPushButton::click);
    connect(taxRemove, &QPushButton::clicked, this,
            [this] { Guarded(Module, QStringLiteral("cbtRemove"), [&] { financeRemove(int(FinanceKind::TaxCode)); }); });

    struct Group {
        FinanceKind kind;
        const char *label, *box, *list, *add, *remove;
        bool enterAdds;
        int row, col;
    };
    const Group groups[] = {
        {FinanceKind::Payment, "Payments:", "txtPayment", "lstPayment", "cbtPayAdd", "cbtPayRemove", true, 0, 1},
        {FinanceKind::Card, "Card Types:", "txtCardTypes", "lstCardTypes", "cbtAddCard", "cbtRemoveCard", false, 0, 2},
        {FinanceKind::CreditTerm, "Credit Terms:", "txtCreditTerms", "lstCreditTerms", "cbtTermAdd", "cbtTermRemove", false, 1, 0},
        {FinanceKind::Currency, "Currency:", "txtCurrency", "lstCurrency", "cbtAddCurr", "cbtRemoveCurr", true, 1, 1},
    };
    for (const Group &g : groups) {
        auto *box = new QWidget(panel);
        auto *v = new QGridLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(new QLabel(S(g.label), box), 0, 0, 1, 2);
        QLineEdit *e = Edit(S(g.box), box);
        QListWidget *l = List(S(g.list), box);
        auto *add = Button(S(g.add), QStringLiteral("Add"), box);
        auto *remove = Button(S(g.remove), QStringLiteral("Remove"), box);
        v->addWidget(e, 1, 0, 1, 2);
        v->addWidget(l, 2, 0, 1, 2);
        v->addWidget(add, 3, 0);
        v->addWidget(remove, 3, 1);
        grid->addWidget(box, g.row, g.col);
        const int kind = int(g.kind);
        const QString addName = S(g.add), removeName = S(g.remove);
        connect(add, &QPushButton::clicked, this, [this, kind, addName] { Guarded(Module, addName, [&] { financeAdd(kind); }); });
        connect(remove, &QPushButton::clicked, this,
                [this, kind, removeName] { Guarded(Module, removeName, [&] { financeRemove(kind); }); });
        if (g.enterAdds) connect(e, &QLineEdit::returnPressed, add, &QPushButton::click);
        switch (g.kind) {
        case FinanceKind::Payment: txtPayment = e; lstPayment = l; break;
        case FinanceKind::Card: txtCardTypes = e; lstCardTypes = l; break;
        case FinanceKind::Currency: txtCurrency = e; lstCurrency = l; break;
        case FinanceKind::CreditTerm: txtCreditTerms = e; lstCreditTerms = l; break;
        case FinanceKind::TaxCode: break;
        }
    }
    auto *percents = new QWidget(panel);
    auto *pv = new QVBoxLayout(percents);
    pv->setContentsMargins(0, 0, 0, 0);
    txtSurcharge = Edit(QStringLiteral("txtSurcharge"), percents);
    txtSurcharge->setText(QStringLiteral("0"));
    txtSalesPercent = Edit(QStringLiteral("txtSalesPercent"), percents);
    txtSalesPercent->setText(QStringLiteral("0"));
    pv->addWidget(new QLabel(QStringLiteral("Default Surcharge % :"), percents));
    pv->addWidget(txtSurcharge);
    pv->addWidget(new QLabel(QStringLiteral("Alter Sales Prices % :"), percents));
    pv->addWidget(txtSalesPercent);
    auto *apply = Button(QStringLiteral("cbtFinanceApply"), QStringLiteral("Apply"), percents);
    pv->addWidget(apply);
    pv->addWidget(cancelButton(3, percents));
    grid->addWidget(percents, 1, 2);
    connect(apply, &QPushButton::clicked, this,
            [this] { Guarded(Module, QStringLiteral("cbtFinanceApply"), [&] { cbtFinanceApply_Click(); }); });
}

namespace {
QListWidget *ListOf(FinanceKind kind, QListWidget *tax, QListWidget *pay, QListWidget *card, QListWidget *curr,
                    QListWidget *term)
{
    switch (kind) {
    case FinanceKind::TaxCode: return tax;
    case FinanceKind::Payment: return pay;
    case FinanceKind::Card: return card;
    case FinanceKind::Currency: return curr;
    case FinanceKind::CreditTerm: break;
    }
    return term;
}
} // namespace

void frmOptions::FinanceInit()
{
    for (QListWidget *l : {lstTaxCode, lstTaxPercent, lstPayment, lstCardTypes, lstCurrency, lstCreditTerms}) l->clear();
    for (QLineEdit *e : {txtTaxCode, txtTaxPercent, txtPayment, txtCardTypes, txtCurrency, txtCreditTerms}) e->clear();
    const LookupList &tax = OstrevanBas::TaxCodeList;
    if (tax.text(0, 0).isEmpty()) {
        txtTaxCode->setText(QStringLiteral("T0"));
    } else {
        QStringList codes;
        for (int r = 0; r < tax.rowCount(); ++r) {
            lstTaxCode->addItem(tax.text(0, r));
            lstTaxPercent->addItem(tax.text(1, r));
            codes << tax.text(0, r);
        }
        txtTaxCode->setText(NextTaxCode(codes));
    }
    for (FinanceKind kind : {FinanceKind::Payment, FinanceKind::Card, FinanceKind::Currency, FinanceKind::CreditTerm}) {
        const LookupList &list = FinanceList(kind);
        // A kind with no rows shows the loader's one blank line.
        if (list.isEmpty()) continue;
        QListWidget *l = ListOf(kind, lstTaxCode, lstPayment, lstCardTypes, lstCurrency, lstCreditTerms);
        for (int r = 0; r < list.rowCount(); ++r) l->addItem(list.text(0, r));
    }
    if (const auto s = StoredSurcharge()) txtSurcharge->setText(*s);
}

void frmOptions::financeAdd(int k)
{
    const auto kind = FinanceKind(k);
    QLineEdit *box = kind == FinanceKind::Payment ? txtPayment
                     : kind == FinanceKind::Card  ? txtCardTypes
                     : kind == FinanceKind::Currency ? txtCurrency
                                                     : txtCreditTerms;
    if (box->text().isEmpty()) return;
    Hourglass wait;
    const AddResult r = AddFinanceEntry(kind, box->text());
    box->clear();
    if (r == AddResult::Duplicate) {
        Invalid(S(Info(kind).duplicateMessage));
        return;
    }
    FinanceInit();
}

void frmOptions::OKButton_Click()
{
    const QString rate = txtTaxPercent->text();
    if (rate.isEmpty() || !IsNumericText(rate)) {
        Invalid(rate.isEmpty() ? QStringLiteral("Tax Percent cannot be empty!") : QStringLiteral("Tax Percent should be numeric!"));
        txtTaxPercent->setFocus();
        txtTaxPercent->selectAll();
        return;
    }
    // A code emptied by a refused duplicate is offered again.
    if (txtTaxCode->text().trimmed().isEmpty()) {
        QStringList codes;
        for (int r = 0; r < lstTaxCode->count(); ++r) codes << lstTaxCode->item(r)->text();
        txtTaxCode->setText(NextTaxCode(codes));
    }
    Hourglass wait;
    if (AddTaxCode(txtTaxCode->text().trimmed(), rate) == AddResult::Duplicate) {
        Invalid(QStringLiteral("Tax code already exists!"));
        txtTaxCode->clear();
        return;
    }
    FinanceInit();
}

void frmOptions::financeRemove(int k)
{
    const auto kind = FinanceKind(k);
    const QString selected = SelectedText(ListOf(kind, lstTaxCode, lstPayment, lstCardTypes, lstCurrency, lstCreditTerms));
    if (selected.isEmpty()) {
        NothingSelected();
        return;
    }
    Hourglass wait;
    RemoveFinanceEntry(kind, selected);
    FinanceInit();
}

void frmOptions::cbtFinanceApply_Click()
{
    switch (CheckFinanceApply(txtSurcharge->text(), txtSalesPercent->text())) {
    case ApplyCheck::SurchargeNotNumeric:
        Invalid(QStringLiteral("Default Surcharge should be numeric!"));
        txtSurcharge->setFocus();
        txtSurcharge->selectAll();
        return;
    case ApplyCheck::PercentNotNumeric:
        Invalid(QStringLiteral("Alter Sales Prices should be numeric!"));
        txtSalesPercent->setFocus();
        txtSalesPercent->selectAll();
        return;
    case ApplyCheck::Ok: break;
    }
    Hourglass wait;
    // The box goes back to 0 only once the change is committed.
    if (ApplyFinance(txtSurcharge->text(), txtSalesPercent->text())) txtSalesPercent->setText(QStringLiteral("0"));
}

// ---------------------------------------------------------------- Product

void frmOptions::buildProductPage(QFrame *panel)
{
    optionsTab = new QTabBar(panel);
    optionsTab->setObjectName(QStringLiteral("optionsTab"));
    for (const char *t : {"Category", "Sub Category", "Stock Grade", "Stock Condition", "Stock Attributes"}) optionsTab->addTab(S(t));
    optionsTab->setGeometry(ToPixels(120), ToPixels(120), ToPixels(5400), ToPixels(500));

    struct Frame {
        ProductKind kind;
        const char *caption, *chooser, *box, *list, *add, *remove;
        int maxLength;
    };
    const Frame frames[] = {
        {ProductKind::Category, "Stock Category", nullptr, "stockTxt", "stockLst", "addCmd", "removeCmd", 30},
        {ProductKind::SubCategory, "Sub Category", "subCatCbo", "subCatTxt", "subCatLst", "subCatAdd", "subCatRemove", 30},
        {ProductKind::Grade, "Grades", nullptr, "gradeTxt", "gradeLst", "addGCbt", "removeGCbt", 0},
        {ProductKind::Condition, "Condition", nullptr, "condTxt", "condLst", "addCCbt", "removeCCbt", 0},
        {ProductKind::Attribute, "Attributes", "attribSelCbo", "attribTxt", "attribLst", "addACbt", "removeACbt", 50},
    };
    for (int i = 0; i < 5; ++i) {
        const Frame &f = frames[i];
        auto *g = new QGroupBox(S(f.caption), panel);
        g->setObjectName(QStringLiteral("fraProd(%1)").arg(i));
        g->setGeometry(ToPixels(240), ToPixels(780), ToPixels(5175), ToPixels(ProductFrameHeight(i)));
        auto *grid = new QGridLayout(g);
        QComboBox *chooser = nullptr;
        int row = 0;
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
        const QString addName = S(f.add), removeName = S(f.remove);
        connect(add, &QPushButton::clicked, this, [this, kind, addName] { Guarded(Module, addName, [&] { productAdd(kind); }); });
        connect(remove, &QPushButton::clicked, this,
                [this, kind, removeName] { Guarded(Module, removeName, [&] { productRemove(kind); }); });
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
    connect(subCatCbo, &QComboBox::currentTextChanged, this,
            [this] { Guarded(Module, QStringLiteral("subCatCbo"), [&] { PopSubCatList(); }); });
    connect(attribSelCbo, &QComboBox::currentTextChanged, this,
            [this] { Guarded(Module, QStringLiteral("attribSelCbo"), [&] { PopAttribList(); }); });
    connect(optionsTab, &QTabBar::currentChanged, this,
            [this](int i) { Guarded(Module, QStringLiteral("optionsTab"), [&] { ShowProdFrame(i); }); });
    closeCmd = Button(QStringLiteral("closeCmd"), QStringLiteral("Close"), panel);
    connect(closeCmd, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("closeCmd"), [&] { closeWindow(); }); });
    ShowProdFrame(0);
}

void frmOptions::ShowProdFrame(int index)
{
    if (index < 0) return;
    Hourglass wait;
    DrawFreeze freeze(this);
    for (QGroupBox *g : fraProd) {
        g->move(ToPixels(240), ToPixels(780));
        g->setVisible(false);
    }
    fraProd[index]->setVisible(true);
    const ProductFrameLayout l = ProductFrameSize(index, ToTwips(Toolbar1->height()));
    optionsTab->setProperty("heightTwips", l.tabHeight);
    closeCmd->setProperty("topTwips", l.closeTop);
    closeCmd->setGeometry(ToPixels(4200), ToPixels(l.closeTop), ToPixels(1200), ToPixels(375));
    fraSettings[3]->resize(fraSettings[3]->width(), ToPixels(l.tabHeight));
    if (m_page == 4) setFixedHeight(ToPixels(l.windowHeight));
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->adjustSize();
}

void frmOptions::fillCategoryChoosers()
{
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
void frmOptions::categoriesChanged()
{
    fillCategoryChoosers();
    if (Shell *shell = Shell::Current()) shell->RefreshStockMenu();
}

void frmOptions::fillList(QListWidget *list, int kind)
{
    list->clear();
    const LookupList &l = ProductKind(kind) == ProductKind::Grade ? OstrevanBas::GradeList : OstrevanBas::ConditionList;
    for (int r = 0; r < l.rowCount(); ++r) list->addItem(l.text(0, r));
}

void frmOptions::ProductInit()
{
    Hourglass wait;
    DrawFreeze freeze(this);
    OstrevanBas::GetStock();
    OstrevanBas::GetGrades();
    OstrevanBas::GetConditions();
    OstrevanBas::GetStockAttributes();
    fillCategoryChoosers();
    fillList(gradeLst, int(ProductKind::Grade));
    fillList(condLst, int(ProductKind::Condition));
    PopAttribList();
    if (optionsTab->currentIndex() == 0) ShowProdFrame(0);
    else optionsTab->setCurrentIndex(0);
}

namespace {
void ListEntriesOf(const LookupList &list, const QString &category, QListWidget *out)
{
    Hourglass wait;
    out->clear();
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.text(0, r) == category && !list.text(1, r).isEmpty()) out->addItem(list.text(1, r));
}
} // namespace

void frmOptions::PopSubCatList() { ListEntriesOf(OstrevanBas::SubCategoryList, subCatCbo->currentText(), subCatLst); }
void frmOptions::PopAttribList() { ListEntriesOf(OstrevanBas::StockAttributeList, attribSelCbo->currentText(), attribLst); }

// The category chooser's text of a frame that has one.
QString frmOptions::chosenCategory(int k) const
{
    const auto kind = ProductKind(k);
    if (kind == ProductKind::SubCategory) return subCatCbo->currentText();
    if (kind == ProductKind::Attribute) return attribSelCbo->currentText();
    return QString();
}

// Shows a table again after an add or a removal, from its reloaded list.
void frmOptions::showProductChange(int k)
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

void frmOptions::productAdd(int k)
{
    const auto kind = ProductKind(k);
    QLineEdit *box = std::array<QLineEdit *, 5>{stockTxt, subCatTxt, gradeTxt, condTxt, attribTxt}.at(k);
    const QString category = chosenCategory(k);
    Hourglass wait;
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

void frmOptions::productRemove(int k)
{
    const auto kind = ProductKind(k);
    QListWidget *list = std::array<QListWidget *, 5>{stockLst, subCatLst, gradeLst, condLst, attribLst}.at(k);
    const QString selected = SelectedText(list);
    if (selected.isEmpty()) {
        NothingSelected();
        return;
    }
    const QString category = chosenCategory(k);
    Hourglass wait;
    RemoveProductEntry(kind, selected, category);
    showProductChange(k);
}

// ---------------------------------------------------------------- User

void frmOptions::buildUserPage(QFrame *panel)
{
    cbtNewUser = Button(QStringLiteral("cbtNewUser"), QStringLiteral("New"), panel);
    addUserCbt = Button(QStringLiteral("addUserCbt"), QStringLiteral("Add"), panel);
    deleteCbt = Button(QStringLiteral("deleteCbt"), QStringLiteral("Delete"), panel);
    cbtClearOnline = Button(QStringLiteral("cbtClearOnline"), QStringLiteral("Clear Sign-in"), panel);
    QPushButton *close = cancelButton(2, panel);

    addFra = new QGroupBox(QStringLiteral("Login Details"), panel);
    addFra->setObjectName(QStringLiteral("addFra"));
    auto *af = new QFormLayout(addFra);
    usernameTxt = Edit(QStringLiteral("usernameTxt"), addFra, 20);
    txtInitials = Edit(QStringLiteral("txtInitials"), addFra);
    pwdTxt1 = Edit(QStringLiteral("pwdTxt1"), addFra, 20);
    pwdTxt2 = Edit(QStringLiteral("pwdTxt2"), addFra, 20);
    pwdTxt1->setEchoMode(QLineEdit::Password);
    pwdTxt2->setEchoMode(QLineEdit::Password);
    af->addRow(QStringLiteral("User Name"), usernameTxt);
    af->addRow(QStringLiteral("Initials"), txtInitials);
    af->addRow(QStringLiteral("Password"), pwdTxt1);
    af->addRow(QStringLiteral("Confirm Password"), pwdTxt2);

    editFra = new QGroupBox(QStringLiteral("Login Details"), panel);
    editFra->setObjectName(QStringLiteral("editFra"));
    auto *ef = new QFormLayout(editFra);
    usernameCmb = new QComboBox(editFra);
    usernameCmb->setObjectName(QStringLiteral("usernameCmb"));
    changePwdTxt = Edit(QStringLiteral("changePwdTxt"), editFra, 20);
    changePwdTxt->setEchoMode(QLineEdit::Password);
    changeIniTxt = Edit(QStringLiteral("changeIniTxt"), editFra);
    ef->addRow(QStringLiteral("User Name"), usernameCmb);
    ef->addRow(QStringLiteral("Password"), changePwdTxt);
    ef->addRow(QStringLiteral("Initials"), changeIniTxt);
    KeepCase(txtInitials, true, true);
    KeepCase(changeIniTxt, true, true);

    auto *rights = new QGroupBox(QStringLiteral("Menu Tab Permissions"), panel);
    auto *rv = new QVBoxLayout(rights);
    for (const RightBox &b : RightBoxes()) {
        auto *c = new QCheckBox(S(b.caption), rights);
        c->setObjectName(QStringLiteral("Check1(%1)").arg(b.index));
        c->setProperty("tag", QString::number(b.bit));
        c->setChecked(true);
        rv->addWidget(c);
        Check1[b.index] = c;
    }
    adminChk = new QCheckBox(QStringLiteral("Admin access rights"), panel);
    adminChk->setObjectName(QStringLiteral("adminChk"));

    const int fx = 8, fw = ToPixels(3000);
    addFra->setGeometry(fx, 8, fw, 150);
    editFra->setGeometry(fx, 8, fw, 150);
    rights->setGeometry(fx + fw + 8, 8, ToPixels(5895) - fw - 24, ToPixels(5600));
    adminChk->setGeometry(fx, 170, fw, 24);
    int y = 210;
    for (QPushButton *b : {cbtNewUser, addUserCbt, deleteCbt, cbtClearOnline, close}) {
        b->setGeometry(fx, y, fw, 26);
        y += 32;
    }

    connect(cbtNewUser, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("cbtNewUser"), [&] { cbtNewUser_Click(); }); });
    connect(addUserCbt, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("addUserCbt"), [&] { addUserCbt_Click(); }); });
    connect(deleteCbt, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("deleteCbt"), [&] { deleteCbt_Click(); }); });
    connect(cbtClearOnline, &QPushButton::clicked, this,
            [this] { Guarded(Module, QStringLiteral("cbtClearOnline"), [&] { cbtClearOnline_Click(); }); });
    connect(usernameCmb, &QComboBox::activated, this,
            [this] { Guarded(Module, QStringLiteral("usernameCmb"), [&] { usernameCmb_Click(); }); });
}

int frmOptions::rightsMask() const
{
    RightTicks ticks{};
    for (int i = 0; i < RightCount; ++i) ticks[i] = Check1[i]->isChecked();
    return MaskFromTicks(ticks);
}

void frmOptions::ClearRights()
{
    for (QCheckBox *c : Check1) c->setChecked(false);
    adminChk->setChecked(false);
}

void frmOptions::UserInit()
{
    DrawFreeze freeze(this);
    editFra->move(addFra->pos());
    // Without a signed-in administrator only the first user can be added.
    if (!SignedInAdmin()) addUserTrue = true;
    addFra->setVisible(addUserTrue);
    addFra->setEnabled(addUserTrue);
    editFra->setVisible(!addUserTrue);
    editFra->setEnabled(!addUserTrue);
    addUserCbt->setText(addUserTrue ? QStringLiteral("Add") : QStringLiteral("Update"));
    deleteCbt->setVisible(!addUserTrue);
    cbtClearOnline->setVisible(!addUserTrue);
    if (!addUserTrue) PopUsers();
}

void frmOptions::PopUsers()
{
    usernameCmb->clear();
    if (NoUsers()) {
        Seams::MsgBox(QStringLiteral("There are no Users in the Database!\r\nCreate a new user or contact Palterby support"),
                      Seams::Icon::Stop, Seams::Buttons::OK, QStringLiteral("Missing User"));
        addUserTrue = true;
        adminChk->setChecked(true);
        UserInit();
        return;
    }
    try {
        usernameCmb->addItems(ListUsers());
    } catch (const AppError &) {
        // A list that cannot be read whole keeps the names it has.
    }
    usernameCmb->setCurrentIndex(-1);
}

void frmOptions::cbtNewUser_Click()
{
    if (cbtNewUser->text() == QLatin1String("New")) {
        addUserTrue = true;
        cbtNewUser->setText(QStringLiteral("Edit"));
        changeIniTxt->clear();
        changePwdTxt->clear();
    } else {
        addUserTrue = false;
        cbtNewUser->setText(QStringLiteral("New"));
        txtInitials->clear();
        pwdTxt1->clear();
        pwdTxt2->clear();
    }
    ClearRights();
    UserInit();
}

void frmOptions::usernameCmb_Click()
{
    const QString name = usernameCmb->currentText();
    if (name.isEmpty()) return;
    std::optional<UserRow> row;
    {
        Hourglass wait;
        DrawFreeze freeze(this);
        row = FindUser(name);
        if (row) {
            adminChk->setChecked(row->admin);
            changeIniTxt->setText(row->initials);
            // The password is never shown: an empty box keeps it.
            changePwdTxt->clear();
            const RightTicks ticks = TicksFromMask(row->mask);
            for (int i = 0; i < RightCount; ++i) Check1[i]->setChecked(ticks[i]);
            cbtClearOnline->setEnabled(row->online || !row->computerName.isEmpty());
        }
    }
    if (!row) Seams::MsgBox(QStringLiteral("User does not exist!"));
}

void frmOptions::addUserCbt_Click()
{
    if (usernameTxt->text().isEmpty()) usernameTxt->setText(usernameCmb->currentText());
    if (usernameCmb->currentText().isEmpty() && usernameTxt->text().isEmpty()) return;
    if (addUserTrue) addUser();
    else updateUser();
}

void frmOptions::updateUser()
{
    if (!InitialsFitUpdate(changeIniTxt->text())) {
        Invalid(QStringLiteral("Initials should not be more than 2 characters!"));
        changeIniTxt->setFocus();
        return;
    }
    const QString name = usernameCmb->currentText();
    if (name.isEmpty()) return;
    const UserResult r = UpdateUser(name, changePwdTxt->text(), changeIniTxt->text(), adminChk->isChecked(), rightsMask());
    if (r == UserResult::LastAdmin || r == UserResult::NotAllowed) {
        Invalid(UserResultMessage(r, false));
        return;
    }
    changePwdTxt->clear();
    changeIniTxt->clear();
    ClearRights();
    PopUsers();
}

void frmOptions::addUser()
{
    const UserCheck check = CheckNewUser(txtInitials->text(), pwdTxt1->text(), pwdTxt2->text());
    if (check != UserCheck::Ok) {
        Seams::MsgBox(UserCheckMessage(check), Seams::Icon::Exclamation);
        QLineEdit *focus = check == UserCheck::InitialsEmpty || check == UserCheck::InitialsTooLong ? txtInitials
                           : check == UserCheck::ConfirmEmpty                                       ? pwdTxt2
                                                                                                    : pwdTxt1;
        focus->setFocus();
        return;
    }
    NewUser user;
    user.name = usernameTxt->text();
    user.password = pwdTxt1->text();
    user.initials = txtInitials->text();
    user.admin = adminChk->isChecked();
    user.mask = rightsMask();
    const UserResult r = AddUser(user);
    if (r == UserResult::Duplicate) {
        Invalid(UserResultMessage(r, false), QStringLiteral("Invalid entry"));
        usernameTxt->clear();
        return;
    }
    if (r != UserResult::Done) {
        Invalid(UserResultMessage(r, false));
        return;
    }
    const bool nobodySignedIn = OstrevanBas::CurrentUser.isEmpty();
    closeWindow();
    if (nobodySignedIn) frmLogin::Show();
}

void frmOptions::deleteCbt_Click()
{
    const QString name = usernameCmb->currentText();
    if (name.isEmpty()) return;
    if (Seams::MsgBox(QStringLiteral("Are you sure you wish to delete user ") + name + QStringLiteral("?"),
                      Seams::Icon::Question, Seams::Buttons::OKCancel) != Seams::Answer::OK)
        return;
    const UserResult r = DeleteUser(name);
    if (r == UserResult::LastAdmin || r == UserResult::NotAllowed) {
        Invalid(UserResultMessage(r, true));
        return;
    }
    ClearRights();
    changePwdTxt->clear();
    PopUsers();
}

void frmOptions::cbtClearOnline_Click()
{
    const QString name = usernameCmb->currentText();
    if (name.isEmpty()) return;
    if (Seams::MsgBox(QStringLiteral("Clear the sign-in mark of user ") + name +
                          QStringLiteral("? Only do so when that user is not signed in anywhere."),
                      Seams::Icon::Question, Seams::Buttons::OKCancel) != Seams::Answer::OK)
        return;
    if (ClearOnlineMark(name) == UserResult::Done) cbtClearOnline->setEnabled(false);
}

// ---------------------------------------------------------------- Data and Misc

// A one-setting page: a framed box, "Save" and "Close".
QPushButton *frmOptions::settingPage(QFrame *panel, const QString &frame, QWidget *content, const QString &saveName,
                                     int cancelIndex)
{
    auto *g = new QGroupBox(frame, panel);
    g->setGeometry(16, 16, ToPixels(5000), 60);
    auto *v = new QVBoxLayout(g);
    content->setParent(g);
    v->addWidget(content);
    auto *save = Button(saveName, QStringLiteral("Save"), panel);
    save->setGeometry(16, 90, 90, 26);
    cancelButton(cancelIndex, panel)->setGeometry(116, 90, 90, 26);
    return save;
}

void frmOptions::buildDataPage(QFrame *panel)
{
    txtSageODBC = Edit(QStringLiteral("txtSageODBC"), panel);
    auto *save = settingPage(panel, QStringLiteral("Sage ODBC:"), txtSageODBC, QStringLiteral("cbtSaveData"), 4);
    connect(save, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("cbtSaveData"), [&] { cbtSaveData_Click(); }); });
}

void frmOptions::DataInit()
{
    if (const auto name = StoredSageODBC()) txtSageODBC->setText(*name);
}

void frmOptions::cbtSaveData_Click()
{
    if (!IsValidDataSourceName(txtSageODBC->text())) {
        Invalid(DataSourceNameRefusal(txtSageODBC->text()));
        txtSageODBC->setFocus();
        return;
    }
    SaveSageODBC(txtSageODBC->text());
}

void frmOptions::buildMiscPage(QFrame *panel)
{
    chkIntermec = new QCheckBox(QStringLiteral("Intermec Printer with Double Label"), panel);
    chkIntermec->setObjectName(QStringLiteral("chkIntermec"));
    auto *save = settingPage(panel, QStringLiteral("Intermec Printer"), chkIntermec, QStringLiteral("cbtSaveMisc"), 5);
    connect(save, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("cbtSaveMisc"), [&] { cbtSaveMisc_Click(); }); });
}

void frmOptions::MiscInit()
{
    if (const auto on = StoredIntermec()) chkIntermec->setChecked(*on);
}

void frmOptions::cbtSaveMisc_Click() { SaveIntermec(chkIntermec->isChecked()); }
