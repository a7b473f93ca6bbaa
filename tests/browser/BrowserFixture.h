/*
 * Three guards here save process-wide state, change it, and put the saved copy back at the end:
 * ScopedCategories for the category list, ScopedRoles for the role flags, BrowserWindowTest for
 * the openers and hooks. Each puts back a whole value, so nested guards over the same state have
 * to end in the reverse of the order they began, as local variables do. Line stands apart from
 * them and adds a stock row through StockRows.
 */
#pragma once
// Stock lines for the browser's tests, the category tabs, and the browser's openers
// registered for the test's life.
#include "browser/ui/BrowserOpeners.h"
#include "labels/ui/LabelsOpeners.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "core/ui/Openers.h"
#include "core/ui/StockUiHooks.h"
#include "support/StockRows.h"
#include "support/WindowTest.h"

#include <QStringList>

// The category list for the life of the object.
class ScopedCategories {
public:
    // m_saved is filled in the initialiser list, before the body clears the shared list.
    explicit ScopedCategories(const QStringList &names) : m_saved(OstrevanBas::CategoryList)
    {
        OstrevanBas::CategoryList.clear(1);
        for (const QString &n : names) OstrevanBas::CategoryList.appendRow({n});
        // With no names, one row holding a null string is appended in place of the names.
        if (names.isEmpty()) OstrevanBas::CategoryList.appendRow({QString()});
    }
    ~ScopedCategories() { OstrevanBas::CategoryList = m_saved; }

private:
    LookupList m_saved;
};

// The signed-in user's roles for the life of the object.
struct ScopedRoles {
    ScopedRoles(bool admin, bool bookIn, bool sell, bool picking = false)
        : m_admin(OstrevanBas::IsAdmin), m_bookIn(OstrevanBas::CanBookIn), m_sell(OstrevanBas::CanSell),
          m_picking(OstrevanBas::BookForSalesOrder)
    {
        OstrevanBas::IsAdmin = admin;
        OstrevanBas::CanBookIn = bookIn;
        OstrevanBas::CanSell = sell;
        OstrevanBas::BookForSalesOrder = picking;
    }
    ~ScopedRoles()
    {
        OstrevanBas::IsAdmin = m_admin;
        OstrevanBas::CanBookIn = m_bookIn;
        OstrevanBas::CanSell = m_sell;
        OstrevanBas::BookForSalesOrder = m_picking;
    }
    bool m_admin, m_bookIn, m_sell, m_picking;
};

// A line of a category with its counts; returns its batch code.
inline qint64 Line(const QString &category, const QString &manufacturer, const QString &model, int available,
                   int allocated = 0, int faulty = 0, const QVariantMap &extra = {})
{
    QVariantMap cols{{QStringLiteral("Category"), category},
                     {QStringLiteral("Manufacturer"), manufacturer},
                     {QStringLiteral("Allocated"), allocated},
                     {QStringLiteral("Faulty"), faulty},
                     {QStringLiteral("Location"), QStringLiteral("SHELF")}};
    // The extra columns go in last and insert replaces an equal key, so {"Location", "INTERNAL"}
    // overrides SHELF.
    for (auto it = extra.begin(); it != extra.end(); ++it) cols.insert(it.key(), it.value());
    return StockRows::AddLine(model, available, cols);
}

// A window test with the browser's openers and hooks, restored afterwards.
class BrowserWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The openers are looked up before the two Register calls below; looked up afterwards,
        // TearDown would put back the test's own.
        m_stock = Openers::Find(QStringLiteral("Stock"));
        m_reports = Openers::Find(QStringLiteral("Reports"));
        m_designer = Openers::Find(QStringLiteral("Label Designer"));
        m_refresh = StockUiHooks::RefreshStockBrowser;
        m_openLine = StockUiHooks::OpenStockLine;
        StockUiHooks::OpenStockLine = nullptr;
        RegisterBrowserOpeners();
        LabelsUi::RegisterLabelsOpeners();
    }
    void TearDown() override
    {
        // The window teardown runs while the test's openers and hooks are still in place; they are
        // swapped back after it.
        WindowTest::TearDown();
        Openers::Replace(QStringLiteral("Stock"), m_stock);
        Openers::Replace(QStringLiteral("Reports"), m_reports);
        Openers::Replace(QStringLiteral("Label Designer"), m_designer);
        StockUiHooks::RefreshStockBrowser = m_refresh;
        StockUiHooks::OpenStockLine = m_openLine;
    }

private:
    Openers::Opener m_stock, m_reports, m_designer;
    std::function<void()> m_refresh;
    decltype(StockUiHooks::OpenStockLine) m_openLine;
};
