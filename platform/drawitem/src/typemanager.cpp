/*
 * Answers questions about a picked object by finding the entry for its type code and passing the
 * question on. TypeEntry supplies neutral defaults, so a concrete entry overrides only what its
 * kind supports, and the manager gives the same sort of neutral answer when no entry is found.
 * Entries are owned by the manager, at most one per type code. A query also builds an information
 * box, fills it from the entry and shows it.
 */
#include "drawitem/src/typemanager.h"

#include "drawitem/src/informationbox.h"

namespace kelvorxd {

TypeEntry::~TypeEntry() = default;

bool TypeEntry::supportsPosition(uint32_t) const
{
    return false;
}

bool TypeEntry::supportsQuery(uint32_t) const
{
    return false;
}

QString TypeEntry::getLabel(const PickObject&) const
{
    return {};
}

DVect TypeEntry::getPosition(const PickObject&) const
{
    return DVect(0.0);
}

const kelvor::IThing* TypeEntry::getIThing(const PickObject&) const
{
    return nullptr;
}

void TypeEntry::query(InformationBox*, const PickObject&) const {}

bool TypeEntry::canConvert(uint32_t) const
{
    return false;
}

PickObject TypeEntry::convert(const PickObject&, uint32_t) const
{
    return {};
}

QString TypeEntry::getGroup(const PickObject&, const kelvor::ISlotID&) const
{
    return {};
}

TypeManagerBase* TypeManagerBase::global_ = nullptr;

// The manager constructed last becomes the global one.
TypeManagerBase::TypeManagerBase()
{
    global_ = this;
}

TypeManagerBase::~TypeManagerBase()
{
    // If a second manager has taken over since, destroying the first leaves global_ pointing at
    // the second.
    if (global_ == this)
        global_ = nullptr;
}

void TypeManagerBase::registerEntry(TypeEntry* entry)
{
    if (!entry)
        return;
    for (auto& e : entries_) {
        // This test must come before the type test: resetting a unique_ptr to the pointer it
        // already holds would delete the entry and keep a dangling pointer.
        if (e.get() == entry)
            return;
        if (e->getType() == entry->getType()) {
            // Deletes the previous entry, so pointers to it from find are no longer valid.
            e.reset(entry);
            return;
        }
    }
    entries_.emplace_back(entry);
}

const TypeEntry* TypeManagerBase::find(uint32_t type) const
{
    for (const auto& e : entries_)
        if (e->getType() == type)
            return e.get();
    return nullptr;
}

bool TypeManagerBase::supportsPosition(uint32_t type) const
{
    const TypeEntry* e = find(type);
    return e && e->supportsPosition(type);
}

bool TypeManagerBase::supportsQuery(uint32_t type) const
{
    const TypeEntry* e = find(type);
    return e && e->supportsQuery(type);
}

DVect TypeManagerBase::getPosition(const PickObject& pick) const
{
    const TypeEntry* e = find(pick.type_);
    return e ? e->getPosition(pick) : DVect(0.0);
}

QString TypeManagerBase::getLabel(const PickObject& pick) const
{
    const TypeEntry* e = find(pick.type_);
    return e ? e->getLabel(pick) : QString();
}

// Support is checked before a box is made, so an unsupported pick creates no window. A null box
// from an override of createInformationBox also gives false.
bool TypeManagerBase::query(QWidget* parent, const PickObject& pick)
{
    if (!supportsQuery(pick.type_))
        return false;
    InformationBox* box = createInformationBox(parent);
    if (!box)
        return false;
    // The box deletes itself once closed, so it must not be touched after exec returns. It is
    // filled beforehand because exec blocks until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    fillInformationBox(box, pick);
    box->exec();
    return true;
}

InformationBox* TypeManagerBase::createInformationBox(QWidget* parent)
{
    return new InformationBox(parent);
}

void TypeManagerBase::fillInformationBox(InformationBox* box, const PickObject& pick)
{
    if (!box)
        return;
    // Clearing first keeps lines of an earlier pick out of a box that is filled again.
    box->clear();
    box->setPickObject(pick);
    box->setTitle(getLabel(pick));
    if (const TypeEntry* e = find(pick.type_))
        e->query(box, pick);
    // Runs even when no entry matched, so the box is completed with just its pick and title.
    box->finish();
}

const kelvor::IThing* TypeManagerBase::getIThing(const PickObject& pick) const
{
    const TypeEntry* e = find(pick.type_);
    return e ? e->getIThing(pick) : nullptr;
}

bool TypeManagerBase::canConvert(uint32_t from, uint32_t to) const
{
    const TypeEntry* e = find(from);
    return e && e->canConvert(to);
}

PickObject TypeManagerBase::convert(const PickObject& pick, uint32_t type) const
{
    const TypeEntry* e = find(pick.type_);
    // canConvert is asked first, so an entry's convert is called from here only for a target type
    // it accepts; otherwise the result is an empty pick.
    return e && e->canConvert(type) ? e->convert(pick, type) : PickObject();
}

QString TypeManagerBase::getGroup(const PickObject& pick, const kelvor::ISlotID& slot) const
{
    const TypeEntry* e = find(pick.type_);
    return e ? e->getGroup(pick, slot) : QString();
}

} // namespace kelvorxd
