/*
 * Converts millimetres to twips in integer arithmetic and reads, checks, saves and deletes label
 * templates kept as rows of Global_Constants. Decimal texts pass through ParseDecimal and are
 * rounded by DivRound, so stored measurements never go through a floating-point value.
 * SaveTemplate puts a design through DesignRefusal, works out its layout numbers and then writes
 * everything in one transaction. Field positions are stored under the template's name, but the
 * sheet layout is stored under the size text. Templates of the same size therefore share one
 * layout, and saving one of them changes it for the others.
 */
#include "labels/LabelTemplates.h"

#include "data/AppError.h"
#include "settings/DataMisc.h"

#include <QRegularExpression>


namespace Labels {

const QList<LabelSize> &Sizes()
{
    // The text is also a key: SizeIndex matches it exactly, layout rows carry it as their Type,
    // and NameRefusal reserves it. Changing a text here cuts the size off from its stored rows.
    static const QList<LabelSize> sizes = {
        {QStringLiteral("Avery L7159 64 x 33.86mm"), 3600, 1920, 3, 8},
        {QStringLiteral("Avery L7654 45.7 x 25.5mm"), 2591, 1446, 4, 10},
        {QStringLiteral("Avery L4731REV 25.4 x 10mm"), 1440, 567, 7, 27},
    };
    return sizes;
}

int SizeIndex(const QString &text)
{
    for (int i = 0; i < Sizes().size(); ++i)
        if (Sizes().at(i).text == text) return i;
    return -1;
}

QStringList DesignerFields()
{
    return {QStringLiteral("Barcode"), QStringLiteral("Stock Code"), QStringLiteral("Manufacturer"),
            QStringLiteral("Model Name"), QStringLiteral("Specification")};
}

namespace {

const QString kTemplate = QStringLiteral("Template");
const QString kLabelSize = QStringLiteral("LabelSize");
const QString kLabelField = QStringLiteral("LabelField");

// A decimal text as a whole number and its count of decimals ("12,5" -> 125, 1).
struct Decimal {
    qint64 digits = 0;
    int scale = 0;
};
std::optional<Decimal> ParseDecimal(const QString &text)
{
    // Both digit groups may be empty, so "5." and ".5" are accepted. There is no thousands mark:
    // "1,234" reads as 1.234 and "1,234.5" does not match.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // Decimals after the ninth are dropped without rounding.
    const QString whole = m.captured(2), frac = m.captured(3).left(9);
    // The pattern also lets through blank text, a lone sign and a lone decimal mark; they are
    // turned away here.
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    // Nine whole digits and nine decimals keep the combined number below 10^18, which fits in
    // qint64. Leading zeros count towards the nine.
    if (whole.size() > 9) return std::nullopt;
    bool ok = true;
    Decimal d;
    d.scale = int(frac.size());
    d.digits = (whole.isEmpty() ? 0 : whole.toLongLong(&ok)) ;
    // Makes room for the decimals: "12.05" has scale 2, so 12 becomes 1200 and adding 05 gives
    // 1205.
    for (int i = 0; i < d.scale; ++i) d.digits *= 10;
    if (!frac.isEmpty()) d.digits += frac.toLongLong();
    // The sign goes on last because the decimals are added to the magnitude. "-1.5" becomes 15 and
    // then -15; negating the whole part first would give -10 + 5 = -5.
    if (m.captured(1) == QLatin1String("-")) d.digits = -d.digits;
    if (!ok) return std::nullopt;
    return d;
}

qint64 Pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// value / divisor rounded to a whole number: halves away from zero, or to even.
qint64 DivRound(qint64 value, qint64 divisor, bool halfEven)
{
    // Rounds the magnitude and puts the sign back, so negative values mirror positive ones. The
    // divisor must be positive.
    const bool negative = value < 0;
    const qint64 a = negative ? -value : value;
    qint64 q = a / divisor;
    const qint64 r = a % divisor;
    // Comparing twice the remainder with the divisor finds an exact half without fractions. 2835 /
    // 10 gives 284 in both modes; 2845 / 10 gives 285, or 284 with halfEven because 284 is already
    // even.
    if (2 * r > divisor || (2 * r == divisor && (!halfEven || (q % 2) == 1))) ++q;
    return negative ? -q : q;
}

// Millimetres as twips scaled by 10^decimals.
std::optional<qint64> MmToScaledTwips(const QString &mm, int decimals, bool halfEven)
{
    const auto d = ParseDecimal(mm);
    if (!d) return std::nullopt;
    // twips = mm x 567 / 10, held with scale + 1 decimals.
    const qint64 scaled = d->digits * 567;
    const int have = d->scale + 1;
    // The value has too few decimals and is widened without rounding: 5 mm with two decimals is
    // 2835 at one decimal, then 28350, meaning 283.50.
    if (have <= decimals) return scaled * Pow10(decimals - have);
    // Surplus decimals are rounded off once, from the exact product: 33.86 mm is 1919862 at three
    // decimals, and for one decimal that becomes 19199, meaning 1919.9.
    return DivRound(scaled, Pow10(have - decimals), halfEven);
}

QString ScaledText(qint64 v, int decimals)
{
    // The sign is taken off first because the whole part may be 0: -50 with two decimals must read
    // "-0.50", and 0 alone would lose the minus.
    const bool negative = v < 0;
    const qint64 a = negative ? -v : v;
    QString s = QString::number(a / Pow10(decimals));
    // The remainder is padded with zeros on the left, so 28305 with two decimals gives "283.05"
    // and not "283.5".
    if (decimals > 0) s += QLatin1Char('.') + QString::number(a % Pow10(decimals)).rightJustified(decimals, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + s : s;
}

} // namespace

std::optional<double> ReadNumber(const QString &text)
{
    const auto d = ParseDecimal(text);
    if (!d) return std::nullopt;
    return double(d->digits) / double(Pow10(d->scale));
}

std::optional<qint64> WholeTwips(const QString &text)
{
    const auto d = ParseDecimal(text);
    if (!d) return std::nullopt;
    return DivRound(d->digits, Pow10(d->scale), true);
}

std::optional<QString> MmToTwipsText(const QString &mm, int decimals)
{
    const auto v = MmToScaledTwips(mm, decimals, false);
    if (!v) return std::nullopt;
    return ScaledText(*v, decimals);
}

std::optional<qint64> MmToWholeTwips(const QString &mm) { return MmToScaledTwips(mm, 0, true); }

QString TwipsToMmText(double twips) { return QString::number(twips / kTwipsPerMm, 'f', 1); }

std::optional<int> WholeCount(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*\\d{1,5}\\s*$"));
    // At most five digits are let through, so toInt cannot overflow. Signs and decimals do not
    // match; "0" does and is refused below.
    if (!re.match(text).hasMatch()) return std::nullopt;
    const int n = text.trimmed().toInt();
    if (n <= 0) return std::nullopt;
    return n;
}

QString SheetCountRefusal(const LabelSize &size, int across, int down)
{
    if (across <= size.across && down <= size.down) return QString();
    return QStringLiteral("One sheet of %1 holds %2 across and %3 down.\r\nNo. Across and No. Down cannot be more.")
        .arg(size.text)
        .arg(size.across)
        .arg(size.down);
}

QStringList TemplateNames(QSqlDatabase db)
{
    QStringList out;
    // Grouping folds repeated rows of a name into one entry, placed where its earliest row stands.
    for (const QVariantMap &r :
         Db::Rows(QStringLiteral("SELECT Name FROM Global_Constants WHERE Type = ? GROUP BY Name ORDER BY min(rowid)"),
                  {kTemplate}, db))
        out << Db::Text(r.value(QStringLiteral("Name")));
    return out;
}

std::optional<StoredTemplate> ReadTemplate(const QString &name, QSqlDatabase db)
{
    const auto size = Db::FirstRow(
        QStringLiteral("SELECT Value FROM Global_Constants WHERE Type = ? AND Name = ? ORDER BY rowid LIMIT 1"),
        {kLabelSize, name}, db);
    if (!size) return std::nullopt;
    StoredTemplate t;
    t.sizeText = Db::Text(size->value(QStringLiteral("Value")));
    for (const QVariantMap &r : Db::Rows(
             QStringLiteral("SELECT Value FROM Global_Constants WHERE Type = ? AND Name = ? ORDER BY rowid"),
             {kLabelField, name}, db)) {
        StoredField f;
        f.name = Db::Text(r.value(QStringLiteral("Value")));
        // Pairs each suffix with the member it fills, so one query body serves both coordinates. A
        // Null value leaves the member empty, just like a missing row.
        for (auto [suffix, slot] : {std::pair{QStringLiteral("X"), &f.x}, std::pair{QStringLiteral("Y"), &f.y}}) {
            const auto v = Db::FirstRow(
                QStringLiteral("SELECT Value FROM Global_Constants WHERE Type = ? AND Name = ? ORDER BY rowid LIMIT 1"),
                {name, f.name + suffix}, db);
            if (v && !v->value(QStringLiteral("Value")).isNull()) *slot = v->value(QStringLiteral("Value")).toString();
        }
        t.fields.append(f);
    }
    return t;
}

QMap<QString, QString> ReadSheetLayout(const QString &sizeText, QSqlDatabase db)
{
    QMap<QString, QString> out;
    for (const QVariantMap &r :
         Db::Rows(QStringLiteral("SELECT Name, Value FROM Global_Constants WHERE Type = ? ORDER BY rowid DESC"),
                  {sizeText}, db)) {
        // Skipping happens before the overwrite, so when the first row of a name is Null, the
        // value of a later row stands.
        if (r.value(QStringLiteral("Value")).isNull()) continue;
        // The first row of a name counts (rows read last to first, so earlier ones overwrite).
        const QString key = Db::Text(r.value(QStringLiteral("Name")));
        // Stored names match in any letter case but are filed under the spelling listed here,
        // because ReadGeometry looks them up exactly.
        for (const QString &n : {QStringLiteral("BorderX"), QStringLiteral("BorderY"), QStringLiteral("Height"),
                                 QStringLiteral("Width"), QStringLiteral("Across"), QStringLiteral("Down")})
            if (key.compare(n, Qt::CaseInsensitive) == 0) out.insert(n, r.value(QStringLiteral("Value")).toString());
    }
    return out;
}

QString NameRefusal(const QString &name)
{
    if (name.trimmed().isEmpty()) return QStringLiteral("Please enter a name for this template.");
    // A template's X and Y rows use its name as their Type, so a name equal to one of these would
    // mix its positions with unrelated settings. The size texts are added below because layout
    // rows use them as their Type.
    QStringList reserved = {QStringLiteral("Tax_Code"),  QStringLiteral("Payment"),   QStringLiteral("Card"),
                            QStringLiteral("Currency"),  QStringLiteral("Credit_Term"), QStringLiteral("SURCHARGE"),
                            QStringLiteral("SageODBC"),  QStringLiteral("Intermec"),  QStringLiteral("Maintenance"),
                            kTemplate,                   kLabelSize,                  kLabelField};
    for (const LabelSize &s : Sizes()) reserved << s.text;
    for (const QString &r : reserved)
        if (name.compare(r, Qt::CaseInsensitive) == 0)
            return QStringLiteral("The name \"%1\" is used by other settings. Please choose another name for this template.")
                .arg(name);
    return QString();
}

QString DesignRefusal(const Design &d)
{
    const QString nameRefusal = NameRefusal(d.name);
    if (!nameRefusal.isEmpty()) return nameRefusal;
    if (SizeIndex(d.sizeText) < 0) return QStringLiteral("Please choose a label size.");
    // A blank offset is allowed. Height and width are not tested here; a bad text in either makes
    // SaveTemplate throw before its first write.
    for (const QString *offset : {&d.leftOffset, &d.topOffset})
        if (!offset->trimmed().isEmpty() && !ReadNumber(*offset))
            return QStringLiteral("The offsets must be numbers of millimetres.");
    if (!WholeCount(d.across) || !WholeCount(d.down))
        return QStringLiteral("No. Across and No. Down must be whole numbers above 0.");
    return QString();
}

namespace {

// Overwrites the value of the row of that type and name, or adds it.
void Put(QSqlDatabase db, const QString &type, const QString &name, const QVariant &value)
{
    // The UPDATE reaches every row of that type and name, so duplicates all take the new value. A
    // row is inserted only when none was updated.
    if (Db::ExecCount(QStringLiteral("UPDATE Global_Constants SET Value = ? WHERE Type = ? AND Name = ?"),
                      {value, type, name}, db) == 0)
        Db::Exec(Db::InsertStatement(QStringLiteral("Global_Constants"),
                                     {QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Value")}),
                 {type, name, value}, db);
}

void RemoveField(QSqlDatabase db, const QString &templateName, const QString &field)
{
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = ? AND Name = ? AND Value = ?"),
             {kLabelField, templateName, field}, db);
    // The two position rows are found through the field's name, so they have to go together with
    // the row that holds it.
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = ? AND Name IN (?, ?)"),
             {templateName, field + QStringLiteral("X"), field + QStringLiteral("Y")}, db);
}

QStringList StoredFieldNames(QSqlDatabase db, const QString &templateName)
{
    QStringList out;
    for (const QVariantMap &r : Db::Rows(
             QStringLiteral("SELECT Value FROM Global_Constants WHERE Type = ? AND Name = ? ORDER BY rowid"),
             {kLabelField, templateName}, db))
        out << Db::Text(r.value(QStringLiteral("Value")));
    return out;
}

} // namespace

void SaveTemplate(const Design &d, QSqlDatabase db)
{
    const QString refusal = DesignRefusal(d);
    if (!refusal.isEmpty()) throw AppError(ErrorNumber::Generic, refusal);
    // Every number is worked out before the first write.
    struct LayoutRow {
        QString name;
        QString value;
    };
    QList<LayoutRow> layout;
    // A blank box adds nothing to the list, so a value stored by an earlier save stays in force
    // rather than being cleared.
    const auto twips = [&](const QString &name, const QString &mm, int decimals) {
        if (mm.trimmed().isEmpty()) return;
        const auto v = MmToTwipsText(mm, decimals);
        if (!v) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: %1").arg(mm));
        layout.append({name, *v});
    };
    twips(QStringLiteral("BorderX"), d.leftOffset, 2);
    twips(QStringLiteral("BorderY"), d.topOffset, 2);
    twips(QStringLiteral("Height"), d.height, 1);
    twips(QStringLiteral("Width"), d.width, 1);
    layout.append({QStringLiteral("Across"), d.across.trimmed()});
    layout.append({QStringLiteral("Down"), d.down.trimmed()});

    Db::TransactionGuard tx(db);
    // Setting the name to itself changes nothing; the count of updated rows tells whether the
    // template is already registered.
    if (Db::ExecCount(QStringLiteral("UPDATE Global_Constants SET Name = Name WHERE Type = ? AND Name = ?"),
                      {kTemplate, d.name}, db) == 0)
        Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name) VALUES (?, ?)"), {kTemplate, d.name}, db);
    Put(db, kLabelSize, d.name, d.sizeText);
    QStringList listed;
    for (const Design::Field &f : d.fields) {
        // An existing field row is kept rather than replaced, and so is its rowid, which decides
        // the field order on reading. New fields therefore follow the stored ones, even if the
        // design lists them earlier.
        if (Db::ExecCount(QStringLiteral("UPDATE Global_Constants SET Value = ? WHERE Type = ? AND Name = ? AND Value = ?"),
                          {f.name, kLabelField, d.name, f.name}, db) == 0)
            Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES (?, ?, ?)"),
                     {kLabelField, d.name, f.name}, db);
        Put(db, d.name, f.name + QStringLiteral("X"), QString::number(f.x));
        Put(db, d.name, f.name + QStringLiteral("Y"), QString::number(f.y));
        listed << f.name.toLower();
    }
    // Names are compared in lower case, so a stored field that differs from a listed one only in
    // letter case is not removed. The stored names are read into a list before the first row is
    // deleted.
    for (const QString &stored : StoredFieldNames(db, d.name))
        if (!listed.contains(stored.toLower())) RemoveField(db, d.name, stored);
    // Filed under the size text, not the template's name.
    for (const LayoutRow &r : layout) Put(db, d.sizeText, r.name, r.value);
    tx.commit();
}

void DeleteTemplate(const QString &name, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    // Fields go first because their stored names are needed to find the position rows. That also
    // clears the "LabelField" rows, so the statement below covers just the other two types.
    for (const QString &field : StoredFieldNames(db, name)) RemoveField(db, name, field);
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type IN (?, ?) AND Name = ?"), {kTemplate, kLabelSize, name},
             db);
    tx.commit();
}

} // namespace Labels

// With no stored setting the answer is false.
bool OstrevanBas::IsIntermecPrinter() { return Settings::StoredIntermec().value_or(false); }
