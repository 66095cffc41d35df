/*
 * Keeps the registered strength elements in one list and passes each stage of a factor-of-safety
 * search on to the active ones. The stage functions work on a copy of the list taken through
 * getAllRegistered, so they share one rule for activity and order. Lookup by name guards
 * registration, which keeps names unique without regard to case.
 */
#include "module/src/fosregistry.h"

#include <algorithm>

namespace kelvorxd {

namespace {

std::vector<FactorOfSafetyModelElement*>& registry()
{
    // Made on first use, so registering from another file's static initializer works whatever the
    // order of initialization.
    static std::vector<FactorOfSafetyModelElement*> elements;
    return elements;
}

} // namespace

bool FactorOfSafetyModelElement::exclude(const QString& property)
{
    if (!properties().contains(property, Qt::CaseInsensitive))
        return false;
    // Stored in lower case and only once, which lets include remove it with one exact comparison
    // against the lower-case name.
    if (!excluded_.contains(property, Qt::CaseInsensitive))
        excluded_ << property.toLower();
    return true;
}

bool FactorOfSafetyModelElement::include(const QString& property)
{
    if (!properties().contains(property, Qt::CaseInsensitive))
        return false;
    excluded_.removeAll(property.toLower());
    return true;
}

FactorOfSafetyModelElement*
FactorOfSafetyModelElement::registerElement(FactorOfSafetyModelElement* element)
{
    if (!element)
        return nullptr;
    // A null return here means the element has already been destroyed, so the caller must not use
    // its pointer again.
    if (findRegistered(element->name())) {
        element->destroy();
        return nullptr;
    }
    registry().push_back(element);
    return element;
}

void FactorOfSafetyModelElement::unregisterElement(FactorOfSafetyModelElement* element)
{
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), element), r.end());
}

void FactorOfSafetyModelElement::destroyAllRegistered()
{
    std::vector<FactorOfSafetyModelElement*> gone;
    // The registry is emptied before the first destroy, so code run from a destroy finds no
    // element that is about to go or already gone.
    gone.swap(registry());
    for (FactorOfSafetyModelElement* e : gone)
        e->destroy();
}

void FactorOfSafetyModelElement::clearAllRegistered()
{
    // Forgets the elements without calling destroy; pointers held elsewhere stay valid.
    registry().clear();
}

void FactorOfSafetyModelElement::includeAllRegistered()
{
    // Inactive elements are included too, unlike in the search stages below.
    for (FactorOfSafetyModelElement* e : registry())
        e->excluded_.clear();
}

std::vector<FactorOfSafetyModelElement*>
FactorOfSafetyModelElement::getAllRegistered(bool activeOnly)
{
    // The result is a separate vector, so registering or unregistering while a caller walks it
    // does not upset the loop. It holds plain pointers, though, so no element in it may be
    // destroyed before the walk ends.
    std::vector<FactorOfSafetyModelElement*> result;
    for (FactorOfSafetyModelElement* e : registry()) {
        if (!activeOnly || e->active())
            result.push_back(e);
    }
    return result;
}

FactorOfSafetyModelElement* FactorOfSafetyModelElement::findRegistered(const QString& name)
{
    for (FactorOfSafetyModelElement* e : registry()) {
        if (e->name().compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return nullptr;
}

void FactorOfSafetyModelElement::initializeAllActive()
{
    for (FactorOfSafetyModelElement* e : getAllRegistered(true))
        e->initialize();
}

void FactorOfSafetyModelElement::scaleAllActive(double factor, bool first)
{
    for (FactorOfSafetyModelElement* e : getAllRegistered(true))
        e->scale(factor, first);
}

void FactorOfSafetyModelElement::perturbAllActive(double amount)
{
    for (FactorOfSafetyModelElement* e : getAllRegistered(true))
        e->perturb(amount);
}

void FactorOfSafetyModelElement::outputAllActive(Terminal& term)
{
    for (FactorOfSafetyModelElement* e : getAllRegistered(true))
        e->output(term);
}

std::vector<std::pair<QString, FactorOfSafetyModelElement::Velocities>>
FactorOfSafetyModelElement::getAllVelocities()
{
    std::vector<std::pair<QString, Velocities>> result;
    for (FactorOfSafetyModelElement* e : getAllRegistered(true))
        result.emplace_back(e->name(), e->velocities());
    return result;
}

} // namespace kelvorxd
