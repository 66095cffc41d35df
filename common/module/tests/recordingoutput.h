// Test doubles of the program's output: RecordingOutput (an IKernelOutput) keeps every call as
// an Event in order; RecordingTextOutput (an ITextOutput) keeps the text written and the
// pagination and record-header calls. Reusable by any test that runs engine code without the
// program: hand them to a Terminal and read `events` / `text` back.
#pragma once

#include "kernel/interface/ikerneloutput.h"
#include "utility/interface/itextoutput.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace kelvor::test {

class RecordingTextOutput : public ITextOutput {
public:
    void output(const QString& t) override { text += t; }
    void setLocalPaginationOn(const QString& title) override { calls << "page on " + title; }
    void setLocalPaginationOff() override { calls << "page off"; }
    void setRecordHeader(bool on) override { calls << (on ? "header on" : "header off"); }
    void header(const QString& line) override { calls << "header " + line; }

    QString text;
    QStringList calls;
};

class RecordingOutput : public IKernelOutput {
public:
    enum Kind { Information, Warning, Error, Progress, WaitNotice, PromptNotice, Cycling, Log };
    struct Event {
        Kind kind = Information;
        QString text;       // message, progress title, notice text, log event
        uint32_t level = 0; // warnings; the mode of cycling output
        int line = 0;       // warnings and errors
        QString source;     // warnings and errors
        int value = 0;      // progress percent; 1/0 for a notice shown or removed; error flag
    };

    void information(const QString& message) override { add(Information, message); }
    void warning(const QString& message, uint32_t level, int line, const QString& source) override
    {
        add(Warning, message, level, line, source);
    }
    void error(const QString& message, int line, const QString& source, bool expected) override
    {
        add(Error, message, 0, line, source, expected ? 1 : 0);
    }
    void progress(int percent, const QString& title) override
    {
        add(Progress, title, 0, 0, QString(), percent);
    }
    void waitNotice(bool show, const QString& message) override
    {
        add(WaitNotice, message, 0, 0, QString(), show ? 1 : 0);
    }
    void promptNotice(const QString& message) override { add(PromptNotice, message); }
    void cyclingOutput(uint32_t mode, const QStringList& lines) override
    {
        add(Cycling, lines.join('\n'), mode);
    }
    ITextOutput* getITextOutput() override { return &textOutput; }
    void interfacePlotCommand(IParse&) override { ++plotCommands; }
    void interfaceGuiCommand(IParse&) override { ++guiCommands; }
    void informationOn(bool on) override { informationShown = on; }
    bool isInformationOn() const override { return informationShown; }
    void warningOn(bool on) override { warningsShown = on; }
    bool isWarningOn() const override { return warningsShown; }
    void globalPaginationOn(bool on) override { pagination = on; }
    void logEvent(const QString& event) override { add(Log, event); }
    void displayHelpFile(const QString& path, const QString&, int, const QString&) override
    {
        helpFiles << path;
    }

    // The events of one kind, in order.
    std::vector<Event> of(Kind kind) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
    // The progress values sent, in order.
    std::vector<int> progressValues() const
    {
        std::vector<int> out;
        for (const Event& e : of(Progress))
            out.push_back(e.value);
        return out;
    }
    void clear() { events.clear(); }

    std::vector<Event> events;
    RecordingTextOutput textOutput;
    int plotCommands = 0;
    int guiCommands = 0;
    bool informationShown = true;
    bool warningsShown = true;
    bool pagination = false;
    QStringList helpFiles;

private:
    void add(Kind kind, const QString& text, uint32_t level = 0, int line = 0,
             const QString& source = QString(), int value = 0)
    {
        Event e;
        e.kind = kind;
        e.text = text;
        e.level = level;
        e.line = line;
        e.source = source;
        e.value = value;
        events.push_back(std::move(e));
    }
};

} // namespace kelvor::test
