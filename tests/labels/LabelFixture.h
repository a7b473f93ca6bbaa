/*
 * Supplies one fixed label design, the setting rows that saving it must leave, and helpers that
 * read and write the tables around it. A test saves ShelfDesign() and compares AllSettingRows()
 * with kShelfRows, so the design, the expected rows and the "Type|Name|Value" text have to change
 * together.
 */
#pragma once
// Label rows and stock lines for the label tests.
#include "data/Database.h"
#include "labels/LabelTemplates.h"

#include <QList>
#include <QString>
#include <QStringList>

// These texts also serve as the Type of a size's layout rows, so they must match the stored text
// to the letter.
inline const QString kL7654 = QStringLiteral("Avery L7654 45.7 x 25.5mm");
inline const QString kL7159 = QStringLiteral("Avery L7159 64 x 33.86mm");
inline const QString kL4731 = QStringLiteral("Avery L4731REV 25.4 x 10mm");

// Every Global_Constants row as "Type|Name|Value" in rowid order (a Null value as "(none)").
inline QStringList AllSettingRows(QSqlDatabase db = Db::ControlCN())
{
    // A Null is spelled out because toString() would turn it into the same empty text as an empty
    // value.
    QStringList out;
    for (const QVariantMap &r :
         Db::Rows(QStringLiteral("SELECT Type, Name, Value FROM Global_Constants ORDER BY rowid"), {}, db))
        out << QStringLiteral("%1|%2|%3").arg(Db::Text(r.value("Type")), Db::Text(r.value("Name")),
                                              r.value("Value").isNull() ? QStringLiteral("(none)")
                                                                        : r.value("Value").toString());
    return out;
}

// The SHELF design: "Barcode" at 120, 240 and "Stock Code" at 120, 900 on L7654, offsets 5 and 12.5 mm.
inline Labels::Design ShelfDesign()
{
    Labels::Design d;
    d.name = QStringLiteral("SHELF");
    d.sizeText = kL7654;
    d.fields = {{QStringLiteral("Barcode"), 120, 240}, {QStringLiteral("Stock Code"), 120, 900}};
    // Offsets and sizes are millimetre texts, as typed, while field positions are stored
    // unchanged: 12.5 mm is stored as 708.75 (12.5 x 56.7), but x = 120 stays 120.
    d.leftOffset = QStringLiteral("5");
    d.topOffset = QStringLiteral("12.5");
    d.width = QStringLiteral("45.7");
    d.height = QStringLiteral("25.5");
    d.across = QStringLiteral("4");
    d.down = QStringLiteral("10");
    return d;
}

// Tests change entries by index (3 is BarcodeX, 7 is Stock CodeY), so a row put in earlier shifts
// them.
inline const QStringList kShelfRows = {
    "Template|SHELF|(none)",
    "LabelSize|SHELF|Avery L7654 45.7 x 25.5mm",
    "LabelField|SHELF|Barcode",
    "SHELF|BarcodeX|120",
    "SHELF|BarcodeY|240",
    "LabelField|SHELF|Stock Code",
    "SHELF|Stock CodeX|120",
    "SHELF|Stock CodeY|900",
    "Avery L7654 45.7 x 25.5mm|BorderX|283.50",
    "Avery L7654 45.7 x 25.5mm|BorderY|708.75",
    "Avery L7654 45.7 x 25.5mm|Height|1445.9",
    "Avery L7654 45.7 x 25.5mm|Width|2591.2",
    "Avery L7654 45.7 x 25.5mm|Across|4",
    "Avery L7654 45.7 x 25.5mm|Down|10",
};

inline void AddStockLine(int code, const QVariant &stockCode, const QString &manufacturer = QStringLiteral("Dell"),
                         const QString &model = QStringLiteral("Latitude"))
{
    Db::Exec(QStringLiteral("INSERT INTO stock_batch (id, Batch_Code, Stock_Code, Manufacturer, Model_Name, "
                            "Model_Specification, Multi_Item, Direct) VALUES (?, ?, ?, ?, ?, 'i5 8GB', 'TRUE', 'FALSE')"),
             {code, code, stockCode, manufacturer, model});
}

// Changes existing rows and adds none: a type and name without a row leave the table as it was.
inline void SetSetting(const QString &type, const QString &name, const QString &value)
{
    Db::Exec(QStringLiteral("UPDATE Global_Constants SET Value = ? WHERE Type = ? AND Name = ?"), {value, type, name});
}
