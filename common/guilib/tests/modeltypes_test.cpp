// The Model page's types and operations, offscreen, in the test main window with types and
// operations of the test: the order of operations of equal weight and the mode shown, an
// operation id met twice, a type id met twice, the listing of plot item ids a type shares with
// another when it leaves the model, the operations menu, the enabling of the tools predicate by
// predicate, running an operation (the message for a type it does not work on, the working
// set), and in 3D the clip boxes and cut planes kept in step.
#include "guilib/src/modelpage.h"

#include "guilib/src/disambiguator.h"
#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modeltools.h"
#include "guilib/tests/boxanswers.h"
#include "guilib/tests/modelviewfixture.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include "guilib/tests/qstringprint.h"

#include <QtWidgets/QMenu>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// An operation that records the working set it is given and hands back the one scripted.
struct WorkingSetScript {
    // Handed to the page as the operation's outgoing working set on each successful run. The test
    // changes it between runs.
    QStringList result;
    // One entry per successful run, in run order, each a copy of the working set as it stood when
    // the operation started.
    std::vector<QStringList> seen;
};

// The script is held by pointer and shared by every copy made through instantiate(), so a test
// sees the runs of whichever instance the page triggers and can change the next result without
// reaching into that instance.
class WorkingSetOperation : public TestModeOperation {
public:
    WorkingSetOperation(int id, const QString& name, float weight, WorkingSetScript* script)
        : TestModeOperation(id, name, weight), script_(script)
    {
    }
    // Passes the script pointer on with the id, name and weight. A copy without it could not
    // record into the test's script. The types are not constructor arguments, so addMots(this) has
    // to follow for the copy to work on the same types as this operation.
    ModelOperation* instantiate(ModelOperation* parent) const override
    {
        auto* op = new WorkingSetOperation(operationId(), getPluginName(), sortWeight(), script_);
        op->setParent(parent);
        op->addMots(this);
        return op;
    }
    // Succeeds only when the parameters are the page's own kind and carry a working set. Null or
    // other parameters make the dynamic_cast yield null, and the method then returns false with
    // nothing recorded and the outgoing set untouched.
    bool operate(ModelObjectType*, ModelObjectConnection*, OperationParams* params) override
    {
        auto* record = dynamic_cast<ModelPageOperationParams*>(params);
        if (!record || !record->matDbWorkingSet_)
            return false;
        // Stored by value, so what the page later does to its working set does not change the
        // record of this run.
        script_->seen.push_back(*record->matDbWorkingSet_);
        record->workingSetOut_ = script_->result;
        return true;
    }

private:
    // Not owned. It is dereferenced in operate() alone, so the script has to outlive the last run.
    // The script is a local of the test body, while the pages are cleared afterwards in
    // TearDown().
    WorkingSetScript* script_;
};

// Tests fill registries_ through the helpers, then build a page with makePage() and compare what
// it shows. Operations may also be registered while a page exists, and that page takes them in at
// once. The registries are new for each test, so ids such as 951 can be used again from test to
// test.
class ModelTypesTest : public ModelViewTest {
protected:
    // The base class tears the suite down but has no SetUpTestSuite() of its own, since
    // startSuite() needs a name. Without this call there would be no application and no fake
    // program for the tests.
    static void SetUpTestSuite() { startSuite("modeltypes_test"); }

    // The items are plot item names, which the tests make known to the plot item registry before
    // they build a page. The returned pointer serves to look up the type's connection and to
    // compare ids.
    LayerType* registerType(int id, const QString& name, const QStringList& items)
    {
        auto* type = new LayerType(id, name, items);
        registries_->types_.registerModelObjectType(type);
        return type;
    }
    // The types go in before the registration, because a page that already exists reads them at
    // that moment: the merging test registers on a live page and checks the types straight
    // afterwards.
    TestModeOperation* registerOperation(int id, const QString& name, float weight,
                                         const std::vector<const ModelObjectType*>& types = {})
    {
        auto* op = new TestModeOperation(id, name, weight);
        for (const ModelObjectType* type : types)
            op->addObjectType(type);
        registries_->operations_.registerModelOperation(op);
        return op;
    }
    // Keeps the order of the page's mode list, so a comparison checks the order as well as the
    // names.
    static QStringList modeNames(const ModelPage& page)
    {
        QStringList out;
        for (const ModelOperation* op : page.modeList())
            out << op->getPluginName();
        return out;
    }
    // Returns the first match in draw order, or null when the view has no item of that plug-in
    // name.
    static PlotItem* named(const Display* display, const QString& name)
    {
        for (int i = 0; i < display->size(); ++i)
            if (display->get(i)->getPluginName() == name)
                return display->get(i);
        return nullptr;
    }
    // The cast is unchecked, so this is for types made by registerType(), whose connections are
    // LayerConnection objects. The result belongs to the given page: another page has its own
    // connection for the same type.
    static LayerConnection* connectionOf(const ModelPage& page, const ModelObjectType* type)
    {
        return static_cast<LayerConnection*>(page.mocForMot(type));
    }
};

// Modes are listed by rising weight, and among equal weights the one registered last comes first.
// The mode shown at the start is the lightest, but among equals the one registered first. With
// Heavy 3, First 2 and Second 2 the list reads Second, First, Heavy, and First is shown although
// it is second in the list.
TEST_F(ModelTypesTest, OperationsOfEqualWeightListTheLaterFirstAndShowTheEarlier)
{
    const struct {
        std::vector<std::pair<const char*, float>> ops;
        QStringList order;
        const char* shown;
    } rows[] = {
        {{{"First", 2.0f}, {"Second", 2.0f}}, {"Second", "First"}, "First"},
        {{{"Heavy", 3.0f}, {"First", 2.0f}, {"Second", 2.0f}}, {"Second", "First", "Heavy"}, "First"},
        {{{"First", 2.0f}, {"Light", 1.0f}, {"Second", 2.0f}}, {"Light", "Second", "First"}, "Light"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        // New registries per row, otherwise the operations of the row before would appear in this
        // row's list.
        registries_ = std::make_unique<ModelRegistries>();
        // The ids have to differ within a row, since an id met again is merged into the earlier
        // operation instead of being listed.
        int id = 1;
        for (const auto& [name, weight] : row.ops)
            registerOperation(id++, QString::fromLatin1(name), weight);
        ListingPage* page = makePage();
        EXPECT_EQ(modeNames(*page), row.order);
        EXPECT_EQ(page->modelFrame()->currentModeName(), QString::fromLatin1(row.shown));
        // The page is destroyed here, before the registries it was built from are replaced.
        pages_.clear();
    }
    // One registered later goes before the others of its weight.
    registries_ = std::make_unique<ModelRegistries>();
    registerOperation(10, QStringLiteral("First"), 2.0f);
    ListingPage* page = makePage();
    registerOperation(11, QStringLiteral("Later"), 2.0f);
    EXPECT_EQ(modeNames(*page), (QStringList{"Later", "First"}));
}

// The operation met first wins: Beta comes with the same id 5, so its name is dropped and its
// types are added to Alpha. It brings Soil and then Rock; Rock is already there and is not
// doubled, and Soil goes to the end, which gives Rock, Soil.
TEST_F(ModelTypesTest, AnOperationIdMetAgainMergesItsTypes)
{
    LayerType* rock = registerType(951, QStringLiteral("Rock"), {});
    LayerType* soil = registerType(952, QStringLiteral("Soil"), {});
    registerOperation(5, QStringLiteral("Alpha"), 1.0f, {rock});
    ListingPage* page = makePage();
    registerOperation(5, QStringLiteral("Beta"), 1.0f, {soil, rock});
    ASSERT_EQ(modeNames(*page), QStringList{"Alpha"});
    QStringList types;
    for (const ModelObjectType* type : page->modeList().front()->objectTypes())
        types << type->publicName();
    EXPECT_EQ(types, (QStringList{"Rock", "Soil"}));
    // A second button would mean that the repeated id had been given a mode of its own in the
    // frame.
    EXPECT_EQ(page->modelFrame()->findChildren<OpModeToolButton*>().size(), 1);
}

TEST_F(ModelTypesTest, ATypeIdMetAgainKeepsItsConnectionAndAddsOnlyMissingItems)
{
    registerItems({QStringLiteral("Strata"), QStringLiteral("Veins")});
    LayerType* rock = registerType(951, QStringLiteral("Rock"), {QStringLiteral("Strata")});
    ListingPage* page = makePage();
    ModelObjectConnection* connection = page->mocForMot(rock);
    ASSERT_TRUE(connection);
    const Display* display = page->currentModelDisplay();
    // Axes comes from the page itself and not from a type. It stands after Strata here, which is
    // why an item added later ends up behind it.
    EXPECT_EQ(names(*display), (QStringList{"Strata", "Axes"}));
    // A separate object that is not registered and shares only the id 951 with rock, so the page
    // has to recognise the type by its id and not by its address.
    LayerType again(951, QStringLiteral("Rock"), {QStringLiteral("Strata"), QStringLiteral("Veins")});
    // The first round adds Veins, the one item missing. The second finds both items in the view
    // and must leave the list as it is.
    for (int round = 0; round < 2; ++round) {
        page->addMot(&again);
        EXPECT_EQ(page->mocForMot(rock), connection);
        EXPECT_EQ(names(*display), (QStringList{"Strata", "Axes", "Veins"}));
    }
}

// When a type leaves the model, the page asks for its item ids to be delisted, except those that
// another type still in the model also lists. Rock lists Strata, Grains and Beds, and Soil shares
// Strata: with Soil in the model Beds and Grains go, without it Strata goes too. The ids arrive in
// alphabetical order, not in the order Rock lists them.
TEST_F(ModelTypesTest, AnIdAnotherTypeInTheModelListsStaysListed)
{
    registerItems({QStringLiteral("Beds"), QStringLiteral("Grains"), QStringLiteral("Strata"),
                   QStringLiteral("Roots")});
    LayerType* rock = registerType(951, QStringLiteral("Rock"),
                                   {QStringLiteral("Strata"), QStringLiteral("Grains"), QStringLiteral("Beds")});
    LayerType* soil = registerType(952, QStringLiteral("Soil"), {QStringLiteral("Roots"), QStringLiteral("Strata")});
    const struct {
        bool soilInModel;
        QStringList delisted;
    } rows[] = {
        {true, {"Beds", "Grains"}},
        {false, {"Beds", "Grains", "Strata"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.soilInModel);
        ListingPage* page = makePage();
        // Set without emitting motExists, so nothing is delisted on Soil's account and the ids
        // recorded come from Rock's leaving alone.
        connectionOf(*page, soil)->exists_ = row.soilInModel;
        QStringList delisted;
        QObject::connect(page, &ModelPage::delistPlotItem, page,
                         [&](const QString& id) { delisted << id; });
        LayerConnection* leaving = connectionOf(*page, rock);
        // The flag changes before the signal goes out, so a receiver that asks the connection gets
        // the same answer as the signal's argument.
        leaving->exists_ = false;
        Q_EMIT leaving->motExists(leaving, false);
        EXPECT_EQ(delisted, row.delisted);
    }
}

TEST_F(ModelTypesTest, TheOperationsMenuOffersNoOperationOnlyBeforeItFirstOpens)
{
    registerOperation(1, QStringLiteral("Alpha"), 1.0f);
    registerOperation(2, QStringLiteral("Beta"), 2.0f);
    ListingPage* page = makePage();
    // Reads the menu anew at each call, as opening it changes its actions. Separators are left out
    // because they are not choices.
    auto texts = [page] {
        QStringList out;
        for (const QAction* a : page->mopAction()->menu()->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    };
    EXPECT_TRUE(texts().contains(QStringLiteral("No Operation")));
    // Calls the page's handler directly, without showing a menu. The second opening checks that
    // the placeholder does not come back and that the operations are still offered.
    for (int opening = 0; opening < 2; ++opening) {
        page->aboutToShowMopMenu();
        const QStringList now = texts();
        EXPECT_FALSE(now.contains(QStringLiteral("No Operation"))) << opening;
        EXPECT_TRUE(now.contains(QStringLiteral("Alpha Do")));
        EXPECT_TRUE(now.contains(QStringLiteral("Beta Do")));
    }
}

// The tools' enabled states for the type, its item and the view, one predicate switched at a
// time from the state in which every tool is on.
TEST_F(ModelTypesTest, ToolsAreEnabledByTheirPredicates)
{
    registerItems({QStringLiteral("Strata")});
    LayerType* rock = registerType(951, QStringLiteral("Rock"), {QStringLiteral("Strata")});
    registerOperation(7, QStringLiteral("Sorter"), 1.0f, {rock});
    // Each case other than all departs from the state in which every tool is on. The numbers
    // appear in the failure trace, so 0 stands for all and 8 for noSelection.
    enum Case { all, parentShown, noCurrent, noCurrentNoItem, rangeShown, chooserShown, noColorBy, notInModel, noSelection };
    // The rows below fill these fields by position, so a field added or moved here means changing
    // every row. In the noSelection row, for example, the zeros fall on showSelected,
    // hideSelected, operation and connectionSelection.
    struct Enabled {
        bool disambiguate, range, hideByColor, showSelected, hideSelected, measure, measureOnce, operation,
            connectionEnable, connectionSelection, defaultAction, query, center, queryOnce, centerOnce, showAll;
    };
    // Compare noCurrent with noCurrentNoItem: without an item the two measuring tools go off,
    // while the operation and the connection's enable flag come back on. An open range dialog or
    // chooser leaves its own action enabled and switches the other's off.
    const struct {
        Case c;
        Enabled e;
    } rows[] = {
        {all, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {parentShown, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1}},
        {noCurrent, {0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1}},
        {noCurrentNoItem, {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {rangeShown, {0, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1}},
        {chooserShown, {1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1}},
        {noColorBy, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {notInModel, {1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {noSelection, {1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.c));
        ListingPage* page = makePage();
        ModelObjectType* type = page->determineTargetDataType();
        ASSERT_TRUE(type);
        ASSERT_EQ(type->id_, rock->id_);
        auto* item = static_cast<LayerItem*>(named(page->currentModelDisplay(), QStringLiteral("Strata")));
        ASSERT_TRUE(item);
        LayerConnection* connection = connectionOf(*page, rock);
        // These three flags are true unless the row is about them, whereas parentShown_ below
        // works the other way round and is true in its own row alone.
        connection->selected_ = row.c != noSelection;
        connection->exists_ = row.c != notInModel;
        connection->colorBy_ = row.c != noColorBy;
        item->parentShown_ = row.c == parentShown;
        // Both cases without a current item clear it in the manipulate tool. They differ in the
        // updateToolButtons() call, where noCurrent still passes the item and noCurrentNoItem
        // passes null.
        const bool current = row.c != noCurrent && row.c != noCurrentNoItem;
        page->manipulateTool()->setCurrent(current ? item : nullptr);
        if (row.c == rangeShown)
            page->rangeDialog()->show();
        if (row.c == chooserShown)
            page->disambiguator()->show();
        // Drops whatever was recorded while the page was built and the state set up, because the
        // comparison below expects exactly one recorded pair, the one from the update that
        // follows.
        connection->toolButtons_.clear();
        page->updateToolButtons(type, row.c == noCurrentNoItem ? nullptr : item, page->currentModelDisplay());

        const Enabled& e = row.e;
        EXPECT_EQ(page->disambiguatorAction()->isEnabled(), e.disambiguate);
        EXPECT_EQ(page->filterAction()->isEnabled(), e.range);
        EXPECT_EQ(page->hideByColorAction()->isEnabled(), e.hideByColor);
        EXPECT_EQ(page->showSelectedOnlyAction()->isEnabled(), e.showSelected);
        EXPECT_EQ(page->deselectAndHideAction()->isEnabled(), e.hideSelected);
        EXPECT_EQ(page->measureDistanceToolAction()->isEnabled(), e.measure);
        EXPECT_EQ(page->oneShotMeasureDistanceAction()->isEnabled(), e.measureOnce);
        // Sorter is the one operation registered, so it is the front of the mode list.
        EXPECT_EQ(page->modeList().front()->getDoAction()->isEnabled(), e.operation);
        EXPECT_EQ(connection->toolButtons_,
                  (std::vector<std::pair<bool, bool>>{{e.connectionEnable, e.connectionSelection}}));
        EXPECT_EQ(page->mopAction()->defaultAction()->isEnabled(), e.defaultAction);
        EXPECT_EQ(page->queryAction()->isEnabled(), e.query);
        EXPECT_EQ(page->centerToolAction()->isEnabled(), e.center);
        EXPECT_EQ(page->oneShotQueryAction()->isEnabled(), e.queryOnce);
        EXPECT_EQ(page->oneShotCenterAction()->isEnabled(), e.centerOnce);
        EXPECT_EQ(page->showAllAction()->isEnabled(), e.showAll);
        page->disambiguator()->hide();
        page->rangeDialog()->hide();
        pages_.clear();
    }
}

// A tool's action may stay checked only while the view really uses that tool. With the one-shot
// query checked and the view on the manipulate tool, the update checks the primary selection
// action; with the measuring tool checked and in use by the view, the primary action stays
// unchecked.
TEST_F(ModelTypesTest, ACheckedToolTheViewDoesNotUseGivesWayToThePrimaryTool)
{
    registerItems({QStringLiteral("Strata")});
    LayerType* rock = registerType(951, QStringLiteral("Rock"), {QStringLiteral("Strata")});
    registerOperation(7, QStringLiteral("Sorter"), 1.0f, {rock});
    enum Tool { query, center, measure };
    const struct {
        Tool tool;
        bool once;
        bool viewUsesIt;
    } rows[] = {
        {query, false, false}, {query, true, false},   {query, false, true},
        {center, false, false}, {center, true, true}, {measure, true, false},
        {measure, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.tool << row.once << row.viewUsesIt);
        ListingPage* page = makePage();
        ModelDisplay* display = page->currentModelDisplay();
        QAction* mode = row.tool == query ? page->queryAction()
                        : row.tool == center ? page->centerToolAction()
                                             : page->measureDistanceToolAction();
        QAction* once = row.tool == query ? page->oneShotQueryAction()
                        : row.tool == center ? page->oneShotCenterAction()
                                             : page->oneShotMeasureDistanceAction();
        // The three tools have different classes, so the casts give the conditional expression one
        // common pointer type.
        InteractiveTarget* tool = row.tool == query ? static_cast<InteractiveTarget*>(page->queryTool())
                                  : row.tool == center ? static_cast<InteractiveTarget*>(page->centerTool())
                                                       : static_cast<InteractiveTarget*>(page->measureTool());
        (row.once ? once : mode)->setChecked(true);
        // Comes after the action is checked, so that the row decides which tool the view holds,
        // whatever checking the action did to it.
        display->setInteractiveTarget(row.viewUsesIt ? tool : page->manipulateTool());
        page->updateToolButtons(page->determineTargetDataType(),
                                named(display, QStringLiteral("Strata")), display);
        EXPECT_EQ(page->primarySelectionAction()->isChecked(), !row.viewUsesIt);
        // Takes the row's tool out of the view again before the page is destroyed.
        display->setInteractiveTarget(page->manipulateTool());
        pages_.clear();
    }
}

// The page's target is Rock, which the movers do not take. Triggering one must bring up a single
// message naming the types it needs, in lower case plural and joined with "or", under the
// operation's name as title.
TEST_F(ModelTypesTest, AnOperationOnATypeItDoesNotTakeExplainsWhatItNeeds)
{
    auto* bricks = new TestBrickType;
    registries_->types_.registerModelObjectType(bricks);
    LayerType* rock = registerType(951, QStringLiteral("Rock"), {});
    LayerType* soil = registerType(952, QStringLiteral("Soil"), {});
    registerOperation(1, QStringLiteral("Sorter"), 1.0f, {rock});
    const struct {
        std::vector<const ModelObjectType*> types;
        const char* text;
    } rows[] = {
        {{bricks}, "This operation requires a selection of test bricks."},
        {{bricks, soil}, "This operation requires a selection of test bricks or soils."},
    };
    // Id 1 belongs to Sorter. The registries last through both rows, so the second page also has
    // the first row's mover, and the names Mover2 and Mover3 tell them apart.
    int id = 2;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const QString name = QStringLiteral("Mover%1").arg(id);
        // Heavier than Sorter's 1.0, so Sorter stays the mode shown at the start and Rock, its
        // type, stays the target that the assertion below relies on.
        registerOperation(id++, name, 2.0f, row.types);
        ListingPage* page = makePage();
        ASSERT_EQ(page->determineTargetDataType()->id_, rock->id_);
        ModelOperation* mover = nullptr;
        for (ModelOperation* op : page->modeList())
            if (op->getPluginName() == name)
                mover = op;
        ASSERT_TRUE(mover);
        // Has to exist before the trigger, since the message comes up while the action is being
        // carried out.
        BoxCloser boxes;
        // QAction::trigger() does nothing on a disabled action, so the action is enabled by hand
        // to reach the message.
        mover->getDoAction()->setEnabled(true);
        mover->getDoAction()->trigger();
        EXPECT_EQ(boxes.texts_, QStringList{QString::fromLatin1(row.text)});
        EXPECT_EQ(boxes.titles_, QStringList{name});
        EXPECT_TRUE(page->workingSet().isEmpty());
        pages_.clear();
    }
}

// An empty result means no change, not an empty set. The three runs return b, a, then nothing,
// then c, and leave the page with b, a, then b, a again, then c. The order of the result is kept
// as given.
TEST_F(ModelTypesTest, OnlyANonEmptyResultReplacesTheWorkingSet)
{
    LayerType* rock = registerType(951, QStringLiteral("Rock"), {});
    WorkingSetScript script;
    auto* op = new WorkingSetOperation(1, QStringLiteral("Sorter"), 1.0f, &script);
    op->addObjectType(rock);
    registries_->operations_.registerModelOperation(op);
    ListingPage* page = makePage();
    const struct {
        QStringList result;
        QStringList after;
    } rows[] = {
        {{"b", "a"}, {"b", "a"}},
        {{}, {"b", "a"}},
        {{"c"}, {"c"}},
    };
    // What the next run must be handed: empty for the first, then the set the page held after the
    // run before. The operation therefore sees nothing, then b, a twice.
    QStringList before;
    for (const auto& row : rows) {
        script.result = row.result;
        QAction* run = page->modeList().front()->getDoAction();
        run->setEnabled(true);
        run->trigger();
        ASSERT_FALSE(script.seen.empty());
        EXPECT_EQ(script.seen.back(), before);
        EXPECT_EQ(page->workingSet(), row.after);
        before = row.after;
    }
    // The run with the empty result counts too, and no trigger runs the operation twice.
    EXPECT_EQ(script.seen.size(), 3u);
}

TEST_F(ModelTypesTest, TheTargetTypesItemsColourMapIsKeptAndHandedOut)
{
    registerItems({QStringLiteral("Strata"), QStringLiteral("Roots")});
    LayerType* rock = registerType(951, QStringLiteral("Rock"), {QStringLiteral("Strata")});
    LayerType* soil = registerType(952, QStringLiteral("Soil"), {QStringLiteral("Roots")});
    // Takes both types, so Soil is a type the mode works on as well, and what sets the two items
    // apart below is that Rock is the target.
    registerOperation(7, QStringLiteral("Sorter"), 1.0f, {rock, soil});
    ListingPage* page = makePage();
    ASSERT_EQ(page->determineTargetDataType()->id_, rock->id_);
    auto* strata = static_cast<LayerItem*>(named(page->currentModelDisplay(), QStringLiteral("Strata")));
    auto* roots = static_cast<LayerItem*>(named(page->currentModelDisplay(), QStringLiteral("Roots")));
    std::vector<AttColorMap::ColorMap> announced;
    // Copies the map behind the pointer, so each announcement can be compared after the signal has
    // returned.
    QObject::connect(page, &ModelPage::colorNamesChanged, page,
                     [&](const AttColorMap::ColorMap* map) { announced.push_back(*map); });
    AttColorMap::ColorMap map;
    map.array_.push_back({QColor(Qt::red), QString(), QStringLiteral("clay"), 0, true, true, true});
    // The entry was put straight into the array, so the map is reindexed before it is used.
    map.reindex();

    // Nothing stored yet: both answers untouched.
    bool got = false;
    std::unique_ptr<AttColorMap::ColorMap> out;
    page->getActiveColorMap(&got, &out);
    EXPECT_FALSE(got);
    EXPECT_FALSE(out);

    // Another type's item: kept, not announced, not the target's.
    Q_EMIT roots->colorMapUpdate(&map);
    EXPECT_TRUE(announced.empty());
    // The flag is not reset between the calls, so a false here shows that neither call has set it.
    page->getActiveColorMap(&got, &out);
    EXPECT_FALSE(got);

    // The target type's item: announced and handed out as a copy.
    Q_EMIT strata->colorMapUpdate(&map);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], map);
    page->getActiveColorMap(&got, &out);
    EXPECT_TRUE(got);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, map);

    // A change of the items' active flags announces the default map.
    strata->setActive(false);
    // The count goes from one to two, so the change of the flag makes exactly one further
    // announcement.
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1], AttColorMap().getMap());
}

#if KELVOR_DIM == 3
// Each type has one item with a clip box and one with a cut plane, so the partners kept equal
// belong to different types. Changes are made from either side, since the link has to work both
// ways.
TEST_F(ModelTypesTest, ClipBoxesAndCutPlanesOfThePageStayEqual)
{
    for (const char* name : {"BoxA", "BoxB"}) {
        auto* prototype = new LayerItem(QString::fromLatin1(name));
        // Set on the prototype before it is registered, so the items the page makes from it have a
        // clip box.
        prototype->clipBox_ = true;
        PlotItemRegistry::instance()->addModelPlotItem(prototype);
    }
    for (const char* name : {"CutA", "CutB"}) {
        auto* prototype = new LayerItem(QString::fromLatin1(name));
        prototype->cutPlane_ = true;
        PlotItemRegistry::instance()->addModelPlotItem(prototype);
    }
    registerType(951, QStringLiteral("Rock"), {QStringLiteral("BoxA"), QStringLiteral("CutA")});
    registerType(952, QStringLiteral("Soil"), {QStringLiteral("BoxB"), QStringLiteral("CutB")});
    ListingPage* page = makePage();
    const Display* display = page->currentModelDisplay();
    ClipBox* a = named(display, QStringLiteral("BoxA"))->getClipBox();
    ClipBox* b = named(display, QStringLiteral("BoxB"))->getClipBox();
    CutPlaneInformation* p = named(display, QStringLiteral("CutA"))->getCutPlaneInformation();
    CutPlaneInformation* q = named(display, QStringLiteral("CutB"))->getCutPlaneInformation();
    ASSERT_TRUE(a && b && p && q);
    // All four start inactive, so an active state found below comes from the calls made here.
    EXPECT_FALSE(a->getActive() || b->getActive() || p->getActive() || q->getActive());

    bool boxActivated = false;
    bool planeActivated = false;
    QObject::connect(page, &ModelPage::clipBoxActivated, page, [&](bool on) { boxActivated = on; });
    QObject::connect(page, &ModelPage::cutPlaneActivated, page, [&](bool on) { planeActivated = on; });
    a->setBox(DExtent3(DVect3(0, 0, 0), DVect3(1, 2, 3)));
    EXPECT_EQ(b->getBox(), a->getBox());
    // The same link in the other direction: the first box moved the second, and now the second
    // moves the first.
    b->setBox(DExtent3(DVect3(-1, -1, -1), DVect3(4, 5, 6)));
    EXPECT_EQ(a->getBox(), b->getBox());
    b->setActive(true);
    EXPECT_TRUE(boxActivated);
    EXPECT_TRUE(a->getActive());

    q->setActive(true);
    EXPECT_TRUE(p->getActive());
    EXPECT_TRUE(planeActivated);
    // Switching off travels as well, and from the plane that was itself switched on through its
    // partner.
    p->setActive(false);
    EXPECT_FALSE(q->getActive());
}
#endif

} // namespace
