#pragma once
// The units list: one serialised stock line with its details, counts and units.
#include "core/WriteBack.h"
#include "core/ui/WindowEntries.h"
#include "stock/StockItemEdit.h"

#include <QVariantMap>
#include <optional>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QCheckBox;
class QPushButton;
class QTableWidget;

class StockItemListFrm : public QWidget {
    Q_OBJECT
public:
    explicit StockItemListFrm(QWidget *parent = nullptr);

    // The grid lists released_items rows instead of stock_items rows.
    bool releaseCheck = false;

    // Back to the freshly loaded state (empty header, no rows, no sort).
    void Reset();
    // Fills the header from the line's row (counts as given; the allocated count
    // for administrators only) and lists the line's units in the mode the counts choose.
    // An opening from the browser gives the counts and the units to list instead.
    void FillFromLine(const QVariantMap &line, const std::optional<UnitsOpening> &opening = std::nullopt);
    // Reloads the grid with the line's units in stock and recounts the three boxes.
    void RefreshList();
    // Lists every unit in stock of the line, allocated or not, whatever the user's
    // role (after units are allocated to an order); the three boxes stay as they are.
    void ListEveryUnitInStock(qint64 batchCode);
    // The line the list shows (the batch code box as a number; 0 for none).
    qint64 shownBatchCode() const;
    // What Update writes onto the line, as the boxes stand.
    StockItemEdit::LineEdits boxEdits() const;
    // The unit window has just set the header's maker, model, specification and part
    // number from the line as stored: those are what the list now holds as filled.
    void HeaderSetFromLine(const QVariantMap &line);

public slots:
    void cbtClose_Click();
    void cbtUpdate_Click();
    void cbtAddItem_Click();
    void cbtRemove_Click();
    void chkReorder_Click();
    void ItemListGrd_Click(int row);
    void ItemListGrd_DblClick(int row);
    void ItemListGrd_HeaderClick(int column);
    // "Add to Sales Order" over the selected units (offered while stock is booked for an order).
    void mnuAdd_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The right button leaves the grid's selection and current row as they were.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void bindRows(const QList<QVariantMap> &rows);
    void paintFaulty();
    void showUnitText(const QVariantMap &unit);
    bool lineCode(qint64 &code);
    void showStoredLine(const QVariantMap &line);

    int m_sortColumn = -1;
    bool m_ascending = true;
    Loaded<StockItemEdit::LineEdits> m_loaded;
    QList<QVariantMap> m_loadedUnits;

public:
    QLineEdit *txtBatchCode, *txtStockCode, *txtPartNo, *txtManufacturer, *txtModelName, *txtCostPrice,
        *txtSalesPrice, *txtQuantityavailable, *txtAllocated, *txtFaulty, *txtReorder;
    QLabel *lblSupplier, *lblPoNo;
    QPlainTextEdit *txtModelSpecification, *txtFault;
    QCheckBox *chkReorder, *chkMulti;
    QPushButton *cbtClose, *cbtUpdate, *cbtAddItem, *cbtRemove;
    QTableWidget *ItemListGrd;
};

// The opening of a serialised line; false (after "There are no units available")
// when the line does not exist. Failures are reported here.
bool OpenUnitsList(qint64 batchCode);
// The stock browser's opening, with its row's counts: core/ui/WindowEntries.h.
