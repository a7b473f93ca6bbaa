#pragma once
// Runs an event handler's body and reports any failure through ReportError with
// the window's (or module's) name and the handler's name. Returns false on failure.
#include "core/AppError.h"
#include "core/OstrevanBas.h"

#include <exception>

template <class F>
bool Guarded(const QString &module, const QString &procedure, F &&body)
{
    try {
        body();
        return true;
    } catch (const AppError &e) {
        OstrevanBas::ReportError(module, procedure, e.number(), e.description());
    } catch (const std::exception &e) {
        OstrevanBas::ReportError(module, procedure, ErrorNumber::Generic, QString::fromUtf8(e.what()));
    }
    return false;
}
