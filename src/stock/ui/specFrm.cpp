/*
 * Builds a modal dialog with one label and one editable box per attribute of a category, and turns
 * the values into a specification text for the owner window. Open loads it and calls
 * GenerateControls; typing in a box and leaving it adjust its text through the cboValue slots;
 * Done composes the text, stores the new values and hides the dialog. Done only hides while Cancel
 * unloads, so an Open after Done shows the same rows and texts again.
 */
#include "stock/ui/specFrm.h"

#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/WindowEntries.h"
#include "stock/SpecBuilder.h"
#include "core/ui/StockUiHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>

using OstrevanBas::TwipsPerPixel;

namespace {

const QString FormName = QStringLiteral("specFrm");

using OstrevanBas::px;

// The frame's rows start below its caption; the scrolling part begins there.
constexpr int RowsOffsetTwips = 150;

// The owner's box may be any of three text widgets, tried in turn. A null owner, or one without a
// child named "specTxt", is left alone, since qobject_cast of null gives null.
void setOwnerSpec(QWidget *owner, const QString &text)
{
    if (!owner) return;
    QWidget *box = owner->findChild<QWidget *>(QStringLiteral("specTxt"));
    if (auto *p = qobject_cast<QPlainTextEdit *>(box)) p->setPlainText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(box)) e->setText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(box)) t->setPlainText(text);
}

} // namespace

std::function<void(specFrm *)> specFrm::ShowModal = [](specFrm *w) { w->exec(); };

specFrm::specFrm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Specification"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    StockUi::UseWindowFont(this);
    setFixedSize(px(4335), px(6645));

    fraCategory = StockUi::Named<QGroupBox>(this, "fraCategory");
    fraCategory->setStyleSheet(QStringLiteral("QGroupBox { color: darkblue; }"));
    // The height matches the rule in GenerateControls, where the frame is 1260 twips shorter than
    // the window (1575 - 315). GenerateControls sets the final height.
    fraCategory->setGeometry(px(120), px(120), px(4095), px(6645 - 1575 + 315));
    m_scroll = new QScrollArea(fraCategory);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new QWidget;
    m_scroll->setWidget(m_rows);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rows->setAutoFillBackground(false);

    cbtDone = StockUi::Named<QPushButton>(this, "cbtDone");
    cbtDone->setText(QStringLiteral("Done"));
    cancelCbt = StockUi::Named<QPushButton>(this, "cancelCbt");
    cancelCbt->setText(QStringLiteral("Cancel"));
    // QDialog would otherwise let Return in a value box press an auto-default button and end the
    // dialog in the middle of the entry.
    cbtDone->setAutoDefault(false);
    cancelCbt->setAutoDefault(false);
    connect(cbtDone, &QPushButton::clicked, this, &specFrm::cbtDone_Click);
    connect(cancelCbt, &QPushButton::clicked, this, &specFrm::cancelCbt_Click);
    placeButtons();

    // Loading: the known values afresh.
    OstrevanBas::HourGlass wait;
    OstrevanBas::GetCategoryAttributes();
}

specFrm *specFrm::Loaded() { return Forms::Find<specFrm>(FormName); }

void specFrm::UnloadBuilder()
{
    if (specFrm *w = Loaded()) w->cancelCbt_Click();
}

void specFrm::Open(QWidget *owner, const QString &category)
{
    // A loaded builder keeps its first owner and category; the arguments of this call are not
    // used.
    if (specFrm *w = Loaded()) {
        ShowModal(w);
        return;
    }
    specFrm *w = nullptr;
    {
        // Lives only in this block, so the wait cursor does not last through the modal dialog.
        OstrevanBas::HourGlass wait;
        w = Forms::Load<specFrm>(FormName);
        try {
            w->ownerFrm = owner;
            w->fraCategory->setTitle(category);
            w->GenerateControls();
        } catch (...) {
            // A builder whose rows failed must not stay loaded, or the next Open would show it
            // again half built. The error still goes on to the caller.
            w->cancelCbt_Click();
            throw;
        }
    }
    ShowModal(w);
}

bool StockUi::SpecBuilderLoaded() { return specFrm::Loaded(); }
void StockUi::OpenSpecBuilder(QWidget *owner, const QString &category) { specFrm::Open(owner, category); }
void StockUi::UnloadSpecBuilder() { specFrm::UnloadBuilder(); }

void specFrm::GenerateControls()
{
    const QString category = fraCategory->title().trimmed();
    // qDeleteAll frees the widgets but leaves their pointers in the lists, hence the clear calls
    // that follow.
    qDeleteAll(lblAttribute);
    qDeleteAll(cboValue);
    lblAttribute.clear();
    cboValue.clear();
    // Without attributes the dialog keeps its current size and has no rows.
    if (OstrevanBas::StockAttributeList.isEmpty()) return;

    const QStringList attributes = SpecBuilder::AttributesOf(category);
    const int n = int(attributes.size());
    // Each row takes 315 twips. Ten rows give a window of 4725 and a frame of 3465.
    const int heightTwips = n * 315 + 1575;
    const int frameTwips = n * 315 + 315;

    // A window taller than the screen keeps its rows in a scrolling frame.
    int heightPx = px(heightTwips);
    if (QScreen *s = screen()) heightPx = qMin(heightPx, s->availableGeometry().height() - 40);
    // The frame loses exactly the pixels the window lost. If the rows need 1000 and the screen
    // offers 800, the window gets 760 and the frame is 240 shorter, while m_rows keeps its full
    // height and scrolls.
    const int framePx = px(frameTwips) - (px(heightTwips) - heightPx);
    setFixedSize(px(4335), heightPx);
    fraCategory->setFixedHeight(framePx);
    m_scroll->setGeometry(0, px(RowsOffsetTwips), px(4095), framePx - px(RowsOffsetTwips));
    m_rows->setFixedSize(px(4095) - 20, px(frameTwips - RowsOffsetTwips));

    const QHash<QString, QStringList> known = SpecBuilder::KnownValues(category);
    // The rows are built out of sight and shown together.
    m_rows->hide();
    setUpdatesEnabled(false);
    QPalette workspace = palette();
    workspace.setColor(QPalette::Window, QColor(171, 171, 171));
    for (int i = 1; i <= n; ++i) {
        // Position within m_rows, which itself starts RowsOffsetTwips down the frame: row 1 is at
        // 50, row 2 at 365.
        const int top = i * 315 - 115 - RowsOffsetTwips;
        auto *label = new QLabel(attributes.at(i - 1), m_rows);
        label->setObjectName(QStringLiteral("lblAttribute"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAutoFillBackground(true);
        label->setPalette(workspace);
        label->setGeometry(px(120), px(top), px(1575), px(255));
        auto *box = new QComboBox(m_rows);
        box->setObjectName(QStringLiteral("cboValue"));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr); // the list offers the known values; typing is not completed
        box->setGeometry(px(120 + 1575), px(top), px(2295), px(255) + 4);
        box->addItems(known.value(label->text()));
        box->model()->sort(0);
        // Adding items to an empty combo box selects the first one, so the selection is removed to
        // let the row start blank.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        box->installEventFilter(this);
        if (QLineEdit *e = box->lineEdit()) {
            e->installEventFilter(this);
            // textEdited comes from the user's typing and not from setEditText, so the
            // upper-casing in cboValue_KeyUp does not call itself again. Rows are counted from 1.
            connect(e, &QLineEdit::textEdited, this, [this, i] { cboValue_KeyUp(i); });
        }
        lblAttribute.append(label);
        cboValue.append(box);
    }
    m_rows->show();
    setUpdatesEnabled(true);
    placeButtons();
}

bool specFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Focus can be reported for the combo box or for its inner line edit, so both are matched. The
    // event is only observed and goes on to the base class.
    if (event->type() == QEvent::FocusOut) {
        for (int i = 0; i < cboValue.size(); ++i) {
            QComboBox *box = cboValue.at(i);
            if (watched == box || watched == box->lineEdit()) {
                if (!box->hasFocus()) cboValue_LostFocus(i + 1);
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void specFrm::cboValue_KeyUp(int row)
{
    // value() gives null for a row outside the list, so a wrong number is ignored.
    QComboBox *box = cboValue.value(row - 1);
    if (!box) return;
    const QString upper = box->currentText().toUpper();
    if (upper != box->currentText()) box->setEditText(upper);
    // The cursor is put after the last character whether or not the text was changed.
    if (QLineEdit *e = box->lineEdit()) e->setCursorPosition(int(e->text().size()));
}

void specFrm::cboValue_LostFocus(int row)
{
    QComboBox *box = cboValue.value(row - 1);
    if (!box) return;
    const QString text = SpecBuilder::LeftValueText(box->currentText(), lblAttribute.at(row - 1)->text());
    if (text != box->currentText()) box->setEditText(text);
}

void specFrm::cbtDone_Click()
{
    Guarded(FormName, QStringLiteral("cbtDone"), [&] {
        // The box being left is substituted before the values are read.
        for (int i = 0; i < cboValue.size(); ++i)
            if (cboValue.at(i)->hasFocus()) cboValue_LostFocus(i + 1);
        OstrevanBas::HourGlass wait;
        QStringList attributes, values;
        for (int i = 0; i < cboValue.size(); ++i) {
            attributes << lblAttribute.at(i)->text();
            values << cboValue.at(i)->currentText();
        }
        const SpecBuilder::Composed result = SpecBuilder::Compose(fraCategory->title(), attributes, values);
        // Stored before the owner is touched: if storing throws, the owner's text is unchanged and
        // the dialog stays open.
        SpecBuilder::StoreNewValues(result.newValues);
        // ownerFrm is a QPointer, so an owner destroyed in the meantime arrives as null and
        // nothing is written.
        setOwnerSpec(ownerFrm, result.text);
        // Hiding ends the modal loop but keeps the builder loaded.
        hide();
    });
}

void specFrm::cancelCbt_Click()
{
    // Set before unloading, because closing a visible QDialog calls reject(), which would
    // otherwise come back here.
    m_unloading = true;
    Forms::Unload(this);
}

// Escape and the close box arrive here and are treated as Cancel, so they unload the builder. Once
// unloading has begun, the base class finishes the job.
void specFrm::reject()
{
    if (m_unloading) {
        QDialog::reject();
        return;
    }
    cancelCbt_Click();
}

void specFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeButtons();
}

void specFrm::placeButtons()
{
    // Measured from the bottom edge, so the buttons follow each change of height. They start 195
    // twips below the frame: its lower edge is 1140 above the bottom (1575 - 315 - 120), theirs
    // begins at 945.
    const int top = height() - px(945);
    cbtDone->setGeometry(px(120), top, px(1095), px(375));
    cancelCbt->setGeometry(px(1320), top, px(1095), px(375));
}
