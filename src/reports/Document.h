#pragma once
// A laid-out printout: pages of drawing steps in twips (1/1440 inch), ready to go
// to the program's printer, a PDF file or a preview. Nothing reaches a printer
// until Print() is called, so a printout that fails while it is built sends nothing.
#include "reports/Barcode.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QFont;

namespace Reports {

struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class Align { Left, Center, Right };

// The font at print scale: one pixel of the font is one twip.
QFont ToQFont(const Font &font);

struct DrawOp {
    enum class Kind { Text, Frame, Line, Picture, Bars };
    Kind kind = Kind::Text;
    QRectF rect;          // twips from the page's origin; a line runs from its top-left to its bottom-right
    QString text;         // a text's words; a barcode's data
    Font font;
    Align align = Align::Left;
    bool wrap = false;    // wrapped within the rect's width (else one line, unclipped)
    QImage picture;       // stretched over the rect
    QList<QRectF> bars;   // a barcode's bars, twips from the page's origin
};

struct Page {
    QList<DrawOp> ops;
};

struct Document {
    QString title;                 // the preview's caption and the print job's name
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF pageSize;               // twips, in the orientation
    bool fromPrintableArea = false;  // origin at the printable area's corner (drawn pages), else the paper's
    QList<Page> pages;
};

// A page drawn step by step, as label printouts do: a current position in twips from
// the printable area's top-left corner, a font, texts placed by their top-left corner
// and barcodes. endDoc() sends it to the program's printer; until then nothing is sent,
// and abort() (or dropping the page) sends nothing.
class DrawnPage {
public:
    explicit DrawnPage(const QString &title = QString());
    void setPosition(double x, double y);
    void setFont(const Font &font);
    void print(const QString &text);
    // A barcode symbol with its top-left corner at the current position (Barcode.h).
    void barcode(Symbology symbology, const QString &data, double narrowBar, double height, double maxWidth = 0);
    const Document &document() const { return m_doc; }
    void endDoc();
    void abort();

private:
    Document m_doc;
    QPointF m_pos;
    Font m_font;
    bool m_done = false;
};

// Paints one page; the painter's unit must be one twip at the page's origin.
void PaintPage(QPainter &painter, const Page &page);

// Sends every page to the program's printer (ProgramPrinter.h), no dialog. Throws AppError
// when the printer cannot be opened.
void Print(const Document &document);
// Writes the pages to a PDF file. Throws AppError when the file cannot be written.
void WritePdf(const Document &document, const QString &path);

} // namespace Reports
