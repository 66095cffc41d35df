// FactorOfSafetyModelElement: a kind of model element whose strength the factor-of-safety
// search scales, and the registry of those kinds. Modules register one object per kind (the
// registry owns it and ends it through destroy); the search works on the active ones. Names
// are compared without regard to case; a second registration of a name is refused (the new
// object is destroyed). An element can leave properties out of the scaling (exclude) and take
// them back (include).
#pragma once

#ifndef KELVOR_DIM
#error "fosregistry.h is compiled per dimension"
#endif

#include "base/src/vect.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace kelvorxd {

class Terminal;

class FactorOfSafetyModelElement {
public:
    using Velocities = std::vector<std::pair<uint64_t, DVect>>;

    explicit FactorOfSafetyModelElement(const QString& name) : name_(name) {}
    const QString& name() const { return name_; }
    bool active() const { return active_; }
    void setActive(bool on) { active_ = on; }

    // Before a search: remember the unscaled strengths.
    virtual void initialize() {}
    // Strengths divided by factor (from the remembered ones); first: the first trial.
    virtual void scale(double factor, bool first) = 0;
    virtual void perturb(double) {}
    virtual void output(Terminal&) const {}
    virtual Velocities velocities() const { return Velocities(); }
    // The strength properties the element scales.
    virtual QStringList properties() const { return QStringList(); }
    // False when the element has no such property.
    bool exclude(const QString& property);
    bool include(const QString& property);
    const QStringList& excluded() const { return excluded_; }
    virtual void destroy() { delete this; }

    // The registry. registerElement returns the element, or null when the name was taken.
    static FactorOfSafetyModelElement* registerElement(FactorOfSafetyModelElement* element);
    // Takes the element out without ending it.
    static void unregisterElement(FactorOfSafetyModelElement* element);
    static void destroyAllRegistered();
    static void clearAllRegistered();
    // Every registered element's selection back to all its properties.
    static void includeAllRegistered();
    static std::vector<FactorOfSafetyModelElement*> getAllRegistered(bool activeOnly);
    static FactorOfSafetyModelElement* findRegistered(const QString& name);
    static void initializeAllActive();
    static void scaleAllActive(double factor, bool first);
    static void perturbAllActive(double amount);
    static void outputAllActive(Terminal& term);
    // (element name, (id, velocity) pairs) of every active element, in registration order.
    static std::vector<std::pair<QString, Velocities>> getAllVelocities();

protected:
    virtual ~FactorOfSafetyModelElement() = default;

private:
    QString name_;
    bool active_ = true;
    QStringList excluded_;
};

} // namespace kelvorxd
