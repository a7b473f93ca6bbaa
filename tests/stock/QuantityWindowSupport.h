/*
 * Prepares and restores the surroundings for tests that drive the stock windows. SetUp keeps the
 * current openers and line hook, registers the stock ones, writes the base rows and loads the
 * lists last; TearDown puts the kept ones back. The row helpers write to the database only, so a
 * test that adds orders or categories calls reloadLists before it relies on the lists. The window
 * helpers find open forms by name and call their handlers directly, as a click would.
 */
#pragma once
// A quantity stock line window test: the stock openers registered for the test only,
// a few categories, conditions and attributes, and purchase order 7 with one line.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "data/Database.h"
#include "core/ui/Openers.h"
#include "stock/ui/AddStockFrm.h"
#include "stock/ui/StockItemFrm.h"
#include "stock/ui/StockItemListFrm.h"
#include "stock/ui/StockOpeners.h"
#include "core/ui/StockUiHooks.h"
#include "support/StockRows.h"
#include "support/WindowTest.h"
#include "ModelessBuilder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTableWidget>

class QuantityWindow : public WindowTest {
protected:
    // The order matters: the base fixture comes first, and the openers must be copied before
    // RegisterStockOpeners, or TearDown would restore the wrong ones.
    void SetUp() override
    {
        WindowTest::SetUp();
        m_multi = Openers::Find(QStringLiteral("Multiple Items"));
        m_direct = Openers::Find(QStringLiteral("Direct Items"));
        m_openLine = StockUiHooks::OpenStockLine;
        StockUi::RegisterStockOpeners();
        for (const char *c : {"MONITOR", "PC"}) Db::Exec(QStringLiteral("INSERT INTO categories (Category) VALUES (?)"), {QString::fromLatin1(c)});
        Db::Exec(QStringLiteral("INSERT INTO sub_cat VALUES ('PC', 'DESKTOP', ''), ('PC', 'TOWER', ''), ('MONITOR', 'TFT', '')"));
        Db::Exec(QStringLiteral("INSERT INTO condition VALUES ('NEW'), ('USED')"));
        for (const char *a : {"cpu", "ram", "wifi"})
            Db::Exec(QStringLiteral("INSERT INTO Stock_Attributes VALUES ('PC', ?)"), {QString::fromLatin1(a)});
        addOrder(7, QStringLiteral("2026-11-30"), QStringLiteral("SUP7"));
        addOrderLine(7, QStringLiteral("PC"), QStringLiteral("ACME"), QStringLiteral("X1"), QStringLiteral("12.5"), 10,
                     QStringLiteral("SC-X1"));
        // Comes after the inserts, because the lists are loaded from the tables and would miss
        // rows written later.
        reloadLists();
    }
    // Undoes SetUp in reverse, with the base class last. Without this the stock openers would stay
    // in place for later tests in the same process.
    void TearDown() override
    {
        Openers::Replace(QStringLiteral("Multiple Items"), m_multi);
        Openers::Replace(QStringLiteral("Direct Items"), m_direct);
        StockUiHooks::OpenStockLine = m_openLine;
        WindowTest::TearDown();
    }

    static void reloadLists()
    {
        OstrevanBas::GetStock();
        OstrevanBas::GetSubCategories();
        OstrevanBas::GetConditions();
        OstrevanBas::GetPONums();
        OstrevanBas::GetStockAttributes();
    }
    static void addOrder(int po, const QString &delivery, const QString &supplier)
    {
        Db::Exec(QStringLiteral("INSERT INTO purchase_order (PO_No, Delivery_Date, Supplier_No) VALUES (?, ?, ?)"),
                 {po, delivery, supplier});
    }
    // Price and quantity take any variant, so a test can also pass a null. The arguments left out
    // are bound as null.
    static void addOrderLine(int po, const QString &category, const QString &maker, const QString &model,
                             const QVariant &price, const QVariant &quantity, const QVariant &stockCode = QVariant(),
                             const QVariant &spec = QVariant())
    {
        Db::Exec(QStringLiteral("INSERT INTO purchase_order_items (PO_No, Category, Manufacturer, Model_No, Unit_Price, "
                                "Quantity, Stock_Code, Specification) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {po, category, maker, model, price, quantity, stockCode, spec});
    }

    // A saved quantity line of leads in the PC category at BIN1, ten available; further
    // columns as name -> value.
    static qint64 addQuantityLine(const QVariantMap &extra = {})
    {
        QVariantMap columns{{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")},
                            {QStringLiteral("Direct"), QStringLiteral("FALSE")},
                            {QStringLiteral("Category"), QStringLiteral("PC")},
                            {QStringLiteral("Location"), QStringLiteral("BIN1")}};
        // Inserting under an existing key replaces its value, so the caller's columns win: a
        // Location of BIN2 in extra takes the place of BIN1.
        for (auto it = extra.begin(); it != extra.end(); ++it) columns.insert(it.key(), it.value());
        return StockRows::AddLine(QStringLiteral("LEAD"), 10, columns);
    }
    static AddStockFrm *window() { return Forms::Find<AddStockFrm>(QStringLiteral("AddStockFrm")); }
    static StockItemFrm *unitWindow() { return Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm")); }
    static StockItemListFrm *unitsList() { return Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm")); }
    // The unit window opened from its line's units list and unlocked.
    static StockItemFrm *openUnit(qint64 line, const QString &barcode)
    {
        // A failed expectation here does not end the calling test.
        EXPECT_TRUE(OpenUnitsList(line));
        StockItemListFrm *list = unitsList();
        // Column 1 of the grid holds the barcode. If no row matches, nothing is double-clicked.
        for (int r = 0; r < list->ItemListGrd->rowCount(); ++r)
            if (list->ItemListGrd->item(r, 1)->text() == barcode) list->ItemListGrd_DblClick(r);
        StockItemFrm *w = unitWindow();
        EXPECT_TRUE(w);
        // The update button unlocks the window. When no unit window opened, the expectation above
        // has failed and null is returned to the caller.
        if (w) w->cbtUpdate_Click();
        return w;
    }
    // Objects released with deleteLater live on until such an event is delivered; this delivers
    // the pending ones for all objects at once, so a closed window is really gone.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Chooses a purchase order as the user does.
    static void choosePO(AddStockFrm *w, const QString &po)
    {
        // Setting the index in code does not count as a user's choice, so the click handler is
        // called by hand. An order that is not listed gives index -1, which clears the selection.
        w->cboPONo->setCurrentIndex(w->cboPONo->findText(po));
        w->cboPONo_Click();
    }
    static QVariantMap line(qint64 batch)
    {
        return Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE Batch_Code = ?"), {batch}).value_or(QVariantMap());
    }
    // This is the highest id, so it is the newest line as long as ids grow. An empty table gives
    // null, which reads as 0.
    static qint64 lastLine() { return Db::Scalar(QStringLiteral("SELECT max(id) FROM stock_batch")).toLongLong(); }

    ModelessBuilder builder;

private:
    Openers::Opener m_multi, m_direct;
    std::function<void(const QVariantMap &)> m_openLine;
};
