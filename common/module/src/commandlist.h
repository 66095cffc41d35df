// CommandList: the kernel's command objects, owned, in the order the kernel offers them lines
// and events: by getName, ignoring case. It fans the model reset and the persistent commands
// out to its members and writes the "CommandList" block of a save file, where each command that
// takes part in model saves writes its own block under its name.
#pragma once

#include "module/src/command.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class CommandList {
public:
    // The line-taking operations a command object has of its own. One that it leaves to Command
    // refuses every line without a keyword check, so the kernel need not offer it any.
    enum Takes : uint8_t {
        takesLines = 1,      // processCommand
        takesModelWords = 2, // modelCommand, the words after "model"
        takesAll = takesLines | takesModelWords,
    };
    // What an object whose class is exactly T takes: the operations T or a class between it and
    // Command declares.
    template <typename T> static constexpr uint8_t takesOf()
    {
        static_assert(std::is_base_of_v<Command, T>);
        return uint8_t((ownedBy(&T::processCommand) ? takesLines : 0) |
                       (ownedBy(&T::modelCommand) ? takesModelWords : 0));
    }

    struct Entry {
        Command* command;
        uint32_t version;
        QString plugin; // the plug-in file, empty for the kernel's own commands
        bool fromPlugin;
        uint8_t takes = takesAll;
    };

    // Becomes global_ while it lives.
    CommandList();
    // Destroys every command (through destroy()), in list order.
    ~CommandList();
    CommandList(const CommandList&) = delete;
    CommandList& operator=(const CommandList&) = delete;

    static CommandList* global_;

    // Takes ownership. A null command, or one whose name (ignoring case) is listed already, is
    // refused: false, and a refused command is destroyed. `takes` may leave out only what the
    // object's class does not declare (takesOf of its exact class); by default it is offered all.
    bool add(Command* command, uint32_t version = 0, const QString& plugin = QString(),
             bool fromPlugin = false, uint8_t takes = takesAll);
    // Null when no command has the name (ignoring case).
    Command* find(const QString& name) const;
    int size() const { return int(entries_.size()); }
    const std::vector<Entry>& entries() const { return entries_; }
    // Changes whenever the commands may have: a number that no other list, and no earlier
    // state of this one, had (for answers kept per word).
    uint64_t generation() const { return generation_; }

    // Iteration over the commands in list order.
    class const_iterator {
    public:
        explicit const_iterator(std::vector<Entry>::const_iterator it) : it_(it) {}
        Command* operator*() const { return it_->command; }
        const_iterator& operator++()
        {
            ++it_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return it_ != other.it_; }
        bool operator==(const const_iterator& other) const { return it_ == other.it_; }

    private:
        std::vector<Entry>::const_iterator it_;
    };
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }

    // Every command's preResetModel, then (resetModel) every command's resetModel.
    void preResetModel();
    void resetModel();
    // Every command's persistent lines, in list order.
    QList<kelvor::InputLine> persistantCommand() const;

    // The block's contents: one object per command whose shouldSaveModel holds, labelled with
    // its name. restore hands a command's object to it label by label; a label that names no
    // command is skipped. remap remaps every command.
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);
    void remap(kelvor::Archive2& archive);

private:
    // Whether the member a pointer names is declared below Command: &T::f names the class that
    // declares the f T finds.
    template <typename R, typename C> static constexpr bool ownedBy(R (C::*)(Parse&))
    {
        return !std::is_same_v<C, Command>;
    }

    std::vector<Entry> entries_;
    uint64_t generation_;
};

} // namespace kelvorxd
