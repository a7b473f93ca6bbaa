/*
 * Measures the widgets of a window as they are laid out now and returns one line of text for each
 * thing that does not fit; an empty list means that nothing was found. The public checks first
 * deliver posted events so that sizes are current, then walk the window's children by type and
 * compare the room a text needs with the room its widget gives it. The check of all pages repeats
 * the text check while it switches toolbar pages and tabs, so it leaves the window on the last
 * page it showed.
 */
#include "FitCheck.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <functional>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Removes every ampersand, because a mnemonic mark takes no width when the text is drawn.
QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

QString Where(QWidget *window, QWidget *w, const QString &text)
{
    return QStringLiteral("%1: %2 %3 \"%4\"")
        .arg(QString::fromLatin1(window->metaObject()->className()), QString::fromLatin1(w->metaObject()->className()),
             w->objectName(), text);
}

QString Need(int need, int has) { return QStringLiteral(" needs %1 px, has %2").arg(need).arg(has); }

// The width a push button's text takes against the room inside its frame (a push
// button's size hint has a style minimum that is no part of its text).
int PushButtonRoom(QPushButton *b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    // A style may keep extra frame space round default and auto-default buttons, which narrows the
    // contents, so both flags have to be passed on.
    if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
    if (b->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
}

// The width a tab asks for, through the tab bar's own (protected) rule.
struct TabHint : QTabBar {
    using QTabBar::tabSizeHint;
};
// The using-declaration makes the member's name accessible, yet the pointer is still one to a
// QTabBar member, so it can be called on a bar that is no TabHint. The call stays virtual and
// reaches a subclass's own rule.
int TabNeed(QTabBar *bar, int i) { return (bar->*(&TabHint::tabSizeHint))(i).width(); }

// The width a line edit gives its text: its contents less its text margins and the
// style's own margin on each side.
int LineEditRoom(QLineEdit *e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    // For example, contents 100 px wide with text margins of 3 on each side leave 100 - 3 - 3 - 4
    // = 90 px for the text.
    return r.width() - m.left() - m.right() - 2 * 2; // QLineEditPrivate::horizontalMargin
}

// Whether a layout places the widget (as opposed to a list raised over the others).
bool LaidOut(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    if (!parent || !parent->layout()) return false;
    // Layouts nest, so the search calls itself on each sub-layout; a std::function is used because
    // a plain lambda cannot name itself.
    std::function<bool(QLayout *)> holds = [&](QLayout *l) {
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem *item = l->itemAt(i);
            if (item->widget() == w) return true;
            if (item->layout() && holds(item->layout())) return true;
        }
        return false;
    };
    return holds(parent->layout());
}

} // namespace

QStringList UnfitTexts(QWidget *window)
{
    QStringList out;
    // Layout requests are posted events. Without delivering them here, the sizes below could date
    // from before the last change.
    QCoreApplication::sendPostedEvents();
    // isVisibleTo asks whether the widget would show if the window did, so the window itself need
    // not be on the screen.
    auto shown = [window](QWidget *w) { return w->isVisibleTo(window) && w->width() > 0; };
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!shown(b) || b->text().isEmpty()) continue;
        const QString text = Plain(b->text());
        if (auto *push = qobject_cast<QPushButton *>(b)) {
            // An icon adds its width and a 4 px gap: a text of 60 px beside a 16 px icon needs 80.
            const int need = push->fontMetrics().horizontalAdvance(text) + (push->icon().isNull() ? 0 : push->iconSize().width() + 4);
            const int room = PushButtonRoom(push);
            if (need > room) out << Where(window, b, text) + Need(need, room);
        } else if (b->sizeHint().width() > b->width()) {
            // Check boxes, radio buttons and tool buttons are judged by their size hint, which
            // takes in the indicator or frame as well as the text.
            out << Where(window, b, text) + Need(b->sizeHint().width(), b->width());
        }
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!shown(l) || l->text().isEmpty() || !l->pixmap().isNull()) continue;
        // A wrapped label answers a lack of width with more lines, so its height decides whether
        // the text is cut off.
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height()) out << Where(window, l, l->text()) + QStringLiteral(" needs %1 px high, has %2").arg(need).arg(l->height());
        } else if (l->sizeHint().width() > l->width()) {
            out << Where(window, l, l->text()) + Need(l->sizeHint().width(), l->width());
        }
    }
    for (QTabBar *bar : window->findChildren<QTabBar *>()) {
        if (!shown(bar)) continue;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect r = bar->tabRect(i);
            const int need = TabNeed(bar, i);
            // A tab fails when part of it lies outside the bar or when it is narrower than its
            // hint. The width reported is the part inside the bar: a 60 px tab starting at 80 in a
            // 100 px bar has 20.
            if (!bar->rect().contains(r) || r.width() < need)
                out << Where(window, bar, bar->tabText(i)) + Need(need, bar->rect().intersected(r).width());
        }
    }
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (!shown(bar)) continue;
        // This is the object name Qt gives a toolbar's extension button, which shows when the
        // actions do not all fit.
        auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        if (!more || !more->isVisibleTo(window)) continue;
        QStringList hidden;
        for (QAction *a : bar->actions()) {
            QWidget *w = bar->widgetForAction(a);
            // An action without a widget counts as hidden too, while separators and actions made
            // invisible on purpose do not.
            if (a->isVisible() && !a->isSeparator() && (!w || !w->isVisibleTo(window))) hidden << Plain(a->text());
        }
        out << Where(window, bar, hidden.join(QStringLiteral(", "))) + QStringLiteral(" hidden behind \u00bb");
    }
    return out;
}

QStringList UnfitTextsOnEveryPage(QWidget *window)
{
    QStringList out = UnfitTexts(window);
    auto add = [&out](const QStringList &more) {
        for (const QString &m : more)
            if (!out.contains(m)) out << m;
    };
    // A window's own toolbar of page buttons: one checkable button per page.
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        for (QAction *a : bar->actions()) {
            // Triggering an action that is not checkable would run a command instead of switching
            // the page.
            if (!a->isCheckable() || !a->isEnabled()) continue;
            a->trigger();
            add(UnfitTexts(window));
            // Looked up again after each trigger, since the page now shown decides which tab bars
            // are visible.
            for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
                if (!tabs->isVisibleTo(window)) continue;
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    add(UnfitTexts(window));
                }
            }
        }
    }
    // Covers windows that have no page buttons. Where there are some, this goes over the last page
    // again, and `add` drops the repeated lines.
    for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
        if (!tabs->isVisibleTo(window)) continue;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            add(UnfitTexts(window));
        }
    }
    return out;
}

QStringList UnfitGrids(QWidget *window)
{
    QStringList out;
    QCoreApplication::sendPostedEvents();
    for (QAbstractItemView *grid : window->findChildren<QAbstractItemView *>()) {
        // A header is itself an item view and a child of its grid, so it would otherwise be
        // measured as a grid.
        if (qobject_cast<QHeaderView *>(grid) || !grid->isVisibleTo(window) || grid->width() <= 0) continue;
        const QRect at(grid->mapTo(window, QPoint(0, 0)), grid->size());
        if (!window->rect().contains(at))
            out << Where(window, grid, QString()) +
                       QStringLiteral(" at %1,%2 %3x%4 outside its window %5x%6")
                           .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                           .arg(window->width()).arg(window->height());
        QHeaderView *header = nullptr;
        if (auto *table = qobject_cast<QTableView *>(grid)) header = table->horizontalHeader();
        else if (auto *tree = qobject_cast<QTreeView *>(grid)) header = tree->header();
        // Views that are neither table nor tree, such as plain lists, have no header and end here
        // after the position check.
        if (!header || !header->isVisibleTo(window)) continue;
        for (int c = 0; c < header->count(); ++c) {
            const int has = header->sectionSize(c);
            if (header->isSectionHidden(c) || has <= 0) continue;
            const int need = header->sectionSizeHint(c);
            if (need > has)
                out << Where(window, grid, grid->model()->headerData(c, Qt::Horizontal).toString()) + Need(need, has);
        }
    }
    return out;
}

QStringList UnfitBoxes(QWidget *window)
{
    QStringList out;
    QCoreApplication::sendPostedEvents();
    auto shown = [window](QWidget *w) { return w->isVisibleTo(window) && w->width() > 0; };
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        // In the other echo modes the characters drawn are not those of text(), so its width would
        // say nothing.
        if (!shown(e) || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
        const int need = e->fontMetrics().horizontalAdvance(e->text());
        const int room = LineEditRoom(e);
        // An editable combo box holds its line edit as a child; naming the combo makes the report
        // easier to trace.
        QWidget *named = qobject_cast<QComboBox *>(e->parentWidget()) ? e->parentWidget() : e;
        if (need > room) out << Where(window, named, e->text()) + Need(need, room);
    }
    auto lines = [&](QAbstractScrollArea *box, const QFontMetrics &fm, qreal margin) {
        if (!shown(box)) return;
        // The document margin counts at top and bottom: a line spacing of 15 with a margin of 4
        // needs 2 * 15 + 8 = 38 px.
        const int need = 2 * fm.lineSpacing() + int(2 * margin);
        if (box->viewport()->height() < need)
            out << Where(window, box, QString()) + QStringLiteral(" shows fewer than two lines: needs %1 px high, has %2")
                                                      .arg(need).arg(box->viewport()->height());
    };
    for (QPlainTextEdit *e : window->findChildren<QPlainTextEdit *>()) lines(e, e->fontMetrics(), e->document()->documentMargin());
    for (QTextEdit *e : window->findChildren<QTextEdit *>()) lines(e, e->fontMetrics(), e->document()->documentMargin());
    // A caption under a box or grid that its layout placed over it.
    const QList<QAbstractScrollArea *> areas = window->findChildren<QAbstractScrollArea *>();
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!shown(l) || l->text().isEmpty()) continue;
        const QRect at(l->mapTo(window, QPoint(0, 0)), l->size());
        for (QAbstractScrollArea *a : areas) {
            // A label inside a scroll area overlaps it by nature, and a list raised over the
            // others is meant to cover them, so neither is reported.
            if (!shown(a) || a->isAncestorOf(l) || !LaidOut(a)) continue;
            const QRect over(a->mapTo(window, QPoint(0, 0)), a->size());
            if (over.intersects(at))
                out << Where(window, l, l->text()) + QStringLiteral(" covered by %1 %2")
                                                         .arg(QString::fromLatin1(a->metaObject()->className()), a->objectName());
        }
    }
    return out;
}

QStringList BoxesNotShowingTheirStart(QWidget *window)
{
    QStringList out;
    QCoreApplication::sendPostedEvents();
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(window) || e->width() <= 0 || !e->isReadOnly() || e->echoMode() != QLineEdit::Normal) continue;
        const int need = e->fontMetrics().horizontalAdvance(e->text());
        const int room = LineEditRoom(e);
        // The box scrolls to keep its caret in sight: at the first character, the value's start shows.
        if (need > room && e->cursorPosition() != 0)
            out << Where(window, e, e->text()) + QStringLiteral(" does not show its first character (caret at %1)").arg(e->cursorPosition());
    }
    return out;
}
