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
}

void DrawLabels(Reports::DrawnPage &page, const QList<PlacedText> &texts)
{
    for (const PlacedText &t : texts) {
        page.setPosition(double(t.x), double(t.y));
        if (t.barcode) {
            page.barcode(Reports::Symbology::Code39, t.text, 15, 320);
        } else {
            page.setFont(kArial10);
            page.print(t.text);
        }
    }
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
    if (!Step([&] {
            fields = StockSheet::Fields(names, texts, positions);
            placed = LaySheet(geometry, fields, true);
        }))
        return;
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
        // Positions of the symbols are thousandths of an inch, of the texts twips.
        constexpr double kThou = 1.44;
        const double leftX = 10 * kThou, rightX = 2100 * kThou, top = 10 * kThou;
        // Each symbol ends before its label's location.
        const double room = qMin(2260 - leftX, 5240 - rightX);
        for (double x : {leftX, rightX}) {
            page.setPosition(x, top);
            page.barcode(Reports::Symbology::Code128, barcode, 10 * kThou, 400 * kThou, room);
        }
        page.setFont(Reports::Font{QStringLiteral("Arial"), 10});
        const auto twice = [&page](const QString &text, double leftX, double rightX, double y) {
            page.setPosition(leftX, y);
            page.print(text);
            page.setPosition(rightX, y);
            page.print(text);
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
