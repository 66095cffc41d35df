// IKernelInput: what the engine asks of the program: typed lines, single keys, prompts, event
// pumping while it works, interrupts, and where the program keeps its project and documents.
#pragma once

#include "utility/src/inputline.h"

#include <QtCore/QString>

#include <cstdint>
#include <string>

namespace kelvor {

class IGUIInput;

class IKernelInput {
public:
    virtual bool autoTestMode() const = 0;
    virtual QString getProjectPath() const = 0;
    // The documentation folder, relative to the application folder (UTF-8).
    virtual std::string getDocDirectory() const = 0;
    virtual QString getHelpFileFrontPage() const = 0;
    // One line typed for the request that `context` describes.
    virtual InputLine getInput(const InputContext& context) = 0;
    // One key pressed (a character code; 27 for Escape).
    virtual int getKey() = 0;
    // `options` is a comma-separated list ("Yes,No"), `keys` one key per option ("yn"); the
    // answer is the chosen option, from 1; `ok` and `cancel` name the options that Return and
    // Escape choose.
    virtual uint32_t prompt(const QString& message, const QString& options, const QString& keys,
                            uint32_t ok, uint32_t cancel) = 0;
    // Lets the program handle its pending events (user input only when allowed).
    virtual void poll(bool allowUserInput, bool force) = 0;
    virtual bool hasBeenInterrupted() = 0;
    virtual bool hasBeenSafeInterrupted() = 0;
    // The program's synchronous requests; null when it answers none.
    virtual IGUIInput* getIGUIInput() = 0;
    virtual ~IKernelInput() = default;
};

} // namespace kelvor
