#pragma once
// The company row of the Company page.
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace Settings {

struct CompanyField {
    const char *box;      // the page's text box
    const char *label;
    const char *column;   // company_details column
    bool stripQuotes;     // written through StripQuotes
};
// The page's boxes, in their order.
const QList<CompanyField> &CompanyFields();

// Column -> stored text (null columns left out); nothing when there is no row.
std::optional<QMap<QString, QString>> ReadCompanyRow();

enum class CompanyApply { NoName, Stored };

// Stores the page's boxes (column -> box text) as the one company row, keeping the
// columns the page does not show. A change of the name (compared exactly) re-keys
// every stored user name under the new name in the same transaction, so every user
// keeps signing in. Sets CompanyName.
CompanyApply ApplyCompanyDetails(const QMap<QString, QString> &boxes);

} // namespace Settings
