// IInputItem: one source of command lines on the engine's input stack (a data file, the
// keyboard, a list of lines, a playback).
#pragma once

#include "utility/src/inputline.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvor {

class IInputItem {
public:
    virtual ~IInputItem() = default;

    // The kind, as the stack's push and pop notices name it: "file" for a data file,
    // "keyboard", "list", "playback".
    virtual const char* type() const = 0;
    // The source name: a data file's absolute path, "Keyboard", a list's source.
    virtual QString name() const = 0;
    // The next line; false when the item has no more.
    virtual bool getLine(const InputContext& context, InputLine* line) = 0;
    virtual bool isInteractive() const = 0;
    // Whether reading goes on with this item after a command from it failed; other items are
    // unwound by the error.
    virtual bool keepOnError() const = 0;
    // The absolute folder of the item's file; empty when it has none.
    virtual QString directory() const = 0;
    // The words that push this item again, reading from where it stands now (for example
    // `call "/data/run.dat" line 12`); empty when it cannot be recreated. The item's files are
    // appended to `files`.
    virtual QString stateCommand(QStringList* files) const = 0;
    // The files the item reads.
    virtual QStringList files() const = 0;

    // Whether lines read from the item are shown on the terminal.
    virtual bool echoSuppressed() const = 0;
    virtual void suppressEcho() = 0;
};

} // namespace kelvor
