#pragma once
// The raw sqlite3 twin of the benchmarks: the program's statements run through the
// engine's own interface on the same file, either at the engine's own settings (its
// defaults are the program's journal and sync: rollback journal, full sync) or at the
// program's (its connection settings and its page cache for a write, from the one list
// the program runs). A program's figure is held to the better of the two.
#include "data/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace RawTwin {

enum class Settings { Engine, Program };
inline const char *settingsName(Settings s) { return s == Settings::Engine ? "engine's defaults" : "program's settings"; }

class Raw {
public:
    explicit Raw(const std::string &path, Settings settings = Settings::Engine) : m_settings(settings)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("open");
        sqlite3_busy_timeout(m_db, Db::DefaultBusyTimeoutMs);
        if (pragma("journal_mode") != "delete" || pragma("synchronous") != "2")
            throw std::runtime_error("the engine's defaults are not a rollback journal with full sync");
        if (settings == Settings::Program) {
            Db::WaitForLocks(m_db, Db::DefaultBusyTimeoutMs);
            for (const char *setting : Db::ConnectionSettings) exec(setting);
        }
    }
    ~Raw()
    {
        for (auto &s : m_kept) sqlite3_finalize(s.second);
        sqlite3_close(m_db);
    }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;
    void exec(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    Settings settings() const { return m_settings; }
    // A write transaction, with the page cache the settings give one.
    void begin()
    {
        run("BEGIN IMMEDIATE");
        if (m_settings == Settings::Program) exec(Db::WriteCacheSize);
    }
    void commit()
    {
        run("COMMIT");
        if (m_settings == Settings::Program) exec(Db::ReadCacheSize);
    }
    std::string pragma(const std::string &name)
    {
        sqlite3_stmt *s = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(m_db, ("PRAGMA " + name).c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            value = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return value;
    }
    sqlite3 *handle() const { return m_db; }
    // The texts of the statements the twin has run.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const auto &s : m_kept) t.push_back(s.first);
        return t;
    }
    // A kept statement, reset and ready to bind; `fresh`, when given, tells whether it was
    // prepared now (nothing bound yet) or kept (bound as it was left).
    sqlite3_stmt *stmt(const std::string &sql, bool *fresh = nullptr)
    {
        if (fresh) *fresh = false;
        for (auto &s : m_kept)
            if (s.first == sql) {
                sqlite3_reset(s.second);
                return s.second;
            }
        if (fresh) *fresh = true;
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_kept.emplace_back(sql, s);
        return s;
    }
    void run(const std::string &sql)
    {
        sqlite3_stmt *s = stmt(sql);
        step(s);
        sqlite3_reset(s);
    }
    // Runs a bound statement that returns no rows, and resets it.
    void once(sqlite3_stmt *s)
    {
        step(s);
        sqlite3_reset(s);
    }
    int step(sqlite3_stmt *s)
    {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(m_db));
        return rc;
    }
    static void text(sqlite3_stmt *s, int i, const std::string &t) { sqlite3_bind_text(s, i, t.c_str(), int(t.size()), SQLITE_TRANSIENT); }

private:
    Settings m_settings;
    sqlite3 *m_db = nullptr;
    std::vector<std::pair<std::string, sqlite3_stmt *>> m_kept;
};

// Reads every column of the current row, as a caller that uses them would.
inline long readRow(sqlite3_stmt *s)
{
    long sum = 0;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: sum += long(sqlite3_column_int64(s, i)); break;
        case SQLITE_NULL: break;
        default: sum += sqlite3_column_bytes(s, i); sum += long(sqlite3_column_text(s, i)[0]);
        }
    }
    return sum;
}

inline const char *kMoveCols[] = {"Category", "Manufacturer", "Model_Name", "Barcode_No", "Serial_No", "Specification",
                           "Status", "Location", "Engineer", "Cosmetic_Damage", "Fault_Report", "PO_No",
                           "Supplier_No", "Sales_Price", "Grade", "Condition", "Item_Picker", "Allocated",
                           "Batch_Code", "Stock_Code", "Unit_Price", "Despatch_No", "Sales_Order_No", "Invoice_No",
                           "Return_No", "Entry_Date", "Quantity", "Multi_Item", "Notes", "Interface", "Sub_Category",
                           "Part_Number", "Extra1", "Extra2", "Extra3", "Extra4", "Extra5", "Direct"};

inline std::string movedColumns()
{
    std::string cols;
    for (const char *c : kMoveCols) {
        if (!cols.empty()) cols += ", ";
        cols += c;
    }
    return cols;
}

inline std::string insertMove(const char *table)
{
    std::string marks;
    for (size_t i = 0; i < std::size(kMoveCols); ++i) marks += i ? ", ?" : "?";
    return std::string("INSERT INTO ") + table + " (" + movedColumns() + ") VALUES (" + marks + ")";
}

// The moved columns' places in the move's select (the row's number after them).
namespace MoveCol {
enum : int { Manufacturer = 1, Model_Name = 2, Serial_No = 4, Specification = 5, Sales_Price = 13, Allocated = 17,
             Unit_Price = 20, Sales_Order_No = 22, Return_No = 24, Id = 38 };
} // namespace MoveCol

// One move as the program's statements make it: read the moved columns and the row's
// number (of a row on `despatchNo` when one is given), (an invoice line), write them to
// the other table, delete the row where it was. Columns are read by their place; what is
// the same for every unit is bound once, as the statement is prepared.
inline void rawMove(Raw &raw, const std::string &barcode, bool release, bool nested, sqlite3_int64 despatchNo = 0)
{
    const char *from = release ? "stock_items" : "released_items";
    if (nested)
        raw.run("SAVEPOINT sp_1");
    else
        raw.begin();
    static const std::string moved = movedColumns();
    sqlite3_stmt *sel = raw.stmt("SELECT " + moved + ", id FROM " + from + " WHERE Barcode_No = ?" +
                                 (despatchNo > 0 ? " AND (Despatch_No = ?)" : "") + " ORDER BY id LIMIT 1");
    sqlite3_bind_text(sel, 1, barcode.c_str(), int(barcode.size()), SQLITE_STATIC);
    if (despatchNo > 0) sqlite3_bind_int64(sel, 2, despatchNo);
    if (raw.step(sel) != SQLITE_ROW) throw std::runtime_error("no unit");
    if (release) {
        static const std::string inv =
            "INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Manufacturer, Model_Name, Specification, "
            "Serial_No, Unit_Price, Sales_Price, Return_No, Quantity, Value) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? "
            "WHERE NOT EXISTS (SELECT 1 FROM invoice_items WHERE Sales_Order_No = ? AND Barcode_No = ?)";
        bool fresh = false;
        sqlite3_stmt *s = raw.stmt(inv, &fresh);
        if (fresh) sqlite3_bind_int64(s, 10, 1);
        const sqlite3_int64 order = sqlite3_column_type(sel, MoveCol::Sales_Order_No) == SQLITE_NULL
                                        ? -1
                                        : sqlite3_column_int64(sel, MoveCol::Sales_Order_No);
        for (int i : {1, 12}) sqlite3_bind_int64(s, i, order);
        for (int i : {2, 13}) sqlite3_bind_text(s, i, barcode.c_str(), int(barcode.size()), SQLITE_STATIC);
        int k = 3;
        for (int c : {MoveCol::Manufacturer, MoveCol::Model_Name, MoveCol::Specification, MoveCol::Serial_No,
                      MoveCol::Unit_Price, MoveCol::Sales_Price, MoveCol::Return_No})
            sqlite3_bind_value(s, k++, sqlite3_column_value(sel, c));
        const std::string value = std::to_string(sqlite3_column_double(sel, MoveCol::Sales_Price));
        sqlite3_bind_text(s, 11, value.c_str(), int(value.size()), SQLITE_STATIC);
        raw.step(s);
        sqlite3_reset(s);
    }
    static const std::string intoReleased = insertMove("released_items");
    static const std::string intoStock = insertMove("stock_items");
    bool fresh = false;
    sqlite3_stmt *ins = raw.stmt(release ? intoReleased : intoStock, &fresh);
    if (fresh) sqlite3_bind_text(ins, MoveCol::Allocated + 1, "FALSE", 5, SQLITE_STATIC);
    for (int c = 0; c < int(std::size(kMoveCols)); ++c)
        if (c != MoveCol::Allocated) sqlite3_bind_value(ins, c + 1, sqlite3_column_value(sel, c));
    raw.step(ins);
    sqlite3_reset(ins);
    const sqlite3_int64 id = sqlite3_column_int64(sel, MoveCol::Id);
    sqlite3_reset(sel);
    sqlite3_stmt *del = raw.stmt(std::string("DELETE FROM ") + from + " WHERE id = ?");
    sqlite3_bind_int64(del, 1, id);
    raw.step(del);
    sqlite3_reset(del);
    if (nested)
        raw.run("RELEASE sp_1");
    else
        raw.commit();
}

// The recount as the program words it; RefreshQty's form counts "INTERNAL" units too.
inline std::string recountStatement(bool countInternal)
{
    return std::string(
               "UPDATE stock_batch SET Quantity_available = c.available, Allocated = c.allocated, Faulty = c.faulty "
               "FROM (SELECT count(*) FILTER (WHERE Condition <> 'FAULTY' COLLATE NOCASE AND Allocated = 'FALSE' "
               "COLLATE NOCASE AND Status IS NOT 'Sold' COLLATE NOCASE AND Location IS NOT 'SUPPLIER' COLLATE NOCASE "
               "AND NOT (stock_items.Despatch_No IS NOT NULL AND EXISTS (SELECT 1 FROM despatch pd WHERE "
               "pd.Despatch_No = stock_items.Despatch_No AND pd.Status = 'Pending'))) AS available, count(*) FILTER "
               "(WHERE Allocated = 'TRUE' COLLATE NOCASE) AS allocated, count(*) FILTER (WHERE Condition = 'FAULTY' "
               "COLLATE NOCASE AND Allocated = 'FALSE' COLLATE NOCASE) AS faulty FROM stock_items WHERE Batch_Code = ? "
               "AND Multi_Item = 'FALSE' COLLATE NOCASE") +
           (countInternal ? "" : " AND Location <> 'INTERNAL' COLLATE NOCASE") +
           ") AS c WHERE stock_batch.Batch_Code = ? AND coalesce(trim(stock_batch.Multi_Item), '') <> 'TRUE' "
           "COLLATE NOCASE";
}
inline const std::string kRecount = recountStatement(false);
inline const std::string kRefresh = recountStatement(true);

// One line recounted as CheckItemQty does it.
inline void rawRecount(Raw &raw, sqlite3_int64 line)
{
    sqlite3_stmt *s = raw.stmt(kRecount);
    sqlite3_bind_int64(s, 1, line);
    sqlite3_bind_int64(s, 2, line);
    raw.step(s);
    sqlite3_reset(s);
}

// The twin's statements that the program's connection has not prepared (but those the
// program runs through a Qt query, which keeps none): each of them words a statement
// other than the program's.
inline std::vector<std::string> notTheProgramsOwn(const std::vector<std::string> &twinTexts, sqlite3 *program,
                                                  const std::vector<std::string> &throughQt = {})
{
    std::vector<std::string> missing;
    for (const std::string &text : twinTexts) {
        bool found = std::find(throughQt.begin(), throughQt.end(), text) != throughQt.end();
        for (sqlite3_stmt *s = sqlite3_next_stmt(program, nullptr); s && !found; s = sqlite3_next_stmt(program, s))
            found = text == sqlite3_sql(s);
        if (!found) missing.push_back(text);
    }
    return missing;
}
inline std::vector<std::string> notTheProgramsOwn(const Raw &raw, sqlite3 *program,
                                                  const std::vector<std::string> &throughQt = {})
{
    return notTheProgramsOwn(raw.texts(), program, throughQt);
}

inline double wallNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// The CPU time of the calling thread: the timed side's own, not a reader's beside it.
inline double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The program and its two twins, one at each setting.
enum Side { ProgramSide, EngineTwin, ProgramTwin };
constexpr int kSides = 3;
inline Settings twinSettings(int side) { return side == EngineTwin ? Settings::Engine : Settings::Program; }
// Who goes at which place in a round: each side goes first, second and last in turn.
inline int sideAt(int round, int place) { return (round + place) % kSides; }

// A side's time, wall and CPU, summed or as medians over its rounds.
struct Time {
    double wall = 0, cpu = 0;
};
inline double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
inline Time median(const std::vector<Time> &times)
{
    std::vector<double> w, c;
    for (const Time &t : times) {
        w.push_back(t.wall);
        c.push_back(t.cpu);
    }
    return {medianOf(w), medianOf(c)};
}
// Times one call of `f`.
template <class F> Time timed(F &&f)
{
    const double w0 = wallNow(), c0 = cpuNow();
    f();
    return {wallNow() - w0, cpuNow() - c0};
}

// The three sides' times over their rounds: medians and ranges, and the program's ratio
// to the better twin, wall and CPU each.
struct Trio {
    std::array<std::vector<Time>, kSides> runs;
    void add(int side, Time t) { runs[side].push_back(t); }
    Time at(int side) const { return median(runs[side]); }
    double wallRatio() const { return ratio(&Time::wall); }
    double cpuRatio() const { return ratio(&Time::cpu); }
    double worstRatio() const { return std::max(wallRatio(), cpuRatio()); }

private:
    double ratio(double Time::*part) const
    {
        const double better = std::min(at(EngineTwin).*part, at(ProgramTwin).*part);
        return better > 0 ? at(ProgramSide).*part / better : 1e300;
    }
};
// "median [lowest-highest]" of one side's wall or CPU times, `scale` turning seconds into the unit.
inline std::string spread(const std::vector<Time> &runs, double Time::*part, double scale)
{
    std::vector<double> v;
    for (const Time &t : runs) v.push_back(t.*part * scale);
    std::sort(v.begin(), v.end());
    char text[80] = "-";
    if (!v.empty()) std::snprintf(text, sizeof text, "%.2f [%.2f-%.2f]", medianOf(v), v.front(), v.back());
    return text;
}
// One operation's figures: each side's wall, then CPU, with the ratios to the better twin
// and to each twin.
inline void printTrio(const char *what, const Trio &t, const char *unit, double scale)
{
    std::printf("%s (%s, median [range] of %zu rounds; the program to the better twin, then to each)\n", what, unit,
                t.runs[ProgramSide].size());
    for (double Time::*part : {&Time::wall, &Time::cpu}) {
        const double program = t.at(ProgramSide).*part;
        const auto to = [&](int side) { return t.at(side).*part > 0 ? program / (t.at(side).*part) : 0; };
        std::printf("  %-4s program %-26s engine's defaults %-26s program's settings %-26s %5.2fx (%.2fx, %.2fx)\n",
                    part == &Time::wall ? "wall" : "CPU", spread(t.runs[ProgramSide], part, scale).c_str(),
                    spread(t.runs[EngineTwin], part, scale).c_str(), spread(t.runs[ProgramTwin], part, scale).c_str(),
                    part == &Time::wall ? t.wallRatio() : t.cpuRatio(), to(EngineTwin), to(ProgramTwin));
    }
}

} // namespace RawTwin
