#pragma once
// What the main window's toolbar and menu commands decide without a window.
#include <QString>
#include <QStringList>

namespace MainMenuBas {

// The thirteen rights words, from the largest bit (4096) down: the button order.
const QStringList &RightWords();

struct ToolbarPlan {
    QStringList words; // one button per word, in order
    bool canBookIn = false;
    bool canSell = false;
};

// The buttons of a rights mask. The walk tests the whole-number quotient at each bit,
// so a mask of 8192 or more gives no "Customer" and a negative one gives nothing.
ToolbarPlan ToolbarFor(int mask);

// The leading number of a typed answer rounded to a whole number, 0 when the text
// does not start with one ("12abc" is 12). Throws AppError beyond the 32-bit range.
int LeadingNumber(const QString &answer);
// The whole-number value of a numeric text (OstrevanBas::IsNumericText); throws
// AppError beyond the 32-bit range.
int WholeNumber(const QString &text);

bool SalesOrderExists(int salesOrderNo);
bool PurchaseOrderExists(int poNo);

// The user name that may run "Fix Invoice Items": the Global_Constants row of Type
// "Maintenance", Name "UserName"; the built-in default when the row is missing.
inline const QString MaintenanceUserDefault = QStringLiteral("tamsolverin");
QString MaintenanceUserName();

// The manual in the data folder.
QString ManualPath();
// Opens the manual with the desktop's handler; false (and nothing shown) when it is
// missing. Throws AppError when the desktop refuses to open it.
bool OpenManual();

} // namespace MainMenuBas
