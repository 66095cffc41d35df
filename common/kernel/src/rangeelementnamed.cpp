/*
 * Lets a range refer to another range by name and hands each test on to it. The name is the
 * lasting state; the pointer to the range is a cache that look() fills on first need and forget()
 * empties when the name changes. Copying goes through setFilterName(), while parse() stores the
 * range it has already found. The two concrete classes differ mainly in their keyword and in the
 * list they search, and each connects itself to that list's signals when it is built.
 */
#include "kernel/src/rangeelementnamed.h"

#include "kernel/src/rangelistproject.h"

#include "plugshape/include/rangelist.h"

#include "shared/src/archive.h"

#include <memory>
#include <mutex>

namespace kelvorxd {

RangeElementNamedBase::RangeElementNamedBase(kelvor::IProgram* program) : RangeElement(program)
{
    forwardToChanged(nameChanged);
}

// Called from the constructors of the concrete classes and not from the base's, because
// getRangeList() is pure virtual there and can't be called while the base is being built.
void RangeElementNamedBase::followList()
{
    if (RangeList* list = getRangeList()) {
        list->getAddedSignal().connect(this, &RangeElementNamedBase::onNamedFilterAdded);
        list->getRemovedSignal().connect(this, &RangeElementNamedBase::onNamedFilterRemoved);
    }
}

const void* RangeElementNamedBase::convertToType(TType type) const
{
    if (type == RangeElementNamedBase::type_)
        return this;
    // The cast moves the pointer to the interface part of the object; a plain "this" would give
    // the caller the wrong address once it has become a void pointer.
    if (type == IRangeElementNamed::type_)
        return static_cast<const IRangeElementNamed*>(this);
    return RangeElement::convertToType(type);
}

void RangeElementNamedBase::look() const
{
    if (looked_.load(std::memory_order_acquire))
        return;
    std::lock_guard<SpinLock> guard(lock_);
    // Another thread may have finished the search while this one waited for the lock.
    if (looked_.load(std::memory_order_relaxed))
        return;
    const RangeList* list = getRangeList();
    filter_ = list ? list->findRangeWithName(name_) : nullptr;
    // Set last, so that a thread that sees the flag also sees filter_. A search that found nothing
    // counts as an answer too and isn't repeated.
    looked_.store(true, std::memory_order_release);
}

void RangeElementNamedBase::forget() const
{
    filter_ = nullptr;
    looked_.store(false, std::memory_order_release);
}

const Range* RangeElementNamedBase::getFilter() const
{
    look();
    return filter_;
}

bool RangeElementNamedBase::getIsTavi() const
{
    const Range* r = getFilter();
    return r ? r->getIsTavi() : false;
}

bool RangeElementNamedBase::isThreadSafe() const
{
    const Range* r = getFilter();
    return r ? r->isThreadSafe() : true;
}

bool RangeElementNamedBase::isValid() const
{
    // Asks only whether the list has ranges in it, not whether one of them bears this name.
    const RangeList* list = getRangeList();
    return list && list->getSize() > 0;
}

void RangeElementNamedBase::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    if (const auto* o = dynamic_cast<const RangeElementNamedBase*>(other))
        setFilterName(o->name_);
}

void RangeElementNamedBase::setFilterName(const QString& name)
{
    if (name == name_)
        return;
    // The name goes in before the cache is emptied and the signal comes last, so a listener that
    // asks for the range gets the one for the new name.
    name_ = name;
    forget();
    nameChanged(name_);
}

bool RangeElementNamedBase::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    look();
    return filter_ ? filter_->isIn(pos, thing) : true;
}

RangeElement* RangeElementNamedBase::parse(const kelvor::IParse& parse,
                                           kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword(getKeyword().toStdString(), nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    parse.addHelp(getName());
    const QString name = parse.toString(mark);
    const RangeList* list = getRangeList();
    const Range* found = list ? list->findRangeWithName(name) : nullptr;
    if (!found) {
        // Steps back over the name, so that the mark points at it when the phrase is refused.
        parse.decrement(mark);
        return nullptr;
    }
    std::unique_ptr<RangeElementNamedBase> e(static_cast<RangeElementNamedBase*>(clone()));
    // The search is already done, so name, range and flag are stored together and the first test
    // needn't search again.
    e->name_ = name;
    e->filter_ = found;
    e->looked_.store(true, std::memory_order_release);
    return e.release();
}

bool RangeElementNamedBase::recursionCheck(const QString& name) const
{
    const Range* r = getFilter();
    if (!r)
        return false;
    // Ignores letter case, unlike onNamedFilterAdded(): asking about "Rock" also stops at an
    // element that refers to "rock".
    if (name.compare(name_, Qt::CaseInsensitive) == 0)
        return true;
    return r->recursionCheck(name);
}

void RangeElementNamedBase::onNamedFilterAdded(const kelvor::IThing* thing,
                                               const kelvor::IContainer*)
{
    // Without a thing there is no single range to compare, so the next test searches the list
    // afresh.
    if (!thing) {
        forget();
        return;
    }
    if (filter_)
        return;
    const auto* r = static_cast<const Range*>(thing->convertToType(Range::type_));
    // An unnamed range is never taken here, not even by an element whose own name is empty.
    if (r && !r->getRangeName().isEmpty() && r->getRangeName() == name_) {
        filter_ = r;
        looked_.store(true, std::memory_order_release);
    }
}

void RangeElementNamedBase::onNamedFilterRemoved(const kelvor::IThing* thing,
                                                 const kelvor::IContainer*)
{
    if (!thing) {
        forget();
        return;
    }
    // filter_ is tested as well, so that a null conversion doesn't count as a match for an empty
    // pointer. looked_ stays as it is, so a finished look-up isn't repeated after the removal.
    if (thing->convertToType(Range::type_) == filter_ && filter_)
        filter_ = nullptr;
}

void RangeElementNamedBase::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    out << name_;
}

QStringList RangeElementNamedBase::getCommandSwitches() const
{
    // Keeps the last word only: "-nfilter named-range" gives "named-range".
    const QString keyword = getKeyword().section(QLatin1Char(' '), -1);
    const QString name =
        name_.contains(QLatin1Char(' ')) ? QStringLiteral("\"%1\"").arg(name_) : name_;
    // Both values go in with one call, so a name that itself contains "%1" is left as it is.
    QStringList list{QStringLiteral("%1 %2").arg(keyword, name)};
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementNamedBase::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Name", name_);
}

bool RangeElementNamedBase::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElement::restore(a, label))
        return true;
    if (label == kelvor::Label("Name").encode_)
        return a.restore(name_);
    forget();
    return false;
}

RangeElementNamed::RangeElementNamed(kelvor::IProgram* program) : RangeElementNamedBase(program)
{
    followList();
}

const void* RangeElementNamed::convertToType(TType type) const
{
    if (type == RangeElementNamed::type_)
        return this;
    return RangeElementNamedBase::convertToType(type);
}

RangeList* RangeElementNamed::getRangeList() const
{
    return RangeListNamed::global_;
}

RangeElementNamedProject::RangeElementNamedProject(kelvor::IProgram* program)
    : RangeElementNamedBase(program)
{
    followList();
}

const void* RangeElementNamedProject::convertToType(TType type) const
{
    if (type == RangeElementNamedProject::type_)
        return this;
    return RangeElementNamedBase::convertToType(type);
}

RangeList* RangeElementNamedProject::getRangeList() const
{
    return RangeListProject::global_;
}

bool RangeElementNamedProject::validForList(const TType& type) const
{
    return type == RangeListProject::type_;
}

} // namespace kelvorxd
