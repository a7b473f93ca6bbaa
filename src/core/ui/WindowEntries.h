#pragma once
// Windows and printouts of one part of the program that windows of other parts open
// directly. Declared here, below every part, so that no window includes another part's
// window headers; each is defined with the windows it opens, in its own part's ui/ folder.
#include <QString>

#include <array>
#include <functional>

class InvoiceFrm;
class POrderFrm;
class QPoint;
class QWidget;
namespace Stock {
struct Progress;
}

namespace Contacts {
// The sales order window's New Customer: a fresh record window for a new customer
// whose Save hands the customer to the sales order (see SetSalesHandOver).
void OpenNewCustomerForSales();
} // namespace Contacts

namespace Invoicing {
// Opens the invoice window on one invoice, on its "Invoice Details" tab: loaded hidden
// and frozen, shown once filled. Either number may be 0; it is then looked up from the
// other. Used by a contact's "Get Invoice" and a unit's despatch details.
InvoiceFrm *OpenInvoiceWindow(int invoiceNo, int salesOrderNo);
} // namespace Invoicing

namespace Purchasing {
// Opens the purchase order editor on an existing order (ready False, then POView): the
// order list's double-click and the sales order's "Despatch" for its direct orders.
POrderFrm *ShowPurchaseOrder(int poNo);
} // namespace Purchasing

// What the stock browser hands over when it opens a line: the counts its grid row
// showed (they choose the list) and which units the user may see.
struct UnitsOpening {
    int available = 0;
    int allocated = 0;
    int faulty = 0;
    bool everyUnitInStock = false;
    bool everyReleasedUnit = false;
};
// The units list of a serialised line for the stock browser, with its row's counts and
// choice of units. A failure closes the list and is passed to the caller.
bool OpenUnitsList(qint64 batchCode, const UnitsOpening &opening);

namespace DespatchUi {
// The unit window's "Despatch": the despatch details of the unit with that barcode
// ("Goods Out"), in a fresh despatch details window.
void ShowGoodsOut(const QString &barcode);
} // namespace DespatchUi

namespace StockUi {
// The specification builder for windows of other parts: whether one is loaded, its
// opening for an owner with a box "specTxt" and a category (specFrm::Open), and its
// closing when the owner finishes.
bool SpecBuilderLoaded();
void OpenSpecBuilder(QWidget *owner, const QString &category);
void UnloadSpecBuilder();

// A unit just booked in, for the unit window: the texts as the booking-in window shows them.
struct BookedUnit {
    QString date, poNo, supplier, engineer, category, subCategory;
    QString manufacturer, model, stockCode, partNumber, interface_, specification;
    QString cost, sell, batchCode, serial, location, barcode, fault, grade, condition;
    std::array<QString, 5> extras; // battery, floppy drive, hard disk, CD drive, power supply serials
};
// Shows the unit "In Stock" in the unit window, its frame placed where the frame of the
// window over stands.
void ShowBookedUnit(const BookedUnit &unit, const QWidget *over);
// The credit note window's opening of a credited unit: the unit in stock with that
// barcode, in the unit window as a credit opens it (no release, no price changes),
// shown once its purchase order is found. Nothing when no unit in stock has it.
void ShowCreditedUnit(const QString &barcode);

// mnuCreditsPop over a unit of the credit raised from return returnNo ("Return to Stock",
// "Return as Faulty"), shown at the point; returns once it has closed. After a return
// afterReturn receives the return number, for the credit's grid to list that return's
// units in stock.
void ShowCreditsPopup(QWidget *parent, const QPoint &globalPos, const QString &barcode, qint64 returnNo,
                      const std::function<void(qint64 returnNo)> &afterReturn);

// Runs a long job behind the shared progress window: the job receives the callbacks to
// hand on, onNote each step's note. The window is unloaded when the job ends, however
// it ends.
void RunShowingProgress(const std::function<void(const Stock::Progress &)> &job,
                        const std::function<void(const QString &note)> &onNote = {});
} // namespace StockUi

namespace PrintBas {
// One sheet of labels of a saved template for the stock line with that code, on the
// program's printer (the caller's printer dialog chose it). Everything is read and
// checked before the job begins; a failing step is tried again once, and a second
// failure is reported and the job dropped. A barcode too long to be read on its label
// is said ("Invalid Template") and nothing printed. batchMode is not used.
void PrintLargeSheetLabels(const QString &templateName, const QString &code, bool batchMode = true);
} // namespace PrintBas

namespace OstrevanBas {
// The unit's label twice side by side on the label printer: asks for the printer
// (Cancel prints and shows nothing), then a Code 128 symbol and the texts on each label,
// each within its own label: the symbols with their quiet zones, their bars on the label
// printer's dots, each text in Arial at the largest size up to 10 pt that ends a
// millimetre short of the label's edge (at 7 pt a longer one is cut there). A barcode
// the label does not carry (DoubleLabelCarries) is said and nothing printed, before the
// printer is asked for. A failure after the dialog is reported and the job dropped.
void PrintDoubleLabel(const QString &barcode, const QString &manufacturer, const QString &model,
                      const QString &location, const QString &specification);
// Whether the two-across label carries the barcode readably: its Code 128 symbol, at the
// label printer's narrowest readable module of whole dots (2 dots at 203 dpi), fits with
// its quiet zones 0.4 inch high before each label's location, or else 3 mm high above
// the location across the label (fourteen characters of any kind but accented letters,
// so every generated "<line>-<id in hex>" up to line 99999 and id 16^6). Measured on the
// symbol, not by its characters: digits pack in pairs, accented letters take two symbol
// characters each. False for an empty barcode and for one Code 128 cannot encode.
bool DoubleLabelCarries(const QString &barcode);
// Opens a fresh label designer for one unit, not modal, with the texts of the window's
// boxes manufacturerTxt, modelTxt, specTxt and txtStockCode (line edits, combo boxes or
// plain-text boxes). Throws AppError when a box is missing.
void OpenItemLabelDesigner(QWidget *window);
} // namespace OstrevanBas
