#include "accountslink/ImportFiles.h"

#include "data/AppError.h"
#include "data/Database.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/HtmlMail.h"
#include "core/WholeFile.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <span>

namespace AccountsLink {

namespace {

const QVariant &required(const QVariant &v, const char *what)
{
    if (v.isNull()) throw AppError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1)").arg(QLatin1String(what)));
    return v;
}

Currency money(const QVariant &v) { return Currency::fromVariant(v); }
Currency rounded(const QVariant &v) { return RoundCurrency(money(v), 2); }

QDate dayOf(const QVariant &stored, const char *what)
{
    const auto day = Dates::ReadStoredDay(stored);
    if (!day) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(QLatin1String(what)));
    return *day;
}

// ASCII text is copied as it is; other text goes through the code page whole.
template <class Out> void appendWindows1252(Out &out, QStringView t)
{
    const qsizetype start = out.size();
    out.resize(start + t.size());
    char *to = out.data() + start;
    for (const QChar c : t) {
        if (c.unicode() >= 0x80) {
            out.resize(start);
            const QByteArray bytes = Windows1252(t.toString());
            out.append(bytes.constData(), bytes.size());
            return;
        }
        *to++ = char(c.unicode());
    }
}

// Where a line's pieces go: text for the callers that read lines, or the file's bytes,
// built straight into one buffer. Text is kept as it is; the rest is ASCII.
struct LineText {
    QStringList lines;
    QString line;
    void ascii(const char *p, qsizetype n) { line.append(QLatin1String(p, n)); }
    void text(QStringView t) { line.append(t); }
    void end()
    {
        lines << line;
        line.clear();
    }
};
// Each line is made in a buffer of its own and goes to the file whole: one append a
// line rather than one a piece.
struct LineBytes {
    QByteArray &file;
    QVarLengthArray<char, 256> line;
    void ascii(const char *p, qsizetype n) { line.append(p, n); }
    void text(QStringView t) { appendWindows1252(line, t); }
    void end()
    {
        line.append("\r\n", 2);
        file.append(line.constData(), line.size());
        line.clear();
    }
};

template <class Sink, std::size_t N> void put(Sink &s, const char (&literal)[N]) { s.ascii(literal, qsizetype(N - 1)); }
template <class Sink> void amount(Sink &s, Currency c)
{
    char text[Currency::MaxText];
    s.ascii(text, c.writeDb(text));
}
template <class Sink> void number(Sink &s, qint64 n)
{
    char text[24];
    s.ascii(text, std::to_chars(text, text + sizeof text, n).ptr - text);
}
// dd/MM/yyyy
template <class Sink> void day(Sink &s, const QDate &d)
{
    int y = 0, m = 0, dd = 0;
    d.getDate(&y, &m, &dd);
    if (y < 1 || y > 9999) return s.text(d.toString(QStringLiteral("dd/MM/yyyy")));
    const char text[10] = {char('0' + dd / 10), char('0' + dd % 10), '/', char('0' + m / 10), char('0' + m % 10), '/',
                           char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10)};
    s.ascii(text, 10);
}

QString creditLimit(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty()) return QStringLiteral("0.00");
    return Currency::fromVariant(v).toString(2);
}

} // namespace

QByteArray Windows1252(const QString &t) { return HtmlMail::ToWindows1252(t, HtmlMail::Outside::QuestionMark); }

void AppendWindows1252(QByteArray &out, QStringView t) { appendWindows1252(out, t); }

QByteArray FileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        AppendWindows1252(bytes, line);
        bytes.append("\r\n", 2);
    }
    return bytes;
}

void WriteLines(const QString &path, const QStringList &lines)
{
    const Outcome written = WholeFile::Write(path, FileBytes(lines));
    if (!written) throw AppError(written.number, written.text);
    if (!written.text.isEmpty()) Seams::MsgBox(written.text, written.icon);
}

QString FieldText(const QString &t, QChar quote)
{
    const bool clean = std::none_of(t.cbegin(), t.cend(), [&](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(',') || (!quote.isNull() && c == quote);
    });
    if (clean) return t;
    QString s = t;
    s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(','));
    if (!quote.isNull()) s.remove(quote);
    return s;
}

QString CustomerLine(const QVariantMap &c, CustomerLineForm form)
{
    const bool fresh = form == CustomerLineForm::NewCustomers;
    const QChar q = fresh ? QLatin1Char('\'') : QLatin1Char('"');
    auto col = [&](const char *name) { return Db::Text(c.value(QLatin1String(name))); };
    auto plain = [&](const char *name) { return FieldText(col(name).trimmed()); };
    auto quoted = [&](const char *name) { return q + FieldText(col(name), q).trimmed() + q; };

    QString name = col("Account_Name");
    if (fresh) name = OstrevanBas::StripQuotes(OstrevanBas::StripCommas(name));
    const QVariant terms = c.value(QStringLiteral("Credit_Terms"));

    QStringList f;
    f << plain("Account_No") << FieldText(name.trimmed());
    for (const char *n : {"Street", "Street_1", "Town", "County", "Post_Code", "Contact_Name", "Phone_No", "Fax"})
        f << quoted(n);
    f << QStringLiteral("Open Account") << QStringLiteral("Rep 1") << QStringLiteral("Region 1") << QStringLiteral("0");
    f << plain("VAT_Number");
    f << QStringLiteral("0.00") << QStringLiteral("0.00") << QStringLiteral("0.00");
    f << creditLimit(c.value(QStringLiteral("Credit_Limit")));
    f << (terms.isNull() ? QStringLiteral("Agreed") : FieldText(terms.toString().trimmed()));
    f << QStringLiteral("30") << QStringLiteral("0.00") << QStringLiteral("0020") << QStringLiteral("T1");
    for (const char *n : {"Contact_Name_2", "Phone_No_2", "Email", "www"}) f << quoted(n);
    f << QStringLiteral("0") << QStringLiteral("30") << QStringLiteral("1");
    return f.join(QLatin1Char(','));
}

QString CustomerFileName(const QDateTime &now)
{
    return QStringLiteral("Customer_") + now.toString(QStringLiteral("ddMMyy_HH_mm")) + QStringLiteral(".csv");
}
QString NewCustomerFileName(const QDateTime &now)
{
    return QStringLiteral("customers") + now.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".csv");
}
QString TransactionsFileName(const QDateTime &now)
{
    return QStringLiteral("transactions") + now.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".csv");
}

QString DetailsText(const QList<ReleasedLine> &lines)
{
    struct Group { QString manufacturer, category; qint64 quantity; };
    QVarLengthArray<Group, 8> groups;
    for (const ReleasedLine &l : lines) {
        const QString m = Db::Text(required(l.manufacturer, "Manufacturer"));
        const QString c = Db::Text(required(l.category, "Category"));
        const qint64 n = required(l.quantity, "Quantity").toLongLong();
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group &g) { return g.manufacturer == m && g.category == c; });
        if (it != groups.end()) it->quantity += n;
        else groups.append({m, c, n});
    }
    QString t;
    t.reserve(64);
    for (const Group &g : groups) {
        char count[24];
        t += QLatin1String(count, std::to_chars(count, count + sizeof count, g.quantity).ptr - count);
        t += QLatin1Char(' ');
        t += FieldText(g.manufacturer, QLatin1Char('\''));
        t += QLatin1Char(' ');
        t += FieldText(g.category, QLatin1Char('\''));
        t += QLatin1Char('\t');
    }
    if (t.size() > 60) t = t.left(44) + QStringLiteral(" + CHECK INVOICE");
    return t;
}

namespace {

// An invoice's values as its lines write them, every value read and checked before the
// first piece goes to the sink. Its texts are text, or bytes already in the file's code page.
template <class Text> struct InvoiceValues {
    qint64 invoiceNo = 0;
    Text account, taxCode, details;
    Currency net, tax, carriageNet, carriageTax, surcharge, surchargeNet, surchargeTax;
    QDate date;
};
template <class Text> struct CreditValues {
    qint64 no = 0;
    Text account, taxCode;
    Currency net, tax;
    QDate date;
};

// The surcharge's share of net and tax, read with the other values.
template <class Text> void shareSurcharge(InvoiceValues<Text> &v)
{
    if (v.surcharge <= Currency()) return;
    v.surchargeNet = ShareOf(v.surcharge, 40, 47, 2);
    v.surchargeTax = ShareOf(v.surcharge, 7, 47, 2);
}

template <class Sink> void piece(Sink &s, QStringView t) { s.text(t); }
template <class Sink> void piece(Sink &s, QByteArrayView bytes) { s.ascii(bytes.data(), bytes.size()); }
// The surcharge's own tax code, in the form of the line's other texts.
QStringView surchargeCode(QStringView) { return u"T1"; }
QByteArrayView surchargeCode(QByteArrayView) { return "T1"; }

template <class Sink, class Text> void writeInvoice(Sink &out, const InvoiceValues<Text> &v)
{
    const bool goods = !v.net.isZero(), carriage = v.carriageNet > Currency(), surcharged = v.surcharge > Currency();
    auto head = [&](QLatin1String nominal) {
        put(out, "SI,");
        piece(out, v.account);
        out.ascii(nominal.data(), nominal.size());
        day(out, v.date);
    };
    if (goods) {
        head(QLatin1String(",4000,1,"));
        put(out, ",'");
        number(out, v.invoiceNo);
        put(out, "', '");
        piece(out, v.details);
        put(out, "',");
        amount(out, v.net);
        put(out, ",");
        piece(out, v.taxCode);
        put(out, ",");
        amount(out, v.tax);
        out.end();
    }
    // The carriage and the surcharge: an amount line each, without the goods text.
    auto amountLine = [&](QLatin1String nominal, QLatin1String what, Currency lineNet, auto code, Currency lineTax) {
        head(nominal);
        put(out, ",");
        number(out, v.invoiceNo);
        out.ascii(what.data(), what.size());
        amount(out, lineNet);
        put(out, ",");
        piece(out, code);
        put(out, ",");
        amount(out, lineTax);
        put(out, ",,");
        out.end();
    };
    if (carriage) amountLine(QLatin1String(",4100,0,"), QLatin1String(": Carriage Amount,,"), v.carriageNet, v.taxCode, v.carriageTax);
    if (surcharged)
        amountLine(QLatin1String(",4400,0,"), QLatin1String(": Surcharge Amount,,"), v.surchargeNet, surchargeCode(v.taxCode), v.surchargeTax);
}

template <class Sink, class Text> void writeCredit(Sink &out, const CreditValues<Text> &v)
{
    put(out, "SC,");
    piece(out, v.account);
    put(out, ",0020,1,");
    day(out, v.date);
    put(out, ",'");
    number(out, v.no);
    put(out, "','Credit: ");
    number(out, v.no);
    put(out, "',");
    amount(out, v.net);
    put(out, ",");
    piece(out, v.taxCode);
    put(out, ",");
    amount(out, v.tax);
    out.end();
}

InvoiceValues<QString> invoiceValues(const InvoiceDocument &inv, const QList<ReleasedLine> &released, const QDate &today)
{
    InvoiceValues<QString> v;
    v.invoiceNo = inv.invoiceNo;
    v.account = FieldText(Db::Text(required(inv.customerNo, "Customer_No")).trimmed());
    v.net = rounded(required(inv.net, "Net"));
    v.tax = rounded(required(inv.tax, "Tax"));
    v.taxCode = FieldText(Db::Text(required(inv.taxCode, "Tax_Code")).trimmed());
    v.carriageNet = rounded(inv.carriageNet);
    v.carriageTax = rounded(inv.carriageTax);
    v.surcharge = money(inv.surcharge);
    v.date = inv.invoiceDate.isNull() ? today : dayOf(inv.invoiceDate, "Invoice_Date");
    v.details = DetailsText(released);
    shareSurcharge(v);
    return v;
}

CreditValues<QString> creditValues(const CreditDocument &cr)
{
    CreditValues<QString> v;
    v.account = FieldText(Db::Text(required(cr.customerNo, "Customer_No")).trimmed());
    v.date = dayOf(required(cr.creditDate, "Credit_Date"), "Credit_Date");
    v.no = required(cr.creditNo, "Credit_No").toLongLong();
    v.net = money(required(cr.net, "Net")) + rounded(cr.carriageNet);
    v.tax = money(required(cr.tax, "Tax")) + rounded(cr.carriageTax);
    v.taxCode = cr.taxCode.isNull() ? QStringLiteral("T1") : FieldText(cr.taxCode.toString().trimmed());
    return v;
}

// The raw readings take only what they read exactly as the general ones do; anything
// else (a refusal too) is left to those, which then tell why.
struct NotRaw {};

// ASCII text trimmed, with nothing FieldText would remove.
QByteArrayView rawField(const RawCell &c, char quote = 0)
{
    if (c.kind != RawCell::Text) throw NotRaw{};
    const QLatin1StringView t = c.text().trimmed();
    for (const char ch : t)
        if (ch == '\r' || ch == '\n' || ch == ',' || (quote && ch == quote)) throw NotRaw{};
    return QByteArrayView(t.data(), t.size());
}
const RawCell &rawRequired(const RawCell &c)
{
    if (c.kind == RawCell::Null) throw NotRaw{};
    return c;
}
Currency rawMoney(const RawCell &c)
{
    if (c.kind == RawCell::Null) return Currency();
    if (c.kind == RawCell::Integer) return Currency::fromUnits(c.integer);
    if (c.text().trimmed().isEmpty()) return Currency();
    if (const auto m = Currency::parse(c.text())) return *m;
    throw NotRaw{};
}
Currency rawRounded(const RawCell &c) { return RoundCurrency(rawMoney(c), 2); }
QDate rawDay(const RawCell &c)
{
    if (c.kind != RawCell::Text) throw NotRaw{};
    const auto d = Dates::ReadStoredDay(c.text());
    if (!d) throw NotRaw{};
    return *d;
}

template <class Read> bool readRaw(Read read)
{
    try {
        read();
        return true;
    } catch (const NotRaw &) {
        return false;
    } catch (const AppError &) { // an overflow
        return false;
    }
}

} // namespace

QStringList InvoiceLines(const InvoiceDocument &inv, const QList<ReleasedLine> &released, const QDate &today)
{
    LineText out;
    writeInvoice(out, invoiceValues(inv, released, today));
    return out.lines;
}

QString CreditLine(const CreditDocument &cr)
{
    LineText out;
    writeCredit(out, creditValues(cr));
    return out.lines.value(0);
}

void AppendInvoiceLines(QByteArray &file, const InvoiceDocument &invoice, const QList<ReleasedLine> &released,
                        const QDate &today)
{
    LineBytes out{file, {}};
    writeInvoice(out, invoiceValues(invoice, released, today));
}

void AppendCreditLine(QByteArray &file, const CreditDocument &credit)
{
    LineBytes out{file, {}};
    writeCredit(out, creditValues(credit));
}

QVariant ValueOf(const RawCell &c)
{
    switch (c.kind) {
    case RawCell::Integer: return QVariant(c.integer);
    case RawCell::Text: return QString::fromUtf8(c.bytes, c.size); // as Cells reads it
    case RawCell::Null: break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

ReleasedLine LineOf(const RawReleased &r) { return ReleasedLine{ValueOf(r.manufacturer), ValueOf(r.category), ValueOf(r.quantity)}; }

bool RawDetailsText(QByteArray &out, const RawReleased *lines, qsizetype count)
{
    struct Group {
        QByteArrayView manufacturer, category;
        qint64 quantity;
    };
    QVarLengthArray<Group, 8> groups;
    const bool read = readRaw([&] {
        for (const RawReleased &l : std::span(lines, size_t(count))) {
            const QByteArrayView m = rawField(rawRequired(l.manufacturer), '\''), c = rawField(l.category, '\'');
            // Cleaned, but never trimmed.
            if (m.size() != l.manufacturer.size || c.size() != l.category.size) throw NotRaw{};
            if (l.quantity.kind != RawCell::Integer) throw NotRaw{};
            auto it = std::find_if(groups.begin(), groups.end(),
                                   [&](const Group &g) { return g.manufacturer == m && g.category == c; });
            if (it != groups.end()) it->quantity += l.quantity.integer;
            else groups.append({m, c, l.quantity.integer});
        }
    });
    if (!read) return false;
    out.clear();
    for (const Group &g : groups) {
        char text[24];
        out.append(text, std::to_chars(text, text + sizeof text, g.quantity).ptr - text);
        out.append(' ');
        out.append(g.manufacturer);
        out.append(' ');
        out.append(g.category);
        out.append('\t');
    }
    if (out.size() > 60) {
        out.truncate(44);
        out.append(" + CHECK INVOICE");
    }
    return true;
}

bool AppendRawInvoiceLines(QByteArray &file, const RawInvoice &inv, QByteArrayView details, const QDate &today)
{
    InvoiceValues<QByteArrayView> v;
    const bool read = readRaw([&] {
        v.invoiceNo = inv.invoiceNo;
        v.account = rawField(rawRequired(inv.customerNo));
        v.net = rawRounded(rawRequired(inv.net));
        v.tax = rawRounded(rawRequired(inv.tax));
        v.taxCode = rawField(rawRequired(inv.taxCode));
        v.carriageNet = rawRounded(inv.carriageNet);
        v.carriageTax = rawRounded(inv.carriageTax);
        v.surcharge = rawMoney(inv.surcharge);
        v.date = inv.invoiceDate.kind == RawCell::Null ? today : rawDay(inv.invoiceDate);
        v.details = details;
        shareSurcharge(v);
    });
    if (!read) return false;
    LineBytes out{file, {}};
    writeInvoice(out, v);
    return true;
}

bool AppendRawCreditLine(QByteArray &file, const RawCredit &cr)
{
    CreditValues<QByteArrayView> v;
    const bool read = readRaw([&] {
        v.account = rawField(rawRequired(cr.customerNo));
        v.date = rawDay(rawRequired(cr.creditDate));
        if (cr.creditNo.kind != RawCell::Integer) throw NotRaw{};
        v.no = cr.creditNo.integer;
        v.net = rawMoney(rawRequired(cr.net)) + rawRounded(cr.carriageNet);
        v.tax = rawMoney(rawRequired(cr.tax)) + rawRounded(cr.carriageTax);
        v.taxCode = cr.taxCode.kind == RawCell::Null ? QByteArrayView("T1") : rawField(cr.taxCode);
    });
    if (!read) return false;
    LineBytes out{file, {}};
    writeCredit(out, v);
    return true;
}

} // namespace AccountsLink
