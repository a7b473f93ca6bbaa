#pragma once
// The toolbar's pictures by word ("Customer", "Supplier" ...): the main window's
// buttons and the windows that carry their type's picture share them.
#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>

const QList<QPair<QString, QIcon>> &ToolbarPictures();
// The picture for a word; none when it has none.
QIcon ToolbarPicture(const QString &key);
