/*
 * Builds the company form from the CompanyFields table and moves text between its boxes and the
 * stored company row. The position in that table is the link throughout: box i in m_companyBoxes
 * belongs to field i, both when loading and when gathering. Apply writes the boxes, then resets
 * and reloads them, so the page ends up showing what is stored.
 */
#include "settings/ui/CompanyPage.h"

#include "core/ui/GridHelpers.h"
#include "settings/CompanyAdmin.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Settings;
using namespace OptionsUi;

CompanyPage::CompanyPage(frmOptions *owner) : OptionsPage(owner, 1)
{
    auto *grid = new QGridLayout(this);
    int row = 0;
    const auto &fields = CompanyFields();
    for (int i = 0; i < fields.size(); ++i) {
        const CompanyField &f = fields.at(i);
        auto *label = new QLabel(S(f.label), this);
        QWidget *box = nullptr;
        // Fields with stripQuotes get a multi-line box; the others get a single line.
        if (f.stripQuotes) {
            auto *p = new QPlainTextEdit(this);
            p->setObjectName(S(f.box));
            p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box = p;
        } else {
            QLineEdit *e = Edit(S(f.box), this);
            if (i == 0) {
                QFont big = e->font();
                big.setBold(true);
                big.setPointSizeF(big.pointSizeF() * 1.5);
                e->setFont(big);
                e->setText(QStringLiteral("Company Name"));
            }
            box = e;
        }
        // Appended once per field and in table order, which the lookups by index in DetailsInit
        // and cbtOK_Click rely on.
        m_companyBoxes << box;
        const int col = (i < 7 || f.stripQuotes) ? 0 : 2;
        // Fields 0 to 6 fill rows 0 to 6 on the left. Later single-line fields go on the right
        // from row 1, so field 7 lands in row 1 and field 11 in row 5. Multi-line fields count
        // from index 12, which lands in row 7, and their boxes span the three columns beside the
        // label.
        const int r = f.stripQuotes ? 7 + (i - 12) : (i < 7 ? i : i - 7 + 1);
        grid->addWidget(label, r, col);
        grid->addWidget(box, r, col + 1, 1, f.stripQuotes ? 3 : 1);
        // Keeps the lowest row used, so the buttons sit below all fields.
        row = std::max(row, r);
    }
    auto *ok = Button(QStringLiteral("cbtOK"), QStringLiteral("Apply"), this);
    grid->addWidget(ok, row + 1, 2);
    grid->addWidget(cancelButton(0, this), row + 1, 3);
    onClick(ok, QStringLiteral("cbtOK"), [this] { cbtOK_Click(); });
}

void CompanyPage::Reset()
{
    for (QWidget *w : m_companyBoxes) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(e->objectName() == QLatin1String("txtName") ? QStringLiteral("Company Name") : QString());
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) p->clear();
    }
}

void CompanyPage::DetailsInit()
{
    const auto row = ReadCompanyRow();
    if (!row) return;
    const auto &fields = CompanyFields();
    for (int i = 0; i < fields.size(); ++i) {
        const QString v = row->value(S(fields.at(i).column)).trimmed();
        // An empty stored value leaves the box as it is, so after Reset the name box still shows
        // "Company Name".
        if (v.isEmpty()) continue;
        QWidget *w = m_companyBoxes.at(i);
        if (auto *e = qobject_cast<QLineEdit *>(w)) e->setText(v);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) p->setPlainText(v);
    }
}

void CompanyPage::cbtOK_Click()
{
    QMap<QString, QString> boxes;
    const auto &fields = CompanyFields();
    for (int i = 0; i < fields.size(); ++i) {
        QWidget *w = m_companyBoxes.at(i);
        QString text;
        if (auto *e = qobject_cast<QLineEdit *>(w)) text = e->text();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) text = p->toPlainText();
        boxes.insert(S(fields.at(i).column), text);
    }
    OstrevanBas::HourGlass wait;
    ApplyCompanyDetails(boxes);
    // Reset has to come before DetailsInit, which skips empty values; otherwise a box whose stored
    // value is empty would keep its earlier text.
    Reset();
    DetailsInit();
}
