/*
 * Turns rows of a query form into an SQL condition, tells whether anything matches it, and exports
 * the matches as a quoted CSV file. AnyMatch and WriteCsv walk the table through forEachRun, which
 * cuts it into runs of rowids with a statement for each. WriteCsv collects rows in memory while a
 * run is being read and writes to the file between runs. Table names are joined into the SQL text,
 * so the functions that take a table check it against Tables() before querying. The caller's Step
 * follows the export, so it still shows how far the work got when an AppError is thrown.
 */
#include "labels/QueryReport.h"

#include "data/AppError.h"
#include "core/Helpers.h"
#include "core/HtmlMail.h"
#include "core/WholeFile.h"

#include <QSqlError>
#include <QSqlQuery>

namespace QueryReport {

namespace {

AppError dbError(const QSqlQuery &q) { return AppError(ErrorNumber::Database, q.lastError().text()); }

QSqlQuery run(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    QSqlQuery q(db);
    // Set before the query runs, since rows are read once from start to end and need not be
    // cached. The binds are positional and must follow the order of the question marks.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw dbError(q);
    for (const QVariant &v : binds) q.addBindValue(v);
    if (!q.exec()) throw dbError(q);
    return q;
}

const QStringList &CardColumns()
{
    // Columns takes these out of sales_order, so Condition refuses them as search columns too.
    static const QStringList cols{QStringLiteral("Card_Holder"),   QStringLiteral("Card_Details"),
                                  QStringLiteral("Issue_No"),      QStringLiteral("Security_Code"),
                                  QStringLiteral("Valid_Date"),    QStringLiteral("Expire_Date"),
                                  QStringLiteral("Issuing_Bank")};
    return cols;
}

// Rows are read in short runs of rowids, each run its own statement that is finished
// before the next: under the rollback journal a reader keeps every other workstation's
// commit waiting for as long as its statement runs, so no read may last long.
constexpr int kRunRows = 2000;

// Calls read(first, last) for each run of the table's rowids that existed when the walk
// began, in rowid order, until it returns false.
template <class F>
void forEachRun(const QString &table, QSqlDatabase db, F &&read)
{
    // Each end looked up on its own: min and max together are found by reading every row.
    QSqlQuery ends = run(QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(table), {}, db);
    // An empty table has no lowest rowid, and read is then never called.
    if (!ends.next() || ends.value(0).isNull()) return;
    qint64 first = ends.value(0).toLongLong();
    const qint64 last = ends.value(1).toLongLong();
    ends.finish();
    // Finds the rowid that starts the next run by skipping 2000 existing rows, so gaps in the
    // numbering do not make runs smaller. With rowids 1 to 5000 the runs are 1-2000, 2001-4000 and
    // 4001-5000.
    const QString nextRun = QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? AND rowid <= ? ORDER BY rowid "
                                           "LIMIT 1 OFFSET %2")
                                .arg(table)
                                .arg(kRunRows);
    for (;;) {
        QSqlQuery next = run(nextRun, {first, last}, db);
        const bool more = next.next();
        const qint64 following = more ? next.value(0).toLongLong() : 0;
        next.finish();
        // A run ends just before the next one starts, so no rowid falls into two runs. The last
        // run ends at the highest rowid seen at the start, which leaves out rows appended since.
        if (!read(first, more ? following - 1 : last) || !more) return;
        first = following;
    }
}

// The statement of one run: the rows of the condition between two rowids.
QString runStatement(const QString &table, const QString &condition, const QStringList &columns)
{
    // The bounds come first because runBinds puts their values ahead of the condition's. The
    // brackets around the condition keep an OR inside it from reaching rows outside the run.
    const QString bounds = QStringLiteral("(rowid >= ? AND rowid <= ?)");
    return Statement(table, condition.isEmpty() ? bounds : bounds + QStringLiteral(" AND (") + condition + QLatin1Char(')'),
                     columns) +
           QStringLiteral(" ORDER BY rowid");
}

QVariantList runBinds(qint64 first, qint64 last, const QVariantList &binds) { return QVariantList{first, last} + binds; }

void quoted(QByteArray &out, const QString &text)
{
    // Quotes inside the text are not doubled here; WriteCsv passes cell values through StripQuotes
    // first.
    out.append('"');
    out.append(HtmlMail::ToWindows1252(text, HtmlMail::Outside::QuestionMark));
    out.append('"');
}

} // namespace

const QStringList &Tables()
{
    static const QStringList tables{
        QStringLiteral("stock_batch"), QStringLiteral("stock_items"),    QStringLiteral("released_items"),
        QStringLiteral("contacts"),    QStringLiteral("sales_order"),    QStringLiteral("invoice_items"),
        QStringLiteral("invoice"),     QStringLiteral("credits"),        QStringLiteral("return_s"),
        QStringLiteral("purchase_order"), QStringLiteral("purchase_order_items")};
    return tables;
}

QStringList Columns(const QString &table, QSqlDatabase db)
{
    if (!Tables().contains(table))
        throw AppError(ErrorNumber::Database, QStringLiteral("Unknown table: ") + table);
    QStringList cols = SearchTerms::TableColumns(table, db);
    if (table == QLatin1String("sales_order"))
        cols.removeIf([](const QString &c) { return CardColumns().contains(c, Qt::CaseInsensitive); });
    return cols;
}

QString ProposedFileName(const QString &table, const QDateTime &when)
{
    // The time stops at minutes, so two exports of a table within the same minute are offered the
    // same name.
    return QStringLiteral("Report_") + table + QLatin1Char('_') + when.toString(QStringLiteral("ddMMyy_HH_mm")) +
           QStringLiteral(".csv");
}

SearchTerms::Condition Condition(const QString &table, const QList<Row> &rows, QSqlDatabase db)
{
    SearchTerms::Condition refused;
    const QStringList offered = Columns(table, db);
    QList<SearchTerms::Term> terms;
    for (const Row &r : rows) {
        // The first row at fault decides the refusal, and nothing is built from the rows before
        // it.
        if (r.column.isEmpty() || r.op.isEmpty()) {
            refused.refusal = SearchTerms::IncompleteRowRefusal;
            return refused;
        }
        if (!offered.contains(r.column)) {
            refused.refusal = QStringLiteral("The table %1 has no column %2.").arg(table, r.column);
            return refused;
        }
        // A date column may have an empty value here; it goes on to Build as it is.
        if (!SearchTerms::IsDateColumn(r.column) && r.value.isEmpty()) {
            refused.refusal = SearchTerms::EmptyConditionWarning;
            return refused;
        }
        terms << SearchTerms::Term{r.column, r.op, r.value};
    }
    return SearchTerms::Build(table, terms, db);
}

QString Statement(const QString &table, const QString &condition, const QStringList &columns)
{
    // Selecting the constant 1 still returns one result per matching row, which is what AnyMatch
    // and an export without ticked columns rely on.
    const QString list = columns.isEmpty() ? QStringLiteral("1") : columns.join(QStringLiteral(", "));
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(list, table);
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    return sql;
}

bool AnyMatch(const QString &table, const SearchTerms::Condition &condition, QSqlDatabase db)
{
    if (!Tables().contains(table))
        throw AppError(ErrorNumber::Database, QStringLiteral("Unknown table: ") + table);
    bool any = false;
    const QString sql = runStatement(table, condition.sql, {}) + QStringLiteral(" LIMIT 1");
    forEachRun(table, db, [&](qint64 first, qint64 last) {
        QSqlQuery q = run(sql, runBinds(first, last, condition.binds), db);
        any = q.next();
        q.finish();
        // Returning false ends the walk at the first run with a match, so later runs are not read.
        return !any;
    });
    return any;
}

QString Step::text(const QStringList &captions) const
{
    // Box numbers start at 1; one outside the captions gives an empty caption instead of failing.
    const QString c = m_box >= 1 && m_box <= captions.size() ? captions.at(m_box - 1) : QString();
    const QString i = QString::number(m_box);
    switch (m_stage) {
    case Start: return QString();
    case ShowSave: return QStringLiteral("ShowSave");
    case OpenFile: return QStringLiteral("Open file");
    case HeaderNames: return QStringLiteral("Header Names");
    case PreFieldNo: return QStringLiteral("pre Field No");
    case PostFieldNo: return QStringLiteral("post Field No");
    case OpenData: return QStringLiteral("open Data");
    case Looked: return QStringLiteral("1 chkfield ") + i + QStringLiteral(" : ") + c;
    case Ticked: return QStringLiteral("1.2 chkfield ") + i + QStringLiteral(" : ") + c;
    case Adding: return QStringLiteral("1.3 chkfield ") + i + QStringLiteral(" : ") + c;
    case Null: return QStringLiteral("2 chkfield ") + i + QStringLiteral(" if null");
    case Value:
        return QStringLiteral("3 chkfield ") + i + QStringLiteral(" : ") + QString::number(m_onLine) +
               QStringLiteral(" : ") + c;
    }
    return QString();
}

qint64 WriteCsv(const Export &e, const QString &path, Step &step, QSqlDatabase db)
{
    if (!Tables().contains(e.table))
        throw AppError(ErrorNumber::Database, QStringLiteral("Unknown table: ") + e.table);
    QStringList wanted;
    QList<int> boxes; // the box number (from 1) of each wanted column
    // A tick list shorter than the columns counts as unticked for the rest. With the second of
    // three columns unticked, boxes holds 1 and 3, so the steps name the box on the form and not
    // the place in the line.
    for (int i = 0; i < e.columns.size(); ++i)
        if (i < e.ticked.size() && e.ticked.at(i)) {
            wanted << e.columns.at(i);
            boxes << i + 1;
        }

    step.set(Step::OpenFile);
    WholeFile::Writer file(path);
    // The writer says what failed, and removes what it had written.
    auto failed = [&file] {
        const Outcome why = file.commit();
        return AppError(why.number, why.text);
    };
    if (!file.ok()) throw failed();
    step.set(Step::HeaderNames);
    QByteArray line;
    // With nothing ticked, the header and every data row consist of a single empty quoted field.
    if (wanted.isEmpty()) line = "\"\"";
    for (int k = 0; k < wanted.size(); ++k) {
        if (k) line.append(',');
        quoted(line, wanted.at(k));
    }
    line.append("\r\n");
    step.set(Step::PreFieldNo);
    if (!file.append(line)) throw failed();

    step.set(Step::PostFieldNo);
    // The columns are selected in the order of wanted, so result column k belongs to boxes.at(k).
    const QString sql = runStatement(e.table, e.condition.sql, wanted);
    qint64 rows = 0;
    QByteArray buffer;
    buffer.reserve(1 << 16);
    forEachRun(e.table, db, [&](qint64 first, qint64 last) {
        QSqlQuery q = run(sql, runBinds(first, last, e.condition.binds), db);
        // Set after the query has started, so if the first run's statement fails, the step still
        // reads "post Field No".
        step.set(Step::OpenData);
        while (q.next()) {
            if (wanted.isEmpty()) buffer.append("\"\"");
            for (int k = 0; k < wanted.size(); ++k) {
                const int box = boxes.at(k);
                // The step moves on before the value is touched, so a failure is reported against
                // the box being worked on.
                step.at(Step::Adding, box);
                if (k) buffer.append(',');
                const QVariant v = q.value(k);
                // Null is written as "(empty)", which keeps it apart from a stored empty text,
                // written as "".
                if (v.isNull()) {
                    step.at(Step::Null, box);
                    buffer.append("\"(empty)\"");
                } else {
                    step.value(box, k);
                    quoted(buffer, OstrevanBas::StripQuotes(v.toString().trimmed()));
                }
            }
            buffer.append("\r\n");
            ++rows;
        }
        // next() answers false both at the end and on a failure. Without this check a broken read
        // would pass for a complete export.
        if (q.lastError().isValid()) throw dbError(q);
        q.finish();
        // The file is written only between runs, while the database is not being read.
        if (buffer.size() >= (1 << 16)) {
            if (!file.append(buffer)) throw failed();
            buffer.clear();
        }
        return true;
    });
    // Writes what is left after the last run; a small export is written entirely here.
    if (!file.append(buffer)) throw failed();
    const Outcome written = file.commit();
    if (!written) throw AppError(written.number, written.text);
    // A successful commit can still carry a message, which is shown before the row count is
    // returned.
    if (!written.text.isEmpty()) Seams::MsgBox(written.text, written.icon);
    return rows;
}

} // namespace QueryReport
