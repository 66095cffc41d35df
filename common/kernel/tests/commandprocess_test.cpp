// The process command finds a process by the current word as the process list finds it: the
// same process, the same word consumed, the same error and help texts afterwards, also after
// the list grew, for a new list of other processes, and with the synonym switch off.
#include "kernel/src/commandprocess.h"

#include "base/tests/errorof.h"
#include "module/src/keyword.h"
#include "module/src/parse.h"
#include "module/src/process.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace kelvorxd {
namespace {

// What a look-up left behind: the process (by name), the token it stopped at, and the texts
// of the error and the help that the parser would give there.
struct Outcome {
    std::string process;
    std::string thrown;
    int token = 0;
    std::string error;
    std::string help;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    return os << "process '" << o.process << "' thrown '" << o.thrown << "' token " << o.token
              << " error '" << o.error << "' help '" << o.help.substr(0, 80) << "'";
}

template <typename Find>
Outcome outcome(const char* line, Find find)
{
    Parse parse(kelvor::InputLine(QString::fromUtf8(line), "Keyboard", 1, false, true));
    // A number was looked for first: the error names what was looked for last.
    double number = 0;
    parse.isDouble(&number);
    Outcome o;
    o.thrown = kelvor::test::errorOf([&] {
        if (const Process* p = find(parse))
            o.process = p->name().toStdString();
    });
    o.token = parse.getTokenIndex();
    o.error = kelvor::test::errorOf([&] { parse.checkError(kelvor::IParse::rcBad); });
    o.help = parse.helpText().toStdString();
    return o;
}

// The list's own look-up, with the command's check of the process found.
Outcome expected(const ProcessList& list, const char* line)
{
    return outcome(line, [&](Parse& parse) {
        Process* p = list.findProcess(parse);
        if (p && !p->configured())
            throw std::runtime_error("Process " + p->name().toStdString() + " is not configured");
        return p;
    });
}

Outcome found(const CommandProcess& command, const char* line)
{
    return outcome(line, [&](Parse& parse) { return command.findProcess(parse); });
}

const char* const lines[] = {"mechanical active on", "MECH energy off", "m", "mechanically",
                             "thermal", "therm active", "zone", "xyz", "'mechanical'",
                             "? mechanical", "", "mechanical mechanical", "méchanical"};

void expectSameAsTheList(const ProcessList& list, const CommandProcess& command)
{
    // Each line twice: the second meets the answer kept for its word.
    for (int round = 0; round < 2; ++round) {
        for (const char* line : lines) {
            SCOPED_TRACE(testing::Message() << "line '" << line << "' round " << round);
            EXPECT_EQ(found(command, line), expected(list, line));
        }
    }
}

TEST(CommandProcessLookUp, FindsWhatTheListFindsAsTheListGrowsAndIsReplaced)
{
    const CommandProcess command;
    {
        ProcessList list;
        list.add(new ProcessMechanical);
        expectSameAsTheList(list, command);
        EXPECT_EQ(found(command, "thermal").process, "");

        list.add(new ProcessThermal);
        expectSameAsTheList(list, command);
        EXPECT_EQ(found(command, "thermal").thrown, "Process thermal is not configured");

        list.add(new Process("zone", true, true));
        expectSameAsTheList(list, command);
        EXPECT_EQ(found(command, "zone").process, "zone");
    }
    // A new list (perhaps where the old one stood) with other processes.
    ProcessList other;
    other.add(new Process("zone", true, true));
    other.add(new Process("mechanic", true, false));
    expectSameAsTheList(other, command);
    EXPECT_EQ(found(command, "mechanical").process, "");
    EXPECT_EQ(found(command, "mech").process, "mechanic");

    kelvor::matchSynonymsAllowed(false);
    expectSameAsTheList(other, command);
    EXPECT_EQ(found(command, "mech").process, "");
    kelvor::matchSynonymsAllowed(true);
    EXPECT_EQ(found(command, "mech").process, "mechanic");
}

} // namespace
} // namespace kelvorxd
