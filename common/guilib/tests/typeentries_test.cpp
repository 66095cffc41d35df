// The type manager and the user-defined data entries, offscreen, over the fake engine holding
// the engine's own user-defined lists and label list: labels, positions, things and the query
// lines of each kind; picks of other types and failed look-ups; the back history of the query
// window; the entries the main window registers at start-up.
#include "guilib/src/informationboxhistory.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/typeentryud.h"
#include "guilib/src/typemanager.h"

#include "guihost/src/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "kernel/src/label.h"
#include "module/src/noticemanager.h"
#include "plugshape/include/udtypelist.h"
#include "tavi/src/parameter.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace typeentries_test {
namespace {

DVect at(double x, double y, double z = 0.0)
{
    DVect p;
    p[0] = x;
    p[1] = y;
#if KELVOR_DIM == 3
    p[2] = z;
#else
    (void)z;
#endif
    return p;
}

QStringList lines(const InformationBox& box)
{
    QStringList out;
    for (int i = 0; i < box.rowCount(); ++i)
        out << box.rowTitle(i) + " " + box.rowValue(i);
    return out;
}

template <typename List>
QString name()
{
    return QString::fromLatin1(typeid(List).name());
}

class TypeEntries : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("typeentries_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        program_.registerInterface(name<IUDScalarList>(), static_cast<IUDScalarList*>(&scalars_), false);
        program_.registerInterface(name<IUDVectorList>(), static_cast<IUDVectorList*>(&vectors_), false);
        program_.registerInterface(name<IUDTensorList>(), static_cast<IUDTensorList*>(&tensors_), false);
        program_.registerInterface(name<ILabelList>(), static_cast<ILabelList*>(&labels_), false);
        GuiProgram::global_->setProgram(&program_);
        manager_ = std::make_unique<TypeManager>();
        manager_->registerEntry(new TypeEntryUDScalar);
        manager_->registerEntry(new TypeEntryUDVector);
        manager_->registerEntry(new TypeEntryUDTensor);
    }
    void TearDown() override
    {
        manager_.reset();
        GuiProgram::global_->setProgram(nullptr);
    }
    template <typename List, typename T>
    auto* add(List& list, uint64_t id, const DVect& position, const T& value)
    {
        auto* o = new typename List::object_type;
        o->position(position);
        o->value() = value;
        return list.push_back(o, id);
    }
    // A scalar in two named slots with a number and a text extra.
    void addGrouped(uint64_t id)
    {
        auto* s = add(scalars_, id, at(1, 2, 3), 2.5);
        s->addGroup(kelvor::IGroupID(kelvor::ISlotID(nullptr, GroupList::namedSlot_, IString("rock")),
                                     IString("granite")));
        s->addGroup(kelvor::IGroupID(kelvor::ISlotID(nullptr, GroupList::namedSlot_, IString("zone")),
                                     IString("north")));
        s->setExtra(0, tavi::Parameter(7.5));
        s->setExtra(1, tavi::Parameter("wet"));
    }
    static PickObject pick(uint64_t id, uint32_t type) { return PickObject{id, type, 0, QVariant()}; }
    QStringList query(const PickObject& p)
    {
        InformationBox box;
        manager_->fillInformationBox(&box, p);
        return QStringList{box.windowTitle()} + lines(box);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    NoticeManager notices_;
    FakeProgram program_;
    UDScalarList scalars_{"scalar"};
    UDVectorList vectors_{"vector"};
    UDTensorList tensors_{"tensor"};
    LabelList labels_;
    std::unique_ptr<TypeManager> manager_;
};

TEST_F(TypeEntries, TypesAreTheObjectsOwnCodesKnownWithoutTheEngine)
{
    GuiProgram::global_->setProgram(nullptr);
    const UDScalar s;
    const UDVector v;
    const UDTensor t;
    EXPECT_EQ(TypeEntryUDType<IUDScalarList>::type(), s.getType());
    EXPECT_EQ(TypeEntryUDType<IUDVectorList>::type(), v.getType());
    EXPECT_EQ(TypeEntryUDType<IUDTensorList>::type(), t.getType());
    EXPECT_EQ(TypeEntryUDType<IUDTensorList>::label(), QString(t.getTypeName()));
    EXPECT_EQ(UDList<IUDScalarList>::interfaceName(),
              KELVOR_DIM == 3 ? "N8kelvor3d13IUDScalarListE" : "N8kelvor2d13IUDScalarListE");
}

TEST_F(TypeEntries, LabelsPositionsAndThings)
{
    add(scalars_, 4, at(1, 2, 3), 1.0);
    add(vectors_, 5, at(4, 5, 6), at(1, 0, 0));
    add(tensors_, 6, at(7, 8, 9), SymTensor(1, 2, 3));
    const uint32_t s = TypeEntryUDScalar::type(), v = TypeEntryUDVector::type(), t = TypeEntryUDTensor::type();
    const struct Case {
        PickObject pick;
        QString label;
        DVect position;
        bool thing;
    } cases[] = {
        {pick(4, s), "UDScalar 4", at(1, 2, 3), true},
        {pick(5, v), "UDVector 5", at(4, 5, 6), true},
        {pick(6, t), "UDTensor 6", at(7, 8, 9), true},
        // No object of that ID: a label still, but the zero position and no thing.
        {pick(9, s), "UDScalar 9", at(0, 0, 0), false},
        // A scalar's ID under the vector type is no scalar.
        {pick(4, v), "UDVector 4", at(0, 0, 0), false},
        // A type nobody answers for goes to the base: nothing.
        {pick(4, 12345), "", at(0, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(manager_->getLabel(c.pick), c.label);
        EXPECT_EQ(manager_->getPosition(c.pick), c.position);
        const kelvor::IThing* thing = manager_->getIThing(c.pick);
        EXPECT_EQ(thing != nullptr, c.thing);
        if (thing) {
            EXPECT_EQ(thing->getID(), c.pick.id_);
        }
        EXPECT_EQ(manager_->supportsQuery(c.pick.type_), c.pick.type_ != 12345);
    }
}

TEST_F(TypeEntries, QueryLinesOfEachKind)
{
    addGrouped(1);
    add(scalars_, 2, at(0, 0, 0), -1.0);
    add(vectors_, 3, at(0, 0, 0), KELVOR_DIM == 3 ? at(0, 3, -4) : at(3, 4));
    add(tensors_, 4, at(0, 0, 0), SymTensor(3, 1, 2));
    add(tensors_, 5, at(0, 0, 0), SymTensor(2, 2, 0, 1));
    const uint32_t s = TypeEntryUDScalar::type(), v = TypeEntryUDVector::type(), t = TypeEntryUDTensor::type();
    const bool d3 = KELVOR_DIM == 3;
    const QString origin = d3 ? "(0,0,0)" : "(0,0)";
    const auto dir = [d3](const char* three, const char* two) { return QString(d3 ? three : two); };
    const struct Case {
        PickObject pick;
        QStringList lines;
    } cases[] = {
        // Groups in the object's order, extras counted from 1 (a number and a text).
        {pick(1, s),
         {"UDScalar 1", d3 ? "Position: (1,2,3)" : "Position: (1,2)", "Value: 2.5",
          "Group Slot rock granite", "Group Slot zone north", "Extra 1 7.5", "Extra 2 wet"}},
        // No groups and no extras: position and value only.
        {pick(2, s), {"UDScalar 2", "Position: " + origin, "Value: -1"}},
        // Dip of the normal (0,3,-4): a downward normal is flipped up, dip acos(0.8); in 2D
        // the normal (3,4) (unit (0.6,0.8)) has the dip asin(0.6).
        {pick(3, v),
         d3 ? QStringList{"UDVector 3", "Position: (0,0,0)", "Value: (0,3,-4)", "Dip: 36.8699",
                          "Dip Direction: 180", "Magnitude: 5"}
            : QStringList{"UDVector 3", "Position: (0,0)", "Value: (3,4)", "Dip: 36.8699",
                          "Magnitude: 5"}},
        // Diagonal: principal values sorted, directions the axes.
        {pick(4, t),
         {"UDTensor 4", "Position: " + origin, "XX: 3", "YY: 1", "ZZ: 2", "XY: 0", "XZ: 0",
          "YZ: 0", "Minimum Principal: 1", "Intermediate Principal: 2",
          "Maximum Principal: 3", "Minimum Direction: " + dir("(0,1,0)", "(0,1)"),
          "Intermediate Direction: " + dir("(0,0,1)", "(0,0)"),
          "Maximum Direction: " + dir("(1,0,0)", "(1,0)")}},
        // General: 2 +- 1 in the xy plane, 0 along z (the signs are the decomposition's).
        {pick(5, t),
         {"UDTensor 5", "Position: " + origin, "XX: 2", "YY: 2", "ZZ: 0", "XY: 1", "XZ: 0",
          "YZ: 0", "Minimum Principal: 0", "Intermediate Principal: 1",
          "Maximum Principal: 3", "Minimum Direction: " + dir("(0,0,-1)", "(0,0)"),
          "Intermediate Direction: " + dir("(0.707107,-0.707107,0)", "(0.707107,-0.707107)"),
          "Maximum Direction: " + dir("(-0.707107,-0.707107,0)", "(-0.707107,-0.707107)")}},
        // Missing object, or the pick of another kind: the title alone.
        {pick(9, s), {"UDScalar 9"}},
        {pick(1, v), {"UDVector 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.first().toStdString());
        EXPECT_EQ(query(c.pick), c.lines);
    }
    // Without a program every entry ends quietly.
    GuiProgram::global_->setProgram(nullptr);
    EXPECT_EQ(query(pick(1, s)), QStringList{"UDScalar 1"});
    EXPECT_EQ(manager_->getIThing(pick(1, s)), nullptr);
    EXPECT_EQ(manager_->getPosition(pick(1, s)), at(0, 0, 0));
}

TEST_F(TypeEntries, LabelTypeQueryAndPosition)
{
    kelvorxd::Label* label = labels_.create(at(1, 2, 3), "mark");
    label->setEnd(at(4, 5, 6));
    label->setArrow(true);
    label->setText("see here");
    const uint32_t type = TypeManager::getLabelType();
    ASSERT_EQ(type, labels_.getLabelGeneralType());
    const PickObject p = pick(label->getID(), type);
    EXPECT_TRUE(manager_->supportsQuery(type));
    EXPECT_TRUE(manager_->supportsPosition(type));
    EXPECT_EQ(manager_->getPosition(p), at(1, 2, 3));
    const bool d3 = KELVOR_DIM == 3;
    EXPECT_EQ(query(p), (QStringList{"Label mark", "Name: mark", "Type: Label",
                                     d3 ? "Position: (1,2,3)" : "Position: (1,2)",
                                     d3 ? "End: (4,5,6)" : "End: (4,5)", "Arrow: on",
                                     "Text: see here",
                                     QStringLiteral("ID: %1").arg(label->getID())}));
    // No such label: no window, the zero position.
    const PickObject missing = pick(label->getID() + 10, type);
    EXPECT_FALSE(manager_->query(nullptr, missing));
    EXPECT_EQ(manager_->getPosition(missing), at(0, 0, 0));
}

TEST_F(TypeEntries, HistoryTypeWaitsForTheEngine)
{
    // No history list in the fake engine: 0, asked again next time.
    EXPECT_EQ(TypeManager::getHistoryType(), 0u);
    EXPECT_EQ(TypeManager::getHistoryType(), 0u);
}

TEST_F(TypeEntries, BackHistory)
{
    for (uint64_t id : {1, 2, 3})
        add(scalars_, id, at(double(id), 0, 0), double(id) * 10.0);
    const uint32_t s = TypeEntryUDScalar::type();
    std::unique_ptr<InformationBox> made(manager_->createInformationBox(nullptr));
    auto* box = dynamic_cast<InformationBoxHistory*>(made.get());
    ASSERT_NE(box, nullptr);
    QToolButton* back = box->backButton();
    EXPECT_EQ(back->toolTip(), "Go Back To Previous Object");
    EXPECT_EQ(box->getButtonLayout()->indexOf(back), 0);
    EXPECT_FALSE(back->isEnabled());
    const auto shown = [&] { return box->windowTitle() + " " + lines(*box).value(1); };
    const auto ids = [&] {
        QList<uint64_t> out;
        for (const PickObject& p : box->stack())
            out << p.id_;
        return out;
    };
    manager_->fillInformationBox(box, pick(1, s));
    EXPECT_FALSE(back->isEnabled());
    manager_->fillInformationBox(box, pick(2, s));
    EXPECT_TRUE(back->isEnabled());
    manager_->fillInformationBox(box, pick(3, s));
    EXPECT_EQ(ids(), (QList<uint64_t>{1, 2, 3}));
    const struct Step {
        QString shown;
        QList<uint64_t> stack;
        bool enabled;
    } steps[] = {
        {"UDScalar 2 Value: 20", {1, 2}, true},
        {"UDScalar 1 Value: 10", {1}, false},
    };
    for (const Step& step : steps) {
        back->click();
        EXPECT_EQ(shown(), step.shown);
        EXPECT_EQ(ids(), step.stack);
        EXPECT_EQ(back->isEnabled(), step.enabled);
    }
    // From the first object (the button is disabled there, the slot still answers): the
    // history empties and the box stays as it is; again, nothing.
    for (int i = 0; i < 2; ++i) {
        box->goBack();
        EXPECT_EQ(shown(), "UDScalar 1 Value: 10");
        EXPECT_TRUE(box->stack().empty());
        EXPECT_FALSE(back->isEnabled());
    }
    // Clearing the lines keeps the history; the first object after an empty history leaves
    // the button disabled.
    manager_->fillInformationBox(box, pick(2, s));
    EXPECT_FALSE(back->isEnabled());
    box->clear();
    EXPECT_EQ(box->rowCount(), 0);
    EXPECT_EQ(ids(), QList<uint64_t>{2});
}


class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(TypeEntries, StartUpMakesTheManagerWithTheThreeEntries)
{
    manager_.reset();
    {
        StartWindow window;
        window.build();
        auto* made = dynamic_cast<TypeManager*>(TypeManagerBase::global_);
        ASSERT_NE(made, nullptr);
        for (uint32_t type : {TypeEntryUDScalar::type(), TypeEntryUDVector::type(),
                              TypeEntryUDTensor::type()}) {
            const TypeEntry* entry = made->find(type);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->getType(), type);
        }
        EXPECT_NE(dynamic_cast<const TypeEntryUDVector*>(made->find(TypeEntryUDVector::type())),
                  nullptr);
        // The program's query windows have the back button.
        std::unique_ptr<InformationBox> box(made->createInformationBox(nullptr));
        EXPECT_NE(dynamic_cast<InformationBoxHistory*>(box.get()), nullptr);
    }
    EXPECT_EQ(TypeManagerBase::global_, nullptr);
}

} // namespace
} // namespace typeentries_test
