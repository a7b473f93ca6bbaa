#pragma once
// Helpers shared by the files of the quantity stock line window: setting its boxes
// without running their handlers, and the error handling of its handlers.
#include "data/AppError.h"
#include "core/Handler.h"
#include "stock/StockValues.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVariantMap>

namespace AddStockParts {

inline const QString FormName = QStringLiteral("AddStockFrm");

// Sets a combo box's text without running its handlers.
inline void setComboText(QComboBox *c, const QString &text)
{
    const QSignalBlocker block(c);
    c->setEditText(text);
}

inline void setLine(QLineEdit *e, const QString &text)
{
    const QSignalBlocker block(e);
    e->setText(text);
}

// Selects the first entry equal to the text (exact); none when there is none.
inline void selectExact(QComboBox *c, const QString &text)
{
    const QSignalBlocker block(c);
    c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Every flag of a line the window shows must read as true or false.
inline bool requiredFlag(const QVariantMap &row, const char *column)
{
    const auto f = Stock::FlagValue(row, QString::fromLatin1(column));
    if (!f) Stock::ThrowMissing(QString::fromLatin1(column));
    return *f;
}

// Runs a handler whose error box names the step it had reached ("cbtAdd (addQty) ").
template <class F>
bool SteppedHandler(const QString &procedure, const QString &step, F &&body)
{
    return Caught(body, [&](int number, const QString &description) {
        OstrevanBas::ReportError(FormName, procedure + step, number, description);
    });
}

inline AppError typeMismatch() { return AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch")); }

inline qint64 wholeNumberOf(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) throw typeMismatch();
    return n;
}

} // namespace AddStockParts
