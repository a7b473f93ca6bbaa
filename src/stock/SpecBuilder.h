#pragma once
// The specification builder's rules: which attribute rows a category has, the values
// known for each, the substitutions made on leaving a box, and composing the text.
#include "data/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace SpecBuilder {

inline const QString NoSpecification = QStringLiteral("There is no specification for this item.");

// The attributes of the category, in the stock attribute list's order (exact match).
QStringList AttributesOf(const QString &category);
// The values known for each attribute of the category (the known list's category
// trimmed), in the list's order, gathered in one pass.
QHash<QString, QStringList> KnownValues(const QString &category);
// "YES" becomes the attribute in upper case, "NONE" "NO " and the attribute; else unchanged.
QString LeftValueText(const QString &text, const QString &attribute);

struct NewValue {
    QString category, attribute, value;
};

struct Composed {
    QString text;               // the owner's new specification text
    QList<NewValue> newValues;  // rows to append to category_attributes
};

// Joins the filled boxes (value per attribute, in row order) and collects the values
// the known list does not hold yet.
Composed Compose(const QString &category, const QStringList &attributes, const QStringList &values);

// Appends the new values in one transaction; throws AppError when the database refuses.
void StoreNewValues(const QList<NewValue> &values, QSqlDatabase db = Db::ControlCN());

} // namespace SpecBuilder
