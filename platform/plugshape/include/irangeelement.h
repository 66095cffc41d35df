// IRangeElement: one element of a range, the test that a model object passes, as the program
// reads and sets it. The qualifiers: "not" inverts the element's test, "extent" tests the
// object's whole axis-aligned box instead of its position, "by" (a type keyword) and "by-all"
// are kept and saved for the commands that use them. Every change of an element also emits
// `changed`.
#pragma once

#include "shared/src/signal.h"
#include "utility/interface/ithing.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvorxd {

class IRangeElement : public shared::Connector {
public:
    static constexpr TType type_ = 1283546011;

    enum Category { GeometricCategory = 0, PropertyBasedCategory = 1 };

    shared::Signal<bool> notChanged;
    shared::Signal<bool> byAllChanged;
    shared::Signal<bool> extentChanged;
    shared::Signal<const QString&> byChanged;
    shared::Signal<> changed;

    virtual TType getType() const = 0;
    virtual QString getName() const = 0;
    virtual Category getCategory() const = 0;
    // Takes the data of an element of the same class.
    virtual void copy(const IRangeElement* other) = 0;
    virtual bool isNot() const = 0;
    virtual void setNot(bool on) = 0;
    virtual bool isBy() const = 0;
    // An empty text clears the setting.
    virtual void setBy(const QString& by) = 0;
    virtual QString getByString() const = 0;
    virtual TType getByTType() const = 0;
    virtual bool getIsTavi() const = 0;
    // Whether isIn may run on several threads at once.
    virtual bool isThreadSafe() const = 0;
    virtual bool isExtent() const = 0;
    virtual void setExtent(bool on) = 0;
    virtual bool isValid() const = 0;
    virtual bool isGeometric() const = 0;
    virtual QStringList getAllByKeywords() const = 0;
    // Frees an element made by parse or clone.
    virtual void destroy() = 0;
    virtual bool isModelPaneCompatible() const { return false; }
    virtual void setDefaultsForModelPane() {}

protected:
    virtual ~IRangeElement() = default;
};

} // namespace kelvorxd
