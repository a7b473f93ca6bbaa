/*
 * Places the company's name and address on a report and fills them from the database.
 * AddLetterhead creates the labels in a band, and FillLetterhead sets their texts by name
 * afterwards, so the names in both must agree. SetCompanyLogo works on a picture box of its own
 * and needs neither.
 */
#include "reports/Letterhead.h"

#include "core/CompanyDetails.h"
#include "core/Helpers.h"

namespace Reports {

namespace {
const Font Tahoma8Bold{QStringLiteral("Tahoma"), 8.25, true};
}

void AddLetterhead(Band &band, double left, double top)
{
    // Rows are 210 twips apart, which is also the label height, so they touch without overlapping.
    // lblPostcode ends at 1470 and lblCountry starts at 1485 on the same row.
    const struct { const char *name; double left, top, width; bool reportFont; } lines[] = {
        {"lblName", 0, 0, 3150, false},      {"lblStreet1", 0, 210, 3135, false}, {"lblStreet2", 0, 420, 3120, false},
        {"lblCoTown", 0, 630, 3105, true},   {"lblCounty", 0, 840, 3120, false},  {"lblPostcode", 0, 1050, 1470, true},
        {"lblCountry", 1485, 1050, 1605, false}, {"lblTel", 0, 1260, 3105, false}, {"lblFax", 0, 1470, 3105, false},
    };
    for (const auto &l : lines) {
        Item &item = band.add(Label(QString::fromLatin1(l.name), left + l.left, top + l.top, l.width, 210));
        if (!l.reportFont) item.withFont(Tahoma8Bold);
    }
}

std::optional<QVariantMap> FillLetterhead(Report &report, QSqlDatabase db)
{
    auto company = Db::FirstRow(QStringLiteral("SELECT * FROM company_details LIMIT 1"), {}, db);
    // Without a company row no label is touched, and the caller gets the empty result.
    if (!company) return company;
    const auto c = [&](const char *column) { return company->value(QString::fromLatin1(column)); };
    const struct { const char *label, *column; } plain[] = {
        {"lblName", "Name"},     {"lblStreet1", "Street_1"}, {"lblStreet2", "Street_2"}, {"lblCoTown", "Town"},
        {"lblCounty", "County"}, {"lblCountry", "Country"},  {"lblPostcode", "Post_Code"}};
    for (const auto &p : plain) report.setText(QString::fromLatin1(p.label), Db::Text(c(p.column)));
    // A column absent from the row reads as an invalid value, which also counts as Null and leaves
    // the label alone.
    if (!c("Tel").isNull()) report.setText(QStringLiteral("lblTel"), QStringLiteral("Telephone: ") + c("Tel").toString().trimmed());
    if (!c("Fax").isNull()) report.setText(QStringLiteral("lblFax"), QStringLiteral("Facsimile: ") + c("Fax").toString().trimmed());
    return company;
}

void SetCompanyLogo(Item &box, std::optional<double> longerSide)
{
    const QString logo = OstrevanBas::LogoFilePath();
    // When the file is missing, the box keeps the file it had.
    if (OstrevanBas::FileExists(logo)) box.file = logo;
    if (longerSide) FitLongerSide(box, *longerSide);
}

} // namespace Reports
