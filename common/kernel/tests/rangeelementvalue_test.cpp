// The range elements that test a value of an object (extra values, names, orientation, IDs,
// volume and motion) and the named-range elements with the model's and the project's lists,
// over small test objects.
#include "kernel/src/rangeelementextra.h"
#include "kernel/src/rangeelementfid.h"
#include "kernel/src/rangeelementname.h"
#include "kernel/src/rangeelementnamed.h"
#include "kernel/src/rangeelementorientation.h"
#include "kernel/src/rangeelements.h"
#include "kernel/src/rangeelementvalue.h"
#include "kernel/src/rangelistproject.h"

#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"

#include "module/src/parse.h"
#include "module/src/thingdata.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "tavi/src/parameter.h"

#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelvorxd {
// The helpers have names of their own, apart from the other tests of this folder that a
// unit compiles with this source.
namespace rangeelementvalue_test {
namespace {

using kelvor::test::errorOf;

// An object with a name, IDs, values and an orientation test that accepts normals within the
// first tolerance of (0,0,1).
class Item : public ThingData {
public:
    Item() = default;
    IString getName() const override { return name_; }
    uint64_t getCollectionID() const override { return collection_; }
    double getVolume() const override { return volume_; }
    DVect getDisplacementThing() const override { return displacement_; }
    DVect getVelocityThing() const override { return velocity_; }
    // Notes the orientation and tolerances it is asked about and answers true for every one. The
    // orientation test reads them back to see what the element passed on.
    bool isWithinOrientation(const Orientation3& o, const DVect2& tol) const override
    {
        seen_ = o;
        seenTol_ = tol;
        return true;
    }

    IString name_;
    // Kept apart from the own ID, which id() sets, so that a test can tell which of the two an
    // element compares.
    uint64_t collection_ = 0;
    double volume_ = 0.0;
    DVect displacement_;
    DVect velocity_;
    // Mutable because isWithinOrientation() is const and still has to write them.
    mutable Orientation3 seen_;
    mutable DVect2 seenTol_;
};

#if KELVOR_DIM == 3
// Builds a vector for either dimension from the same call. In 2D the third number is dropped, so
// v(1, 1, 1) has length 1.732 in 3D but 1.414 in 2D, which is why some cases below differ by
// dimension.
DVect v(double x, double y, double z)
{
    return DVect(x, y, z);
}
#else
DVect v(double x, double y, double)
{
    return DVect(x, y);
}
#endif

class ValueElements : public ::testing::Test {
protected:
    // The members exist before this body runs, so the prototypes are registered into a finished
    // registry with both lists already in place. Without this step the parser would have no
    // elements to find by keyword.
    ValueElements() { registration::addRangeElements(registry_, nullptr); }

    // Parses one line of range words into a new Range that the caller owns. An element pointer
    // taken from it lasts no longer than the Range, so the tests either keep the result in a
    // variable or use the element within the same expression.
    std::unique_ptr<Range> range(const std::string& text)
    {
        Parse p(kelvor::InputLine(QString::fromStdString(text), QStringLiteral("test.dat"), 1,
                                  false, false));
        auto r = std::make_unique<Range>();
        RangeList::parse(r.get(), p, nullptr, true);
        return r;
    }
    // Joins the switch entries with a bar so that the split between entries is checked along with
    // the words: "extra|2|1 3|not" is four entries, the third holding both bounds.
    std::string switches(const Range& r) { return r.getCommandSwitches().join('|').toStdString(); }

    // The lists come before the prototypes, which follow their signals.
    RangeListNamed named_;
    RangeListProject project_;
    // Being last, it is destroyed first, so the prototypes go while the lists whose signals they
    // follow are still alive.
    RangeElementRegistry registry_;
};

TEST_F(ValueElements, ExtraValuesInAnIntervalOrAList)
{
    const double eps = RangeElementReal::relativeTolerance;
    // A single value after the slot is taken with a tolerance in proportion to it: slot 3, value
    // 10, tolerance 10 * eps.
    const auto extra = range("extra 3 10");
    const auto* e = static_cast<const RangeElementExtra*>(extra->getElement(0u));
    EXPECT_EQ(e->getIndex(), 3);
    EXPECT_TRUE(e->wasTolerance());
    EXPECT_EQ(e->getToleranceValue(), 10 * eps);
    // The sign of the value carries over into the tolerance, so -4 gives -4 * eps and not its
    // magnitude.
    EXPECT_EQ(static_cast<const RangeElementExtra*>(range("extra 1 -4")->getElement(0u))
                  ->getToleranceValue(),
              -4 * eps);
    // Scaling by a value of 0 would give no tolerance at all, so eps itself is used.
    EXPECT_EQ(static_cast<const RangeElementExtra*>(range("extra 1 0")->getElement(0u))
                  ->getToleranceValue(),
              eps);
    // Bounds given in the wrong order are swapped: "5 2" is held as low 2 and high 5.
    const auto kept = range("extra 1 5 2");
    const auto* interval = static_cast<const RangeElementExtra*>(kept->getElement(0u));
    EXPECT_EQ(interval->getLow(), 2.0);
    EXPECT_EQ(interval->getHigh(), 5.0);

    struct Case {
        const char* phrase;
        tavi::Parameter value; // in slot 2
        bool inside;
    };
    // Both ends of an interval count as inside, so 3 passes "1 3". A vector fails even the widest
    // interval. The number 18446744073709551615 has the same 64 bits as -1 in a signed integer,
    // and the case makes sure that a negative extra value does not match it by wrapping round.
    const Case cases[] = {
        {"extra 2 1 3", tavi::Parameter(2.5), true},
        {"extra 2 1 3", tavi::Parameter(int64_t(3)), true},
        {"extra 2 1 3", tavi::Parameter(3.5), false},
        {"extra 2 1 3", tavi::Parameter("2"), false}, // a text is no number
        {"extra 1 1 3", tavi::Parameter(2.0), false}, // slot 1 holds nothing
        {"extra 2 -1e300 1e300", tavi::Parameter(v(1, 2, 3)), false},
        {"extra-list 2 4 7", tavi::Parameter(int64_t(7)), true},
        {"extra-list 2 4 7", tavi::Parameter(int64_t(5)), false},
        {"extra-list 2 18446744073709551615", tavi::Parameter(int64_t(-1)), false},
        {"extra-list 2 4", tavi::Parameter("4"), false},
    };
    for (const Case& c : cases) {
        Item item;
        // setExtra() counts slots from 0 while the phrase counts from 1, so index 1 here is the
        // slot that "extra 2" reads.
        item.setExtra(1, c.value);
        EXPECT_EQ(range(c.phrase)->isIn(&item), c.inside) << c.phrase;
    }
    // An object on which no extra value was ever set must fail without an error.
    Item none;
    EXPECT_FALSE(range("extra-list 1 1")->isIn(&none));

    // The slot is the entry after the keyword; the switches read back to the same element.
    EXPECT_EQ(switches(*range("extra 2 1 3 not")), "extra|2|1 3|not");
    // The list comes back in the order given, 9 before 8, and is not sorted.
    EXPECT_EQ(switches(*range("extra-list 4 9 8")), "extra-list|4|9 8");
    // "extra 2 7" holds a value with a tolerance. Its switches, joined by blanks, must parse to an
    // element that writes the same switches again.
    EXPECT_EQ(switches(*range(range("extra 2 7")->getCommandSwitches().join(' ').toStdString())),
              switches(*range("extra 2 7")));
}

TEST_F(ValueElements, TheExtraIndexIsOneBasedAndSignalsOnAChange)
{
    RangeElementExtra e(nullptr);
    std::vector<int> log;
    e.indexChanged.connect(nullptr, [&](int i) { log.push_back(i); });
    e.setIndex(0); // below 2 counts as 1, the slot it has
    // The first call moves the slot and is logged; the second sets what is already there and stays
    // silent, so the log holds a single 4.
    e.setIndex(4);
    e.setIndex(4);
    EXPECT_EQ(log, (std::vector<int>{4}));
    EXPECT_EQ(e.getIndex(), 4);

    // The element is saved and read back through one buffer. The saving archive lives in its own
    // block, so it is cleaned up and gone before the buffer is rewound.
    shared::StreamBuffer buffer;
    {
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                           kelvor::Archive2::Save);
        a.init();
        a.saveObj("Element", e);
        a.cleanup();
    }
    // The text format writes labels in readable form, which lets the test search the buffer for
    // the name. The round trip below tests the value itself.
    EXPECT_NE(buffer.data().find("Index"), std::string::npos);
    // Saving left the position at the end, so reading has to start over from 0.
    buffer.setPos(0);
    RangeElementExtra back(nullptr);
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                       kelvor::Archive2::Save);
    a.init();
    // The label has to be read before the object it introduces. With a wrong label the restore
    // that follows would mean nothing, hence the assertion that stops the test.
    ASSERT_EQ(a.restoreLabel(), kelvor::Label("Element").encode_);
    a.restoreObj(back);
    a.cleanup();
    EXPECT_EQ(back.getIndex(), 4);
}

TEST_F(ValueElements, NamesAreLowerCasedAndKeptWhenRemoved)
{
    // The command's names are stored in lower case and an object's name is compared without regard
    // to case, so "Alpha" finds ALPHA and "beta" finds Beta. An object with an empty name matches
    // neither.
    const auto r = range("name Alpha beta");
    Item upper, lower, other, empty;
    upper.name_ = "ALPHA";
    lower.name_ = "Beta";
    other.name_ = "gamma";
    EXPECT_TRUE(r->isIn(&upper));
    EXPECT_TRUE(r->isIn(&lower));
    EXPECT_FALSE(r->isIn(&other));
    EXPECT_FALSE(r->isIn(&empty));

    auto* e = static_cast<RangeElementName*>(r->getElement(0u));
    std::vector<std::string> log;
    e->nameAdded.connect(nullptr, [&](const QString& n) { log.push_back("+" + n.toStdString()); });
    e->nameRemoved.connect(nullptr,
                           [&](const QString& n) { log.push_back("-" + n.toStdString()); });
    e->changed.connect(nullptr, [&] { log.push_back("changed"); });
    // Expected trace: the first removal finds "beta" and logs "changed" and "-Beta", the text as
    // it was passed in. The second finds nothing and is silent. Adding BETA logs "changed" and
    // "+beta", already in lower case. Setting the names it has is silent, and the new list logs
    // one "changed" with no signal for single names.
    e->removeName("Beta");
    e->removeName("beta");
    e->addName("BETA");
    e->setNames(e->names());
    e->setNames({QStringLiteral("Alpha")}); // taken as it is: no object name matches it
    // The forwarding to changed is connected when the element is made, so it runs first.
    EXPECT_EQ(log, (std::vector<std::string>{"changed", "-Beta", "changed", "+beta", "changed"}));
    EXPECT_FALSE(r->isIn(&upper));
    // "beta" was removed earlier, but it was added again and the list was then replaced, so no
    // removed name is left.
    EXPECT_TRUE(e->notNames().isEmpty());
    e->removeName("alpha");
    EXPECT_TRUE(e->notNames().isEmpty()); // "alpha" was not in use
    // Every string after the keyword is a name, "not" too; the switches are the base's only.
    EXPECT_EQ(switches(*range("name a not")), "");
    // Both "a" and "not" count as names, which gives 2; a trailing "not" does not negate this
    // element.
    EXPECT_EQ(
        static_cast<const RangeElementName*>(range("name a not")->getElement(0u))->names().size(),
        2);
}

TEST_F(ValueElements, OrientationFormsTolerancesAndSwitches)
{
    // The phrases give degrees and the getters return the converted angle, so expected values are
    // multiplied by this factor.
    const double deg = RangeElementOrientation::degree;
    // tol1 is the tolerance of the normal and also of the dip, which share one value; tol2 is that
    // of the dip direction.
    struct Case {
        const char* phrase;
        double tol1, tol2;
        const char* switches;
    };
    // A tolerance belongs to the keyword before it: in "dip 30 dip-direction 90 tolerance 5" the
    // dip keeps the default 2 and the direction gets 5. "direction" and "dd" are other spellings
    // and are written back in the long form. A dip after "normal (1,0,0)" replaces the dip and
    // keeps the direction 90 that the normal gives, and from then on the switches show angles
    // instead of a normal.
    const Case cases[] = {
#if KELVOR_DIM == 3
        {"orientation", 2, 2, "orientation|dip 0 tolerance 2 dip-direction 0 tolerance 2"},
        {"orientation (0,1,0) tolerance 5", 5, 2, "orientation|normal (0,1,0) tolerance 5"},
        {"orientation dip 30 dip-direction 90 tolerance 5", 2, 5,
         "orientation|dip 30 tolerance 2 dip-direction 90 tolerance 5"},
        {"direction dip 30 tolerance 4 dd 120", 4, 2,
         "orientation|dip 30 tolerance 4 dip-direction 120 tolerance 2"},
        {"orientation normal (1,0,0) dip 45", 2, 2,
         "orientation|dip 45 tolerance 2 dip-direction 90 tolerance 2"},
#else
        {"orientation", 2, 2, "orientation|dip 0 tolerance 2"},
        {"orientation (0,1) tolerance 5", 5, 2, "orientation|normal (0,1) tolerance 5"},
        {"orientation dip 30 tolerance 4", 4, 2, "orientation|dip 30 tolerance 4"},
#endif
    };
    for (const Case& c : cases) {
        const auto r = range(c.phrase);
        const auto* e = static_cast<const RangeElementOrientation*>(r->getElement(0u));
        EXPECT_NEAR(e->getNormalTolerance(), c.tol1 * deg, 1e-15) << c.phrase;
        EXPECT_EQ(e->getDipTolerance(), e->getNormalTolerance()) << c.phrase;
        EXPECT_NEAR(e->getDipDirectionTolerance(), c.tol2 * deg, 1e-15) << c.phrase;
        EXPECT_EQ(switches(*r), c.switches) << c.phrase;
        // Parsing the written switches must give an element that writes the same ones, so a saved
        // command restores the same test.
        const auto again = range(r->getCommandSwitches().join(' ').toStdString());
        EXPECT_EQ(switches(*again), c.switches) << c.phrase;
        Item item;
        // Item accepts every orientation, so the answer is true by design. The check that counts
        // is the next one: both tolerances reach the object, the normal's first.
        EXPECT_TRUE(r->isIn(&item));
        EXPECT_EQ(item.seenTol_, DVect2(e->getNormalTolerance(), e->getDipDirectionTolerance()));
    }

    RangeElementOrientation e(nullptr);
    std::vector<std::string> log;
    e.orientationChanged.connect(nullptr, [&](const Orientation3&) { log.push_back("o"); });
    e.tolerance1Changed.connect(nullptr, [&](double) { log.push_back("t1"); });
    e.tolerance2Changed.connect(nullptr, [&](double) { log.push_back("t2"); });
    Orientation3 same;
    same.setDipDD(0.0, 1.0); // the same normal (0,0,1), given by dip and dip direction
    // Silent, since the normal is the same although it is described another way. The normal
    // tolerance of 2 degrees is the default and is silent too. The two changes to 3 degrees log
    // "t1" and "t2", and the new normal logs "o".
    e.setOrientation(same);
    e.setNormalTolerance(2 * deg);
    e.setDipTolerance(3 * deg);
    e.setDipDirectionTolerance(3 * deg);
    e.setOrientation(Orientation3(DVect3(1, 0, 0)));
    EXPECT_EQ(log, (std::vector<std::string>{"t1", "t2", "o"}));
    EXPECT_TRUE(e.getOrientation().wasDefinedByNormal());
}

TEST_F(ValueElements, IdentifiersVolumesAndMotion)
{
    Item a;
    a.id(5);
    a.collection_ = 40;
    a.volume_ = 2.0;
    a.displacement_ = v(1, 1, 1);
    a.velocity_ = v(2, 0, 1);
    struct Case {
        const char* phrase;
        bool inside;
    };
    // Each ID list is tried with both 5 and 40, so a mix-up of the own and the collection ID would
    // show. In the last case the speed lies below 2.5 in both dimensions, so the interval fails
    // and "not" turns that into a match.
    const Case cases[] = {
        {"id-list 3 40", true},          // the collection ID
        {"id-list 5", false},            // not the own ID
        {"component-id-list 9 5", true}, // the own ID
        {"component-id-list 40", false},
        {"volume 1 3", true},
        {"volume 2.5 3", false},
#if KELVOR_DIM == 3
        {"displacement 1 2", true}, // length about 1.732
        {"velocity 1 2", false},    // length about 2.236
#else
        {"displacement 1 2", true}, // length about 1.414
        {"velocity 1.5 2", true},   // length 2
#endif
        {"velocity 2.5 3 not", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(range(c.phrase)->isIn(&a), c.inside) << c.phrase;
    // Given only a position there is no value to test.
    EXPECT_FALSE(range("volume -1e300 1e300")->isIn(DVect(), nullptr));
    EXPECT_FALSE(range("id-list 1")->isIn(DVect(), nullptr));

    EXPECT_TRUE(registry_.findWithName("ID List")->isModelPaneCompatible());
    EXPECT_TRUE(registry_.findWithName("Component ID List")->isModelPaneCompatible());
    EXPECT_FALSE(registry_.findWithName("Volume")->isModelPaneCompatible());
    EXPECT_FALSE(registry_.findWithName("Velocity")->isModelPaneCompatible());
    const RangeElement* list = registry_.findWithName("ID List");
    // The concrete type gives back the very same address. The interface is a different base whose
    // address may differ, so it is tested for not being null, and a type the element does not have
    // gives null.
    EXPECT_EQ(list->convertToType(RangeElementUIntPtrList::type_), list);
    EXPECT_NE(list->convertToType(IRangeElementUIntPtrList::type_), nullptr);
    EXPECT_EQ(list->convertToType(RangeElementReal::type_), nullptr);
}

// A contact with an FID, a piece with contacts, a body with pieces.
class Contact : public kelvor::ThingID, public IContact {
public:
    explicit Contact(uint32_t fid) : fid_(fid) {}
    uint32_t getFID() const override { return fid_; }
    // The result is a void pointer that the caller casts to the type it asked for. The cast to the
    // interface must therefore happen here, because the interface part need not start where the
    // object does. Piece and Body do the same.
    const void* convertToType(const TType& type) const override
    {
        return type == IContact::type_ ? static_cast<const IContact*>(this)
                                       : ThingID::convertToType(type);
    }

private:
    uint32_t fid_;
};

class Piece : public kelvor::ThingID, public IPiece {
public:
    std::vector<const Contact*> contacts_;
    const Piece* next_ = nullptr;
    // Appends its contacts to the caller's list and ignores the ID and the other piece, so the
    // filters of the real call play no part in these tests.
    void getContactList(uint32_t, const IPiece*,
                        kelvor::FArray<const IContact*, 32>* list) const override
    {
        for (const Contact* c : contacts_)
            list->push_back(c);
    }
    const void* convertToType(const TType& type) const override
    {
        return type == IPiece::type_ ? static_cast<const IPiece*>(this)
                                     : ThingID::convertToType(type);
    }
};

class Body : public kelvor::ThingID, public IBody {
public:
    const Piece* first_ = nullptr;
    // Null for a body without pieces, which ends a walk before it starts.
    const IPiece* getFirstPiece() const override { return first_; }
    // The cast down is valid because the bodies in this test hold Piece objects alone. The last
    // piece returns null and so ends the walk.
    const IPiece* getNextPiece(const IPiece* piece) const override
    {
        return static_cast<const Piece*>(piece)->next_;
    }
    const void* convertToType(const TType& type) const override
    {
        return type == IBody::type_ ? static_cast<const IBody*>(this)
                                    : ThingID::convertToType(type);
    }
};

TEST_F(ValueElements, FidsOfContactsPiecesAndBodies)
{
    const Contact c3(3), c8(8);
    Piece first, second, empty;
    first.contacts_ = {&c3};
    second.contacts_ = {&c3, &c8};
    first.next_ = &second;
    Body body, noPieces;
    body.first_ = &first;
    Item other;
    struct Case {
        const char* phrase;
        const kelvor::IThing* thing;
        bool inside;
    };
    // One matching contact is enough: "fid 8" fails on the first piece, which has contact 3, and
    // passes on the second, which has 3 and 8. The body passes "fidlist 8 20" through that second
    // piece. The interval 1 to 100 covers both contacts, so the last three cases fail for want of
    // contacts and not because of the numbers.
    const Case cases[] = {
        {"fid 3", &c3, true},
        {"fid 4 9", &c8, true},
        {"fid 4 9", &c3, false},
        {"fid 8", &first, false},
        {"fid 8", &second, true},
        {"fidlist 8 20", &body, true}, // its second piece
        {"fidlist 5 20", &body, false},
        {"fid 1 100", &empty, false},
        {"fid 1 100", &noPieces, false},
        {"fid 1 100", &other, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(range(c.phrase)->isIn(c.thing), c.inside) << c.phrase;
}

TEST_F(ValueElements, ANamedRangeFollowsTheListByName)
{
    // The range goes into the list empty and is filled through the returned pointer, so the
    // named-range command below can find it.
    auto* east = named_.push_back(new Range(QStringLiteral("East")));
    {
        Parse p(kelvor::InputLine(QStringLiteral("position-x 0 10"), QStringLiteral("t"), 1, false,
                                  false));
        RangeList::parse(east, p, nullptr, true);
    }
    const auto r = range("named-range EAST");
    const auto* e = static_cast<const RangeElementNamed*>(r->getElement(0u));
    // The lookup ignores case and finds "East", but the element keeps the name as typed and writes
    // it back that way.
    EXPECT_EQ(e->getFilterName(), "EAST");
    EXPECT_TRUE(r->isIn(v(5, 0, 0), nullptr));
    EXPECT_FALSE(r->isIn(v(11, 0, 0), nullptr));
    // Reports whether the given name is reached through this element, again without regard to
    // case.
    EXPECT_TRUE(e->recursionCheck("east"));
    EXPECT_FALSE(e->recursionCheck("west"));
    EXPECT_TRUE(e->isValid());
    EXPECT_EQ(switches(*r), "named-range EAST");

    // Removed: every object passes, until a range of that name in the same case is added.
    named_.erase(east);
    EXPECT_TRUE(r->isIn(v(11, 0, 0), nullptr));
    EXPECT_FALSE(e->isValid());
    auto* lower = named_.push_back(new Range(QStringLiteral("east")));
    // An empty interval accepts no position. Had the element attached itself to "east", x = 11
    // would now be refused; that it still passes shows that the reference stayed open.
    lower->addElement(registry_.findWithName("Position-X")->clone()); // an empty interval
    EXPECT_TRUE(r->isIn(v(11, 0, 0), nullptr));
    auto* exact = named_.push_back(new Range(QStringLiteral("EAST")));
    exact->addElement(registry_.findWithName("Position-X")->clone());
    // The refusal shows that "EAST" was picked up by the existing element, with no new parse of
    // the command.
    EXPECT_FALSE(r->isIn(v(11, 0, 0), nullptr));
    EXPECT_EQ(e->getFilter(), exact);

    // An unknown name fails at the name, before anything changes.
    Range target;
    // The first element of this line is valid, so the check for zero elements below shows that a
    // failure later in the line leaves the target untouched.
    Parse p(kelvor::InputLine(QStringLiteral("position-x 1 2 named-range nosuch"),
                              QStringLiteral("test.dat"), 1, false, false));
    EXPECT_NE(errorOf([&] { RangeList::parse(&target, p, nullptr, true); }).find("nosuch"),
              std::string::npos);
    EXPECT_EQ(target.getNumberOfElements(), 0u);
}

TEST_F(ValueElements, TheProjectListMarksTheProjectAndRoundTrips)
{
    const RangeElement* projectPrototype = registry_.findWithName("Plot Named Range");
    ASSERT_NE(projectPrototype, nullptr);
    // The prototype is offered for the project's list and not for the model's.
    EXPECT_FALSE(projectPrototype->validForList(RangeList::type_));
    EXPECT_TRUE(projectPrototype->validForList(RangeListProject::type_));
    EXPECT_EQ(RangeListProject::global_, &project_);
    // The list answers as a RangeList and as an IRangeList but gives null for its own type, so
    // code that needs the project's list cannot get it by this conversion.
    EXPECT_EQ(project_.convertToType(RangeListProject::type_), nullptr);
    EXPECT_EQ(project_.convertToType(RangeList::type_), &project_);
    EXPECT_NE(project_.convertToType(IRangeList::type_), nullptr);

    auto* plot = project_.push_back(new Range(QStringLiteral("plot")));
    plot->addElement(registry_.findWithName("Volume")->clone());
    const auto r = range("project-range plot");
    EXPECT_EQ(static_cast<const RangeElementNamedBase*>(r->getElement(0u))->getFilter(), plot);

    shared::StreamBuffer buffer;
    {
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Binary,
                           kelvor::Archive2::Save);
        a.init();
        a.saveObj("ProjectRanges", project_);
        a.cleanup();
    }
    // Emptied first, so that whatever is found after the restore must have come from the buffer.
    project_.clear();
    EXPECT_EQ(project_.getSize(), 0u);
    buffer.setPos(0);
    {
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Binary,
                           kelvor::Archive2::Save);
        a.init();
        ASSERT_EQ(a.restoreLabel(), kelvor::Label("ProjectRanges").encode_);
        a.restoreObj(project_);
        a.cleanup();
    }
    ASSERT_EQ(project_.getSize(), 1u);
    const Range* back = project_.findRangeWithName("PLOT");
    ASSERT_NE(back, nullptr);
    // A cloned prototype starts with the interval 0 to 0, and this is what the restored element
    // must show.
    EXPECT_EQ(back->getCommandSwitches(), QStringList{"volume 0 0"});
}

TEST_F(ValueElements, TheListsStoreACopyByNameAndRefuseNamesNoCommandReads)
{
    IRangeList& list = project_;
    auto first = range("volume 1 2");
    first->setName(QStringLiteral("Plot"));
    list.add(*first);
    // Emptying the original after add() would empty the stored range as well if the two shared
    // elements.
    first->clearElements();
    ASSERT_EQ(list.getAllNames(true), QStringList{"Plot"});
    ASSERT_NE(list.findRangeWithName(QStringLiteral("PLOT")), nullptr);
    EXPECT_EQ(list.findRangeWithName(QStringLiteral("PLOT"))->getCommandSwitches(), QStringList{"volume 1 2"})
        << "a copy, not the range given";
    // The same name in other letters replaces the range and keeps its place and name.
    auto second = range("volume 3 4");
    second->setName(QStringLiteral("plot"));
    list.add(*second);
    auto empty = std::make_unique<Range>(QStringLiteral("Empty"));
    list.add(*empty);
    // The flag true also lists ranges without elements; with false "Empty" is left out. "Plot"
    // keeps its first spelling and place although the second range was named "plot".
    EXPECT_EQ(list.getAllNames(true), (QStringList{"Plot", "Empty"}));
    EXPECT_EQ(list.getAllNames(false), QStringList{"Plot"});
    // Goes through the const overload, which must find the same range as the other one.
    EXPECT_EQ(std::as_const(list).findRangeWithName(QStringLiteral("plot"))->getCommandSwitches(),
              QStringList{"volume 3 4"});

    const struct {
        const char* name;
        const char* phrase;
        const char* error;
    } refused[] = {
        {"", "volume 1 2", "\"\" is not a valid name."},
        {"   ", "volume 1 2", "\"   \" is not a valid name."},
        {"two\nlines", "volume 1 2", "\"two\nlines\" is not a valid name."},
        // Replacing a stored range by one that refers to it, directly or through another.
        {"Loop", "project-range loop", "Recursive use of named filter Loop."},
        {"Back", "project-range via", "Recursive use of named filter Back."},
    };
    // Both names must exist before a project-range phrase can refer to them, so they are stored
    // with a harmless element first.
    for (const char* stored : {"Loop", "Back"}) {
        auto r = range("volume 0 1");
        r->setName(QString::fromLatin1(stored));
        list.add(*r);
    }
    // Closes the longer loop: Via refers to Back, so replacing Back by "project-range via" would
    // lead from Back to Via and round to Back again.
    auto via = range("project-range back");
    via->setName(QStringLiteral("Via"));
    list.add(*via);
    const QStringList before = list.getAllNames(true);
    for (const auto& c : refused) {
        auto r = range(c.phrase);
        r->setName(QString::fromUtf8(c.name));
        EXPECT_EQ(kelvor::test::errorOf([&] { list.add(*r); }), c.error) << c.name;
        // A refused range must leave the list as it was, with no name added, lost or moved.
        EXPECT_EQ(list.getAllNames(true), before) << c.name;
    }
}

} // namespace
} // namespace rangeelementvalue_test
} // namespace kelvorxd
