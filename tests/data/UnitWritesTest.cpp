#include "data/AppError.h"
#include "data/Database.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

#include <functional>
#include <sqlite3.h>

namespace {

// A unit in stock and a released one, written as a fixture.
class UnitWrites : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        TestRows::Insert(QStringLiteral("stock_items"), {{QStringLiteral("id"), 1},
                                                         {QStringLiteral("Barcode_No"), QStringLiteral("U1")},
                                                         {QStringLiteral("Status"), QStringLiteral("In Stock")},
                                                         {QStringLiteral("Allocated"), QStringLiteral("FALSE")},
                                                         {QStringLiteral("Sales_Price"), QStringLiteral("10")}});
        TestRows::Insert(QStringLiteral("released_items"), {{QStringLiteral("id"), 1},
                                                            {QStringLiteral("Barcode_No"), QStringLiteral("R1")},
                                                            {QStringLiteral("Status"), QStringLiteral("Sold")},
                                                            {QStringLiteral("Sales_Order_No"), 3}});
    }
};

// True when the write ran; false when the connection refused it as the unit place's, which
// it does as a failed statement of the database.
bool ran(const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::Database);
        EXPECT_EQ(e.engineCode() & 0xFF, SQLITE_AUTH) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QLatin1String("the unit place"))) << e.description().toStdString();
        return false;
    }
}

// An UPDATE whose SET list comes from a column map.
void updateFromMap(const QString &table, const Db::ColumnValues &cols)
{
    QStringList sets;
    QVariantList values;
    for (const auto &c : cols) {
        sets << c.first + QStringLiteral(" = ?");
        values << c.second;
    }
    Db::ExecCount(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                      QStringLiteral(" WHERE id = 1"),
                  values);
}

} // namespace

// The connection judges what a statement writes, whatever form its text takes: outside a
// step of the unit place each of these is refused and writes nothing; booking in may only
// add units to stock_items; inside a step each runs. A statement kept from inside a step
// is refused again once the step is over.
TEST_F(UnitWrites, EveryFormOfAWriteIsRefusedOutsideTheUnitPlace)
{
    const QString stock = QStringLiteral("stock_items"), released = QStringLiteral("released_items");
    const QString column = QStringLiteral("Allocated");
    struct Case {
        const char *form;
        std::function<void()> write;
        bool bookInMay;
        const char *before = nullptr; // a statement that sets the case up
    };
    const Case cases[] = {
        {"REPLACE INTO",
         [] { Db::Run(QStringLiteral("REPLACE INTO released_items (id, Barcode_No, Sales_Order_No) VALUES (1, 'R1', 9)")); },
         false},
        {"INSERT OR REPLACE",
         [] { Db::ExecCount(QStringLiteral("INSERT OR REPLACE INTO stock_items (id, Barcode_No, Sales_Order_No) VALUES (1, 'U1', 9)")); },
         true},
        {"UPDATE OR REPLACE", [] { Db::Exec(QStringLiteral("UPDATE OR REPLACE stock_items SET Sales_Price = '12' WHERE id = 1")); },
         false},
        {"a main. table", [] { Db::Run(QStringLiteral("UPDATE main.stock_items SET Despatch_No = 5 WHERE id = 1")); }, false},
        {"a quoted table", [] { Db::Run(QStringLiteral("UPDATE \"Released_Items\" SET Return_No = 4")); }, false},
        {"a DELETE whose table is a variable",
         [&] { Db::Run(QStringLiteral("DELETE FROM ") + stock + QStringLiteral(" WHERE id = 1")); }, false},
        {"a column map through the Db helpers",
         [&] {
             Db::InsertWhere(released, {{QStringLiteral("Barcode_No"), QStringLiteral("R2")}, {QStringLiteral("Sales_Order_No"), 3}});
         },
         false},
        {"an UPDATE from a column map",
         [&] { updateFromMap(stock, {{QStringLiteral("Status"), QStringLiteral("Sold")}, {QStringLiteral("Notes"), QStringLiteral("n")}}); },
         false},
        {"SQL built with .arg()",
         [&] { Db::ExecCount(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = 1").arg(stock, column), {QStringLiteral("TRUE")}); },
         false},
        {"a trigger of another table", [] { Db::Run(QStringLiteral("INSERT INTO categories (Category) VALUES ('PC')")); }, false,
         "CREATE TRIGGER allocate AFTER INSERT ON categories BEGIN UPDATE stock_items SET Allocated = 'TRUE'; END"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        Db::TransactionGuard tx; // rolled back: each case starts from the fixture
        if (c.before) Db::Run(QString::fromLatin1(c.before));
        const QStringList fixture = TestRows::DumpAll();
        EXPECT_FALSE(ran(c.write));
        EXPECT_EQ(TestRows::DumpAll(), fixture);
        {
            const Db::UnitWriteScope bookIn(Db::UnitWriter::BookIn);
            EXPECT_EQ(ran(c.write), c.bookInMay);
        }
        {
            const Db::UnitWriteScope place;
            EXPECT_TRUE(ran(c.write));
        }
        const QStringList written = TestRows::DumpAll();
        EXPECT_NE(written, fixture);
        EXPECT_FALSE(ran(c.write));
        EXPECT_EQ(TestRows::DumpAll(), written);
    }
}

// Each of the place's columns, in either table, is the place's to change; the unit's
// other columns are any step's.
TEST_F(UnitWrites, EachColumnOfTheUnitPlaceIsItsOwn)
{
    const char *placeColumns[] = {"Sales_Order_No", "Despatch_No", "Allocated", "Sales_Price", "Status", "Return_No"};
    for (const char *table : {"stock_items", "released_items"}) {
        for (const char *column : placeColumns) {
            SCOPED_TRACE(std::string(table) + "." + column);
            Db::TransactionGuard tx; // rolled back: each case starts from the fixture
            const QString write = QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = 1").arg(QLatin1String(table), QLatin1String(column));
            const QStringList fixture = TestRows::DumpAll();
            EXPECT_FALSE(ran([&] { Db::ExecCount(write, {7}); }));
            EXPECT_EQ(TestRows::DumpAll(), fixture);
            const Db::UnitWriteScope place;
            EXPECT_TRUE(ran([&] { Db::ExecCount(write, {7}); }));
            EXPECT_NE(TestRows::DumpAll(), fixture);
        }
        SCOPED_TRACE(table);
        Db::TransactionGuard tx;
        EXPECT_TRUE(ran([&] {
            Db::ExecCount(QStringLiteral("UPDATE %1 SET Notes = ?, Grade = ? WHERE id = 1").arg(QLatin1String(table)),
                          {QStringLiteral("n"), QStringLiteral("B")});
        }));
    }
}

// Every connection the program opens refuses them: both named ones, another workstation's,
// and each opened again after a close.
TEST_F(UnitWrites, EveryConnectionRefusesThem)
{
    const QString write = QStringLiteral("UPDATE stock_items SET Allocated = 'TRUE'");
    const std::function<QSqlDatabase()> connections[] = {
        [] { return Db::ControlCN(); },
        [] { return Db::PrintCN(); },
        [this] { return secondWorkstation(); },
        [] {
            Db::Close(Db::ControlCN());
            return Db::ControlCN();
        },
        [] {
            Db::CloseConnections();
            Db::SetDBConnection();
            return Db::PrintCN();
        },
    };
    int n = 0;
    for (const auto &open : connections) {
        SCOPED_TRACE(n++);
        QSqlDatabase db = open();
        EXPECT_FALSE(ran([&] { Db::Run(write, {}, db); }));
        EXPECT_FALSE(ran([&] { Db::Exec(write, {}, db); }));
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Allocated FROM stock_items"), {}, db).toString(), QStringLiteral("FALSE"));
    }
}
