// The type manager and its query window, offscreen: a pick goes to the entry of its type, a
// type without an entry gets the neutral answers, conversion asks the entry of the pick's
// type, and the window lists its rows in the order they were added.
#include "drawitem/src/informationbox.h"
#include "drawitem/src/typemanager.h"

#include "viewframe/tests/widgetsuite.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace kelvorxd;

namespace {

// Two differing codes: the tests give the first an entry, while the second stands for a type
// without one until Plain is registered.
constexpr uint32_t ballType = 77;
constexpr uint32_t zoneType = 78;

// Stands for an engine object; only its address is compared.
const char ballThing = 0;
// No IThing lives at this address, so the pointer may be compared but must never be followed.
const kelvor::IThing* ballThingAddress()
{
    return reinterpret_cast<const kelvor::IThing*>(&ballThing);
}

// Derives its answers from the pick's id, so expected values can be worked out by hand: id 5 has
// the label "Ball 5" and the position 5 in each component.
class BallEntry : public TypeEntry {
public:
    explicit BallEntry(QString label = QStringLiteral("Ball")) : label_(std::move(label)) {}
    uint32_t getType() const override { return ballType; }
    bool supportsPosition(uint32_t) const override { return true; }
    bool supportsQuery(uint32_t) const override { return true; }
    QString getLabel(const PickObject& pick) const override
    {
        return QStringLiteral("%1 %2").arg(label_).arg(pick.id_);
    }
    DVect getPosition(const PickObject& pick) const override { return DVect(double(pick.id_)); }
    // Id 5 alone has an object; the other ids show the null answer.
    const kelvor::IThing* getIThing(const PickObject& pick) const override
    {
        return pick.id_ == 5 ? ballThingAddress() : nullptr;
    }
    void query(InformationBox* box, const PickObject& pick) const override
    {
        box->addGeneral(QStringLiteral("ID:"), uint64_t(pick.id_));
        box->addVector(QStringLiteral("Position:"), getPosition(pick));
    }
    bool canConvert(uint32_t type) const override { return type == zoneType; }
    // Does not check the type itself and would turn id 5 into 105 for whatever type is passed. The
    // manager has to ask canConvert first to give the empty pick for a refused type.
    PickObject convert(const PickObject& pick, uint32_t type) const override
    {
        PickObject out;
        out.id_ = pick.id_ + 100;
        out.type_ = type;
        return out;
    }

private:
    QString label_;
};

PickObject pickOf(uint64_t id, uint32_t type)
{
    PickObject p;
    p.id_ = id;
    p.type_ = type;
    return p;
}

// Joins title and value, so one list comparison checks the number, order and text of the rows.
QStringList rowsOf(const InformationBox& box)
{
    QStringList out;
    for (int i = 0; i < box.rowCount(); ++i)
        out << box.rowTitle(i) + QLatin1Char('=') + box.rowValue(i);
    return out;
}

// The test fixture, not the manager under test, which is TypeManagerBase.
class TypeManager : public viewframetest::WidgetSuite {};

TEST_F(TypeManager, DispatchesByTypeAndAnswersNeutrallyForATypeWithoutEntry)
{
    TypeManagerBase manager;
    manager.registerEntry(new BallEntry);
    struct Case {
        uint32_t type;
        bool position;
        QString label;
        double at;
        bool thing;
        bool converts;
    };
    const Case cases[] = {
        {ballType, true, QStringLiteral("Ball 5"), 5.0, true, true},
        {zoneType, false, QString(), 0.0, false, false},
        {0, false, QString(), 0.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Id 5 is the one with an object, so a null in the later rows is due to the type and not
        // to the id.
        const PickObject pick = pickOf(5, c.type);
        EXPECT_EQ(manager.supportsPosition(c.type), c.position);
        EXPECT_EQ(manager.supportsQuery(c.type), c.position);
        EXPECT_EQ(manager.getLabel(pick), c.label);
        EXPECT_EQ(manager.getPosition(pick), DVect(c.at));
        EXPECT_EQ(manager.getIThing(pick) == ballThingAddress(), c.thing);
        EXPECT_EQ(manager.canConvert(c.type, zoneType), c.converts);
        const PickObject converted = manager.convert(pick, zoneType);
        // The entry adds 100 to the id, so 5 becomes 105. Without a conversion the pick comes back
        // with id 0 and type 0.
        EXPECT_EQ(converted.id_, c.converts ? 105u : 0u);
        EXPECT_EQ(converted.type_, c.converts ? zoneType : 0u);
    }
    // Conversion to a type the entry does not convert to gives the empty pick.
    EXPECT_FALSE(manager.canConvert(ballType, ballType));
    EXPECT_EQ(manager.convert(pickOf(5, ballType), ballType).type_, 0u);
    // The default entry: nothing but its type.
    struct Plain : TypeEntry {
        uint32_t getType() const override { return zoneType; }
    };
    // Plain overrides nothing but getType, so having an entry is not enough: query and conversion
    // stay refused until an entry allows them.
    manager.registerEntry(new Plain);
    EXPECT_FALSE(manager.supportsQuery(zoneType));
    EXPECT_FALSE(manager.canConvert(zoneType, ballType));
    EXPECT_EQ(manager.getGroup(pickOf(1, zoneType), kelvor::ISlotID()), QString());
}

TEST_F(TypeManager, AnEntryOfATypeAlreadyHeldReplacesItAndTheGlobalFollowsTheManager)
{
    {
        TypeManagerBase manager;
        // Constructing a manager makes it the global one, with no further call.
        EXPECT_EQ(TypeManagerBase::global_, &manager);
        auto* first = new BallEntry(QStringLiteral("First"));
        manager.registerEntry(first);
        // Registering the same pointer again must not count as a replacement, or the manager would
        // delete the entry it goes on using.
        manager.registerEntry(first);
        manager.registerEntry(new BallEntry(QStringLiteral("Second")));
        EXPECT_EQ(manager.getLabel(pickOf(2, ballType)), QStringLiteral("Second 2"));
    }
    // Checked after the inner block has destroyed the manager; a pointer left set would dangle.
    EXPECT_EQ(TypeManagerBase::global_, nullptr);
}

TEST_F(TypeManager, FillingABoxSetsThePickTitleAndTheEntrysRows)
{
    TypeManagerBase manager;
    manager.registerEntry(new BallEntry);
    InformationBox box;
    // A leftover row: filling has to empty the box first, or this row would appear in the
    // comparison below.
    box.addEntry(QStringLiteral("Stale:"), QStringLiteral("row"));
    manager.fillInformationBox(&box, pickOf(3, ballType));
    EXPECT_EQ(box.getPickObject().id_, 3u);
    // The title is the label the entry gives for the pick.
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Ball 3"));
#if KELVOR_DIM == 3
    EXPECT_EQ(rowsOf(box), (QStringList{"ID:=3", "Position:=(3,3,3)"}));
#else
    EXPECT_EQ(rowsOf(box), (QStringList{"ID:=3", "Position:=(3,3)"}));
#endif
}

TEST_F(TypeManager, AQueryOfATypeWithoutEntryOpensNoWindow)
{
    TypeManagerBase manager;
    manager.registerEntry(new BallEntry);
    // Has to return at once. A window opened here would run modally with nobody to close it, and
    // the test would hang.
    EXPECT_FALSE(manager.query(nullptr, pickOf(1, zoneType)));
    // A supported type runs the window modally; it is closed as soon as it shows.
    bool shown = false;
    // Set up before the query, because query does not return while the window is open. The timer
    // fires from the window's own event loop.
    QTimer::singleShot(0, [&shown] {
        if (auto* box = qobject_cast<InformationBox*>(QApplication::activeModalWidget())) {
            // Two rows are expected, the id and the position that BallEntry adds.
            shown = box->rowCount() == 2;
            // Ends the modal loop, which lets the query below return.
            box->accept();
        }
    });
    EXPECT_TRUE(manager.query(nullptr, pickOf(1, ballType)));
    // Proves that the timer met an open window with its rows filled in; the return value alone
    // would not show that.
    EXPECT_TRUE(shown);
}

TEST_F(TypeManager, TheBoxListsItsRowsInTheOrderAddedAndClearEmptiesIt)
{
    InformationBox box;
    box.addGeneral(QStringLiteral("Text:"), QStringLiteral("a b"));
    box.addGeneral(QStringLiteral("Int:"), -4);
    // The largest 64-bit value. Passing through a signed integer or a double would change its
    // digits.
    box.addGeneral(QStringLiteral("Big:"), uint64_t(18446744073709551615ull));
    // Doubles are shown with six significant digits: one third becomes 0.333333, and 1234567 in
    // the vector below becomes 1.23457e+06.
    box.addGeneral(QStringLiteral("Double:"), 1.0 / 3.0);
    box.addGeneral(QStringLiteral("Bool:"), true);
    box.addEntry(QStringLiteral("Tiny:"), 1.5e-12);
    box.addVariant(QStringLiteral("Variant:"), QVariant(2.5));
    box.addVector(QStringLiteral("V2:"), DVect2(1, -2));
    box.addVector(QStringLiteral("V3:"), DVect3(0.5, 0, 1234567));
    SymTensor t;
    t(0, 0) = 1;
    t(1, 1) = 2;
    t(2, 2) = 3;
    // Set once but seen twice: the tensor is symmetric, so the 4 also appears as the first value
    // of the second row.
    t(0, 1) = 4;
    box.addMatrix(QStringLiteral("Tensor:"), t);
    box.finish();
    EXPECT_EQ(rowsOf(box),
              (QStringList{"Text:=a b", "Int:=-4", "Big:=18446744073709551615", "Double:=0.333333",
                           "Bool:=true", "Tiny:=1.5e-12", "Variant:=2.5", "V2:=(1,-2)",
                           "V3:=(0.5,0,1.23457e+06)", "Tensor:=((1,4,0),(4,2,0),(0,0,3))"}));
    box.clear();
    EXPECT_EQ(box.rowCount(), 0);
    // A box can be filled again after finish and clear, and starts from its first row.
    box.addEntry(QStringLiteral("After:"), QStringLiteral("x"));
    EXPECT_EQ(rowsOf(box), QStringList{"After:=x"});
    // The Close button is the last of the button row.
    QLayout* buttons = box.getButtonLayout();
    // Checked first because the index below is count - 1, which would be -1 for an empty row.
    ASSERT_GT(buttons->count(), 0);
    // An item that holds no widget, or one that is no button, gives null here and is caught by the
    // next check.
    auto* close = qobject_cast<QPushButton*>(buttons->itemAt(buttons->count() - 1)->widget());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
}

} // namespace
