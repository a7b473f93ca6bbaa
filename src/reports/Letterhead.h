#pragma once
// The company's letterhead as the sales documents print it: the company's name and
// address in nine lines beside the logo, filled from company_details.
#include "data/Database.h"
#include "reports/Report.h"

#include <optional>

namespace Reports {

// The nine company labels (lblName, lblStreet1, lblStreet2, lblCoTown, lblCounty,
// lblPostcode, lblCountry beside it, lblTel, lblFax) from (left, top) of the band:
// Tahoma 8.25 bold, the town and post code in the report's font.
void AddLetterhead(Band &band, double left, double top);

// Fills the letterhead from the first company_details row: each column as stored,
// the numbers as "Telephone: " / "Facsimile: " and the trimmed number (an empty
// number keeps its prefix, a Null one prints nothing). Gives that row, or nothing.
std::optional<QVariantMap> FillLetterhead(Report &report, QSqlDatabase db = Db::PrintCN());

// The company logo file into a picture box when the file exists; with `longerSide`
// the box is fitted so that its longer side has that length, picture or not.
void SetCompanyLogo(Item &box, std::optional<double> longerSide = std::nullopt);

} // namespace Reports
