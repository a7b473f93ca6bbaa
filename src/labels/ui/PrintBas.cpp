#include "labels/ui/PrintBas.h"

#include "data/AppError.h"
#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/GridHelpers.h"
#include "labels/ui/frmLabelDesigner.h"
#include "reports/Document.h"
#include "reports/ProgramPrinter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <optional>

namespace Labels {

namespace {

const Reports::Font kArial10{QStringLiteral("Arial"), 10};

int ModulesOf(Reports::Symbology symbology, const QString &data)
{
    return Reports::MakeBarcode(symbology, data, 1, 1).modules;
}

// The two-across label. Positions of the symbols are thousandths of an inch, of the
// texts twips. The right label's texts stand 2990 twips right of the left one's: a
// label's width.
constexpr double kThou = 1.44, kLabel = 2990;
constexpr double kLabelLeft[] = {0, kLabel}, kSymbolX[] = {10 * kThou, 2100 * kThou}, kLocationX[] = {2260, 5240};
constexpr double kSymbolY = 10 * kThou;
// The label printer prints 203 dots an inch.
constexpr double kLabelPrinterDot = 1440.0 / 203;

// The symbol's layouts, the first that carries a code taken: 0.4 inch high before the
// location; for a longer code 3 mm (24 dots) high, above the location and across the
// label.
struct DoubleLabelLayout {
    double height;
    bool acrossTheLabel;
};
constexpr DoubleLabelLayout kDoubleLabelLayouts[] = {{400 * kThou, false}, {24 * kLabelPrinterDot, true}};

// Both symbols at the label printer's narrowest readable module of whole dots, each
// with its quiet zones within its room; x: each symbol's start on the page.
struct DoubleLabelPlace {
    bool fits = false;
    double module = 0;
    double height = 0;
    double x[2] = {0, 0};
};

DoubleLabelPlace DoubleLabelFit(int modules)
{
    DoubleLabelPlace both;
    for (const DoubleLabelLayout &layout : kDoubleLabelLayouts) {
        both.fits = true;
        both.height = layout.height;
        for (int k : {0, 1}) {
            const double room = layout.acrossTheLabel ? kLabel : kLocationX[k] - kLabelLeft[k];
            const Reports::SymbolFit fit = Reports::FitSymbolOnDots(modules, kLabelLeft[k], kSymbolX[k] - kLabelLeft[k],
                                                                    room, kLabelPrinterDot);
            both.fits = both.fits && fit.fits;
            both.module = fit.module;
            both.x[k] = kLabelLeft[k] + fit.left;
        }
        if (both.fits) break;
    }
    return both;
}

// The modules of a code's Code 128 symbol; nothing when Code 128 cannot encode it.
std::optional<int> Code128Modules(const QString &barcode)
{
    try {
        return ModulesOf(Reports::Symbology::Code128, barcode);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

// A sheet's symbol wants a 15-twip module and takes the widest of whole dots up to it
// that its label holds.
Reports::SymbolFit SheetSymbol(const PlacedText &t, double dot)
{
    return Reports::FitSymbolOnDots(ModulesOf(Reports::Symbology::Code39, t.text), double(t.labelLeft),
                                    double(t.x - t.labelLeft), double(t.labelWidth), dot, 15);
}

} // namespace

void DrawLabels(Reports::DrawnPage &page, const QList<PlacedText> &texts)
{
    const double dot = page.dot();
    for (const PlacedText &t : texts) {
        if (t.barcode) {
            if (t.text.isEmpty()) continue;
            const Reports::SymbolFit fit = SheetSymbol(t, dot);
            page.setPosition(double(t.labelLeft) + fit.left, double(t.y));
            page.barcode(Reports::Symbology::Code39, t.text, fit.module, 320);
        } else {
            page.setPosition(double(t.x), double(t.y));
            page.setFont(kArial10);
            // A field right of its label's edge has no room: it prints nothing.
            page.print(t.text, qMax(1.0, double(t.labelLeft + t.labelWidth - t.x)),
                       QStringLiteral("label at %1, %2").arg(t.labelLeft).arg(t.y));
        }
    }
}

QString SymbolsThatDoNotFit(const QList<PlacedText> &texts, double dot)
{
    for (const PlacedText &t : texts)
        if (t.barcode && !t.text.isEmpty() && !SheetSymbol(t, dot).fits)
            return QStringLiteral("The barcode %1 is too long to be read on this label. Use a larger label or "
                                  "move the barcode further left.")
                .arg(t.text);
    return QString();
}

} // namespace Labels

namespace PrintBas {

namespace {

// Runs a step; a failure is reported and the step tried once more. False when it
// failed twice.
template <class F>
bool Step(F &&step)
{
    for (int attempt = 0; attempt < 2; ++attempt)
        if (Guarded(QStringLiteral("PrintBas"), QStringLiteral("PrintLargeSheetLabels"), step)) return true;
    return false;
}

} // namespace

void PrintLargeSheetLabels(const QString &templateName, const QString &code, bool)
{
    using namespace Labels;
    const OstrevanBas::HourGlass wait;
    std::optional<QString> size;
    if (!Step([&] { size = StockSheet::ReadSize(templateName); })) return;
    if (!size) {
        Seams::MsgBox(QStringLiteral("Label Template not found!"), Seams::Icon::Exclamation, Seams::Buttons::OK,
                      QStringLiteral("Invalid Template"));
        return;
    }
    QStringList names;
    if (!Step([&] { names = StockSheet::ReadFieldNames(templateName); })) return;
    if (names.isEmpty()) return;
    QStringList texts;
    QList<QPair<QString, QString>> positions;
    SheetGeometry geometry;
    QList<SheetField> fields;
    QList<PlacedText> placed;
    if (!Step([&] { texts = StockSheet::ReadTexts(names, code); })) return;
    if (!Step([&] { positions = StockSheet::ReadPositions(templateName, names); })) return;
    if (!Step([&] { geometry = StockSheet::ReadGeometry(*size); })) return;
    QString tooLong;
    if (!Step([&] {
            fields = StockSheet::Fields(names, texts, positions);
            placed = LaySheet(geometry, fields, true);
            tooLong = SymbolsThatDoNotFit(placed, Reports::ProgramPrinterDot());
        }))
        return;
    if (!tooLong.isEmpty()) {
        Seams::MsgBox(tooLong, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Template"));
        return;
    }
    std::optional<Reports::DrawnPage> page;
    if (!Step([&] {
            page.emplace(QStringLiteral("Labels"));
            DrawLabels(*page, placed);
        }))
        return;
    Step([&] { page->endDoc(); });
}

} // namespace PrintBas

namespace OstrevanBas {

void PrintDoubleLabel(const QString &barcode, const QString &manufacturer, const QString &model,
                      const QString &location, const QString &specification)
{
    // A symbol the label cannot carry readably is never squeezed: refused before the
    // printer is asked for. One Code 128 cannot encode at all fails below, reported.
    if (!barcode.isEmpty() && Labels::Code128Modules(barcode) && !DoubleLabelCarries(barcode)) {
        Seams::MsgBox(QStringLiteral("The barcode %1 is too long to be read on the two-across label. No label has been "
                                     "printed.")
                          .arg(barcode),
                      Seams::Icon::Exclamation);
        return;
    }
    if (!Reports::ChooseProgramPrinter(false, QStringLiteral("Label ") + barcode)) return;
    Guarded(QStringLiteral("OstrevanBas"), QStringLiteral("PrintDoubleLabel"), [&] {
        const OstrevanBas::HourGlass wait;
        Reports::DrawnPage page(QStringLiteral("Label"));
        using Labels::kLabel, Labels::kThou;
        const Labels::DoubleLabelPlace place =
            Labels::DoubleLabelFit(Labels::ModulesOf(Reports::Symbology::Code128, barcode));
        for (int k : {0, 1}) {
            page.setPosition(place.x[k], Labels::kSymbolY);
            page.barcode(Reports::Symbology::Code128, barcode, place.module, place.height);
        }
        // A text ends a millimetre short of its label's right edge, so that it neither runs
        // off the label nor meets the next label's text.
        const auto twice = [&page](const QString &text, double leftX, double rightX, double y) {
            constexpr double kEdge = 57;
            const double room = qMin(kLabel - leftX, 2 * kLabel - rightX) - kEdge;
            Reports::Font font{QStringLiteral("Arial"), 10};
            page.setFont(font);
            while (font.pointSize > 7 && page.textWidth(text) > room) {
                font.pointSize -= 0.5;
                page.setFont(font);
            }
            page.setPosition(leftX, y);
            page.print(text, room, QStringLiteral("left label"));
            page.setPosition(rightX, y);
            page.print(text, room, QStringLiteral("right label"));
        };
        if (!location.isEmpty()) twice(location, 2260, 5240, 200);
        twice(manufacturer, 10, 3000, 750);
        twice(model, 10, 3000, 970);
        if (!specification.isEmpty()) twice(specification, 10, 3000, 1180);
        page.endDoc();
    });
}

namespace {

QString BoxText(QWidget *window, const char *name)
{
    QWidget *box = window ? window->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
    if (auto *e = qobject_cast<QLineEdit *>(box)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(box)) return c->currentText();
    if (auto *p = qobject_cast<QPlainTextEdit *>(box)) return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(box)) return t->toPlainText();
    throw AppError(ErrorNumber::SubscriptOutOfRange,
                   QStringLiteral("Method or data member not found: %1").arg(QString::fromLatin1(name)));
}

} // namespace

bool DoubleLabelCarries(const QString &barcode)
{
    const auto modules = Labels::Code128Modules(barcode);
    return modules && *modules > 0 && Labels::DoubleLabelFit(*modules).fits;
}

void OpenItemLabelDesigner(QWidget *window)
{
    frmLabelDesigner::UnitValues unit;
    unit.manufacturer = BoxText(window, "manufacturerTxt");
    unit.model = BoxText(window, "modelTxt");
    unit.specification = BoxText(window, "specTxt");
    unit.stockCode = BoxText(window, "txtStockCode");
    frmLabelDesigner::OpenForUnit(unit);
}

} // namespace OstrevanBas
