// The test command's timing test in-process (a runtime, settings redirected): the readings and
// the average, the stored average and the three commit choices, the slowdown limit, a function
// too fast to time, the runtime's polling switch on every path, an interrupt during a pause.
#include "kernel/src/kerneltest.h"

#include "base/tests/errorof.h"
#include "module/src/parse.h"
#include "shared/src/settings.h"
#include "shared/src/stream.h"
#include "shared/tests/testsettings.h"
#include "tavi/lang/language.h"
#include "tavi/src/functioninfo.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "utility/src/pollservice.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavi::Main::global_ = main_.get();
        // Well over 100 ticks of processor time.
        define({"define slow", "    global s", "    local i", "    s = 0",
                "    loop for i = 1, 400000", "        s = s + i", "    endloop", "end"},
               "slow");
        define({"define nothing", "end"}, "nothing");
    }
    void TearDown() override
    {
        kelvor::pollservice::setInterruptHook({});
        tavi::Main::global_ = nullptr;
    }

    void define(const std::vector<std::string>& lines, const std::string& name)
    {
        tavi::FunctionInfo info;
        info.name_ = name;
        for (std::size_t i = 0; i < lines.size(); ++i)
            info.source_.emplace_back(QString::fromStdString(lines[i]), QStringLiteral("test"),
                                      std::uint32_t(i + 1), false, false);
        tavi::lang::define(info);
    }

    static shared::Settings store()
    {
        return shared::Settings("timing-test", std::string(), std::string(), shared::Settings::Use);
    }
    static std::string stored() { return store().readString("slow", "none"); }

    // Runs the timing test over `line`; the console text in `out`, the error returned.
    std::string run(const std::string& line, std::string* out)
    {
        kelvorxd::Parse parse(kelvor::InputLine(QString::fromStdString(line),
                                                QStringLiteral("test"), 1, false, false));
        shared::StreamBuffer buffer;
        parse.setTarget(buffer);
        const std::string error =
            kelvor::test::errorOf([&] { kelvorxd::testcommand::timeTest(parse); });
        parse.setTarget(nullptr);
        *out = buffer.data();
        EXPECT_TRUE(runtime()->polling()) << line;
        return error;
    }

    tavi::GlobalRuntime* runtime() const { return main_->globalRuntime(); }

    shared::test::SettingsRedirect settings_;
    std::unique_ptr<tavi::Main> main_ = std::make_unique<tavi::Main>();
};

TEST_F(TimingTest, ReadingsAndTheStoredAverage)
{
    const std::string far = fmt::format("{:.15e}", 1e12);
    const std::string tiny = fmt::format("{:.15e}", 1.0);
    struct Case {
        const char* line;
        std::string before; // the stored average; empty: none
        const char* error;  // the start of the error; empty: none
        bool stores;        // a new average replaces the stored one
        bool change;        // a "Change is" line
    };
    const Case cases[] = {
        {"slow readings 2 pause 1", "", "", true, false},
        {"slow readings 2 pause 1 commit never", "", "", false, false},
        {"slow readings 2 pause 1", far, "", true, true},
        {"slow readings 2 pause 1 commit never", far, "", false, true},
        {"slow readings 2 pause 1 limit 1e30 commit always", tiny, "", true, true},
        {"slow readings 2 pause 1 commit always", tiny, "Test took ", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " over " + c.before);
        if (c.before.empty())
            store().storeString("slow", "none");
        else
            store().storeString("slow", c.before);
        // "none" is not a number: it counts as no stored average.
        std::string out;
        const std::string error = run(c.line, &out);
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
        if (*c.error) {
            EXPECT_NE(error.find("% longer than before!."), std::string::npos) << error;
        }
        const std::vector<std::string> starts = {"   Test 1 Time ", "   Test 2 Time ",
                                                 "   Avg is "};
        size_t at = 0;
        for (const std::string& s : starts) {
            at = out.find(s, at);
            ASSERT_NE(at, std::string::npos) << out;
        }
        EXPECT_EQ(out.find("   Change is ") != std::string::npos, c.change) << out;
        const std::string now = stored();
        const std::string was = c.before.empty() ? std::string("none") : c.before;
        EXPECT_EQ(now != was, c.stores) << now;
        if (c.stores) {
            EXPECT_EQ(now.size(), std::string("1.234567890123456e+05").size()) << now;
        }
    }
}

TEST_F(TimingTest, FailuresAndInterrupts)
{
    std::string out;
    // Too fast to time: the first reading ends it.
    const std::string error = run("nothing readings 2 pause 1", &out);
    EXPECT_EQ(error.rfind("Test completed in less that 100 (", 0), 0u) << error;
    EXPECT_EQ(out, "");
    EXPECT_EQ(run("nosuch", &out), "There is no TAVI symbol nosuch.");

    // An interrupt during the pause ends the test; polling is off while it runs.
    bool pollingSeen = true;
    kelvor::pollservice::setInterruptHook([&](bool suppress) {
        pollingSeen = runtime()->polling();
        if (!suppress)
            throw std::runtime_error("interrupted");
    });
    EXPECT_EQ(run("slow readings 3 pause 30", &out), "interrupted");
    EXPECT_FALSE(pollingSeen);
    EXPECT_EQ(out.find("   Test 2"), std::string::npos) << out;
}

} // namespace
