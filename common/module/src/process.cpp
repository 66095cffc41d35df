/*
 * Keeps the switches, energy flags and solve targets of the calculation processes, and saves and
 * restores them. Modules hand the mechanical process functions that yield a value; createTarget
 * later pairs such a function with a numeric limit, and the resulting SolveTarget calls it
 * whenever its current value is asked for. ProcessList owns the processes, picks them by command
 * word or name, and passes resets and archive blocks on to them. Constructing a mechanical
 * process, a thermal process or a list points that class's global_ at the new object, so the
 * newest one built is the one found there.
 */
#include "module/src/process.h"

#include "module/src/terminal.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "utility/src/textstream.h"

#include "base/src/baseexception.h"

#include <algorithm>
#include <atomic>

namespace kelvorxd {

namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// The first blank-separated word of a keyword entry.
QString firstWord(const QString& entry)
{
    // value(0) gives an empty string for an empty or blank entry, where plain indexing would be
    // out of range; an empty word matches no supplied keyword. "ratio 1e-5" gives "ratio".
    return entry.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
}

} // namespace

// Targets.

SolveTarget::SolveTarget(const QString& keyword, double limit, Quantity quantity,
                         const Process* process)
    : keyword_(keyword), limit_(limit), quantity_(std::move(quantity)), process_(process)
{
}

double SolveTarget::currentValue(const Process*) const
{
    // Without a quantity the value reads 0.0, which met() would take as reached for a limit of 0
    // or more, so skip() has to be asked first, as Solver::shouldStop does.
    return quantity_ ? quantity_() : 0.0;
}

double SolveTarget::convert(const QVariant& value, const Process*)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        throw Exception("The solve limit {} is not a number.", value.toString());
    return v;
}

// Processes.

Process::Process(const QString& name, bool configured, bool on)
    : name_(name), keyword_(name.toUtf8().toStdString()), configured_(configured), on_(on)
{
}

SolveTarget* Process::createTarget(const QVariant&, const QString&) const
{
    return nullptr;
}

bool Process::command(kelvor::IParse& parse)
{
    uint32_t index = 0;
    if (parse.isKeyword("active,energy", &index) != kelvor::IParse::rcOK)
        return false;
    const bool on = parse.toBool();
    if (index == 1)
        setOn(on);
    else
        setEnergy(on);
    return true;
}

QStringList Process::listLines() const
{
    return {QStringLiteral("  Active : ") + onOff(on_), QStringLiteral("  Energy : ") + onOff(energy_)};
}

void Process::printEnergy(Terminal& term) const
{
    term << "  No energies are tracked by process " << name_ << ".\n";
}

void Process::reset()
{
    energy_ = false;
    totalTime_ = 0.0;
}

void Process::save(kelvor::Archive2& a) const
{
    a.save("On", on_);
    a.save("Energy", energy_);
    a.save("TotalTime", totalTime_);
}

// The labels must stay the same as those in save(), since a value is matched by its encoded label
// alone. An unknown label returns false and changes nothing. The configured flag is not in the
// block, so it keeps the value it has in this session.
bool Process::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("On").encode_:
        return a.restore(on_);
    case Label("Energy").encode_:
        return a.restore(energy_);
    case Label("TotalTime").encode_:
        return a.restore(totalTime_);
    default:
        return false;
    }
}

ProcessMechanical* ProcessMechanical::global_ = nullptr;

ProcessMechanical::ProcessMechanical() : Process(QStringLiteral("mechanical"), true, true)
{
    global_ = this;
}

ProcessMechanical::~ProcessMechanical()
{
    // The test matters once a second instance has been built: destroying the older one then leaves
    // global_ on the newer.
    if (global_ == this)
        global_ = nullptr;
}

const QStringList& ProcessMechanical::knownKeywords()
{
    static const QStringList keywords{QStringLiteral("ratio"), QStringLiteral("ratio-average"),
                                      QStringLiteral("ratio-maximum"), QStringLiteral("ratio-local"),
                                      QStringLiteral("convergence")};
    return keywords;
}

void ProcessMechanical::supply(const QString& keyword, const void* owner,
                               SolveTarget::Quantity quantity)
{
    // An unknown keyword or an empty function is dropped silently, so each entry in supplied_ can
    // be called and has a keyword that getLimitKeywords() can list.
    if (!knownKeywords().contains(keyword, Qt::CaseInsensitive) || !quantity)
        return;
    for (Supplied& s : supplied_) {
        if (s.keyword.compare(keyword, Qt::CaseInsensitive) == 0) {
            // The owner is replaced along with the quantity: if A supplies "ratio" and then B
            // does, withdraw(A) leaves the entry and withdraw(B) removes it.
            s = Supplied{keyword.toLower(), owner, std::move(quantity)};
            return;
        }
    }
    supplied_.push_back(Supplied{keyword.toLower(), owner, std::move(quantity)});
}

void ProcessMechanical::withdraw(const void* owner)
{
    supplied_.erase(std::remove_if(supplied_.begin(), supplied_.end(),
                                   [owner](const Supplied& s) { return s.owner == owner; }),
                    supplied_.end());
}

// The pointer goes into supplied_, so the next supply() or withdraw() can invalidate it; use it at
// once and do not keep it.
const ProcessMechanical::Supplied* ProcessMechanical::find(const QString& keyword) const
{
    for (const Supplied& s : supplied_) {
        if (s.keyword.compare(keyword, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

QStringList ProcessMechanical::getLimitKeywords() const
{
    // Walking the known keywords instead of supplied_ keeps the order fixed, whichever module
    // supplied first.
    QStringList result;
    for (const QString& k : knownKeywords()) {
        if (find(k))
            result << k;
    }
    return result;
}

SolveTarget* ProcessMechanical::createTarget(const QVariant& value, const QString& keyword) const
{
    const Supplied* s = find(firstWord(keyword));
    if (!s)
        return nullptr;
    // The target holds its own copy of the function, so a later withdraw() prevents new targets
    // but does not empty this one. The caller owns the returned object.
    return new SolveTarget(s->keyword, SolveTarget::convert(value, this), s->quantity, this);
}

ProcessThermal* ProcessThermal::global_ = nullptr;

ProcessThermal::ProcessThermal() : Process(QStringLiteral("thermal"), false, false)
{
    global_ = this;
}

ProcessThermal::~ProcessThermal()
{
    if (global_ == this)
        global_ = nullptr;
}

// The list.

ProcessList* ProcessList::global_ = nullptr;

namespace {

// One atomic counter serves all lists, so two lists do not share a number even when built on
// different threads. The first number given out is 1.
uint64_t nextProcessListGeneration()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

} // namespace

ProcessList::ProcessList() : generation_(nextProcessListGeneration())
{
    global_ = this;
}

ProcessList::~ProcessList()
{
    if (global_ == this)
        global_ = nullptr;
}

void ProcessList::add(Process* process)
{
    if (process) {
        processes_.emplace_back(process);
        generation_ = nextProcessListGeneration();
    }
}

std::vector<Process*> ProcessList::allProcesses(bool activeOnly) const
{
    std::vector<Process*> result;
    for (const auto& p : processes_) {
        if (!activeOnly || p->isActive())
            result.push_back(p.get());
    }
    return result;
}

Process* ProcessList::findProcess(kelvor::IParse& parse) const
{
    // The first match in the order added wins, and a process with an empty keyword cannot be
    // chosen from a command line.
    for (const auto& p : processes_) {
        if (!p->keyword().empty() && parse.isKeyword(p->keyword()) == kelvor::IParse::rcOK)
            return p.get();
    }
    return nullptr;
}

Process* ProcessList::findProcess(const QString& name) const
{
    for (const auto& p : processes_) {
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

QStringList ProcessList::getProcessNames(bool activeOnly) const
{
    QStringList names;
    for (const Process* p : allProcesses(activeOnly))
        names << p->name();
    return names;
}

QStringList ProcessList::getLimitKeywords() const
{
    QStringList result;
    for (const Process* p : allProcesses(true)) {
        for (const QString& k : p->getLimitKeywords()) {
            if (!result.contains(k, Qt::CaseInsensitive))
                result << k;
        }
    }
    return result;
}

SolveTarget* ProcessList::createTarget(const QVariant& value, const QString& keyword,
                                       const Process* process) const
{
    // A process given by the caller is asked even when it is inactive, and its null answer is
    // final: the others are not tried.
    if (process)
        return process->createTarget(value, keyword);
    for (const Process* p : allProcesses(true)) {
        if (SolveTarget* t = p->createTarget(value, keyword))
            return t;
    }
    return nullptr;
}

void ProcessList::energyCommand(kelvor::IParse& parse)
{
    // The name has to be looked for first: a match consumes its word, which leaves the boolean as
    // the next one to read.
    Process* named = findProcess(parse);
    const bool on = parse.isToken() ? parse.toBool() : true;
    if (named) {
        named->setEnergy(on);
        return;
    }
    for (Process* p : allProcesses(true))
        p->setEnergy(on);
}

bool ProcessList::configureCommand(kelvor::IParse& parse)
{
    Process* p = findProcess(parse);
    if (!p)
        return false;
    // isActive() needs both flags, and the thermal process starts with both false, so setting just
    // one would leave it inactive.
    p->setConfigured(true);
    p->setOn(true);
    return true;
}

void ProcessList::reset()
{
    for (const auto& p : processes_)
        p->reset();
}

void ProcessList::remap(kelvor::Archive2&) {}

void ProcessList::save(kelvor::Archive2& a) const
{
    for (const auto& p : processes_) {
        const std::string name = p->name().toStdString();
        // The label is encoded from the name at run time, and restore() encodes the names the same
        // way to find the process. Renaming a process therefore cuts it off from its block in
        // files already saved.
        a.saveObjFunc(kelvor::Label(kelvor::runtime_encode(name), name.c_str()),
                      [&p](kelvor::Archive2& archive) { p->save(archive); }, typeid(*p));
    }
}

bool ProcessList::restore(kelvor::Archive2& a, uint64_t label)
{
    // The archive's start and finish markers stand for no process, so they are turned away before
    // any name is compared.
    if (label == kelvor::Archive2::start_ || label == kelvor::Archive2::finish_)
        return false;
    for (const auto& p : processes_) {
        if (kelvor::runtime_encode(p->name().toStdString()) == label) {
            Process* process = p.get();
            a.restoreObjFunc([process](kelvor::Archive2& archive, uint64_t l) {
                return process->restore(archive, l);
            });
            return true;
        }
    }
    return false;
}

} // namespace kelvorxd
