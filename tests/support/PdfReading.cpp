#include "support/PdfReading.h"

#include <QDir>
#include <QFile>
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
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << program.toStdString() << " did not start: " << p.errorString().toStdString();
        return {};
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish within 60 s";
        return {};
    }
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
    QXmlStreamReader xml(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            out.pageSizes.append(QSizeF(a.value(QLatin1String("width")).toDouble(),
                                        a.value(QLatin1String("height")).toDouble()));
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord w;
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

QStringList DecodeBarcodes(const QString &pdfPath, int page, const QRectF &twips)
{
    QTemporaryDir dir;
    const double px = 300.0 / 1440.0;
    const QString base = dir.filePath(QStringLiteral("crop"));
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QString::number(page + 1),
             QStringLiteral("-l"), QString::number(page + 1), QStringLiteral("-x"), QString::number(qRound(twips.x() * px)),
             QStringLiteral("-y"), QString::number(qRound(twips.y() * px)), QStringLiteral("-W"),
             QString::number(qRound(twips.width() * px)), QStringLiteral("-H"),
             QString::number(qRound(twips.height() * px)), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             pdfPath, base});
    if (!QFile::exists(base + QStringLiteral(".png"))) {
        ADD_FAILURE() << "pdftoppm wrote no image of page " << page + 1 << " of " << pdfPath.toStdString();
        return {};
    }
    // zbarimg answers 4 when it read the image and found no symbol.
    const QByteArray found = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), base + QStringLiteral(".png")}, {0, 4});
    QStringList out;
    for (const QString &line : QString::fromUtf8(found).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out.append(line.trimmed());
    return out;
}

PdfPrinterScope::PdfPrinterScope(QPageSize paper) : m_path(m_dir.filePath(QStringLiteral("out.pdf")))
{
    Reports::PrinterSetup setup;
    setup.pdfFile = m_path;
    setup.pdfPageSize = paper;
    Reports::SetProgramPrinter(setup);
}

bool PdfPrinterScope::written() const { return QFile::exists(m_path); }
