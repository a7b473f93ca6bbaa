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
#include <QStringList>

#include <functional>
#include <memory>

class QFont;
class QPaintDevice;
class QPainter;
class QPrinter;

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
// A text fitted into a box, measured with the font's metrics at the printer's own
// resolution: wrapped at blanks (a word wider than the box at any character) when wrap
// is set, else one line; cut to the width and the lines the box holds (a box of one
// line holds as much of the first line as fits, cut at the character). A line is held
// when its font size (the em) ends within the box; descenders may reach below, as into
// the gap between lines. A width or height of 0 or less does not limit. Line breaks in
// the text stay.
struct FittedText {
    QStringList lines;
    bool cut = false;   // some of the text is left out
    bool fits = true;   // all of it, within the box
    double height = 0;  // twips from the first line's top to the last line's foot
};
FittedText FitText(const Font &font, QPaintDevice *printer, const QString &text, double width, double height, bool wrap);

struct DrawOp {
    enum class Kind { Text, Frame, Line, Picture, Bars };
    Kind kind = Kind::Text;
    QRectF rect;          // twips from the page's origin; a line runs from its top-left to its bottom-right
    QString text;         // a text's words as printed; a barcode's data
    QString box;          // the item's name, or what a drawn page's text is
    QString whole;        // the whole text when the box holds only part of it
    Font font;
    Align align = Align::Left;
    bool wrap = false;    // wrapped within the rect's width (else one line)
    QStringList lines;    // a text's lines as fitted (FitText); none: the text as one line
    QImage picture;       // stretched over the rect
    QList<QRectF> bars;   // a barcode's bars, twips from the page's origin
};

struct Page {
    QList<DrawOp> ops;
    // A report's page: the steps from footerFrom on are its page footer's, and every
    // other text ends above bodyBottom (twips from the page's origin). Unset (-1, 0):
    // the page has no footer to keep clear.
    int footerFrom = -1;
    double bodyBottom = 0;
};

struct Document {
    QString title;                 // the preview's caption and the print job's name
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF pageSize;               // twips, in the orientation
    bool fromPrintableArea = false;  // origin at the printable area's corner (drawn pages), else the paper's
    QRectF printable;              // where texts may stand, twips from the page's origin; empty: unchecked
    QList<Page> pages;
};

// A text that does not fit: cut to its box (its whole text), running past its box,
// reaching into the page footer, standing outside the printable page, or drawn over
// another text (named by `over`).
enum class MisfitKind { Cut, PastItsBox, OverFooter, OffThePage, OverText };
struct Misfit {
    int page = 0;  // from 0
    QString box;
    QString text;
    MisfitKind kind = MisfitKind::Cut;
    QString over;  // OverText: the other text's box and text
};
// Every text of the document that does not fit, measured at the program's printer's
// resolution as the layout measured it. Where it stands is its lines as PaintPage
// places them, each as wide as its words and as tall as its font size (FitText's room
// of a line).
QList<Misfit> Misfits(const Document &document);
// The room a text's lines take on the page, one rectangle a line from its top to the
// foot of its descenders (twips).
QList<QRectF> TextLineBoxes(const DrawOp &text, QPaintDevice *printer);

// A page drawn step by step, as label printouts do: a current position in twips from
// the printable area's top-left corner, a font, texts placed by their top-left corner
// and barcodes. endDoc() sends it to the program's printer; until then nothing is sent,
// and abort() (or dropping the page) sends nothing.
class DrawnPage {
public:
    explicit DrawnPage(const QString &title = QString());
    void setPosition(double x, double y);
    void setFont(const Font &font);
    // With room above 0 the text is cut to that width (its label's edge); box names it.
    void print(const QString &text, double room = 0, const QString &box = QString());
    // The text's width in the current font, twips, as print() measures it.
    double textWidth(const QString &text) const;
    // A barcode symbol with its top-left corner at the current position (Barcode.h).
    void barcode(Symbology symbology, const QString &data, double narrowBar, double height, double maxWidth = 0);
    // One dot of the page's printer, twips (ProgramPrinter.h Dot).
    double dot() const;
    const Document &document() const { return m_doc; }
    void endDoc();
    void abort();

private:
    Document m_doc;
    std::shared_ptr<QPrinter> m_printer;  // measures the texts
    QPointF m_pos;
    Font m_font;
    bool m_done = false;
};

// Paints one page; the painter's unit must be one twip at the page's origin.
void PaintPage(QPainter &painter, const Page &page);

// Sends every page to the program's printer (ProgramPrinter.h), no dialog. Throws AppError
// when the printer cannot be opened.
void Print(const Document &document);
// Told of each document Print() has sent (tests read what went to the printer).
inline std::function<void(const Document &)> OnPrinted;
// Writes the pages to a PDF file. Throws AppError when the file cannot be written.
void WritePdf(const Document &document, const QString &path);

} // namespace Reports
