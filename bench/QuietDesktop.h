#pragma once
// A desktop for benchmarks: every box answers at once, an input box with `answer`; the
// clock is the one the program's desktop reads.
#include "core/Seams.h"

class QuietDesktop : public Seams::MachineClock {
public:
    QString answer;
    Seams::Answer message(const QString &, const QString &, Seams::Icon, Seams::Buttons) override { return Seams::Answer::OK; }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return answer; }
    QString openFile(const Seams::FileChoice &) override { return {}; }
    QString saveFile(const Seams::FileChoice &) override { return {}; }
    bool choosePrinter(Seams::PrinterChoice &, bool) override { return false; }
    bool startProgram(const QString &, const QStringList &, const QString &) override { return false; }
    bool runProgramAndWait(const QString &, const QStringList &) override { return false; }
    bool openUrl(const QString &) override { return false; }
    QString computerName() override { return QStringLiteral("BENCH"); }
};
