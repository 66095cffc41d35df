// TaviCallback: a scripting function to call, with its arguments and timing; TaviCallList
// (TaviCallList::global_, ITaviCallList): the callbacks placed in the cycle sequence.
//
// parse reads "<function>" (a global function symbol, a leading '@' allowed), then any of
// "interval <n>" (call every n-th step; only where the first flag allows it) and, where the
// second flag allows, "argument <value>" once per argument value. A copy copies every field,
// the argument values included.
//
// The list keeps three kinds of call: at positions of the cycle sequence, on named events
// (registered by the modules; a call is the function alone) and by index (a number that the
// caller chooses). The whole list is saved with the model; functions are kept by name and
// found again when the archive is remapped, after the runtime's symbols were restored.
#pragma once

#include "kernel/interface/itavicalllist.h"

#include "shared/src/signal.h"
#include "tavi/src/parameter.h"

#include "base/src/istring.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace kelvor {
class Archive2;
class IParse;
class TextStream;
} // namespace kelvor
namespace tavi {
class Symbol;
}

namespace kelvorxd {

class Process;

class TaviCallback {
public:
    enum class Reduction { List = 1, Min = 2, Max = 3, Sum = 4, Discard = 5 };

    // An empty callback: no symbol.
    explicit TaviCallback(tavi::Symbol* symbol = nullptr) : sym_(symbol) {}
    TaviCallback(const TaviCallback&) = default;
    TaviCallback& operator=(const TaviCallback&) = default;
    ~TaviCallback() = default;

    // Reads one callback from the line (see above); a missing or unknown function raises.
    void parse(kelvor::IParse& parse, bool allowInterval, bool allowArguments);
    // Reads the modifiers that may follow a cycle position: "interval <n>" (when allowed).
    void parseModifiers(kelvor::IParse& parse, bool allowInterval);
    // "name", or "name(a,b)" with the argument values; empty without a symbol.
    IString toString() const;
    bool empty() const { return sym_ == nullptr; }
    // The number of arguments the function declares (0 without a symbol).
    uint32_t declaredArguments() const;
    IString symbolName() const;
    // Calls the function with the arguments; its result goes to result when given.
    void execute(tavi::Parameter* result = nullptr) const;
    // Whether the call is due at this step count.
    bool due(uint64_t step) const;

    // Every field; the function by name, the process by name, the arguments as values (only
    // numbers, texts, booleans, vectors and tensors: any other argument refuses the save).
    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, uint64_t label);
    // Finds the function (and process) again by name; without them the callback is empty
    // and, when the archive warns, "Failed pointer index lookup!".
    void remap(kelvor::Archive2& a);

    tavi::Symbol* sym_ = nullptr;
    uint32_t interval_ = 1;
    uint32_t intervalBase_ = 0;
    double timeInterval_ = 0.0;
    double timeStart_ = 0.0;
    const Process* proc_ = nullptr;
    std::vector<tavi::Parameter> args_;
    std::vector<bool> split_;
    bool asSplit_ = false;
    Reduction reduction_ = Reduction::List;
    bool global_ = false;

    // Emitted with the function's name when a global callback runs.
    static shared::Signal<const IString&> globalExecution;

private:
    QString restoredSymbol_;
    QString restoredProcess_;
};

class TaviCallList : public ITaviCallList {
public:
    TaviCallList();
    virtual ~TaviCallList();
    TaviCallList(const TaviCallList&) = delete;
    TaviCallList& operator=(const TaviCallList&) = delete;

    static TaviCallList* global_;
    static TaviCallList* instance() { return global_; }

    // Places the callback at a position of the cycle sequence; a callback without symbol is
    // ignored; a reserved position raises "Cannot add a tavi call at a reserved location.".
    void addCycleTaviCall(double position, const TaviCallback& callback);
    // Removes the calls of symbol at position; true when one was removed.
    bool removeCycleTaviCall(double position, const tavi::Symbol* symbol);
    // Puts every call back into the cycle sequence (after the sequence was rebuilt).
    void reinstateTaviCalls();
    // Named events that scripts may be called on, with their descriptions.
    void registerGETaviCallEvent(const QString& name, const QString& description);
    const QMap<QString, QString>& events() const { return events_; }
    // The registered events' names, separated by commas (a keyword table; event i of the
    // call operations below is entry i + 1).
    QString getRegEvents() const;
    // Calls symbol on event `index` (0-based) with `text`; an index outside the events or a
    // null symbol adds nothing. The same function on one event is kept once.
    void addTaviCallEvent(int index, tavi::Symbol* symbol, const QString& text);
    // Removes symbol from event `index`, or from every event when index is -1; an empty text
    // matches any.
    void removeTaviCallEvent(int index, const tavi::Symbol* symbol, const QString& text);
    // The functions called on an event, in order of addition.
    std::vector<const tavi::Symbol*> eventCalls(int index) const;
    // Calls every function registered on event `name` (nothing when it is no event).
    void callEvent(const QString& name) const;
    // Indexed calls: the callback joins those at index n (a callback without symbol is
    // ignored); removing takes every call of symbol at n.
    void addIndexedTaviCall(int n, const TaviCallback& callback);
    bool removeIndexedTaviCall(int n, const tavi::Symbol* symbol);
    std::vector<TaviCallback> indexedCalls(int n) const;
    // Every call goes (cycle, event and indexed); the registered events stay.
    void reset();
    bool empty() const { return calls_.empty() && eventCalls_.empty() && indexed_.empty(); }

    QList<QPair<double, QString>> getTaviCalls() const override;

    // Listings ("list tavi callbacks"): the calls of each kind, one line each, after a title
    // line; and the registered events with their descriptions. Python callbacks have no place
    // in this engine: there are none to count or list.
    std::size_t numberOfIndexedTaviCalls() const { return indexed_.size(); }
    std::size_t numberOfCycleTaviCalls() const { return calls_.size(); }
    std::size_t numberOfCyclePythonCalls() const { return 0; }
    std::size_t numberOfEventCalls() const { return eventCalls_.size(); }
    void printIndexedTaviCalls(kelvor::TextStream& out) const;
    void printCycleTaviCalls(kelvor::TextStream& out) const;
    void printCyclePythonCall(kelvor::TextStream& out) const;
    void printEventCalls(kelvor::TextStream& out) const;
    void printEvents(kelvor::TextStream& out) const;

    // The calls of every kind. Restoring adds to the list (the model was reset before); the
    // restored cycle calls join the sequence at reinstateTaviCalls, after remap.
    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, uint64_t label);
    void remap(kelvor::Archive2& a);

private:
    struct Call {
        double position;
        TaviCallback callback;
        uint64_t key; // in the cycle list; 0 when not placed
    };
    struct EventCall {
        QString event;
        tavi::Symbol* symbol;
        QString text;
        QString restoredSymbol;
    };
    struct Indexed {
        int index;
        TaviCallback callback;
    };
    void place(Call& call);
    void unplace(Call& call);
    std::vector<Call> calls_;
    std::vector<EventCall> eventCalls_;
    std::vector<Indexed> indexed_;
    QMap<QString, QString> events_;
};

} // namespace kelvorxd
