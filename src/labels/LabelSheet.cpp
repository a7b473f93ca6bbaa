/*
 * Lays out a sheet of labels as a flat list of placed texts, reads the settings and stock values
 * behind it, and issues barcode numbers. For a stock line the steps feed one another: the template
 * name gives a size text and field names, the size text gives the geometry, and the field names
 * give texts and positions. Those lists are matched by index, so their order must be kept until
 * Fields joins them for LaySheet to repeat over the grid. The source of the tag's random draw is
 * shared state that RandomDrawScope swaps. Issuing numbers writes to the database and does not
 * depend on the layout.
 */
#include "labels/LabelSheet.h"

#include "data/AppError.h"
#include "labels/LabelTemplates.h"

#include <QRandomGenerator>

namespace Labels {

namespace {

constexpr int kOverflow = 6;
constexpr int kTypeMismatch = 13;
constexpr int kNoSuchItem = 3265;

// Takes and returns 64 bits, so a product is still exact when it is tested: 32767 passes unchanged
// and 32768 throws.
qint64 Checked16(qint64 v)
{
    if (v < -32768 || v > 32767) throw AppError(kOverflow, QStringLiteral("Overflow"));
    return v;
}

// Returned by reference so that RandomDrawScope can replace the function itself. The upper bound
// of bounded() is exclusive, hence 101 for a draw of at most 100.
std::function<int()> &Draw()
{
    static std::function<int()> draw = [] { return int(QRandomGenerator::global()->bounded(1, 101)); };
    return draw;
}

// The stock line's column for each field name (exact letter case).
QString SourceColumn(const QString &field)
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("Barcode"), QStringLiteral("Batch_Code")},
        {QStringLiteral("Serial No"), QStringLiteral("Serial_No")},
        {QStringLiteral("Stock Code"), QStringLiteral("Stock_Code")},
        {QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer")},
        {QStringLiteral("Model Name"), QStringLiteral("Model_Name")},
        {QStringLiteral("Specification"), QStringLiteral("Model_Specification")},
    };
    for (const auto &p : table)
        if (p.first == field) return p.second;
    throw AppError(kNoSuchItem, QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                               "name or ordinal (field \"%1\")")
                                    .arg(field));
}

} // namespace

qint64 Int16Of(const QString &text)
{
    // Rounding comes before the range check: "32767.5" rounds to the even 32768 and fails as an
    // overflow, while text that is no number fails as a type mismatch.
    const auto v = WholeTwips(text);
    if (!v) throw AppError(kTypeMismatch, QStringLiteral("Type mismatch"));
    return Checked16(*v);
}

QList<PlacedText> LaySheet(const SheetGeometry &g, const QList<SheetField> &fields, bool sixteenBit,
                           const std::function<QString()> &nextBarcode)
{
    const auto narrow = [sixteenBit](qint64 v) { return sixteenBit ? Checked16(v) : v; };
    QList<PlacedText> out;
    for (qint64 j = 0; j < g.down; ++j) {
        // With a height of 1920, row 17 gives 32640 and fits; row 18 gives 34560 and throws when
        // sixteenBit is set.
        const qint64 rowOffset = narrow(j * g.height);
        for (qint64 k = 0; k < g.across; ++k) {
            // Both products and their sum are checked. At a width of 3600, column 9 gives 32400
            // and 1278, which fit alone, but their sum of 33678 throws.
            const qint64 columnOffset = narrow(narrow(k * g.width) + narrow(k * kColumnGap));
            // The margins are added outside the 16-bit check, so the final position may exceed
            // that range.
            const qint64 left = g.left + columnOffset, top = g.top + rowOffset;
            for (const SheetField &f : fields) {
                PlacedText t;
                t.x = left + f.x;
                t.y = top + f.y;
                t.barcode = f.name == QLatin1String("Barcode");
                t.labelLeft = left;
                t.labelWidth = g.width;
                // Called once per "Barcode" field in output order, so a label with two such fields
                // uses up two numbers.
                t.text = t.barcode && nextBarcode ? nextBarcode() : f.text;
                out.append(t);
            }
        }
    }
    return out;
}

namespace StockSheet {

std::optional<QString> ReadSize(const QString &templateName, QSqlDatabase db)
{
    const auto row = Db::FirstRow(
        QStringLiteral("SELECT Value FROM Global_Constants WHERE Type = 'LabelSize' AND Name = ? ORDER BY rowid LIMIT 1"),
        {templateName}, db);
    // No row is an ordinary answer, but a row holding Null is an error.
    if (!row) return std::nullopt;
    const QVariant v = row->value(QStringLiteral("Value"));
    if (v.isNull()) throw AppError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    return v.toString();
}

QStringList ReadFieldNames(const QString &templateName, QSqlDatabase db)
{
    QStringList out;
    for (const QVariantMap &r : Db::Rows(QStringLiteral("SELECT Value FROM Global_Constants WHERE Type = 'LabelField' "
                                                        "AND Name = ? ORDER BY rowid"),
                                         {templateName}, db)) {
        const QVariant v = r.value(QStringLiteral("Value"));
        if (v.isNull()) throw AppError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
        out << v.toString();
    }
    return out;
}

QStringList ReadTexts(const QStringList &fieldNames, const QString &code, QSqlDatabase db)
{
    QStringList columns;
    for (const QString &f : fieldNames) columns << SourceColumn(f);
    QStringList out;
    // Without columns the SELECT would be malformed. An unknown field name has already thrown
    // above, before the database is read.
    if (columns.isEmpty()) return out;
    // The columns come from the fixed table above, never from the rows.
    const auto row = Db::FirstRow(
        QStringLiteral("SELECT %1 FROM stock_batch WHERE Batch_Code = ? LIMIT 1").arg(columns.join(QStringLiteral(", "))),
        {code}, db);
    for (const QString &c : columns) out << (row ? Db::Text(row->value(c)) : QString());
    return out;
}

QList<QPair<QString, QString>> ReadPositions(const QString &templateName, const QStringList &fieldNames, QSqlDatabase db)
{
    QList<QPair<QString, QString>> out;
    for (const QString &f : fieldNames) {
        QString xy[2];
        for (int i = 0; i < 2; ++i) {
            const auto v = Db::FirstRow(
                QStringLiteral("SELECT Value FROM Global_Constants WHERE Type = ? AND Name = ? ORDER BY rowid LIMIT 1"),
                {templateName, f + (i ? QStringLiteral("Y") : QStringLiteral("X"))}, db);
            if (v) xy[i] = Db::Text(v->value(QStringLiteral("Value")));
        }
        out.append({xy[0], xy[1]});
    }
    return out;
}

SheetGeometry ReadGeometry(const QString &sizeText, QSqlDatabase db)
{
    // Stored sizes may have decimals, which Int16Of rounds: a height of "1919.9" becomes 1920. A
    // missing count stays 0, and LaySheet then places nothing.
    const QMap<QString, QString> rows = ReadSheetLayout(sizeText, db);
    const auto number = [&](const char *name) -> qint64 {
        const auto it = rows.constFind(QString::fromLatin1(name));
        return it == rows.constEnd() ? 0 : Int16Of(it.value());
    };
    SheetGeometry g;
    g.left = number("BorderX");
    g.top = number("BorderY");
    g.height = number("Height");
    g.width = number("Width");
    g.across = number("Across");
    g.down = number("Down");
    return g;
}

QList<SheetField> Fields(const QStringList &names, const QStringList &texts, const QList<QPair<QString, QString>> &positions)
{
    QList<SheetField> out;
    for (int i = 0; i < names.size(); ++i) {
        SheetField f;
        f.name = names.at(i);
        // value() gives a default beyond the end of the list, so a missing text prints empty,
        // while a missing position becomes an empty text that Int16Of rejects.
        f.text = texts.value(i);
        f.x = Int16Of(positions.value(i).first);
        f.y = Int16Of(positions.value(i).second);
        out.append(f);
    }
    return out;
}

} // namespace StockSheet

// The draw is not padded: 7 at 09:05:03 gives "7090503".
QString MakeTag(int draw, const QTime &time) { return QString::number(draw) + time.toString(QStringLiteral("hhmmss")); }

int DrawForTag() { return Draw()(); }

// The old function is saved before it is replaced, so nested scopes must end in reverse order to
// restore it properly.
RandomDrawScope::RandomDrawScope(std::function<int()> draw) : m_previous(Draw()) { Draw() = std::move(draw); }
RandomDrawScope::~RandomDrawScope() { Draw() = m_previous; }

QString BarcodeNumber(const QDate &date, qint64 id)
{
    // ID 255 on 5 March gives "0503FF"; the ID is not padded and the year is left out.
    return date.toString(QStringLiteral("ddMM")) + QString::number(id, 16).toUpper();
}

QList<IssuedBarcode> IssueBarcodeNumbers(int count, const QString &tag, const QDate &date, QSqlDatabase db,
                                         const std::function<bool(const QList<IssuedBarcode> &)> &accept)
{
    QList<IssuedBarcode> out;
    Db::TransactionGuard tx(db);
    for (int i = 0; i < count; ++i) {
        // The row goes in first because its number is built from the ID the database assigns; the
        // number is then written back by UPDATE.
        Db::Exec(QStringLiteral("INSERT INTO barcode (Time) VALUES (?)"), {tag}, db);
        IssuedBarcode b;
        b.id = Db::LastInsertId(db);
        b.number = BarcodeNumber(date, b.id);
        Db::Exec(QStringLiteral("UPDATE barcode SET Barcode = ? WHERE ID = ?"), {b.number, b.id}, db);
        out.append(b);
    }
    if (accept && !accept(out)) return {};  // the guard takes the rows back
    tx.commit();
    return out;
}

} // namespace Labels
