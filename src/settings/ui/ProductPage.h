/*
 * Declares a page of five frames, one per tab, that share one place on the panel. Opening the page
 * runs Reset and then Init, which refills the widgets from the lookup lists.
 */
#pragma once
// The settings window's Product page: categories, sub categories, grades,
// conditions and stock attributes, one tab each.
#include "settings/ui/OptionsPage.h"

#include <array>

class QComboBox;
class QGroupBox;
class QTabBar;

class ProductPage : public OptionsPage {
    Q_OBJECT
public:
    explicit ProductPage(frmOptions *owner);
    QString initName() const override { return QStringLiteral("ProductInit"); }
    void Init() override { ProductInit(); }
    void Reset() override;
    int neededWidth() const override;

private:
    void ProductInit();
    void ShowProdFrame(int index);
    void PopSubCatList();
    void PopAttribList();
    void fillCategoryChoosers();
    void categoriesChanged();
    void fillList(QListWidget *list, int kind);
    QString chosenCategory(int kind) const;
    void productAdd(int kind);
    void productRemove(int kind);
    void showProductChange(int kind);

    QTabBar *optionsTab = nullptr;
    // Indexed by tab number, from 0 for categories to 4 for attributes.
    std::array<QGroupBox *, 5> fraProd{};
    QPushButton *closeCmd = nullptr;
    QLineEdit *stockTxt = nullptr, *subCatTxt = nullptr, *gradeTxt = nullptr, *condTxt = nullptr, *attribTxt = nullptr;
    QListWidget *stockLst = nullptr, *subCatLst = nullptr, *gradeLst = nullptr, *condLst = nullptr, *attribLst = nullptr;
    // Just the sub category and attribute frames have a chooser; its first row is blank.
    QComboBox *subCatCbo = nullptr, *attribSelCbo = nullptr;
};
