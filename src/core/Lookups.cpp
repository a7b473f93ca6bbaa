#include "core/Lookups.h"

#include "data/AppError.h"
#include "core/Helpers.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "data/Database.h"

#include <QSqlQuery>

QVariant LookupList::value(int cell, int row) const
{
    if (row < 0 || row >= m_rows.size()) return QVariant();
    const QVariantList &r = m_rows.at(row);
    if (cell < 0 || cell >= r.size()) return QVariant();
    return r.at(cell);
}

void LookupList::appendRow(const QVariantList &cells)
{
    QVariantList r = cells;
    while (r.size() < m_cells) r.append(QString());
    m_rows.append(r);
}

void LookupList::setRow(int row, const QVariantList &cells)
{
    QVariantList r = cells;
    while (r.size() < m_cells) r.append(QString());
    m_rows[row] = r;
}

namespace OstrevanBas {

namespace {

// Trimmed text of a cell; a Null reads as empty text.
QString trimmedText(const QVariant &v) { return Db::Text(v).trimmed(); }

// What a query without rows gives: one row of empty texts, one row of empty values,
// or no row at all.
enum class WhenEmpty { EmptyTextRow, EmptyValueRow, NoRow };

// Reads every row of the query into a new list of `cells` cells, each cell through `cell`.
template <class CellFn>
LookupList readList(const QString &sql, const QVariantList &binds, int cells, CellFn cell, WhenEmpty whenEmpty)
{
    LookupList list(cells);
    QSqlQuery q = Db::Exec(sql, binds);
    while (q.next()) {
        QVariantList row;
        row.reserve(cells);
        for (int c = 0; c < cells; ++c) row.append(cell(q.value(c)));
        list.appendRow(row);
    }
    if (list.isEmpty() && whenEmpty == WhenEmpty::EmptyTextRow) list.appendRow({});
    if (list.isEmpty() && whenEmpty == WhenEmpty::EmptyValueRow) list.appendRow(QVariantList(cells));
    return list;
}

LookupList textList(const QString &sql, int cells, WhenEmpty whenEmpty = WhenEmpty::EmptyTextRow)
{
    return readList(sql, {}, cells, [](const QVariant &v) -> QVariant { return trimmedText(v); }, whenEmpty);
}

QVariant asStored(const QVariant &v) { return v; }

// The financial lists keep the values as stored: untrimmed, a Null stays Null.
LookupList constantsList(const QString &type, int cells)
{
    return readList(QStringLiteral("SELECT Name, Value FROM Global_Constants WHERE Type = ?"), {type}, cells, asStored,
                    WhenEmpty::EmptyValueRow);
}

const QString ContactColumns = QStringLiteral(
    "Status, Account_Name, Account_No, Street, Street_1, Town, County, Country, Post_Code, Phone_No, "
    "Contact_Name, Fax, Tax_Code, Mobile, Email");
constexpr int ContactCells = 15;

QVariantList contactRow(const QSqlQuery &q)
{
    QVariantList row;
    row.reserve(ContactCells);
    for (int c = 0; c < ContactCells; ++c) {
        QString text = trimmedText(q.value(c));
        if (c == 1 || c == 2) text = StripQuotes(text);
        row.append(text);
    }
    return row;
}


} // namespace

void GetManuModel()
{
    try {
        // Makes sure the control connection is open. Reopening one that is open
        // would only cost time and drop a transaction in progress.
        Db::ControlCN();
    } catch (const AppError &e) {
        ReportError(QStringLiteral("OstrevanBas"), QStringLiteral("GetManuModel"), e.number(), e.description());
    }
}

void GetStock()
{
    try {
        CategoryList = textList(QStringLiteral("SELECT Category FROM categories ORDER BY Category"), 1);
    } catch (const AppError &e) {
        ReportError(QStringLiteral("OstrevanBas"), QStringLiteral("GetStock"), e.number(), e.description());
    }
}

void GetGrades() { GradeList = textList(QStringLiteral("SELECT grade FROM grade"), 1); }

void GetConditions() { ConditionList = textList(QStringLiteral("SELECT condition FROM condition"), 1); }

void GetStockAttributes()
{
    StockAttributeList = textList(QStringLiteral("SELECT category, attribute FROM Stock_Attributes"), 2);
}

void GetCategoryAttributes()
{
    CategoryAttributeList =
        textList(QStringLiteral("SELECT category, attribute, value FROM category_attributes"), 3, WhenEmpty::NoRow);
}

void GetSubCategories()
{
    SubCategoryList = textList(QStringLiteral("SELECT Category, Sub_Category, Value FROM sub_cat"), 3);
}

void GetContacts(const QString &accountNo, const QString &contactType)
{
    try {
        if (accountNo.trimmed().isEmpty()) {
            LookupList list(ContactCells);
            QSqlQuery q = Db::Exec(QStringLiteral("SELECT ") + ContactColumns +
                                   QStringLiteral(" FROM Contacts ORDER BY Account_No"));
            while (q.next()) list.appendRow(contactRow(q));
            if (list.isEmpty()) list.appendRow({});
            ContactList = list;
            return;
        }

        QSqlQuery q = contactType.trimmed().isEmpty()
                          ? Db::Exec(QStringLiteral("SELECT ") + ContactColumns +
                                         QStringLiteral(" FROM Contacts WHERE Account_No = ?"),
                                     {accountNo.trimmed()})
                          : Db::Exec(QStringLiteral("SELECT ") + ContactColumns +
                                         QStringLiteral(" FROM Contacts WHERE IDREF = ?"),
                                     {ContactIdRef(accountNo, contactType)});
        while (q.next()) {
            const QVariantList row = contactRow(q);
            const QString key = ContactIdRef(row.at(2).toString(), row.at(0).toString());
            int found = -1;
            for (int r = 0; r < ContactList.rowCount() && found < 0; ++r)
                if (ContactIdRef(ContactList.text(2, r), ContactList.text(0, r)) == key) found = r;
            if (found >= 0) {
                ContactList.setRow(found, row);
            } else if (ContactList.rowCount() == 1 && ContactList.text(2, 0).isEmpty() &&
                       ContactList.text(0, 0).isEmpty()) {
                ContactList.setRow(0, row); // the list held only its "no contacts" row
            } else {
                if (ContactList.cellCount() != ContactCells) ContactList.clear(ContactCells);
                ContactList.appendRow(row);
            }
        }
    } catch (const AppError &e) {
        Seams::MsgBox(QStringLiteral("Error in GetContacts : ") + QString::number(e.number()) +
                      QStringLiteral(" : ") + e.description());
    }
}

void GetPONums()
{
    try {
        PONumberList = readList(
            QStringLiteral("SELECT PO_No, Delivery_Date, Supplier_No FROM purchase_order ORDER BY PO_No DESC"), {}, 3,
            asStored, WhenEmpty::EmptyValueRow);
    } catch (const AppError &) {
        Seams::MsgBox(QStringLiteral("Error in GetPONums"));
    }
}

void GetTaxCodes() { TaxCodeList = constantsList(QStringLiteral("Tax_Code"), 2); }
void GetPaymentTypes() { PaymentTypeList = constantsList(QStringLiteral("Payment"), 1); }
void GetCardTypes() { CardTypeList = constantsList(QStringLiteral("Card"), 1); }
void GetCurrencies() { CurrencyList = constantsList(QStringLiteral("Currency"), 1); }
void GetCreditTerms() { CreditTermList = constantsList(QStringLiteral("Credit_Term"), 1); }

QString ContactIdRef(const QString &accountNo, const QString &type)
{
    return accountNo.trimmed().toUpper() + type.trimmed().toUpper();
}

int IsArrayEmpty(const LookupList &list) { return list.isEmpty() ? 1 : 0; }

std::optional<GlobalConstant> FindGlobalConstant(const QString &type, const QString &name)
{
    QSqlQuery q = name.isNull()
                      ? Db::Exec(QStringLiteral("SELECT Name, Value FROM Global_Constants WHERE Type = ?"), {type})
                      : Db::Exec(QStringLiteral("SELECT Name, Value FROM Global_Constants WHERE Type = ? AND Name = ?"),
                                 {type, name});
    if (!q.next()) return std::nullopt;
    return GlobalConstant{q.value(0), q.value(1)};
}

void ClearLookupLists()
{
    for (LookupList *list : {&CategoryList, &GradeList, &ConditionList, &StockAttributeList, &CategoryAttributeList,
                             &SubCategoryList, &ContactList, &PONumberList, &TaxCodeList, &PaymentTypeList,
                             &CardTypeList, &CurrencyList, &CreditTermList})
        *list = LookupList();
}

} // namespace OstrevanBas
