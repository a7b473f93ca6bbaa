#include "settings/CompanyAdmin.h"

#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "data/AppError.h"
#include "core/Cipher.h"
#include "core/ControlUser.h"
#include "core/Helpers.h"

namespace Settings {

const QList<CompanyField> &CompanyFields()
{
    static const QList<CompanyField> fields = {
        {"txtName", "Company Name:", "Name", false},
        {"txtStreet1", "Street 1:", "Street_1", false},
        {"txtStreet2", "Street 2:", "Street_2", false},
        {"txtTown", "Town:", "Town", false},
        {"txtCounty", "County:", "County", false},
        {"txtCountry", "Country:", "Country", false},
        {"txtPostCode", "Post Code:", "Post_Code", false},
        {"txtTel", "Tel:", "Tel", false},
        {"txtTel2", "Tel 2:", "Tel_2", false},
        {"txtFax", "Fax:", "Fax", false},
        {"txtVATNo", "VAT No:", "VAT_No", false},
        {"txtCoReg", "Co Reg:", "Co_Reg", false},
        {"txtDisclaimer", "Invoice Disclaimer:", "Invoice_Disclaimer", true},
        {"txtPDisclaimer", "Purchase Disclaimer:", "Purchase_Disclaimer", true},
    };
    return fields;
}

std::optional<QMap<QString, QString>> ReadCompanyRow()
{
    const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM company_details ORDER BY rowid LIMIT 1"));
    if (!row) return std::nullopt;
    QMap<QString, QString> out;
    for (const CompanyField &f : CompanyFields()) {
        const QVariant v = row->value(QString::fromLatin1(f.column));
        if (!v.isNull()) out.insert(QString::fromLatin1(f.column), v.toString());
    }
    return out;
}

namespace {

// A stored name is readable under a key base when it deciphers to a name the users
// page could have taken and enciphers back to exactly the stored text.
std::optional<QString> ReadableName(const QString &stored, const QString &keyBase)
{
    QString plain;
    try {
        plain = modEncryption::PlainFromStored(stored, keyBase);
    } catch (const AppError &) {
        return std::nullopt;
    }
    if (plain.isEmpty() || !ControlUser::UserNameFits(plain)) return std::nullopt;
    for (const QChar c : plain)
        if (!c.isPrint() || c == QChar::ReplacementCharacter) return std::nullopt;
    if (modEncryption::StoredForm(plain, keyBase) != stored) return std::nullopt;
    return plain;
}

// User names are keyed to the company name; move them from one key base to another.
// One that cannot be read fails the whole rename, naming the row so it can be mended.
void RekeyUsers(const QString &from, const QString &to)
{
    const auto rows = Db::Rows(QStringLiteral("SELECT rowid AS rid, User_Name, Initials FROM users"));
    for (const QVariantMap &r : rows) {
        const auto plain = ReadableName(Db::Text(r.value(QStringLiteral("User_Name"))), from);
        if (!plain)
            throw AppError(ErrorNumber::Generic,
                           QStringLiteral("The company name was not changed: the stored user with initials \"%1\" "
                                          "(row %2) cannot be read under the company name \"%3\".")
                               .arg(Db::Text(r.value(QStringLiteral("Initials"))), r.value(QStringLiteral("rid")).toString(), from));
        Db::Run(QStringLiteral("UPDATE users SET User_Name = ? WHERE rowid = ?"),
                 {modEncryption::StoredForm(*plain, to), r.value(QStringLiteral("rid"))});
    }
}

} // namespace

CompanyApply ApplyCompanyDetails(const QMap<QString, QString> &boxes)
{
    const QString name = boxes.value(QStringLiteral("Name")).trimmed();
    if (name.isEmpty()) return CompanyApply::NoName;

    QStringList sets;
    QStringList columns;
    QVariantList values;
    for (const CompanyField &f : CompanyFields()) {
        const QString column = QString::fromLatin1(f.column);
        QVariant value;
        if (column == QLatin1String("Name")) {
            value = name;
        } else {
            const QString text = boxes.value(column);
            if (!text.isEmpty()) value = f.stripQuotes ? OstrevanBas::StripQuotes(text) : text;
        }
        sets << column + QStringLiteral(" = ?");
        columns << column;
        values << value;
    }

    Db::TransactionGuard tx;
    const auto stored = Db::FirstRow(QStringLiteral("SELECT rowid AS rid, Name FROM company_details ORDER BY rowid LIMIT 1"));
    const QString storedName = stored ? Db::Text(stored->value(QStringLiteral("Name"))) : QString();
    if (stored) {
        QVariantList binds = values;
        binds << stored->value(QStringLiteral("rid"));
        Db::Exec(QStringLiteral("UPDATE company_details SET ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE rowid = ?"),
                 binds);
    } else {
        Db::Exec(Db::InsertStatement(QStringLiteral("company_details"), columns), values);
    }
    // The cipher key is case-sensitive: any difference at all is a change. Every user
    // moves to the new key in this transaction, so a rename loses no one (a name that
    // cannot be moved fails the whole Apply).
    if (name != storedName) RekeyUsers(storedName, name);
    tx.commit();
    OstrevanBas::CompanyName = name;
    return CompanyApply::Stored;
}

} // namespace Settings
