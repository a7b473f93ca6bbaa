#include "accountslink/FolderFlushes.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<int(const QString &)> g_onFlush;
thread_local bool g_inHook = false;

// The test's answer for a folder's flush; 0 for a file, or while the test itself flushes.
int answer(int fd)
{
    struct stat st{};
    if (!g_onFlush || g_inHook || ::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    char target[4096];
    const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target);
    if (n <= 0) return 0;
    g_inHook = true;
    const int error = g_onFlush(QDir::cleanPath(QFile::decodeName(QByteArray(target, int(n)))));
    g_inHook = false;
    return error;
}

template <class F> F next(const char *name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

} // namespace

FolderFlushes::FolderFlushes(std::function<int(const QString &)> onFlush) { g_onFlush = std::move(onFlush); }
FolderFlushes::~FolderFlushes() { g_onFlush = nullptr; }

// Taken before the C library's, for the program and every library it calls.
extern "C" int fsync(int fd)
{
    static const auto system = next<int (*)(int)>("fsync");
    if (const int error = answer(fd)) {
        errno = error;
        return -1;
    }
    return system(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto system = next<int (*)(int)>("fdatasync");
    if (const int error = answer(fd)) {
        errno = error;
        return -1;
    }
    return system(fd);
}
