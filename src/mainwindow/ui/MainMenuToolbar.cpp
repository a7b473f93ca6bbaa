// The toolbar by rights and the popups.
#include "mainwindow/ui/MainMenuFrm.h"
#include "core/Twips.h"

#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "mainwindow/MainMenuBas.h"
#include "core/ui/Openers.h"
#include "core/ui/ToolbarPictures.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

#include <optional>

namespace {
const QString kModule = QStringLiteral("MainMenuFrm");

// Makes the object name for a stock popup entry, so index 2 gives "stockCategoryMnu(2)".
QString stockItemName(int index) { return QStringLiteral("stockCategoryMnu(%1)").arg(index); }

} // namespace

const QList<QPair<QString, QIcon>> &MainMenuFrm::ImageList1() { return ToolbarPictures(); }

// Counts from 1 so that 0 can mean "no picture"; a caller must take 1 off before indexing
// ImageList1(). The loop runs to the end, so if a key occurs twice the later position is the one
// returned.
int MainMenuFrm::GetImageIndex(const QString &key) const
{
    int found = 0;
    const auto &pictures = ImageList1();
    for (int i = 0; i < pictures.size(); ++i)
        if (pictures.at(i).first == key) found = i + 1;
    return found;
}

void MainMenuFrm::SetupToolbar()
{
    // Both flags drop first and rise again only once the new buttons stand, so an exception in
    // between leaves them off and not at the previous user's values.
    OstrevanBas::CanBookIn = false;
    OstrevanBas::CanSell = false;
    // The toolbar owns its buttons; removing them alone would keep them alive.
    const QList<QAction *> old = Toolbar1->actions();
    // The list above has to be taken before this call, since afterwards the toolbar no longer
    // knows its old actions and they could not be deleted.
    Toolbar1->clear();
    qDeleteAll(old);
    const MainMenuBas::ToolbarPlan plan = MainMenuBas::ToolbarFor(OstrevanBas::UserRights);
    for (const QString &word : plan.words) {
        SetStatusText(word);
        // A word without a picture gives 0 and becomes a button with text only.
        const int picture = GetImageIndex(word);
        QAction *button = picture ? Toolbar1->addAction(ImageList1().at(picture - 1).second, word)
                                  : Toolbar1->addAction(word);
        // Toolbar1_ButtonClick reads this name back as the word to open, so it must stay equal to
        // the plan's word.
        button->setObjectName(word);
    }
    OstrevanBas::CanBookIn = plan.canBookIn;
    OstrevanBas::CanSell = plan.canSell;
    SetStatusText(QString());
    Toolbar1->update();
    // With no rights there are no buttons, and the whole band is hidden.
    CoolBar1->setVisible(!Toolbar1->actions().isEmpty());
}

void MainMenuFrm::PopStockMenu()
{
    QMenu *popup = menu(QStringLiteral("stockPopupMnu"));
    const QList<QAction *> items = popup->actions();
    // Starts at 1 because item 0 belongs to the menu's design and is reused below. The loop walks
    // a copy of the list, so removing entries does not shift the positions.
    for (int i = 1; i < items.size(); ++i) {
        popup->removeAction(items.at(i));
        delete items.at(i);
    }
    // The highest index, not a count: four categories give 3 and entries 0 to 3. An empty list
    // also gives 0, so item 0 is still visited.
    const int n = std::max(0, OstrevanBas::CategoryList.rowCount() - 1);
    for (int i = 0; i <= n; ++i) {
        QAction *item = i == 0 ? items.at(0) : popup->addAction(QString());
        if (i > 0) {
            item->setObjectName(stockItemName(i));
            connect(item, &QAction::triggered, this, [this, i] { stockCategoryMnu_Click(i); });
        }
        // A list never loaded leaves item 0 with its design caption.
        if (i < OstrevanBas::CategoryList.rowCount()) item->setText(OstrevanBas::CategoryList.text(0, i));
    }
}

void MainMenuFrm::Toolbar1_ButtonClick(QAction *button)
{
    const WaitPointer wait(this);
    Guarded(kModule, QStringLiteral("Toolbar1"), [this, button] {
        const QString key = button->objectName();
        const QString popupName = key == QLatin1String("Stock")        ? QStringLiteral("stockPopupMnu")
                                  : key == QLatin1String("Booking In") ? QStringLiteral("mnuBookStockPop")
                                                                       : QString();
        if (!popupName.isEmpty()) {
            if (key == QLatin1String("Booking In")) {
                OstrevanBas::BookForSalesOrder = false;
                // Runs before the popup is shown, with BookForSalesOrder already false, so a
                // choice made from the toolbar is not tied to a sales order.
                if (Openers::BookingInFromToolbar) Openers::BookingInFromToolbar();
            }
            // Just below the toolbar, at the button's left edge.
            const QWidget *widget = Toolbar1->widgetForAction(button);
            // A button that has no widget in the toolbar puts the popup at the window's left edge.
            const int x = widget ? widget->mapTo(this, QPoint(0, 0)).x() : 0;
            Openers::PopupMenu(menu(popupName), mapToGlobal(QPoint(x, OstrevanBas::px(920))));
            return;
        }
        // Only words that stand for a right go on to Openers::Open; a button with another name
        // does nothing.
        if (!MainMenuBas::RightWords().contains(key)) return;
        if (key == QLatin1String("Item Check")) unsetCursor();
        Openers::Open(key);
    });
}

void MainMenuFrm::stockCategoryMnu_Click(int index)
{
    const WaitPointer wait(this);
    // Reported twice: the common box, then the window's own.
    std::optional<AppError> failure;
    // Caught here and not through Guarded because the number and text are needed for both boxes.
    // An AppError keeps its own number, while other standard exceptions are given the Generic one.
    try {
        Openers::Open(QStringLiteral("Stock"), index);
    } catch (const AppError &e) {
        failure = e;
    } catch (const std::exception &e) {
        failure = AppError(ErrorNumber::Generic, QString::fromUtf8(e.what()));
    }
    if (failure) {
        OstrevanBas::ReportError(kModule, QStringLiteral("stockCategoryMnu"), failure->number(), failure->description());
        Seams::MsgBox(QStringLiteral("Error in MainMenuFrm. : ") + QString::number(failure->number()) +
                      QStringLiteral(" : ") + failure->description());
    }
}

void MainMenuFrm::mnuSingleItem_Click()
{
    Guarded(kModule, QStringLiteral("mnuSingleItem"), [] { Openers::Open(QStringLiteral("Single Barcoded Item")); });
}

void MainMenuFrm::mnuMultiItems_Click()
{
    Guarded(kModule, QStringLiteral("mnuMultiItems"), [] { Openers::Open(QStringLiteral("Multiple Items")); });
}

void MainMenuFrm::mnuDirectItems_Click()
{
    Guarded(kModule, QStringLiteral("mnuDirectItems"), [] { Openers::Open(QStringLiteral("Direct Items")); });
}
