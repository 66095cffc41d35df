// IParameter: one scripting value as model objects hand it out (their extra values) and as the
// program reads it. Every getter converts; a value that does not convert, or lies outside the
// given bounds, raises the runtime's conversion error. The safeTo* forms never raise.
#pragma once

#include "base/src/istring.h"
#include "base/src/symtensor.h"
#include "base/src/vect.h"

#include <QtCore/QVariant>

#include <cstdint>

namespace tavi {

// A value from outside the runtime (a property editor, a settings store) to pull a number or a
// text from.
using ParameterValue = QVariant;

class IParameter {
public:
    virtual ~IParameter() = default;
    // The name of the value's type ("integer", "float", ...).
    virtual IString getName() const = 0;
    virtual bool getIsBool() const = 0;
    virtual bool getIsInt() const = 0;
    virtual bool getIsDouble() const = 0;
    // An integer or a double.
    virtual bool getIsNumber() const = 0;
    virtual bool getIsString() const = 0;
    virtual bool getIsVect2() const = 0;
    virtual bool getIsVect3() const = 0;
    virtual bool getIsTensor() const = 0;
    // A pointer to a model object (null included).
    virtual bool getIsPoint() const = 0;
    virtual bool getIsList() const = 0;
    virtual bool getIsMap() const = 0;
    virtual bool getBool() const = 0;
    virtual std::int64_t getInt(std::int64_t min, std::int64_t max) const = 0;
    virtual double getDouble(double min, double max) const = 0;
    virtual IString getString() const = 0;
    virtual DVect2 getVect2() const = 0;
    virtual DVect3 getVect3() const = 0;
    virtual SymTensor getTensor() const = 0;
    // Booleans, integers, doubles, texts, vectors, lists (QVariantList) and maps with text keys
    // (QVariantMap); any other value as its text.
    virtual QVariant getQVariant() const = 0;
    // The elements of a list (each as getQVariant); raises for any other value.
    virtual QVariantList getList() const = 0;
    // The entries of a map, keyed by the keys' texts; raises for any other value.
    virtual QVariantMap getMap() const = 0;
    // The value as a number clamped to [min, max]; 0 (clamped) when it is not a number.
    virtual double safeToDouble(double min, double max) const = 0;
    // The value as a vector; a number gives every component that number, anything else 0.
    virtual DVect2 safeToVect2() const = 0;
    virtual DVect3 safeToVect3() const = 0;
    virtual SymTensor safeToTensor() const = 0;
    // "text (type name)", for listings.
    virtual IString list() const = 0;
    // Becomes a copy of other.
    virtual void copy(const IParameter& other) = 0;
    // Becomes the value that text reads as: a boolean ("true", "false"), an integer, a double,
    // a vector "(x,y)" or "(x,y,z)", else the text itself.
    virtual void fromString(const IString& text) = 0;
    // Becomes the double that value holds; raises when it holds no number.
    virtual void pullDouble(const ParameterValue& value) = 0;
    // Becomes the text of value.
    virtual void pullString(const ParameterValue& value) = 0;
};

} // namespace tavi
