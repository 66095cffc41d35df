// The command base's defaults, remap marking and the command list: order by name ignoring
// case, ownership, fan-out, and the "CommandList" block.
#include "module/src/commandlist.h"

#include "module/src/command.h"
#include "module/src/inputstack.h"
#include "module/src/parse.h"
#include "shared/src/archive.h"
#include "utility/src/textstream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace kelvorxd {
namespace {

// Exercises Command through two small subclasses: NameOnly, which overrides nothing but getName
// and so shows the base class's own answers, and Counter, which logs its life cycle and saves one
// integer. The list tests hand heap-allocated Counters to a CommandList, then read the log or the
// values back. The log belongs to the test and is declared before the list, because the Counters'
// destructors still write to it. The block test runs save, restore and remap in that order over
// one memory buffer.
class NameOnly : public Command {
public:
    explicit NameOnly(const char* name = "bare") : name_(name) {}
    IString getName() const override { return name_; }

private:
    IString name_;
};

TEST(CommandBase, ACommandWithOnlyANameAnswersNotMineToEverything)
{
    NameOnly c;
    Parse parse(kelvor::InputLine("model new", "Keyboard", 1, false, true));
    EXPECT_EQ(c.processCommand(parse), Command::pcBad);
    EXPECT_FALSE(c.setCommand(parse));
    EXPECT_FALSE(c.listCommand(parse));
    EXPECT_FALSE(c.modelCommand(parse));
    EXPECT_FALSE(c.modelListCommand(parse));
    EXPECT_FALSE(c.programCommand(parse));
    EXPECT_FALSE(c.programListCommand(parse));
    EXPECT_FALSE(c.dataCommand(parse));
    EXPECT_FALSE(c.loadCommand(parse));
    EXPECT_FALSE(c.configureKeyword(parse));
    EXPECT_FALSE(c.resultsActive());
    EXPECT_FALSE(c.postCleanModel(true));
    EXPECT_TRUE(c.resultsStatus().empty());
    EXPECT_TRUE(c.persistantCommand().isEmpty());
    EXPECT_TRUE(c.shouldSaveModel());
    EXPECT_TRUE(c.shouldSaveProject());
    // Without an override the plugin name is the command's own name.
    EXPECT_EQ(c.getPluginName(), "bare");

    shared::StreamBuffer buffer;
    kelvor::TextStream text(buffer);
    EXPECT_TRUE(c.listModelInformation(text).empty());
    // An empty result also has to mean that nothing reached the stream.
    EXPECT_EQ(buffer.size(), 0u);

    // The empty extent is inverted, lower bounds at DBL_MAX and upper ones at -DBL_MAX, so that
    // taking the minimum and maximum with a first coordinate yields that coordinate.
    const DExtent e = c.getExtent();
    EXPECT_EQ(e.tx1_, DBL_MAX);
    EXPECT_EQ(e.tx2_, -DBL_MAX);
    EXPECT_EQ(e.ty1_, DBL_MAX);
    EXPECT_EQ(e.ty2_, -DBL_MAX);
#if KELVOR_DIM == 3
    EXPECT_EQ(e.tz1_, DBL_MAX);
    EXPECT_EQ(e.tz2_, -DBL_MAX);
#endif
    EXPECT_EQ(e, DExtent::nothing());
    // pcOK is 0: a bool answer of a keyword operation is not a ProcessCode.
    EXPECT_EQ(int(Command::pcOK), 0);
    EXPECT_EQ(int(Command::pcQuit), 2);

    InputStack stack;
    EXPECT_FALSE(Command::checkModel(stack));
    EXPECT_FALSE(Command::checkProject(stack));
    EXPECT_FALSE(Command::checkModelAndProject(stack));
}

TEST(CommandBase, ResultsEntriesCopyTheirFields)
{
    // The arguments land in command_, name_, state_ and category_, in this order.
    const Command::ResultsEntry a("data label results active", "UDLabels", true, "");
    const Command::ResultsEntry b = a;
    EXPECT_EQ(b.command_, "data label results active");
    EXPECT_EQ(b.name_, "UDLabels");
    EXPECT_TRUE(b.state_);
    EXPECT_TRUE(b.category_.empty());
}

// A command with one value in its save block, and a record of what happened to it.
class Counter : public Command {
public:
    Counter(const char* name, std::vector<std::string>* log) : name_(name), log_(log) {}
    // Logging the destruction lets a test see when the list deletes a command, without touching
    // the dead object.
    ~Counter() override { log_->push_back("gone " + name_); }
    IString getName() const override { return name_; }
    void preResetModel() override { log_->push_back("pre " + name_); }
    void resetModel() override { log_->push_back("reset " + name_); }
    QList<kelvor::InputLine> persistantCommand() override
    {
        return {kelvor::InputLine(QString::fromStdString(name_ + " on"), "Persistent Commands", 1,
                                  false, false)};
    }
    bool shouldSaveModel() const override { return save_; }
    void save(kelvor::Archive2& a) const override { a.save("Value", value_); }
    bool restore(kelvor::Archive2& a, uint64_t label) override
    {
        // Called for its side effect, the remap mark; its answer is dropped because the result
        // here only tells whether "Value" was consumed.
        Command::restore(a, label);
        if (label == kelvor::Label("Value").encode_)
            return a.restore(value_);
        return false;
    }

    IString name_;
    std::vector<std::string>* log_;
    // Zero doubles as "not restored": the block test saves only non-zero values.
    int value_ = 0;
    bool save_ = true;
};

TEST(CommandList, CommandsAreKeptByNameIgnoringCaseAndDestroyedWithTheList)
{
    std::vector<std::string> log;
    {
        // The inner scope ends the list before the log, so the destructions can be checked after
        // it.
        CommandList list;
        EXPECT_EQ(CommandList::global_, &list);
        EXPECT_TRUE(list.add(new Counter("table", &log)));
        EXPECT_TRUE(list.add(new Counter("Label", &log)));
        EXPECT_TRUE(list.add(new Counter("history", &log)));
        EXPECT_TRUE(list.add(new Counter("Zone", &log)));
        // add takes ownership even when it refuses, so a caller must not use or delete the pointer
        // after a false answer.
        EXPECT_FALSE(list.add(new Counter("LABEL", &log))); // refused and destroyed
        EXPECT_FALSE(list.add(nullptr));
        EXPECT_EQ(log, std::vector<std::string>({"gone LABEL"}));
        std::vector<std::string> order;
        for (Command* c : list)
            order.push_back(c->getName());
        // A case-sensitive order would give Label, Zone, history, table, as capitals sort before
        // small letters.
        EXPECT_EQ(order, std::vector<std::string>({"history", "Label", "table", "Zone"}));
        EXPECT_EQ(list.find("zone"), list.entries().back().command);
        EXPECT_EQ(list.find("range"), nullptr);

        log.clear();
        list.preResetModel();
        list.resetModel();
        // Each call goes through the whole list in name order, so every command has had its pre
        // step before the first one is reset.
        EXPECT_EQ(log, std::vector<std::string>({"pre history", "pre Label", "pre table",
                                                 "pre Zone", "reset history", "reset Label",
                                                 "reset table", "reset Zone"}));
        const auto lines = list.persistantCommand();
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0].text_, "history on");
        // Leaves only the destructor entries for the check after the scope.
        log.clear();
    }
    EXPECT_EQ(log,
              std::vector<std::string>({"gone history", "gone Label", "gone table", "gone Zone"}));
    EXPECT_EQ(CommandList::global_, nullptr);
}

TEST(CommandList, TheBlockRestoresEachCommandAndRemapClearsItsMark)
{
    std::vector<std::string> log;
    // Both encodings must give the same result; each pass starts with a fresh buffer and fresh
    // lists.
    for (kelvor::Archive2::Mode mode : {kelvor::Archive2::Text, kelvor::Archive2::Binary}) {
        shared::StreamBuffer buffer;
        {
            // This list and its commands are gone before the restoring list is built, so the
            // values found later can only come from the buffer.
            CommandList list;
            auto* a = new Counter("alpha", &log);
            auto* b = new Counter("beta", &log);
            auto* c = new Counter("gamma", &log);
            a->value_ = 11;
            b->value_ = 22;
            c->value_ = 33;
            c->save_ = false; // takes no part in model saves
            list.add(a);
            list.add(b);
            list.add(c);
            kelvor::Archive2 ar(buffer, kelvor::Archive2::State::Save, mode,
                                kelvor::Archive2::Save);
            ar.init();
            ar.saveObj("CommandList", list);
            ar.cleanup();
        }
        // Back to the start, where the saved block begins.
        buffer.setPos(0);
        CommandList list;
        auto* b = new Counter("beta", &log); // alpha is not there any more: its block is skipped
        auto* c = new Counter("gamma", &log);
        list.add(b);
        list.add(c);
        {
            kelvor::Archive2 ar(buffer, kelvor::Archive2::State::Restore, mode,
                                kelvor::Archive2::Save);
            ar.init();
            // restoreLabel takes the block's name off the stream first; restoreObj then reads the
            // contents into the list.
            ASSERT_EQ(ar.restoreLabel(), kelvor::Label("CommandList").encode_);
            ar.restoreObj(list);
            ar.cleanup();
            // Getting 22 rather than 11 shows that blocks are matched by command name, not by
            // position: beta was saved second but is first in this list.
            EXPECT_EQ(b->value_, 22);
            // This gamma has save_ true, yet its 33 was never written, so no restore reaches it:
            // the value stays 0 and the mark unset.
            EXPECT_EQ(c->value_, 0);
            EXPECT_TRUE(b->needsRemap());
            EXPECT_FALSE(c->needsRemap());
            // The same archive goes on to the remap, which takes the new state and a second init
            // before the list is walked.
            ar.setState(kelvor::Archive2::State::Remap);
            ar.setTarget(nullptr);
            ar.init();
            list.remap(ar);
            ar.cleanup();
        }
        EXPECT_FALSE(b->needsRemap());
    }
}

TEST(CommandBase, RestoringMarksForRemapEvenWhenNoLabelIsConsumed)
{
    NameOnly c;
    shared::StreamBuffer buffer;
    kelvor::Archive2 ar(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                        kelvor::Archive2::Save);
    EXPECT_FALSE(c.needsRemap());
    // Nothing is read from the archive, since the base class does not consume this label; an empty
    // one in the Save state is therefore enough.
    EXPECT_FALSE(c.restore(ar, kelvor::Label("Other").encode_));
    EXPECT_TRUE(c.needsRemap());
    // The base remap clears the mark by itself, without a list around the command.
    c.remap(ar);
    EXPECT_FALSE(c.needsRemap());
}

} // namespace
} // namespace kelvorxd
