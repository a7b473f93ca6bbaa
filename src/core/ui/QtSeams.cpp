#include "core/ui/QtSeams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QSysInfo>
#include <QUrl>

namespace {

// Folders and the files that can be run, for choosing a program.
class ProgramsOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || (info.isFile() && info.isExecutable());
    }
};

class DesktopSeams : public Seams::MachineClock {
public:
    Seams::Answer message(const QString &text, const QString &title, Seams::Icon icon, Seams::Buttons buttons) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case Seams::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Seams::Icon::Stop: box.setIcon(QMessageBox::Critical); break;
        case Seams::Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Seams::Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Seams::Icon::Information: box.setIcon(QMessageBox::Information); break;
        }
        using B = QMessageBox::StandardButton;
        switch (buttons) {
        case Seams::Buttons::OK: box.setStandardButtons(B::Ok); break;
        case Seams::Buttons::OKCancel: box.setStandardButtons(B::Ok | B::Cancel); break;
        case Seams::Buttons::YesNo: box.setStandardButtons(B::Yes | B::No); break;
        case Seams::Buttons::YesNoCancel: box.setStandardButtons(B::Yes | B::No | B::Cancel); break;
        case Seams::Buttons::RetryCancel: box.setStandardButtons(B::Retry | B::Cancel); break;
        case Seams::Buttons::AbortRetryIgnore: box.setStandardButtons(B::Abort | B::Retry | B::Ignore); break;
        }
        switch (box.exec()) {
        case B::Ok: return Seams::Answer::OK;
        case B::Yes: return Seams::Answer::Yes;
        case B::No: return Seams::Answer::No;
        case B::Retry: return Seams::Answer::Retry;
        case B::Abort: return Seams::Answer::Abort;
        case B::Ignore: return Seams::Answer::Ignore;
        default: return Seams::Answer::Cancel;
        }
    }

    std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText,
                                 bool masked) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                                   masked ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
        if (!ok) return std::nullopt;
        return text;
    }

    QString openFile(const Seams::FileChoice &c) override
    {
        if (!c.programsOnly)
            return QFileDialog::getOpenFileName(QApplication::activeWindow(), c.title, c.fileName, c.filter);
        QFileDialog dialog(QApplication::activeWindow(), c.title, QString(), c.filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // The filter on what can be run needs Qt's own dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setProxyModel(new ProgramsOnly(&dialog));
        const QFileInfo preset(c.fileName);
        if (preset.isDir()) {
            dialog.setDirectory(preset.absoluteFilePath());
        } else if (!c.fileName.isEmpty()) {
            dialog.setDirectory(preset.absolutePath());
            dialog.selectFile(preset.fileName());
        }
        if (dialog.exec() != QDialog::Accepted) return QString();
        return dialog.selectedFiles().value(0);
    }

    QString saveFile(const Seams::FileChoice &c) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), c.title, c.fileName, c.filter, nullptr,
                                            c.confirmReplace ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    }

    bool choosePrinter(Seams::PrinterChoice &choice, bool setupOnly) override
    {
        QPrinter printer;
        if (!choice.printerName.isEmpty()) printer.setPrinterName(choice.printerName);
        printer.setCopyCount(choice.copies);
        printer.setPageOrientation(choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The job carries the document's name: the dialog's print to file offers it (in
        // the working folder, or home, until a file has been chosen) and the spooler shows it.
        if (!setupOnly) printer.setDocName(Seams::PrintFileBaseName(choice.documentName));
        if (!choice.outputFile.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(setupOnly ? choice.outputFile : Seams::OfferedPrintFile(choice.outputFile, choice.documentName));
        }
        QPrintDialog dlg(&printer, QApplication::activeWindow());
        if (setupOnly) dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (dlg.exec() != QDialog::Accepted) return false;
        // An earlier document is replaced only when the user says so.
        if (!setupOnly && printer.outputFormat() == QPrinter::PdfFormat && QFileInfo::exists(printer.outputFileName()) &&
            QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Print to File"),
                                  QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                                      .arg(QDir::toNativeSeparators(printer.outputFileName()))) != QMessageBox::Yes)
            return false;
        choice.printerName = printer.printerName();
        choice.copies = printer.copyCount();
        choice.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        choice.outputFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
        return true;
    }

    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDir) override
    {
        return QProcess::startDetached(program, arguments, workingDir);
    }

    bool runProgramAndWait(const QString &program, const QStringList &arguments) override
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForStarted()) return false;
        p.waitForFinished(-1);
        return true;
    }

    bool openUrl(const QString &url) override
    {
        const QUrl u = QUrl::fromUserInput(url);
        return QDesktopServices::openUrl(u);
    }

    QString computerName() override { return QSysInfo::machineHostName(); }
};

} // namespace

std::unique_ptr<Seams::Provider> MakeDesktopSeams() { return std::make_unique<DesktopSeams>(); }
