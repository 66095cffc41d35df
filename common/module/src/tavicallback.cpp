#include "module/src/tavicallback.h"

#include "module/src/cyclelist.h"
#include "module/src/globals.h"

#include "kernel/interface/iparse.h"
#include "tavi/lang/helpers.h"
#include "tavi/src/symbol.h"

#include <algorithm>

namespace kelvorxd {

shared::Signal<const IString&> TaviCallback::globalExecution;

void TaviCallback::parse(kelvor::IParse& parse, bool allowInterval, bool allowArguments)
{
    sym_ = tavi::toSymbol(parse, nullptr, true);
    args_.clear();
    split_.clear();
    for (;;) {
        uint32_t index = 0;
        if (parse.isKeyword("interval,argument", &index) != kelvor::IParse::rcOK)
            break;
        if ((index == 1 && !allowInterval) || (index == 2 && !allowArguments)) {
            parse.decrement();
            break;
        }
        if (index == 1) {
            interval_ = parse.toUInt(nullptr, 1);
        } else {
            args_.push_back(tavi::toParameter(parse));
            split_.push_back(false);
        }
    }
}

uint32_t TaviCallback::declaredArguments() const
{
    return sym_ ? sym_->getNumArguments() : 0;
}

IString TaviCallback::symbolName() const
{
    return sym_ ? sym_->name() : IString();
}

void TaviCallback::execute(tavi::Parameter* result) const
{
    if (!sym_)
        return;
    if (global_)
        globalExecution(sym_->name());
    sym_->execute(args_, result);
}

bool TaviCallback::due(uint64_t step) const
{
    const uint64_t every = interval_ ? interval_ : 1;
    return step >= intervalBase_ && (step - intervalBase_) % every == 0;
}

TaviCallList* TaviCallList::global_ = nullptr;

TaviCallList::TaviCallList()
{
    global_ = this;
}

TaviCallList::~TaviCallList()
{
    if (CycleList* cycles = CycleList::global_) {
        for (const Call& call : calls_)
            cycles->removeCall(call.key);
    }
    if (global_ == this)
        global_ = nullptr;
}

void TaviCallList::place(Call& call)
{
    CycleList* cycles = CycleList::global_;
    if (!cycles)
        return;
    const TaviCallback callback = call.callback;
    call.key = cycles->addCall(call.position, toQString(callback.symbolName()), [callback]() {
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
    if (CycleList::global_ && CycleList::global_->isReserved(position))
        throw Exception("Cannot add a tavi call at a reserved location.");
    place(call);
    calls_.push_back(std::move(call));
}

bool TaviCallList::removeCycleTaviCall(double position, const tavi::Symbol* symbol)
{
    bool removed = false;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->position == position && it->callback.sym_ == symbol) {
            if (CycleList::global_)
                CycleList::global_->removeCall(it->key);
            it = calls_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

void TaviCallList::reinstateTaviCalls()
{
    for (Call& call : calls_) {
        if (CycleList::global_)
            CycleList::global_->removeCall(call.key);
        call.key = 0;
        place(call);
    }
}

void TaviCallList::registerGETaviCallEvent(const QString& name, const QString& description)
{
    events_.insert(name, description);
}

QList<QPair<double, QString>> TaviCallList::getTaviCalls() const
{
    QList<QPair<double, QString>> result;
    for (const Call& call : calls_)
        result.append({call.position, toQString(call.callback.symbolName())});
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return result;
}

} // namespace kelvorxd
