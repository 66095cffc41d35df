// The input items of the engine's input stack: lines of a data file (plain or encrypted), a
// list of lines, and the keyboard.
//
// A data file may hold labels: a line whose first non-blank character is ':' names the label
// that follows the colon (up to a blank or a comment), as in ":stage2". Label lines are never
// given out as commands; a file item may start at the line after one of them.
#pragma once

#include "kernel/interface/iinputitem.h"
#include "shared/src/textencrypt.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kelvor {
class ITextInput;
}

namespace kelvorxd {

// The common part: the echo switch and the keep-on-error flag.
class InputItem : public kelvor::IInputItem {
public:
    bool keepOnError() const override { return keepOnError_; }
    QString directory() const override { return QString(); }
    QString stateCommand(QStringList*) const override { return QString(); }
    QStringList files() const override { return QStringList(); }
    bool echoSuppressed() const override { return echoSuppressed_; }
    void suppressEcho() override { echoSuppressed_ = true; }

    bool keepOnError_ = false;

private:
    bool echoSuppressed_ = false;
};

// Lines in memory. Lines given as InputLine keep their source, numbers and flags; lines given
// as texts get `source` and numbers counting from `startLine`. newAllowed_ and safeInterrupt_
// cleared forbid new models and safe interrupts on every line; interactive() sets the
// interactive flag of every line; the undo mark sets the undo-start flag of the first line.
class InputItemStringList : public InputItem {
public:
    explicit InputItemStringList(const QList<kelvor::InputLine>& lines);
    InputItemStringList(const QStringList& lines, const QString& source, uint32_t startLine = 1);
    InputItemStringList(const std::vector<std::string>& lines, const QString& source,
                        uint32_t startLine = 1);

    void interactive(bool on);
    void setUndoMark(bool on) { undoMark_ = on; }
    QString source() const;

    const char* type() const override { return "list"; }
    QString name() const override { return source(); }
    bool getLine(const kelvor::InputContext& context, kelvor::InputLine* line) override;
    bool isInteractive() const override;

    bool newAllowed_ = true;
    bool safeInterrupt_ = true;

    // Every typed command comes as an item of its own, made and deleted around its one line:
    // the block of the last item deleted is kept for the next one.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

private:
    QList<kelvor::InputLine> lines_;
    QString source_;
    int next_ = 0;
    int interactive_ = -1; // -1: as the lines say
    bool undoMark_ = false;
};

// The lines of a data file, read whole when the item is made (its bytes are held, a line is
// made when it is read). `startLine` lines are skipped first (0 reads from the first line);
// a non-empty `label` starts after that label's line.
// A file that cannot be read, a label that is not there or a start past the end raise an
// Exception, so nothing is pushed. So do a file that is not a regular one (a FIFO or a
// device: reading one could wait for ever or never end), one larger than maxFileSize, and a
// NUL byte (named by its line): a file is never taken in part.
class InputItemFile : public InputItem {
public:
    InputItemFile(const QString& name, uint32_t startLine = 0, const QString& label = QString());

    const char* type() const override { return "file"; }
    QString name() const override { return path_; }
    bool getLine(const kelvor::InputContext& context, kelvor::InputLine* line) override;
    bool isInteractive() const override { return false; }
    QString directory() const override;
    QString stateCommand(QStringList* files) const override;
    QStringList files() const override { return QStringList(path_); }

    // The label of a label line (without the colon); empty for any other line.
    static QString labelOf(const QString& line);

    static constexpr qint64 maxFileSize = qint64(256) << 20;
    // The lines of a text file read as a data file is (UTF-8, a byte-order mark dropped, "\r"
    // before a line end dropped), with the refusals above; `what` names the file in errors
    // ("Data file").
    static QStringList readLines(const QString& path, const char* what);
    // Raises the reader's error for a NUL byte in `bytes` ("Data file "PATH" holds a NUL byte
    // in line N." for `what` "Data file"), so that no text is cut at one.
    static void refuseNul(const QByteArray& bytes, const char* what, const QString& path);

private:
    QString path_;
    QByteArray text_; // the file's bytes; lines are made as they are read
    int pos_ = 0;     // where the next line starts in text_
    int next_ = 0;    // the index of that line
    bool ascii_ = true;
    QString texts_[2]; // the texts of the last two lines handed out, in turn
    int turn_ = 0;
};

// The lines of an encrypted data file (shared/src/textencrypt.h), decrypted whole when the
// item is made; `mode` is the mode the caller found in its header. A file that cannot be read,
// fails its check or is not in that mode raises an Exception, so nothing is pushed. It keeps
// no place to read on from (its text is not to be shown), so it gives no state command.
class InputItemFileEncrypted : public InputItem {
public:
    InputItemFileEncrypted(const QString& name, shared::TextEncrypt mode);

    const char* type() const override { return "file"; }
    QString name() const override { return path_; }
    bool getLine(const kelvor::InputContext& context, kelvor::InputLine* line) override;
    bool isInteractive() const override { return false; }
    QString directory() const override;
    QStringList files() const override { return QStringList(path_); }

    shared::TextEncrypt mode() const { return mode_; }

private:
    QString path_;
    QStringList lines_;
    int next_ = 0;
    shared::TextEncrypt mode_;
};

// Lines typed by the user, read through the text input of the stack it is pushed on (unless
// it was given one). With keepOnError_ set, reading goes on here after a failed command;
// `prompt`, when not empty, replaces the prompt of the request. Without a text input it has
// no lines.
class InputItemKeyboard : public InputItem {
public:
    explicit InputItemKeyboard(bool keepOnError = false, const QString& prompt = QString());

    void setInput(kelvor::ITextInput* input) { input_ = input; }
    kelvor::ITextInput* input() const { return input_; }

    const char* type() const override { return "keyboard"; }
    QString name() const override { return QStringLiteral("Keyboard"); }
    bool getLine(const kelvor::InputContext& context, kelvor::InputLine* line) override;
    bool isInteractive() const override { return true; }

    static const QString pausedPrompt; // "** PAUSED **>"

private:
    kelvor::ITextInput* input_ = nullptr;
    QString prompt_;
    uint32_t count_ = 0;
};

// Recorded input played back: lines come from `next` (the kernel input's playback) until it
// answers false. `done`, when given, is called when the item goes (also when it is taken off
// the stack before its end, as after a failed command), so that the playback ends with it.
class InputItemPlayback : public InputItem {
public:
    using Next = std::function<bool(kelvor::InputLine* line)>;

    explicit InputItemPlayback(Next next, std::function<void()> done = {})
        : next_(std::move(next)), done_(std::move(done))
    {
    }
    ~InputItemPlayback() override
    {
        if (done_)
            done_();
    }
    InputItemPlayback(const InputItemPlayback&) = delete;
    InputItemPlayback& operator=(const InputItemPlayback&) = delete;

    const char* type() const override { return "playback"; }
    QString name() const override { return QStringLiteral("Playback"); }
    bool getLine(const kelvor::InputContext&, kelvor::InputLine* line) override
    {
        return next_ && next_(line);
    }
    bool isInteractive() const override { return false; }

private:
    Next next_;
    std::function<void()> done_;
};

} // namespace kelvorxd
