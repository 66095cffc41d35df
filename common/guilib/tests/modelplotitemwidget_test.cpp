// The Model pane's plot-item tree, offscreen, beside a Model page whose types 911 and 912
// exclude each other and 913 is free: listing (rows, groups in name order, the current entry),
// delisting, the plot-item order and following another tree's order, the mouse on the eyes,
// dots, arrows and group names at positions computed from the rows' rectangles, the hover
// box, the icon columns, selection by the view and the manipulation target, enabled flags,
// items deleted under the tree, and (3D) the cut-plane and clip-box rows.
#include "guilib/src/modelplotitemwidget.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/tests/modeltreefixture.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

using W = ModelPlotItemWidget;

class ModelTreeTest : public ModelPaneSuite {
protected:
    void SetUp() override
    {
        world_ = std::make_unique<ModelTreeWorld>();
        tree_ = std::make_unique<W>(nullptr);
        tree_->resize(400, 300);
    }
    void TearDown() override
    {
        tree_.reset();
        items_.clear();
        world_.reset();
        ModelPaneSuite::TearDown();
    }
    TreeItem* item(const char* name, const char* id, int mot, bool cut = false, bool clip = false)
    {
        items_.push_back(std::make_unique<TreeItem>(QString::fromLatin1(name), QString::fromLatin1(id), mot, cut, clip));
        return items_.back().get();
    }
    // The rows above "Visual Aids" as "kind:text".
    QStringList dataRows() const
    {
        QStringList out;
        for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = tree_->topLevelItem(i);
            if (row == tree_->visualAidsItem())
                break;
            out << QStringLiteral("%1:%2").arg(row->type()).arg(row->text(1));
        }
        return out;
    }
    QStringList order() const
    {
        QStringList ids;
        tree_->getPlotItemOrder(&ids);
        return ids;
    }
    QTreeWidgetItem* row(int i) const { return tree_->topLevelItem(i); }
    void show()
    {
        tree_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree_.get()));
        tree_->updateIcons();
        QCoreApplication::processEvents();
    }
    // The eye box's centre, the dot box's centre and the arrow box's upper and lower points, as
    // the tree computes the boxes: from the row's rectangle and the eye icon's actual size.
    struct Points {
        QPoint eye, dot, up, down;
    };
    Points pointsOf(QTreeWidgetItem* twi) const
    {
        const QRect r = tree_->visualItemRect(twi);
        const QSize s = twi->icon(1).actualSize(r.size(), QIcon::Normal, QIcon::Off);
        const int top = r.top() + (r.height() - s.height()) / 2;
        const int c1 = tree_->columnViewportPosition(1);
        const int c2 = tree_->columnViewportPosition(2);
        return {{c1 + 3 + s.width() / 2, top + s.height() / 2},
                {r.left() + s.width() / 2, top + s.height() / 2},
                {c2 + s.width() / 2, top + 1},
                {c2 + s.width() / 2, top + s.height() - 1}};
    }
    void click(const QPoint& press, const QPoint& release)
    {
        QTest::mousePress(tree_->viewport(), Qt::LeftButton, {}, press);
        QTest::mouseRelease(tree_->viewport(), Qt::LeftButton, {}, release);
    }
    void click(const QPoint& at) { click(at, at); }
    static bool iconIs(const QIcon& icon, const char* path)
    {
        return !icon.isNull() && icon.pixmap(16).toImage() == QIcon(QString::fromLatin1(path)).pixmap(16).toImage();
    }

    std::unique_ptr<ModelTreeWorld> world_;
    std::vector<std::unique_ptr<TreeItem>> items_;
    std::unique_ptr<W> tree_;
};

// Listings in turn, with the target type given: the rows above the heading, the group's
// current entry (-1: no group) and the order the display is given.
TEST_F(ModelTreeTest, ListingMakesRowsAndGroupsAboveTheHeading)
{
    struct Listing {
        const char* name;
        const char* id;
        int mot;
    };
    const struct {
        const char* label;
        const char* target;
        std::vector<Listing> listings;
        QStringList rows;
        int current;
        QStringList order;
    } cases[] = {
        {"a free type gets a plot-item row",
         "Gamma Type", {{"Gamma", "G", gammaType}}, {"1:Gamma"}, -1, {"G"}},
        {"a type whose partner is not listed starts a group",
         "Gamma Type", {{"Beta", "B", betaType}}, {"2:Beta"}, -1, {"B"}},
        {"the partner joins in name order; the current entry stays on its item",
         "Gamma Type", {{"Beta", "B", betaType}, {"Alpha", "A", alphaType}}, {"2:Alpha / Beta"}, 1, {"A", "B"}},
        {"a new entry of the target type becomes the current one",
         "Alpha Type", {{"Beta", "B", betaType}, {"Alpha", "A", alphaType}}, {"2:Alpha / Beta"}, 0, {"A", "B"}},
        {"an entry after the current one leaves it",
         "Alpha Type", {{"Alpha", "A", alphaType}, {"Beta", "B", betaType}}, {"2:Alpha / Beta"}, 0, {"A", "B"}},
        {"rows go in above the heading in listing order",
         "Gamma Type", {{"Gamma", "G", gammaType}, {"Beta", "B", betaType}}, {"1:Gamma", "2:Beta"}, -1, {"G", "B"}},
        {"the same type listed again adds no row",
         "Gamma Type", {{"Gamma", "G", gammaType}, {"Gamma two", "G2", gammaType}}, {"1:Gamma"}, -1, {"G2"}},
        {"a group entry listed again keeps its place",
         "Gamma Type", {{"Beta", "B", betaType}, {"Alpha", "A", alphaType}, {"Beta again", "B2", betaType}},
         {"2:Alpha / Beta"}, 1, {"A", "B2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tree_ = std::make_unique<W>(nullptr);
        world_->setTarget(c.target);
        for (const Listing& l : c.listings)
            tree_->listMutExPlotItem(item(l.name, l.id, l.mot), l.mot);
        EXPECT_EQ(dataRows(), c.rows);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(tree_->topLevelItemCount(), c.rows.size() + 1);
        EXPECT_TRUE(tree_->visualAidsItem()->isHidden());
        if (c.current >= 0) {
            EXPECT_EQ(row(0)->data(1, W::roleCurrentEntry).toInt(), c.current);
        }
    }
}

TEST_F(ModelTreeTest, AGroupShowsOnlyItsTargetEntryAndNewRowsStartDisabled)
{
    world_->setTarget("Alpha Type");
    TreeItem* beta = item("Beta", "B", betaType);
    TreeItem* alpha = item("Alpha", "A", alphaType);
    TreeItem* gamma = item("Gamma", "G", gammaType);
    tree_->listMutExPlotItem(beta, betaType);
    tree_->listMutExPlotItem(alpha, alphaType);
    tree_->listMutExPlotItem(gamma, gammaType);
    EXPECT_FALSE(beta->getActive());
    EXPECT_TRUE(alpha->getActive());
    // Only new rows disable their first item: the entry that joined a group is not touched.
    EXPECT_EQ(beta->enabledCalls_, QList<bool>{false});
    EXPECT_TRUE(alpha->enabledCalls_.isEmpty());
    EXPECT_EQ(gamma->enabledCalls_, QList<bool>{false});
    // A type's listed items, and those of one type.
    QList<ModelPlotItem*> listed;
    tree_->getListedPlotItems(&listed);
    EXPECT_EQ(listed, (QList<ModelPlotItem*>{alpha, beta, gamma}));
    tree_->getPlotItemsByType(gammaType, &listed);
    EXPECT_EQ(listed, QList<ModelPlotItem*>{gamma});
}

TEST_F(ModelTreeTest, DelistingRemovesPlotItemRowsButKeepsGroups)
{
    TreeItem* gamma = item("Gamma", "G", gammaType);
    TreeItem* beta = item("Beta", "B", betaType);
    TreeItem* axes = item("Axes", "axes", 0);
    tree_->listMutExPlotItem(gamma, gammaType);
    tree_->listMutExPlotItem(beta, betaType);
    tree_->addVisualAidAxes(axes);
    gamma->setActive(true);
    tree_->delist(gamma);
    EXPECT_FALSE(gamma->getActive());
    EXPECT_EQ(dataRows(), QStringList{"2:Beta"});
    tree_->delist(beta);
    EXPECT_EQ(dataRows(), QStringList{"2:Beta"});
    tree_->listMutExPlotItem(gamma, gammaType);
    tree_->delistAll();
    EXPECT_EQ(dataRows(), QStringList{});
    // The heading and the axes stay.
    ASSERT_EQ(tree_->topLevelItemCount(), 2);
    EXPECT_EQ(row(1)->type(), W::typeAxes);
    tree_->clearVisualAids();
    EXPECT_EQ(tree_->topLevelItemCount(), 1);
}

TEST_F(ModelTreeTest, AnotherTreesOrderIsFollowedAndItsOwnIgnored)
{
    const struct {
        const char* label;
        bool self;
        QStringList ids;
        QStringList rows;
    } cases[] = {
        {"a new order", false, {"B", "G", "D"}, {"2:Beta", "1:Gamma", "1:Delta"}},
        {"ids not given keep their order below", false, {"D"}, {"1:Delta", "1:Gamma", "2:Beta"}},
        {"an unknown id moves nothing", false, {"X", "D"}, {"1:Delta", "1:Gamma", "2:Beta"}},
        {"the tree's own order changes nothing", true, {"D", "B"}, {"1:Gamma", "2:Beta", "1:Delta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tree_ = std::make_unique<W>(nullptr);
        W other(nullptr);
        tree_->listMutExPlotItem(item("Gamma", "G", gammaType), gammaType);
        tree_->listMutExPlotItem(item("Beta", "B", betaType), betaType);
        tree_->listMutExPlotItem(item("Delta", "D", 914), 914);
        tree_->reorderPlotItems(c.self ? tree_.get() : &other, c.ids);
        EXPECT_EQ(dataRows(), c.rows);
        EXPECT_EQ(tree_->topLevelItemCount(), 4);
    }
}

TEST_F(ModelTreeTest, EyeClicksSwitchEachRowKind)
{
    world_->setTarget("Alpha Type");
    TreeItem* gamma = item("Gamma", "G", gammaType);
    TreeItem* alpha = item("Alpha", "A", alphaType);
    TreeItem* beta = item("Beta", "B", betaType);
    TreeItem* axes = item("Axes", "axes", 0);
    tree_->listMutExPlotItem(gamma, gammaType);
    tree_->listMutExPlotItem(alpha, alphaType);
    tree_->listMutExPlotItem(beta, betaType);
    tree_->addVisualAidAxes(axes);
    show();
    ASSERT_EQ(dataRows(), (QStringList{"1:Gamma", "2:Alpha / Beta"}));

    click(pointsOf(row(0)).eye);
    EXPECT_FALSE(gamma->getActive());
    EXPECT_TRUE(iconIs(row(0)->icon(1), ":/Icons/eye_off.svg"));
    click(pointsOf(row(0)).eye);
    EXPECT_TRUE(gamma->getActive());
    EXPECT_EQ(gamma->activatedByUser_, 2); // told before each switch the user makes

    // The group: the current entry (Alpha) is on, so the first click hides all; the next
    // shows the current entry again and hides the rest; the current entry never moves.
    beta->setActive(true);
    click(pointsOf(row(1)).eye);
    EXPECT_FALSE(alpha->getActive());
    EXPECT_FALSE(beta->getActive());
    EXPECT_TRUE(iconIs(row(1)->icon(1), ":/Icons/eye_off.svg"));
    // Another entry switched on elsewhere: the group's eye is on until the icons are
    // refreshed, which go by the current entry.
    beta->setActive(true);
    EXPECT_TRUE(iconIs(row(1)->icon(1), ":/Icons/eye_on.svg"));
    tree_->updateIcons();
    EXPECT_TRUE(iconIs(row(1)->icon(1), ":/Icons/eye_off.svg"));
    beta->setActive(false);
    click(pointsOf(row(1)).eye);
    EXPECT_TRUE(alpha->getActive());
    EXPECT_FALSE(beta->getActive());
    EXPECT_EQ(alpha->activatedByUser_, 1);
    EXPECT_EQ(row(1)->data(1, W::roleCurrentEntry).toInt(), 0);
    EXPECT_TRUE(iconIs(row(1)->icon(1), ":/Icons/eye_on.svg"));

    click(pointsOf(row(3)).eye); // the axes, below the hidden heading
    EXPECT_FALSE(axes->getActive());
    EXPECT_TRUE(iconIs(row(3)->icon(1), ":/Icons/eye_off.svg"));

    // A release outside the pressed eye does nothing.
    const Points p = pointsOf(row(0));
    click(p.eye, p.eye + QPoint(60, 0));
    EXPECT_TRUE(gamma->getActive());
}

TEST_F(ModelTreeTest, DotsAndGroupNamesAskThePageForTheirDataType)
{
    world_->setTarget("Gamma Type");
    tree_->listMutExPlotItem(item("Gamma", "G", gammaType), gammaType);
    tree_->listMutExPlotItem(item("Beta", "B", betaType), betaType);
    tree_->listMutExPlotItem(item("Alpha", "A", alphaType), alphaType);
    show();
    tree_->viewport()->repaint(); // the painter records the name boxes
    world_->dataTypeRequests_.clear();

    click(pointsOf(row(0)).dot);
    click(pointsOf(row(1)).dot); // the group's current entry: Beta
    EXPECT_EQ(world_->dataTypeRequests_, (QStringList{"Gamma Type", "Beta Type"}));

    const QVariantList names = row(1)->data(1, W::roleNameExtents).toList();
    ASSERT_EQ(names.size(), 4);
    const QRect r = tree_->visualItemRect(row(1));
    const auto nameCentre = [&](int i) {
        return QPoint((names[2 * i].toInt() + names[2 * i + 1].toInt()) / 2, r.center().y());
    };
    EXPECT_LT(names[1].toInt(), names[2].toInt()); // Alpha's box ends before Beta's starts
    world_->dataTypeRequests_.clear();
    click(nameCentre(0), nameCentre(1)); // pressed on one name, released on the other
    EXPECT_TRUE(world_->dataTypeRequests_.isEmpty());
    click(nameCentre(0));
    EXPECT_EQ(world_->dataTypeRequests_, QStringList{"Alpha Type"});
}

TEST_F(ModelTreeTest, TheArrowHalvesMoveTheSelectedRowAndStopAtTheVisualAids)
{
    tree_->listMutExPlotItem(item("Gamma", "G", gammaType), gammaType);
    tree_->listMutExPlotItem(item("Beta", "B", betaType), betaType);
    tree_->listMutExPlotItem(item("Delta", "D", 914), 914);
    tree_->addVisualAidAxes(item("Axes", "axes", 0));
    show();
    int moved = 0;
    QObject::connect(tree_.get(), qOverload<const W*>(&W::reorderPlotItems), [&moved](const W*) { ++moved; });
    const struct {
        const char* label;
        int row;
        bool up;
        QStringList order;
        int signals;
    } steps[] = {
        {"up from the middle", 1, true, {"B", "G", "D"}, 1},
        {"the first row up: nothing", 0, true, {"B", "G", "D"}, 0},
        {"down from the top", 0, false, {"G", "B", "D"}, 1},
        {"down from the middle", 1, false, {"G", "D", "B"}, 1},
        {"the last data row down onto the axes: nothing", 2, false, {"G", "D", "B"}, 0},
        {"the axes up past the heading: nothing", 4, true, {"G", "D", "B"}, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        moved = 0;
        QTreeWidgetItem* twi = row(s.row);
        tree_->setCurrentItem(twi);
        ASSERT_TRUE(twi->isSelected());
        const Points p = pointsOf(twi);
        click(s.up ? p.up : p.down);
        EXPECT_EQ(order(), s.order);
        EXPECT_EQ(moved, s.signals);
        EXPECT_TRUE(twi->isSelected());
        EXPECT_EQ(row(4)->type(), W::typeAxes);
    }
}

TEST_F(ModelTreeTest, TheHoverBoxFollowsTheMouse)
{
    world_->setTarget("Beta Type");
    tree_->listMutExPlotItem(item("Beta", "B", betaType), betaType);
    tree_->listMutExPlotItem(item("Alpha", "A", alphaType), alphaType);
    show();
    tree_->viewport()->repaint();
    const QVariantList names = row(0)->data(1, W::roleNameExtents).toList();
    ASSERT_EQ(names.size(), 4);
    const QRect r = tree_->visualItemRect(row(0));
    // Entry 0 (Alpha) is not current: its hover box's left edge at y = top + 2 + 1.
    const QPoint edge(names[0].toInt(), r.top() + 3);
    const QPoint inside((names[0].toInt() + names[1].toInt()) / 2, r.center().y());
    // The current entry (Beta) has its solid box at y = top + 1.
    const QPoint current(names[2].toInt(), r.top() + 2);
    const auto pixel = [this](const QPoint& p) { return tree_->viewport()->grab().toImage().pixelColor(p); };
    QCursor::setPos(tree_->viewport()->mapToGlobal(QPoint(2, r.bottom() + 40)));
    QTest::mouseMove(tree_->viewport(), QPoint(2, r.bottom() + 40));
    const QColor away = pixel(edge);
    QCursor::setPos(tree_->viewport()->mapToGlobal(inside));
    QTest::mouseMove(tree_->viewport(), inside);
    const QColor hover = pixel(edge);
    EXPECT_EQ(pixel(current), QColor(128, 128, 128));
    EXPECT_NE(hover, away);
    // Half-transparent grey over what the row shows there.
    EXPECT_NEAR(hover.red(), (away.red() + 128) / 2, 2);
}

TEST_F(ModelTreeTest, IconColumnsNeedTwoDataTypeRows)
{
    world_->setTarget("Gamma Type");
    tree_->listMutExPlotItem(item("Gamma", "G", gammaType), gammaType);
    tree_->addVisualAidAxes(item("Axes", "axes", 0));
    show();
    for (QTreeWidgetItem* twi : {row(0), row(2)}) {
        EXPECT_TRUE(iconIs(twi->icon(0), ":/Icons/data-type-white-space.png"));
        EXPECT_TRUE(iconIs(twi->icon(2), ":/Icons/data-type-white-space.png"));
    }
    tree_->listMutExPlotItem(item("Beta", "B", betaType), betaType);
    tree_->setCurrentItem(row(1));
    tree_->updateIcons();
    const struct {
        int row;
        const char* dot;
        const char* arrows;
    } expected[] = {
        {0, ":/Icons/data-type-active.png", ":/Icons/reorder-inactive.png"},
        {1, ":/Icons/data-type-inactive.png", ":/Icons/reorder-active.png"},
        {3, ":/Icons/data-type-white-space.png", ":/Icons/data-type-white-space.png"}, // the axes
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.row);
        EXPECT_TRUE(iconIs(row(e.row)->icon(0), e.dot));
        EXPECT_TRUE(iconIs(row(e.row)->icon(2), e.arrows));
    }
    // No target type: a row without a data type still shows no dot.
    world_->setTarget("");
    tree_->updateIcons();
    EXPECT_TRUE(iconIs(row(3)->icon(0), ":/Icons/data-type-white-space.png"));
    EXPECT_TRUE(iconIs(row(0)->icon(0), ":/Icons/data-type-inactive.png"));
}

TEST_F(ModelTreeTest, TheViewsSelectionAndTargetSelectRowsWithOneNotice)
{
    world_->setTarget("Gamma Type");
    TreeItem* gamma = item("Gamma", "G", gammaType);
    TreeItem* beta = item("Beta", "B", betaType);
    TreeItem* alpha = item("Alpha", "A", alphaType);
    tree_->listMutExPlotItem(gamma, gammaType);
    tree_->listMutExPlotItem(beta, betaType);
    tree_->listMutExPlotItem(alpha, alphaType);
    QObject::connect(tree_.get(), &W::getTargetDataType, world_->page_.get(), &ModelPage::getTargetDataType);
    QList<PlotItem*> shown;
    int nothing = 0;
    QList<InteractiveTarget*> targets;
    QObject::connect(tree_.get(), &W::showPlotItemAttributes, [&shown](PlotItem* p) { shown << p; });
    QObject::connect(tree_.get(), &W::nothingSelected, [&nothing]() { ++nothing; });
    QObject::connect(tree_.get(), &W::setCurrentManipulateTarget, [&targets](InteractiveTarget* t) { targets << t; });

    tree_->selectPlotItem(gamma);
    EXPECT_TRUE(row(0)->isSelected());
    EXPECT_EQ(shown, QList<PlotItem*>{gamma});
    // The manipulation target follows the target type's item.
    EXPECT_EQ(targets, QList<InteractiveTarget*>{gamma});
    shown.clear();

    // The view selects an item of the group: the group becomes current on that entry, in one
    // notice (the emptied selection in between is not reported).
    tree_->selectPlotItem(beta);
    EXPECT_TRUE(row(1)->isSelected());
    EXPECT_FALSE(row(0)->isSelected());
    EXPECT_EQ(row(1)->data(1, W::roleCurrentEntry).toInt(), 1);
    EXPECT_EQ(shown, QList<PlotItem*>{beta});
    EXPECT_EQ(nothing, 0);
    shown.clear();
    tree_->selectPlotItem(beta); // already selected and current: nothing
    EXPECT_TRUE(shown.isEmpty());

    // The page's target moves to the group's other entry: the entry becomes current and,
    // the row being selected already, its attributes are shown.
    tree_->onCurrentManipulateTargetChanged(alpha);
    EXPECT_EQ(row(1)->data(1, W::roleCurrentEntry).toInt(), 0);
    EXPECT_FALSE(beta->getActive());
    EXPECT_EQ(shown, QList<PlotItem*>{alpha});
    // A target that no row shows clears the selection with one notice.
    tree_->onCurrentManipulateTargetChanged(nullptr);
    EXPECT_TRUE(tree_->selectedItems().isEmpty());
    EXPECT_EQ(nothing, 1);
}

TEST_F(ModelTreeTest, EnabledFlagsFollowTheItems)
{
    TreeItem* gamma = item("Gamma", "G", gammaType);
    TreeItem* beta = item("Beta", "B", betaType);
    TreeItem* alpha = item("Alpha", "A", alphaType);
    tree_->listMutExPlotItem(gamma, gammaType);
    tree_->listMutExPlotItem(beta, betaType);
    tree_->listMutExPlotItem(alpha, alphaType);
    show();
    const auto enabled = [this](int i) { return bool(row(i)->flags() & Qt::ItemIsEnabled); };
    Q_EMIT beta->plotItemDisabled(beta); // the group's second entry
    EXPECT_FALSE(enabled(1));
    EXPECT_TRUE(enabled(0));
    Q_EMIT gamma->plotItemDisabled(gamma);
    EXPECT_FALSE(enabled(0));
    // A disabled row ignores the eye.
    const bool was = gamma->getActive();
    click(pointsOf(row(0)).eye);
    EXPECT_EQ(gamma->getActive(), was);
    Q_EMIT gamma->plotItemEnabled(gamma);
    Q_EMIT beta->plotItemEnabled(beta);
    EXPECT_TRUE(enabled(0));
    EXPECT_TRUE(enabled(1));
}

TEST_F(ModelTreeTest, ItemsDeletedUnderTheTreeCountAsNone)
{
    world_->setTarget("Alpha Type");
    tree_->listMutExPlotItem(item("Beta", "B", betaType), betaType);
    tree_->listMutExPlotItem(item("Alpha", "A", alphaType), alphaType);
    tree_->listMutExPlotItem(item("Gamma", "G", gammaType), gammaType);
    items_.clear(); // the module deleted its items
    int nothing = 0;
    int shown = 0;
    QObject::connect(tree_.get(), &W::nothingSelected, [&nothing]() { ++nothing; });
    QObject::connect(tree_.get(), &W::showPlotItemAttributes, [&shown](PlotItem*) { ++shown; });
    tree_->updateIcons();
    tree_->plotItemActiveChanged(false);
    EXPECT_TRUE(iconIs(row(0)->icon(1), ":/Icons/eye_off.svg"));
    tree_->setCurrentItem(row(0));
    tree_->setCurrentItem(row(1));
    EXPECT_EQ(nothing, 2);
    EXPECT_EQ(shown, 0);
    QList<ModelPlotItem*> listed;
    tree_->getListedPlotItems(&listed);
    EXPECT_TRUE(listed.isEmpty());
    ModelObjectType* alphaTypeOfPage = world_->page_->determineTargetDataType();
    ASSERT_TRUE(alphaTypeOfPage);
    EXPECT_EQ(tree_->plotItemForDataType(alphaTypeOfPage, true), nullptr);
    show();
    tree_->viewport()->repaint(); // the group row paints without its items
}

#if KELVOR_DIM == 3
TEST_F(ModelTreeTest, TheCutPlaneAndClipBoxRowsFollowTheirCarriers)
{
    TreeItem* gamma = item("Gamma", "G", gammaType, true, true);
    TreeItem* delta = item("Delta", "D", 914, true, false);
    tree_->listMutExPlotItem(gamma, gammaType);
    tree_->listMutExPlotItem(delta, 914);
    tree_->addVisualAidCutPlane();
    tree_->addVisualAidClipBox();
    tree_->addVisualAidCutPlane(); // one of each only
    tree_->addVisualAidClipBox();
    ASSERT_EQ(tree_->topLevelItemCount(), 5);
    QTreeWidgetItem* plane = row(3);
    QTreeWidgetItem* box = row(4);
    EXPECT_EQ(plane->text(1), QStringLiteral("Cut Plane"));
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(tree_->plotItemOf(plane), gamma);
    EXPECT_EQ(tree_->plotItemOf(box), gamma);

    // Switching the carrier off hands the plane to the next active item that uses one; the
    // clip box has none left.
    gamma->setActive(false);
    EXPECT_EQ(tree_->plotItemOf(plane), delta);
    EXPECT_EQ(tree_->plotItemOf(box), nullptr);
    EXPECT_EQ(box->data(1, W::rolePlotItemId), QVariant(0));
    tree_->delist(delta);
    EXPECT_EQ(tree_->plotItemOf(plane), nullptr);
    EXPECT_TRUE(iconIs(plane->icon(1), ":/Icons/eye_off.svg"));
    gamma->setActive(true);
    EXPECT_EQ(tree_->plotItemOf(plane), gamma);

    tree_->onCutPlaneActivated(true);
    EXPECT_TRUE(iconIs(plane->icon(1), ":/Icons/eye_on.svg"));
    tree_->onClipBoxActivated(true);
    EXPECT_TRUE(iconIs(box->icon(1), ":/Icons/eye_on.svg"));
    tree_->onCutPlaneActivated(false);
    EXPECT_TRUE(iconIs(plane->icon(1), ":/Icons/eye_off.svg"));

    // The eye switches the carrier's cut plane; selecting the row shows it.
    show();
    CutPlaneInformation* cpi = gamma->getCutPlaneInformation();
    ASSERT_TRUE(cpi);
    click(pointsOf(plane).eye);
    EXPECT_TRUE(cpi->getActive());
    QList<CutPlaneInformation*> planes;
    QObject::connect(tree_.get(), &W::cutPlaneSelected, [&planes](CutPlaneInformation* c) { planes << c; });
    tree_->clearSelection(); // the eye's press selected the row
    tree_->setCurrentItem(plane);
    EXPECT_EQ(planes, QList<CutPlaneInformation*>{cpi});
    // The clip box row as target of the page: selected.
    tree_->onCurrentManipulateTargetChanged(gamma->getClipBox());
    EXPECT_TRUE(box->isSelected());
    tree_->delistAll();
    EXPECT_EQ(tree_->plotItemOf(plane), nullptr);
    EXPECT_EQ(plane->text(1), QStringLiteral("Cut Plane"));
}
#else
TEST_F(ModelTreeTest, TheFlatBuildHasNoCutPlaneOrClipBoxRows)
{
    tree_->listMutExPlotItem(item("Gamma", "G", gammaType, true, true), gammaType);
    tree_->addVisualAidCutPlane();
    tree_->addVisualAidClipBox();
    EXPECT_EQ(tree_->topLevelItemCount(), 2);
    EXPECT_EQ(tree_->findPlotItemForCutPlane(), nullptr);
}
#endif

} // namespace
