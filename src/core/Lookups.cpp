#include "core/Lookups.h"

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

// Loaders: to be filled from the lookup tables.
void GetManuModel() {}
void GetStock() {}
void GetGrades() {}
void GetConditions() {}
void GetContacts(const QString &, const QString &) {}
void GetPONums() {}
void GetTaxCodes() {}
void GetPaymentTypes() {}
void GetCardTypes() {}
void GetCurrencies() {}
void GetCreditTerms() {}
void GetStockAttributes() {}
void GetCategoryAttributes() {}
void GetSubCategories() {}

int IsArrayEmpty(const LookupList &list) { return list.isEmpty() ? 1 : 0; }

} // namespace OstrevanBas
