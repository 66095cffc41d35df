// The command list: ordered ownership, fan-out of the model reset and persistent commands, and
// the "CommandList" block.
#include "module/src/commandlist.h"

#include "shared/src/archive.h"
#include "shared/src/archivelabel.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

namespace kelvorxd {

CommandList* CommandList::global_ = nullptr;

namespace {

// Sorting, the duplicate test and find all use this one comparison, so they agree on which names
// are equal.
int compareNames(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

// The counter is shared by all lists, which keeps a number from recurring in another list, and
// atomic, so lists may be changed on different threads. The first number given is 1.
uint64_t nextCommandListGeneration()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

} // namespace

CommandList::CommandList() : generation_(nextCommandListGeneration())
{
    global_ = this;
}

CommandList::~CommandList()
{
    // A list constructed later may have taken over global_, and its pointer must survive this
    // destructor.
    if (global_ == this)
        global_ = nullptr;
    // The entries are moved out first, so a destroy() that looks into this list finds it empty
    // instead of meeting commands already destroyed.
    std::vector<Entry> entries;
    entries.swap(entries_);
    for (Entry& e : entries)
        e.command->destroy();
}

bool CommandList::add(Command* command, uint32_t version, const QString& plugin, bool fromPlugin,
                      uint8_t takes)
{
    if (!command)
        return false;
    const QString name = command->getName();
    // The search relies on entries_ being sorted by name, so a command's name must not change
    // while it is listed. It finds the first entry not less than the new name, the only place a
    // duplicate can be. With "fish" and "Zone" listed, "ZONE" lands on "Zone" and is refused,
    // while "grid" goes between them.
    const auto it = std::lower_bound(
        entries_.begin(), entries_.end(), name,
        [](const Entry& e, const QString& n) { return compareNames(e.command->getName(), n) < 0; });
    if (it != entries_.end() && compareNames(it->command->getName(), name) == 0) {
        command->destroy();
        return false;
    }
    // Inserting can invalidate iterators into entries_, so a command must not add another from
    // inside one of the loops below.
    entries_.insert(it, Entry{command, version, plugin, fromPlugin, takes});
    generation_ = nextCommandListGeneration();
    return true;
}

Command* CommandList::find(const QString& name) const
{
    for (const Entry& e : entries_)
        if (compareNames(e.command->getName(), name) == 0)
            return e.command;
    return nullptr;
}

void CommandList::preResetModel()
{
    for (const Entry& e : entries_)
        e.command->preResetModel();
}

void CommandList::resetModel()
{
    for (const Entry& e : entries_)
        e.command->resetModel();
}

QList<kelvor::InputLine> CommandList::persistantCommand() const
{
    QList<kelvor::InputLine> lines;
    for (const Entry& e : entries_)
        lines.append(e.command->persistantCommand());
    return lines;
}

void CommandList::save(kelvor::Archive2& archive) const
{
    for (const Entry& e : entries_) {
        const Command* command = e.command;
        if (!command->shouldSaveModel())
            continue;
        const IString name = command->getName();
        const kelvor::Label label(kelvor::runtime_encode(name), name.c_str());
        // The label is computed from the name, and restore computes it again to find the command.
        // A renamed command therefore no longer matches blocks saved under its old name.
        archive.saveObjFunc(
            label, [command](kelvor::Archive2& a) { command->save(a); }, typeid(*command));
    }
}

bool CommandList::restore(kelvor::Archive2& archive, uint64_t label)
{
    // These two markers belong to no command and are accepted before the name search.
    if (label == kelvor::Archive2::start_ || label == kelvor::Archive2::finish_)
        return true;
    for (const Entry& e : entries_) {
        Command* command = e.command;
        if (kelvor::runtime_encode(command->getName()) != label)
            continue;
        return archive.restoreObjFunc(
            [command](kelvor::Archive2& a, uint64_t l) { return command->restore(a, l); });
    }
    return false;
}

// Unlike save, this does not consult shouldSaveModel, so commands that wrote no block are passed
// on too.
void CommandList::remap(kelvor::Archive2& archive)
{
    for (const Entry& e : entries_)
        archive.remapObj(*e.command);
}

} // namespace kelvorxd
