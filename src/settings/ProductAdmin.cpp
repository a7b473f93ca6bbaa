/*
 * Adds and removes entries in five product lookup tables with shared SQL, filled in from a small
 * description of each table. An addition first gets the case rule of its kind, then passes the
 * length and empty checks, and is inserted only if no equal entry exists. After a row is added, or
 * after any removal, the matching in-memory list is reloaded so that it follows the database.
 */
#include "settings/ProductAdmin.h"

#include "core/Lookups.h"
#include "data/Database.h"
#include "settings/Entries.h"

#include <array>

namespace Settings {

namespace {

struct ProductTable {
    const char *table;
    const char *categoryColumn;  // nullptr: no category
    const char *keyColumn;
};

// Indexed by the enum's value, so the rows must keep the order of ProductKind. The names go into
// the SQL as text, because identifiers cannot be bound; what the user typed is always bound.
const ProductTable &Table(ProductKind kind)
{
    static const std::array<ProductTable, 5> tables = {{
        {"categories", nullptr, "Category"},
        {"sub_cat", "Category", "Sub_Category"},
        {"grade", nullptr, "grade"},
        {"condition", nullptr, "condition"},
        {"Stock_Attributes", "category", "attribute"},
    }};
    return tables[static_cast<int>(kind)];
}

QString Q(const char *s) { return QString::fromLatin1(s); }

} // namespace

QString ProductEntryCase(ProductKind kind, const QString &text)
{
    switch (kind) {
    case ProductKind::Category:
    case ProductKind::Grade:
    case ProductKind::Condition: return text.toUpper();
    case ProductKind::Attribute: return text.toLower();
    case ProductKind::SubCategory: break;
    }
    return text;
}

void ReloadProductList(ProductKind kind)
{
    switch (kind) {
    case ProductKind::Category: OstrevanBas::GetStock(); break;
    case ProductKind::SubCategory: OstrevanBas::GetSubCategories(); break;
    case ProductKind::Grade: OstrevanBas::GetGrades(); break;
    case ProductKind::Condition: OstrevanBas::GetConditions(); break;
    case ProductKind::Attribute: OstrevanBas::GetStockAttributes(); break;
    }
}

ProductAddResult AddProductEntry(ProductKind kind, const QString &typed, const QString &category)
{
    const QString entry = ProductEntryCase(kind, typed);
    // The length is taken after the case change and before any trimming, so "a" passes as "A",
    // while a letter with a space beside it is too long. Two spaces also end here and not at the
    // empty check.
    if (kind == ProductKind::Grade && entry.size() > 1) return ProductAddResult::GradeTooLong;
    if (entry.trimmed().isEmpty())
        return (kind == ProductKind::Attribute || kind == ProductKind::SubCategory) ? ProductAddResult::EmptyField
                                                                                  : ProductAddResult::Ignored;
    const ProductTable &t = Table(kind);
    const QString key = Q(t.keyColumn);
    int added = 0;
    if (t.categoryColumn) {
        const QString cat = Q(t.categoryColumn);
        // The duplicate test covers the pair, so the same attribute may stand under two categories
        // but not twice under one. Here %2 is the category and %3 the key, and the binds follow
        // that order.
        added = InsertIfAbsent(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ?, ? WHERE NOT EXISTS "
                                              "(SELECT 1 FROM %1 WHERE trim(%2) = trim(?) COLLATE NOCASE AND trim(%3) = trim(?) COLLATE NOCASE)")
                                   .arg(Q(t.table), cat, key),
                               {category, entry, category, entry});
    } else {
        added = InsertIfAbsent(QStringLiteral("INSERT INTO %1 (%2) SELECT ? WHERE NOT EXISTS "
                                              "(SELECT 1 FROM %1 WHERE trim(%2) = trim(?) COLLATE NOCASE)")
                                   .arg(Q(t.table), key),
                               {entry, entry});
    }
    if (added == 0) return ProductAddResult::Duplicate;
    ReloadProductList(kind);
    return ProductAddResult::Added;
}

void RemoveProductEntry(ProductKind kind, const QString &selected, const QString &category)
{
    const ProductTable &t = Table(kind);
    const QString key = Q(t.keyColumn);
    if (t.categoryColumn) {
        // The placeholders are the other way round from the insert: %2 is the key and %3 the
        // category, matching the binds. The inner SELECT limits the deletion to the lowest rowid,
        // so further rows that differ only in case or outer spaces remain.
        Db::Exec(QStringLiteral("DELETE FROM %1 WHERE rowid = (SELECT rowid FROM %1 WHERE trim(%2) = trim(?) COLLATE NOCASE "
                                "AND trim(%3) = trim(?) COLLATE NOCASE ORDER BY rowid LIMIT 1)")
                     .arg(Q(t.table), key, Q(t.categoryColumn)),
                 {selected, category});
    } else {
        Db::Exec(QStringLiteral("DELETE FROM %1 WHERE rowid = (SELECT rowid FROM %1 WHERE trim(%2) = trim(?) COLLATE NOCASE "
                                "ORDER BY rowid LIMIT 1)")
                     .arg(Q(t.table), key),
                 {selected});
    }
    ReloadProductList(kind);
}

} // namespace Settings
