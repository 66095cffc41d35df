// A scripted IKernelInput for tests: queued lines, keys and prompt answers, an interrupt
// switch the test flips, a counter of event polls, and an optional IGUIInput.
#pragma once

#include "kernel/interface/ikernelinput.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <deque>

namespace kelvor::test {

// Answers the kernel's input calls from public fields that a test fills in, and records what was
// asked. getInput and prompt append to the same prompts list, which therefore shows the order of
// both kinds of call. The atomic members may be set or read while another thread runs the code
// under test; the others are plain fields.
class FakeKernelInput : public IKernelInput {
public:
    bool autoTestMode() const override { return autoTest; }
    QString getProjectPath() const override { return projectPath; }
    std::string getDocDirectory() const override { return "doc"; }
    QString getHelpFileFrontPage() const override { return {}; }
    InputLine getInput(const InputContext& context) override
    {
        // Recorded before the queue is looked at, so a request that finds no line left still
        // counts.
        prompts.append(context.prompt_);
        if (lines.empty())
            return {};
        InputLine line = lines.front();
        lines.pop_front();
        return line;
    }
    int getKey() override { return key; }
    uint32_t prompt(const QString& message, const QString&, const QString&, uint32_t,
                    uint32_t) override
    {
        prompts.append(message);
        return answer;
    }
    void poll(bool, bool) override { ++polls; }
    // Reading does not reset the switch: the interrupt stays on until the test turns it off.
    bool hasBeenInterrupted() override { return interrupted; }
    bool hasBeenSafeInterrupted() override { return safeInterrupted; }
    IGUIInput* getIGUIInput() override { return gui; }

    bool autoTest = false;
    QString projectPath;
    std::deque<InputLine> lines;
    QList<QString> prompts;
    int key = 'x';
    uint32_t answer = 1;
    std::atomic<int> polls{0};
    std::atomic<bool> interrupted{false};
    bool safeInterrupted = false;
    // Not owned; a test that sets it keeps the object alive.
    IGUIInput* gui = nullptr;
};

} // namespace kelvor::test
