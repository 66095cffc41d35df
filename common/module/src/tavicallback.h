// TaviCallback: a scripting function to call, with its arguments and timing; TaviCallList
// (TaviCallList::global_, ITaviCallList): the callbacks placed in the cycle sequence.
//
// parse reads "<function>" (a global function symbol, a leading '@' allowed), then any of
// "interval <n>" (call every n-th step; only where the first flag allows it) and, where the
// second flag allows, "argument <value>" once per argument value. A copy copies every field,
// the argument values included.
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
class IParse;
}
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
    bool empty() const { return sym_ == nullptr; }
    // The number of arguments the function declares (0 without a symbol).
    uint32_t declaredArguments() const;
    IString symbolName() const;
    // Calls the function with the arguments; its result goes to result when given.
    void execute(tavi::Parameter* result = nullptr) const;
    // Whether the call is due at this step count.
    bool due(uint64_t step) const;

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

    QList<QPair<double, QString>> getTaviCalls() const override;

private:
    struct Call {
        double position;
        TaviCallback callback;
        uint64_t key; // in the cycle list; 0 when not placed
    };
    void place(Call& call);
    std::vector<Call> calls_;
    QMap<QString, QString> events_;
};

} // namespace kelvorxd
