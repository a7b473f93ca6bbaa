#pragma once
// The "More..." and "Less..." links under a list of search conditions: centred, a
// pointing hand, their clicks read by the window's event filter.
#include <QGroupBox>
#include <QLabel>
#include <tuple>
#include <utility>

inline std::pair<QLabel *, QLabel *> MakeMoreLessLabels(QGroupBox *frame, QObject *filter)
{
    auto *more = new QLabel(QStringLiteral("More..."), frame);
    more->setObjectName(QStringLiteral("lblMore"));
    auto *less = new QLabel(QStringLiteral("Less..."), frame);
    less->setObjectName(QStringLiteral("lblLess"));
    for (QLabel *l : {more, less}) {
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(filter);
    }
    return {more, less};
}
