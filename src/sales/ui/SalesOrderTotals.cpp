/*
 * Lays out the totals below the order's lines and keeps them in step with what is stored. Charges
 * gathers the VAT codes and rates from the window's members and the rest from the boxes.
 * AddItemValues stores those charges, puts back what was stored, and then shows totals computed
 * from the stored lines. Each VAT code and its rate are set together, by selectTaxCode or
 * showCharges; the handlers of the VAT boxes here change these without computing the totals again.
 */
#include "sales/ui/SalesOrderFrm.h"

#include "sales/ui/SalesOrderParts.h"
#include "sales/ui/SalesOrderTabs.h"
#include "data/Dates.h"
#include "core/ui/GridHelpers.h"
#include "core/Handler.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace OstrevanBas;
using namespace SalesOrderUi;

// The order's totals, its VAT codes, currency and surcharge, below the lines.
void SalesOrderDetailsTab::buildTotals(QWidget *p, QVBoxLayout *v)
{
    auto *totals = new QGridLayout();
    txtTotalsNet = line(p, QStringLiteral("txtTotalsNet"), true);
    txtTotalsVAT = line(p, QStringLiteral("txtTotalsVAT"), true);
    // Carriage and the surcharge percentage are the amounts a user can type; the locked boxes show
    // computed results.
    txtCarriageNet = line(p, QStringLiteral("txtCarriageNet"));
    txtCarriageVAT = line(p, QStringLiteral("txtCarriageVAT"), true);
    txtSurcharge = line(p, QStringLiteral("txtSurcharge"), true);
    txtSurVat = line(p, QStringLiteral("txtSurVat"), true);
    txtTotalTax = line(p, QStringLiteral("txtTotalTax"), true);
    txtTotalGross = line(p, QStringLiteral("txtTotalGross"), true);
    txtGross = line(p, QStringLiteral("txtGross"), true);
    // This box is not placed in the grid below, so if visible it would lie over the page's corner.
    txtGross->hide();
    txtSurchargePercent = line(p, QStringLiteral("txtSurchargePercent"));
    cboSalesTax = Named<QComboBox>(p, QStringLiteral("cboSalesTax"));
    cboCarrTax = Named<QComboBox>(p, QStringLiteral("cboCarrTax"));
    cboCurrency = Named<QComboBox>(p, QStringLiteral("cboCurrency"));
    cboCurrency->setEditable(true);
    int r = 0;
    // The row counter is captured by reference, so each call fills the next row, and the order of
    // the calls is the order on screen.
    auto row = [&](const QString &label, QLineEdit *net, QLineEdit *tax) {
        totals->addWidget(new QLabel(label, p), r, 0);
        totals->addWidget(net, r, 1);
        if (tax) totals->addWidget(tax, r, 2);
        ++r;
    };
    row(QStringLiteral("Totals"), txtTotalsNet, txtTotalsVAT);
    row(QStringLiteral("Carriage"), txtCarriageNet, txtCarriageVAT);
    row(QStringLiteral("Surcharge"), txtSurcharge, txtSurVat);
    row(QStringLiteral("Gross"), txtTotalGross, txtTotalTax);
    // These rows are numbered by hand, 0 to 3, to stand beside the four rows added above; a row
    // inserted there shifts the pairing.
    totals->addWidget(new QLabel(QStringLiteral("Sales VAT:"), p), 0, 3);
    totals->addWidget(cboSalesTax, 0, 4);
    totals->addWidget(new QLabel(QStringLiteral("Carriage VAT:"), p), 1, 3);
    totals->addWidget(cboCarrTax, 1, 4);
    totals->addWidget(new QLabel(QStringLiteral("Currency:"), p), 2, 3);
    totals->addWidget(cboCurrency, 2, 4);
    totals->addWidget(new QLabel(QStringLiteral("Surcharge:"), p), 3, 3);
    totals->addWidget(txtSurchargePercent, 3, 4);
    v->addLayout(totals);
}

// Rates come from the members and not from the VAT boxes, because a code missing from the settings
// has a rate but no entry to select. Carriage and surcharge go out as typed, not yet parsed.
Sales::OrderCharges SalesOrderFrm::Charges() const
{
    Sales::OrderCharges c;
    c.salesTaxCode = m_salesTaxCode;
    c.salesTaxPercent = m_salesTaxPercent;
    c.carrTaxCode = m_carrTaxCode;
    c.carrTaxPercent = m_carrTaxPercent;
    c.carriageText = m_details->txtCarriageNet->text();
    c.paymentType = m_customer->cboPaymentType->currentText();
    c.surchargePercentText = m_details->txtSurchargePercent->text();
    return c;
}

void SalesOrderDetailsTab::showTotals(const Sales::Totals &t)
{
    const QSignalBlocker block(txtSurchargePercent);
    txtTotalsNet->setText(t.net.toString(2));
    txtTotalsVAT->setText(t.vat.toString(2));
    txtCarriageNet->setText(t.carriageNet.toString(2));
    txtCarriageVAT->setText(t.carriageVat.toString(2));
    // The surcharge arrives with its VAT included, while the row shows net and VAT apart: 12.00
    // with 2.00 of VAT shows as 10.00 and 2.00.
    txtSurcharge->setText((t.surchargeWithVat - t.surchargeVat).toString(2));
    txtSurVat->setText(t.surchargeVat.toString(2));
    txtTotalTax->setText(t.totalTax.toString(2));
    txtTotalGross->setText(t.gross.toString(2));
}

// Stores the charges first and shows the totals second, so the figures rest on what the order now
// holds. The totals are shown even when nothing was written.
void SalesOrderFrm::AddItemValues()
{
    Guarded(Module, QStringLiteral("AddItemValues"), [&] {
        if (currentSONum < 1) return;
        HourGlass wait;
        Outcome stored;
        // Unknown what the window was filled with: only shown, never written.
        if (!m_loaded.isEmpty() && m_loaded.row.value(QStringLiteral("Sales_Order_No")).toLongLong() == currentSONum) {
            Sales::LoadedOrder after; // stays empty when nothing was written
            stored = Sales::StoreOrderCharges(currentSONum, m_loaded, Edits(), &after);
            if (stored.ok() && !after.isEmpty()) {
                // The next write starts from what this one left stored, not from what the window
                // was first filled with.
                m_loaded = after;
                showCharges(after.edits.charges);
                // Taken again from the window because it can differ from the stored charges: an
                // empty stored percentage leaves its box alone, and a listed VAT code brings the
                // settings' rate.
                m_loaded.edits.charges = Charges();
            }
        }
        // Charges is called again here, since showCharges may have changed the boxes after the
        // write.
        m_details->showTotals(Sales::ComputeTotals(Sales::StoredLineValues(currentSONum), Charges()));
        if (m_details->txtSODate->text().isEmpty()) m_details->txtSODate->setText(Dates::ShowDate(Dates::StoredDate(Seams::Today())));
        // The message waits until the boxes hold their final values.
        showAfter(stored.text, stored.title);
    });
}

void SalesOrderFrm::showCharges(const Sales::OrderCharges &c)
{
    // Keeps the percentage box from signalling a change while the program, not the user, fills it.
    const QSignalBlocker block(m_details->txtSurchargePercent);
    m_details->txtCarriageNet->setText(c.carriageText);
    if (!c.surchargePercentText.isEmpty()) m_details->txtSurchargePercent->setText(c.surchargePercentText);
    // A code the settings do not list keeps the rate the totals took for it.
    m_salesTaxCode = c.salesTaxCode;
    // Must come before the selectTaxCode calls: a listed code then replaces this rate with the
    // settings' one, while an unlisted code changes nothing and leaves it standing.
    m_salesTaxPercent = c.salesTaxPercent;
    m_carrTaxCode = c.carrTaxCode;
    m_carrTaxPercent = c.carrTaxPercent;
    selectTaxCode(m_details->cboSalesTax, c.salesTaxCode, true);
    selectTaxCode(m_details->cboCarrTax, c.carrTaxCode, false);
}

// Users who are neither admin nor the order's sales person get no message; the click simply does
// nothing, and nothing is stored.
void SalesOrderFrm::cbtRecalc_Click()
{
    if (!IsAdmin && CurrentUser != m_details->txtSalesPerson->text().trimmed()) return;
    AddItemValues();
}

void SalesOrderFrm::txtSurchargePercent_Change()
{
    const QString t = m_details->txtSurchargePercent->text();
    // Empty text passes, so the box can be cleared before a new number is typed.
    if (t.isEmpty() || IsNumericText(t)) return;
    Seams::MsgBox(QStringLiteral("Please enter a numerical value as a percentage.\r\nDo not enter the % symbol, only use numbers"),
                  Seams::Icon::None, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
    // Setting the text may bring the change handler in again; "0" is numeric, so that second pass
    // ends at the check above.
    m_details->txtSurchargePercent->setText(QStringLiteral("0"));
}

// Finds the code in TaxCodeList, column 0 for codes and column 1 for rates, and sets the box, code
// and rate together. An unknown code leaves all three untouched.
void SalesOrderFrm::selectTaxCode(QComboBox *combo, const QString &code, bool sales)
{
    for (int i = 0; i < TaxCodeList.rowCount(); ++i) {
        if (TaxCodeList.text(0, i).trimmed() != code) continue;
        // The list's row serves as the box's index, so the box must be filled in the list's order.
        // If a code is listed twice, the first row wins.
        combo->setCurrentIndex(i);
        // A rate that does not parse counts as zero.
        const Currency rate = Currency::parse(TaxCodeList.text(1, i)).value_or(Currency());
        (sales ? m_salesTaxCode : m_carrTaxCode) = TaxCodeList.text(0, i);
        (sales ? m_salesTaxPercent : m_carrTaxPercent) = rate;
        return;
    }
}

// Reads the code from the list at the box's index instead of from the box's text. The check for
// empty text stops a box with nothing chosen from asking the list for row -1.
void SalesOrderFrm::cboSalesTax_Click()
{
    if (m_details->cboSalesTax->currentText().isEmpty()) return;
    selectTaxCode(m_details->cboSalesTax, TaxCodeList.text(0, m_details->cboSalesTax->currentIndex()).trimmed(), true);
}

// Works as the sales VAT handler does, with false directing the code and rate to the carriage
// members.
void SalesOrderFrm::cboCarrTax_Click()
{
    if (m_details->cboCarrTax->currentText().isEmpty()) return;
    selectTaxCode(m_details->cboCarrTax, TaxCodeList.text(0, m_details->cboCarrTax->currentIndex()).trimmed(), false);
}
