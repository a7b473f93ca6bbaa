/*
 * Keeps a table from entry name to function, filled by namespace-scope initialisers and looked up
 * when the program is started with a matching argument. Arguments builds that argument and
 * RunIfNamed recognises it by the same prefix constant, so the starting and the started process
 * agree.
 */
#include "support/ProgramEntries.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace ProgramEntries {
namespace {

const char Option[] = "--program-entry=";

std::map<std::string, Entry> &entries()
{
    // Built on first use, so registrations from other files work in whatever order their
    // initialisers run.
    static std::map<std::string, Entry> all;
    return all;
}

} // namespace

bool Register(const char *name, Entry entry)
{
    // A duplicate name keeps the first entry and gives false.
    return entries().emplace(name, entry).second;
}

QStringList Arguments(const char *name)
{
    return {QString::fromLatin1(Option) + QString::fromLatin1(name)};
}

int RunIfNamed(int argc, char **argv)
{
    const char *name = nullptr;
    // sizeof counts the terminating NUL, hence the minus one. The last matching argument wins.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], Option, sizeof Option - 1) == 0) name = argv[i] + sizeof Option - 1;
    if (!name) return -1;
    const auto found = entries().find(name);
    if (found == entries().end()) {
        std::fprintf(stderr, "no program entry named %s\n", name);
        return 2;
    }
    try {
        found->second();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "program entry %s threw: %s\n", name, e.what());
        return 3;
    } catch (...) {
        std::fprintf(stderr, "program entry %s threw\n", name);
        return 3;
    }
    // Assertions outside a test land in the program's own result.
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
        std::fprintf(stderr, "program entry %s failed\n", name);
        return 1;
    }
    std::printf("program entry %s finished\n", name);
    return 0;
}

} // namespace ProgramEntries
