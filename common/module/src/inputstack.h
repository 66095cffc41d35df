// InputStack: the stack of input items the command loop reads its lines from; the item pushed
// last is read first, and an exhausted item is popped.
//
// Each push and pop is announced (type, name, and for a push true), once per item. Lines of
// items that are not interactive are echoed as the prompt followed by the line, unless the
// item's echo is suppressed. The stack does not split lines: its reader splits each line once
// and echoes it as it is to be shown (echo()), with the password of a "program mail password"
// command masked by the one rule of `secrets`, which every record of input uses.
//
// Items nest at most maxDepth deep: a push beyond it (a data file that calls itself) fails.
//
// A stack given a kernel input records into its input record: every file an item reads, when
// the item is pushed; and, when it records lines, every non-blank line it hands out, except the
// lines of data files ("file" items), which the line that called the file stands for. A data
// file pushed as the first item of a recording stack (a file the program runs) is recorded as
// the "call" line that reads it the same way.
#pragma once

#include "shared/src/signal.h"

#include "kernel/interface/iinputitem.h"
#include "module/src/tokenizer.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kelvor {
class ITextInput;
class KernelInput;
} // namespace kelvor

namespace kelvorxd {

class Terminal;

// The secret of a command: the word after "password" in a "program mail password" command
// ("program" may be left out; each word may be abbreviated, whatever the synonym switch says:
// masking too much is safe). Only the first four tokens of a command decide it, so a command
// continued over many lines costs nothing more. The password given to the intrinsic
// "mail.password" is masked in every line that holds the call.
namespace secrets {

constexpr int headTokens = 4;
// The index of the secret among the first `n` tokens of a command (at most headTokens are
// read); -1 when the command holds none.
int secretIndex(const kelvor::Token* const* tokens, int n);
// `text` with the columns of `secret` replaced by asterisks.
QString masked(const QString& text, const kelvor::Token& secret);
// `text` with the argument of every call of the intrinsic "mail.password" replaced by
// asterisks (any case, blanks before the bracket; a call not closed on the line is masked to
// its end). It is read as text, so it finds the call in a definition's lines, in an inline
// statement and inside a bracketed expression alike.
QString maskedCalls(const QString& text);

} // namespace secrets

// Masks a stream of command lines handed over one physical line at a time (the input record's
// lines): it splits each line once and keeps the first tokens of the command that is open.
class SecretMasker {
public:
    QString mask(const QString& line);
    void reset();

private:
    kelvor::Tokenizer tokenizer_;
    std::vector<kelvor::Token> head_; // the open command's first tokens
    int line_ = 0;                    // physical lines of the open command so far
};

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

    // Where the stack records what it reads (null: nowhere); with `lines` false only files.
    void setRecord(kelvor::KernelInput* input, bool lines)
    {
        record_ = input;
        recordLines_ = lines;
    }
    // Records every file the items read, in the input record (from the bottom up).
    void addAllFiles() const;

    // The next line: from the top item, popping exhausted items; an empty line (no text, no
    // source) when no item is left. It is not echoed here (see echoDue). Given `recordDue`, the
    // line is not recorded here either: the flag tells whether the reader is to record it
    // (record), once it has split and masked it.
    kelvor::InputLine getInput(const kelvor::InputContext& context, bool* recordDue = nullptr);
    // Records `line` (the line getInput gave last) as `masked`, as its reader masked it; null:
    // as the input record's masker masks it.
    void record(const kelvor::InputLine& line, const QString* masked = nullptr) const;
    // Whether the line getInput gave last is to be shown: it is not typed, its item's echo is
    // not suppressed, and the echo is set and on.
    bool echoDue() const;
    // Shows `text` (the last line, split and masked by the reader) after `prompt`.
    void echo(const QString& prompt, const QString& text) const;
    // Takes ownership; a null item is ignored. Raises an Exception (and deletes the item) when
    // maxDepth items stand on the stack already.
    void push(kelvor::IInputItem* item);
    static constexpr int maxDepth = 1000;
    // Removes the top item.
    void pop();
    // Removes every item; with `notify` false the pop notices are not sent.
    void popAll(bool notify = true);
    // After a failed command: removes items from the top until one that keeps reading after
    // errors stands there. True when none does (the stack is then empty).
    bool popToExpectedErrorItem();
    // The top item; null when the stack is exhausted.
    kelvor::IInputItem* current() const { return items_.empty() ? nullptr : items_.back().get(); }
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

    using PushSignal = shared::Signal<const char*, const QString&, bool>;
    using PopSignal = shared::Signal<const char*, const QString&>;
    PushSignal pushSignal_;
    PopSignal popSignal_;
    // Sends each push and pop notice to these signals too, before the stack's own: signals of
    // the stack's owner, which must outlive the stack (null: none). A notice that no signal
    // listens to is not made.
    void forwardNotices(const PushSignal* push, const PopSignal* pop)
    {
        pushForward_ = push;
        popForward_ = pop;
    }

private:
    const PushSignal* pushForward_ = nullptr;
    const PopSignal* popForward_ = nullptr;
    Terminal* term_;
    kelvor::ITextInput* textInput_ = nullptr;
    Echo echo_;
    std::function<bool()> echoShown_;
    std::vector<std::unique_ptr<kelvor::IInputItem>> items_;
    bool lastShown_ = false; // the last line is not typed and its item is echoed
    kelvor::KernelInput* record_ = nullptr;
    bool recordLines_ = false;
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
