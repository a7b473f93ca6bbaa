/*
 * Shows the stored ODBC data-source name and saves an edited one after it passes the name check.
 */
#include "settings/ui/DataPage.h"

#include "settings/DataMisc.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Settings;
using namespace OptionsUi;

DataPage::DataPage(frmOptions *owner) : OptionsPage(owner, 5)
{
    setFrameShape(QFrame::Box);
    txtSageODBC = Edit(QStringLiteral("txtSageODBC"), this);
    QPushButton *save = settingPage(QStringLiteral("Sage ODBC:"), txtSageODBC, QStringLiteral("cbtSaveData"), 4);
    onClick(save, QStringLiteral("cbtSaveData"), [this] { cbtSaveData_Click(); });
}

void DataPage::Reset() { txtSageODBC->clear(); }

// With nothing stored, the box keeps its present text.
void DataPage::Init()
{
    if (const auto name = StoredSageODBC()) txtSageODBC->setText(*name);
}

void DataPage::cbtSaveData_Click()
{
    // A refused name stays in the box with the focus on it, so it can be corrected, and nothing is
    // saved.
    if (!IsValidDataSourceName(txtSageODBC->text())) {
        Invalid(DataSourceNameRefusal(txtSageODBC->text()));
        txtSageODBC->setFocus();
        return;
    }
    SaveSageODBC(txtSageODBC->text());
}
