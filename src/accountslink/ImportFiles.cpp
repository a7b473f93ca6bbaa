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

// One line of the file, made in a buffer of its own and appended to the file whole with
// its CR LF: one append a line rather than one a piece. Text goes in the code page;
// the rest is ASCII.
class Line {
public:
    explicit Line(QByteArray &file) : m_file(file) {}
    template <std::size_t N> Line &put(const char (&literal)[N]) { return ascii(literal, qsizetype(N - 1)); }
    Line &ascii(const char *p, qsizetype n)
    {
        m_line.append(p, n);
        return *this;
    }
    Line &text(QStringView t)
    {
        appendWindows1252(m_line, t);
        return *this;
    }
    Line &amount(Currency c)
    {
        char text[Currency::MaxText];
        return ascii(text, c.writeDb(text));
    }
    Line &number(qint64 n)
    {
        char text[24];
        return ascii(text, std::to_chars(text, text + sizeof text, n).ptr - text);
    }
    // dd/MM/yyyy
    Line &day(const QDate &d)
    {
        int y = 0, m = 0, dd = 0;
        d.getDate(&y, &m, &dd);
        if (y < 1 || y > 9999) return text(d.toString(QStringLiteral("dd/MM/yyyy")));
        const char digits[10] = {char('0' + dd / 10), char('0' + dd % 10), '/', char('0' + m / 10), char('0' + m % 10), '/',
                                 char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10)};
        return ascii(digits, 10);
    }
    void end()
    {
        m_line.append("\r\n", 2);
        m_file.append(m_line.constData(), m_line.size());
        m_line.clear();
    }

private:
    QByteArray &m_file;
    QVarLengthArray<char, 256> m_line;
};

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
// first line is made.
struct InvoiceValues {
    qint64 invoiceNo = 0;
    QString account, taxCode, details;
    Currency net, tax, carriageNet, carriageTax, surcharge, surchargeNet, surchargeTax;
    QDate date;
};
struct CreditValues {
    qint64 no = 0;
    QString account, taxCode;
    Currency net, tax;
    QDate date;
};

InvoiceValues invoiceValues(const InvoiceDocument &inv, const QList<ReleasedLine> &released, const QDate &today)
{
    InvoiceValues v;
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
    // The surcharge's share of net and tax.
    if (v.surcharge > Currency()) {
        v.surchargeNet = ShareOf(v.surcharge, 40, 47, 2);
        v.surchargeTax = ShareOf(v.surcharge, 7, 47, 2);
    }
    return v;
}

CreditValues creditValues(const CreditDocument &cr)
{
    CreditValues v;
    v.account = FieldText(Db::Text(required(cr.customerNo, "Customer_No")).trimmed());
    v.date = dayOf(required(cr.creditDate, "Credit_Date"), "Credit_Date");
    v.no = required(cr.creditNo, "Credit_No").toLongLong();
    v.net = money(required(cr.net, "Net")) + rounded(cr.carriageNet);
    v.tax = money(required(cr.tax, "Tax")) + rounded(cr.carriageTax);
    v.taxCode = cr.taxCode.isNull() ? QStringLiteral("T1") : FieldText(cr.taxCode.toString().trimmed());
    return v;
}

} // namespace

void AppendInvoiceLines(QByteArray &file, const InvoiceDocument &invoice, const QList<ReleasedLine> &released,
                        const QDate &today)
{
    const InvoiceValues v = invoiceValues(invoice, released, today);
    const bool goods = !v.net.isZero(), carriage = v.carriageNet > Currency(), surcharged = v.surcharge > Currency();
    Line out(file);
    auto head = [&](QLatin1StringView nominal) -> Line & {
        return out.put("SI,").text(v.account).ascii(nominal.data(), nominal.size()).day(v.date);
    };
    if (goods) {
        head(QLatin1StringView(",4000,1,")).put(",'").number(v.invoiceNo).put("', '").text(v.details).put("',");
        out.amount(v.net).put(",").text(v.taxCode).put(",").amount(v.tax).end();
    }
    // The carriage and the surcharge: an amount line each, without the goods text.
    auto amountLine = [&](QLatin1StringView nominal, QLatin1StringView what, Currency lineNet, QStringView code, Currency lineTax) {
        head(nominal).put(",").number(v.invoiceNo).ascii(what.data(), what.size());
        out.amount(lineNet).put(",").text(code).put(",").amount(lineTax).put(",,").end();
    };
    if (carriage)
        amountLine(QLatin1StringView(",4100,0,"), QLatin1StringView(": Carriage Amount,,"), v.carriageNet, v.taxCode, v.carriageTax);
    if (surcharged)
        amountLine(QLatin1StringView(",4400,0,"), QLatin1StringView(": Surcharge Amount,,"), v.surchargeNet, u"T1", v.surchargeTax);
}

void AppendCreditLine(QByteArray &file, const CreditDocument &credit)
{
    const CreditValues v = creditValues(credit);
    Line out(file);
    out.put("SC,").text(v.account).put(",0020,1,").day(v.date).put(",'").number(v.no).put("','Credit: ").number(v.no);
    out.put("',").amount(v.net).put(",").text(v.taxCode).put(",").amount(v.tax).end();
}

} // namespace AccountsLink
