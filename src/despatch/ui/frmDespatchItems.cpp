/*
 * Gathers typed barcode characters into m_buffer, turns each Enter into a lookup against the
 * despatch's lines, and passes the matches to Despatch::MarkPicked on completion. Real keys arrive
 * through eventFilter and whole codes through Scan; both end in Form_KeyPress. The caller has to
 * fill lines and returnD before they are used, because matching reads the first and completion the
 * second. The list widget itself holds the accepted codes, so its order is the order of marking.
 */
#include "despatch/ui/frmDespatchItems.h"

#include "core/Handler.h"
#include "core/Seams.h"
#include "core/ui/Shell.h"
#include "despatch/ui/DespatchItemsFrm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString FormName = QStringLiteral("frmDespatchItems");
}

// Blocks in exec() until accept() or reject() ends the dialog.
std::function<void(frmDespatchItems *)> frmDespatchItems::ShowModal = [](frmDespatchItems *d) { d->exec(); };

frmDespatchItems::frmDespatchItems(DespatchItemsFrm *owner) : QDialog(owner), m_owner(owner)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Despatch Items"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lstDespatchItems = new QListWidget(this);
    lstDespatchItems->setObjectName(QStringLiteral("lstDespatchItems"));
    cbtComplete = new QPushButton(QStringLiteral("Complete"), this);
    cbtComplete->setObjectName(QStringLiteral("cbtComplete"));
    cbtCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cbtCancel->setObjectName(QStringLiteral("cbtCancel"));
    // A scanner ends every code with Enter: no button may take it as a click.
    for (QPushButton *b : {cbtComplete, cbtCancel}) {
        // A push button inside a QDialog starts out auto-default, so clearing the default flag
        // alone would still let Enter press a focused button.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cbtComplete);
    buttons->addWidget(cbtCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lstDespatchItems, 1);
    lay->addLayout(buttons);
    // At least 320 by 260, each side judged separately: a hint of 280 by 300 gives 320 by 300.
    setFixedSize(sizeHint().expandedTo(QSize(320, 260)));
    // The dialog sees every key before its controls do.
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(lstDespatchItems),
                       static_cast<QWidget *>(cbtComplete), static_cast<QWidget *>(cbtCancel)})
        w->installEventFilter(this);
    lstDespatchItems->setFocus();
    connect(cbtComplete, &QPushButton::clicked, this, &frmDespatchItems::cbtComplete_Click);
    connect(cbtCancel, &QPushButton::clicked, this, &frmDespatchItems::cbtCancel_Click);
}

// Returning true stops the key here. Keys that yield no printable text, such as Tab, the arrows or
// Escape, go on to normal handling, so Escape still closes the dialog.
bool frmDespatchItems::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Form_KeyPress(QChar(13));
            return true; // Enter ends a code; it must not reach a button or close the dialog
        }
        // Taken here, so that a control ignoring the key cannot pass it on to the dialog
        // to be counted twice.
        bool typed = false;
        // The text can be empty, as for Shift alone, or hold a control character that isPrint()
        // turns away.
        for (QChar c : k->text())
            if (c.isPrint()) {
                Form_KeyPress(c);
                typed = true;
            }
        if (typed) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The keys 5, 0, 1 build "501" and Enter then looks that up. The lookup's result is listed, not
// the raw buffer.
void frmDespatchItems::Form_KeyPress(QChar key)
{
    Guarded(FormName, QStringLiteral("Form_KeyPress"), [&] {
        if (key != QChar(13)) {
            m_buffer += key;
        } else {
            const QString barcode = Despatch::MatchScan(lines, m_buffer);
            if (!barcode.isEmpty()) lstDespatchItems->addItem(barcode);
            // Cleared whether or not the code matched; otherwise the next scan would be appended
            // to the failed one.
            m_buffer.clear();
        }
        SetStatusText(m_buffer);
    });
}

void frmDespatchItems::Scan(const QString &code)
{
    for (QChar c : code) Form_KeyPress(c);
    Form_KeyPress(QChar(13));
}

// An empty list skips straight to the refresh and closes. Otherwise the right to work on the
// despatch is checked before the user is asked for counts.
void frmDespatchItems::cbtComplete_Click()
{
    Guarded(FormName, QStringLiteral("cbtComplete"), [&] {
        QStringList accepted;
        for (int i = 0; i < lstDespatchItems->count(); ++i) accepted << lstDespatchItems->item(i)->text();
        const qint64 despatchNo = m_owner->CurrentDespatchNo();
        const Despatch::Actor who = Despatch::SignedIn();
        if (!accepted.isEmpty()) {
            if (!Despatch::MayWorkOn(despatchNo, who)) {
                Seams::MsgBox(Despatch::NotHeldMessage(), Seams::Icon::Exclamation);
                return;
            }
            // The counts are asked first; the marking then runs in one transaction.
            int markUpTo = accepted.size();
            // The check's entry is used as the number of leading codes to keep: with five codes
            // and a wrong count at entry 3, mid(0, 3) marks indexes 0 to 2.
            QString wrong;
            if (!returnD) {
                for (const Despatch::QuantityCheck &c : Despatch::QuantityChecks(despatchNo, accepted)) {
                    // A cancelled box counts as an empty answer and is judged like a typed one.
                    const QString answer = Seams::InputBox(c.prompt).value_or(QString());
                    if (!Despatch::QuantityMatches(answer, c.quantity)) {
                        markUpTo = c.entry;
                        wrong = Despatch::WrongQuantityMessage(c, answer);
                        break;
                    }
                }
            }
            // Blank or non-numeric text becomes 0 here.
            const qint64 returnNo = m_owner->txtRetNum->text().trimmed().toLongLong();
            if (markUpTo > 0) {
                const Outcome out =
                    Despatch::MarkPicked(despatchNo, returnD, returnNo, accepted.mid(0, markUpTo), who);
                // A failed marking leaves the dialog open with its codes still listed.
                if (!out) {
                    Report(out);
                    return;
                }
            }
            if (!wrong.isEmpty()) {
                // The lines before the wrong count stay picked; the dialog stays open.
                Seams::MsgBox(wrong);
                return;
            }
        }
        m_owner->RefreshList();
        accept();
    });
}

void frmDespatchItems::cbtCancel_Click() { reject(); }
