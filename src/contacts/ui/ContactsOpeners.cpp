/*
 * Opens the contacts list for one type and registers that action under the three type words. Each
 * opening unloads the old list window, then titles and fills the new one before showing it;
 * widening comes last.
 */
#include "contacts/ui/ContactsOpeners.h"

#include "contacts/ContactsBas.h"
#include "contacts/ui/ContactsFrm.h"
#include "contacts/ui/contactDetailsFrm.h"
#include "core/Handler.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Openers.h"

namespace Contacts {

void OpenContacts(const QString &type)
{
    Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("OpenContacts"), [&] {
        OstrevanBas::HourGlass wait;
        const QString name = QStringLiteral("ContactsFrm");
        Forms::UnloadFormByName(name);
        ContactsFrm *list = Forms::Load<ContactsFrm>(name);
        {
            // The lock ends with this block, before the window is shown.
            OstrevanBas::WindowLock freeze(list);
            list->setWindowTitle(type);
            list->contactType = type;
            list->PopContactCombo();
            list->RefreshList();
        }
        ShowFixedChild(list, true);
        list->WidenToColumns();
    });
}

void OpenNewCustomerForSales() { contactDetailsFrm::OpenNew(Customer, true); }

void RegisterContactsOpeners()
{
    for (const char *type : {"Customer", "Supplier", "Prospect"}) {
        const QString word = QString::fromLatin1(type);
        // The word is captured by value, because the handler outlives this loop.
        Openers::Register(word, [word](const QVariant &) { OpenContacts(word); });
    }
}

} // namespace Contacts
