#pragma once
// Runs an event handler's body and reports any failure through ReportError with
// the window's (or module's) name and the handler's name. Returns false on failure.
#include "data/AppError.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"

#include <QDebug>

#include <exception>

// Runs the body; a failure goes to failed(number, description). Returns false on failure.
template <class F, class Failed>
bool Caught(F &&body, Failed &&failed)
{
    try {
        body();
        return true;
    } catch (const AppError &e) {
        if (!e.detail().isEmpty()) qWarning().noquote() << e.description() << "--" << e.detail();
        failed(e.number(), e.description());
    } catch (const std::exception &e) {
        failed(ErrorNumber::Generic, QString::fromUtf8(e.what()));
    }
    return false;
}

template <class F>
bool Guarded(const QString &module, const QString &procedure, F &&body)
{
    return Caught(body, [&](int number, const QString &description) {
        OstrevanBas::ReportError(module, procedure, number, description);
    });
}

// The plain box a few handlers show of their own: "Error in <procedure> : <number> : <description>".
inline void OwnErrorBox(const QString &procedure, int number, const QString &description)
{
    Seams::MsgBox(QStringLiteral("Error in ") + procedure + QStringLiteral(" : ") + QString::number(number) +
                  QStringLiteral(" : ") + description);
}

// As Guarded, then the handler's own box for the same failure.
template <class F>
bool GuardedTwice(const QString &module, const QString &procedure, const QString &ownName, F &&body)
{
    return Caught(body, [&](int number, const QString &description) {
        OstrevanBas::ReportError(module, procedure, number, description);
        OwnErrorBox(ownName, number, description);
    });
}
