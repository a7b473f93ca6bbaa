#include "accountslink/PendingExports.h"

#include "accountslink/ExportLock.h"

#include "core/Handler.h"
#include "core/Seams.h"
#include "core/WholeFile.h"
#include "data/AppError.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace AccountsLink {

namespace Pending {

const QString Writing = QStringLiteral("Writing"), Marked = QStringLiteral("Marked");

namespace {

ExportStepHook g_stepHook;

// The longest name the folder takes, in bytes.
qsizetype nameLimit(const QString &folder)
{
    const long limit = pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : 255;
}

// The path as the file system names it: its bytes, never a conversion through the locale.
std::filesystem::path onDisk(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return std::filesystem::path(std::string(bytes.constData(), std::size_t(bytes.size())));
}

// Whether a path holds nothing for certain; in a folder that cannot be searched there is no telling.
enum class Presence { Absent, Present, Unknown };

Presence presence(const QString &path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(onDisk(path), error);
    if (status.type() == std::filesystem::file_type::not_found) return Presence::Absent;
    return error ? Presence::Unknown : Presence::Present;
}

bool occupied(const QFileInfo &f) { return f.exists() || f.isSymLink(); }

// The empty file an export takes its final name with, before anything is marked.
bool isReservation(const QFileInfo &f) { return f.isFile() && !f.isSymLink() && f.size() == 0; }

// 0, or why the export's own empty file there could not be removed.
int removeReservation(const QString &path)
{
    if (!isReservation(QFileInfo(path))) return 0;
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

// What a file of an export holds against what the export wrote (told by content, or by
// size alone on rows from before the content was kept): the lines written, others, a
// file that cannot be told, nothing that holds lines (no file, or an empty one), or no
// telling at all (the folder cannot be searched).
enum class Content { Written, Changed, Untold, Nothing, Unknown };

Content judge(const QString &path, const PendingExport &p)
{
    if (presence(path) == Presence::Unknown) return Content::Unknown;
    const QFileInfo f(path);
    if (!f.isFile() || (f.size() == 0 && p.size.toLongLong() > 0)) return Content::Nothing;
    if (!p.size.isNull() && f.size() != p.size.toLongLong()) return Content::Changed;
    if (!p.written.isNull()) {
        const std::optional<bool> same = SameBytes(path, p.written);
        if (!same) return Content::Untold;
        return *same ? Content::Written : Content::Changed;
    }
    if (p.hash.isNull()) return Content::Untold;
    const QString now = FileHash(path);
    if (now.isEmpty()) return Content::Untold;
    return now == p.hash.toString() ? Content::Written : Content::Changed;
}

// What stands at an export's final name once its working file is gone.
Content judgeFinal(const PendingExport &p)
{
    if (presence(p.working) == Presence::Unknown) return Content::Unknown;
    return judge(p.final, p);
}

// Why an export cannot be finished from here, in words that follow "because", and
// whether this computer can finish it once that is put right (otherwise only the
// computer that wrote it can).
struct Stuck {
    QString cause;
    bool laterHere;
    // The file is in place, only not yet stored for certain.
    bool inPlace = false;
};

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString unfinishedElsewhere(const PendingExport &p, const Stuck &s)
{
    return QStringLiteral("%1 began a transactions export to %2 and did not finish it, and this computer cannot finish it "
                          "because %3\r\nIts documents are marked as uploaded and go into no other file until then.\r\n")
               .arg(p.computer, p.final, s.cause) +
           (s.laterHere ? QStringLiteral("To finish it, start the transactions export on %1, or on this computer once that is put right.")
                        : QStringLiteral("To finish it, start the transactions export on %1."))
               .arg(p.computer);
}

QString changedText(const PendingExport &p, bool mine)
{
    const QString whose = mine ? QStringLiteral("this computer's export") : QStringLiteral("the export of %1").arg(p.computer);
    return QStringLiteral("The transactions file %1 is not as %2 wrote it: it has been changed "
                          "since.\r\nIts documents stay marked as uploaded and go into no other file. Check that file "
                          "before the accounts package imports it.")
        .arg(p.final, whose);
}

// Gives the documents of an export whose lines are gone back to the next export, in the
// caller's transaction; what to tell once it is committed.
QStringList giveBack(QSqlDatabase db, const PendingExport &p)
{
    {
        Db::TransactionGuard tx(db);
        const QVariantList id{p.id}, id2{p.id, p.id};
        Db::Run(QStringLiteral("UPDATE invoice SET Status = 'Complete' WHERE Status = 'Uploaded' AND Invoice_No IN "
                               "(SELECT Document_No FROM export_documents WHERE Export_Id = ? AND Document = 'invoice')"), id, db);
        Db::Run(QStringLiteral("UPDATE credits SET Status = 'Complete' WHERE Status = 'Uploaded' AND Credit_No IN "
                               "(SELECT Document_No FROM export_documents WHERE Export_Id = ? AND Document = 'credits')"), id, db);
        Db::Run(QStringLiteral("UPDATE sales_order SET Status = (SELECT d.Previous_Status FROM export_documents d WHERE "
                               "d.Export_Id = ? AND d.Document = 'sales_order' AND d.Document_No = sales_order.Sales_Order_No) "
                               "WHERE Status = 'Uploaded' AND Sales_Order_No IN "
                               "(SELECT Document_No FROM export_documents WHERE Export_Id = ? AND Document = 'sales_order')"), id2, db);
        Db::Run(QStringLiteral("DELETE FROM export_documents WHERE Export_Id = ?"), id, db);
        // Another export of this computer may have dealt with it meanwhile.
        if (Db::ExecCount(QStringLiteral("DELETE FROM export_in_flight WHERE id = ? AND State = 'Marked'"), id, db) != 1) return {};
        // The row goes only with its empty files.
        removeReservation(p.final);
        removeReservation(p.working);
        if (isReservation(QFileInfo(p.final)) || isReservation(QFileInfo(p.working)))
            throw AppError(ErrorNumber::PathFileAccess,
                           QStringLiteral("Path/File access error: an empty file the export to %1 left in the folder %2 cannot "
                                          "be removed. That export was not finished, and the lines it wrote can no longer be "
                                          "found.\r\nOnce the empty files can be removed, start the export again: its documents "
                                          "then go into the next transactions file.")
                               .arg(p.final, folderOf(p.final)));
        tx.commit();
    }
    return {QStringLiteral("The export to %1 was not finished, and the lines it wrote can no longer be found.\r\nIts "
                           "documents are complete again and go into the next transactions file.")
                .arg(p.final)};
}

void cleared(QSqlDatabase db, const PendingExport &p)
{
    Db::TransactionGuard tx(db);
    Db::Run(QStringLiteral("DELETE FROM export_documents WHERE Export_Id = ?"), {p.id}, db);
    Db::Run(QStringLiteral("DELETE FROM export_in_flight WHERE id = ?"), {p.id}, db);
    tx.commit();
}

// The working file takes the final name over nothing but the export's own empty file:
// that goes first, and the rename then refuses a name taken meanwhile. 0 or the error;
// throws Stuck when the empty file stays.
int putInPlace(const PendingExport &p)
{
    if (const int error = removeReservation(p.final))
        throw Stuck{QStringLiteral("the export's own empty file %1 could not be removed (%2).").arg(p.final, systemText(error)), true};
    const QByteArray from = QFile::encodeName(p.working), to = QFile::encodeName(p.final);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot refuse: the name was free a moment ago.
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

QString finishedText(const PendingExport &p, const AppError &e)
{
    return QStringLiteral("The transactions file %1 is finished and every document in it is marked as uploaded. Only the "
                          "record of that export could not be removed from the database (%2); the next transactions export "
                          "removes it.")
        .arg(p.final, e.description());
}

// An export whose marks are committed: its working file, found by its name, which
// carries the row, is the export's own on any computer and takes the final name once
// it is compared with what was written. It is the finished file whatever it holds now;
// a change is told, never undone, and a file emptied gives its documents back. Without
// the working file, another computer finishes it only from what it can tell of the
// file at its name: the same path may name a folder of that computer's own here, so
// only the writing computer gives its documents back, or clears a row whose file it
// cannot tell by content. Judged and finished under the write lock, the row read again
// there: two computers finishing it at once cannot judge it between the other's steps.
// The folder is flushed before the row that guards the file goes. What to tell once the
// transaction is over; throws Stuck with the row kept.
QStringList finishMarked(QSqlDatabase db, const PendingExport &p, bool mine)
{
    const QFileInfo finalFile(p.final);
    const QString folder = finalFile.absolutePath();
    Db::TransactionGuard tx(db);
    // Finished or given back meanwhile.
    if (!Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_in_flight WHERE id = ? AND State = ?"), {p.id, Marked}, db).toInt())
        return {};
    std::optional<Content> found;
    if (QFileInfo(p.working).isFile()) {
        if (occupied(finalFile) && !isReservation(finalFile)) {
            // Without the working file another export has just put it in place.
            if (QFile::exists(p.working)) throw Stuck{QStringLiteral("%1 is held by another file or folder.").arg(p.final), true};
        } else {
            Reached(ExportStep::Looked);
            const Content working = judge(p.working, p);
            // Emptied, its lines are gone; gone itself, the final name tells.
            if (working == Content::Nothing && QFileInfo(p.working).isFile()) {
                const QStringList told = giveBack(db, p);
                tx.commit();
                return told;
            }
            const int error = working == Content::Nothing ? 0 : putInPlace(p);
            if (error && QFile::exists(p.working))
                throw Stuck{QStringLiteral("the file could not take the name %1 in the folder %2 (%3).")
                                .arg(finalFile.fileName(), folder, systemText(error)),
                            true};
            if (!error && working != Content::Nothing) found = working;
        }
    } else if (!finalFile.dir().exists()) {
        throw Stuck{QStringLiteral("the folder %1 cannot be reached.").arg(folder), true};
    }
    // Told by the working file's name, the lines are the export's own here.
    const bool own = mine || found.has_value();
    if (!found) found = judgeFinal(p);
    switch (*found) {
    case Content::Unknown:
        throw Stuck{QStringLiteral("the folder %1 cannot be read.").arg(folder), true};
    case Content::Nothing: {
        if (!mine)
            throw Stuck{QStringLiteral("neither %1 nor the lines written for it can be found from this computer.").arg(p.final),
                        false};
        const QStringList told = giveBack(db, p);
        tx.commit();
        return told;
    }
    case Content::Changed:
        if (!own) throw Stuck{QStringLiteral("the file at %1 is not the one %2 wrote.").arg(p.final, p.computer), false};
        break;
    case Content::Untold:
        if (!own)
            throw Stuck{QStringLiteral("it cannot tell whether the file at %1 is the one %2 wrote.").arg(p.final, p.computer), false};
        break;
    case Content::Written:
        break;
    }
    Reached(ExportStep::Renamed);
    if (const int error = WholeFile::FlushFolder(folder))
        throw Stuck{QStringLiteral("the disk that holds the folder %1 reported a fault while storing %2 (%3).")
                        .arg(folder, finalFile.fileName(), systemText(error)),
                    true, true};
    QStringList told;
    try {
        cleared(db, p);
        tx.commit();
    } catch (const AppError &e) {
        told << finishedText(p, e);
    }
    if (*found == Content::Changed) told << changedText(p, mine);
    return told;
}

void tell(const QStringList &boxes)
{
    for (const QString &text : boxes) Seams::MsgBox(text, Seams::Icon::Exclamation);
}

// What an undo left: nothing, files, anything at all in a folder that cannot be
// searched, or a file at its name that is not its own (left as it is); or the row
// found committed, or gone; or the row itself kept by a fault of the database.
enum class Left { Nothing, Files, Unread, Foreign, Committed, Record };

// An export stopped before its marks were committed marked nothing: its files go with
// its row, and the row stays while they cannot go or cannot be told. It makes its
// working file and then takes its final name, both under the write lock, and no export
// takes a name that an earlier standing row holds; so an empty file at that name is its
// own, unless the export itself knows it took none or another standing row holds the
// name. Judged under the lock, by any computer, once the export is known to be stopped:
// the export makes its files only while it holds the lock, so its working file gone, its
// empty file is all it left.
Left undoWriting(QSqlDatabase db, const PendingExport &p)
{
    Db::TransactionGuard tx(db);
    if (presence(p.working) == Presence::Unknown || presence(p.final) == Presence::Unknown) return Left::Unread;
    // Gone meanwhile, or committed by the export itself: nothing to undo here.
    if (Db::ExecCount(QStringLiteral("DELETE FROM export_in_flight WHERE id = ? AND State = 'Writing'"), {p.id}, db) != 1) {
        const bool stands = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_in_flight WHERE id = ?"), {p.id}, db).toInt();
        return stands ? Left::Committed : Left::Nothing;
    }
    const bool working = !p.working.isEmpty() && QFileInfo(p.working).isFile();
    bool foreign = false;
    if (p.maybeNamed && (working || RowHolding(db, p.final).isEmpty())) {
        // The working file goes last: it is what tells the empty file is this export's.
        removeReservation(p.final);
        const QFileInfo there(p.final);
        if (isReservation(there)) return Left::Files;
        foreign = occupied(there);
    }
    if (working && !QFile::remove(p.working) && presence(p.working) != Presence::Absent) return Left::Files;
    tx.commit();
    return foreign ? Left::Foreign : Left::Nothing;
}

// What the export itself made stands in the folder.
bool madeFiles(const PendingExport &p)
{
    return (!p.working.isEmpty() && QFileInfo(p.working).isFile()) || (p.maybeNamed && isReservation(QFileInfo(p.final)));
}

QString leftText(const PendingExport &p, Left left, const QString &cause = QString())
{
    if (left == Left::Record)
        return QStringLiteral("Nothing is marked as uploaded. The record of the export could not be removed from the database "
                              "(%1); the next export removes it%2.")
            .arg(cause, madeFiles(p) ? QStringLiteral(", and the files it left beside %1").arg(p.final) : QString());
    if (left == Left::Unread)
        return QStringLiteral("Nothing is marked as uploaded. The folder %1 cannot be read, so what the export left there "
                              "cannot be removed; once that folder can be read, the next export removes it.")
            .arg(folderOf(p.final));
    if (left == Left::Foreign)
        return QStringLiteral("Nothing is marked as uploaded. The file now at %1 is not the export's own, so it was left as "
                              "it is.")
            .arg(p.final);
    return QStringLiteral("Nothing is marked as uploaded. Its empty file %1, or the lines it wrote beside it, could not be "
                          "removed; the next export removes them.")
        .arg(p.final);
}

// The row as it stands now, or nothing once it is gone.
std::optional<PendingExport> rowOf(QSqlDatabase db, const QVariant &id)
{
    const auto r = Db::FirstValues(QStringLiteral("SELECT id, Computer, State, Working_File, Final_File, File_Size, File_Hash "
                                                  "FROM export_in_flight WHERE id = ?"),
                                   {id}, db);
    if (!r) return std::nullopt;
    return PendingExport{r->at(0).toLongLong(), Db::Text(r->at(1)), Db::Text(r->at(2)), Db::Text(r->at(3)),
                         Db::Text(r->at(4)), r->at(5), r->at(6)};
}

} // namespace

void Reached(ExportStep step)
{
    if (g_stepHook) g_stepHook(step);
}

namespace {
// The computer as a working file's name carries it.
QString hostPart(const QString &computer)
{
    QString host = computer.left(64);
    return host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
}
} // namespace

QString WorkingName(const QString &path, const QString &computer, qint64 exportId)
{
    const QFileInfo f(path);
    const QString host = hostPart(computer);
    const QString tail = QStringLiteral(".%1.%2.exporting").arg(host).arg(exportId);
    // The final name is cut, never the part that makes the name this export's alone.
    const qsizetype limit = nameLimit(f.absolutePath());
    QString name = f.fileName();
    while (!name.isEmpty() && QFile::encodeName(QLatin1Char('~') + name + tail).size() > limit) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
    }
    return f.dir().filePath(QLatin1Char('~') + name + tail);
}

void TidyOwn(QSqlDatabase db, const QString &folder, const QString &computer)
{
    const QDir dir(folder);
    const QRegularExpression named(QStringLiteral("^~(.*)\\.%1\\.(\\d+)\\.exporting$").arg(QRegularExpression::escape(hostPart(computer))),
                                   QRegularExpression::CaseInsensitiveOption);
    for (const QString &name : dir.entryList({QStringLiteral("~*.exporting")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = named.match(name);
        if (!m.hasMatch()) continue;
        const qint64 id = m.captured(2).toLongLong();
        if (Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_in_flight WHERE id = ?"), {id}, db).toInt()) continue;
        const QString working = dir.filePath(name), final = dir.filePath(m.captured(1));
        // The name it was made for, when the working file's name holds it whole.
        if (WorkingName(final, computer, id) == working && RowHolding(db, final).isEmpty()) {
            removeReservation(final);
            // The working file goes last: it is what tells the empty file was its export's.
            if (isReservation(QFileInfo(final))) continue;
        }
        QFile::remove(working);
    }
}

QString RowHolding(QSqlDatabase db, const QString &path, qint64 except, qint64 before)
{
    return Db::Text(Db::Scalar(QStringLiteral("SELECT Computer FROM export_in_flight WHERE Final_File = ? AND id <> ? "
                                              "AND (? = 0 OR id < ?) ORDER BY id LIMIT 1"),
                               {path, except, before, before}, db));
}

namespace {
// SHA-256 through libsodium: the digest Qt gives, in about 60 % of its time, which counts
// on an export of many megabytes.
class Sha256 {
public:
    Sha256()
    {
        static const bool ready = sodium_init() >= 0;
        Q_UNUSED(ready);
        crypto_hash_sha256_init(&m_state);
    }
    void add(const char *bytes, qsizetype size)
    {
        crypto_hash_sha256_update(&m_state, reinterpret_cast<const unsigned char *>(bytes), size_t(size));
    }
    QString hex()
    {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&m_state, digest);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
    }

private:
    crypto_hash_sha256_state m_state;
};
} // namespace

QString HashOf(const QByteArray &bytes)
{
    Sha256 hash;
    hash.add(bytes.constData(), bytes.size());
    return hash.hex();
}

QString FileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    Sha256 hash;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(piece.data(), piece.size());
        if (n < 0) return QString();
        if (n == 0) return hash.hex();
        hash.add(piece.constData(), n);
    }
}

std::optional<bool> SameBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile f(path);
    auto unread = [&]() -> std::optional<bool> {
        if (error) *error = f.errorString();
        return std::nullopt;
    };
    if (!f.open(QIODevice::ReadOnly)) return unread();
    if (f.size() != bytes.size()) return false;
    // In pieces, so that a file changed meanwhile is told by what it holds.
    constexpr qint64 piece = 1 << 20;
    QByteArray buffer(piece, Qt::Uninitialized);
    qint64 at = 0;
    for (;;) {
        const qint64 n = f.read(buffer.data(), piece);
        if (n < 0) return unread();
        if (n == 0) return at == bytes.size();
        if (at + n > bytes.size() || std::memcmp(buffer.constData(), bytes.constData() + at, size_t(n)) != 0) return false;
        at += n;
    }
}

QString StillPending(const PendingExport &p)
{
    return QStringLiteral("\r\nThe documents are marked as uploaded and their lines are complete beside it, in the folder "
                          "%1.\r\nOnce %2 can be written (its folder reachable, the name free), start the export again: it "
                          "puts the file in place before anything else.")
        .arg(folderOf(p.final), p.final);
}

void FinishOwn(QSqlDatabase db, const PendingExport &p)
{
    try {
        tell(finishMarked(db, p, true));
    } catch (const Stuck &s) {
        if (s.inPlace)
            throw AppError(ErrorNumber::PathFileAccess,
                           QStringLiteral("Path/File access error: %1 is in place, but %2\r\nIts documents are marked as "
                                          "uploaded. Check that disk: the next export makes sure of the file before anything else.")
                               .arg(p.final, s.cause));
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: ") + s.cause + StillPending(p));
    }
}

QString UndoOwn(QSqlDatabase db, const PendingExport &p)
{
    Left left = Left::Nothing;
    QString cause;
    if (p.id)
        Caught([&] { left = undoWriting(db, p); },
               [&](int, const QString &description) {
                   left = Left::Record;
                   cause = description;
               });
    return left == Left::Nothing || left == Left::Committed ? QString() : QStringLiteral("\r\n") + leftText(p, left, cause);
}

} // namespace Pending

using namespace Pending;

ExportStepHook SetExportStepHook(ExportStepHook hook)
{
    ExportStepHook previous = std::move(g_stepHook);
    g_stepHook = std::move(hook);
    return previous;
}

void FinishPendingExports(QSqlDatabase db)
{
    const QString here = Seams::LocalComputerName();
    QStringList told;
    // Each row judged as it stands when it is acted on: another export may have
    // finished or undone it since the list was read.
    for (const QVariantList &id : Db::RowValues(QStringLiteral("SELECT id FROM export_in_flight ORDER BY id"), {}, db)) {
        std::optional<PendingExport> p = rowOf(db, id.at(0));
        if (!p) continue;
        Reached(ExportStep::Finishing);
        // Held by its running export, or by another computer finishing it: left to that one.
        // Its lock held here, it is this export's to finish or undo.
        ExportLock lock;
        if (const int error = lock.take(p->id)) {
            if (error != EAGAIN)
                told << QStringLiteral("The transactions export to %1 that %2 began was left as it is: whether it is still "
                                       "running cannot be told (%3). The next export looks at it again.")
                            .arg(p->final, p->computer, systemText(error));
            continue;
        }
        if (p->state.compare(Writing, Qt::CaseInsensitive) == 0) {
            const Left left = undoWriting(db, *p);
            if (left != Left::Nothing && left != Left::Committed)
                told << QStringLiteral("The transactions export to %1 was stopped before it finished.\r\n").arg(p->final) +
                            leftText(*p, left);
            // Committed by the export itself meanwhile: then it is finished here.
            if (left == Left::Committed) p = rowOf(db, id.at(0));
            else p.reset();
        }
        if (!p) continue;
        if (p->computer.compare(here, Qt::CaseInsensitive) == 0) {
            FinishOwn(db, *p);
            continue;
        }
        try {
            tell(finishMarked(db, *p, false));
        } catch (const Stuck &s) {
            // Finished meanwhile by its own computer: nothing to tell.
            if (rowOf(db, id.at(0))) told << unfinishedElsewhere(*p, s);
        }
    }
    if (!told.isEmpty()) Seams::MsgBox(told.join(QStringLiteral("\r\n\r\n")), Seams::Icon::Exclamation);
}

} // namespace AccountsLink
