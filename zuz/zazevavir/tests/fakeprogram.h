// The program's side for engine tests: an input interface with queued lines and a project
// path, and an output interface that records what the engine reports, one text per call
// ("--- ", "+++ ", "*** " as the console shows them; plain text as it comes).
#pragma once

#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "shared/tests/testsettings.h"
#include "utility/interface/itextoutput.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstring>
#include <deque>
#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (int i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}

namespace enginetest {

// The deleter of the engine's objects, which end themselves (destroy()).
struct Destroy {
    template <class T> void operator()(T* p) const { p->destroy(); }
};

// Keeps the settings the engine reads and writes away from the user's while the tests of one
// source run: made with that source's name (__FILE__, as its tests record it), it redirects
// only when one of them is to run, so a program that links several tests' sources sets it up
// for their owner's tests alone. A source registers it with ENGINETEST_SETTINGS_ENVIRONMENT().
class SettingsEnvironment : public ::testing::Environment {
public:
    explicit SettingsEnvironment(const char* source) : source_(source) {}
    void SetUp() override
    {
        if (runsHere())
            redirect_ = std::make_unique<shared::test::SettingsRedirect>();
    }
    void TearDown() override { redirect_.reset(); }

private:
    bool runsHere() const
    {
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        for (int s = 0; s < unit.total_test_suite_count(); ++s) {
            const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t) {
                const ::testing::TestInfo& info = *suite.GetTestInfo(t);
                if (info.should_run() && std::strcmp(info.file(), source_) == 0)
                    return true;
            }
        }
        return false;
    }

    const char* source_;
    std::unique_ptr<shared::test::SettingsRedirect> redirect_;
};

inline ::testing::Environment* addSettingsEnvironment(const char* source)
{
    return ::testing::AddGlobalTestEnvironment(new SettingsEnvironment(source));
}

class FakeInput : public kelvor::IKernelInput {
public:
    bool autoTestMode() const override { return autoTest; }
    QString getProjectPath() const override { return projectPath; }
    std::string getDocDirectory() const override { return "doc"; }
    QString getHelpFileFrontPage() const override { return {}; }
    kelvor::InputLine getInput(const kelvor::InputContext&) override
    {
        if (lines.empty())
            return {};
        kelvor::InputLine line = lines.front();
        lines.pop_front();
        return line;
    }
    int getKey() override { return 27; }
    uint32_t prompt(const QString&, const QString&, const QString&, uint32_t,
                    uint32_t cancel) override
    {
        return cancel;
    }
    void poll(bool, bool) override {}
    bool hasBeenInterrupted() override { return interrupted; }
    bool hasBeenSafeInterrupted() override { return safeInterrupted; }
    kelvor::IGUIInput* getIGUIInput() override { return nullptr; }

    bool autoTest = false;
    bool interrupted = false;     // reported at every check until cleared
    bool safeInterrupted = false; // kept until cleared, as the program keeps it
    QString projectPath;
    std::deque<kelvor::InputLine> lines;
};

class FakeOutput : public kelvor::IKernelOutput, public kelvor::ITextOutput {
public:
    void information(const QString& m) override { seen << QStringLiteral("--- ") + m; }
    void warning(const QString& m, uint32_t, int, const QString&) override
    {
        seen << QStringLiteral("+++ ") + m;
    }
    void error(const QString& m, int, const QString&, bool) override
    {
        seen << QStringLiteral("*** ") + m;
    }
    void progress(int, const QString&) override {}
    void waitNotice(bool, const QString&) override {}
    void promptNotice(const QString& m) override { seen << QStringLiteral("notice ") + m; }
    void cyclingOutput(uint32_t, const QStringList&) override {}
    kelvor::ITextOutput* getITextOutput() override { return this; }
    void interfacePlotCommand(kelvor::IParse&) override { seen << QStringLiteral("[plot]"); }
    void interfaceGuiCommand(kelvor::IParse&) override { seen << QStringLiteral("[gui]"); }
    void informationOn(bool) override {}
    bool isInformationOn() const override { return true; }
    void warningOn(bool) override {}
    bool isWarningOn() const override { return true; }
    void globalPaginationOn(bool) override {}
    void logEvent(const QString& e) override { seen << QStringLiteral("event ") + e; }
    void displayHelpFile(const QString&, const QString&, int, const QString&) override {}

    void output(const QString& text) override { seen << text; }
    void setLocalPaginationOn(const QString&) override {}
    void setLocalPaginationOff() override {}
    void setRecordHeader(bool) override {}
    void header(const QString& line) override { seen << line; }

    QStringList seen;
};

} // namespace enginetest

// At file scope of a test source: its settings environment (SettingsEnvironment), under a name
// of its own, so that sources compiled in one unit do not clash.
#define ENGINETEST_CONCAT_(a, b) a##b
#define ENGINETEST_CONCAT(a, b) ENGINETEST_CONCAT_(a, b)
#define ENGINETEST_SETTINGS_ENVIRONMENT()                                                          \
    [[maybe_unused]] ::testing::Environment* const ENGINETEST_CONCAT(                              \
        settingsEnvironment, __COUNTER__) = enginetest::addSettingsEnvironment(__FILE__)
