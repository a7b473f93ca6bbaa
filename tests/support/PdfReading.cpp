/*
 * Reads finished PDF files back through command-line tools, so that tests can check the words,
 * fonts and bar codes on a page. RunTool turns a tool's failure into a test failure, while
 * PdfFontNames, RegionImages and DecodeBarcodesEach start processes themselves and answer with an
 * empty result when one does not finish. Regions are given in twips, 1440 to the inch, and pages
 * count from 0, whereas the tools count from 1. PdfPrinterScope works at the other end and points
 * the program's printer at a PDF file.
 */
#include "support/PdfReading.h"
#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs one reading tool to its end. A tool that does not start, does not finish or
// exits with another code than those it answers with fails the test, so an empty
// reading always means the page was read and held nothing.
QByteArray RunTool(const QString &program, const QStringList &args, std::initializer_list<int> accepted = {0})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(HangLimitMs)) {
        ADD_FAILURE() << program.toStdString() << " did not start: " << p.errorString().toStdString();
        return {};
    }
    if (!p.waitForFinished(HangLimitMs)) {
        p.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    // The exit code means something only after a normal exit, so a crash fails whatever code is
    // reported.
    const bool ok = p.exitStatus() == QProcess::NormalExit && std::find(accepted.begin(), accepted.end(), p.exitCode()) != accepted.end();
    if (!ok) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString() << " failed (exit "
                      << p.exitCode() << "): " << QString::fromUtf8(p.readAllStandardError()).toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace

QList<PdfWord> PdfText::find(const QString &text) const
{
    QList<PdfWord> out;
    for (const PdfWord &w : words)
        if (w.text == text) out.append(w);
    return out;
}

QStringList PdfText::wordsOf(int page) const
{
    QStringList out;
    for (const PdfWord &w : words)
        if (w.page == page) out.append(w.text);
    return out;
}

PdfText ReadPdfText(const QString &pdfPath)
{
    PdfText out;
    // The last argument "-" sends the result to standard output. If the tool failed, the reader
    // gets no data and the loop ends at once with an empty result, the failure being already
    // recorded.
    QXmlStreamReader xml(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            out.pageSizes.append(QSizeF(a.value(QLatin1String("width")).toDouble(),
                                        a.value(QLatin1String("height")).toDouble()));
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord w;
            // A word belongs to the page element read last, so after the first page has been added
            // its words get index 0.
            w.page = int(out.pageSizes.size()) - 1;
            const double x0 = a.value(QLatin1String("xMin")).toDouble(), y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble(), y1 = a.value(QLatin1String("yMax")).toDouble();
            w.box = QRectF(QPointF(x0, y0), QPointF(x1, y1));
            w.text = xml.readElementText();
            out.words.append(w);
        }
    }
    return out;
}

QStringList PdfFontNames(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdfPath});
    // A tool that cannot start also ends here, with an empty list and no test failure; the exit
    // code is not looked at.
    if (!p.waitForFinished(HangLimitMs)) return {};
    QStringList out;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Two heading lines, then one font a line, its name first.
    for (int i = 2; i < lines.size(); ++i) {
        QString name = lines.at(i).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (name.isEmpty()) continue;
        // An embedded subset has a tag of six letters and a plus sign before its name, so
        // "ABCDEF+Arial" becomes "Arial".
        if (name.size() > 7 && name.at(6) == QLatin1Char('+')) name = name.mid(7);
        if (!out.contains(name)) out.append(name);
    }
    return out;
}

QStringList DecodeBarcodes(const QString &pdfPath, int page, const QRectF &twips)
{
    QTemporaryDir dir;
    // Pixels per twip at 300 dpi: a region starting at 720 twips, half an inch, starts at pixel
    // 150.
    const double px = 300.0 / 1440.0;
    const QString base = dir.filePath(QStringLiteral("crop"));
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QString::number(page + 1),
             QStringLiteral("-l"), QString::number(page + 1), QStringLiteral("-x"), QString::number(qRound(twips.x() * px)),
             QStringLiteral("-y"), QString::number(qRound(twips.y() * px)), QStringLiteral("-W"),
             QString::number(qRound(twips.width() * px)), QStringLiteral("-H"),
             QString::number(qRound(twips.height() * px)), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             pdfPath, base});
    // With -singlefile the image is named without a page number, so exactly crop.png is expected.
    if (!QFile::exists(base + QStringLiteral(".png"))) {
        ADD_FAILURE() << "pdftoppm wrote no image of page " << page + 1 << " of " << pdfPath.toStdString();
        return {};
    }
    // zbarimg answers 4 when it read the image and found no symbol.
    const QByteArray found = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), base + QStringLiteral(".png")}, {0, 4});
    QStringList out;
    // Each line is one symbol with its type in front, such as "CODE-128:123", and the type stays
    // in the result.
    for (const QString &line : QString::fromUtf8(found).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out.append(line.trimmed());
    return out;
}

namespace {

// The regions of a page (twips), the page rendered once at that resolution, each saved
// as an image of its own in the folder.
QStringList RegionImages(const QTemporaryDir &dir, const QString &pdfPath, int page, const QList<QRectF> &twips, int dpi)
{
    const QString base = dir.filePath(QStringLiteral("page"));
    QProcess r;
    r.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                         QString::number(page + 1), QStringLiteral("-l"), QString::number(page + 1),
                                         QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                         pdfPath, base});
    if (!r.waitForFinished(HangLimitMs)) return {};
    // This limit holds for the whole process and stays in force after the call.
    QImageReader::setAllocationLimit(1024);  // megabytes: a whole page at a high resolution
    const QImage whole(base + QStringLiteral(".png"));
    const double px = dpi / 1440.0;
    QStringList files;
    for (int i = 0; i < twips.size(); ++i) {
        const QRectF &t = twips.at(i);
        const QString file = dir.filePath(QStringLiteral("%1.pgm").arg(i));
        // The images are numbered by position, 0.pgm for the first region, so the returned files
        // keep the order of the regions.
        whole.copy(QRect(qRound(t.x() * px), qRound(t.y() * px), qRound(t.width() * px), qRound(t.height() * px))).save(file);
        files << file;
    }
    return files;
}

} // namespace

QList<QStringList> DecodeBarcodesEach(const QString &pdfPath, int page, const QList<QRectF> &twips, int dpi)
{
    // One list for each region from the start, so an early return still gives a result as long as
    // twips, with empty lists in it.
    QList<QStringList> out(twips.size());
    QTemporaryDir dir;
    const QStringList files = RegionImages(dir, pdfPath, page, twips, dpi);
    if (files.isEmpty()) return out;
    // One zbarimg for all the regions; its XML names the file each symbol came from.
    QProcess z;
    z.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q"), QStringLiteral("--xml")} + files);
    if (!z.waitForFinished(HangLimitMs)) return out;
    QXmlStreamReader xml(z.readAllStandardOutput());
    int current = -1;
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("source")) {
            // The href is matched against the paths passed to the tool, and its position is the
            // region's index. A name that is not found gives -1, and the data after it is skipped.
            current = int(files.indexOf(xml.attributes().value(QLatin1String("href")).toString()));
        } else if (xml.name() == QLatin1String("symbol")) {
            // Kept until the symbol's data element arrives, which carries the text but not the
            // type.
            type = xml.attributes().value(QLatin1String("type")).toString();
        } else if (xml.name() == QLatin1String("data") && current >= 0) {
            out[current].append(type + QLatin1Char(':') + xml.readElementText());
        }
    }
    return out;
}

QStringList ReadCode128Each(const QString &pdfPath, int page, const QList<QRectF> &twips, int dpi)
{
    QStringList out;
    QTemporaryDir dir;
    // One process runs per region, and a region whose reading fails adds an empty string. If the
    // page could not be rendered there are no files, and the result is empty instead of one entry
    // per region.
    for (const QString &file : RegionImages(dir, pdfPath, page, twips, dpi))
        out << QString::fromLatin1(RunTool(QStringLiteral("ZXingReader"),
                                           {QStringLiteral("-bytes"), QStringLiteral("-format"), QStringLiteral("Code128"), file}));
    return out;
}

// The path is built from m_dir, so m_dir must be declared before m_path in the class.
PdfPrinterScope::PdfPrinterScope(QPageSize paper) : m_path(m_dir.filePath(QStringLiteral("out.pdf")))
{
    Reports::PrinterSetup setup;
    setup.pdfFile = m_path;
    setup.pdfPageSize = paper;
    Reports::SetProgramPrinter(setup);
}

// Tells only that the file exists, not that it holds a complete document.
bool PdfPrinterScope::written() const { return QFile::exists(m_path); }
