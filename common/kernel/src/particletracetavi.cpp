// The script trace kind.
#include "kernel/src/particletracetavi.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"
#include "tavi/lang/helpers.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/parameter.h"
#include "tavi/src/symbol.h"
#include "shared/src/archivetraits.h"

#include <vector>

namespace kelvorxd {

ParticleTrace* ParticleTraceTavi::parse(Parse& parse, const QString& name) const
{
    // Both failure exits give null, which tells the caller that the line is not for this kind of
    // trace.
    if (parse.isKeyword("tavi") != kelvor::IParse::rcOK)
        return nullptr;
    tavi::Symbol* symbol = nullptr;
    if (tavi::isSymbol(parse, &symbol) != kelvor::IParse::rcOK) {
        // The "tavi" word has already been taken here, so the step back leaves the line for
        // another reader as it was found.
        parse.decrement();
        return nullptr;
    }
    return new ParticleTraceTavi(name, symbol);
}

void ParticleTraceTavi::parseInternal(Parse& parse)
{
    // Reading into a local first means that a throw leaves the trace with the symbol it had.
    tavi::Symbol* symbol = nullptr;
    if (tavi::isSymbol(parse, &symbol) != kelvor::IParse::rcOK)
        throw Exception("The TAVI symbol is not defined.");
    sym_ = symbol;
}

QString ParticleTraceTavi::generateLabel() const
{
    QString label;
    if (sym_)
        label = toQString(sym_->name());
    return label + QStringLiteral(" (TAVI)");
}

DVect ParticleTraceTavi::getPosition() const
{
    if (!sym_)
        return DVect();
    // The call has no return value of its own: the symbol writes into this parameter, which starts
    // as integer 0, and the conversion below is picked at compile time by dimension.
    tavi::Parameter result(int64_t(0));
    sym_->execute(std::vector<tavi::Parameter>(), &result);
#if KELVOR_DIM == 2
    return result.toVect2();
#else
    return result.toVect3();
#endif
}

void ParticleTraceTavi::save(kelvor::Archive2& a) const
{
    ParticleTrace::save(a);
    // A pointer would mean nothing in another session, so the name is stored; an empty name stands
    // for no symbol.
    a.save("Symbol", sym_ ? toQString(sym_->name()) : QString());
}

bool ParticleTraceTavi::restore(kelvor::Archive2& a, std::uint64_t label)
{
    if (ParticleTrace::restore(a, label))
        return true;
    // Only the name is read here. The pointer is set later in remap.
    if (label == kelvor::Label("Symbol").encode_)
        return a.restore(restoredName_);
    return false;
}

void ParticleTraceTavi::remap(kelvor::Archive2& a)
{
    ParticleTrace::remap(a);
    // Cleared before the lookup, so a trace saved without a symbol, or one whose name is not
    // found, ends with none instead of an old one.
    sym_ = nullptr;
    if (restoredName_.isEmpty())
        return;
    if (tavi::Main* main = tavi::Main::global_; main && main->globalRuntime())
        sym_ = main->globalRuntime()->findSymbol(IString(restoredName_));
    if (!sym_ && a.remapWarning())
        a.warning(std::string("Failed pointer index lookup!"));
    restoredName_.clear();
}

} // namespace kelvorxd
