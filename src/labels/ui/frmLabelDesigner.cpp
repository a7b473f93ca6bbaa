/*
 * Lets the user lay out a label by dragging text boxes over a picture of it, store the layout as a
 * template, and print one sheet of such labels with newly issued barcode numbers. Choosing a size
 * or a template fills the same on-screen state: the size combo, the field list, the boxes and the
 * dimension texts. Saving and printing read that state back, not the stored template. Positions
 * are held in twips beside the widgets, and pixels serve only for display. A size must be chosen
 * before any box can be shown, because a box takes its width from the label.
 */
#include "labels/ui/frmLabelDesigner.h"

#include "data/AppError.h"
#include "core/Handler.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "labels/LabelSheet.h"
#include "labels/LabelTemplates.h"
#include "labels/ui/PrintBas.h"
#include "reports/Document.h"
#include "reports/ProgramPrinter.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Mouse and widget measures are multiplied by this to get twips; Px goes the other way.
constexpr double kTwipsPerPixel = OstrevanBas::TwipsPerPixel;
const QString kName = QStringLiteral("frmLabelDesigner");
// Twips within the label area. They apply only until a box is first moved: hiding a box does not
// reset it, so a box that is removed and added again comes back where it last stood.
const QPointF kStartPlaces[frmLabelDesigner::kBoxes] = {{120, 2400},  {120, 2040},  {2280, 2400},
                                                        {2280, 2040}, {1200, 2040}, {1200, 2400}};

int Px(double twips) { return OstrevanBas::px(twips); }

// The label of one size at print scale: a filled rounded rectangle.
class LabelShape : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        // An outline one pixel wide falls just outside the right and bottom of the rectangle
        // given, so a 200 by 100 widget draws a 199 by 99 one; otherwise those two edges would be
        // clipped.
        p.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 6, 6);
    }
};

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// Dragged positions can be fractional, while templates and sheet fields take whole twips.
qint64 RoundHalfEven(double v) { return qint64(std::nearbyint(v)); }

} // namespace

frmLabelDesigner::frmLabelDesigner(QWidget *parent) : QDialog(parent)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Label Designer"));
    // Closing destroys the form, so no pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *outer = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    QMenu *file = menu->addMenu(QStringLiteral("&File"));
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &QDialog::close);
    outer->setMenuBar(menu);

    auto *columns = new QHBoxLayout();
    outer->addLayout(columns);
    auto *left = new QVBoxLayout();
    columns->addLayout(left);

    auto *templateRow = new QGridLayout();
    templateRow->addWidget(new QLabel(QStringLiteral("Label Template:"), this), 0, 0, 1, 3);
    cboTemplate = new QComboBox(this);
    cboTemplate->setObjectName(QStringLiteral("cboTemplate"));
    cboTemplate->setEditable(true);
    // A new template name may be typed here; without this policy, pressing Enter would add the
    // text to the list as though such a template were stored.
    cboTemplate->setInsertPolicy(QComboBox::NoInsert);
    cboTemplate->setMinimumWidth(180);
    templateRow->addWidget(cboTemplate, 1, 0);
    cbtSave = new QPushButton(QStringLiteral("Save"), this);
    cbtDelete = new QPushButton(QStringLiteral("Delete"), this);
    templateRow->addWidget(cbtSave, 1, 1);
    templateRow->addWidget(cbtDelete, 1, 2);
    left->addLayout(templateRow);

    Frame1 = new QGroupBox(QStringLiteral("Printed Fields:"), this);
    auto *f1 = new QGridLayout(Frame1);
    cboField = new QComboBox(Frame1);
    cboField->addItems(Labels::DesignerFields());
    cboField->setCurrentIndex(-1);
    cbtAdd = new QPushButton(QStringLiteral("Add"), Frame1);
    cbtRemove = new QPushButton(QStringLiteral("Remove"), Frame1);
    lstFields = new QListWidget(Frame1);
    lstFields->setMaximumHeight(110);
    f1->addWidget(cboField, 0, 0);
    f1->addWidget(cbtAdd, 0, 1);
    f1->addWidget(lstFields, 1, 0);
    f1->addWidget(cbtRemove, 1, 1, Qt::AlignTop);
    left->addWidget(Frame1);

    Frame2 = new QGroupBox(QStringLiteral("Dimensions in millimeters:"), this);
    auto *f2 = new QGridLayout(Frame2);
    // The edit is taken by reference to the member pointer, so each call also sets that member.
    // The caption goes in the given column and the edit in the next one.
    const auto box = [&](QLineEdit *&edit, const char *caption, int row, int col, bool readOnly) {
        f2->addWidget(new QLabel(QString::fromLatin1(caption), Frame2), row, col);
        edit = new QLineEdit(Frame2);
        edit->setReadOnly(readOnly);
        edit->setMaximumWidth(60);
        f2->addWidget(edit, row, col + 1);
    };
    box(txtLeftBorder, "Left Offset:", 0, 0, false);
    box(txtTopBorder, "Top Offset:", 1, 0, false);
    // Width and height are read-only because they follow from the chosen size; ShowLabelSize fills
    // them.
    box(txtLabelW, "Width:", 0, 2, true);
    box(txtLabelH, "Height:", 1, 2, true);
    box(txtAcross, "No. Across:", 2, 0, false);
    box(txtDown, "No. Down:", 2, 2, false);
    // The limit also cuts text set by code, so a longer offset put in by LoadSheetLayout keeps
    // only its first five characters.
    txtLeftBorder->setMaxLength(5);
    txtTopBorder->setMaxLength(5);
    txtLeftBorder->setText(QStringLiteral("0"));
    txtTopBorder->setText(QStringLiteral("0"));
    left->addWidget(Frame2);
    left->addStretch();

    auto *right = new QVBoxLayout();
    columns->addLayout(right);
    right->addWidget(new QLabel(QStringLiteral("Label Size:"), this));
    cboLabelSize = new QComboBox(this);
    // Items are added in the order of Labels::Sizes(), so the combo's index is also the index into
    // that list and into fraLabel. Sorting or filtering the combo would break all three.
    for (const Labels::LabelSize &s : Labels::Sizes()) cboLabelSize->addItem(s.text);
    // Adding the first item selects it, so the selection is cleared again. The signal is connected
    // further down, so none of this runs cboLabelSize_Click.
    cboLabelSize->setCurrentIndex(-1);
    right->addWidget(cboLabelSize);

    fraContainer = new QFrame(this);
    fraContainer->setObjectName(QStringLiteral("fraContainer"));
    fraContainer->setFixedSize(Px(3615), Px(2895));
    fraContainer->setAutoFillBackground(true);
    right->addWidget(fraContainer);
    // Each frame is sized from the entry of the same index, so Labels::Sizes() must hold at least
    // three entries.
    for (int i = 0; i < 3; ++i) {
        const Labels::LabelSize &s = Labels::Sizes().at(i);
        fraLabel[i] = new QFrame(fraContainer);
        fraLabel[i]->setObjectName(QStringLiteral("fraLabel(%1)").arg(i));
        fraLabel[i]->setGeometry(0, 0, Px(s.width), Px(s.height));
        auto *shape = new LabelShape(fraLabel[i]);
        shape->setObjectName(QStringLiteral("labelShp(%1)").arg(i));
        shape->setGeometry(0, 0, Px(s.width), Px(s.height));
        fraLabel[i]->hide();
    }
    // The boxes are children of the container, not of a label frame, so they keep their place and
    // stay shown when another size swaps the frame beneath them.
    for (int i = 0; i < kBoxes; ++i) {
        txtText[i] = new QLineEdit(fraContainer);
        txtText[i]->setObjectName(QStringLiteral("txtText(%1)").arg(i));
        txtText[i]->setReadOnly(true);
        m_width[i] = 975;
        txtText[i]->resize(Px(975), Px(285));
        txtText[i]->installEventFilter(this);
        placeBox(i, kStartPlaces[i]);
        txtText[i]->hide();
    }

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    cbtTestPrint = new QPushButton(QStringLiteral("Print"), this);
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(cbtTestPrint);
    buttons->addWidget(cbtClose);
    right->addLayout(buttons);

    // currentIndexChanged also fires when code sets the index, which cboTemplate_Click relies on.
    // The template combo uses activated, which only a user's choice fires, so refilling it in
    // InitForm loads no template.
    connect(cboLabelSize, &QComboBox::currentIndexChanged, this, [this](int) { cboLabelSize_Click(); });
    connect(cboTemplate, &QComboBox::activated, this, [this](int) { cboTemplate_Click(); });
    connect(cbtAdd, &QPushButton::clicked, this, &frmLabelDesigner::cbtAdd_Click);
    connect(cbtRemove, &QPushButton::clicked, this, &frmLabelDesigner::cbtRemove_Click);
    connect(cbtSave, &QPushButton::clicked, this, &frmLabelDesigner::cbtSave_Click);
    connect(cbtDelete, &QPushButton::clicked, this, &frmLabelDesigner::cbtDelete_Click);
    connect(cbtTestPrint, &QPushButton::clicked, this, &frmLabelDesigner::cbtTestPrint_Click);
    connect(cbtClose, &QPushButton::clicked, this, &QDialog::close);

    InitForm();
    // Taken last, when the layouts and the template list are filled, so that the fixed size fits
    // the contents.
    setFixedSize(sizeHint());
}

frmLabelDesigner *frmLabelDesigner::Find() { return Forms::Find<frmLabelDesigner>(kName); }

namespace {
// Replaces any designer already open, so at most one is registered. The old one is deleted at once
// because closing may only schedule its deletion, and Find could still return it; deleting it also
// drops any deletion still pending.
frmLabelDesigner *Fresh()
{
    if (frmLabelDesigner *old = frmLabelDesigner::Find()) {
        old->close();
        delete old;
    }
    auto *form = new frmLabelDesigner();
    Forms::Register(form);
    return form;
}
} // namespace

// Blocks until the dialog closes; exec then deletes the form, as it has the delete-on-close
// attribute.
void frmLabelDesigner::OpenOrdinary() { Fresh()->exec(); }

// Shows the form without blocking and returns it while it is open. The unit's values replace the
// field names as text when cbtAdd_Click adds a matching field. The pointer is good only until the
// user closes the window.
frmLabelDesigner *frmLabelDesigner::OpenForUnit(const UnitValues &unit)
{
    frmLabelDesigner *form = Fresh();
    form->singleItem = true;
    form->manuStr = unit.manufacturer;
    form->modelStr = unit.model;
    form->specStr = unit.specification;
    form->stockCodeStr = unit.stockCode;
    form->setModal(false);
    form->show();
    return form;
}

// Refills the template list and puts back whatever name was in the edit, since clearing the combo
// loses it. The names are read before the clear, so a failed read leaves the old list standing.
void frmLabelDesigner::InitForm()
{
    Guarded(kName, QStringLiteral("InitForm"), [this] {
        const QString typed = cboTemplate->currentText();
        const QStringList names = Labels::TemplateNames();
        cboTemplate->clear();
        cboTemplate->addItems(names);
        cboTemplate->setCurrentIndex(-1);
        if (!typed.isEmpty()) cboTemplate->setEditText(typed);
    });
}

void frmLabelDesigner::HideFields()
{
    for (QLineEdit *b : txtText) b->hide();
}

// Asks isHidden rather than isVisible, because a child of a window not yet on screen is never
// visible even when it has been shown. Returns -1 while no size is chosen.
int frmLabelDesigner::shownLabel() const
{
    for (int i = 0; i < 3; ++i)
        if (!fraLabel[i]->isHidden()) return i;
    return -1;
}

void frmLabelDesigner::ShowLabelSize()
{
    const int i = shownLabel();
    if (i < 0) return;
    txtLabelW->setText(Labels::TwipsToMmText(Labels::Sizes().at(i).width));
    txtLabelH->setText(Labels::TwipsToMmText(Labels::Sizes().at(i).height));
}

void frmLabelDesigner::SetDefaultLayout()
{
    const int i = shownLabel();
    if (i < 0) return;
    txtAcross->setText(QString::number(Labels::Sizes().at(i).across));
    txtDown->setText(QString::number(Labels::Sizes().at(i).down));
}

// Offsets fall back to 0 when the size has no stored row, whereas the counts keep what they show.
// It throws on a stored offset that is not whole twips, so callers run it inside Guarded.
void frmLabelDesigner::LoadSheetLayout()
{
    txtLeftBorder->setText(QStringLiteral("0"));
    txtTopBorder->setText(QStringLiteral("0"));
    const int i = cboLabelSize->currentIndex();
    if (i < 0) return;
    const QMap<QString, QString> rows = Labels::ReadSheetLayout(Labels::Sizes().at(i).text);
    const auto mm = [&](const char *name, QLineEdit *box) {
        const auto it = rows.constFind(QString::fromLatin1(name));
        if (it == rows.constEnd()) return;
        const auto twips = Labels::WholeTwips(it.value());
        if (!twips) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
        box->setText(Labels::TwipsToMmText(double(*twips)));
    };
    mm("BorderX", txtLeftBorder);
    mm("BorderY", txtTopBorder);
    if (rows.contains(QStringLiteral("Across"))) txtAcross->setText(rows.value(QStringLiteral("Across")));
    if (rows.contains(QStringLiteral("Down"))) txtDown->setText(rows.value(QStringLiteral("Down")));
}

void frmLabelDesigner::cboLabelSize_Click()
{
    const OstrevanBas::HourGlass wait;
    Guarded(kName, QStringLiteral("cboLabelSize"), [this] {
        // All frames are hidden before one is shown, because shownLabel returns the first frame
        // that is not hidden and the two calls at the end depend on it.
        for (QFrame *f : fraLabel) f->hide();
        LoadSheetLayout();
        const int i = cboLabelSize->currentIndex();
        if (i >= 0) fraLabel[i]->show();
        fraContainer->update();
        for (QLineEdit *b : txtText) b->raise();
        ShowLabelSize();
        SetDefaultLayout();
    });
}

double frmLabelDesigner::boxWidth(int index) const { return m_width[index]; }

// Keeps the exact twips beside the widget's rounded pixel position. Saving and printing use
// m_place, so a template loaded and saved without dragging keeps its coordinates; reading the
// widget's position instead would shift them.
void frmLabelDesigner::placeBox(int index, const QPointF &twips)
{
    m_place[index] = twips;
    txtText[index]->move(Px(twips.x()), Px(twips.y()));
}

// The field name is kept apart from the text, because the text may be a unit's value or something
// the user typed.
QString frmLabelDesigner::boxField(int index) const { return txtText[index]->property("field").toString(); }

// Hidden boxes are skipped because they still carry the field name of their last use.
int frmLabelDesigner::boxOf(const QString &field) const
{
    for (int i = 0; i < kBoxes; ++i)
        if (!txtText[i]->isHidden() && boxField(i) == field) return i;
    return -1;
}

// Fills and shows a box but leaves its position to the caller. The width becomes nine tenths of
// the label's, so a label 3000 twips wide gives a box of 2700. It throws when no size is chosen.
void frmLabelDesigner::showBox(int index, const QString &text, const QString &field)
{
    const int size = cboLabelSize->currentIndex();
    if (size < 0) throw AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    QLineEdit *b = txtText[index];
    b->setText(text);
    // Brings the start of a text longer than the box into view.
    b->setCursorPosition(0);
    b->setProperty("field", field);
    b->setReadOnly(true);
    m_width[index] = 0.9 * Labels::Sizes().at(size).width;
    b->resize(Px(m_width[index]), b->height());
    b->show();
    b->raise();
}

void frmLabelDesigner::cboTemplate_Click()
{
    Guarded(kName, QStringLiteral("cboTemplate"), [this] {
        const auto stored = Labels::ReadTemplate(cboTemplate->currentText());
        if (!stored) return;
        const int size = Labels::SizeIndex(stored->sizeText);
        if (size >= 0) {
            // Setting the index a combo already has emits no signal, so the handler is called
            // directly; otherwise the offsets and counts on screen would stay as the user left
            // them.
            if (cboLabelSize->currentIndex() == size) cboLabelSize_Click();
            else cboLabelSize->setCurrentIndex(size);
        }
        // A template without fields changes the size at most; the boxes and the list stay as they
        // were.
        if (stored->fields.isEmpty()) return;
        HideFields();
        lstFields->clear();
        // Box k takes field k, and fields beyond the number of boxes are not loaded.
        for (int k = 0; k < stored->fields.size() && k < kBoxes; ++k) {
            const Labels::StoredField &f = stored->fields.at(k);
            lstFields->addItem(f.name);
            // A missing coordinate counts as 0, while one that is present but not whole twips is
            // an error.
            const auto x = f.x ? Labels::WholeTwips(*f.x) : std::optional<qint64>(0);
            const auto y = f.y ? Labels::WholeTwips(*f.y) : std::optional<qint64>(0);
            if (!x || !y) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
            placeBox(k, QPointF(double(*x), double(*y)));
            showBox(k, f.name, f.name);
        }
        // Read a second time because the size handler ends with SetDefaultLayout, which replaces
        // the stored counts with the size's own.
        LoadSheetLayout();
    });
}

void frmLabelDesigner::cbtAdd_Click()
{
    // This handler runs outside Guarded, so the missing size that showBox would throw on is turned
    // away here.
    if (cboLabelSize->currentIndex() < 0 || cboField->currentIndex() < 0) return;
    const QString field = cboField->currentText();
    // A field may appear once only, since boxOf finds a box by its field name and would return the
    // first of two.
    if (!lstFields->findItems(field, Qt::MatchExactly).isEmpty()) return;
    // Takes the first hidden box; when every box is in use, nothing is added.
    for (int i = 0; i < kBoxes; ++i) {
        if (!txtText[i]->isHidden()) continue;
        QString text = field;
        if (singleItem) {
            if (field == QLatin1String("Manufacturer")) text = manuStr;
            else if (field == QLatin1String("Model Name")) text = modelStr;
            else if (field == QLatin1String("Specification")) text = specStr;
            else if (field == QLatin1String("Stock Code")) text = stockCodeStr;
        }
        showBox(i, text, field);
        lstFields->addItem(field);
        return;
    }
}

void frmLabelDesigner::cbtRemove_Click()
{
    QListWidgetItem *item = lstFields->currentItem();
    if (!item || !item->isSelected()) return;
    const int box = boxOf(item->text());
    if (box >= 0) txtText[box]->hide();
    // takeItem hands ownership to the caller, so the item must be deleted here. Its text has
    // already been used to find the box.
    delete lstFields->takeItem(lstFields->row(item));
}

// Both points are in twips: grab from the box's corner, drop from the area's. A box grabbed at
// (150, 60) and dropped at (1500, 900) lands at (1350, 840). Only the pointer must be inside the
// area; a drop outside leaves the box where it was.
void frmLabelDesigner::dragBox(int index, const QPointF &grab, const QPointF &drop)
{
    const QRectF area(0, 0, fraContainer->width() * kTwipsPerPixel, fraContainer->height() * kTwipsPerPixel);
    if (!area.contains(drop)) return;
    placeBox(index, drop - grab);
}

// A read-only box can be dragged and an editable one edited: double-click switches to editing,
// Enter switches back. The box does not follow the mouse but jumps on release. Events swallowed
// here never reach the line edit.
bool frmLabelDesigner::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < kBoxes; ++i) {
        QLineEdit *b = txtText[i];
        if (watched != b) continue;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (b->isReadOnly()) {
                m_grab = static_cast<QMouseEvent *>(event)->position() * kTwipsPerPixel;
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (b->isReadOnly()) {
                // The event's own position is relative to the box, so the drop is mapped through
                // global coordinates into the area.
                const QPointF inArea = fraContainer->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition());
                dragBox(i, m_grab, inArea * kTwipsPerPixel);
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (b->text() != QLatin1String("Barcode")) b->setReadOnly(false);
            return true;
        case QEvent::KeyPress:
            if (auto *k = static_cast<QKeyEvent *>(event); k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                b->setReadOnly(true);
                // Passed on, Enter would reach the dialog and press its default button.
                return true;
            }
            break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLabelDesigner::cbtSave_Click()
{
    const int size = cboLabelSize->currentIndex();
    if (size < 0 || lstFields->count() == 0) return;
    if (cboTemplate->currentText().isEmpty()) {
        // Cancelling the prompt becomes an empty answer, which ends the save.
        const QString answer = Seams::InputBox(QStringLiteral("Please enter a name for this template:"),
                                               QStringLiteral("Template Name"))
                                   .value_or(QString());
        const auto n = Labels::ReadNumber(answer);
        // An answer that reads as the number 0 or -1 is treated like a cancelled prompt. A name
        // typed straight into the combo does not pass this test.
        if (answer.isEmpty() || (n && (*n == 0 || *n == -1))) return;
        cboTemplate->setEditText(answer);
    }
    Labels::Design d;
    d.name = cboTemplate->currentText();
    d.sizeText = Labels::Sizes().at(size).text;
    for (int r = 0; r < lstFields->count(); ++r) {
        const QString field = lstFields->item(r)->text();
        const int box = boxOf(field);
        // A listed field with no visible box is stored at (0, 0).
        const QPointF at = box >= 0 ? m_place[box] : QPointF();
        d.fields.append({field, RoundHalfEven(at.x()), RoundHalfEven(at.y())});
    }
    d.leftOffset = txtLeftBorder->text();
    d.topOffset = txtTopBorder->text();
    d.width = txtLabelW->text();
    d.height = txtLabelH->text();
    d.across = txtAcross->text();
    d.down = txtDown->text();
    const QString refusal = Labels::DesignRefusal(d);
    if (!refusal.isEmpty()) {
        Seams::MsgBox(refusal, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Label Designer"));
        return;
    }
    const OstrevanBas::HourGlass wait;
    // The list is refilled only after a successful save, and InitForm keeps the name in the edit.
    if (Guarded(kName, QStringLiteral("cbtSave"), [&] { Labels::SaveTemplate(d); })) InitForm();
}

void frmLabelDesigner::cbtDelete_Click()
{
    const QString name = cboTemplate->currentText();
    // Case is ignored, so a name typed in other capitals still counts as stored; an unknown name
    // ends here without a question.
    if (name.isEmpty() || !Labels::TemplateNames().contains(name, Qt::CaseInsensitive)) return;
    if (Seams::MsgBox(QStringLiteral("Delete the label template \"%1\"?").arg(name), Seams::Icon::Question,
                      Seams::Buttons::YesNo, QStringLiteral("Label Designer")) != Seams::Answer::Yes)
        return;
    if (Guarded(kName, QStringLiteral("cbtDelete"), [&] { Labels::DeleteTemplate(name); })) {
        // Blanked first, because InitForm would otherwise put the deleted name back.
        cboTemplate->setEditText(QString());
        InitForm();
    }
}

void frmLabelDesigner::cbtTestPrint_Click()
{
    // Only some name is required; the sheet is built from what is on screen, saved or not.
    if (cboTemplate->currentText().isEmpty()) return;
    // Everything the sheet needs is checked before any number is issued.
    const auto across = Labels::WholeCount(txtAcross->text());
    const auto down = Labels::WholeCount(txtDown->text());
    if (!across || !down) {
        Seams::MsgBox(QStringLiteral("No. Across and No. Down must be whole numbers above 0."), Seams::Icon::Exclamation,
                      Seams::Buttons::OK, QStringLiteral("Label Designer"));
        return;
    }
    Labels::SheetGeometry g;
    // A blank offset counts as 0, but text that is not a number is refused below.
    const auto left = Labels::MmToWholeTwips(txtLeftBorder->text().trimmed().isEmpty() ? QStringLiteral("0")
                                                                                       : txtLeftBorder->text());
    const auto top = Labels::MmToWholeTwips(txtTopBorder->text().trimmed().isEmpty() ? QStringLiteral("0")
                                                                                     : txtTopBorder->text());
    const auto width = Labels::MmToWholeTwips(txtLabelW->text());
    const auto height = Labels::MmToWholeTwips(txtLabelH->text());
    if (cboLabelSize->currentIndex() < 0 || !left || !top || !width || !height) {
        Seams::MsgBox(cboLabelSize->currentIndex() < 0 ? QStringLiteral("Please choose a label size.")
                                                       : QStringLiteral("The offsets must be numbers of millimetres."),
                      Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Label Designer"));
        return;
    }
    // One sheet at most: every number issued is printed, and the issuing stays short.
    const QString tooMany = Labels::SheetCountRefusal(Labels::Sizes().at(cboLabelSize->currentIndex()), *across, *down);
    if (!tooMany.isEmpty()) {
        Seams::MsgBox(tooMany, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Label Designer"));
        return;
    }
    // One number per label: 3 across and 8 down ask for 24.
    const int count = *across * *down;
    g.left = *left, g.top = *top, g.width = *width, g.height = *height, g.across = *across, g.down = *down;
    QList<Labels::SheetField> fields;
    for (int r = 0; r < lstFields->count(); ++r) {
        const int box = boxOf(lstFields->item(r)->text());
        // Fields without a visible box are left out. The others keep the order of the list and
        // print the box's current text, including anything typed over it.
        if (box < 0) continue;
        fields.append({boxField(box), RoundHalfEven(m_place[box].x()), RoundHalfEven(m_place[box].y()),
                       txtText[box]->text()});
    }

    // The sheet is laid out with the numbers before they are committed: a symbol too
    // long for its label is refused with nothing issued.
    QList<Labels::PlacedText> placed;
    QString tooLong;
    {
        // The inner block ends this before any message box below is shown.
        const OstrevanBas::HourGlass wait;
        const QString tag = Labels::MakeTag(Labels::DrawForTag(), Seams::Now().time());
        // Runs inside the issuing call. It hands the numbers out in order, throws if the layout
        // asks for more than it was given, and returns false when a symbol does not fit. The
        // result stays in placed and tooLong for the code after the call.
        const auto layOut = [&](const QList<Labels::IssuedBarcode> &numbers) {
            int next = 0;
            placed = Labels::LaySheet(g, fields, false, [&] {
                if (next >= numbers.size()) throw AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
                return numbers.at(next++).number;
            });
            tooLong = Labels::SymbolsThatDoNotFit(placed, Reports::ProgramPrinterDot());
            return tooLong.isEmpty();
        };
        // False here means an error was caught. A symbol that does not fit is no error, so that
        // case is told apart by tooLong below.
        if (!Guarded(kName, QStringLiteral("cbtTestPrint"),
                     [&] { Labels::IssueBarcodeNumbers(count, tag, Seams::Today(), Db::ControlCN(), layOut); }))
            return;
    }
    if (!tooLong.isEmpty()) {
        Seams::MsgBox(tooLong, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Label Designer"));
        return;
    }
    // The numbers are committed before the printer is asked for.
    if (!Reports::ChooseProgramPrinter(false, QStringLiteral("Labels"))) return;
    const OstrevanBas::HourGlass wait;
    Guarded(QStringLiteral("PrintBas"), QStringLiteral("PrintLargeSheetLabels"), [&] {
        Reports::DrawnPage page(QStringLiteral("Labels"));
        // The printer chosen may print coarser dots than the one the sheet was measured on.
        tooLong = Labels::SymbolsThatDoNotFit(placed, page.dot());
        if (!tooLong.isEmpty()) return;
        Labels::DrawLabels(page, placed);
        page.endDoc();
    });
    if (!tooLong.isEmpty())
        Seams::MsgBox(tooLong, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Label Designer"));
}
