#pragma once
// Booking serialised units in: one unit against a purchase order (or onto the open
// sales order), several identical units at once, and barcode reservation.
#include "core/Currency.h"
#include "core/Seams.h"
#include "data/Database.h"
#include "stock/StockCount.h"

#include <QString>
#include <array>
#include <optional>

namespace Purchasing {

// The booking-in window's fields as typed.
struct BookInEntry {
    QString poNo, supplier, user, category, manufacturer, model, cost, sell, subCategory, stockCode, partNumber,
        interface_, specification, fault, condition, grade, serial, location, barcode;
    std::array<QString, 5> extras; // battery, floppy drive, hard disk, CD drive, power supply serials
    int salesOrderNo = 0;          // the open sales order to book onto; 0: a purchase order booking
};

// A refused entry: the message, its icon and the box to put the focus on.
struct Refusal {
    QString text;
    Seams::Icon icon = Seams::Icon::Exclamation;
    QString focus;         // object name of the box; empty keeps the focus
    bool select = false;   // select the box's whole text
};

// Who may book units in: administrators and the Booking In right; a sales user only
// onto the open sales order.
bool MayBookIn(bool forSalesOrder);
inline const QString NoBookInRight = QStringLiteral("You do not have privileges to add stock");

// The field checks of "Finish", in their order.
std::optional<Refusal> CheckEntry(const BookInEntry &e);
// A fault report "None" in any of its three spellings counts as none.
QString CleanedReport(const QString &report);

// True when a unit in stock holds this manufacturer, model and serial (compared as
// stored: trimmed, upper case). A blank serial is never a duplicate.
bool SerialBooked(const QString &manufacturer, const QString &model, const QString &serial,
                  QSqlDatabase db = Db::ControlCN());
// True when a unit in stock or released holds the barcode.
bool BarcodeHeld(const QString &barcode, QSqlDatabase db = Db::ControlCN());
inline const QString SerialBookedMessage = QStringLiteral(
    "This item's serial number and type is already booked into the system!\nPlease check the unique serial number.");

enum class BookOutcome { Booked, SerialBooked, BarcodeHeld, RecountFailed, OrderRefused };
struct BookResult {
    BookOutcome outcome = BookOutcome::Booked;
    qint64 batchCode = 0;
    qint64 unitId = 0;
    QString barcode;  // as finally stored
    Outcome recount;  // the recount's failure, reported by the caller after the rollback
    QString orderRefusal; // why the unit cannot go onto the open sales order
};
// Writes the unit in one transaction: the duplicate test again, the stock line found
// or created, the unit (only while its serial and barcode are free), its generated
// barcode and barcode row when none was given, and the line's recount. A unit for a
// sales order needs an order this user may still change. Any refusal
// rolls everything back. Database failures throw AppError after the rollback.
BookResult BookUnit(const BookInEntry &e, const QString &barcodeGiven, QSqlDatabase db = Db::ControlCN());

// Several identical units (the hidden "Multiple Add"), in one transaction. Their serials
// and barcodes are read from the file (each serial goes to the progress as it is made):
// an add of thousands of units does not hold them all.
enum class MultiOutcome { Booked, RecountFailed };
struct MultiResult {
    MultiOutcome outcome = MultiOutcome::Booked;
    qint64 batchCode = 0;
    Outcome recount; // as in BookResult
};
MultiResult BookSeveralUnits(const BookInEntry &e, int quantity, const Stock::Progress &progress = {},
                             QSqlDatabase db = Db::ControlCN());
// Categories "Multiple Add" refuses (serialised machines need their own serials).
bool MultiAddRefusedCategory(const QString &category);

// Reserves the next barcode number: a barcode row is added, its ID written back as
// upper-case hexadecimal ("3E8" for 1000), in one transaction.
QString ReserveBarcodeNumber(const QString &user, QSqlDatabase db = Db::ControlCN());

} // namespace Purchasing
