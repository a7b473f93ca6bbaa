#include "core/CompanyDetails.h"

#include "data/AppError.h"
#include "core/Helpers.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/WholeFile.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace OstrevanBas {

namespace {

const QString Module = QStringLiteral("OstrevanBas");

// The one company_details row is the first one.
std::optional<QVariant> firstRowValue(const QString &column)
{
    QSqlQuery q = Db::Exec(QStringLiteral("SELECT ") + column +
                           QStringLiteral(" FROM company_details ORDER BY rowid LIMIT 1"));
    if (!q.next()) return std::nullopt;
    return q.value(0);
}

[[noreturn]] void fileFailure(const QString &what, const QString &path, const QString &reason)
{
    throw AppError(ErrorNumber::Generic, what + QStringLiteral(" ") + QDir::toNativeSeparators(path) +
                                             QStringLiteral(": ") + reason);
}

qint64 storedLogoSize()
{
    const auto size = firstRowValue(QStringLiteral("Logo_Size"));
    return size ? size->toLongLong() : 0;
}

// A file is the logo only when it holds exactly the stored bytes and their recorded
// size; an old file left by a failed or skipped write is not.
bool isStoredLogo(const QString &path, qint64 size)
{
    if (QFileInfo(path).size() != size) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const auto logo = firstRowValue(QStringLiteral("Logo"));
    return logo && !logo->isNull() && file.readAll() == logo->toByteArray();
}

void fileDoesNotMatch()
{
    Seams::MsgBox(QStringLiteral("File does not match!"), Seams::Icon::Exclamation, Seams::Buttons::OK,
                  QStringLiteral("Invalid File"));
}

} // namespace

QString LogoFilePath() { return QDir(Db::DataFolder()).filePath(QStringLiteral("image/logo.dat")); }

void LoadCompanyName()
{
    const auto name = firstRowValue(QStringLiteral("Name"));
    CompanyName = name ? Db::Text(*name) : QString();
}

void SaveLogo(const QString &picturePath, const QString &logoName)
{
    try {
        QFile file(picturePath);
        if (!file.open(QIODevice::ReadOnly)) fileFailure(QStringLiteral("Cannot read"), picturePath, file.errorString());
        const QByteArray bytes = file.read(MaxLogoBytes + 1);
        if (bytes.size() > MaxLogoBytes) {
            Seams::MsgBox(QStringLiteral("Image must be no larger than 64Kb"), Seams::Icon::Exclamation,
                          Seams::Buttons::OK, QStringLiteral("Invalid Image Size"));
            return;
        }
        // No row: nothing is stored.
        Db::Exec(QStringLiteral("UPDATE company_details SET Logo_Name = ?, Logo_Size = ?, Logo = ? "
                                "WHERE rowid = (SELECT MIN(rowid) FROM company_details)"),
                 {logoName, qint64(bytes.size()), bytes});
    } catch (const AppError &e) {
        ReportError(Module, QStringLiteral("SaveLogo"), e.number(), e.description());
    }
}

void SetLogo()
{
    try {
        const QString path = LogoFilePath();
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) fileFailure(QStringLiteral("Cannot create the folder"), folder, QString());
        const auto logo = firstRowValue(QStringLiteral("Logo"));
        if (!logo || logo->isNull()) return; // an existing file stays as it is
        // Whole or not at all, so that another workstation never reads half a logo.
        const Outcome written = WholeFile::Write(path, logo->toByteArray());
        if (!written) throw AppError(written.number, written.text);
        if (!written.text.isEmpty()) Seams::MsgBox(written.text, written.icon);
    } catch (const AppError &e) {
        ReportError(Module, QStringLiteral("SetLogo"), e.number(), e.description());
    }
}

QString GetLogoLink()
{
    try {
        SetLogo();
        const qint64 size = storedLogoSize();
        if (size == 0) return QString();
        const QString path = LogoFilePath();
        if (FileExists(path)) {
            if (isStoredLogo(path, size)) return QFileInfo(path).absoluteFilePath();
            fileDoesNotMatch();
            return QString();
        }
        Seams::MsgBox(QStringLiteral("Please Locate the Logo."));
        Seams::FileChoice choice;
        choice.filter = QStringLiteral("All Image Files (*.jpg *.jpeg *.bmp *.gif *.png)");
        const QString chosen = Seams::current().openFile(choice);
        // The located picture must be the stored logo too.
        if (chosen.isEmpty() || !FileExists(chosen)) return QString();
        if (!isStoredLogo(chosen, size)) {
            fileDoesNotMatch();
            return QString();
        }
        return QFileInfo(chosen).absoluteFilePath();
    } catch (const AppError &e) {
        ReportError(Module, QStringLiteral("GetLogoLink"), e.number(), e.description());
    }
    return QString();
}

} // namespace OstrevanBas
