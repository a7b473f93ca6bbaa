#include "reports/Document.h"

#include "data/AppError.h"
#include "reports/ProgramPrinter.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

namespace Reports {

QFont ToQFont(const Font &font)
{
    QFont f(font.family);
    f.setPixelSize(qMax(1, qRound(font.pointSize * 20)));  // 20 twips to the point
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setKerning(false);
    return f;
}

namespace {

int AlignFlags(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

void PaintDocument(QPrinter &printer, const Document &document)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(ErrorNumber::Generic,
                       QStringLiteral("The printer %1 could not be opened").arg(printer.printerName()));
    const double scale = printer.resolution() / 1440.0;
    for (int i = 0; i < document.pages.size(); ++i) {
        if (i > 0) printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        PaintPage(painter, document.pages.at(i));
        painter.restore();
    }
    painter.end();
}

std::unique_ptr<QPrinter> PrinterFor(const Document &document)
{
    auto printer = MakePrinter(document.orientation);
    printer->setDocName(document.title);
    // A report places its bands from the paper's edge; a drawn page from the printable area.
    printer->setFullPage(!document.fromPrintableArea);
    return printer;
}

} // namespace

void PaintPage(QPainter &painter, const Page &page)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const DrawOp &op : page.ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text: {
            painter.setPen(Qt::black);
            painter.setFont(ToQFont(op.font));
            if (op.wrap) {
                painter.save();
                painter.setClipRect(op.rect);
                painter.drawText(op.rect, AlignFlags(op.align) | Qt::AlignTop | Qt::TextWordWrap, op.text);
                painter.restore();
            } else {
                QRectF r = op.rect;
                if (op.align == Align::Left) r.setWidth(qMax(r.width(), 1.0e6));
                painter.drawText(r, AlignFlags(op.align) | Qt::AlignTop | Qt::TextDontClip, op.text);
            }
            break;
        }
        case DrawOp::Kind::Frame:
            painter.setPen(QPen(Qt::black, 10));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(op.rect);
            break;
        case DrawOp::Kind::Line:
            painter.setPen(QPen(Qt::black, 15));
            painter.drawLine(op.rect.topLeft(), op.rect.bottomRight());
            break;
        case DrawOp::Kind::Picture:
            if (!op.picture.isNull()) painter.drawImage(op.rect, op.picture);
            break;
        case DrawOp::Kind::Bars:
            for (const QRectF &bar : op.bars) painter.fillRect(bar, Qt::black);
            break;
        }
    }
}

DrawnPage::DrawnPage(const QString &title)
{
    m_doc.title = title;
    m_doc.fromPrintableArea = true;
    m_doc.orientation = ProgramPrinter().orientation;
    const auto printer = MakePrinter(m_doc.orientation);
    m_doc.pageSize = printer->pageLayout().fullRectPoints().size() * 20.0;
    m_doc.pages.append(Page());
}

void DrawnPage::setPosition(double x, double y) { m_pos = QPointF(x, y); }
void DrawnPage::setFont(const Font &font) { m_font = font; }

void DrawnPage::print(const QString &text)
{
    if (text.isEmpty()) return;
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.rect = QRectF(m_pos, QSizeF(0, m_font.pointSize * 20));
    op.text = text;
    op.font = m_font;
    m_doc.pages.last().ops.append(op);
}

void DrawnPage::barcode(Symbology symbology, const QString &data, double narrowBar, double height, double maxWidth)
{
    const BarcodeSymbol sym = MakeBarcode(symbology, data, narrowBar, height, maxWidth);
    if (sym.bars.isEmpty()) return;
    DrawOp op;
    op.kind = DrawOp::Kind::Bars;
    op.rect = QRectF(m_pos, QSizeF(sym.width, height));
    op.text = data;
    for (const QRectF &b : sym.bars) op.bars.append(b.translated(m_pos));
    m_doc.pages.last().ops.append(op);
}

void DrawnPage::endDoc()
{
    if (m_done) return;
    m_done = true;
    Print(m_doc);
}

void DrawnPage::abort()
{
    m_done = true;
    m_doc.pages = {Page()};
}

void Print(const Document &document)
{
    auto printer = PrinterFor(document);
    PaintDocument(*printer, document);
}

void WritePdf(const Document &document, const QString &path)
{
    auto printer = PrinterFor(document);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!document.pageSize.isEmpty()) {
        // The paper is named upright; the orientation turns it.
        QSizeF upright = document.pageSize / 20.0;
        if (document.orientation == QPageLayout::Landscape) upright.transpose();
        printer->setPageSize(QPageSize(upright, QPageSize::Point, QString(), QPageSize::ExactMatch));
    }
    printer->setPageOrientation(document.orientation);
    PaintDocument(*printer, document);
}

} // namespace Reports
