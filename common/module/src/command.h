// Command: the base of every command family. The kernel keeps the command objects in the
// command list and offers each parsed line and each lifecycle event to them in turn through
// the virtual operations below; a family overrides only what it answers. Every default means
// "not mine" or "nothing to do", so an unanswered line falls through to the next handler.
//
// Only processCommand answers a ProcessCode (pcOK = 0 means handled). The keyword operations
// (setCommand, listCommand, modelCommand, dataCommand, ...) answer bool, true meaning handled:
// never mix the two, since pcOK converts to false.
//
// The order of the virtual operations is the interface through which the kernel finds a
// command's behaviour: families add their own virtual operations after modelKeywordCheck.
#pragma once

#include "shared/src/signal.h"

#include "base/src/extent.h"
#include "base/src/istring.h"
#include "utility/src/inputline.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#ifndef KELVOR_DIM
#error "command.h is compiled per dimension"
#endif

namespace kelvor {
class Archive2;
class TextStream;
} // namespace kelvor

namespace kelvorxd {

class InputStack;
class Parse;
class Terminal;

class Command : public shared::Connector {
public:
    enum ProcessCode {
        pcOK = 0,   // the line was handled
        pcBad = 1,  // not this command's line: the next handler is tried
        pcQuit = 2, // the line asks to quit
    };

    // One row of the results-status listing.
    class ResultsEntry {
    public:
        ResultsEntry(IString command, IString name, bool state, IString category)
            : command_(std::move(command)), name_(std::move(name)), state_(state),
              category_(std::move(category))
        {
        }
        ResultsEntry(const ResultsEntry&) = default;
        ResultsEntry& operator=(const ResultsEntry&) = default;
        ~ResultsEntry() = default;

        IString command_;  // the command that switches these results on or off
        IString name_;     // the owner shown in the listing
        bool state_;       // whether the results are active
        IString category_; // empty in every entry the engine makes
    };
    using ResultsList = std::vector<ResultsEntry>;

    Command() = default;
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual IString getName() const = 0;
    virtual QString getPluginName() const { return getName(); }
    // Called by the owner in place of delete.
    virtual void destroy() { delete this; }
    virtual ProcessCode processCommand(Parse&) { return pcBad; }
    // Offered for the items after the hidden keyword "-set"; the kernel repeats the offer
    // while a command answers true.
    virtual bool setCommand(Parse&) { return false; }
    virtual bool listCommand(Parse&) const { return false; }
    virtual bool modelCommand(Parse&) { return false; }
    virtual bool modelListCommand(Parse&) const { return false; }
    virtual bool programCommand(Parse&) { return false; }
    virtual bool programListCommand(Parse&) const { return false; }
    virtual bool dataCommand(Parse&) { return false; }
    // Writes the command's part of the model information; answers the heading it goes under.
    virtual IString listModelInformation(kelvor::TextStream&) const { return IString(); }
    virtual void listProjectInformation(Terminal&) const {}
    virtual void listProgramInformation(Terminal&) const {}
    virtual bool loadCommand(Parse&) { return false; }
    virtual void printVersion(Terminal&) const {}
    virtual bool configureKeyword(Parse&) { return false; }
    virtual bool resultsActive() const { return false; }
    virtual ResultsList resultsStatus() const { return ResultsList(); }
    virtual void preResetModel() {}
    virtual void resetModel() {}
    // Lines the kernel replays at start-up and after a new model, so that the command's
    // persistent settings survive.
    virtual QList<kelvor::InputLine> persistantCommand() { return QList<kelvor::InputLine>(); }
    virtual void preCleanModel(bool) {}
    virtual void cleanModel(bool) {}
    // True asks for another clean pass.
    virtual bool postCleanModel(bool) { return false; }
    virtual void calmModel() {}
    virtual void preResetProject() {}
    virtual void resetProject() {}
    // The extent of the command's objects; the empty extent joins as nothing.
    virtual DExtent getExtent() const { return DExtent::nothing(); }
    virtual bool shouldSaveModel() const { return true; }
    virtual void save(kelvor::Archive2&) const {}
    // One call per label of the command's block; true when the label was consumed. Overrides
    // begin with the base restore, which marks the command for remapping.
    virtual bool restore(kelvor::Archive2&, uint64_t)
    {
        needsRemap_ = true;
        return false;
    }
    // Overrides begin with the base remap.
    virtual void remap(kelvor::Archive2&) { needsRemap_ = false; }
    virtual bool shouldSaveProject() const { return true; }
    // After the older operations, so that their places in the interface stay where they were.
    // The keyword table (as Parse::isKeyword reads it) of the first words processCommand can
    // take; empty when any line may be. A command that names a table refuses every line whose
    // first word the table does not select, having made at most one failed keyword check
    // (leadingKeywordCheck), so the kernel offers it only the lines the table selects.
    virtual std::string_view leadingKeywords() const { return {}; }
    virtual bool leadingKeywordCheck() const { return true; }
    // The same for modelCommand and the word after "model": the table of the words it can
    // take (empty: any), and whether a refused word got one failed keyword check.
    virtual std::string_view modelKeywords() const { return {}; }
    virtual bool modelKeywordCheck() const { return true; }

    bool needsRemap() const { return needsRemap_; }

    // True tells the caller not to go on with an operation that would discard the model (or
    // project) state. The engine asks no question of its own (the program asks before it
    // sends such a command), so the answer is false.
    static bool checkModel(InputStack& stack);
    static bool checkProject(InputStack& stack);
    static bool checkModelAndProject(InputStack& stack);

private:
    bool needsRemap_ = false;
};

} // namespace kelvorxd
