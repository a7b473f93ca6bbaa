// The quantity stock line window's lists driven by the purchase order, its price
// boxes and its specification box.
#include "stock/ui/AddStockFrm.h"

#include "core/Currency.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "stock/QuantityLine.h"
#include "stock/ui/AddStockShared.h"
#include "core/ui/StockUiHelpers.h"
#include "stock/ui/specFrm.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

using namespace OstrevanBas;
using namespace AddStockParts;
using StockUi::CellText;

// The box is read as a whole number, with spaces around it ignored: " 1042 " gives 1042. Blank
// text and text such as "PO7" both give 0, so callers that must know whether an order is entered
// at all test the box's text as well.
qint64 AddStockFrm::chosenPONo() const
{
    bool ok = false;
    const qint64 n = cboPONo->currentText().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Everything taken from the previous order is emptied before the new one is read, because the fill
// stops early for an order without lines and would otherwise leave the old values standing.
// PopCategory then starts the chain from category to manufacturer to model to cost price.
void AddStockFrm::cboPONo_Click()
{
    Guarded(FormName, QStringLiteral("cboPONo"), [&] {
        setCategoryText(QString());
        // Blocked while clearing, so that no handler runs the chain on half-emptied boxes.
        for (QComboBox *c : {cboModelName, cboManufacturer, cboStockCode}) {
            const QSignalBlocker block(c);
            c->clear();
        }
        specTxt->clear();
        setLine(txtCostPrice2, QString());
        SetPONo(cboPONo->currentText());
        PopCategory();
    });
}

// Takes the category of the order's first line and lets the later lists follow from it. With no
// order entered, or an order without lines, it returns before touching any list.
void AddStockFrm::PopCategory()
{
    const qint64 po = chosenPONo();
    if (cboPONo->currentText().trimmed().isEmpty()) return;
    const QList<QVariantMap> rows = QuantityLine::OrderLines(po);
    if (rows.isEmpty()) return;
    const QString first = Stock::TrimmedText(rows.first(), QStringLiteral("Category"));
    // The match is exact and case-sensitive, so "Cables" does not find "cables"; without a match
    // the category box is left alone here.
    const int at = cboCategory->findText(first, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0 && !first.isEmpty()) {
        {
            // The signal is blocked and the handler called by hand, so it runs exactly once, even
            // when the index was already the current one and the box would have sent no signal.
            const QSignalBlocker block(cboCategory);
            cboCategory->setCurrentIndex(at);
        }
        cboCategory_Change();
    }
    // A single entry in the category list is selected whatever category the order's line names.
    if (cboCategory->count() == 1) {
        {
            const QSignalBlocker block(cboCategory);
            cboCategory->setCurrentIndex(0);
        }
        cboCategory_Change();
    }
    // Needed for the case where neither branch above selected a category; after a selection it
    // only repeats the fill with the same result.
    PopManufacturer();
}

void AddStockFrm::cboCategory_Change()
{
    Guarded(FormName, QStringLiteral("cboCategory"), [&] {
        PopSubCat();
        PopManufacturer();
    });
}

void AddStockFrm::PopSubCat()
{
    const QString category = cboCategory->currentText();
    // Without a category the subcategory list keeps its present entries.
    if (category.isEmpty()) return;
    const QSignalBlocker block(cboSubCategory);
    StockUi::FillSubCategories(cboSubCategory, SubCategoryList, category);
}

// Resets manufacturer, model, cost price and quantity first, so a category without rows ends with
// empty lists and a cost of 0.00. With an order entered the makers come from that order's lines in
// the category, otherwise from the category alone.
void AddStockFrm::PopManufacturer()
{
    {
        const QSignalBlocker b1(cboManufacturer), b2(cboModelName);
        cboManufacturer->clear();
        cboModelName->clear();
    }
    setLine(txtCostPrice2, QStringLiteral("0.00"));
    // A drop-shipped line keeps the fixed quantity that its opening put in the locked box.
    if (!m_directItems) setLine(txtAddQty, QStringLiteral("0"));
    const QString category = cboCategory->currentText();
    const bool withOrder = !cboPONo->currentText().trimmed().isEmpty();
    const QList<QVariantMap> rows = withOrder ? QuantityLine::OrderLinesInCategory(chosenPONo(), category)
                                              : QuantityLine::CategoryLineMakers(category);
    if (rows.isEmpty()) return;
    {
        const QSignalBlocker block(cboManufacturer);
        cboManufacturer->addItems(QuantityLine::MakersOf(rows));
        if (cboManufacturer->count() == 1) cboManufacturer->setCurrentIndex(0);
        cboManufacturer->setEditText(cboManufacturer->count() > 0 ? cboManufacturer->itemText(0) : QString());
    }
    PopModel();
}

void AddStockFrm::cboManufacturer_Click() { PopModel(); }

// Models are offered only from an order's lines. Without an order or a maker it returns before
// clearing, so a model typed by hand survives a change of manufacturer.
void AddStockFrm::PopModel()
{
    Guarded(FormName, QStringLiteral("PopModel"), [&] {
        const QString maker = cboManufacturer->currentText();
        if (maker.isEmpty() || cboPONo->currentText().trimmed().isEmpty()) return;
        {
            // Cleared ahead of the query, so an order with no lines in this category does not go
            // on showing the former maker's models.
            const QSignalBlocker block(cboModelName);
            cboModelName->clear();
        }
        const QList<QVariantMap> rows = QuantityLine::OrderLinesInCategory(chosenPONo(), cboCategory->currentText());
        if (rows.isEmpty()) return;
        {
            const QSignalBlocker block(cboModelName);
            cboModelName->addItems(QuantityLine::ModelsOf(rows, maker));
            if (cboModelName->count() == 1) cboModelName->setCurrentIndex(0);
            cboModelName->setEditText(cboModelName->count() > 0 ? cboModelName->itemText(0) : QString());
        }
        PopCostPrice();
    });
}

void AddStockFrm::cboModelName_Click() { PopCostPrice(); }

// Finds the order line by order, manufacturer, category and model together, then copies its price,
// specification, quantity and stock code into the boxes. If the order, maker or model is blank,
// nothing is changed.
void AddStockFrm::PopCostPrice()
{
    Guarded(FormName, QStringLiteral("PopCostPrice"), [&] {
        if (cboModelName->currentText().isEmpty() || cboManufacturer->currentText().isEmpty() ||
            cboPONo->currentText().trimmed().isEmpty())
            return;
        setLine(txtCostPrice2, QString());
        const auto line = QuantityLine::OrderLineFor(chosenPONo(), cboManufacturer->currentText(),
                                                     cboCategory->currentText(), cboModelName->currentText());
        // No such line on the order gives a cost of 0.00, whereas a line found without a price
        // leaves the cost box empty, as cleared above.
        if (!line) {
            setLine(txtCostPrice2, QStringLiteral("0.00"));
            if (!m_directItems) setLine(txtAddQty, QStringLiteral("0"));
            specTxt->clear();
            const QSignalBlocker block(cboStockCode);
            cboStockCode->clear();
            return;
        }
        const QVariant price = line->value(QStringLiteral("Unit_Price"));
        if (!Stock::IsMissing(price)) setLine(txtCostPrice2, Currency::fromVariant(price).toDbText());
        if (!Stock::IsMissing(line->value(QStringLiteral("Specification"))))
            specTxt->setPlainText(Stock::TrimmedText(*line, QStringLiteral("Specification")));
        if (!Stock::IsMissing(line->value(QStringLiteral("Quantity"))))
            setLine(txtAddQty, CellText(line->value(QStringLiteral("Quantity")), true));
        const QString code = CellText(line->value(QStringLiteral("Stock_Code")), false);
        if (!code.isEmpty()) {
            const QSignalBlocker block(cboStockCode);
            // A code the list does not hold yet is added once; a repeated choice of the same model
            // finds it and adds no duplicate.
            if (cboStockCode->findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) cboStockCode->addItem(code);
            cboStockCode->setEditText(code);
        }
    });
}

void AddStockFrm::txtCostPrice2_Change() { priceCheck(txtCostPrice2, QStringLiteral("Cost Price has to be numerical")); }

void AddStockFrm::txtSellPrice2_Change() { priceCheck(txtSellPrice2, QStringLiteral("Sales Price has to be numerical")); }

// Runs when a price box loses the focus, not at each keystroke. A blank price passes; any other
// text that is not a price brings the user back to the box with its text selected, ready to be
// overtyped.
void AddStockFrm::priceCheck(QLineEdit *box, const QString &message)
{
    // The message box takes the focus from the price box: that loss runs no second check.
    if (m_inPriceCheck) return;
    const QString t = box->text();
    if (t.trimmed().isEmpty() || QuantityLine::IsPriceText(t)) return;
    m_inPriceCheck = true;
    Seams::MsgBox(message);
    // The flag is still set here because moving the focus back may take it from the other price
    // box, whose own check would then run in the middle of this one.
    box->setFocus();
    box->selectAll();
    m_inPriceCheck = false;
}

// Only watches: the event goes on to the base class, so the boxes still handle their own focus and
// mouse events. A press on the specification box arrives at its viewport, which is why that is
// compared and not specTxt itself.
bool AddStockFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtCostPrice2) txtCostPrice2_Change();
        else if (watched == txtSellPrice2) txtSellPrice2_Change();
    } else if (event->type() == QEvent::MouseButtonPress && watched == specTxt->viewport()) {
        specTxt_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void AddStockFrm::specTxt_Click()
{
    Guarded(FormName, QStringLiteral("specTxt"), [&] {
        // A builder that is already loaded is opened again without asking for a category; only a
        // first opening needs one.
        if (specFrm::Loaded()) {
            specFrm::Open(this, cboCategory->currentText());
            return;
        }
        if (cboCategory->currentText().isEmpty()) {
            Seams::MsgBox(QStringLiteral("Please select a Stock Category first"), Seams::Icon::None, Seams::Buttons::OK,
                          QStringLiteral("Empty Category"));
            return;
        }
        specFrm::Open(this, cboCategory->currentText());
    });
}
