#pragma once
// Label templates and each label size's sheet layout, kept as Global_Constants rows:
//   Template   | name        | (none)          LabelSize | name | size text
//   LabelField | name        | field name      name      | field + "X" / field + "Y" | twips
//   size text  | BorderX, BorderY (twips, 2 decimals), Height, Width (1 decimal), Across, Down
// Numbers are written with "." whatever the locale and read with "." or ",".
#include "data/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Labels {

inline constexpr double kTwipsPerMm = 56.7;

struct LabelSize {
    QString text;
    int width;   // twips, the designer's label shape
    int height;
    int across;  // the size's default counts
    int down;
};
// The three sizes, in the designer's order.
const QList<LabelSize> &Sizes();
int SizeIndex(const QString &text);  // -1 when none matches exactly

// The five fields the designer offers, in its order.
QStringList DesignerFields();

// A number text as the store reads it: "." or "," as the decimal mark; nothing for other text.
std::optional<double> ReadNumber(const QString &text);
// Whole twips from a number text, an exact half to the even neighbour (283.50 -> 284).
std::optional<qint64> WholeTwips(const QString &text);
// Millimetres typed in the designer as twips text with the given decimals (5 -> "283.50").
// Exact decimal arithmetic, halves away from zero; nothing when the text is no number.
std::optional<QString> MmToTwipsText(const QString &mm, int decimals);
// Millimetres typed in the designer as whole twips, an exact half to the even neighbour (63.5 -> 3600).
std::optional<qint64> MmToWholeTwips(const QString &mm);
// Twips shown as millimetres with one decimal ("284" -> "5.0").
QString TwipsToMmText(double twips);
// A count typed in the designer: a whole number above 0.
std::optional<int> WholeCount(const QString &text);
// Why a test print of across x down labels is refused: more columns or rows than one
// sheet of the size holds. Empty when the sheet takes them.
QString SheetCountRefusal(const LabelSize &size, int across, int down);

QStringList TemplateNames(QSqlDatabase db = Db::ControlCN());

struct StoredField {
    QString name;
    std::optional<QString> x, y;  // the X and Y rows' values; nothing when a row is missing
};
struct StoredTemplate {
    QString sizeText;
    QList<StoredField> fields;  // in the order the rows were written
};
// Nothing when the template has no "LabelSize" row.
std::optional<StoredTemplate> ReadTemplate(const QString &name, QSqlDatabase db = Db::ControlCN());

// A size's stored sheet-layout values by name ("BorderX" ...); a missing or Null row is absent.
QMap<QString, QString> ReadSheetLayout(const QString &sizeText, QSqlDatabase db = Db::ControlCN());

struct Design {
    QString name;
    QString sizeText;
    struct Field {
        QString name;
        qint64 x = 0, y = 0;  // twips on the label
    };
    QList<Field> fields;
    // The designer's boxes as typed (millimetres; counts); an empty box writes no row.
    QString leftOffset, topOffset, width, height, across, down;
};

// Why a name cannot be a template's: blank, or the Type of other settings rows. Empty when fine.
QString NameRefusal(const QString &name);
// Why a design cannot be saved (the name, the offsets, the counts); empty when it can.
QString DesignRefusal(const Design &design);
// Writes the design in one transaction: its rows added or overwritten, the rows of
// fields no longer listed removed. Throws AppError (refusals included); a failure writes nothing.
void SaveTemplate(const Design &design, QSqlDatabase db = Db::ControlCN());
// Removes the template's own rows (never its size's layout), in one transaction.
void DeleteTemplate(const QString &name, QSqlDatabase db = Db::ControlCN());

} // namespace Labels

namespace OstrevanBas {
// The label printer with two labels across is in use: the first "Intermec" row reads
// "TRUE" in any letter case.
bool IsIntermecPrinter();
} // namespace OstrevanBas
