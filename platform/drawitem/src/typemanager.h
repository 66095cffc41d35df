// The type manager: turns a pick (an engine object id with the type code of its kind) into a
// position, a short label, a query window or the engine's object, by dispatching on the type
// code to the registered type entries. The program's manager derives from TypeManagerBase;
// the constructor makes it global_, the destructor resets it. A type no entry takes answers
// neutrally: false, the zero vector, an empty label, a null thing, an empty pick.
#pragma once

#include "viewframe/src/pickobject.h"

#include "base/src/vect.h"
#include "utility/interface/igroupid.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace kelvor {
class IThing;
}

namespace kelvorxd {

class InformationBox;

// What the manager knows of one kind of object. The defaults: no position, no query, an empty
// label, the zero position, no thing, no conversion (an empty pick) and no group.
class TypeEntry {
public:
    TypeEntry() = default;
    TypeEntry(const TypeEntry&) = delete;
    TypeEntry& operator=(const TypeEntry&) = delete;
    virtual ~TypeEntry();
    // The type code the entry answers for.
    virtual uint32_t getType() const = 0;
    virtual bool supportsPosition(uint32_t type) const;
    virtual bool supportsQuery(uint32_t type) const;
    virtual QString getLabel(const PickObject& pick) const;
    virtual DVect getPosition(const PickObject& pick) const;
    virtual const kelvor::IThing* getIThing(const PickObject& pick) const;
    // Adds the object's lines to box.
    virtual void query(InformationBox* box, const PickObject& pick) const;
    // Whether a pick of this type can stand for an object of type.
    virtual bool canConvert(uint32_t type) const;
    virtual PickObject convert(const PickObject& pick, uint32_t type) const;
    virtual QString getGroup(const PickObject& pick, const kelvor::ISlotID& slot) const;
};

class TypeManagerBase {
public:
    TypeManagerBase();
    virtual ~TypeManagerBase();
    TypeManagerBase(const TypeManagerBase&) = delete;
    TypeManagerBase& operator=(const TypeManagerBase&) = delete;

    static TypeManagerBase* global_;

    // Takes ownership; an entry of a type already held replaces that one.
    void registerEntry(TypeEntry* entry);
    // The entry of type; null when none.
    const TypeEntry* find(uint32_t type) const;

    virtual bool supportsPosition(uint32_t type) const;
    virtual bool supportsQuery(uint32_t type) const;
    virtual DVect getPosition(const PickObject& pick) const;
    virtual QString getLabel(const PickObject& pick) const;
    // A query window under parent filled with the pick's lines, run modally; false (and no
    // window) when the pick's type has no query.
    virtual bool query(QWidget* parent, const PickObject& pick);
    virtual InformationBox* createInformationBox(QWidget* parent);
    // Empties box and fills it with the pick: its label as title, the pick set, the lines of
    // the pick's entry.
    virtual void fillInformationBox(InformationBox* box, const PickObject& pick);
    virtual const kelvor::IThing* getIThing(const PickObject& pick) const;
    // Whether the entry of type `from` converts its picks to type `to`.
    virtual bool canConvert(uint32_t from, uint32_t to) const;
    virtual PickObject convert(const PickObject& pick, uint32_t type) const;
    virtual QString getGroup(const PickObject& pick, const kelvor::ISlotID& slot) const;

private:
    std::vector<std::unique_ptr<TypeEntry>> entries_;
};

} // namespace kelvorxd
