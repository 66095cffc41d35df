// The script and global-model history kinds.
#include "kernel/src/historytavi.h"

#include "base/src/baseexception.h"
#include "module/src/globals.h"
#include "module/src/parse.h"
#include "module/src/process.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/parameter.h"
#include "tavi/src/symbol.h"
#include "shared/src/archivetraits.h"

namespace kelvorxd {

HistoryTavi::HistoryTavi(const QString& name) : History(name)
{
    callback_.global_ = true;
}

// The callback runs outside the try block, so an error raised by the script itself passes through
// unchanged; only a failed conversion of its result is reworded to name the symbol and the
// history.
double HistoryTavi::getCurrentValue() const
{
    tavi::Parameter result(int64_t(0));
    callback_.execute(&result);
    if (result.type() == tavi::ParameterType::Double)
        return result.toDouble();
    try {
        return result.convertToDouble();
    } catch (const Exception&) {
        // A callback without a symbol has no name to ask for, so the message shows "(null)"
        // instead.
        const IString symbol = callback_.sym_ ? callback_.symbolName() : IString("(null)");
        throw Exception("TAVI symbol %1 used in history %2 return value be able to be converted "
                        "to a single real.",
                        symbol, IString(getName()));
    }
}

History* HistoryTavi::parseRest(Parse& parse) const
{
    TaviCallback callback;
    callback.parse(parse, true, true);
    // Allocated only after the callback has parsed, so a parse error that throws leaks no history.
    auto* history = new HistoryTavi();
    history->callback_ = callback;
    // The copy above replaced the whole callback, including the flag the constructor had set, so
    // it is set again.
    history->callback_.global_ = true;
    return history;
}

QString HistoryTavi::generateLabel() const
{
    return toQString(callback_.toString()) + QStringLiteral(" (TAVI)");
}

void HistoryTavi::save(kelvor::Archive2& a) const
{
    History::save(a);
    a.saveObj("Callback", callback_);
}

bool HistoryTavi::restore(kelvor::Archive2& a, std::uint64_t label)
{
    // The base class sees each label first; true means it took the label, and false at the end
    // tells the caller that neither class knows it.
    if (History::restore(a, label))
        return true;
    if (label == kelvor::Label("Callback").encode_) {
        // Starts from a fresh callback so that nothing of the old one stays behind where the
        // archive sets no value.
        callback_ = TaviCallback();
        return a.restoreObj(callback_);
    }
    return false;
}

void HistoryTavi::remap(kelvor::Archive2& a)
{
    History::remap(a);
    callback_.remap(a);
}

double HistoryGlobal::getCurrentValue() const
{
    if (valueType_ == Timestep && Globals::global_)
        return Globals::global_->getTimestep();
    return 0.0;
}

History* HistoryGlobal::parseRest(Parse& parse) const
{
    uint32_t index = 0;
    if (parse.isKeyword("-dt timestep", &index) != kelvor::IParse::rcOK)
        return nullptr;
    auto* history = new HistoryGlobal();
    // Keyword positions count from 1, so the single entry gives 1, which is Timestep; a further
    // keyword must keep the list's order and the enum in step.
    history->valueType_ = index;
    return history;
}

QString HistoryGlobal::generateLabel() const
{
    return valueType_ == Timestep ? QStringLiteral("Timestep") : QStringLiteral("Error");
}

void HistoryGlobal::save(kelvor::Archive2& a) const
{
    History::save(a);
    // Stored as the bare number, so renumbering the enum would change the meaning of archives
    // already written.
    a.save("ValueType", valueType_);
}

bool HistoryGlobal::restore(kelvor::Archive2& a, std::uint64_t label)
{
    if (History::restore(a, label))
        return true;
    if (label == kelvor::Label("ValueType").encode_)
        return a.restore(valueType_);
    return false;
}

namespace {

const Process* historyProcessFind(const QString& name)
{
    return ProcessList::global_ ? ProcessList::global_->findProcess(name) : nullptr;
}

} // namespace

std::uint32_t HistoryProcess::getOwningProcess() const
{
    // The index of the process in the list, as the other kinds count them (0 mechanical).
    if (ProcessList::global_) {
        // The position in this list is the result: a match on the third process returns 2. Names
        // compare without regard to case, and no match gives 4294967295.
        const auto all = ProcessList::global_->allProcesses(false);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i]->getName().compare(process_, Qt::CaseInsensitive) == 0)
                return std::uint32_t(i);
        }
    }
    return std::uint32_t(-1);
}

double HistoryProcess::getCurrentValue() const
{
    // Looked up afresh for each sample, so no pointer to a removed process is kept; a missing
    // process samples 0.
    const Process* process = historyProcessFind(process_);
    if (!process || quantity_.isEmpty())
        return 0.0;
    // A temporary target is built for each sample and freed on return. The 0.0 only fills the
    // value argument; the result comes from currentValue.
    const std::unique_ptr<SolveTarget> target(process->createTarget(QVariant(0.0), quantity_));
    return target ? target->currentValue(process) : 0.0;
}

History* HistoryProcess::parseRest(Parse& parse) const
{
    const Process* process = historyProcessFind(process_);
    if (!process)
        return nullptr;
    const QStringList keywords = process->getLimitKeywords();
    if (keywords.isEmpty())
        return nullptr;
    uint32_t index = 0;
    if (parse.isKeyword(keywords.join(QLatin1Char(',')), &index) != kelvor::IParse::rcOK)
        return nullptr;
    auto* history = new HistoryProcess(process_);
    // The index counts from 1, so 2 picks keywords[1]. This holds only while no keyword contains a
    // comma, which would split it in the joined list. The process's own entry is stored, not the
    // word typed.
    history->quantity_ = keywords[int(index) - 1];
    return history;
}

QString HistoryProcess::generateLabel() const
{
    return process_ + QLatin1Char(' ') +
           (quantity_.isEmpty() ? QStringLiteral("Error") : quantity_);
}

void HistoryProcess::save(kelvor::Archive2& a) const
{
    History::save(a);
    a.save("Process", process_);
    a.save("Quantity", quantity_);
}

bool HistoryProcess::restore(kelvor::Archive2& a, std::uint64_t label)
{
    if (History::restore(a, label))
        return true;
    if (label == kelvor::Label("Process").encode_)
        return a.restore(process_);
    if (label == kelvor::Label("Quantity").encode_)
        return a.restore(quantity_);
    return false;
}

} // namespace kelvorxd
