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

namespace Labels {

namespace {

const Reports::Font kArial10{QStringLiteral("Arial"), 10};

int ModulesOf(Reports::Symbology symbology, const QString &data)
{
    return Reports::MakeBarcode(symbology, data, 1, 1).modules;
}

Reports::SymbolFit SheetSymbol(const PlacedText &t)
{
    return Reports::FitSymbol(ModulesOf(Reports::Symbology::Code39, t.text), double(t.x - t.labelLeft), 15,
                              double(t.labelWidth));
}

} // namespace

void DrawLabels(Reports::DrawnPage &page, const QList<PlacedText> &texts)
{
    for (const PlacedText &t : texts) {
        if (t.barcode) {
            if (t.text.isEmpty()) continue;
            const Reports::SymbolFit fit = SheetSymbol(t);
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

QString SymbolsThatDoNotFit(const QList<PlacedText> &texts)
{
    for (const PlacedText &t : texts)
        if (t.barcode && !t.text.isEmpty() && !SheetSymbol(t).fits)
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
            tooLong = SymbolsThatDoNotFit(placed);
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
    if (!Reports::ChooseProgramPrinter()) return;
    Guarded(QStringLiteral("OstrevanBas"), QStringLiteral("PrintDoubleLabel"), [&] {
        const OstrevanBas::HourGlass wait;
        Reports::DrawnPage page(QStringLiteral("Label"));
        // Positions of the symbols are thousandths of an inch, of the texts twips. The
        // right label's texts stand 2990 twips right of the left one's: a label's width.
        constexpr double kThou = 1.44, kLabel = 2990;
        const double labelLeft[] = {0, kLabel}, symbolX[] = {10 * kThou, 2100 * kThou}, locationX[] = {2260, 5240};
        // Each symbol, with its quiet zones, ends before its label's location; both alike.
        const int modules = Labels::ModulesOf(Reports::Symbology::Code128, barcode);
        double module = 10 * kThou;
        for (int k : {0, 1}) {
            const double wanted = symbolX[k] - labelLeft[k];
            module = qMin(module, Reports::FitSymbol(modules, wanted, module, locationX[k] - labelLeft[k]).module);
        }
        for (int k : {0, 1}) {
            const double quiet = Reports::kQuietZoneModules * module;
            page.setPosition(labelLeft[k] + qMax(symbolX[k] - labelLeft[k], quiet), 10 * kThou);
            page.barcode(Reports::Symbology::Code128, barcode, module, 400 * kThou);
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
