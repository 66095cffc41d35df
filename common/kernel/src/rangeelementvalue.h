// The value range elements: they test a value of the object, not where it lies. "id-list"
// (the object's collection ID) and "component-id-list" (its own ID) are lists of numbers;
// "volume", "displacement" and "velocity" (the length of the vector) are real intervals. A
// test given only a position, without an object, passes nothing: there is no value to read.
#pragma once

#include "plugshape/include/rangeelementreal.h"
#include "plugshape/include/rangeelementuintptrlist.h"

#include <cmath>

namespace kelvorxd {

// What the value elements share over their base (a list of numbers or an interval): the type
// code Derived::type_, a property-based category, the clone and the parse, which takes the
// element's keyword and reads the rest with Derived's parseRest.
template <typename Derived, typename Base> class RangeElementValue : public Base {
public:
    explicit RangeElementValue(kelvor::IProgram* program) : Base(program) {}
    TType getType() const override { return Derived::type_; }
    IRangeElement::Category getCategory() const override
    {
        return IRangeElement::PropertyBasedCategory;
    }
    bool isGeometric() const override { return false; }
    const void* convertToType(TType type) const override
    {
        if (type == Derived::type_)
            return this;
        return Base::convertToType(type);
    }
    RangeElement* clone() const override { return new Derived(this->getIProgram()); }
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override
    {
        if (parse.isKeyword(this->getKeyword().toStdString(), nullptr, mark) !=
            kelvor::IParse::rcOK)
            return nullptr;
        auto* e = new Derived(this->getIProgram());
        try {
            e->parseRest(parse, mark);
        } catch (...) {
            e->destroy();
            throw;
        }
        return e;
    }
};

// A list element over one number of the object.
template <typename Derived>
class RangeElementValueList : public RangeElementValue<Derived, RangeElementUIntPtrList> {
public:
    using RangeElementValue<Derived, RangeElementUIntPtrList>::RangeElementValue;
    bool isModelPaneCompatible() const override { return true; }
};

// An interval element over one real of the object.
template <typename Derived>
using RangeElementValueReal = RangeElementValue<Derived, RangeElementReal>;

class RangeElementIDList : public RangeElementValueList<RangeElementIDList> {
public:
    static constexpr TType type_ = 1283546039;
    using RangeElementValueList::RangeElementValueList;
    QString getName() const override { return QStringLiteral("ID List"); }
    QString getKeyword() const override { return QStringLiteral("id-list"); }
    bool isIn(const DVect&, const kelvor::IThing* thing) const override
    {
        return thing && isInUPtr(thing->getCollectionID());
    }
};

class RangeElementCIDList : public RangeElementValueList<RangeElementCIDList> {
public:
    static constexpr TType type_ = 1579197720;
    using RangeElementValueList::RangeElementValueList;
    QString getName() const override { return QStringLiteral("Component ID List"); }
    QString getKeyword() const override { return QStringLiteral("component-id-list"); }
    bool isIn(const DVect&, const kelvor::IThing* thing) const override
    {
        return thing && isInUPtr(thing->getID());
    }
};

class RangeElementVolume : public RangeElementValueReal<RangeElementVolume> {
public:
    static constexpr TType type_ = 1284498863;
    using RangeElementValue::RangeElementValue;
    QString getName() const override { return QStringLiteral("Volume"); }
    QString getKeyword() const override { return QStringLiteral("volume"); }
    bool isIn(const DVect&, const kelvor::IThing* thing) const override
    {
        return thing && RangeElementReal::isIn(thing->getVolume());
    }
};

class RangeElementDisplacement : public RangeElementValueReal<RangeElementDisplacement> {
public:
    static constexpr TType type_ = 1614293820;
    using RangeElementValue::RangeElementValue;
    QString getName() const override { return QStringLiteral("Displacement"); }
    QString getKeyword() const override { return QStringLiteral("displacement"); }
    bool isIn(const DVect&, const kelvor::IThing* thing) const override
    {
        if (!thing)
            return false;
        const DVect d = thing->getDisplacementThing();
        return RangeElementReal::isIn(std::sqrt(dot(d, d)));
    }
};

class RangeElementVelocity : public RangeElementValueReal<RangeElementVelocity> {
public:
    static constexpr TType type_ = 1614293934;
    using RangeElementValue::RangeElementValue;
    QString getName() const override { return QStringLiteral("Velocity"); }
    QString getKeyword() const override { return QStringLiteral("velocity"); }
    bool isIn(const DVect&, const kelvor::IThing* thing) const override
    {
        if (!thing)
            return false;
        const DVect v = thing->getVelocityThing();
        return RangeElementReal::isIn(std::sqrt(dot(v, v)));
    }
};

} // namespace kelvorxd
