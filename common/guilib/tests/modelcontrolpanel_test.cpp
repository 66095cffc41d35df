// The Model page's control-panel entry, offscreen, beside a Model page with three test types:
// the plain entry's sets and the page's entry's panels in their order, one reset-to-selection
// connection however often the view is set, mouse-over lines in the information set and their
// clearing, the page's listing notices reaching the tree, a reorder from another tree, and the
// entry once its page is gone.
#include "guilib/src/controlpanelentrymodel.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelcontrolsets.h"
#include "guilib/src/modelplotitemwidget.h"
#include "guilib/src/taviglobalpage.h"
#include "guilib/tests/modeltreefixture.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewshape/src/controlsets.h"
#include "viewshape/src/display.h"

#include "guilib/tests/qstringprint.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// Reads how many receivers a signal has.
struct ReceiverCount : QObject {
    // The signal must be passed in SIGNAL() form, since Qt looks receivers up by that encoded
    // signature text and not by a member pointer.
    static int of(const QObject* sender, const char* signal)
    {
        // QObject::receivers is protected, so the sender is viewed as this derived type to make
        // the call compile.
        return static_cast<const ReceiverCount*>(sender)->receivers(signal);
    }
};

class ModelControlPanelTest : public ModelPaneSuite {
protected:
    // Gives null when the page's entry is of another class, so each caller asserts the result
    // before using it.
    ControlPanelEntryKelvorModel* entryOf(ModelTreeWorld& world)
    {
        return qobject_cast<ControlPanelEntryKelvorModel*>(world.page_->controlPanelEntry());
    }
    // Collects column 1 of the top-level rows down to the visual aids row, which ends the plot
    // items. The bound on the count also ends the loop in a tree where that row never comes up.
    static QStringList dataRows(const ModelPlotItemWidget* tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount() && tree->topLevelItem(i) != tree->visualAidsItem(); ++i)
            out << tree->topLevelItem(i)->text(1);
        return out;
    }
};

TEST_F(ModelControlPanelTest, ThePlainEntryShowsItsThreeSetsWithTheViewShiftShown)
{
    ControlPanelEntryModel entry(nullptr, nullptr, QString());
    // Holds for the plain class only; the page's entry, tested below, answers false.
    EXPECT_TRUE(entry.instanceOfFinalClass());
    EXPECT_EQ(entry.name(), QStringLiteral("Model"));
    kelvor::ControlSet* info = entry.getInformationControlSet();
    ASSERT_TRUE(info);
    // A braced list needs one element type, and info already has the base type, so the other two
    // sets are cast to match it.
    for (kelvor::ControlSet* set : {info, static_cast<kelvor::ControlSet*>(entry.getControlSetShift()),
                                    static_cast<kelvor::ControlSet*>(entry.getControlSetTaviGlobals())})
        EXPECT_EQ(set->owner(), &entry);
    EXPECT_EQ(entry.displayedSet(), entry.getControlSetShift());
    EXPECT_EQ(entry.getPage(), nullptr);
    // Without a page there is nothing to look the item up in, so the answer is null.
    EXPECT_EQ(entry.plotItemForDataType(nullptr, true), nullptr);
}

TEST_F(ModelControlPanelTest, ThePagesEntryOpensOnModelObjectsWithItsSetsInOrder)
{
    ModelTreeWorld world;
    ControlPanelEntryKelvorModel* entry = entryOf(world);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->instanceOfFinalClass());
    EXPECT_EQ(entry->getPage(), world.page_.get());
    EXPECT_EQ(entry->displayedSet(), entry->objectsPanel());
    EXPECT_EQ(entry->objectsPanel()->getCaption(), QStringLiteral("Model Objects"));
    EXPECT_EQ(entry->objectsPanel()->getToolTip(), QStringLiteral("Model Objects Panel"));
    EXPECT_EQ(entry->viewsPanel()->getCaption(), QStringLiteral("Model Views"));
    EXPECT_FALSE(entry->viewsPanel()->getIcon().isNull());
    // QList compares element by element, so a set that is missing, extra or out of place fails
    // this check.
    EXPECT_EQ(entry->objectsPanel()->sets(),
              (QList<kelvor::ControlSet*>{entry->modelObjects(), entry->colorLabels(), entry->modelRange()}));
    EXPECT_EQ(entry->viewsPanel()->sets(),
              (QList<kelvor::ControlSet*>{entry->getControlSetShift(), entry->viewStats(),
                                          entry->getInformationControlSet()}));
    EXPECT_EQ(entry->getControlSetTaviGlobals()->owner(), entry);
    // The page announced its visual aids as it was built (3D: the cut plane and clip box).
    const ModelPlotItemWidget* tree = entry->modelObjects()->getModelPlotItemWidget();
#if KELVOR_DIM == 3
    // No plot item has been listed yet, so the aids sit at fixed rows 1 and 2. This has to be an
    // ASSERT: topLevelItem gives null past the end, and the next lines would dereference it.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->type(), ModelPlotItemWidget::typePlane);
    EXPECT_EQ(tree->topLevelItem(2)->type(), ModelPlotItemWidget::typeClipBox);
#else
    EXPECT_EQ(tree->topLevelItemCount(), 1);
#endif
}

TEST_F(ModelControlPanelTest, ViewsMouseOverLinesAndOneResetConnection)
{
    ModelTreeWorld world;
    ControlPanelEntryKelvorModel* entry = entryOf(world);
    ASSERT_TRUE(entry);
    const char* reset = SIGNAL(resetViewToSelection());
    // The baseline: building the page has already made the one connection, before this test sets
    // any view.
    EXPECT_EQ(ReceiverCount::of(entry->getControlSetShift(), reset), 1);
    View* view = world.page_->getView();
    // Qt allows duplicate connections, so a setView that simply connected each time would bring
    // the count from 1 to 4 here, and one click would then reset the view four times.
    for (int i = 0; i < 3; ++i)
        entry->setView(view);
    EXPECT_EQ(ReceiverCount::of(entry->getControlSetShift(), reset), 1);

    auto* info = qobject_cast<kelvor::ControlSetInfo*>(entry->getInformationControlSet());
    ASSERT_TRUE(info);
    Display* display = world.page_->currentDisplay();
    ASSERT_TRUE(display);
    // Emitted straight from the display, so no mouse event is needed. The two strings of the list
    // become two lines of text, and the point does not show up in them.
    Q_EMIT display->mouseOverMessage({QStringLiteral("Ball 5"), QStringLiteral("Kind: face")}, QPoint(3, 4));
    EXPECT_EQ(info->text(), QStringLiteral("Ball 5\nKind: face"));
    // It is the same view as before, yet setting it still empties the information text.
    entry->setView(view);
    EXPECT_EQ(info->text(), QString());
}

TEST_F(ModelControlPanelTest, ThePagesListingReachesTheTreeAndReordersFollowOtherTrees)
{
    ModelTreeWorld world;
    ControlPanelEntryKelvorModel* entry = entryOf(world);
    ASSERT_TRUE(entry);
    Display* display = world.page_->currentDisplay();
    // The items are built before the notices because a notice carries only a keyword and a type:
    // the row text "Gamma" for keyword "G" has to come from the item itself.
    new TreeItem(QStringLiteral("Gamma"), QStringLiteral("G"), gammaType, false, false, display);
    new TreeItem(QStringLiteral("Beta"), QStringLiteral("B"), betaType, false, false, display);
    Q_EMIT world.page_->listPlotItem(QStringLiteral("G"), gammaType);
    Q_EMIT world.page_->listPlotItem(QStringLiteral("B"), betaType);
    ModelPlotItemWidget* tree = entry->modelObjects()->getModelPlotItemWidget();
    EXPECT_EQ(dataRows(tree), (QStringList{"Gamma", "Beta"}));
    // The entry fills a list that the caller owns; its size must agree with the two rows shown.
    QList<ModelPlotItem*> listed;
    entry->getListedPlotItems(&listed);
    EXPECT_EQ(listed.size(), 2);

    // This tree has no plot items of its own, so the order applied below can come only from the
    // keywords passed along. Both calls pass the same keywords, which leaves the source tree as
    // the only difference between them.
    ModelPlotItemWidget other(nullptr);
    entry->reorderPlotItems(tree, {QStringLiteral("B"), QStringLiteral("G")}); // its own: ignored
    EXPECT_EQ(dataRows(tree), (QStringList{"Gamma", "Beta"}));
    entry->reorderPlotItems(&other, {QStringLiteral("B"), QStringLiteral("G")});
    EXPECT_EQ(dataRows(tree), (QStringList{"Beta", "Gamma"}));

    Q_EMIT world.page_->delistPlotItem(QStringLiteral("G"));
    EXPECT_EQ(dataRows(tree), QStringList{"Beta"});
    Q_EMIT world.page_->delistAllPlotItems();
    EXPECT_EQ(dataRows(tree), QStringList{});
}

TEST_F(ModelControlPanelTest, SelectingARowAsksThePageForTheTargetOnlyWhenItDiffers)
{
    ModelTreeWorld world;
    world.setTarget("Gamma Type");
    ControlPanelEntryKelvorModel* entry = entryOf(world);
    ASSERT_TRUE(entry);
    auto* gamma = new TreeItem(QStringLiteral("Gamma"), QStringLiteral("G"), gammaType, false, false,
                               world.page_->currentDisplay());
    Q_EMIT world.page_->listPlotItem(QStringLiteral("G"), gammaType);
    ModelPlotItemWidget* tree = entry->modelObjects()->getModelPlotItemWidget();
    QList<InteractiveTarget*> asked;
    // Records each request the tree makes, so that the test can tell one request from none or from
    // several.
    QObject::connect(tree, &ModelPlotItemWidget::setCurrentManipulateTarget,
                     [&asked](InteractiveTarget* t) { asked << t; });
    // The page's manipulate tool is the view's target, but aims at nothing: asked once.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(asked, QList<InteractiveTarget*>{gamma});
    // Shows that the request went past the signal: the page's manipulation target is now the
    // selected item.
    InteractiveTarget* current = nullptr;
    world.page_->getManipulationTarget(&current);
    EXPECT_EQ(current, static_cast<InteractiveTarget*>(gamma));
    EXPECT_EQ(entry->modelObjects()->attributesLabel()->text(), QStringLiteral("Attributes for Gamma"));
    // Deselected (the target dropped), the tool aimed at the item again by the page: selecting
    // the row asks nothing, and still shows its attributes.
    tree->clearSelection();
    world.page_->setCurrentManipulateTarget(gamma);
    // Emptied only after the target is set, so that requests made during the preparation are not
    // counted.
    asked.clear();
    // Takes the earlier "Attributes for Gamma" off the label; otherwise the last check would pass
    // on the text left from the first selection.
    entry->modelObjects()->setAttributesTitleForNothing();
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(entry->modelObjects()->attributesLabel()->text(), QStringLiteral("Attributes for Gamma"));
}

// A row moved in another tree (the plot pane's own, or a second view of the page) reaches the
// view, which draws in that order, and the entry's tree, which follows.
TEST_F(ModelControlPanelTest, ARowMovedInAnotherTreeReordersTheViewAndTheEntrysTree)
{
    ModelTreeWorld world;
    ControlPanelEntryKelvorModel* entry = entryOf(world);
    ASSERT_TRUE(entry);
    Display* display = world.page_->currentDisplay();
    auto* gamma = new TreeItem(QStringLiteral("Gamma"), QStringLiteral("G"), gammaType, false, false, display);
    auto* delta = new TreeItem(QStringLiteral("Delta"), QStringLiteral("D"), 914, false, false, display);
    // Both items must be in the display itself, in the order gamma, delta, because the last check
    // reads their places there.
    display->add(gamma, true);
    display->add(delta, true);
    Q_EMIT world.page_->listPlotItem(QStringLiteral("G"), gammaType);
    Q_EMIT world.page_->listPlotItem(QStringLiteral("D"), 914);
    ModelPlotItemWidget* tree = entry->modelObjects()->getModelPlotItemWidget();
    ASSERT_EQ(dataRows(tree), (QStringList{"Gamma", "Delta"}));

    ModelPlotItemWidget other(nullptr);
    // This tree is not wired to the page's notices, so it is given its rows directly, in the same
    // starting order as the entry's tree.
    other.listMutExPlotItem(gamma, gammaType);
    other.listMutExPlotItem(delta, 914);
    // The shared display links the two trees: a move made in this one reaches the view and the
    // entry's tree through it. It must be connected before the move.
    other.connectDisplay(display);
    // Row 0 is Gamma, so moving it down one place gives Delta, Gamma.
    other.reorderDown(other.topLevelItem(0));
    EXPECT_EQ(dataRows(&other), (QStringList{"Delta", "Gamma"}));
    EXPECT_EQ(dataRows(tree), (QStringList{"Delta", "Gamma"}));
    // Gives an item's index in the display, or -1 when it is not there. The check compares two
    // positions, not fixed indexes, so other items in the display do not matter.
    const auto position = [display](const PlotItem* item) {
        for (int i = 0; i < display->size(); ++i)
            if (display->get(i) == item)
                return i;
        return -1;
    };
    EXPECT_LT(position(delta), position(gamma));
}

// The program takes its registries (and the types the page's operations hold) down before the
// page: the delisting the page announces on its way out must not ask it for its target type.
TEST_F(ModelControlPanelTest, APageTakenDownAfterItsTypesListsNothingMore)
{
    TestMainWindow window;
    KelvorModelModule module;
    // Held by pointer so that the test can destroy the registries by hand while the page still
    // lives; as a plain local they would outlast the page's reset.
    auto registries = std::make_unique<ModelRegistries>();
    auto* op = new TestModeOperation(9102, QStringLiteral("Late Op"), 1.0f);
    auto* type = new TestBrickType({}, {}, gammaType, QStringLiteral("Gamma Type"));
    registries->types_.registerModelObjectType(type);
    op->addObjectType(type);
    registries->operations_.registerModelOperation(op);
    auto page = std::make_unique<KelvorModelPage>(nullptr);
    page->finishConstruction();
    new TreeItem(QStringLiteral("Gamma"), QStringLiteral("G"), gammaType, false, false, page->currentDisplay());
    // Leaves one row listed, so that the page has something to delist when it goes.
    Q_EMIT page->listPlotItem(QStringLiteral("G"), gammaType);
    // This order is the test itself: registries first, page second. There is no EXPECT because
    // getting through both resets is the result.
    registries.reset();
    page.reset();
}

TEST_F(ModelControlPanelTest, AfterItsPageTheEntryReachesNothing)
{
    auto world = std::make_unique<ModelTreeWorld>();
    // A second entry, owned by the test and not by the page, so that it outlives the page and can
    // be called afterwards.
    auto entry = std::make_unique<ControlPanelEntryKelvorModel>(world->page_.get(), nullptr);
    entry->connectToPage(world->page_.get());
    world.reset();
    // The entry was not told that the page is gone; it must notice by itself and report null, not
    // a dangling pointer.
    EXPECT_EQ(entry->modelPage(), nullptr);
    EXPECT_EQ(entry->getPage(), nullptr);
    // The flag starts false and only an answer sets it, so it shows that no colour map was
    // supplied.
    bool got = false;
    auto map = std::make_unique<AttColorMap::ColorMap>();
    entry->onGetActiveColorMap(&got, &map);
    EXPECT_FALSE(got);
    entry->setView(nullptr);
    // Qt drops a connection when its receiver is destroyed, and setting a null view must not make
    // a new one.
    EXPECT_EQ(ReceiverCount::of(entry->getControlSetShift(), SIGNAL(resetViewToSelection())), 0);
    // The forwards run on the sets alone.
    entry->onListPlotItem(QStringLiteral("G"), gammaType);
    // From here to updateIcons nothing is compared: each call only has to return with no page
    // behind it, null arguments included.
    entry->onDelistPlotItem(QStringLiteral("G"));
    entry->onDelistAllPlotItems();
    entry->onClearVisualAids();
    entry->onAddVisualAidCutPlane();
    entry->onAddVisualAidClipBox();
    entry->onClearVisualAidSelection();
    entry->onCurrentManipulateTargetChanged(nullptr);
    entry->onClipBoxActivated(true);
    entry->onCutPlaneActivated(true);
    entry->onTargetDataTypeChanged(nullptr, true);
    entry->onColorNamesChanged(nullptr);
    entry->updateIcons();
    EXPECT_EQ(entry->plotItemForDataType(nullptr, true), nullptr);
    // With no page to supply a colour map, redisplaying must leave the list empty.
    entry->colorLabels()->redisplay();
    EXPECT_EQ(entry->colorLabels()->listWidget()->count(), 0);
}

} // namespace
