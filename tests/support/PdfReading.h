#pragma once
// Reads what a test printout put into a PDF: words with their boxes in points
// (pdftotext -bbox) and the barcodes of a region (pdftoppm, then zbarimg).
#include "reports/ProgramPrinter.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct PdfWord {
    int page = 0;     // from 0
    QString text;
    QRectF box;       // points from the page's top-left corner (twips / 20)
};

struct PdfText {
    QList<QSizeF> pageSizes;  // points
    QList<PdfWord> words;
    int pages() const { return int(pageSizes.size()); }
    QList<PdfWord> find(const QString &text) const;
    QStringList wordsOf(int page) const;
};

PdfText ReadPdfText(const QString &pdfPath);

// The names of the fonts a PDF holds, as pdffonts lists them, without the subset
// prefix ("Tahoma-Bold", "LiberationSans").
QStringList PdfFontNames(const QString &pdfPath);

// The symbols zbarimg finds in a region of a page (twips from the page's top-left),
// rendered at 300 dpi; "TYPE:data" each, e.g. "CODE-39:57".
QStringList DecodeBarcodes(const QString &pdfPath, int page, const QRectF &twips);

// The symbols of each region of a page (twips), the page rendered once at that resolution.
QList<QStringList> DecodeBarcodesEach(const QString &pdfPath, int page, const QList<QRectF> &twips, int dpi = 300);
// The text of the Code 128 symbol of each region as ZXing reads its bytes (Latin-1, the
// shift into its upper half honoured, where zbar drops it); empty where none is read.
QStringList ReadCode128Each(const QString &pdfPath, int page, const QList<QRectF> &twips, int dpi);

// The program's printer pointed at a PDF file in a temporary folder for the test's
// life; the earlier printer is restored after.
class PdfPrinterScope {
public:
    explicit PdfPrinterScope(QPageSize paper = QPageSize(QPageSize::A4));
    QString path() const { return m_path; }
    bool written() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    Reports::ProgramPrinterScope m_scope;
};
