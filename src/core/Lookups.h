#pragma once
// The in-memory lookup lists, loaded from the small lookup tables.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// A two-dimensional list addressed as (cell, row), indexed from 0. A table with no
// rows gives one row of empty cells; a list that was never given rows is empty.
class LookupList {
public:
    LookupList() = default;
    explicit LookupList(int cells) : m_cells(cells) {}

    int cellCount() const { return m_cells; }
    int rowCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Null cells read as empty text.
    QString text(int cell, int row) const { return value(cell, row).toString(); }
    QVariant value(int cell, int row) const;
    void clear(int cells) { m_cells = cells; m_rows.clear(); }
    void appendRow(const QVariantList &cells);
    void setRow(int row, const QVariantList &cells);
    const QList<QVariantList> &rows() const { return m_rows; }

private:
    int m_cells = 0;
    QList<QVariantList> m_rows;
};

namespace OstrevanBas {

inline LookupList CategoryList;
inline LookupList GradeList;
inline LookupList ConditionList;
inline LookupList StockAttributeList;
inline LookupList CategoryAttributeList;
inline LookupList SubCategoryList;
inline LookupList ContactList;
inline LookupList PONumberList;
inline LookupList TaxCodeList;
inline LookupList PaymentTypeList;
inline LookupList CardTypeList;
inline LookupList CurrencyList;
inline LookupList CreditTermList;

void GetManuModel();
void GetStock();
void GetGrades();
void GetConditions();
// Empty account number: every contact. Otherwise refreshes the rows of that account
// (of that type only, when a type is given): each contact's row is found by its key,
// account number and type, and appended when missing; no other row changes.
void GetContacts(const QString &accountNo = QString(), const QString &contactType = QString());
void GetPONums();
void GetTaxCodes();
void GetPaymentTypes();
void GetCardTypes();
void GetCurrencies();
void GetCreditTerms();
void GetStockAttributes();
void GetCategoryAttributes();
void GetSubCategories();
// Empties every list above (a new database, a fresh start).
void ClearLookupLists();

// A contact's key as the Contacts table keeps it in IDREF: the trimmed account
// number followed by the trimmed type, both upper case.
QString ContactIdRef(const QString &accountNo, const QString &type);

// 1 when the list holds no elements, else 0.
int IsArrayEmpty(const LookupList &list);

// A settings row of Global_Constants.
struct GlobalConstant {
    QVariant name;
    QVariant value;
};
// The first row of the type, or within the type the row with that name (letter case
// ignored); nothing when there is none.
std::optional<GlobalConstant> FindGlobalConstant(const QString &type, const QString &name = QString());

} // namespace OstrevanBas
