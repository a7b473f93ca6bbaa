#include "stock/SpecBuilder.h"

#include "core/Lookups.h"

using OstrevanBas::CategoryAttributeList;
using OstrevanBas::StockAttributeList;

namespace SpecBuilder {

QStringList AttributesOf(const QString &category)
{
    QStringList out;
    for (int i = 0; i < StockAttributeList.rowCount(); ++i)
        if (StockAttributeList.text(0, i) == category) out << StockAttributeList.text(1, i);
    return out;
}

QHash<QString, QStringList> KnownValues(const QString &category)
{
    QHash<QString, QStringList> out;
    for (int i = 0; i < CategoryAttributeList.rowCount(); ++i)
        if (CategoryAttributeList.text(0, i).trimmed() == category)
            out[CategoryAttributeList.text(1, i)] << CategoryAttributeList.text(2, i);
    return out;
}

QString LeftValueText(const QString &text, const QString &attribute)
{
    if (text == QLatin1String("YES")) return attribute.toUpper();
    if (text == QLatin1String("NONE")) return QStringLiteral("NO ") + attribute.toUpper();
    return text;
}

Composed Compose(const QString &category, const QStringList &attributes, const QStringList &values)
{
    const QString cat = category.trimmed();
    const QHash<QString, QStringList> known = KnownValues(cat);
    Composed out;
    for (int i = 0; i < attributes.size() && i < values.size(); ++i) {
        const QString &value = values.at(i);
        if (value.isEmpty()) continue;
        if (!known.value(attributes.at(i)).contains(value))
            out.newValues.append({cat, attributes.at(i).trimmed(), value.trimmed()});
        // A box of blanks adds an empty item; before the first value it adds nothing.
        if (!out.text.isEmpty()) out.text += QStringLiteral(", ");
        out.text += value.trimmed();
    }
    if (out.text.isEmpty()) out.text = NoSpecification;
    return out;
}

void StoreNewValues(const QList<NewValue> &values, QSqlDatabase db)
{
    if (values.isEmpty()) return;
    Db::TransactionGuard tx(db);
    for (const NewValue &v : values)
        Db::Exec(QStringLiteral("INSERT INTO category_attributes (category, attribute, value) VALUES (?, ?, ?)"),
                 {v.category, v.attribute, v.value}, db);
    tx.commit();
}

} // namespace SpecBuilder
