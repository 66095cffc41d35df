// InputStack: the stack of input items the command loop reads its lines from; the item pushed
// last is read first, and an exhausted item is popped.
//
// Each push and pop is announced (type, name, and for a push true), once per item. Lines of
// items that are not interactive are echoed as the prompt followed by the line, unless the
// item's echo is suppressed; a "program mail password" line is echoed with the password
// masked (maskSecrets), and every other record of input should mask it the same way.
#pragma once

#include "shared/src/signal.h"

#include "kernel/interface/iinputitem.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kelvor {
class ITextInput;
}

namespace kelvorxd {

class Terminal;

class InputStack {
public:
    using Echo = std::function<void(const QString& prompt, const QString& text)>;

    explicit InputStack(Terminal* term = nullptr);
    // Pops every item that is left, with its notice.
    virtual ~InputStack();
    InputStack(const InputStack&) = delete;
    InputStack& operator=(const InputStack&) = delete;

    Terminal* getTerm() const { return term_; }
    // Where keyboard items read, and where echoed lines go.
    void setTextInput(kelvor::ITextInput* input) { textInput_ = input; }
    kelvor::ITextInput* textInput() const { return textInput_; }
    // `shown`, when given, tells whether lines are shown at all now (checked first, so that
    // nothing is masked for an echo that is off).
    void setEcho(Echo echo, std::function<bool()> shown = {})
    {
        echo_ = std::move(echo);
        echoShown_ = std::move(shown);
    }

    // The next line: from the top item, popping exhausted items; an empty line (no text, no
    // source) when no item is left.
    kelvor::InputLine getInput(const kelvor::InputContext& context);
    // Takes ownership; a null item is ignored.
    void push(kelvor::IInputItem* item);
    // Removes the top item.
    void pop();
    // Removes every item; with `notify` false the pop notices are not sent.
    void popAll(bool notify = true);
    // After a failed command: removes items from the top until one that keeps reading after
    // errors stands there. True when none does (the stack is then empty).
    bool popToExpectedErrorItem();
    // The top item; null when the stack is exhausted.
    kelvor::IInputItem* current() const;
    int size() const { return int(items_.size()); }
    // Suppresses the echo of the top item.
    void suppressEcho();
    // The folder of the topmost item that reads a file; else the process's current folder.
    QString currentInputDirectory() const;
    // The words that recreate the files being read, from the bottom of the stack up (each item
    // pushed by its own "call"), and their files appended to `files`.
    QString getCurrentStateCommand(QStringList* files = nullptr) const;
    // Every file that the items read, from the bottom up.
    QStringList allFiles() const;

    // A command line with the word after "password" of a "program mail password" command
    // replaced by asterisks; `previous` is the text of earlier lines of the same command (a
    // continued command). Other lines come back unchanged.
    static QString maskSecrets(const QString& line, const QString& previous = QString());

    shared::Signal<const char*, const QString&, bool> pushSignal_;
    shared::Signal<const char*, const QString&> popSignal_;

private:
    void echoLine(const kelvor::InputContext& context, const kelvor::InputLine& line);

    Terminal* term_;
    kelvor::ITextInput* textInput_ = nullptr;
    Echo echo_;
    std::function<bool()> echoShown_;
    std::vector<std::unique_ptr<kelvor::IInputItem>> items_;
    QString pending_; // earlier lines of a continued command, for masking
};

// Where an input stack stands, as the terminal's safe-interrupt check sees it between
// commands: whether a safe interrupt may be taken now (the command that ran allows it, by its
// line's flag as the kernel base keeps it), and the words that resume the input from here.
class InputStackStateCalculator {
public:
    explicit InputStackStateCalculator(const InputStack* stack) : stack_(stack) {}
    virtual ~InputStackStateCalculator() = default;

    virtual bool safeInterruptAllowed() const;
    // InputStack::getCurrentStateCommand; empty without a stack.
    virtual QString stateCommand(QStringList* files = nullptr) const;

private:
    const InputStack* stack_;
};

} // namespace kelvorxd
