#pragma once
// A sheet of labels worked out before anything is drawn: where every field of every
// label sits (twips from the printable area's corner) and what it prints; and the
// barcode numbers a test sheet issues.
#include "data/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

namespace Labels {

inline constexpr int kColumnGap = 142;  // twips between two labels side by side

struct SheetGeometry {
    qint64 left = 0, top = 0, width = 0, height = 0;
    qint64 across = 0, down = 0;
};

struct SheetField {
    QString name;   // "Barcode" prints as a barcode
    qint64 x = 0, y = 0;
    QString text;   // what a text field prints; a barcode's data comes from the sheet print
};

struct PlacedText {
    qint64 x = 0, y = 0;
    QString text;
    bool barcode = false;
    qint64 labelLeft = 0, labelWidth = 0;  // the label it belongs to, which it must not leave
};

// Every field of every label, row after row, left to right. With sixteenBit the row and
// column offsets are worked in 16 bits, as the stock line's sheet print stores them,
// and one outside that range fails (AppError 6). nextBarcode gives each "Barcode"
// field's data in turn; without it the field's own text is the data.
QList<PlacedText> LaySheet(const SheetGeometry &geometry, const QList<SheetField> &fields, bool sixteenBit,
                           const std::function<QString()> &nextBarcode = {});

// The steps of a stock line's sheet: each throws AppError when it fails.
namespace StockSheet {
// The template's size text; nothing when it has no "LabelSize" row.
std::optional<QString> ReadSize(const QString &templateName, QSqlDatabase db = Db::ControlCN());
QStringList ReadFieldNames(const QString &templateName, QSqlDatabase db = Db::ControlCN());
// The stock line's text of each field (empty for a missing line or a Null); a field
// name outside the fixed table fails.
QStringList ReadTexts(const QStringList &fieldNames, const QString &code, QSqlDatabase db = Db::ControlCN());
// The X and Y values of each field; a missing row gives an empty text.
QList<QPair<QString, QString>> ReadPositions(const QString &templateName, const QStringList &fieldNames,
                                             QSqlDatabase db = Db::ControlCN());
// The six layout numbers of the size as 16-bit whole numbers (missing or Null: 0).
SheetGeometry ReadGeometry(const QString &sizeText, QSqlDatabase db = Db::ControlCN());
// The fields with their positions as 16-bit whole numbers; an empty or bad text fails.
QList<SheetField> Fields(const QStringList &names, const QStringList &texts, const QList<QPair<QString, QString>> &positions);
} // namespace StockSheet

// A 16-bit whole number from a stored number text; fails for anything else.
qint64 Int16Of(const QString &text);

// The tag a test sheet's numbers are issued under: the draw and the time as "hhmmss".
QString MakeTag(int draw, const QTime &time);
// A draw from 1 to 100 for the tag; tests replace it through RandomDrawScope.
int DrawForTag();
class RandomDrawScope {
public:
    explicit RandomDrawScope(std::function<int()> draw);
    ~RandomDrawScope();
    RandomDrawScope(const RandomDrawScope &) = delete;
    RandomDrawScope &operator=(const RandomDrawScope &) = delete;

private:
    std::function<int()> m_previous;
};

// A barcode number: the day and month as "DDMM" and the row's ID in upper-case hexadecimal.
QString BarcodeNumber(const QDate &date, qint64 id);

struct IssuedBarcode {
    qint64 id = 0;
    QString number;
};
// Adds count barcode rows under the tag and gives each its number, in one transaction;
// returns this call's own rows in the order they were added. `accept`, when given, sees
// the numbers before they are committed; when it answers false nothing is issued and
// the answer is empty.
QList<IssuedBarcode> IssueBarcodeNumbers(int count, const QString &tag, const QDate &date,
                                         QSqlDatabase db = Db::ControlCN(),
                                         const std::function<bool(const QList<IssuedBarcode> &)> &accept = {});

} // namespace Labels
