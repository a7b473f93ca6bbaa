#include "core/ui/Shell.h"

namespace {
Shell *g_shell = nullptr;
std::function<Shell *()> &factory()
{
    static std::function<Shell *()> f;
    return f;
}
} // namespace

Shell *Shell::Current() { return g_shell; }

Shell *Shell::Open()
{
    if (!g_shell && factory()) factory()();
    return g_shell;
}

void Shell::SetFactory(std::function<Shell *()> f) { factory() = std::move(f); }

void Shell::Attach(Shell *shell) { g_shell = shell; }

void Shell::Detach(Shell *shell)
{
    if (g_shell == shell) g_shell = nullptr;
}

void SetStatusText(const QString &text)
{
    if (Shell *shell = Shell::Current()) shell->SetStatusText(text);
}
