#pragma once
// The direct query window's work without the window: the tables it offers, their
// columns, the condition of its rows, and the comma-separated file it writes.
#include "browser/SearchTerms.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace QueryReport {

// The eleven tables, in the order offered.
const QStringList &Tables();
// The columns offered for a table, in the table's order. The card columns of
// sales_order are never offered. Throws AppError for a table not offered.
QStringList Columns(const QString &table, QSqlDatabase db = Db::ControlCN());

// "Report_" + table + "_" + ddMMyy_HH_mm + ".csv".
QString ProposedFileName(const QString &table, const QDateTime &when);

// Every "*" of a typed value as "%".
inline QString StarsToPercent(QString value) { return value.replace(QLatin1Char('*'), QLatin1Char('%')); }

struct Row {
    QString column;
    QString op;
    QString value; // as typed, stars already turned into "%"
};
// The rows' terms in order; LIKE takes the value as the pattern it is. Refused for a
// row without column or operator, a column not offered, an empty value on a column
// that is not a date column, and a date or money value that does not read as one.
SearchTerms::Condition Condition(const QString &table, const QList<Row> &rows, QSqlDatabase db = Db::ControlCN());

// "SELECT ... FROM table WHERE condition", with only the columns wanted (1 for none).
QString Statement(const QString &table, const QString &condition, const QStringList &columns);

// True when at least one row matches (the statement stops at the first).
bool AnyMatch(const QString &table, const SearchTerms::Condition &condition, QSqlDatabase db = Db::ControlCN());

// Where a file being written has got to, so that a failure can name its step.
class Step {
public:
    enum Stage { Start, ShowSave, OpenFile, HeaderNames, PreFieldNo, PostFieldNo, OpenData, Looked, Ticked, Adding,
                 Null, Value };
    void set(Stage s) { m_stage = s; }
    void at(Stage s, int box) { m_stage = s; m_box = box; }
    void value(int box, int onLine) { m_stage = Value; m_box = box; m_onLine = onLine; }
    // The step's text, composed only when a failure names it; caption of box i is captions[i - 1].
    QString text(const QStringList &captions) const;

private:
    Stage m_stage = Start;
    int m_box = 0;
    int m_onLine = 0;
};

struct Export {
    QString table;
    QStringList columns;    // every column offered, in order
    QList<bool> ticked;     // one per column
    SearchTerms::Condition condition;
};
// Writes the file: the ticked columns' names, then one line per matching row, every
// value in double quotes (Null as "(empty)", others trimmed and without double quotes,
// slashes and apostrophes), Windows-1252, CR LF after every line. The file is
// replaced only once it is whole. The rows are read in short runs, so that no read
// keeps another workstation's commit waiting; rows added meanwhile are left out.
// Returns the number of rows; throws AppError.
qint64 WriteCsv(const Export &e, const QString &path, Step &step, QSqlDatabase db = Db::ControlCN());

} // namespace QueryReport
