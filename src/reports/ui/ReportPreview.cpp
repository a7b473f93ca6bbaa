/*
 * Draws a laid-out document one page at a time into a pixmap and lets the user leaf through it or
 * print it. Show closes an open preview of the same title, then builds the widget and hands it to
 * Forms as a child window. The buttons change the page through showPage, which keeps m_page within
 * the document and redraws, so buttons, caption and picture stay in step. Printing works from
 * m_doc, not from the drawn pixmap.
 */
#include "reports/ui/ReportPreview.h"

#include "core/Handler.h"
#include "core/ui/Forms.h"
#include "reports/ProgramPrinter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr double kTwipsPerPixel = 15.0;  // 96 pixels to the inch
}

ReportPreview::ReportPreview(Reports::Document document, QWidget *parent) : QWidget(parent), m_doc(std::move(document))
{
    // Read from m_doc, as the parameter has already been moved from.
    setWindowTitle(m_doc.title);
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout();
    cbtPrint = new QPushButton(QStringLiteral("Print"), this);
    cbtPrevious = new QPushButton(QStringLiteral("<"), this);
    cbtNext = new QPushButton(QStringLiteral(">"), this);
    lblPage = new QLabel(this);
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    bar->addWidget(cbtPrint);
    bar->addSpacing(12);
    bar->addWidget(cbtPrevious);
    bar->addWidget(lblPage);
    bar->addWidget(cbtNext);
    bar->addStretch();
    bar->addWidget(cbtClose);
    outer->addLayout(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel(m_scroll);
    m_scroll->setWidget(m_view);
    outer->addWidget(m_scroll, 1);

    connect(cbtPrint, &QPushButton::clicked, this, [this] { print(); });
    connect(cbtPrevious, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(cbtNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(cbtClose, &QPushButton::clicked, this, [this] { Forms::Unload(this); });
    showPage(0);
}

void ReportPreview::showPage(int index)
{
    const int count = int(m_doc.pages.size());
    // An index past either end becomes the nearest page; with no pages the upper bound is 0, not
    // -1, so m_page stays 0.
    m_page = qBound(0, index, qMax(0, count - 1));
    cbtPrevious->setEnabled(m_page > 0);
    cbtNext->setEnabled(m_page + 1 < count);
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(count ? m_page + 1 : 0).arg(count));
    // A page of 11906 by 16838 twips gives 794 by 1123 pixels. The one-pixel minimum keeps
    // QPainter off a null pixmap.
    const QSize size = (m_doc.pageSize / kTwipsPerPixel).toSize().expandedTo(QSize(1, 1));
    QPixmap pix(size);
    pix.fill(Qt::white);
    if (count) {
        QPainter p(&pix);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The page is painted in twips; the scale turns 1440 of them into 96 pixels.
        p.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
        Reports::PaintPage(p, m_doc.pages.at(m_page));
    }
    m_view->setPixmap(pix);
    // The scroll area is not set to resize its widget, so the label must take the page's size
    // here.
    m_view->resize(size);
}

bool ReportPreview::print()
{
    bool printed = false;
    // Set only after Print returns, so a declined dialog or an error leaves the result false.
    Guarded(QStringLiteral("ReportPreview"), QStringLiteral("Print"), [&] {
        if (!Reports::ChooseProgramPrinter(false, m_doc.title)) return;
        Reports::Print(m_doc);
        printed = true;
    });
    return printed;
}

ReportPreview *ReportPreview::Show(Reports::Document document)
{
    const QString name = QStringLiteral("Preview: ") + document.title;
    if (QWidget *old = Forms::Find(name)) Forms::Unload(old);
    auto *preview = new ReportPreview(std::move(document));
    preview->setObjectName(name);
    Forms::Register(preview);
    // Closed, the preview gives the front back to the child that was in front before
    // it, at that child's own size (the area's order and rule, Forms).
    if (QMdiSubWindow *sub = Forms::ShowChild(preview)) sub->showMaximized();
    else preview->showMaximized();
    return preview;
}
