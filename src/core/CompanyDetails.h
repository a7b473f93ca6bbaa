#pragma once
#include <QString>

namespace OstrevanBas {

// Reads the company name from company_details into CompanyName (empty when no row).
void LoadCompanyName();
// Writes the stored logo to image/logo.dat under the data folder.
void SetLogo();
// The path of the logo file, or empty (and reported) when there is none.
QString GetLogoLink();

} // namespace OstrevanBas
