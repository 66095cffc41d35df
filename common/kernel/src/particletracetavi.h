// ParticleTraceTavi: a particle trace whose position is the value of a script function (called
// without arguments); its velocity is zero.
#pragma once

#include "pluglists/include/particletrace.h"

#include "base/src/istring.h"

namespace tavi {
class Symbol;
}

namespace kelvorxd {

class ParticleTraceTavi : public ParticleTrace {
public:
    static constexpr TType type_ = 1283546075;

    explicit ParticleTraceTavi(const QString& name = QString(), tavi::Symbol* symbol = nullptr)
        : ParticleTrace(name), sym_(symbol)
    {
    }
    ParticleTraceTavi(const ParticleTraceTavi&) = delete;
    ParticleTraceTavi& operator=(const ParticleTraceTavi&) = delete;
    ~ParticleTraceTavi() override = default;

    TType getType() const override { return type_; }

    ParticleTrace* clone(const QString& name) const override
    {
        return new ParticleTraceTavi(name);
    }
    // "tavi" and a script symbol: a new trace of it; any other line: null.
    ParticleTrace* parse(Parse& parse, const QString& name) const override;
    // Reads the symbol of this trace; a word that names none raises
    // "The TAVI symbol is not defined.".
    void parseInternal(Parse& parse);
    QString generateLabel() const override;

    // The origin without a symbol; else the symbol's result as a vector (conversion errors
    // pass on).
    DVect getPosition() const override;
    DVect getVelocity() const override { return DVect(); }

    // The base labels, then "Symbol" (the symbol's name; found again by name at remap).
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;
    void remap(kelvor::Archive2& a) override;

    tavi::Symbol* symbol() const { return sym_; }

private:
    tavi::Symbol* sym_ = nullptr;
    QString restoredName_;
};

} // namespace kelvorxd
