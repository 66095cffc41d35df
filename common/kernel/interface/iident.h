// IIdent: the engine's identity as the program reads it.
#pragma once

#include <QtCore/QString>

#include <cstdint>

namespace kelvor {

class IIdent {
public:
    enum CodeType {
        Release = 0,
        Alpha = 1,
        Beta = 2,
        PreRelease = 3,
        NewVersionAvailable = 4,
        Unsupported = 5
    };

    virtual QString getDefaultFileName() const = 0;
    virtual QString getVersionString() const = 0;
    // The build's settings key ("axkh7b379" in the 3D build).
    virtual QString getRegistryString() const = 0;
    virtual QString getBranch() const = 0;
    virtual CodeType getCodeType() const = 0;
    virtual uint32_t getCodeVersion() const = 0;

protected:
    ~IIdent() = default;
};

} // namespace kelvor
