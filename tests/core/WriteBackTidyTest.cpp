#include "core/WriteBack.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

namespace {

class WriteBackTidy : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Db::Run(QStringLiteral("CREATE TABLE record (id INTEGER PRIMARY KEY, a TEXT, b TEXT)"));
    }
    QVariantList stored() { return *Db::FirstValues(QStringLiteral("SELECT a, b FROM record WHERE id = 1")); }
};

} // namespace

// A column the user left alone is put into the save's form only while it holds what was
// filled; changed elsewhere, it stays as the other stored it and the save goes on.
TEST_F(WriteBackTidy, TidiesOnlyWhatStillHoldsTheFilledValueAndNeverRefuses)
{
    struct Case {
        const char *name;
        const char *elsewhere;
        QVariantList after;
    };
    const Case cases[] = {
        {"still as filled: tidied", "", {QStringLiteral("ref"), QStringLiteral("X")}},
        {"changed elsewhere: left as stored", "UPDATE record SET a = 'other'", {QStringLiteral("other"), QStringLiteral("X")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Db::Run(QStringLiteral("DELETE FROM record"));
        Db::Run(QStringLiteral("INSERT INTO record VALUES (1, ' ref ', NULL)"));
        const QVariantMap filled = *Db::FirstRow(QStringLiteral("SELECT * FROM record WHERE id = 1"));
        if (*c.elsewhere) Db::Run(QString::fromLatin1(c.elsewhere), {}, secondWorkstation());
        WriteBack w(QStringLiteral("record"), QStringLiteral("id"), 1, QStringLiteral("Record 1"));
        w.tidy(QStringLiteral("a"), filled.value(QStringLiteral("a")), QStringLiteral("ref"));
        w.set(QStringLiteral("b"), filled, QString(), QStringLiteral("X"));
        EXPECT_FALSE(w.writes(QStringLiteral("a")));
        Db::TransactionGuard tx;
        EXPECT_TRUE(w.run().ok());
        tx.commit();
        EXPECT_EQ(stored(), c.after);
    }
}
