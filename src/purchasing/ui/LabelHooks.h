#pragma once
// The label routines booking in uses. The labels part installs them; while a hook is
// empty the label printer counts as off and the designer opens nothing.
#include <QString>
#include <functional>

class QWidget;

namespace Purchasing::Labels {

inline std::function<bool()> IsIntermecPrinterHook;
inline std::function<void(const QString &barcode, const QString &line1, const QString &line2, const QString &header,
                          const QString &line3)>
    PrintDoubleLabelHook;
inline std::function<void(QWidget *caller)> OpenItemLabelDesignerHook;

inline bool IsIntermecPrinter() { return IsIntermecPrinterHook && IsIntermecPrinterHook(); }
inline void PrintDoubleLabel(const QString &barcode, const QString &line1, const QString &line2, const QString &header,
                             const QString &line3)
{
    if (PrintDoubleLabelHook) PrintDoubleLabelHook(barcode, line1, line2, header, line3);
}
inline void OpenItemLabelDesigner(QWidget *caller)
{
    if (OpenItemLabelDesignerHook) OpenItemLabelDesignerHook(caller);
}

} // namespace Purchasing::Labels
