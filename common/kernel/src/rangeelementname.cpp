/*
 * Selects objects whose name is in a set, ignoring case. The names come from a parsed command,
 * another element, an archive or single edits, and each change of the set is followed by a rebuild
 * of the UTF-8 lookup that the object test reads. A second set keeps names taken out by single
 * edits, which the test does not consult.
 */
#include "kernel/src/rangeelementname.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <string>
#include <unordered_set>

namespace kelvorxd {

struct RangeElementName::Private {
    QSet<QString> names_;
    QSet<QString> notNames_;
    // names_ as UTF-8, for the tests: no text conversion per object.
    std::unordered_set<std::string> lookup_;

    // Must run after every change to names_, since isIn sees only lookup_. It starts from nothing,
    // so removed names do not linger.
    void rebuild()
    {
        lookup_.clear();
        for (const QString& n : names_)
            lookup_.insert(n.toStdString());
    }
};

RangeElementName::RangeElementName(kelvor::IProgram* program)
    : RangeElement(program), p_(std::make_unique<Private>())
{
    forwardToChanged(nameAdded, nameRemoved);
}

RangeElementName::~RangeElementName() = default;

const void* RangeElementName::convertToType(TType type) const
{
    if (type == RangeElementName::type_)
        return this;
    // The result is a bare pointer, so the cast has to come first: the interface's part of the
    // object may lie at another address than this.
    if (type == IRangeElementName::type_)
        return static_cast<const IRangeElementName*>(this);
    return RangeElement::convertToType(type);
}

void RangeElementName::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    if (const auto* o = dynamic_cast<const RangeElementName*>(other))
        setNames(o->p_->names_);
}

void RangeElementName::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    // In sorted order, so that a listing does not depend on the set's hashing.
    QStringList sorted(p_->names_.begin(), p_->names_.end());
    sorted.sort();
    for (const QString& n : sorted)
        out << " name " << n;
}

// A position without an object never passes, and with no names nothing does.
bool RangeElementName::isIn(const DVect&, const kelvor::IThing* thing) const
{
    if (!thing)
        return false;
    return p_->lookup_.count(thing->getName().toLower()) != 0;
}

// Takes strings until one fails to parse, so "name Ball ball" gives the single entry "ball". The
// caller owns the element returned.
RangeElement* RangeElementName::parse(const kelvor::IParse& parse,
                                      kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("name", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    QSet<QString> set;
    QString word;
    while (parse.isString(&word, mark, true) == kelvor::IParse::rcOK)
        set.insert(word.toLower());
    auto e = std::make_unique<RangeElementName>(getIProgram());
    e->setNames(set);
    return e.release();
}

QSet<QString> RangeElementName::getNames(bool inUse) const
{
    return inUse ? p_->names_ : p_->notNames_;
}

// Stores the names as given, so they must already be in lower case: isIn lowers the object's name
// before looking it up. An equal set signals no change.
void RangeElementName::setNames(const QSet<QString>& names)
{
    if (names == p_->names_)
        return;
    p_->names_ = names;
    p_->rebuild();
    changed();
}

// Moves the name between the sets: after removeName("ball"), addName("Ball") takes "ball" out of
// notNames_ and puts it in names_.
void RangeElementName::addName(const QString& name)
{
    const QString lower = name.toLower();
    if (p_->names_.contains(lower))
        return;
    p_->notNames_.remove(lower);
    p_->names_.insert(lower);
    p_->rebuild();
    nameAdded(lower);
}

void RangeElementName::removeName(const QString& name)
{
    const QString lower = name.toLower();
    if (!p_->names_.remove(lower))
        return;
    p_->notNames_.insert(lower);
    p_->rebuild();
    nameRemoved(name);
}

const QSet<QString>& RangeElementName::names() const
{
    return p_->names_;
}

const QSet<QString>& RangeElementName::notNames() const
{
    return p_->notNames_;
}

void RangeElementName::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Names", p_->names_);
    a.save("NotNames", p_->notNames_);
}

bool RangeElementName::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElement::restore(a, label))
        return true;
    if (label == kelvor::Label("Names").encode_) {
        const bool ok = a.restore(p_->names_);
        // Rebuilt even when the read failed, so that the lookup matches whatever names_ now holds.
        p_->rebuild();
        return ok;
    }
    if (label == kelvor::Label("NotNames").encode_)
        return a.restore(p_->notNames_);
    return false;
}

} // namespace kelvorxd
