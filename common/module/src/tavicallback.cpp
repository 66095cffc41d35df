/*
 * Runs script functions at chosen points of a model run and keeps the lists of which function runs
 * where. A callback is parsed or restored, tested for emptiness and then stored by value in one of
 * three lists; cycle calls are also handed to the cycle list, which gives back a key for their
 * later removal. Symbols are held as plain pointers, so an archive carries names instead. Loading
 * therefore has a fixed order: restore gathers the names, remap turns them into symbols and drops
 * the calls that found none, and reinstateTaviCalls places the rest in the cycle sequence.
 */
#include "module/src/tavicallback.h"

#include "base/src/baseexception.h"
#include "module/src/cyclelist.h"
#include "module/src/globals.h"
#include "module/src/process.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "tavi/lang/helpers.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "tavi/src/taviarchive.h"
#include "utility/src/textstream.h"

#include <algorithm>
#include <cfloat>

namespace kelvorxd {

shared::Signal<const IString&> TaviCallback::globalExecution;

// The function comes first, then modifiers in any order until a word that is neither. Arguments
// from an earlier parse are dropped, but interval_ keeps its former value when the line names no
// interval.
void TaviCallback::parse(kelvor::IParse& parse, bool allowInterval, bool allowArguments)
{
    sym_ = tavi::toSymbol(parse, nullptr, true);
    args_.clear();
    split_.clear();
    for (;;) {
        uint32_t index = 0;
        // The index counts from 1 in the order of the keyword table: 1 is interval, 2 is argument.
        if (parse.isKeyword("interval,argument", &index) != kelvor::IParse::rcOK)
            break;
        if ((index == 1 && !allowInterval) || (index == 2 && !allowArguments)) {
            // The keyword was already consumed by isKeyword; stepping back leaves it for the
            // caller, who may give it a meaning of its own.
            parse.decrement();
            break;
        }
        if (index == 1) {
            interval_ = parse.toUInt(nullptr, 1);
        } else {
            args_.push_back(tavi::toParameter(parse));
            // split_ runs parallel to args_, so each argument gets its flag here.
            split_.push_back(false);
        }
    }
}

void TaviCallback::parseModifiers(kelvor::IParse& parse, bool allowInterval)
{
    // With allowInterval false nothing is read from the line. When the modifier is repeated, the
    // last value wins.
    while (allowInterval && parse.isKeyword("interval") == kelvor::IParse::rcOK)
        interval_ = parse.toUInt(nullptr, 1);
}

IString TaviCallback::toString() const
{
    if (!sym_)
        return IString();
    std::string text = symbolName();
    if (!args_.empty()) {
        text += '(';
        for (std::size_t i = 0; i < args_.size(); ++i) {
            if (i)
                text += ',';
            text += args_[i].toString();
        }
        text += ')';
    }
    return IString(text);
}

uint32_t TaviCallback::declaredArguments() const
{
    return sym_ ? sym_->getNumArguments() : 0;
}

IString TaviCallback::symbolName() const
{
    return sym_ ? sym_->name() : IString();
}

// An empty callback does nothing and leaves result untouched. The signal goes out before the
// function runs, so listeners hear of the call even if the function then raises.
void TaviCallback::execute(tavi::Parameter* result) const
{
    if (!sym_)
        return;
    // An emission costs a lock and a snapshot of the connections: none when nothing listens.
    if (global_ && globalExecution.anyConnected())
        globalExecution(sym_->name());
    sym_->execute(args_, result);
}

// Steps are counted from intervalBase_, and the base itself is due. With base 10 and interval 5
// the steps 10, 15 and 20 are due, while 12 leaves remainder 2 and is not. The test against the
// base comes first because the unsigned difference would wrap for a smaller step.
bool TaviCallback::due(uint64_t step) const
{
    // An interval of 0 counts as 1, which also keeps the remainder below from dividing by zero.
    const uint64_t every = interval_ ? interval_ : 1;
    return step >= intervalBase_ && (step - intervalBase_) % every == 0;
}

namespace {

using kelvor::Archive2;
using kelvor::Label;

// Gives null for an empty name or while no global runtime exists, so callers need a single test
// for a function that cannot be found.
tavi::Symbol* findScriptSymbol(const QString& name)
{
    tavi::Main* main = tavi::Main::global_;
    if (name.isEmpty() || !main || !main->globalRuntime())
        return nullptr;
    return main->globalRuntime()->findSymbol(IString(name));
}

// The types whose value can be written on its own. A type added here also needs support in
// saveValue and restoreValue, which do the writing and reading.
bool plainArgument(const tavi::Parameter& value)
{
    switch (value.type()) {
    case tavi::ParameterType::Bool:
    case tavi::ParameterType::Int:
    case tavi::ParameterType::Double:
    case tavi::ParameterType::String:
    case tavi::ParameterType::Vect2:
    case tavi::ParameterType::Vect3:
    case tavi::ParameterType::Tensor:
        return true;
    default:
        return false;
    }
}

} // namespace

void TaviCallback::save(Archive2& a) const
{
    // All arguments are checked before the first field is written, so a refused callback leaves no
    // half-written record of itself.
    for (const tavi::Parameter& value : args_) {
        if (!plainArgument(value))
            throw Exception("The callback {} holds an argument of type {}, which cannot be saved.",
                            symbolName(), value.typeName());
    }
    a.save("Symbol", sym_ ? toQString(sym_->name()) : QString());
    a.save("Interval", interval_);
    a.save("IntervalBase", intervalBase_);
    a.save("TimeInterval", timeInterval_);
    a.save("TimeStart", timeStart_);
    a.save("Process", proc_ ? proc_->getName() : QString());
    // Each Argument is followed at once by its Split, because restore applies a split flag to the
    // argument read last. A split_ shorter than args_ is written as false for the arguments it
    // does not cover.
    for (std::size_t i = 0; i < args_.size(); ++i) {
        tavi::taviarchive::saveValue(a, "Argument", args_[i]);
        a.save("Split", i < split_.size() && split_[i]);
    }
    a.save("AsSplit", asSplit_);
    a.save("Reduction", static_cast<uint32_t>(reduction_));
    a.save("Global", global_);
}

// Takes one field per call and answers false for a label it does not know. Arguments are appended,
// so the callback being restored should start out without any.
bool TaviCallback::restore(Archive2& a, uint64_t label)
{
    switch (label) {
    case Label("Symbol").encode_:
        // The name alone is known at this point; the callback counts as empty until remap has
        // found the symbol.
        sym_ = nullptr;
        return a.restore(restoredSymbol_);
    case Label("Interval").encode_:
        return a.restore(interval_);
    case Label("IntervalBase").encode_:
        return a.restore(intervalBase_);
    case Label("TimeInterval").encode_:
        return a.restore(timeInterval_);
    case Label("TimeStart").encode_:
        return a.restore(timeStart_);
    case Label("Process").encode_:
        proc_ = nullptr;
        return a.restore(restoredProcess_);
    case Label("Argument").encode_: {
        tavi::Parameter value;
        tavi::taviarchive::restoreValue(a, value);
        args_.push_back(std::move(value));
        // The flag starts as false and the Split that follows overwrites it. Reading Argument 3,
        // Split false, Argument 5, Split true gives args_ {3, 5} and split_ {false, true}.
        split_.push_back(false);
        return true;
    }
    case Label("Split").encode_: {
        bool split = false;
        a.restore(split);
        if (split_.empty())
            throw Exception("The callback in the archive has a split flag before any argument.");
        split_.back() = split;
        return true;
    }
    case Label("AsSplit").encode_:
        return a.restore(asSplit_);
    case Label("Reduction").encode_: {
        uint32_t r = 0;
        a.restore(r);
        // Checked before the cast so that reduction_ holds only named values: 1 to 5 pass, 0 and 6
        // raise.
        if (r < uint32_t(Reduction::List) || r > uint32_t(Reduction::Discard))
            throw Exception("The callback in the archive has the unknown reduction {}.", r);
        reduction_ = static_cast<Reduction>(r);
        return true;
    }
    case Label("Global").encode_:
        return a.restore(global_);
    default:
        return false;
    }
}

// A callback that was not restored has no pending names and passes through unchanged. Clearing
// each name after its lookup makes a second remap harmless.
void TaviCallback::remap(Archive2& a)
{
    if (!restoredSymbol_.isEmpty()) {
        sym_ = findScriptSymbol(restoredSymbol_);
        if (!sym_ && a.remapWarning())
            a.warning(std::string("Failed pointer index lookup!"));
        restoredSymbol_.clear();
    }
    if (!restoredProcess_.isEmpty()) {
        // The symbol was looked up first, so the warning below can name the callback. A missing
        // process leaves proc_ null but does not make the callback empty.
        proc_ =
            ProcessList::global_ ? ProcessList::global_->findProcess(restoredProcess_) : nullptr;
        if (!proc_ && a.remapWarning())
            a.warning("The process {} of callback {} does not exist.",
                      restoredProcess_.toStdString(), symbolName());
        restoredProcess_.clear();
    }
}

TaviCallList* TaviCallList::global_ = nullptr;

// The list built last becomes the global one.
TaviCallList::TaviCallList()
{
    global_ = this;
}

// The cycle list holds its own copies of the callbacks, which would go on running after this list
// is gone, so they are taken out first.
TaviCallList::~TaviCallList()
{
    for (Call& call : calls_)
        unplace(call);
    // A list built later may have taken over the global pointer; it must not be cleared then.
    if (global_ == this)
        global_ = nullptr;
}

// Setting the key to 0 marks the call as not placed, so calling this twice removes it only once.
void TaviCallList::unplace(Call& call)
{
    if (call.key && CycleList::global_)
        CycleList::global_->removeCall(call.key);
    call.key = 0;
}

// Without a cycle list the key stays as it is and the call simply waits in calls_ for
// reinstateTaviCalls.
void TaviCallList::place(Call& call)
{
    CycleList* cycles = CycleList::global_;
    if (!cycles)
        return;
    // The closure owns a copy, because entries of calls_ move when the vector grows or shrinks. A
    // later change to the entry therefore does not reach the sequence until the call is placed
    // again.
    const TaviCallback callback = call.callback;
    call.key = cycles->addCall(call.position, toQString(callback.symbolName()), [callback]() {
        // The step is read at each run of the cycle point, so the interval is tested against the
        // current count; without globals it is taken as 0.
        const uint64_t step = Globals::global_ ? Globals::global_->totalCycles() : 0;
        if (callback.due(step))
            callback.execute();
    });
}

void TaviCallList::addCycleTaviCall(double position, const TaviCallback& callback)
{
    if (callback.empty())
        return;
    Call call{position, callback, 0};
    // The position is tested before anything is stored, so a refusal leaves both lists unchanged.
    if (CycleList::global_ && CycleList::global_->isReserved(position))
        throw Exception("Cannot add a tavi call at a reserved location.");
    place(call);
    calls_.push_back(std::move(call));
}

bool TaviCallList::removeCycleTaviCall(double position, const tavi::Symbol* symbol)
{
    bool removed = false;
    for (auto it = calls_.begin(); it != calls_.end();) {
        // The largest finite double stands for every position.
        if ((it->position == position || position == DBL_MAX) && it->callback.sym_ == symbol) {
            // The key is lost with the entry, so the call must leave the cycle list before the
            // erase.
            unplace(*it);
            it = calls_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

// Each call is taken out before it is placed again, so a call still in the sequence does not end
// up there twice.
void TaviCallList::reinstateTaviCalls()
{
    for (Call& call : calls_) {
        unplace(call);
        place(call);
    }
}

// Registering a name again replaces its description and keeps the calls already attached to it.
void TaviCallList::registerGETaviCallEvent(const QString& name, const QString& description)
{
    events_.insert(name, description);
}

// QMap keeps its keys sorted, so the order is alphabetical rather than that of registration, and
// matches the indices used by the event methods.
QString TaviCallList::getRegEvents() const
{
    return events_.keys().join(QLatin1Char(','));
}

// The event is stored by name because an index is only its place among the sorted names: with
// events "b" and "d", registering "a" moves "b" from 0 to 1. Entries are duplicates only when
// event, symbol and text all agree.
void TaviCallList::addTaviCallEvent(int index, tavi::Symbol* symbol, const QString& text)
{
    const QStringList names = events_.keys();
    if (!symbol || index < 0 || index >= names.size())
        return;
    for (const EventCall& e : eventCalls_) {
        if (e.event == names[index] && e.symbol == symbol && e.text == text)
            return;
    }
    eventCalls_.push_back({names[index], symbol, text, QString()});
}

void TaviCallList::removeTaviCallEvent(int index, const tavi::Symbol* symbol, const QString& text)
{
    const QStringList names = events_.keys();
    if (index >= names.size() || index < -1)
        return;
    std::erase_if(eventCalls_, [&](const EventCall& e) {
        // The test for -1 must stand before names[index], which it keeps from being read with a
        // negative index.
        return e.symbol == symbol && (index == -1 || e.event == names[index]) &&
               (text.isEmpty() || e.text == text);
    });
}

std::vector<const tavi::Symbol*> TaviCallList::eventCalls(int index) const
{
    std::vector<const tavi::Symbol*> result;
    const QStringList names = events_.keys();
    if (index < 0 || index >= names.size())
        return result;
    for (const EventCall& e : eventCalls_) {
        if (e.event == names[index])
            result.push_back(e.symbol);
    }
    return result;
}

// The functions run in order of addition, without arguments, and their results are dropped. The
// stored text is not passed on.
void TaviCallList::callEvent(const QString& name) const
{
    // A copy: a function may change the registrations while it runs.
    std::vector<tavi::Symbol*> due;
    for (const EventCall& e : eventCalls_) {
        if (e.event == name && e.symbol)
            due.push_back(e.symbol);
    }
    for (tavi::Symbol* symbol : due)
        symbol->execute(std::vector<tavi::Parameter>(), nullptr);
}

// Duplicates are kept: adding the same callback twice at one index gives two entries, and one
// removal takes both.
void TaviCallList::addIndexedTaviCall(int n, const TaviCallback& callback)
{
    if (!callback.empty())
        indexed_.push_back({n, callback});
}

bool TaviCallList::removeIndexedTaviCall(int n, const tavi::Symbol* symbol)
{
    return std::erase_if(indexed_, [&](const Indexed& e) {
               return e.index == n && e.callback.sym_ == symbol;
           }) > 0;
}

// Returns copies, so the result stays valid when the list changes afterwards.
std::vector<TaviCallback> TaviCallList::indexedCalls(int n) const
{
    std::vector<TaviCallback> result;
    for (const Indexed& e : indexed_) {
        if (e.index == n)
            result.push_back(e.callback);
    }
    return result;
}

// The keys are the only handle on the placed calls, so they are used before calls_ is cleared.
void TaviCallList::reset()
{
    for (Call& call : calls_)
        unplace(call);
    calls_.clear();
    eventCalls_.clear();
    indexed_.clear();
}

// The key is left out, since it has meaning only in the running cycle list.
void TaviCallList::save(Archive2& a) const
{
    for (const Call& call : calls_) {
        a.saveObjFunc(
            "Cycle",
            [&call](Archive2& ar) {
                ar.save("Position", call.position);
                ar.saveObj("Callback", call.callback);
            },
            typeid(Call));
    }
    for (const EventCall& e : eventCalls_) {
        a.saveObjFunc(
            "Event",
            [&e](Archive2& ar) {
                ar.save("Name", e.event);
                ar.save("Symbol", e.symbol ? toQString(e.symbol->name()) : QString());
                ar.save("Text", e.text);
            },
            typeid(EventCall));
    }
    for (const Indexed& e : indexed_) {
        a.saveObjFunc(
            "Indexed",
            [&e](Archive2& ar) {
                ar.save("Index", int32_t(e.index));
                ar.saveObj("Callback", e.callback);
            },
            typeid(Indexed));
    }
}

bool TaviCallList::restore(Archive2& a, uint64_t label)
{
    switch (label) {
    case Label("Cycle").encode_: {
        // Key 0 marks the restored call as not yet placed.
        Call call{0.0, TaviCallback(), 0};
        a.restoreObjFunc([&call](Archive2& ar, uint64_t l) {
            if (l == Label("Position").encode_)
                return ar.restore(call.position);
            if (l == Label("Callback").encode_)
                return ar.restoreObj(call.callback);
            return false;
        });
        calls_.push_back(std::move(call));
        return true;
    }
    case Label("Event").encode_: {
        // The symbol stays null and its name waits in restoredSymbol until remap.
        EventCall e{QString(), nullptr, QString(), QString()};
        a.restoreObjFunc([&e](Archive2& ar, uint64_t l) {
            if (l == Label("Name").encode_)
                return ar.restore(e.event);
            if (l == Label("Symbol").encode_)
                return ar.restore(e.restoredSymbol);
            if (l == Label("Text").encode_)
                return ar.restore(e.text);
            return false;
        });
        eventCalls_.push_back(std::move(e));
        return true;
    }
    case Label("Indexed").encode_: {
        Indexed e{0, TaviCallback()};
        a.restoreObjFunc([&e](Archive2& ar, uint64_t l) {
            if (l == Label("Index").encode_) {
                int32_t n = 0;
                ar.restore(n);
                e.index = n;
                return true;
            }
            if (l == Label("Callback").encode_)
                return ar.restoreObj(e.callback);
            return false;
        });
        indexed_.push_back(std::move(e));
        return true;
    }
    default:
        return false;
    }
}

// Must run before reinstateTaviCalls: place copies the callback, so one placed earlier would keep
// its null symbol.
void TaviCallList::remap(Archive2& a)
{
    for (Call& call : calls_)
        call.callback.remap(a);
    for (Indexed& e : indexed_)
        e.callback.remap(a);
    for (EventCall& e : eventCalls_) {
        // An entry without a pending name keeps the symbol it has.
        if (e.restoredSymbol.isEmpty())
            continue;
        e.symbol = findScriptSymbol(e.restoredSymbol);
        if (!e.symbol && a.remapWarning())
            a.warning(std::string("Failed pointer index lookup!"));
        e.restoredSymbol.clear();
    }
    // What lost its function is no call any more; an event no module registered stays, so
    // that it works again when the module registers it.
    std::erase_if(calls_, [](const Call& c) { return c.callback.empty(); });
    std::erase_if(indexed_, [](const Indexed& e) { return e.callback.empty(); });
    std::erase_if(eventCalls_, [](const EventCall& e) { return !e.symbol; });
}

QList<QPair<double, QString>> TaviCallList::getTaviCalls() const
{
    QList<QPair<double, QString>> result;
    for (const Call& call : calls_)
        result.append({call.position, toQString(call.callback.symbolName())});
    // The stable sort keeps calls at the same position in order of addition; calls_ itself is not
    // reordered.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return result;
}

void TaviCallList::printIndexedTaviCalls(kelvor::TextStream& out) const
{
    out << "Indexed TAVI callbacks:\n";
    for (const Indexed& e : indexed_)
        out << kelvor::fw(e.index, 8) << " " << toQString(e.callback.toString()) << "\n";
}

void TaviCallList::printCycleTaviCalls(kelvor::TextStream& out) const
{
    out << "TAVI callbacks in the cycle sequence:\n";
    // Pointers are sorted to avoid copying the callbacks; they hold because nothing changes calls_
    // meanwhile.
    std::vector<const Call*> sorted;
    for (const Call& c : calls_)
        sorted.push_back(&c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Call* a, const Call* b) { return a->position < b->position; });
    for (const Call* c : sorted) {
        // Adding 0.0 turns a negative zero into a plain one, so no sign is printed for it.
        out << kelvor::fw(c->position + 0.0, 12) << " " << toQString(c->callback.toString());
        if (c->callback.interval_ > 1)
            out << " interval " << std::to_string(c->callback.interval_);
        out << "\n";
    }
}

void TaviCallList::printCyclePythonCall(kelvor::TextStream&) const {}

void TaviCallList::printEventCalls(kelvor::TextStream& out) const
{
    out << "TAVI callbacks on events:\n";
    for (const EventCall& e : eventCalls_)
        out << "    " << e.event << " "
            << (e.symbol ? toQString(e.symbol->name()) : QStringLiteral("-")) << "\n";
}

void TaviCallList::printEvents(kelvor::TextStream& out) const
{
    out << "Registered events:\n";
    for (auto it = events_.cbegin(); it != events_.cend(); ++it)
        out << "    " << it.key() << " : " << it.value() << "\n";
}

} // namespace kelvorxd
