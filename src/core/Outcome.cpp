#include "core/Outcome.h"

void Report(const Outcome &outcome)
{
    if (outcome.ok() || outcome.text.isEmpty()) return;
    Seams::MsgBox(outcome.text, outcome.icon, Seams::Buttons::OK, outcome.title);
}
