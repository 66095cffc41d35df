// The engine's identity.
#include "module/src/ident.h"

namespace kelvorxd {

// Publishes the most recently constructed identity and derives file name and version text from its
// fields.
Ident* Ident::global_ = nullptr;

Ident::Ident()
{
    global_ = this;
}

Ident::~Ident()
{
    // An identity constructed later keeps its place when an earlier one goes.
    if (global_ == this)
        global_ = nullptr;
}

QString Ident::getDefaultFileName() const
{
    return name_ + QStringLiteral(".sav");
}

QString Ident::getVersionString() const
{
    // Padding the remainder to two digits makes 905 "9.05", not "9.5".
    return QStringLiteral("%1.%2.%3")
        .arg(codeVersion_ / 100)
        .arg(codeVersion_ % 100, 2, 10, QLatin1Char('0'))
        .arg(updateVersion_);
}

QString Ident::getRegistryString() const
{
    return QStringLiteral(KELVOR_ENGINE_KEY);
}

} // namespace kelvorxd
