/*
 * Lays out the head of the order editor and runs its two popups, the supplier list and the
 * delivery calendar. Each popup's button carries its open or closed state, and opening one popup
 * closes the other. A choice is written as text into a locked box, and it reaches the stored order
 * only when the window reads its boxes to save.
 */
#include "purchasing/ui/POrderHeaderPanel.h"

#include "data/Dates.h"
#include "core/Seams.h"
#include "purchasing/OrderForm.h"
#include "purchasing/ui/PurchasingUi.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/StockUiHelpers.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using StockUi::Named;

namespace {

// The state is kept in a property because Qt lifts a plain button's down look on release, before
// clicked is sent, so isDown() would read false in the handlers. setDown only keeps the button
// looking pressed.
void setButtonPressed(QPushButton *b, bool pressed)
{
    b->setProperty("pressed", pressed);
    b->setDown(pressed);
}
// A button that never had the property set reads as false, so the first click opens its popup.
bool isPressed(QPushButton *b) { return b->property("pressed").toBool(); }

} // namespace

POrderHeaderPanel::POrderHeaderPanel(QWidget *parent) : QWidget(parent)
{
    auto *head = new QGridLayout(this);
    head->setContentsMargins(0, 0, 0, 0);
    auto label = [&](const QString &text, int row, int col) { head->addWidget(new QLabel(text, this), row, col); };
    // Locked boxes are filled by code: the supplier and delivery date by the popups, the others by
    // the window.
    auto box = [&](const char *name, bool locked) { return PurchasingUi::TextBox(this, name, locked); };
    txtPODate = box("txtPODate", false);
    txtPONo = box("txtPONo", true);
    txtSalesOrder = box("txtSalesOrder", true);
    supplierTxt = box("supplierTxt", true);
    txtDeliveryDate = box("txtDeliveryDate", true);
    txtBuyer = box("txtBuyer", true);
    cbtSupplier = Named<QPushButton>(this, "cbtSupplier");
    cbtSupplier->setText(QStringLiteral("..."));
    cbtDelDate = Named<QPushButton>(this, "cbtDelDate");
    cbtDelDate->setText(QStringLiteral("..."));
    for (QPushButton *b : {cbtSupplier, cbtDelDate}) b->setFixedWidth(28);
    lstSupplier = Named<QListWidget>(this, "lstSupplier");
    // The list sorts itself, so the order in which SupplierNames returns the names does not
    // matter.
    lstSupplier->setSortingEnabled(true);
    lstSupplier->hide();
    delCal = Named<QCalendarWidget>(this, "delCal");
    delCal->hide();

    label(QStringLiteral("PO Date:"), 0, 0);
    head->addWidget(txtPODate, 0, 1);
    label(QStringLiteral("PO No:"), 0, 2);
    head->addWidget(txtPONo, 0, 3);
    label(QStringLiteral("Sales Order No:"), 0, 4);
    head->addWidget(txtSalesOrder, 0, 5);
    label(QStringLiteral("Supplier No:"), 1, 0);
    auto *sup = new QHBoxLayout();
    sup->addWidget(supplierTxt);
    sup->addWidget(cbtSupplier);
    head->addLayout(sup, 1, 1);
    label(QStringLiteral("Delivery Date:"), 1, 2);
    auto *del = new QHBoxLayout();
    del->addWidget(txtDeliveryDate);
    del->addWidget(cbtDelDate);
    head->addLayout(del, 1, 3);
    label(QStringLiteral("Ordered By:"), 1, 4);
    head->addWidget(txtBuyer, 1, 5);
    // The list and the calendar pop up over the whole window at their own size (see
    // cbtSupplier_Click and cbtDelDate_Click); they take no room of the layout.

    connect(cbtSupplier, &QPushButton::clicked, this, &POrderHeaderPanel::cbtSupplier_Click);
    connect(lstSupplier, &QListWidget::itemDoubleClicked, this, &POrderHeaderPanel::lstSupplier_DblClick);
    connect(cbtDelDate, &QPushButton::clicked, this, &POrderHeaderPanel::cbtDelDate_Click);
    connect(delCal, &QCalendarWidget::clicked, this, &POrderHeaderPanel::delCal_Click);
}

// Clears first, so that repeated calls do not double the names.
void POrderHeaderPanel::PopSuppliers()
{
    lstSupplier->clear();
    lstSupplier->addItems(Purchasing::SupplierNames());
}

void POrderHeaderPanel::cbtSupplier_Click()
{
    PopSuppliers();
    if (!isPressed(cbtSupplier)) {
        setButtonPressed(cbtSupplier, true);
        // Reparenting hides a widget, so it has to come before ShowBelow. The test limits it to
        // the first opening.
        if (parentWidget() && lstSupplier->parentWidget() != parentWidget()) lstSupplier->setParent(parentWidget());
        OstrevanBas::ShowBelow(lstSupplier, supplierTxt);
        // The other button is lifted along with its popup; left pressed, its next click would
        // close a hidden calendar instead of opening it.
        setButtonPressed(cbtDelDate, false);
        delCal->hide();
    } else {
        setButtonPressed(cbtSupplier, false);
        lstSupplier->hide();
    }
}

void POrderHeaderPanel::lstSupplier_DblClick()
{
    lstSupplier->hide();
    setButtonPressed(cbtSupplier, false);
    QListWidgetItem *chosen = lstSupplier->currentItem();
    // With no current entry the supplier box keeps what it had.
    if (!chosen) return;
    // The list shows names, but the box takes the account number, looked up by the chosen name. A
    // name without an account leaves the box unchanged.
    if (const auto account = Purchasing::SupplierAccountNo(chosen->text())) supplierTxt->setText(*account);
}

void POrderHeaderPanel::cbtDelDate_Click()
{
    // The calendar starts on the date in the box; blank or unreadable text gives today instead.
    const auto typed = Dates::ParseTyped(txtDeliveryDate->text());
    delCal->setSelectedDate(typed ? typed->date() : Seams::Today());
    if (!isPressed(cbtDelDate)) {
        setButtonPressed(cbtDelDate, true);
        // Over the window, not clipped to this panel's height.
        if (parentWidget() && delCal->parentWidget() != parentWidget()) delCal->setParent(parentWidget());
        OstrevanBas::ShowBelow(delCal, txtDeliveryDate);
        setButtonPressed(cbtSupplier, false);
        lstSupplier->hide();
    } else {
        setButtonPressed(cbtDelDate, false);
        delCal->hide();
    }
}

// Writes the day through Dates::ShowDate, the same form POView() puts in the box, and lifts the
// button so that its next click opens the calendar again.
void POrderHeaderPanel::delCal_Click(const QDate &day)
{
    txtDeliveryDate->setText(Dates::ShowDate(Dates::StoredDate(day)));
    setButtonPressed(cbtDelDate, false);
    delCal->hide();
}
