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

// Keeps the settings the engine reads and writes away from the user's for the whole run.
class SettingsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { redirect_ = std::make_unique<shared::test::SettingsRedirect>(); }
    void TearDown() override { redirect_.reset(); }

private:
    std::unique_ptr<shared::test::SettingsRedirect> redirect_;
};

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
    bool hasBeenInterrupted() override { return false; }
    bool hasBeenSafeInterrupted() override { return safeInterrupted; }
    kelvor::IGUIInput* getIGUIInput() override { return nullptr; }

    bool autoTest = false;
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
