// The program's side for engine benchmarks: an input interface with no lines and an output
// interface that counts what the engine reports and prints nothing.
#pragma once

#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "utility/interface/itextoutput.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace benchengine {

// Gives the engine fixed answers so that a run needs no user: input requests get a
// default-constructed line, prompts are answered at once and both interrupt checks say no. The one
// thing a benchmark can vary is autoTest, which the engine sees through autoTestMode().
class Input : public kelvor::IKernelInput {
public:
    bool autoTestMode() const override { return autoTest; }
    QString getProjectPath() const override { return {}; }
    std::string getDocDirectory() const override { return "doc"; }
    QString getHelpFileFrontPage() const override { return {}; }
    kelvor::InputLine getInput(const kelvor::InputContext&) override { return {}; }
    int getKey() override { return 27; }
    uint32_t prompt(const QString&, const QString&, const QString&, uint32_t,
                    uint32_t cancel) override
    {
        // Hands back the caller's own cancel value, so a question is declined without waiting.
        return cancel;
    }
    void poll(bool, bool) override {}
    bool hasBeenInterrupted() override { return false; }
    bool hasBeenSafeInterrupted() override { return false; }
    kelvor::IGUIInput* getIGUIInput() override { return nullptr; }

    bool autoTest = false;
};

// Plays both output roles in one object. Reports raise a counter by kind and their text is
// dropped; the other notifications do nothing. Counts add up until clear(), so a benchmark that
// reuses the object must reset it between measurements.
class Output : public kelvor::IKernelOutput, public kelvor::ITextOutput {
public:
    void information(const QString&) override { ++informations; }
    void warning(const QString&, uint32_t, int, const QString&) override { ++warnings; }
    void error(const QString&, int, const QString&, bool) override { ++errors; }
    void progress(int, const QString&) override {}
    void waitNotice(bool, const QString&) override {}
    void promptNotice(const QString&) override {}
    void cyclingOutput(uint32_t, const QStringList&) override { ++rows; }
    // The returned pointer is this same object, so plain text arrives in output() and counts in
    // texts. It is valid no longer than the Output itself.
    kelvor::ITextOutput* getITextOutput() override { return this; }
    void interfacePlotCommand(kelvor::IParse&) override {}
    void interfaceGuiCommand(kelvor::IParse&) override {}
    void informationOn(bool) override {}
    // Stays true even after informationOn(false), so switching messages off does not change what
    // is reported here; isWarningOn() works alike.
    bool isInformationOn() const override { return true; }
    void warningOn(bool) override {}
    bool isWarningOn() const override { return true; }
    void globalPaginationOn(bool) override {}
    void logEvent(const QString&) override {}
    void displayHelpFile(const QString&, const QString&, int, const QString&) override {}
    void output(const QString&) override { ++texts; }
    void setLocalPaginationOn(const QString&) override {}
    void setLocalPaginationOff() override {}
    void setRecordHeader(bool) override {}
    void header(const QString&) override {}

    // Messages the console would show: information, warnings and plain text.
    int messages() const { return informations + warnings + texts; }
    // Also resets errors and rows, which messages() leaves out: 2 informations, 3 warnings, 1 text
    // and 4 errors give 6 messages.
    void clear() { informations = warnings = errors = texts = rows = 0; }

    int informations = 0;
    int warnings = 0;
    int errors = 0;
    int texts = 0; // plain text lines
    int rows = 0;  // cycling display rows
};

// Owns an engine object that is released through its own destroy().
struct Destroy {
    template <class T>
    void operator()(T* p) const
    {
        // The pointer is used unchecked, so it must not be null; std::unique_ptr skips its deleter
        // for a null pointer.
        p->destroy();
    }
};

} // namespace benchengine
