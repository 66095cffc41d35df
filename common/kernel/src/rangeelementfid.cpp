/*
 * Decides whether a contact, or a piece or body through its contacts, has a wanted FID. Both
 * elements run the same helpers: fidThing finds out what the object is, fidBody walks the pieces,
 * fidPiece walks the contacts and fidContact hands the number to the caller's test. The first hit
 * ends the walk, and an object that is null or none of the three fails. The lambdas wrap the
 * isInUPtr of each element's base, which is where interval and list differ.
 */
#include "kernel/src/rangeelementfid.h"

#include <memory>

namespace kelvorxd {

namespace {

template <typename Test> bool fidContact(const IContact* contact, Test& test)
{
    return contact && test(uint64_t(contact->getFID()));
}

template <typename Test> bool fidPiece(const IPiece* piece, Test& test)
{
    if (!piece)
        return false;
    kelvor::FArray<const IContact*, 32> contacts;
    piece->getContactList(0, nullptr, &contacts);
    // An empty list falls through the loop, so a piece without contacts fails.
    for (const IContact* c : contacts) {
        if (fidContact(c, test))
            return true;
    }
    return false;
}

template <typename Test> bool fidBody(const IBody* body, Test& test)
{
    if (!body)
        return false;
    for (const IPiece* p = body->getFirstPiece(); p; p = body->getNextPiece(p)) {
        if (fidPiece(p, test))
            return true;
    }
    return false;
}

template <typename Test> bool fidThing(const kelvor::IThing* thing, Test& test)
{
    if (!thing)
        return false;
    // convertToType returns a void pointer, so each cast must name exactly the interface whose
    // type_ was asked for; another type would read the object at a wrong address.
    if (const auto* c = static_cast<const IContact*>(thing->convertToType(IContact::type_)))
        return fidContact(c, test);
    if (const auto* p = static_cast<const IPiece*>(thing->convertToType(IPiece::type_)))
        return fidPiece(p, test);
    if (const auto* b = static_cast<const IBody*>(thing->convertToType(IBody::type_)))
        return fidBody(b, test);
    return false;
}

} // namespace

const void* RangeElementFID::convertToType(TType type) const
{
    if (type == RangeElementFID::type_)
        return this;
    return RangeElementUIntPtr::convertToType(type);
}

bool RangeElementFID::isIn(const DVect&, const kelvor::IThing* thing) const
{
    // Named rather than passed in place, because the helpers take the test by non-const reference,
    // which a temporary cannot bind to.
    auto test = [this](uint64_t v) { return isInUPtr(v); };
    return fidThing(thing, test);
}

bool RangeElementFID::isIn(const IContact* contact) const
{
    auto test = [this](uint64_t v) { return isInUPtr(v); };
    return fidContact(contact, test);
}

bool RangeElementFID::isIn(const IPiece* piece) const
{
    auto test = [this](uint64_t v) { return isInUPtr(v); };
    return fidPiece(piece, test);
}

bool RangeElementFID::isIn(const IBody* body) const
{
    auto test = [this](uint64_t v) { return isInUPtr(v); };
    return fidBody(body, test);
}

RangeElement* RangeElementFID::parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("fid", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    // Owned here while parseRest runs, so an exception from it does not leak the element; release
    // then passes ownership to the caller.
    auto e = std::make_unique<RangeElementFID>(getIProgram());
    e->parseRest(parse, mark);
    return e.release();
}

const void* RangeElementFIDList::convertToType(TType type) const
{
    if (type == RangeElementFIDList::type_)
        return this;
    return RangeElementUIntPtrList::convertToType(type);
}

bool RangeElementFIDList::isIn(const DVect&, const kelvor::IThing* thing) const
{
    auto test = [this](uint64_t v) { return isInUPtr(v); };
    return fidThing(thing, test);
}

bool RangeElementFIDList::isIn(const IContact* contact) const
{
    auto test = [this](uint64_t v) { return isInUPtr(v); };
    return fidContact(contact, test);
}

bool RangeElementFIDList::isIn(const IPiece* piece) const
{
    auto test = [this](uint64_t v) { return isInUPtr(v); };
    return fidPiece(piece, test);
}

bool RangeElementFIDList::isIn(const IBody* body) const
{
    auto test = [this](uint64_t v) { return isInUPtr(v); };
    return fidBody(body, test);
}

RangeElement* RangeElementFIDList::parse(const kelvor::IParse& parse,
                                         kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("fidlist", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    auto e = std::make_unique<RangeElementFIDList>(getIProgram());
    e->parseRest(parse, mark);
    return e.release();
}

} // namespace kelvorxd
