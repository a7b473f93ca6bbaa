#include "core/Seams.h"
#include "data/Dates.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

TEST(Dates, StoredFormsReadBackAndShowDayFirst)
{
    const QDateTime when(QDate(2004, 5, 12), QTime(9, 30, 5));
    EXPECT_EQ(Dates::StoredDateTime(when), QStringLiteral("2004-05-12 09:30:05"));
    EXPECT_EQ(Dates::StoredDate(when.date()), QStringLiteral("2004-05-12"));
    struct Case { const char *stored; const char *date; const char *dateTime; };
    const Case cases[] = {
        {"2004-05-12 09:30:05", "12/05/2004", "12/05/2004 09:30:05"},
        {"2004-05-12T09:30:05", "12/05/2004", "12/05/2004 09:30:05"},
        {"2004-05-12", "12/05/2004", "12/05/2004 00:00:00"},
        {" 2004-05-12 09:30 ", "12/05/2004", "12/05/2004 09:30:00"},
        {"12/05/2004", "", ""},
        {"2004-13-01", "", ""},
        {"", "", ""},
        {"2004-05-12T09:30:05.25", "12/05/2004", "12/05/2004 09:30:05"},
        {"0001-01-01 23:59:59", "01/01/0001", "01/01/0001 23:59:59"},
        {"2004-02-29", "29/02/2004", "29/02/2004 00:00:00"},
        {"2005-02-29", "", ""},
        {"2004-05-12 24:00:00", "", ""},
        {"2004-05-12 09:60", "", ""},
        {"2004-05-12 09:30:05.", "", ""},
        {"2004-05-12 9:30", "", ""},
        {"2004-5-12", "", ""},
        {"2004-05-12x", "", ""},
        {"2004-05-12 ", "12/05/2004", "12/05/2004 00:00:00"},
        {"2004-05-12  09:30", "", ""},
        {"0000-01-01", "", ""},
        {"20040-05-12", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Dates::ShowDate(QString::fromLatin1(c.stored)), QString::fromLatin1(c.date)) << c.stored;
        EXPECT_EQ(Dates::ShowDateTime(QString::fromLatin1(c.stored)), QString::fromLatin1(c.dateTime)) << c.stored;
    }
    EXPECT_FALSE(Dates::ReadStored(QVariant()).has_value());
}

TEST(Dates, TypedDatesAreDayFirstOrIso)
{
    struct Case { const char *typed; const char *stored; };
    const Case cases[] = {
        {"12/05/2004", "2004-05-12 00:00:00"},
        {"1/2/2004", "2004-02-01 00:00:00"},
        {"12/05/2004 14:35", "2004-05-12 14:35:00"},
        {"12/05/2004 14:35:10", "2004-05-12 14:35:10"},
        {"2004-05-12", "2004-05-12 00:00:00"},
        {"2004-05-12 14:35", "2004-05-12 14:35:00"},
        {"31/02/2004", nullptr},
        {"05/12/04", nullptr},
        {"12 May 2004", nullptr},
        {"12/05/2004 25:00", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const auto got = Dates::ParseTyped(QString::fromLatin1(c.typed));
        if (!c.stored) {
            EXPECT_FALSE(got.has_value()) << c.typed;
        } else {
            ASSERT_TRUE(got.has_value()) << c.typed;
            EXPECT_EQ(Dates::StoredDateTime(*got), QString::fromLatin1(c.stored)) << c.typed;
        }
    }
}

// The clock a long add reads for each unit: the second the clock itself shows, in the
// zone set at the moment of the read, however quickly the zone changes.
TEST(Dates, TheClockToTheSecondShowsTheClocksSecondInTheZoneOfTheMoment)
{
    for (const char *zone : {"UTC", "Pacific/Kiritimati", "America/New_York", "UTC"}) {
        const ScopedEnv tz("TZ", zone);
        const QString before = Dates::StoredDateTime(QDateTime::currentDateTime());
        const QDateTime read = Seams::LocalTimeToTheSecond();
        const QString after = Dates::StoredDateTime(QDateTime::currentDateTime());
        const QString stored = Dates::StoredDateTime(read);
        EXPECT_TRUE(before <= stored && stored <= after)
            << zone << ": " << stored.toStdString() << " between " << before.toStdString() << " and "
            << after.toStdString();
        EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(read.time().msec(), 0);
    }
}
