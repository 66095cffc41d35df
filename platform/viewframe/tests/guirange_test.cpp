// The program's ranges over the engine's own elements: the phrase in and out, tests that agree
// with the engine range, one element's record appended, a counterpart for every element kind,
// signals once per change, counterparts that outlive their element, the registry's order and
// lookups, the controls in both directions and the geometric elements' defaults and drawing.
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/guirangeelements.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"
#include "widgetsuite.h"

#include "kernel/interface/irangeelementcylinder.h"
#include "kernel/interface/irangeelementplane.h"
#include "kernel/interface/irangeelementposition.h"
#include "kernel/interface/irangeelementsphere.h"
#include "kernel/src/rangeelements.h"
#include "kernel/src/rangelistproject.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangeelementuintptrlist.h"
#include "plugshape/include/rangelist.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"
#include "shared/src/stream.h"
#include "utility/src/thing.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace kelvorxd;

namespace {

// An object at a place.
class Spot : public kelvor::ThingID {
public:
    // The parameter hides the inherited id() setter, so the call has to go through this.
    explicit Spot(const DVect& p, uint64_t id = 1) : p_(p) { this->id(id); }
    uint64_t getCollectionID() const override { return getID(); }
    DVect getLocation() const override { return p_; }

private:
    DVect p_;
};

DVect vec(double x, double y, double z)
{
#if KELVOR_DIM == 3
    return DVect(x, y, z);
#else
    // In two dimensions z is dropped, so the tests can write their points with three components in
    // either build.
    Q_UNUSED(z)
    return DVect(x, y);
#endif
}

// The phrases are written for three dimensions; the 2D build drops the third component.
QString phrase(QString text)
{
#if KELVOR_DIM == 2
    // Cuts a group of exactly three components to its first two, so (1,2,3) becomes (1,2). Groups
    // of another length do not match, nor does text outside parentheses.
    text.replace(QRegularExpression(QStringLiteral("\\(([^,()]+),([^,()]+),[^,()]+\\)")), QStringLiteral("(\\1,\\2)"));
    text.replace(QStringLiteral("sphere"), QStringLiteral("circle"));
#endif
    return text;
}

std::unique_ptr<Parse> parseOf(const QString& text)
{
    // The caller keeps the parser, so a test can go on reading where the range phrase ended.
    return std::make_unique<Parse>(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
}

// False means that the text does not start a range phrase. A phrase that starts well but cannot be
// read throws instead, so the callers test the two cases differently.
bool modifyRange(GuiRange& range, const QString& text)
{
    auto p = parseOf(phrase(text));
    return range.modify(*p);
}

// The engine's element prototypes and the lists the named elements follow.
class GuiRangeTest : public viewframetest::WidgetSuite {
protected:
    // Fills the engine's registry alone. Tests on this bare fixture therefore know the elements by
    // name but have no counterparts of the program's own registered.
    GuiRangeTest() { registration::addRangeElements(engine_, nullptr); }
    RangeListNamed named_;
    RangeListProject project_;
    RangeElementRegistry engine_;
};

// With the program's counterparts registered as at start-up.
class GuiRangeRegistered : public GuiRangeTest {
protected:
    // The base fixture is constructed first, so the engine's elements are registered before their
    // counterparts. The tests hand gui_ to no range; its being there is what changes the
    // counterparts a range makes.
    GuiRangeRegistered() { gui_.addStandard(); }
    GuiRangeElementRegistry gui_;
};

QByteArray saveElementOf(const GuiRange& range, int index)
{
    shared::StreamBuffer buffer;
    // The state apart, these settings have to match those in restoreElementInto(), since the bytes
    // written here are read back there.
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text, kelvor::Archive2::Buffer);
    a.init();
    range.saveElement(index, a);
    a.cleanup();
    // Taken after cleanup(), so that whatever the archive writes at its end is in the bytes as
    // well.
    return buffer.toByteArray();
}

bool restoreElementInto(GuiRange& range, const QByteArray& bytes)
{
    shared::StreamBuffer buffer(bytes);
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text, kelvor::Archive2::Buffer);
    a.init();
    // Kept in a variable because the archive is still to be cleaned up before the result can be
    // returned.
    const bool added = range.restoreElement(a);
    a.cleanup();
    return added;
}

} // namespace

TEST_F(GuiRangeRegistered, PhraseReadsBackAndLeavesTheWordAfterIt)
{
    GuiRange range;
    // The word not applies to the element before it, the group at index 1, while union applies to
    // the whole range. The word active belongs to neither and has to be left unread.
    auto p = parseOf(phrase("range position (0,0,0) (1,1,1) group 'a' not union active off"));
    ASSERT_TRUE(range.modify(*p));
    EXPECT_EQ(range.getNumberOfElements(), 2);
    EXPECT_TRUE(range.getUnion());
    EXPECT_TRUE(range.getIRangeElement(1)->isNot());
    // The phrase ends at the first word no element claims.
    EXPECT_EQ(std::string(p->getToken()), "active");

    GuiRange again;
    // The words a range writes have to form a phrase it can read. Comparing the words of the
    // second range with those of the first covers both directions at once.
    ASSERT_TRUE(modifyRange(again, QStringLiteral("range ") + range.getCommandSwitches().join(QLatin1Char(' '))));
    EXPECT_EQ(again.getCommandSwitches(), range.getCommandSwitches());

    // A phrase replaces the range; one that does not read leaves it as it was.
    const QStringList before = range.getCommandSwitches();
    // The failure comes after the range and element words were accepted, at a radius that is no
    // number. The old elements may therefore not be dropped until the whole phrase has been read.
    EXPECT_THROW(modifyRange(range, QStringLiteral("range sphere radius x")), Exception);
    EXPECT_EQ(range.getCommandSwitches(), before);
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range sphere center (0,0,0) radius 2")));
    EXPECT_EQ(range.getNumberOfElements(), 1);
    // The union set by the first phrase is gone as well: a new phrase replaces the settings it can
    // carry and not just the elements.
    EXPECT_FALSE(range.getUnion());
    // Not a range phrase: nothing read.
    EXPECT_FALSE(modifyRange(range, QStringLiteral("active off")));
    EXPECT_EQ(range.getNumberOfElements(), 1);
}

TEST_F(GuiRangeRegistered, TestsAgreeWithTheEngineRange)
{
    const char* phrases[] = {
        "range sphere center (0,0,0) radius 1",
        "range position (0,0,0) (1,1,1) not",
        "range position (0,0,0) (1,1,1) sphere center (2,2,0) radius 1 union",
        "range plane origin (0,0,0) normal (1,0,0) above",
        "range",
    };
    // Chosen around the shapes' borders: (0,0,0) is a corner of the box and lies on the plane,
    // (0.5,0.5,0.5) is inside both the box and the unit sphere, and (2,2,0) is the centre of the
    // second sphere but outside the box.
    const std::vector<DVect> points{vec(0, 0, 0), vec(0.5, 0.5, 0.5), vec(2, 2, 0), vec(-1, 0, 0), vec(5, 5, 5)};
    for (const char* text : phrases) {
        SCOPED_TRACE(text);
        GuiRange range;
        ASSERT_TRUE(modifyRange(range, QString::fromLatin1(text)));
        Range engine;
        // Reading a phrase uses up its parser, so the engine's range gets a fresh one over the
        // same text. Its answers serve as the expected values, and none are written down here.
        auto p = parseOf(phrase(QString::fromLatin1(text)));
        RangeList::findAndParse(&engine, *p, nullptr, true);
        for (const DVect& point : points) {
            const Spot spot(point);
            EXPECT_EQ(range.isIn(&spot), engine.isIn(&spot));
        }
        // An inactive filter passes everything.
        range.setActive(false);
        for (const DVect& point : points) {
            const Spot spot(point);
            EXPECT_TRUE(range.isIn(&spot));
        }
    }
}

TEST_F(GuiRangeRegistered, EveryElementHasACounterpartOfItsKind)
{
    // Engine element name -> the registry entry whose prototype serves it ("" the generic).
    const std::map<QString, QString> expected{
        {"Position", "Position"}, {"Sphere", "Sphere"}, {"Annulus", "Sphere"}, {"Plane", "Plane"},
        {"Group", "Group"}, {"ID", "ID"}, {"ID List", "ID List"}, {"Component ID", "Component ID"},
        {"Volume", "Volume"}, {"Extra", "Extra"}, {"Name", "Name"},
        {"Model Named Range", "Named Range"}, {"Plot Named Range", "Project Range"},
        {"Remove", ""}, {"Orientation", ""}, {"Component ID List", ""},
    };
    GuiRange range;
    for (int i = 0; i < engine_.getSize(); ++i) {
        const QString name = engine_.getByIndex(i)->getName();
        SCOPED_TRACE(name.toStdString());
        IRangeElement* e = range.addElement(name, QString());
        ASSERT_NE(e, nullptr);
        // addElement() appends, so the new counterpart is found at the last index.
        GuiRangeElement* g = range.getGuiRangeElement(range.getNumberOfElements() - 1);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->getElement(), e);
        const auto it = expected.find(name);
        // An engine element that is not in the table still needs a counterpart that points to it;
        // just the kind of that counterpart is left open.
        if (it == expected.end())
            continue;
        if (it->second.isEmpty()) {
            EXPECT_NE(dynamic_cast<GuiRangeElementGeneric*>(g), nullptr);
        } else {
            // Several engine names can lead to one entry: Annulus is served by Sphere. Looking up
            // the element's name and the entry's name has to end at the same entry.
            const GuiRangeElementRegistry::Entry* entry = gui_.find(it->second);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->kind_, e->getType());
            EXPECT_EQ(gui_.find(name), entry);
            // typeid on the objects compares their actual classes, so a class derived from the
            // expected one would not pass as a dynamic_cast would let it.
            EXPECT_EQ(typeid(*g), typeid(*entry->prototype_));
        }
    }
    QSignalSpy list(&range, &GuiRange::elementListChanged);
    EXPECT_EQ(range.addElement(QStringLiteral("teapot"), QString()), nullptr);
    EXPECT_EQ(list.count(), 0);

    // The second name picks the counterpart: by display or element name, and only one that
    // serves the element's kind.
    const int n = range.getNumberOfElements();
    range.addElement(QStringLiteral("Model Named Range"), QStringLiteral("Model Named Range"));
    // Sphere does not serve an ID element, so the wish is ignored and the element gets its usual
    // counterpart. Remove has none of its own and ID List does not serve it, which leaves the
    // generic one.
    range.addElement(QStringLiteral("ID"), QStringLiteral("Sphere"));
    range.addElement(QStringLiteral("Remove"), QStringLiteral("ID List"));
    EXPECT_NE(dynamic_cast<GuiRangeElementNamed*>(range.getGuiRangeElement(n)), nullptr);
    EXPECT_EQ(typeid(*range.getGuiRangeElement(n + 1)), typeid(GuiRangeElementUIntPtr));
    EXPECT_NE(dynamic_cast<GuiRangeElementGeneric*>(range.getGuiRangeElement(n + 2)), nullptr);
}

TEST_F(GuiRangeTest, WithoutARegistryEveryCounterpartIsTheGenericOne)
{
    GuiRange range;
    // Both elements have counterparts of their own in the registered fixture, so getting the
    // generic one here comes from the missing registry and not from their kinds.
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range sphere center (0,0,0) radius 1 id 3")));
    for (int i = 0; i < range.getNumberOfElements(); ++i)
        EXPECT_NE(dynamic_cast<GuiRangeElementGeneric*>(range.getGuiRangeElement(i)), nullptr);
}

TEST_F(GuiRangeRegistered, OneElementsRecordAppendsACopy)
{
    GuiRange from;
    ASSERT_TRUE(modifyRange(from, QStringLiteral("range position (0,0,0) (1,1,1) sphere center (1,2,0) radius 3 not")));
    GuiRange to;
    // The receiving range already holds an element, so the restored one has to land behind it at
    // index 1 and leave it in place.
    ASSERT_TRUE(modifyRange(to, QStringLiteral("range id 4")));
    QSignalSpy list(&to, &GuiRange::elementListChanged);
    ASSERT_TRUE(restoreElementInto(to, saveElementOf(from, 1)));
    ASSERT_EQ(to.getNumberOfElements(), 2);
    EXPECT_EQ(list.count(), 1);
    const auto wordsOf = [](const GuiRange& r, int i) {
        return static_cast<const RangeElement*>(r.getIRangeElement(i))->getCommandSwitches();
    };
    EXPECT_EQ(wordsOf(to, 1), wordsOf(from, 1));
    // Equal words but different objects: the record makes a new element, and the two ranges share
    // none.
    EXPECT_NE(to.getIRangeElement(1), from.getIRangeElement(1));
    EXPECT_NE(to.getGuiRangeElement(1), nullptr);

    // No element to save, and a record that is not an element's: errors, nothing added.
    EXPECT_THROW(saveElementOf(from, 2), Exception);
    shared::StreamBuffer buffer;
    {
        // The inner block ends the archive before the buffer's bytes are taken from it.
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text, kelvor::Archive2::Buffer);
        a.init();
        a.save("Name", QStringLiteral("x"));
        a.cleanup();
    }
    EXPECT_THROW(restoreElementInto(to, buffer.toByteArray()), Exception);
    EXPECT_EQ(to.getNumberOfElements(), 2);
}

TEST_F(GuiRangeRegistered, RecordRoundTripsTheRangeAndItsSettings)
{
    GuiRange range;
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range position (0,0,0) (1,1,1) id 2 union")));
    // Set after the phrase was read, because modify() replaces what the range holds.
    range.setType(77);
    range.setActive(false);
    range.setRenderModeSpecific(true);
    range.setExtentModel(false);
    range.setName(QStringLiteral("mine"));
    GuiRange copy;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(range), copy, false));
    EXPECT_EQ(copy.getCommandSwitches(), range.getCommandSwitches());
    EXPECT_EQ(copy.getType(), 77u);
    EXPECT_FALSE(copy.getActive());
    EXPECT_TRUE(copy.isRenderModeSpecific());
    EXPECT_FALSE(copy.isExtentModel());
    EXPECT_EQ(copy.getName(), QStringLiteral("mine"));
    // The type is set on the range, yet its counterparts report it too, so a restore has to pass
    // it on to the elements it builds.
    EXPECT_EQ(copy.getGuiRangeElement(1)->getType(), 77u);

    // Assignment clones the elements.
    GuiRange assigned;
    assigned = range;
    EXPECT_EQ(assigned.getCommandSwitches(), range.getCommandSwitches());
    // With separate elements, changing or destroying one range cannot reach into the other.
    EXPECT_NE(assigned.getIRangeElement(0), range.getIRangeElement(0));
    EXPECT_FALSE(assigned.getActive());

    // A range of no elements passes everything and writes no words.
    GuiRange empty;
    const Spot spot(vec(9, 9, 9));
    EXPECT_TRUE(empty.isIn(&spot));
    EXPECT_TRUE(empty.getCommandSwitches().isEmpty());
    // Asking for a counterpart that is not there gives null, whereas saving an element that is not
    // there throws.
    EXPECT_EQ(empty.getGuiRangeElement(0), nullptr);
}

TEST_F(GuiRangeRegistered, SignalsOncePerChange)
{
    GuiRange range;
    QSignalSpy list(&range, &GuiRange::elementListChanged);
    std::vector<std::pair<IRangeElement*, int>> element;
    QObject::connect(&range, &GuiRange::elementChanged, [&element](IRangeElement* e, int i) { element.emplace_back(e, i); });
    int nots = 0;
    QObject::connect(&range, &GuiRange::notChanged, [&nots](IRangeElement*, bool) { ++nots; });
    QSignalSpy render(&range, &GuiRange::renderModeChanged);
    QSignalSpy active(&range, &GuiRange::activeChanged);

    // Two elements arrive with one phrase, and the list is reported once for the phrase, not once
    // for each element.
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range sphere center (0,0,0) radius 1 id 3")));
    EXPECT_EQ(list.count(), 1);
    range.addElement(QStringLiteral("Position"), QString());
    EXPECT_EQ(list.count(), 2);
    // The signal carries the new number of elements: two from the phrase and one added make 3.
    EXPECT_EQ(list.last().at(0).toInt(), 3);
    range.removeElement(0);
    // There is no element 7, so this call changes nothing and sends nothing. The count of 3 is
    // made up of the phrase, the addition and the first removal.
    range.removeElement(7);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.last().at(0).toInt(), 2);

    // After the removal of the sphere, index 0 is the id element.
    IRangeElement* e = range.getIRangeElement(0);
    range.getGuiRangeElement(0)->setNot(true);
    // The second call sets the value already held. Both notChanged and elementChanged have to stay
    // at one, and the latter has to name the element and its index.
    range.getGuiRangeElement(0)->setNot(true);
    EXPECT_EQ(nots, 1);
    ASSERT_EQ(element.size(), 1u);
    EXPECT_EQ(element.back().first, e);
    EXPECT_EQ(element.back().second, 0);

    range.setRenderModeSpecific(true);
    range.setRenderModeSpecific(true);
    EXPECT_EQ(render.count(), 1);
    range.setActive(false);
    range.activate();
    range.activate();
    // One signal for switching off and one for the first activate(); the second finds the range
    // already active.
    EXPECT_EQ(active.count(), 2);
    range.removeAllElements();
    range.removeAllElements();
    EXPECT_EQ(list.count(), 4);
}

TEST_F(GuiRangeRegistered, ACounterpartOutlivesItsElement)
{
    GuiRange range;
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range sphere center (0,0,0) radius 1")));
    // A second counterpart for an element that already has one in the range. The test owns this
    // one, so it can live on after the range drops the element.
    std::unique_ptr<GuiRangeElement> edited(gui_.create(range.getIRangeElement(0), nullptr));
    auto* sphere = dynamic_cast<GuiRangeElementSphere*>(edited.get());
    ASSERT_NE(sphere, nullptr);
    // Declared after edited and therefore destroyed before it, so the controls made below go while
    // their counterpart is still there.
    QWidget parent;
    EXPECT_FALSE(sphere->addControls(&parent).isEmpty());
    QSignalSpy changed(sphere, &GuiRangeElement::changed);

    // The element has to let its counterparts know that it goes. If getElement() kept the old
    // pointer, the setters below would write into a deleted object.
    range.removeElement(0);
    EXPECT_EQ(sphere->getElement(), nullptr);
    // Everything still answers, inertly.
    sphere->setCenter(vec(1, 1, 1));
    sphere->setRadius(4.0);
    sphere->setNot(true);
    View view;
    sphere->calculateDefault(&view, nullptr, false);
    RenderTargetRecord target;
    sphere->interactiveRender(&target);
    EXPECT_EQ(target.count(QStringLiteral("renderInteractiveSphere")), 0);
    EXPECT_TRUE(sphere->addControls(&parent).isEmpty());
    EXPECT_EQ(sphere->getName(), QString());
    // The spy was set before the removal, so neither the loss of the element nor the setters
    // called without one may report a change.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(GuiRangeRegistered, RegistryOrderAndPlacement)
{
    QStringList names{"Position", "Sphere", "Cylinder", "Plane", "Group", "ID", "ID List", "Component ID",
                      "Volume", "Displacement", "Velocity", "Extra", "Name", "Named Range", "Project Range"};
#if KELVOR_DIM == 2
    names.removeAll(QStringLiteral("Cylinder"));
#endif
    EXPECT_EQ(gui_.getNames(), names);

    // A name already there is refused; the later tools go in right after their anchor.
    EXPECT_FALSE(gui_.add(QStringLiteral("Sphere"), QString(), 1, new GuiRangeElementGeneric(nullptr, nullptr)));
    // An entry needs a prototype to make counterparts from, so a null one is refused even though
    // its name is new.
    EXPECT_FALSE(gui_.add(QStringLiteral("Empty"), QString(), 1, nullptr));
    EXPECT_TRUE(gui_.insertAfter(QStringLiteral("Velocity"), QStringLiteral("Remove"), QStringLiteral("Common"), 0,
                                 new GuiRangeElementIDList(nullptr, nullptr)));
    // The anchor is unknown, and false says so, but the entry is not lost: it goes to the end.
    // That is why Last is the last name below and the list has grown by two.
    EXPECT_FALSE(gui_.insertAfter(QStringLiteral("Missing"), QStringLiteral("Last"), QString(), 0,
                                  new GuiRangeElementGeneric(nullptr, nullptr)));
    const QStringList now = gui_.getNames();
    EXPECT_EQ(now.indexOf(QStringLiteral("Remove")), now.indexOf(QStringLiteral("Velocity")) + 1);
    EXPECT_EQ(now.last(), QStringLiteral("Last"));
    EXPECT_EQ(now.size(), names.size() + 2);
    EXPECT_EQ(gui_.find(QStringLiteral("Remove"))->code_, QStringLiteral("Common"));
    EXPECT_EQ(gui_.find(QStringLiteral("teapot")), nullptr);
    // Without an element there is no kind to choose a counterpart by, and the result is null.
    EXPECT_EQ(gui_.create(nullptr, nullptr), nullptr);
}

TEST_F(GuiRangeRegistered, ControlsAndElementFollowEachOther)
{
    GuiRange range;
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range position (0,0,0) (1,1,1)")));
    // The interface is asked for by its type number and then cast, so the number and the class in
    // the cast have to belong together.
    auto* box = static_cast<IRangeElementPosition*>(
        static_cast<RangeElement*>(range.getIRangeElement(0))->convertToTypeNC(IRangeElementPosition::type_));
    ASSERT_NE(box, nullptr);
    QWidget parent;
    const QList<QWidget*> panels = range.getGuiRangeElement(0)->addControls(&parent);
    DVectEdit* lower = nullptr;
    DVectEdit* center = nullptr;
    for (QWidget* w : panels) {
        auto* panel = qobject_cast<AttributeWidget*>(w);
        ASSERT_NE(panel, nullptr);
        // The panels are told apart by their titles. A title that is not found leaves its pointer
        // null, which the ASSERT_TRUE after the loop catches before the fields are used.
        if (panel->getTitle() == QStringLiteral("Lower Corner"))
            lower = panel->lastDVect();
        if (panel->getTitle() == QStringLiteral("Center"))
            center = panel->lastDVect();
    }
    ASSERT_TRUE(lower && center);
    // The field sets the element; the element's change reaches every field.
    lower->setDVect(vec(-1, -1, -1));
    EXPECT_EQ(box->getLowerBound(), vec(-1, -1, -1));
    // The bounds are now -1 and 1 in each direction, so the centre is 0. Raising the upper bound
    // to 3 moves it to (-1 + 3) / 2 = 1.
    EXPECT_EQ(center->getDVect(), vec(0, 0, 0));
    box->setUpperBound(vec(3, 3, 3));
    EXPECT_EQ(center->getDVect(), vec(1, 1, 1));
    // The centre's field shows the new centre without writing it back (the box stays exact).
    EXPECT_EQ(box->getLowerBound(), vec(-1, -1, -1));
    EXPECT_EQ(box->getUpperBound(), vec(3, 3, 3));
}

TEST_F(GuiRangeRegistered, GeometricDefaultsComeFromTheViewAndAreDrawn)
{
    GuiRange range;
    // The order of the words fixes the indices used below: sphere 0, position 1, plane 2. The
    // cylinder comes last, so leaving it out in two dimensions does not shift the others.
    QString text = QStringLiteral("range sphere center (0,0,0) radius 1 position (0,0,0) (1,1,1) "
                                  "plane origin (0,0,0) normal (1,0,0)");
#if KELVOR_DIM == 3
    text += QStringLiteral(" cylinder end-1 (0,0,0) end-2 (0,0,1) radius 1");
#endif
    ASSERT_TRUE(modifyRange(range, text));
    View view;
    // Three different coordinates, so a default that mixed up the axes could not pass.
    view.setViewCenter(vec(2, 4, 6));
    const double r = view.getViewRadius();
    for (int i = 0; i < range.getNumberOfElements(); ++i) {
        EXPECT_TRUE(range.getGuiRangeElement(i)->usesDefaultButton());
        range.getGuiRangeElement(i)->calculateDefault(&view, nullptr, false);
    }
    const auto as = [&range](int i, uint32_t type) {
        // The index has to match the requested interface type; the callers cast the result without
        // a further check.
        return static_cast<RangeElement*>(range.getIRangeElement(i))->convertToTypeNC(type);
    };
    auto* sphere = static_cast<IRangeElementSphere*>(as(0, IRangeElementSphere::type_));
    EXPECT_EQ(sphere->getCenter(), vec(2, 4, 6));
    EXPECT_DOUBLE_EQ(sphere->getRadius2(), 0.5 * r);
    auto* box = static_cast<IRangeElementPosition*>(as(1, IRangeElementPosition::type_));
    EXPECT_EQ(box->getCenter(), vec(2, 4, 6));
    // The centre and tolerance are read back in place of the two corners: half a view radius in
    // each direction around the view's centre.
    EXPECT_EQ(box->getTolerance(), vec(0.5 * r, 0.5 * r, 0.5 * r));
    auto* plane = static_cast<IRangeElementPlane*>(as(2, IRangeElementPlane::type_));
    EXPECT_EQ(plane->getOrigin(), vec(2, 4, 6));
#if KELVOR_DIM == 3
    auto* cylinder = static_cast<IRangeElementCylinder*>(as(3, IRangeElementCylinder::type_));
    // The end points follow from the centre and a direction, so rounding is allowed for, in
    // proportion to the size of the view. The length is one view radius, with the view's centre
    // halfway between the ends.
    EXPECT_NEAR((cylinder->getEnd() - cylinder->getBegin()).mag(), r, 1e-12 * r);
    EXPECT_NEAR(((cylinder->getEnd() + cylinder->getBegin()) / 2.0 - vec(2, 4, 6)).mag(), 0.0, 1e-12 * r);
    EXPECT_DOUBLE_EQ(cylinder->getRadius2(), 0.25 * r);
#endif

    // Each shape has a drawing call of its own, so a count of 1 shows that the shape was drawn and
    // that no other element used its call.
    RenderTargetRecord target(&view);
    for (int i = 0; i < range.getNumberOfElements(); ++i)
        range.getGuiRangeElement(i)->interactiveRender(&target);
    EXPECT_EQ(target.count(QStringLiteral("renderInteractiveSphere")), 1);
    EXPECT_EQ(target.count(QStringLiteral("renderInteractiveBox")), 1);
    EXPECT_EQ(target.count(QStringLiteral("renderInteractivePlane")), 1);
#if KELVOR_DIM == 3
    EXPECT_EQ(target.count(QStringLiteral("renderInteractiveCylinder")), 1);
#endif
}

TEST_F(GuiRangeRegistered, GenericWordsReadBackThroughThePhrase)
{
    GuiRange range;
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range component-id-list 3 5 not")));
    auto* generic = dynamic_cast<GuiRangeElementGeneric*>(range.getGuiRangeElement(0));
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->getWords(), QStringLiteral("component-id-list 3 5 not"));
    QSignalSpy words(generic, &GuiRangeElementGeneric::wordsChanged);
    EXPECT_TRUE(generic->setWords(QStringLiteral("component-id-list 7")));
    // The new words replace the old ones whole: the not of the first phrase is gone because the
    // new text does not repeat it.
    EXPECT_EQ(generic->getWords(), QStringLiteral("component-id-list 7"));
    // At least one signal is asked for, so the test does not fix how often the words are reported
    // during one change.
    EXPECT_GE(words.count(), 1);
    // Another kind, two elements, a bad value or a word left over: refused, nothing changed.
    for (const char* bad : {"id 7", "component-id-list 1 component-id-list 2", "component-id-list x",
                            "component-id-list 2 teapot"}) {
        SCOPED_TRACE(bad);
        // Declared inside the loop, so a message left by an earlier text cannot satisfy the check
        // for this one.
        QString error;
        EXPECT_FALSE(generic->setWords(QString::fromLatin1(bad), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(generic->getWords(), QStringLiteral("component-id-list 7"));
    }
}

namespace {
// Picks at one pixel stand for objects 10 + pick of type 5.
class PickingTarget : public RenderTargetRecord {
public:
    std::vector<PickObject> getPickObjects(const std::vector<uint32_t>& picks) override
    {
        std::vector<PickObject> out;
        for (uint32_t p : picks) {
            PickObject o;
            // Pick 9 stands for an object without an id and pick 8 for one of another type, the
            // two cases the list has to leave out. Picks 1 and 2 become ids 11 and 12.
            o.id_ = p == 9 ? 0 : 10 + p;
            o.type_ = p == 8 ? 6 : 5;
            out.push_back(o);
        }
        return out;
    }
};
} // namespace

TEST_F(GuiRangeRegistered, IdListTakesTheObjectsUnderTheMouse)
{
    GuiRange range;
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range id-list 4 5")));
    auto* ids = dynamic_cast<GuiRangeElementIDList*>(range.getGuiRangeElement(0));
    ASSERT_NE(ids, nullptr);
    // The list's type has to equal the one the target gives to its picks, or none of them would be
    // accepted.
    ids->setType(5);
    PickingTarget target;
    target.setPicks(QPoint(20, 20), {1, 2, 1, 8, 9});
    // Repeats once, other types and objects without an id left out.
    EXPECT_EQ(ids->getIDList(&target, QPoint(20, 20)), (QList<quint64>{11, 12}));
    // No picks were set for this pixel, so there is nothing to collect.
    EXPECT_TRUE(ids->getIDList(&target, QPoint(300, 300)).isEmpty());

    ids->addEntry(11, false);
    // Id 4 is already in the list, so this switches the entry off instead of adding a second one.
    // Id 11 is new and goes in switched off.
    ids->addEntry(4, false);
    EXPECT_EQ(ids->getAllEntries(true), (QVector<quint64>{4, 5, 11}));
    // The flag decides whether entries that are switched off are included. With 4 and 11 off, 5 is
    // what remains.
    EXPECT_EQ(ids->getAllEntries(false), (QVector<quint64>{5}));
    ids->setEntryState(11, true);
    EXPECT_TRUE(ids->getEntryState(11));
    // The phrase carries the entries that are on: 4 is still off and stays out, while 11 was
    // switched on just before.
    EXPECT_EQ(range.getCommandSwitches().first().trimmed(), QStringLiteral("id-list 5 11"));
    // The default keeps the ids, switched off.
    ids->calculateDefault(nullptr, nullptr, false);
    EXPECT_EQ(ids->getAllEntries(true).size(), 3);
    EXPECT_TRUE(ids->getAllEntries(false).isEmpty());

    // The entries' list: a tick sets the entry, an entry added or set shows there.
    QWidget parent;
    QListWidget* list = nullptr;
    for (QWidget* w : ids->addControls(&parent))
        if (auto* l = w->findChild<QListWidget*>())
            list = l;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    // Rows follow the order of the entries, so row 1 is id 5. The default had switched everything
    // off, which leaves 5 as the one entry that is on.
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(ids->getAllEntries(false), (QVector<quint64>{5}));
    ids->addEntry(30, true);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("30"));
    EXPECT_EQ(list->item(3)->checkState(), Qt::Checked);
    // Here the state is set by id: 4 is the first entry and so shows in row 0.
    ids->setEntryState(4, true);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
}

TEST_F(GuiRangeRegistered, IdListFollowsChangesMadeThroughItsElementAndOutlivesIt)
{
    GuiRange range;
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range id-list 4 5")));
    auto* engine = static_cast<IRangeElementUIntPtrList*>(
        dynamic_cast<RangeElement*>(range.getIRangeElement(0))
            ->convertToTypeNC(IRangeElementUIntPtrList::type_));
    ASSERT_NE(engine, nullptr);
    // The range keeps its own counterpart for this element. The test holds a second one, which has
    // to follow the element's changes even though they do not pass through it.
    std::unique_ptr<GuiRangeElement> edited(gui_.create(range.getIRangeElement(0), nullptr));
    auto* ids = dynamic_cast<GuiRangeElementIDList*>(edited.get());
    ASSERT_NE(ids, nullptr);
    QWidget parent;
    QListWidget* list = nullptr;
    for (QWidget* w : ids->addControls(&parent))
        if (auto* l = w->findChild<QListWidget*>())
            list = l;
    ASSERT_NE(list, nullptr);
    // Changes made by command, straight to the engine element, show in the list.
    engine->addEntry(9);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("9"));
    // The engine's element takes a position here, not an id as the counterpart does: position 0 is
    // id 4, and 5 and 9 stay on.
    engine->setEntryState(0, false);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(ids->getAllEntries(false), (QVector<quint64>{5, 9}));

    range.removeElement(0);
    EXPECT_EQ(ids->getElement(), nullptr);
    // The entries live in the element, so with it gone the counterpart has none left to report.
    EXPECT_TRUE(ids->getAllEntries(true).isEmpty());
    ids->addEntry(12, true);
    ids->setEntryState(5, false);
    ids->calculateDefault(nullptr, nullptr, false);
    EXPECT_EQ(ids->getModeFromPosition(nullptr, QPoint(1, 1), false), 0);
    // The widget keeps the three rows it had: after the removal, neither the added entry 12 nor
    // the default reaches it.
    EXPECT_EQ(list->count(), 3);
}

TEST_F(GuiRangeRegistered, PropertyFieldsSetTheirElementOnce)
{
    struct Case {
        const char* phrase;
        // The casts in these functions are unchecked, so each phrase has to produce the
        // counterpart class its function names.
        std::function<void(GuiRangeElement*)> edit;
        const char* words; // the element's words afterwards
    };
    const Case cases[] = {
        {"range id 3", [](GuiRangeElement* g) { static_cast<GuiRangeElementUIntPtr*>(g)->setSecond(QStringLiteral("9")); },
         "id 3 9"},
        {"range volume 1 2", [](GuiRangeElement* g) { static_cast<GuiRangeElementReal*>(g)->setHigh(5.0); },
         "volume 1 5"},
        {"range group 'a'", [](GuiRangeElement* g) { static_cast<GuiRangeElementGroup*>(g)->setGroup(QStringLiteral("b")); },
         "group b"},
        {"range extra 2 1 3", [](GuiRangeElement* g) { static_cast<GuiRangeElementExtra*>(g)->setIndex(4); },
         "extra 4 1 3"},
        {"range name a b", [](GuiRangeElement* g) { static_cast<GuiRangeElementName*>(g)->setNames(QStringLiteral("C d")); },
         ""}, // the engine writes no names (its switches are the qualifiers only)
        {"range component-id-list 3", [](GuiRangeElement* g) {
             static_cast<GuiRangeElementGeneric*>(g)->setWords(QStringLiteral("component-id-list 4"));
         },
         "component-id-list 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase);
        GuiRange range;
        ASSERT_TRUE(modifyRange(range, QString::fromLatin1(c.phrase)));
        GuiRangeElement* g = range.getGuiRangeElement(0);
        QSignalSpy changed(g, &GuiRangeElement::changed);
        c.edit(g);
        // The setter writes to the element, and the element's change comes back to its
        // counterpart. This must still add up to one signal and not one for each direction.
        EXPECT_EQ(changed.count(), 1);
        QStringList words;
        // The engine may hand out padded or blank words, so they are trimmed and the blanks
        // dropped before joining; the table can then be written with single spaces.
        for (const QString& w : static_cast<RangeElement*>(g->getElement())->getCommandSwitches())
            if (!w.trimmed().isEmpty())
                words << w.trimmed();
        EXPECT_EQ(words.join(QLatin1Char(' ')), QString::fromLatin1(c.words));
    }
    // The names, lower-cased; a text that is no identifier changes nothing and the field gets
    // the value back.
    GuiRange range;
    ASSERT_TRUE(modifyRange(range, QStringLiteral("range id 3")));
    // Added by name instead of by phrase, so it starts without names and stands behind the id at
    // index 1.
    range.addElement(QStringLiteral("Name"), QString());
    auto* names = static_cast<GuiRangeElementName*>(range.getGuiRangeElement(1));
    QSignalSpy namesText(names, &GuiRangeElementName::namesChanged);
    // Capital letters, a double space and the wrong order at once: the text comes back
    // lower-cased, sorted and joined by single spaces.
    names->setNames(QStringLiteral("Zed  y"));
    EXPECT_EQ(names->getNamesText(), QStringLiteral("y zed"));
    ASSERT_EQ(namesText.count(), 1);
    auto* ids = static_cast<GuiRangeElementUIntPtr*>(range.getGuiRangeElement(0));
    QSignalSpy first(ids, &GuiRangeElementUIntPtr::firstChanged);
    QSignalSpy changed(ids, &GuiRangeElement::changed);
    for (const char* bad : {"x", "0", "-2", ""})
        ids->setFirst(QString::fromLatin1(bad));
    EXPECT_EQ(changed.count(), 0);
    // One signal for each of the four refused texts, though the element did not change. It carries
    // the 3 still held, so that a field showing the refused text can be set back.
    ASSERT_EQ(first.count(), 4);
    EXPECT_EQ(first.last().at(0).toString(), QStringLiteral("3"));
}

TEST_F(GuiRangeRegistered, PanelSetsTheRangeAndAsksToLoadAndStore)
{
    GuiRange range;
    QWidget parent;
    // These are the panels of the range itself, not of one of its elements; the range is still
    // empty.
    const QList<QWidget*> panels = range.addControls(&parent);
    QSignalSpy load(&range, &GuiRange::loadRange);
    QSignalSpy store(&range, &GuiRange::storeRange);
    QList<QToolButton*> buttons;
    QList<QCheckBox*> boxes;
    for (QWidget* w : panels) {
        buttons += w->findChildren<QToolButton*>();
        boxes += w->findChildren<QCheckBox*>();
    }
    // The panels' own open arrows are tool buttons too: the two with tool tips are ours.
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->toolTip().isEmpty(); }),
                  buttons.end());
    ASSERT_EQ(buttons.size(), 2);
    // The buttons are clicked a different number of times, so the counts tell them apart: the
    // first one loads, twice, and the second one stores, once. Swapped connections would give 1
    // and 2.
    buttons[1]->click();
    buttons[0]->click();
    buttons[0]->click();
    EXPECT_EQ(load.count(), 2);
    EXPECT_EQ(store.count(), 1);
    ASSERT_EQ(boxes.size(), 4);
    // The boxes are used by position: the first sets the union, the third shows the render mode
    // setting. One is checked from widget to range and the other from range to widget.
    boxes[0]->click();
    EXPECT_TRUE(range.getUnion());
    range.setRenderModeSpecific(true);
    EXPECT_TRUE(boxes[2]->isChecked());
}
