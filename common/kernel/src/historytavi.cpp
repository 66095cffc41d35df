// The script and global-model history kinds.
#include "kernel/src/historytavi.h"

#include "base/src/baseexception.h"
#include "module/src/globals.h"
#include "module/src/parse.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/parameter.h"
#include "tavi/src/symbol.h"
#include "shared/src/archivetraits.h"

namespace kelvorxd {

namespace {

tavi::Symbol* historyTaviFindSymbol(const QString& name)
{
    tavi::Main* main = tavi::Main::global_;
    if (name.isEmpty() || !main || !main->globalRuntime())
        return nullptr;
    return main->globalRuntime()->findSymbol(IString(name));
}

} // namespace

HistoryTavi::HistoryTavi(const QString& name) : History(name)
{
    callback_.global_ = true;
}

double HistoryTavi::getCurrentValue() const
{
    tavi::Parameter result(int64_t(0));
    callback_.execute(&result);
    if (result.type() == tavi::ParameterType::Double)
        return result.toDouble();
    try {
        return result.convertToDouble();
    } catch (const Exception&) {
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
    auto* history = new HistoryTavi();
    history->callback_ = callback;
    history->callback_.global_ = true;
    return history;
}

QString HistoryTavi::generateLabel() const
{
    QString label;
    if (callback_.sym_)
        label = toQString(callback_.symbolName());
    return label + QStringLiteral(" (TAVI)");
}

void HistoryTavi::save(kelvor::Archive2& a) const
{
    History::save(a);
    a.save("Callback", callback_.sym_ ? toQString(callback_.symbolName()) : QString());
    a.save("Interval", callback_.interval_);
}

bool HistoryTavi::restore(kelvor::Archive2& a, std::uint64_t label)
{
    if (History::restore(a, label))
        return true;
    using kelvor::Label;
    if (label == Label("Callback").encode_)
        return a.restore(restoredName_);
    if (label == Label("Interval").encode_)
        return a.restore(callback_.interval_);
    return false;
}

void HistoryTavi::remap(kelvor::Archive2& a)
{
    History::remap(a);
    if (restoredName_.isEmpty())
        return;
    callback_.sym_ = historyTaviFindSymbol(restoredName_);
    if (!callback_.sym_ && a.remapWarning())
        a.warning(std::string("Failed pointer index lookup!"));
    restoredName_.clear();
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

} // namespace kelvorxd
