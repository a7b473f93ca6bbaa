#include "contacts/ui/ContactsOpeners.h"

#include "contacts/ContactsBas.h"
#include "contacts/ui/ContactsFrm.h"
#include "contacts/ui/contactDetailsFrm.h"
#include "core/Handler.h"
#include "core/ui/Forms.h"

#include <QApplication>

namespace Contacts {

void OpenContacts(const QString &type)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("OpenContacts"), [&] {
        const QString name = QStringLiteral("ContactsFrm");
        Forms::UnloadFormByName(name);
        ContactsFrm *list = Forms::Load<ContactsFrm>(name);
        list->setWindowTitle(type);
        list->contactType = type;
        list->PopContactCombo();
        list->RefreshList();
        Forms::ShowChild(list);
    });
    QApplication::restoreOverrideCursor();
}

void OpenNewCustomerForSales() { contactDetailsFrm::OpenNew(Customer, true); }

} // namespace Contacts
