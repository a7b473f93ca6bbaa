#pragma once
// The booking-in window's fields for one unit onto a line of purchase order 1, as the
// benchmarks' lines are made: model "M<line>", specification "SPEC", make "ACME".
#include "purchasing/BookIn.h"

namespace BenchBookIn {

inline Purchasing::BookInEntry entry(int line, int serial)
{
    Purchasing::BookInEntry e;
    e.poNo = QStringLiteral("1");
    e.supplier = QStringLiteral("SUPP");
    e.user = QStringLiteral("bench");
    e.category = QStringLiteral("CAT");
    e.manufacturer = QStringLiteral("ACME");
    e.model = QStringLiteral("M%1").arg(line);
    e.specification = QStringLiteral("SPEC");
    e.condition = QStringLiteral("NEW");
    e.grade = QStringLiteral("A");
    e.serial = QStringLiteral("NEW%1").arg(serial);
    e.location = QStringLiteral("A1");
    e.cost = QStringLiteral("12.5");
    return e;
}

} // namespace BenchBookIn
