// InputLine: one line of command input with its origin; InputContext: what a request for a
// line of input shows and allows.
#pragma once

#include <QtCore/QString>

#include <cstdint>

namespace kelvor {

class InputLine {
public:
    InputLine() = default;
    InputLine(const QString& text, const QString& source, uint32_t line, bool undoStart,
              bool interactive)
        : text_(text), source_(source), line_(line), undoStart_(undoStart),
          interactive_(interactive)
    {
    }

    QString text_;
    QString source_;
    uint32_t line_ = 0;        // within the source, counting from 1
    bool undoStart_ = false;   // the line starts an undo step
    bool interactive_ = false; // typed interactively
    bool newAllowed_ = true;   // new model and new project allowed from this line
    bool safeInterruptAllowed_ = true;
    bool undone_ = false;
};

class InputContext {
public:
    QString prompt_;
    QString starting_; // text the input line starts with
    bool wait_ = true; // wait for the user's answer
    bool undoAllowed_ = true;
    bool continuation_ = false; // continues a previous line
    bool checkExpectedError_ = true;
};

} // namespace kelvor
