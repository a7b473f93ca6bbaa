#pragma once
// The stock browser: one tab per category, the category's lines in the view the
// user's roles give, filters, quick and advanced search, and the opening of a line.
#include "browser/BrowserViews.h"
#include "browser/SearchTerms.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

class stockMainFrm : public QWidget {
    Q_OBJECT
public:
    explicit stockMainFrm(QWidget *parent = nullptr);
    ~stockMainFrm() override;

    // Opens the line of the grid's selected row.
    void DoubleClicker(QTableWidget *grid);
    // Shows the lines matching the terms (tab's category unless Show All) in the
    // search grid. Returns why the terms cannot run (nothing changes then), else
    // empty. Throws on failure: the caller reports.
    QString AdvancedSearch(const QList<SearchTerms::Term> &terms);
    // Re-reads the selected tab's list into the category grid.
    void RefreshList();
    // Refills the manufacturer filter list.
    void PopFilterCombo();
    // Refills the model, specification and sub-category lists for the chosen manufacturer.
    void PopModelFilterCombo();

    // Selects the tab (0-based) and runs the tab handler even when it was selected.
    void SelectTab(int index);

    QString currentCategory() const { return m_currentCategory; }
    bool showAll() const { return m_showAll; }
    bool bundleView() const { return m_bundleView; }
    int batchSortCol = -1;
    bool batchSortAsc = true;
    int searchSortCol = -1;
    bool searchSortAsc = true;

    QSize sizeHint() const override { return size(); }

public slots:
    void stockTab_Click(int index);
    void chkShowAll_Click();
    void cbtRefresh_Click();
    void closeCbt_Click();
    void cbtSearch_Click();
    void cbtAdvanced_Click();
    void cboManu_Click(int index);
    void cboModel_Click(int index);
    void cboQty_Click(int index);
    void cboSubCat_Click(int index);
    // A mouse press on a grid's heading row, over the column.
    void HeadingPressed(QTableWidget *grid, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void PopSearchCombo();
    void GetReorder();
    void FormatSearchGrid();
    void Searcher(const QString &column, const QString &value);
    void showSearchGrid();
    void fillSearch(const QString &sql, const QVariantList &binds);
    void openLine(QTableWidget *grid, int row);

    QString m_currentCategory;
    bool m_showAll = false;
    bool m_bundleView = false;

public:
    QTabBar *stockTab;
    QComboBox *cboSearch;
    QLineEdit *txtSearch;
    QPushButton *cbtSearch, *cbtAdvanced, *chkShowAll, *cbtRefresh, *closeCbt;
    QFrame *fraFilters;
    QComboBox *cboManu, *cboModel, *cboQty, *cboSubCat;
    QTableWidget *batchGrid, *grdSearch;
};
