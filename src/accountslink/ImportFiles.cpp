#include "accountslink/ImportFiles.h"

#include "data/AppError.h"
#include "data/Database.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/HtmlMail.h"
#include "core/WholeFile.h"


namespace AccountsLink {

namespace {

QVariant required(const QVariant &v, const char *what)
{
    if (v.isNull()) throw AppError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1)").arg(QLatin1String(what)));
    return v;
}

Currency money(const QVariant &v) { return Currency::fromVariant(v); }
Currency rounded(const QVariant &v) { return RoundCurrency(money(v), 2); }
QString amount(Currency c) { return c.toDbText(); }

QString dayOf(const QVariant &stored, const char *what)
{
    const auto day = Dates::ReadStoredDay(stored);
    if (!day) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(QLatin1String(what)));
    return day->toString(QStringLiteral("dd/MM/yyyy"));
}

QString creditLimit(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty()) return QStringLiteral("0.00");
    return Currency::fromVariant(v).toString(2);
}

} // namespace

QByteArray Windows1252(const QString &t) { return HtmlMail::ToWindows1252(t, HtmlMail::Outside::QuestionMark); }

QByteArray FileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) bytes += Windows1252(line) + "\r\n";
    return bytes;
}

void WriteLines(const QString &path, const QStringList &lines)
{
    const Outcome written = WholeFile::Write(path, FileBytes(lines));
    if (!written) throw AppError(written.number, written.text);
}

QString FieldText(const QString &t, QChar quote)
{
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
    QList<Group> groups;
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
    for (const Group &g : groups)
        t += QString::number(g.quantity) + QLatin1Char(' ') + FieldText(g.manufacturer, QLatin1Char('\'')) + QLatin1Char(' ') +
             FieldText(g.category, QLatin1Char('\'')) + QLatin1Char('\t');
    if (t.size() > 60) t = t.left(44) + QStringLiteral(" + CHECK INVOICE");
    return t;
}

QStringList InvoiceLines(const InvoiceDocument &inv, const QList<ReleasedLine> &released, const QDate &today)
{
    const QString account = FieldText(Db::Text(required(inv.customerNo, "Customer_No")).trimmed());
    const Currency net = rounded(required(inv.net, "Net"));
    const Currency tax = rounded(required(inv.tax, "Tax"));
    const QString taxCode = FieldText(Db::Text(required(inv.taxCode, "Tax_Code")).trimmed());
    const Currency carriageNet = rounded(inv.carriageNet);
    const Currency carriageTax = rounded(inv.carriageTax);
    const Currency surcharge = money(inv.surcharge);
    const QString date = inv.invoiceDate.isNull() ? today.toString(QStringLiteral("dd/MM/yyyy")) : dayOf(inv.invoiceDate, "Invoice_Date");
    const QString number = QString::number(inv.invoiceNo);
    const QString details = DetailsText(released);
    const QString head = QStringLiteral("SI,") + account;

    QStringList out;
    if (!net.isZero())
        out << head + QStringLiteral(",4000,1,") + date + QStringLiteral(",'") + number + QStringLiteral("', '") + details +
                   QStringLiteral("',") + amount(net) + QLatin1Char(',') + taxCode + QLatin1Char(',') + amount(tax);
    if (carriageNet > Currency())
        out << head + QStringLiteral(",4100,0,") + date + QLatin1Char(',') + number + QStringLiteral(": Carriage Amount,,") +
                   amount(carriageNet) + QLatin1Char(',') + taxCode + QLatin1Char(',') + amount(carriageTax) + QStringLiteral(",,");
    if (surcharge > Currency())
        out << head + QStringLiteral(",4400,0,") + date + QLatin1Char(',') + number + QStringLiteral(": Surcharge Amount,,") +
                   amount(ShareOf(surcharge, 40, 47, 2)) + QStringLiteral(",T1,") + amount(ShareOf(surcharge, 7, 47, 2)) +
                   QStringLiteral(",,");
    return out;
}

QString CreditLine(const CreditDocument &cr)
{
    const QString account = FieldText(Db::Text(required(cr.customerNo, "Customer_No")).trimmed());
    const QString date = dayOf(required(cr.creditDate, "Credit_Date"), "Credit_Date");
    const QString number = QString::number(required(cr.creditNo, "Credit_No").toLongLong());
    const Currency net = money(required(cr.net, "Net")) + rounded(cr.carriageNet);
    const Currency tax = money(required(cr.tax, "Tax")) + rounded(cr.carriageTax);
    const QString taxCode = cr.taxCode.isNull() ? QStringLiteral("T1") : FieldText(cr.taxCode.toString().trimmed());
    return QStringLiteral("SC,") + account + QStringLiteral(",0020,1,") + date + QStringLiteral(",'") + number +
           QStringLiteral("','Credit: ") + number + QStringLiteral("',") + amount(net) + QLatin1Char(',') + taxCode +
           QLatin1Char(',') + amount(tax);
}

} // namespace AccountsLink
