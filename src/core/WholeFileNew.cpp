// The writer's second way: a new file of the caller's own, written in place.
#include "core/WholeFile.h"

#include "core/WholeFileSteps.h"
#include "data/AppError.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>

namespace WholeFile {

using namespace Steps;

// The file is created under its final name, so a failure after the open leaves a partial file
// there for the caller to remove. The folder is flushed last, once the file's own bytes are
// flushed and its descriptor is closed.
Outcome WriteNew(const QString &path, const QByteArray &bytes)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    const QByteArray file = Local(target);
    const QByteArray folder = FolderPart(file);
    RemoveLeftovers(folder);
    auto failed = [&](int error, int step) {
        return Outcome::Failed(ErrorNumber::PathFileAccess, FailureText(NamedAs(target, file), error, step, Left{true, {}, 0}),
                               Seams::Icon::Exclamation);
    };
    // O_TRUNC empties a file already there, and O_NOFOLLOW makes the open fail where the last part
    // of the path is a link.
    const int fd = Retrying([&] { return InUse().open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666); });
    if (fd < 0) return failed(errno, Creating);
    if (const int error = WriteAll(fd, bytes)) {
        InUse().close(fd);
        return failed(error, Writing);
    }
    if (Retrying([&] { return InUse().fsync(fd); }) != 0) {
        // Kept before the close, which may set errno itself.
        const int error = errno;
        InUse().close(fd);
        return failed(error, Flushing);
    }
    if (const int error = Close(fd)) return failed(error, Closing);
    if (const int error = Steps::FlushFolder(folder, InUse())) return failed(error, StoringName);
    return Outcome::Done();
}

} // namespace WholeFile
