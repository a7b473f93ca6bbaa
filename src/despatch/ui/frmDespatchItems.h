#pragma once
// The picking dialog: reads what the barcode scanner types (each code ended by Enter),
// lists the codes that belong to the despatch's lines, and on "Complete" marks those
// lines picked.
#include "despatch/DespatchRecords.h"

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
class DespatchItemsFrm;

class frmDespatchItems : public QDialog {
    Q_OBJECT
public:
    explicit frmDespatchItems(DespatchItemsFrm *owner);

    // Shows the dialog modally; tests replace it to drive the dialog themselves.
    static std::function<void(frmDespatchItems *)> ShowModal;

    // The dialog picks for a return despatch.
    bool returnD = false;
    // The despatch's lines, in grid order.
    QList<Despatch::PickLine> lines;

    // One key as the scanner types it: Enter ends the code.
    void Form_KeyPress(QChar key);
    // A whole code followed by Enter.
    void Scan(const QString &code);

    QListWidget *lstDespatchItems;
    QPushButton *cbtComplete, *cbtCancel;

public Q_SLOTS:
    void cbtComplete_Click();
    void cbtCancel_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DespatchItemsFrm *m_owner;
    QString m_buffer;
    const QEvent *m_counted = nullptr; // the key press a control has just counted
};
