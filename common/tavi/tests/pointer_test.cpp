// Values that point to model objects: the delete notice that makes a pointer to a dead
// object read as null, reassignment, toPointer<T> and its errors; and the symbols' object
// view in the symbol container.
#include "thing_testutil.h"

#include "tavi/src/globalruntime.h"
#include "tavi/sym/symbolthing.h"
#include "tavi/src/parameter.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <memory>

using tavi::Parameter;
using taviTest::Item;
using taviTest::Other;

namespace {

using kelvor::test::errorOf;

// The pointer value is itself the link in the object's chain of notices, so its address tells
// which value a link belongs to.
const kelvor::DeleteNotice* noticeOf(const Parameter& p)
{
    return &p.asPointer();
}

int notices(const kelvor::Thing& t)
{
    int n = 0;
    for (const kelvor::DeleteNotice* d = t.firstDeleteNotice(); d; d = d->nextDeleteNotice())
        ++n;
    return n;
}

} // namespace

TEST(Pointer, ReadsAsNullOnceTheObjectDies)
{
    // Held by a unique_ptr so that the test can choose the moment of death while the values live
    // on.
    auto item = std::make_unique<Item>();
    item->id(3);
    Parameter p(item.get());
    ASSERT_EQ(p.type(), tavi::ParameterType::Pointer);
    EXPECT_TRUE(p.asPointer().tracking());
    EXPECT_EQ(p.list(), "Item 3 (pointer)");
    Parameter copy(p);
    tavi::List l(1);
    l.getForSet(0) = p;
    // One each for p, copy and the list element: every value links its own notice and none is
    // shared.
    EXPECT_EQ(notices(*item), 3);

    item.reset();
    EXPECT_TRUE(p.asPointer().isNull());
    EXPECT_TRUE(copy.asPointer().isNull());
    EXPECT_TRUE(l[0].asPointer().isNull());
    EXPECT_EQ(p.list(), "null (pointer)");
}

TEST(Pointer, ReassignmentMovesTheNotice)
{
    Item a, b;
    Parameter p("text");
    p = &a; // the text is released and a tracked, linked pointer takes its place
    EXPECT_EQ(a.firstDeleteNotice(), noticeOf(p));
    p.asPointer(); // unchanged by a second assignment of the same object:
    Parameter other(&a);
    // A new notice goes to the front of the chain, so other now stands before p. Assigning the
    // same object to p again must keep that order; unlinking and relinking would put p first.
    EXPECT_EQ(a.firstDeleteNotice(), noticeOf(other));
    p = &a;
    EXPECT_EQ(a.firstDeleteNotice(), noticeOf(other));
    EXPECT_EQ(notices(a), 2);

    p = &b;
    EXPECT_EQ(notices(a), 1);
    EXPECT_EQ(b.firstDeleteNotice(), noticeOf(p));
    EXPECT_EQ(p.asPointer().get(), &b);

    // The cast gives the null an object pointer type. The value stays a pointer, but it is no
    // longer linked to b.
    p = static_cast<const kelvor::Thing*>(nullptr);
    EXPECT_EQ(notices(b), 0);
    EXPECT_TRUE(p.asPointer().isNull());

    p = other; // a copy links a notice of its own
    EXPECT_EQ(notices(a), 2);
    p = Parameter(5);
    EXPECT_EQ(notices(a), 1);
}

TEST(Pointer, ToPointerGivesTheObjectOrTheConversionError)
{
    Item item;
    item.id(7);
    Other other;
    other.id(9);
    const Parameter toItem(&item);
    EXPECT_EQ(toItem.toPointer<Item>(), &item);
    // Asking for a base class works too; the result is compared with the converted address, which
    // need not equal that of the item.
    EXPECT_EQ(toItem.toPointer<kelvor::ThingID>(), static_cast<kelvor::ThingID*>(&item));
    EXPECT_EQ(errorOf([&] { Parameter(&other).toPointer<Item>(); }),
              "Cannot convert Pointer to Other (9) to Item.");
    EXPECT_EQ(
        errorOf([&] { Parameter(static_cast<const kelvor::Thing*>(nullptr)).toPointer<Item>(); }),
        "Cannot convert Null Pointer to Item.");
    // A value that is no pointer gives the same message as a null one, so the text does not tell
    // the two apart.
    EXPECT_EQ(errorOf([&] { Parameter(5).toPointer<const Item>(); }),
              "Cannot convert Null Pointer to Item.");
    Parameter target(&item);
    const Parameter ref(tavi::Reference{&target});
    EXPECT_EQ(ref.toPointer<Item>(), &item);
}

TEST(SymbolContainer, AnnouncesSymbolsAndGivesTheirObjectView)
{
    tavi::GlobalRuntime rt;
    tavi::Symbol* early = rt.createSymbol("early", {});
    // Without a container a symbol has no object view. install() has to give one to symbols that
    // exist already, which is why early is created first.
    EXPECT_EQ(rt.getSymbolContainer(), nullptr);
    EXPECT_EQ(early->getIThing(), nullptr);

    kelvor::IContainer* c = kelvorxd::SymbolContainer::install(rt);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(kelvorxd::SymbolContainer::install(rt), c);
    EXPECT_EQ(c->getSize(), 1u);
    ASSERT_NE(early->getIThing(), nullptr);
    EXPECT_EQ(early->getIThing()->convertToType(tavi::Symbol::type_), early);
    EXPECT_EQ(early->getIThing()->getID(), early->getID());
    EXPECT_EQ(early->getIThing()->getName(), "early");
    EXPECT_TRUE(early->getRemapHandle().valid());

    std::vector<const tavi::Symbol*> added, removed;
    shared::ConnectorBase receiver;
    c->thingAdded.connect(&receiver, [&](const kelvor::IThing* t, const kelvor::IContainer*) {
        added.push_back(static_cast<const tavi::Symbol*>(t->convertToType(tavi::Symbol::type_)));
    });
    c->thingRemoved.connect(&receiver, [&](const kelvor::IThing* t, const kelvor::IContainer*) {
        if (t)
            removed.push_back(
                static_cast<const tavi::Symbol*>(t->convertToType(tavi::Symbol::type_)));
    });
    tavi::Symbol* late = rt.createSymbol("late", {});
    // early is absent because install() took it in before the receiver connected.
    EXPECT_EQ(added, (std::vector<const tavi::Symbol*>{late}));
    EXPECT_EQ(c->findWithID(late->getID())->convertToType(tavi::Symbol::type_), late);

    rt.clearSymbols();
    // Both early and late are announced, at a time when their object views still convert to the
    // symbol.
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(c->getSize(), 0u);
}
