// The type registry.
#include "module/src/typeregistry.h"

namespace kelvorxd {

// Keeps the types in a vector that both lookups search from front to back. registerType runs both
// before it appends, so identifiers and keywords stay unique and the first match is the only one.
TypeRegistry* TypeRegistry::global_ = nullptr;

TypeRegistry::TypeRegistry()
{
    global_ = this;
}

TypeRegistry::~TypeRegistry()
{
    // A registry built later has taken global_ over, and destroying the older one must leave that
    // pointer alone.
    if (global_ == this)
        global_ = nullptr;
}

bool TypeRegistry::registerType(uint32_t id, const QString& display, const QString& keyword,
                                bool hidden)
{
    if (find(id) || findKeyword(keyword))
        return false;
    // May move the elements: pointers got earlier from find or findKeyword end here.
    types_.push_back({id, display, keyword, hidden});
    return true;
}

QStringList TypeRegistry::getAllTypeKeywords() const
{
    QStringList out;
    for (const Type& t : types_)
        if (!t.hidden)
            out.append(t.keyword);
    return out;
}

const TypeRegistry::Type* TypeRegistry::find(uint32_t id) const
{
    for (const Type& t : types_)
        if (t.id == id)
            return &t;
    return nullptr;
}

const TypeRegistry::Type* TypeRegistry::findKeyword(const QString& keyword) const
{
    for (const Type& t : types_)
        if (t.keyword.compare(keyword, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace kelvorxd
