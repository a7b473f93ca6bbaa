/*
 * Gives other windows two ways into the single invoice window: a plain opening that moves it to
 * the top left, and one that fills it for a given invoice before showing it. Both run guarded and
 * return the form.
 */
#include "invoicing/ui/InvoiceOpeners.h"

#include "core/Handler.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "core/ui/Openers.h"

#include <QMdiSubWindow>
#include <QVariantList>

namespace Invoicing {

void RegisterInvoicingOpeners()
{
    Openers::Register(QStringLiteral("Invoices"), [](const QVariant &) { OpenInvoices(); });
    Openers::Register(QStringLiteral("Open Invoice"), [](const QVariant &arg) {
        // A missing or non-numeric entry becomes 0, which InvoiceView fills from the other number,
        // so {0, 512} opens by order alone.
        const QVariantList numbers = arg.toList();
        OpenInvoiceWindow(numbers.value(0).toInt(), numbers.value(1).toInt());
    });
}

InvoiceFrm *OpenInvoices()
{
    InvoiceFrm *form = nullptr;
    Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("OpenInvoices"), [&] {
        form = Forms::Load<InvoiceFrm>(InvoiceFrm::FormName);
        if (QMdiSubWindow *sub = Forms::ShowChild(form, true)) sub->move(0, 0);
    });
    return form;
}

InvoiceFrm *OpenInvoiceWindow(int invoiceNo, int salesOrderNo)
{
    InvoiceFrm *form = nullptr;
    Guarded(InvoiceFrm::FormName, QStringLiteral("OpenInvoiceWindow"), [&] {
        form = Forms::Load<InvoiceFrm>(InvoiceFrm::FormName);
        {
            // The block ends the lock once the window is filled, before ShowChild.
            OstrevanBas::WindowLock freeze(form);
            form->InvoiceView(invoiceNo, salesOrderNo);
            form->CustDetailsInit();
            form->SetSOItems();
            form->SelectTab(1);
        }
        Forms::ShowChild(form, true);
    });
    return form;
}

} // namespace Invoicing
