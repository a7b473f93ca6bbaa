/*
 * Makes the decisions behind the main window's toolbar and commands without touching a window. A
 * rights mask becomes an ordered list of button words plus two flags, typed answers become order
 * numbers, and single-value queries tell whether an order exists or who the maintenance user is.
 * Both number readers end in toInt32, so they share one rounding rule, and a value outside 32 bits
 * becomes an AppError instead of a wrong number.
 */
#include "mainwindow/MainMenuBas.h"

#include "data/AppError.h"
#include "core/Helpers.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "data/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <limits>

namespace MainMenuBas {

namespace {
using ErrorNumber::Overflow;

int toInt32(double value)
{
    // Halves go to the even neighbour, as whole-number conversion does elsewhere.
    const double rounded = std::nearbyint(value);
    // Tested before the cast, because converting NaN, infinity or an out-of-range double to int is
    // undefined in C++.
    if (!std::isfinite(rounded) || rounded > std::numeric_limits<qint32>::max() ||
        rounded < std::numeric_limits<qint32>::min())
        throw AppError(Overflow, QStringLiteral("Overflow"));
    return int(rounded);
}
} // namespace

const QStringList &RightWords()
{
    static const QStringList words = {
        QStringLiteral("Customer"), QStringLiteral("Supplier"),   QStringLiteral("Prospect"),
        QStringLiteral("Sales"),    QStringLiteral("Invoices"),   QStringLiteral("Purchases"),
        QStringLiteral("Stock"),    QStringLiteral("Booking In"), QStringLiteral("Returns"),
        QStringLiteral("Credits"),  QStringLiteral("Reports"),    QStringLiteral("Item Check"),
        QStringLiteral("Despatch")};
    return words;
}

ToolbarPlan ToolbarFor(int mask)
{
    ToolbarPlan plan;
    // The stored mask is a 16-bit signed value.
    int m = qint16(mask);
    int b = OstrevanBas::Right::Customer;
    // The position i in RightWords and the bit b move together, so the word order must match the
    // bits. A mask of 5 gives word 10, "Reports", at b = 4; the remainder 1 then gives word 12,
    // "Despatch", at b = 1.
    for (int i = 0; m > 0 && b >= 1; ++i, b /= 2) {
        if (m / b == 1) {
            plan.words << RightWords().at(i);
            if (b == OstrevanBas::Right::Sales) plan.canSell = true;
            if (b == OstrevanBas::Right::BookingIn) plan.canBookIn = true;
        }
        m %= b;
    }
    return plan;
}

int LeadingNumber(const QString &answer)
{
    // Blanks anywhere are skipped, as a typed number's value is read.
    QString text = answer;
    text.remove(QRegularExpression(QStringLiteral("[ \\t\\r\\n]")));
    // Anchored at the start only, so trailing text is ignored: "12.5kg" is read as 12.5 and rounds
    // to 12, "13.5" rounds to 14, and "1 200" has already become 1200.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return 0;
    return toInt32(m.captured(0).toDouble());
}

int WholeNumber(const QString &text) { return toInt32(OstrevanBas::NumberFromText(text).value_or(0.0)); }

bool SalesOrderExists(int salesOrderNo)
{
    return Db::Scalar(QStringLiteral("SELECT 1 FROM sales_order WHERE Sales_Order_No = ?"), {salesOrderNo}).isValid();
}

bool PurchaseOrderExists(int poNo)
{
    return Db::Scalar(QStringLiteral("SELECT 1 FROM purchase_order WHERE PO_No = ?"), {poNo}).isValid();
}

QString MaintenanceUserName()
{
    const QVariant v = Db::Scalar(QStringLiteral("SELECT Value FROM Global_Constants WHERE Type = ? AND Name = ?"),
                                  {QStringLiteral("Maintenance"), QStringLiteral("UserName")});
    return v.isValid() ? Db::Text(v) : MaintenanceUserDefault;
}

QString ManualPath() { return QDir(Db::DataFolder()).filePath(QStringLiteral("Ostrevan USERGUIDE.pdf")); }

bool OpenManual()
{
    const QString path = ManualPath();
    if (!QFileInfo(path).isFile()) return false;
    if (!Seams::current().openUrl(QUrl::fromLocalFile(path).toString()))
        throw AppError(ErrorNumber::Generic, QStringLiteral("The manual could not be opened: ") + path);
    return true;
}

} // namespace MainMenuBas
