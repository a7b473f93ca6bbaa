/*
 * Checks how card numbers are masked for storage and how a masked number is then spread over five
 * boxes, with only its last group shown.
 */
#include "sales/CardDetails.h"

#include <gtest/gtest.h>

TEST(CardDetails, OnlyTheLastFourDigitsSurviveMasking)
{
    // Spaces are dropped before masking, so both spellings give twelve stars; a number of four
    // digits or fewer has nothing to hide.
    EXPECT_EQ(Sales::MaskCardNumber(QStringLiteral("4111222233331234")), QStringLiteral("************1234"));
    EXPECT_EQ(Sales::MaskCardNumber(QStringLiteral("4111 2222 3333 1234")), QStringLiteral("************1234"));
    EXPECT_EQ(Sales::MaskCardNumber(QStringLiteral("12")), QStringLiteral("12"));
    EXPECT_EQ(Sales::MaskCardNumber(QString()), QString());
}

TEST(CardDetails, ShownByTheLastGroupOnly)
{
    struct Case {
        QString stored;
        int box;
        QString text;
        bool fifth;
    };
    // Groups are four characters: twelve stars put 1234 in box 3, sixteen put even a short 56 in
    // box 4. The fifth box is hidden only for the sixteen-character number.
    const Case cases[] = {
        {QStringLiteral("************1234"), 3, QStringLiteral("1234"), false},
        {QStringLiteral("****************5678"), 4, QStringLiteral("5678"), true},
        {QStringLiteral("********9876"), 2, QStringLiteral("9876"), true},
        {QStringLiteral("****************56"), 4, QStringLiteral("56"), true},
    };
    for (const Case &c : cases) {
        const Sales::CardBoxes shown = Sales::CardGroups(c.stored);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(shown.boxes[size_t(i)], i == c.box ? c.text : QString()) << c.stored.toStdString() << " box " << i;
        EXPECT_EQ(shown.fifthVisible, c.fifth) << c.stored.toStdString();
    }
    const Sales::CardBoxes none = Sales::CardGroups(QString());
    for (const QString &b : none.boxes) EXPECT_TRUE(b.isEmpty());
}
