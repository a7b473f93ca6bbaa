// The export's working file, written in place: each call of its write failing, or the
// export stopped there, and every document still ends in exactly one finished file.
#include "accountslink/ExportFixture.h"
#include "core/WholeFile.h"

#include <cerrno>

using namespace AccountsLink;

namespace {

struct Stopped {};
enum class Fault { Error, StopBefore, StopAfter };

struct Injection {
    int at = 0;
    Fault fault = Fault::Error;
    int count = 0;
} g_inject;

const WholeFile::Calls Real = WholeFile::SystemCalls();

bool strikes()
{
    if (++g_inject.count != g_inject.at) return false;
    if (g_inject.fault == Fault::StopBefore) throw Stopped{};
    if (g_inject.fault == Fault::StopAfter) return false;
    errno = EIO;
    return true;
}

template <typename R>
R after(R result)
{
    if (g_inject.count == g_inject.at && g_inject.fault == Fault::StopAfter) throw Stopped{};
    return result;
}

const WholeFile::Calls Injected{
    [](const char *p, int f, mode_t m) { return strikes() ? -1 : after(Real.open(p, f, m)); },
    [](int fd, const void *b, size_t n) -> ssize_t { return strikes() ? -1 : after(Real.write(fd, b, n)); },
    [](int fd) { return strikes() ? -1 : after(Real.fsync(fd)); },
    [](int fd) {
        const bool fails = strikes();
        const int rc = after(Real.close(fd));
        if (fails) errno = EIO;
        return fails ? -1 : rc;
    },
    [](const char *a, const char *b) { return strikes() ? -1 : after(Real.rename(a, b)); },
    [](const char *p) { return strikes() ? -1 : after(Real.unlink(p)); },
    [](int fd, mode_t m) { return strikes() ? -1 : after(Real.fchmod(fd, m)); },
    [](int fd, uid_t u, gid_t g) { return strikes() ? -1 : after(Real.fchown(fd, u, g)); },
    [](int fd, int op) { return strikes() ? -1 : after(Real.flock(fd, op)); },
};

struct InjectedCalls {
    explicit InjectedCalls(const Injection &i)
    {
        g_inject = i;
        WholeFile::SetCalls(Injected);
    }
    ~InjectedCalls() { WholeFile::SetCalls(Real); }
};

} // namespace

TEST_F(ExportTest, TheWorkingFileFailingOrStoppedAtEachCallLeavesEachDocumentInExactlyOneFile)
{
    auto contents = [&](const QString &path) { return QFile::exists(path) ? readFile(path) : QString(); };
    const QString first = out("first.csv"), second = out("second.csv");
    int calls = 0;
    {
        addOrder(200, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(100, 200, QStringLiteral("2006-01-05"));
        InjectedCalls counting(Injection{});
        seams->saveFiles.enqueue(out("counted.csv"));
        SageExport();
        calls = g_inject.count;
        ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        seams->clear();
    }
    // Opened, written, flushed and closed, and its folder flushed: nothing else.
    ASSERT_EQ(calls, 7);
    int round = 0;
    for (int at = 1; at <= calls; ++at)
        for (const Fault fault : {Fault::Error, Fault::StopBefore, Fault::StopAfter}) {
            ++round;
            SCOPED_TRACE(QStringLiteral("call %1, fault %2").arg(at).arg(int(fault)).toStdString());
            const int invoice = 100 + round, credit = 300 + round;
            addOrder(200 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
            addInvoice(invoice, 200 + round, QStringLiteral("2006-01-05"));
            addCredit(credit, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
            QFile::remove(first);
            QFile::remove(second);
            seams->saveFiles.enqueue(first);
            {
                InjectedCalls injected(Injection{at, fault, 0});
                if (fault == Fault::Error) {
                    SageExport();
                } else {
                    EXPECT_THROW(SageExport(), Stopped);
                }
            }
            // A failed write marks nothing and leaves nothing; one that went on is whole.
            if (fault == Fault::Error) {
                const bool exported = status("invoice", "Invoice_No", invoice) == QLatin1String("Uploaded");
                EXPECT_EQ(seams->messages.size(), exported ? 0 : 1);
                EXPECT_EQ(QFile::exists(first), exported);
                EXPECT_TRUE(workingFiles().isEmpty());
                EXPECT_EQ(pendingRows(), 0);
                if (!exported) {
                    EXPECT_EQ(status("credits", "Credit_No", credit), QStringLiteral("Complete"));
                }
            }
            seams->clear();
            // The next export finishes or undoes what was left.
            seams->saveFiles.enqueue(second);
            SageExport();
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            const QString files = contents(first) + contents(second);
            EXPECT_EQ(files.count(QStringLiteral(",'%1', ").arg(invoice)), 1) << files.toStdString();
            EXPECT_EQ(files.count(QStringLiteral("'Credit: %1'").arg(credit)), 1) << files.toStdString();
            EXPECT_EQ(files.count(QStringLiteral("\r\n")), 2) << files.toStdString();
            EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
            EXPECT_EQ(status("credits", "Credit_No", credit), QStringLiteral("Uploaded"));
            EXPECT_EQ(pendingRows(), 0);
            EXPECT_TRUE(workingFiles().isEmpty());
            seams->clear();
        }
}
