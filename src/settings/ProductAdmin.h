#pragma once
// The product lookup tables: categories, sub-categories, grades, conditions, attributes.
#include <QString>

namespace Settings {

enum class ProductKind { Category, SubCategory, Grade, Condition, Attribute };

// The case rule of an entry box: upper case for categories, grades and
// conditions, lower case for attributes, as typed for sub-categories.
QString ProductEntryCase(ProductKind kind, const QString &text);

enum class ProductAddResult { Ignored, Added, Duplicate, GradeTooLong, EmptyField };

// Adds an entry (the case rule applied); `category` is the chooser's text for
// sub-categories and attributes. Reloads the in-memory list concerned; after a
// change of the categories the window rebuilds the main window's Stock popup.
ProductAddResult AddProductEntry(ProductKind kind, const QString &entry, const QString &category = QString());
// Deletes the first row whose key equals the selected text (and, for sub-categories
// and attributes, whose category equals the chooser's text); reloads as Add does.
void RemoveProductEntry(ProductKind kind, const QString &selected, const QString &category = QString());
void ReloadProductList(ProductKind kind);

} // namespace Settings
