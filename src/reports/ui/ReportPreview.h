#pragma once
// A laid-out printout shown page by page in a maximised child window of the main
// window, with Print (the shared printer dialog, then every page on the chosen printer).
#include "reports/Document.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(Reports::Document document, QWidget *parent = nullptr);

    // Shows the document in a child window of the main window, maximised, captioned with
    // the document's title; a preview of the same title that is open is closed first.
    static ReportPreview *Show(Reports::Document document);

    const Reports::Document &document() const { return m_doc; }
    int pageIndex() const { return m_page; }
    void showPage(int index);
    // Print: asks for the printer, then prints every page in the document's orientation.
    // Failures are reported. False when nothing was printed.
    bool print();

    QPushButton *cbtPrint = nullptr;
    QPushButton *cbtPrevious = nullptr;
    QPushButton *cbtNext = nullptr;
    QPushButton *cbtClose = nullptr;
    QLabel *lblPage = nullptr;

private:
    Reports::Document m_doc;
    int m_page = 0;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_view = nullptr;
};
