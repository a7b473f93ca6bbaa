#pragma once
#include <QString>

namespace OstrevanBas {

// Reads the company name from company_details into CompanyName (empty when no row).
void LoadCompanyName();
// Stores a picture file of at most 64 KB as the company logo.
void SaveLogo(const QString &picturePath, const QString &logoName);
// Writes the stored logo to image/logo.dat under the data folder.
void SetLogo();
// The logo file's path afresh from the database, or the picture the user locates;
// empty when there is no logo or the file does not match the stored size.
QString GetLogoLink();
// image/logo.dat under the data folder.
QString LogoFilePath();

inline constexpr qint64 MaxLogoBytes = 65536;

} // namespace OstrevanBas
