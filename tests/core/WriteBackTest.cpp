/*
 * Tests how a record filled on one workstation is saved after a second one may have changed it.
 * The fixture makes a one-row table and keeps the row as filled; each table-driven case puts that
 * row back, runs one statement on the second connection, queues columns and conditions on a
 * WriteBack, runs it and compares the outcome with what is then stored. The first test saves
 * inside a transaction, the second covers saves with nothing to write, which run outside one. The
 * last test pins down the comparison of single values, nulls and kinds included.
 */
#include "core/WriteBack.h"
#include "data/Database.h"
#include "support/LockWait.h"
#include "support/TestRows.h"
#include "support/TestDatabase.h"

#include <functional>

namespace {

// One record on two workstations: filled here, changed on the other, saved here.
class WriteBackTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // NOCASE makes 'shelf-a2' and 'SHELF-A2' equal to a plain SQL comparison, so the case that
        // only changes capitals passes only if the save compares exactly.
        Db::Run(QStringLiteral("CREATE TABLE record (id INTEGER PRIMARY KEY, a TEXT COLLATE NOCASE, b TEXT, "
                               "n INTEGER, status TEXT)"));
        Db::Run(QStringLiteral("INSERT INTO record VALUES (1, 'shelf-a2', NULL, 5, 'Pending')"));
        // Read once and used by every case, so the row the loops insert again must stay identical
        // to this one.
        filled = *Db::FirstRow(QStringLiteral("SELECT * FROM record WHERE id = 1"));
    }
    QVariantList stored()
    {
        // The column order is that of Case::after. The result is dereferenced unchecked, so the
        // row must exist; cases where it is gone query it themselves.
        return *Db::FirstValues(QStringLiteral("SELECT a, b, n, status FROM record WHERE id = 1"));
    }
    QVariantMap filled;
};

struct Case {
    const char *name;
    const char *elsewhere; // what the other workstation runs after the fill; empty: nothing
    // Queues this user's changes on the WriteBack, given the row as filled; it does not run the
    // save.
    std::function<void(WriteBack &, const QVariantMap &)> here;
    Outcome::Kind kind;
    // Empty means the row must be gone. The read-only test leaves it empty throughout and compares
    // dumps instead.
    QVariantList after; // a, b, n, status
};

} // namespace

// Whatever the other workstation did between the fill and the save, a column this user
// left alone keeps it, and a change of this user's over one of its changes writes nothing.
TEST_F(WriteBackTest, WritesOnlyWhatTheUserChangedAndOnlyOverWhatWasFilled)
{
    // A NULL cell reads back as a null of type QString, so the expected lists need that typed
    // null.
    const QVariant nullText = QVariant(QMetaType::fromType<QString>());
    auto setB = [](WriteBack &w, const QVariantMap &f) { w.set(QStringLiteral("b"), f, QString(), QStringLiteral("X")); };
    auto setA = [](WriteBack &w, const QVariantMap &f) {
        // The old value here differs in case from the filled 'shelf-a2'. With nothing changed
        // elsewhere the save still succeeds, and with 'SHELF-A2' stored elsewhere it fails: the
        // stored value is held against the filled row, not against this argument.
        w.set(QStringLiteral("a"), f, QStringLiteral("SHELF-A2"), QStringLiteral("SHELF-C1"));
    };
    const std::vector<Case> cases{
        {"another column changed elsewhere: both kept", "UPDATE record SET a = 'SHELF-B9'", setB, Outcome::Kind::Done,
         {QStringLiteral("SHELF-B9"), QStringLiteral("X"), 5, QStringLiteral("Pending")}},
        {"the same column changed elsewhere: nothing written", "UPDATE record SET a = 'SHELF-B9'",
         [&](WriteBack &w, const QVariantMap &f) {
             // Only a conflicts, yet b must stay NULL too: one refused column holds back the whole
             // save.
             setA(w, f);
             setB(w, f);
         },
         Outcome::Kind::Failed, {QStringLiteral("SHELF-B9"), nullText, 5, QStringLiteral("Pending")}},
        {"only put into capitals elsewhere is a change", "UPDATE record SET a = 'SHELF-A2'", setA,
         Outcome::Kind::Failed, {QStringLiteral("SHELF-A2"), nullText, 5, QStringLiteral("Pending")}},
        {"a null filled, a value stored elsewhere", "UPDATE record SET b = 'Y'", setB, Outcome::Kind::Failed,
         {QStringLiteral("shelf-a2"), QStringLiteral("Y"), 5, QStringLiteral("Pending")}},
        {"a box left as filled is not written", "UPDATE record SET n = 7",
         [](WriteBack &w, const QVariantMap &f) { w.set(QStringLiteral("n"), f, 5, 5); }, Outcome::Kind::Done,
         {QStringLiteral("shelf-a2"), nullText, 7, QStringLiteral("Pending")}},
        {"a checked column changed elsewhere", "UPDATE record SET n = 7",
         [](WriteBack &w, const QVariantMap &f) {
             // n is checked, not written: filled as 5 and now 7, it stops the write to b.
             w.check(QStringLiteral("n"), f.value(QStringLiteral("n")));
             w.set(QStringLiteral("b"), f, QString(), QStringLiteral("X"));
         },
         Outcome::Kind::Failed, {QStringLiteral("shelf-a2"), nullText, 7, QStringLiteral("Pending")}},
        {"nothing changed elsewhere: written", "", setA, Outcome::Kind::Done,
         {QStringLiteral("SHELF-C1"), nullText, 5, QStringLiteral("Pending")}},
        {"a further condition no longer met", "UPDATE record SET status = 'Complete'",
         [&](WriteBack &w, const QVariantMap &f) {
             setB(w, f);
             // An unmet condition counts as no matching row, hence NotFound and not Failed, though
             // the row is still there with status 'Complete'.
             w.where(QStringLiteral("status = ?"), {QStringLiteral("Pending")});
         },
         Outcome::Kind::NotFound, {QStringLiteral("shelf-a2"), nullText, 5, QStringLiteral("Complete")}},
        {"the row gone", "DELETE FROM record", setB, Outcome::Kind::NotFound, {}},
        {"the row gone, nothing changed here", "DELETE FROM record", [](WriteBack &, const QVariantMap &) {},
         Outcome::Kind::NotFound, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases change or delete the row, and id 1 can be inserted again only once the old row is
        // out.
        Db::Run(QStringLiteral("DELETE FROM record"));
        Db::Run(QStringLiteral("INSERT INTO record VALUES (1, 'shelf-a2', NULL, 5, 'Pending')"));
        // An empty string starts with its terminating zero, so the second connection is left
        // alone.
        if (*c.elsewhere) Db::Run(QString::fromLatin1(c.elsewhere), {}, secondWorkstation());
        WriteBack w(QStringLiteral("record"), QStringLiteral("id"), 1, QStringLiteral("Record 1"));
        c.here(w, filled);
        Db::TransactionGuard tx;
        const Outcome saved = w.run();
        // Committed even after a refusal: a rollback would hide anything run() had wrongly written
        // from the check of the stored row.
        tx.commit();
        EXPECT_EQ(saved.kind, c.kind);
        if (c.kind == Outcome::Kind::Failed) {
            EXPECT_EQ(saved.number, WriteBack::ChangedElsewhere);
            // The message opens with the label given to the constructor.
            EXPECT_TRUE(saved.text.startsWith(QLatin1String("Record 1 was changed on another workstation")))
                << saved.text.toStdString();
            EXPECT_TRUE(saved.text.contains(QLatin1String("open it again"))) << saved.text.toStdString();
        }
        if (c.after.isEmpty())
            EXPECT_FALSE(Db::FirstValues(QStringLiteral("SELECT a FROM record WHERE id = 1")));
        else
            EXPECT_EQ(stored(), c.after);
    }
}

// A save with nothing to write only reads, outside any transaction: beside another
// workstation's open write it neither waits for the lock nor moves the file on, and it
// still tells a row gone and a checked column changed.
TEST_F(WriteBackTest, NothingToWriteOnlyReadsTheRow)
{
    // A check alone queues no write, so these cases stay read-only even when the check fails.
    auto checkN = [](WriteBack &w, const QVariantMap &f) { w.check(QStringLiteral("n"), f.value(QStringLiteral("n"))); };
    const std::vector<Case> cases{
        {"nothing changed", "", [](WriteBack &, const QVariantMap &) {}, Outcome::Kind::Done, {}},
        {"a checked column as filled", "", checkN, Outcome::Kind::Done, {}},
        {"a checked column changed elsewhere", "UPDATE record SET n = 7", checkN, Outcome::Kind::Failed, {}},
        {"a further condition no longer met", "UPDATE record SET status = 'Complete'",
         [](WriteBack &w, const QVariantMap &) { w.where(QStringLiteral("status = ?"), {QStringLiteral("Pending")}); },
         Outcome::Kind::NotFound, {}},
        {"the row gone", "DELETE FROM record", [](WriteBack &, const QVariantMap &) {}, Outcome::Kind::NotFound, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Db::Run(QStringLiteral("DELETE FROM record"));
        Db::Run(QStringLiteral("INSERT INTO record VALUES (1, 'shelf-a2', NULL, 5, 'Pending')"));
        if (*c.elsewhere) Db::Run(QString::fromLatin1(c.elsewhere), {}, secondWorkstation());
        // Taken after the other workstation's change, so a difference later can only come from the
        // save.
        const QStringList before = TestRows::DumpAll();
        WriteBack w(QStringLiteral("record"), QStringLiteral("id"), 1, QStringLiteral("Record 1"));
        c.here(w, filled);
        ExpectNoWriteBeside(secondWorkstation(), [&] { EXPECT_EQ(w.run().kind, c.kind); });
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
}

TEST(SameStoredValue, TellsNullFromEmptyAndKindsApartByWhatTheyStore)
{
    // An invalid variant and a null string both stand for NULL, while an empty string is a value
    // of its own. Case counts, but the number 5 and the text "5" are taken as the same.
    EXPECT_TRUE(SameStoredValue(QVariant(), QString()));
    EXPECT_FALSE(SameStoredValue(QString(), QStringLiteral("")));
    EXPECT_FALSE(SameStoredValue(QStringLiteral("a"), QStringLiteral("A")));
    EXPECT_TRUE(SameStoredValue(qint64(5), QStringLiteral("5")));
    EXPECT_FALSE(SameStoredValue(qint64(5), qint64(6)));
}
