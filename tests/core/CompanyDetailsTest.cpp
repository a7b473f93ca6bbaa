#include "core/CompanyDetails.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace OstrevanBas;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class CompanyDetailsTest : public DatabaseTest {
protected:
    QString writePicture(const QString &name, qint64 size)
    {
        const QString path = QDir(dataFolder()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        for (qint64 i = 0; i < size; ++i) bytes[i] = char(i * 7);
        f.write(bytes);
        return path;
    }
    void addCompany(const QVariant &name = QStringLiteral("Acme Trading"))
    {
        Db::Exec(QStringLiteral("INSERT INTO company_details (Name) VALUES (?)"), {name});
    }
};

TEST_F(CompanyDetailsTest, CompanyNameIsEmptyWithoutARow)
{
    CompanyName = QStringLiteral("stale");
    LoadCompanyName();
    EXPECT_EQ(CompanyName, QString());
    addCompany(QVariant());
    LoadCompanyName();
    EXPECT_EQ(CompanyName, QString());
    Db::Exec(QStringLiteral("UPDATE company_details SET Name = ' Acme '"));
    LoadCompanyName();
    EXPECT_EQ(CompanyName, QStringLiteral(" Acme ")); // the cipher's key, exactly as stored
}

TEST_F(CompanyDetailsTest, SaveLogoAcceptsUpTo64KbAndSetLogoWritesIt)
{
    addCompany();
    SaveLogo(writePicture(QStringLiteral("big.jpg"), 65536), QStringLiteral("big.jpg"));
    EXPECT_TRUE(seams->messages.isEmpty());
    SaveLogo(writePicture(QStringLiteral("huge.jpg"), 65537), QStringLiteral("huge.jpg"));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].text, QStringLiteral("Image must be no larger than 64Kb"));
    EXPECT_EQ(seams->messages[0].title, QStringLiteral("Invalid Image Size"));
    EXPECT_EQ(seams->messages[0].icon, Seams::Icon::Exclamation);
    const auto row = Db::FirstRow(QStringLiteral("SELECT Logo_Name, Logo_Size FROM company_details"));
    EXPECT_EQ(row->value(QStringLiteral("Logo_Name")).toString(), QStringLiteral("big.jpg"));
    EXPECT_EQ(row->value(QStringLiteral("Logo_Size")).toLongLong(), 65536);

    // A stale file of another size is replaced whole, through a temporary file.
    QDir(dataFolder()).mkpath(QStringLiteral("image"));
    { QFile old(LogoFilePath()); old.open(QIODevice::WriteOnly); old.write("old logo"); }
    SetLogo();
    EXPECT_EQ(readAll(LogoFilePath()), readAll(QDir(dataFolder()).filePath(QStringLiteral("big.jpg"))));
    const QStringList left = QDir(QFileInfo(LogoFilePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList({"logo.dat"}));
    EXPECT_EQ(GetLogoLink(), QFileInfo(LogoFilePath()).absoluteFilePath());
    EXPECT_TRUE(GetLogoLink().endsWith(QStringLiteral("/image/logo.dat")));
    EXPECT_EQ(seams->messages.size(), 1);
}

TEST_F(CompanyDetailsTest, NoLogoGivesAnEmptyLink)
{
    // No row: nothing stored, no file, no message.
    SaveLogo(writePicture(QStringLiteral("a.jpg"), 10), QStringLiteral("a.jpg"));
    SetLogo();
    EXPECT_FALSE(QFile::exists(LogoFilePath()));
    EXPECT_EQ(GetLogoLink(), QString());

    // A row without a logo: the folder is made, no file written; a stray file is not linked.
    addCompany();
    SetLogo();
    EXPECT_TRUE(QFileInfo(QFileInfo(LogoFilePath()).absolutePath()).isDir());
    EXPECT_FALSE(QFile::exists(LogoFilePath()));
    { QFile stray(LogoFilePath()); stray.open(QIODevice::WriteOnly); stray.write("stray"); }
    EXPECT_EQ(GetLogoLink(), QString());
    Db::Exec(QStringLiteral("UPDATE company_details SET Logo_Size = 0"));
    EXPECT_EQ(GetLogoLink(), QString());
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(seams->fileDialogs.isEmpty());
}

TEST_F(CompanyDetailsTest, SizeMismatchAndMissingFileAreReported)
{
    addCompany();
    Db::Exec(QStringLiteral("UPDATE company_details SET Logo = ?, Logo_Size = 1001"), {QByteArray(1000, 'x')});
    EXPECT_EQ(GetLogoLink(), QString());
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].text, QStringLiteral("File does not match!"));
    EXPECT_EQ(seams->messages[0].title, QStringLiteral("Invalid File"));

    // The logo file cannot be written (its name is taken by a folder): the user locates the picture,
    // which is linked only when it is the stored logo.
    seams->clear();
    Db::Exec(QStringLiteral("UPDATE company_details SET Logo_Size = 1000"));
    QFile::remove(LogoFilePath());
    QDir().mkpath(LogoFilePath());
    const QString located = QDir(dataFolder()).filePath(QStringLiteral("located.bmp"));
    {
        QFile f(located);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
    }
    const QString otherPicture = writePicture(QStringLiteral("other.bmp"), 1000);
    seams->openFiles.enqueue(located);
    seams->openFiles.enqueue(QString()); // cancelled
    seams->openFiles.enqueue(otherPicture); // the right size but not the logo
    EXPECT_EQ(GetLogoLink(), QFileInfo(located).absoluteFilePath());
    EXPECT_EQ(GetLogoLink(), QString());
    EXPECT_EQ(GetLogoLink(), QString());
    const QStringList texts = seams->messageTexts();
    ASSERT_EQ(texts.size(), 7);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Error in OstrevanBas.SetLogo : ")));
    EXPECT_EQ(texts[1], QStringLiteral("Please Locate the Logo."));
    EXPECT_EQ(texts[6], QStringLiteral("File does not match!"));
    EXPECT_EQ(seams->fileDialogs.size(), 3);
    EXPECT_EQ(seams->fileDialogs[0].filter.left(15), QStringLiteral("All Image Files"));
}

TEST_F(CompanyDetailsTest, AStaleLogoFileOfTheRightSizeIsNotLinked)
{
    // The stored logo was removed, but an old file of the recorded size is still there.
    addCompany();
    QDir().mkpath(QFileInfo(LogoFilePath()).absolutePath());
    {
        QFile f(LogoFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'o'));
    }
    Db::Exec(QStringLiteral("UPDATE company_details SET Logo = NULL, Logo_Size = 1000"));
    EXPECT_EQ(GetLogoLink(), QString());
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("File does not match!")});
}
