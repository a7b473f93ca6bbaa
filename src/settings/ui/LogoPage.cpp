/*
 * Shows the company logo and lets the user choose another picture. A chosen file is saved through
 * OstrevanBas and then shown by PopulateImage, which reads image/logo.dat in the data folder.
 * Pictures larger than the 3975 twip frame are shrunk by the same handler that serves the "Scale
 * to Fit" button.
 */
#include "settings/ui/LogoPage.h"

#include "data/AppError.h"
#include "core/CompanyDetails.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "data/Database.h"
#include "settings/Layout.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using namespace Settings;
using namespace OptionsUi;

LogoPage::LogoPage(frmOptions *owner) : OptionsPage(owner, 0)
{
    txtLogo = Edit(QStringLiteral("txtLogo"), this);
    txtLogo->setGeometry(8, 8, 230, 22);
    auto *browse = Button(QStringLiteral("cbtBrowse"), QStringLiteral("Browse"), this);
    browse->setGeometry(280, 8, 80, 24);
    auto *scale = Button(QStringLiteral("cbtScale"), QStringLiteral("Scale to Fit"), this);
    scale->setGeometry(280, 40, 80, 24);
    auto *close = cancelButton(1, this);
    close->setGeometry(280, 290, 80, 24);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setGeometry(8, 40, ToPixels(3975), ToPixels(3975));
    onClick(browse, QStringLiteral("cbtBrowse"), [this] { cbtBrowse_Click(); });
    onClick(scale, QStringLiteral("cbtScale"), [this] { cbtScale_Click(); });
}

// With no logo file the label is left alone; a file that cannot be read as a picture raises an
// AppError.
void LogoPage::PopulateImage()
{
    OstrevanBas::SetLogo();
    const QString file = Db::DataFolder() + QStringLiteral("/image/logo.dat");
    if (!QFileInfo(file).isFile()) return;
    QPixmap pic;
    if (!pic.load(file)) throw AppError(ErrorNumber::InvalidPicture, QStringLiteral("Invalid picture"));
    m_stretch = false;
    // Scaling is switched off and the label takes the picture's own size, so the size test below
    // measures the picture and not an earlier fitted label.
    Image1->setScaledContents(false);
    Image1->setPixmap(pic);
    Image1->resize(pic.size());
    // At 15 twips to a pixel, 3975 twips are 265 pixels, so a picture 300 pixels wide is scaled at
    // once and one of 200 by 200 keeps its size.
    if (ToTwips(Image1->height()) > 3975 || ToTwips(Image1->width()) > 3975) cbtScale_Click();
}

void LogoPage::cbtBrowse_Click()
{
    Seams::FileChoice choice;
    choice.filter = QStringLiteral("JPEG (*.JPG *.jpg);;Pictures (*.bmp)");
    const QString path = Seams::current().openFile(choice);
    // The box and its tag are set before the test for an empty path, so a choice that gives no
    // path also clears the earlier one.
    txtLogo->setProperty("tag", QFileInfo(path).fileName());
    txtLogo->setText(path);
    if (path.isEmpty()) return;
    // The logo is kept in the company's row, which "Apply" on the Company page makes.
    if (Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM company_details")).toInt() == 0) {
        Seams::MsgBox(QStringLiteral("The logo cannot be stored before the company details are applied.\r\n"
                                     "Please fill in the Company page, press Apply, then choose the logo again."),
                      Seams::Icon::Information, Seams::Buttons::OK, QStringLiteral("Logo Not Stored"));
        return;
    }
    OstrevanBas::SaveLogo(path, QFileInfo(path).fileName());
    OstrevanBas::SetLogo();
    PopulateImage();
}

void LogoPage::cbtScale_Click()
{
    // Without a picture there is nothing to fit, and the empty frame keeps its size.
    if (Image1->pixmap().isNull()) return;
    m_stretch = true;
    Image1->setScaledContents(true);
    // The starting size is the label's, not the picture's. The sum is done in twips and turned
    // back to pixels for the label.
    const QSize fitted = ScaleToFit(QSize(ToTwips(Image1->width()), ToTwips(Image1->height())));
    Image1->resize(ToPixels(fitted.width()), ToPixels(fitted.height()));
}
