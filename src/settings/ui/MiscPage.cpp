/*
 * Shows and saves one setting, whether the Intermec printer uses double labels; the tick is stored
 * only when the save button is pressed.
 */
#include "settings/ui/MiscPage.h"

#include "settings/DataMisc.h"

#include <QCheckBox>
#include <QPushButton>

using namespace Settings;

MiscPage::MiscPage(frmOptions *owner) : OptionsPage(owner, 6)
{
    setFrameShape(QFrame::Box);
    chkIntermec = new QCheckBox(QStringLiteral("Intermec Printer with Double Label"), this);
    chkIntermec->setObjectName(QStringLiteral("chkIntermec"));
    QPushButton *save = settingPage(QStringLiteral("Intermec Printer"), chkIntermec, QStringLiteral("cbtSaveMisc"), 5);
    onClick(save, QStringLiteral("cbtSaveMisc"), [this] { SaveIntermec(chkIntermec->isChecked()); });
}

void MiscPage::Reset() { chkIntermec->setChecked(false); }

// With nothing stored, the box keeps its state, which is clear after Reset.
void MiscPage::Init()
{
    if (const auto on = StoredIntermec()) chkIntermec->setChecked(*on);
}
