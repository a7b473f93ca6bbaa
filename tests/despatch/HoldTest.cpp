// The hold that gives a pending despatch to one user, tried from two workstations.
#include "DespatchFixture.h"

using Despatch::Actor;
using Despatch::Opening;

namespace {
// The second field is what lets a user past someone else's hold: in the tables below Ann, with
// false, is refused a despatch that names bob, while Admin, with true, opens it.
const Actor Ann{QStringLiteral("ann"), false};
const Actor Bob{QStringLiteral("bob"), false};
const Actor Admin{QStringLiteral("boss"), true};
} // namespace

// The tests add despatch rows, call the Despatch functions directly and compare both the result
// and the stored Despatcher column, which is where a hold lives. A call given secondWorkstation()
// runs over another database connection, as it would from another machine.
class HoldTest : public DespatchTest {};

TEST_F(HoldTest, OpeningFromThePendingListFollowsTheHoldTable)
{
    // `after` is the Despatcher expected in the row once the call has returned, so a case checks
    // the answer and the write together.
    struct Case {
        const char *name;
        QVariant despatcher;
        Actor who;
        Opening::Result result;
        QVariant after;
        const char *message;
    };
    // Null and an empty string both count as free, and the opening then writes the user's name.
    // The text "part despatch" sits in the same column as a user name and blocks Ann just as a
    // name does, so the message quotes it. An administrator opens a held despatch without taking
    // it over: bob stays bob.
    const Case cases[] = {
        {"free (null)", QVariant(), Ann, Opening::Result::Opened, QStringLiteral("ann"), ""},
        {"free (empty)", QStringLiteral(""), Ann, Opening::Result::Opened, QStringLiteral("ann"), ""},
        {"own", QStringLiteral("ann"), Ann, Opening::Result::Opened, QStringLiteral("ann"), ""},
        {"another's", QStringLiteral("bob"), Ann, Opening::Result::Refused, QStringLiteral("bob"),
         "This Sales Order is being processed by bob"},
        {"administrator in another's", QStringLiteral("bob"), Admin, Opening::Result::Opened, QStringLiteral("bob"), ""},
        {"part despatch", QStringLiteral("part despatch"), Ann, Opening::Result::Refused, QStringLiteral("part despatch"),
         "This Sales Order is being processed by part despatch"},
        {"administrator in a part despatch", QStringLiteral("part despatch"), Admin, Opening::Result::Opened,
         QStringLiteral("part despatch"), ""},
    };
    const qint64 order = addOrder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A despatch of its own for each case, so that no Despatcher or date is carried over from
        // the case before.
        const qint64 no = addDespatch(order, {{QStringLiteral("Despatcher"), c.despatcher}});
        const Opening o = Despatch::OpenDespatch(no, true, c.who);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.message, QString::fromLatin1(c.message));
        EXPECT_EQ(despatchValue(no, QStringLiteral("Despatcher")), c.after);
        // A refused opening writes nothing, not even the date.
        EXPECT_EQ(despatchValue(no, QStringLiteral("Despatch_Date")).isNull(), !o.ok());
    }
}

TEST_F(HoldTest, TheFirstOpeningDatesTheDespatchAndLaterOnesKeepIt)
{
    const qint64 order = addOrder();
    const qint64 done = addDespatch(order, {{QStringLiteral("Status"), QStringLiteral("Complete")},
                                            {QStringLiteral("Despatcher"), QStringLiteral("bob")}});
    const qint64 pending = addDespatch(order);
    ASSERT_TRUE(Despatch::OpenDespatch(pending, true, Ann).ok());
    // False opens from the completed list, true from the pending one. The row starts with bob, so
    // a hold wrongly taken here would show as ann below.
    ASSERT_TRUE(Despatch::OpenDespatch(done, false, Ann).ok());
    EXPECT_EQ(despatchValue(pending, QStringLiteral("Despatch_Date")).toString(), QStringLiteral("2026-12-15 10:00:00"));
    EXPECT_EQ(despatchValue(done, QStringLiteral("Despatch_Date")).toString(), QStringLiteral("2026-12-15 10:00:00"));
    // The completed list takes no hold.
    EXPECT_EQ(despatchValue(done, QStringLiteral("Despatcher")).toString(), QStringLiteral("bob"));

    // A day later, a date written again would read 2026-12-16. Releasing first empties the
    // Despatcher, so the second opening is a new hold on a free despatch and still must not change
    // the date.
    seams->clock = seams->clock.addDays(1);
    ASSERT_TRUE(Despatch::ReleaseHold(pending, Ann));
    ASSERT_TRUE(Despatch::OpenDespatch(pending, true, Ann).ok());
    EXPECT_EQ(despatchValue(pending, QStringLiteral("Despatch_Date")).toString(), QStringLiteral("2026-12-15 10:00:00"));
}

TEST_F(HoldTest, TwoWorkstationsOpeningAFreeDespatchGiveItToOne)
{
    const qint64 no = addDespatch(addOrder());
    QSqlDatabase second = secondWorkstation();
    const Opening first = Despatch::OpenDespatch(no, true, Ann);
    // Bob comes over his own connection, so what refuses him is the name stored in the row.
    const Opening other = Despatch::OpenDespatch(no, true, Bob, second);
    EXPECT_TRUE(first.ok());
    EXPECT_EQ(other.result, Opening::Result::Refused);
    EXPECT_EQ(other.message, QStringLiteral("This Sales Order is being processed by ann"));
    EXPECT_EQ(despatchValue(no, QStringLiteral("Despatcher"), second).toString(), QStringLiteral("ann"));
}

TEST_F(HoldTest, ReleaseFreesOnlyAPendingDespatchOfTheUserOrForAnAdministrator)
{
    struct Case {
        const char *name;
        QVariant despatcher;
        const char *status;
        Actor who;
        bool freed;
    };
    // The status outranks the user: once the despatch is Complete neither its holder nor an
    // administrator can free it, and the name stays in the row.
    const Case cases[] = {
        {"own", QStringLiteral("ann"), "Pending", Ann, true},
        {"another's", QStringLiteral("bob"), "Pending", Ann, false},
        {"administrator, another's", QStringLiteral("bob"), "Pending", Admin, true},
        {"administrator, part despatch", QStringLiteral("part despatch"), "Pending", Admin, true},
        {"stale window after completion", QStringLiteral("ann"), "Complete", Ann, false},
        {"administrator after completion", QStringLiteral("ann"), "Complete", Admin, false},
    };
    const qint64 order = addOrder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 no = addDespatch(order, {{QStringLiteral("Despatcher"), c.despatcher},
                                              {QStringLiteral("Status"), QString::fromLatin1(c.status)}});
        EXPECT_EQ(Despatch::ReleaseHold(no, c.who, secondWorkstation()), c.freed);
        const QVariant now = despatchValue(no, QStringLiteral("Despatcher"));
        // A freed despatch holds null, not an empty string.
        if (c.freed) EXPECT_TRUE(now.isNull());
        else EXPECT_EQ(now.toString(), c.despatcher.toString());
    }
}

TEST_F(HoldTest, AnOpeningFromThePendingListOfADespatchCompletedMeanwhileIsRefused)
{
    const qint64 no = addDespatch(addOrder());
    // Changes the row after it was added as pending, the way a completion elsewhere overtakes a
    // list already on screen.
    Db::Exec(QStringLiteral("UPDATE despatch SET Status = 'Complete', Despatcher = 'bob' WHERE Despatch_No = ?"), {no});
    // Admin is the one to try it because bob's name alone would not stop an administrator, so the
    // refusal can come only from the status.
    const Opening o = Despatch::OpenDespatch(no, true, Admin);
    EXPECT_EQ(o.result, Opening::Result::Refused);
    EXPECT_EQ(despatchValue(no, QStringLiteral("Despatcher")).toString(), QStringLiteral("bob"));
    EXPECT_EQ(Despatch::OpenDespatch(9999, true, Ann).result, Opening::Result::Missing);
}

TEST_F(HoldTest, WorkOnADespatchNeedsItPendingAndHeld)
{
    const qint64 order = addOrder();
    const qint64 mine = addDespatch(order, {{QStringLiteral("Despatcher"), QStringLiteral("ann")}});
    const qint64 theirs = addDespatch(order, {{QStringLiteral("Despatcher"), QStringLiteral("bob")}});
    const qint64 done = addDespatch(order, {{QStringLiteral("Despatcher"), QStringLiteral("ann")},
                                            {QStringLiteral("Status"), QStringLiteral("Complete")}});
    // Both conditions count: an administrator may work on bob's pending despatch, but a completed
    // one is closed even to the user it names.
    EXPECT_TRUE(Despatch::MayWorkOn(mine, Ann));
    EXPECT_FALSE(Despatch::MayWorkOn(theirs, Ann));
    EXPECT_TRUE(Despatch::MayWorkOn(theirs, Admin));
    EXPECT_FALSE(Despatch::MayWorkOn(done, Ann));
    EXPECT_FALSE(Despatch::MayWorkOn(done, Admin));
}
