#include "stock/StockValues.h"

#include "data/Dates.h"

namespace Stock {

void ThrowMissing(const QString &column)
{
    throw AppError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1)").arg(column));
}

QString TrimmedText(const QVariantMap &row, const QString &column)
{
    const QVariant v = row.value(column);
    return NonNull(IsMissing(v) ? QString() : v.toString().trimmed());
}

QString RequiredText(const QVariantMap &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (IsMissing(v)) ThrowMissing(column);
    return NonNull(v.toString().trimmed());
}

std::optional<qint64> WholeNumber(const QVariantMap &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (IsMissing(v)) return std::nullopt;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(column));
    return n;
}

qint64 RequiredWholeNumber(const QVariantMap &row, const QString &column)
{
    const auto n = WholeNumber(row, column);
    if (!n) ThrowMissing(column);
    return *n;
}

std::optional<bool> FlagValue(const QVariantMap &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (IsMissing(v)) return std::nullopt;
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
    throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(column));
}

std::optional<Currency> MoneyValue(const QVariantMap &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (IsMissing(v)) return std::nullopt;
    if (v.typeId() == QMetaType::QString) {
        const auto c = Currency::parse(v.toString());
        if (!c) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(column));
        return c;
    }
    return Currency::fromVariant(v);
}

QString DateTimeText(const QDateTime &when) { return Dates::StoredDateTime(when); }

std::optional<QString> StoredDateText(const QVariant &v)
{
    if (IsMissing(v)) return std::nullopt;
    if (v.typeId() == QMetaType::QDateTime) return DateTimeText(v.toDateTime());
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid()) return d.toString(Qt::ISODate);
    }
    QString norm = t;
    if (norm.size() > 10 && norm.at(10) == QLatin1Char(' ')) norm[10] = QLatin1Char('T');
    const QDateTime dt = QDateTime::fromString(norm.left(19), Qt::ISODate);
    if (dt.isValid()) return DateTimeText(dt);
    return std::nullopt;
}

QString GeneratedBarcode(qint64 batchCode, qint64 rowId)
{
    return QString::number(batchCode) + QLatin1Char('-') + QString::number(rowId, 16).toUpper();
}

} // namespace Stock
