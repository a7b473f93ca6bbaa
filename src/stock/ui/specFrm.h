#pragma once
// The specification builder: one row per attribute of a category, each with a box
// offering the values known for it. "Done" joins the values into the owner's
// specification box and keeps the new values for next time.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

class specFrm : public QDialog {
    Q_OBJECT
public:
    explicit specFrm(QWidget *parent = nullptr);

    // The opening every owner uses: a loaded builder is shown again unchanged, with its
    // category, texts and owner; otherwise a fresh one is loaded for the owner (any
    // window with a child box named "specTxt") and the category, its rows generated,
    // and it is shown modally. The caller checks that a category is given and reports
    // what this throws under its own names.
    static void Open(QWidget *owner, const QString &category);
    // The loaded builder, or null.
    static specFrm *Loaded();
    // Closes a loaded builder (its owner closes or finishes).
    static void UnloadBuilder();
    // How the builder is shown modally; tests show it without waiting.
    static std::function<void(specFrm *)> ShowModal;

    // Builds the rows for the category in the frame caption and sizes the window.
    void GenerateControls();
    int rowCount() const { return int(cboValue.size()); }

    QPointer<QWidget> ownerFrm;
    QGroupBox *fraCategory = nullptr;
    QList<QLabel *> lblAttribute;   // rows 1..n are elements 0..n-1
    QList<QComboBox *> cboValue;
    QPushButton *cbtDone = nullptr;
    QPushButton *cancelCbt = nullptr;

public Q_SLOTS:
    void cbtDone_Click();
    void cancelCbt_Click();
    void cboValue_KeyUp(int row);
    void cboValue_LostFocus(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;

private:
    void placeButtons();
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rows = nullptr;
    bool m_unloading = false;
};
