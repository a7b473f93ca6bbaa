#include "core/CompanyDetails.h"

namespace OstrevanBas {

void LoadCompanyName() {}
void SetLogo() {}
QString GetLogoLink() { return QString(); }

} // namespace OstrevanBas
