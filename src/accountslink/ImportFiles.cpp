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
struct LineBytes {
    QByteArray &file;
    void ascii(const char *p, qsizetype n) { file.append(p, n); }
    void text(QStringView t) { AppendWindows1252(file, t); }
    void end() { file.append("\r\n", 2); }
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
// "net,tax code,tax"
template <class Sink> void amounts(Sink &s, Currency net, QStringView taxCode, Currency tax)
{
    amount(s, net);
    put(s, ",");
    s.text(taxCode);
    put(s, ",");
    amount(s, tax);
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

void AppendWindows1252(QByteArray &out, QStringView t)
{
    const qsizetype start = out.size();
    out.resize(start + t.size());
    char *to = out.data() + start;
    for (const QChar c : t) {
        if (c.unicode() >= 0x80) {
            out.truncate(start);
            out.append(Windows1252(t.toString()));
            return;
        }
        *to++ = char(c.unicode());
    }
}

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

// The lines of one invoice, each value read (and any refusal thrown) before the first
// piece goes to the sink.
template <class Sink>
void invoiceLines(Sink &out, const InvoiceDocument &inv, const QList<ReleasedLine> &released, const QDate &today)
{
    const QString account = FieldText(Db::Text(required(inv.customerNo, "Customer_No")).trimmed());
    const Currency net = rounded(required(inv.net, "Net"));
    const Currency tax = rounded(required(inv.tax, "Tax"));
    const QString taxCode = FieldText(Db::Text(required(inv.taxCode, "Tax_Code")).trimmed());
    const Currency carriageNet = rounded(inv.carriageNet);
    const Currency carriageTax = rounded(inv.carriageTax);
    const Currency surcharge = money(inv.surcharge);
    const QDate date = inv.invoiceDate.isNull() ? today : dayOf(inv.invoiceDate, "Invoice_Date");
    const QString details = DetailsText(released);
    const bool goods = !net.isZero(), carriage = carriageNet > Currency(), surcharged = surcharge > Currency();
    const Currency surchargeNet = surcharged ? ShareOf(surcharge, 40, 47, 2) : Currency();
    const Currency surchargeTax = surcharged ? ShareOf(surcharge, 7, 47, 2) : Currency();
    auto head = [&](QLatin1String nominal) {
        put(out, "SI,");
        out.text(account);
        out.ascii(nominal.data(), nominal.size());
        day(out, date);
    };
    if (goods) {
        head(QLatin1String(",4000,1,"));
        put(out, ",'");
        number(out, inv.invoiceNo);
        put(out, "', '");
        out.text(details);
        put(out, "',");
        amounts(out, net, taxCode, tax);
        out.end();
    }
    // The carriage and the surcharge: an amount line each, without the goods text.
    auto amountLine = [&](QLatin1String nominal, QLatin1String what, Currency lineNet, QStringView code, Currency lineTax) {
        head(nominal);
        put(out, ",");
        number(out, inv.invoiceNo);
        out.ascii(what.data(), what.size());
        amounts(out, lineNet, code, lineTax);
        put(out, ",,");
        out.end();
    };
    if (carriage) amountLine(QLatin1String(",4100,0,"), QLatin1String(": Carriage Amount,,"), carriageNet, taxCode, carriageTax);
    if (surcharged) amountLine(QLatin1String(",4400,0,"), QLatin1String(": Surcharge Amount,,"), surchargeNet, u"T1", surchargeTax);
}

template <class Sink> void creditLine(Sink &out, const CreditDocument &cr)
{
    const QString account = FieldText(Db::Text(required(cr.customerNo, "Customer_No")).trimmed());
    const QDate date = dayOf(required(cr.creditDate, "Credit_Date"), "Credit_Date");
    const qint64 no = required(cr.creditNo, "Credit_No").toLongLong();
    const Currency net = money(required(cr.net, "Net")) + rounded(cr.carriageNet);
    const Currency tax = money(required(cr.tax, "Tax")) + rounded(cr.carriageTax);
    const QString taxCode = cr.taxCode.isNull() ? QStringLiteral("T1") : FieldText(cr.taxCode.toString().trimmed());
    put(out, "SC,");
    out.text(account);
    put(out, ",0020,1,");
    day(out, date);
    put(out, ",'");
    number(out, no);
    put(out, "','Credit: ");
    number(out, no);
    put(out, "',");
    amounts(out, net, taxCode, tax);
    out.end();
}

} // namespace

QStringList InvoiceLines(const InvoiceDocument &inv, const QList<ReleasedLine> &released, const QDate &today)
{
    LineText out;
    invoiceLines(out, inv, released, today);
    return out.lines;
}

QString CreditLine(const CreditDocument &cr)
{
    LineText out;
    creditLine(out, cr);
    return out.lines.value(0);
}

void AppendInvoiceLines(QByteArray &file, const InvoiceDocument &invoice, const QList<ReleasedLine> &released,
                        const QDate &today)
{
    LineBytes out{file};
    invoiceLines(out, invoice, released, today);
}

void AppendCreditLine(QByteArray &file, const CreditDocument &credit)
{
    LineBytes out{file};
    creditLine(out, credit);
}

} // namespace AccountsLink
