/*
 * Builds and runs the page for tax codes, payment types, card types, currencies, credit terms and
 * the two percentages. The entry lists are filled from the lookup lists in OstrevanBas, and a
 * successful add or remove ends in FinanceInit, which rebuilds them all. Payment, card, currency
 * and credit term groups share financeAdd, with the FinanceKind passed as an int. Tax codes have
 * their own add handler because they carry a rate, but share financeRemove.
 */
#include "settings/ui/FinancePage.h"

#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/ui/GridHelpers.h"
#include "settings/FinanceAdmin.h"
#include "stock/unitplace/UnitPlace.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Settings;
using namespace OptionsUi;

namespace {

using Hourglass = OstrevanBas::HourGlass;

// CreditTerm leaves the switch for the final return, so the function gives a list for whatever
// value it gets. The result refers to the shared list itself, not a copy.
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

FinancePage::FinancePage(frmOptions *owner) : OptionsPage(owner, 2)
{
    auto *grid = new QGridLayout(this);
    txtTaxCode = Edit(QStringLiteral("txtTaxCode"), this);
    // The code is worked out by NextTaxCode and not typed; only the percentage is entered.
    txtTaxCode->setReadOnly(true);
    txtTaxPercent = Edit(QStringLiteral("txtTaxPercent"), this);
    lstTaxCode = List(QStringLiteral("lstTaxCode"), this);
    lstTaxPercent = List(QStringLiteral("lstTaxPercent"), this);
    auto *taxBox = new QWidget(this);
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
    onClick(taxAdd, QStringLiteral("OKButton"), [this] { OKButton_Click(); });
    // Enter goes through the button's click, so it takes the same path as pressing Add.
    connect(txtTaxPercent, &QLineEdit::returnPressed, taxAdd, &QPushButton::click);
    onClick(taxRemove, QStringLiteral("cbtRemove"), [this] { financeRemove(int(FinanceKind::TaxCode)); });

    // One row per group built by the loop below: its kind, label, object names, whether Enter
    // adds, and its cell in the page grid. Payments and currencies add on Enter; card types and
    // credit terms need the button.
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
        auto *box = new QWidget(this);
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
        // Copied into a local so that the handlers capture the value. The groups array is gone
        // once the constructor returns, so a captured reference to g would dangle.
        const int kind = int(g.kind);
        onClick(add, S(g.add), [this, kind] { financeAdd(kind); });
        onClick(remove, S(g.remove), [this, kind] { financeRemove(kind); });
        if (g.enterAdds) connect(e, &QLineEdit::returnPressed, add, &QPushButton::click);
        // Stores the new widgets in the members that listOf, financeAdd and FinanceInit use. A new
        // kind in the table needs a case here, or its members stay null.
        switch (g.kind) {
        case FinanceKind::Payment: txtPayment = e; lstPayment = l; break;
        case FinanceKind::Card: txtCardTypes = e; lstCardTypes = l; break;
        case FinanceKind::Currency: txtCurrency = e; lstCurrency = l; break;
        case FinanceKind::CreditTerm: txtCreditTerms = e; lstCreditTerms = l; break;
        case FinanceKind::TaxCode: break;
        }
    }
    auto *percents = new QWidget(this);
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
    onClick(apply, QStringLiteral("cbtFinanceApply"), [this] { cbtFinanceApply_Click(); });
}

// Only the two percentages are put back here; FinanceInit clears the lists and the other entry
// boxes.
void FinancePage::Reset()
{
    txtSurcharge->setText(QStringLiteral("0"));
    txtSalesPercent->setText(QStringLiteral("0"));
}

// Takes the kind as an int, as the button handlers hold it. For TaxCode it gives the list of
// codes, not the list of percentages.
QListWidget *FinancePage::listOf(int k) const
{
    switch (FinanceKind(k)) {
    case FinanceKind::TaxCode: return lstTaxCode;
    case FinanceKind::Payment: return lstPayment;
    case FinanceKind::Card: return lstCardTypes;
    case FinanceKind::Currency: return lstCurrency;
    case FinanceKind::CreditTerm: break;
    }
    return lstCreditTerms;
}

// Clears before filling, so it can run again after each change without doubling entries. It reads
// the lists in memory, so they must already be up to date when it is called.
void FinancePage::FinanceInit()
{
    for (QListWidget *l : {lstTaxCode, lstTaxPercent, lstPayment, lstCardTypes, lstCurrency, lstCreditTerms}) l->clear();
    for (QLineEdit *e : {txtTaxCode, txtTaxPercent, txtPayment, txtCardTypes, txtCurrency, txtCreditTerms}) e->clear();
    const LookupList &tax = OstrevanBas::TaxCodeList;
    // An empty first code counts as having no tax codes: both lists stay empty and T0 is offered
    // as the first one.
    if (tax.text(0, 0).isEmpty()) {
        txtTaxCode->setText(QStringLiteral("T0"));
    } else {
        QStringList codes;
        // Column 0 holds the code and column 1 the percentage. Both widgets are filled in the same
        // pass, so row n of one belongs to row n of the other.
        for (int r = 0; r < tax.rowCount(); ++r) {
            lstTaxCode->addItem(tax.text(0, r));
            lstTaxPercent->addItem(tax.text(1, r));
            codes << tax.text(0, r);
        }
        // The next code is worked out from all codes just listed, so this has to follow the loop.
        txtTaxCode->setText(NextTaxCode(codes));
    }
    for (FinanceKind kind : {FinanceKind::Payment, FinanceKind::Card, FinanceKind::Currency, FinanceKind::CreditTerm}) {
        const LookupList &list = FinanceList(kind);
        // A kind with no rows shows the loader's one blank line.
        if (list.isEmpty()) continue;
        QListWidget *l = listOf(int(kind));
        for (int r = 0; r < list.rowCount(); ++r) l->addItem(list.text(0, r));
    }
    // When no surcharge is stored, the box keeps the text it has, which is 0 after Reset.
    if (const auto s = StoredSurcharge()) txtSurcharge->setText(*s);
}

// An empty box is ignored without a message. Otherwise the box is cleared whether or not the entry
// was new, but only a new one rebuilds the page.
void FinancePage::financeAdd(int k)
{
    const auto kind = FinanceKind(k);
    // Whatever is not a payment, card or currency uses the credit terms box, so a further kind
    // needs its own branch here.
    QLineEdit *box = kind == FinanceKind::Payment    ? txtPayment
                     : kind == FinanceKind::Card     ? txtCardTypes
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

void FinancePage::OKButton_Click()
{
    const QString rate = txtTaxPercent->text();
    // An empty rate is tested on its own so that it gets its own message. Either refusal selects
    // the text, so typing replaces it.
    if (rate.isEmpty() || !IsNumericText(rate)) {
        Invalid(rate.isEmpty() ? QStringLiteral("Tax Percent cannot be empty!") : QStringLiteral("Tax Percent should be numeric!"));
        txtTaxPercent->setFocus();
        txtTaxPercent->selectAll();
        return;
    }
    // A code emptied by a refused duplicate is offered again.
    if (txtTaxCode->text().trimmed().isEmpty()) {
        QStringList codes;
        // Collects the codes from the widget, which shows the same codes that FinanceInit last
        // loaded.
        for (int r = 0; r < lstTaxCode->count(); ++r) codes << lstTaxCode->item(r)->text();
        txtTaxCode->setText(NextTaxCode(codes));
    }
    Hourglass wait;
    if (AddTaxCode(txtTaxCode->text().trimmed(), rate) == AddResult::Duplicate) {
        Invalid(QStringLiteral("Tax code already exists!"));
        // Emptying the code makes the next press work out a fresh one, while the typed percentage
        // stays.
        txtTaxCode->clear();
        return;
    }
    FinanceInit();
}

// Works for all five kinds and removes by the selected text, not by row number. For tax codes the
// selection in the code list counts, not the one in the percentage list.
void FinancePage::financeRemove(int k)
{
    const QString selected = SelectedText(listOf(k));
    if (selected.isEmpty()) {
        NothingSelected();
        return;
    }
    Hourglass wait;
    RemoveFinanceEntry(FinanceKind(k), selected);
    FinanceInit();
}

// Both boxes are checked before anything is applied, and a refusal puts the focus on the box at
// fault. Repricing is handed to ApplyFinance as a function. Setting the percentage back to 0 keeps
// a second press from changing prices twice: after 5 is applied, the next press sends 0. The
// surcharge stays as typed.
void FinancePage::cbtFinanceApply_Click()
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
    if (ApplyFinance(txtSurcharge->text(), txtSalesPercent->text(), [](Currency p) { return Stock::RepriceByPercent(p); }))
        txtSalesPercent->setText(QStringLiteral("0"));
}
