#include "core/ui/ToolbarPictures.h"

#include <QApplication>
#include <QStyle>

const QList<QPair<QString, QIcon>> &ToolbarPictures()
{
    static const QList<QPair<QString, QIcon>> pictures = [] {
        QStyle *s = QApplication::style();
        const std::pair<const char *, QStyle::StandardPixmap> keys[] = {
            {"Customer", QStyle::SP_DirHomeIcon},
            {"Returns", QStyle::SP_ArrowBack},
            {"Sales", QStyle::SP_DialogApplyButton},
            {"Supplier", QStyle::SP_DriveNetIcon},
            {"Purchases", QStyle::SP_FileDialogNewFolder},
            {"Stock", QStyle::SP_DirIcon},
            {"Invoices", QStyle::SP_FileIcon},
            {"Prospect", QStyle::SP_FileDialogContentsView},
            {"Booking In", QStyle::SP_ArrowDown},
            {"Reports", QStyle::SP_FileDialogDetailedView},
            {"Credits", QStyle::SP_DialogResetButton},
            {"Item Check", QStyle::SP_FileDialogInfoView},
            {"Despatch", QStyle::SP_ArrowForward},
            {"barcode", QStyle::SP_FileDialogListView},
        };
        QList<QPair<QString, QIcon>> list;
        for (const auto &[key, pixmap] : keys) list.append({QString::fromLatin1(key), s->standardIcon(pixmap)});
        return list;
    }();
    return pictures;
}

QIcon ToolbarPicture(const QString &key)
{
    for (const auto &[word, icon] : ToolbarPictures())
        if (word == key) return icon;
    return QIcon();
}
