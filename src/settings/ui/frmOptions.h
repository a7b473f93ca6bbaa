#pragma once
// The settings window: seven pages chosen from its toolbar.
#include <QWidget>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QToolBar;

class frmOptions : public QWidget {
    Q_OBJECT
public:
    explicit frmOptions(QWidget *parent = nullptr);

    // True: the User page adds a new user; false: it edits an existing one.
    bool addUserTrue = false;

    // Chooses page 1..7 (1 Logo, 2 Company, 3 Financial, 4 Product, 5 User, 6 Data,
    // 7 Misc) as a click on its toolbar button does. Other indexes throw AppError.
    void ClickToolbar(int index);
    // The page shown, 1..7.
    int currentPage() const { return m_page; }

    QCheckBox *adminChk = nullptr;

    // Opens the window for the first user of an empty database: the User page in
    // add mode with "Admin access rights" ticked.
    static frmOptions *OpenForFirstUser();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Page building.
    void buildLogoPage(QFrame *panel);
    void buildCompanyPage(QFrame *panel);
    void buildFinancePage(QFrame *panel);
    void buildProductPage(QFrame *panel);
    void buildUserPage(QFrame *panel);
    void buildDataPage(QFrame *panel);
    void buildMiscPage(QFrame *panel);
    QPushButton *cancelButton(int index, QWidget *parent);
    QPushButton *settingPage(QFrame *panel, const QString &frame, QWidget *content, const QString &saveName, int cancelIndex);
    void applyAccess();
    void fitTo(QSize twips);

    // Logo and Company.
    void PopulateImage();
    void cbtBrowse_Click();
    void cbtScale_Click();
    void DetailsInit();
    void cbtOK_Click();

    // Financial.
    void FinanceInit();
    void financeAdd(int kind);
    void OKButton_Click();
    void financeRemove(int kind);
    void cbtFinanceApply_Click();

    // Product.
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

    // User.
    void UserInit();
    void PopUsers();
    void ClearRights();
    void cbtNewUser_Click();
    void usernameCmb_Click();
    void addUserCbt_Click();
    void updateUser();
    void addUser();
    void deleteCbt_Click();
    void cbtClearOnline_Click();
    int rightsMask() const;

    // Data and Misc.
    void DataInit();
    void cbtSaveData_Click();
    void MiscInit();
    void cbtSaveMisc_Click();

    void resetPage(int index);
    void closeWindow();

    int m_page = 1;
    QToolBar *Toolbar1 = nullptr;
    std::array<QAction *, 7> m_buttons{};
    std::array<QFrame *, 7> fraSettings{};

    // Logo
    QLineEdit *txtLogo = nullptr;
    QLabel *Image1 = nullptr;
    bool m_stretch = false;
    // Company
    QList<QWidget *> m_companyBoxes;
    // Financial
    QLineEdit *txtTaxCode = nullptr, *txtTaxPercent = nullptr, *txtPayment = nullptr, *txtCardTypes = nullptr,
              *txtCurrency = nullptr, *txtCreditTerms = nullptr, *txtSurcharge = nullptr, *txtSalesPercent = nullptr;
    QListWidget *lstTaxCode = nullptr, *lstTaxPercent = nullptr, *lstPayment = nullptr, *lstCardTypes = nullptr,
                *lstCurrency = nullptr, *lstCreditTerms = nullptr;
    // Product
    QTabBar *optionsTab = nullptr;
    std::array<QGroupBox *, 5> fraProd{};
    QPushButton *closeCmd = nullptr;
    QLineEdit *stockTxt = nullptr, *subCatTxt = nullptr, *gradeTxt = nullptr, *condTxt = nullptr, *attribTxt = nullptr;
    QListWidget *stockLst = nullptr, *subCatLst = nullptr, *gradeLst = nullptr, *condLst = nullptr, *attribLst = nullptr;
    QComboBox *subCatCbo = nullptr, *attribSelCbo = nullptr;
    // User
    QPushButton *cbtNewUser = nullptr, *addUserCbt = nullptr, *deleteCbt = nullptr, *cbtClearOnline = nullptr;
    QGroupBox *addFra = nullptr, *editFra = nullptr;
    QLineEdit *usernameTxt = nullptr, *txtInitials = nullptr, *pwdTxt1 = nullptr, *pwdTxt2 = nullptr,
              *changePwdTxt = nullptr, *changeIniTxt = nullptr;
    QComboBox *usernameCmb = nullptr;
    std::array<QCheckBox *, 13> Check1{};
    // Data and Misc
    QLineEdit *txtSageODBC = nullptr;
    QCheckBox *chkIntermec = nullptr;
};
