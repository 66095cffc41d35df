// The Model pane's group-assignment chooser, offscreen: its title, the preselected row, the
// placement on a fixed screen geometry, the dismissal paths and their notices, the size and
// column widths kept from one showing to the next, an empty list.
#include "guilib/src/disambiguator.h"

#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kelvorxd;

namespace {

const QStringList slots_{QStringLiteral("Kind"), QStringLiteral("Layer"), QStringLiteral("Layer")};
const QStringList groups_{QStringLiteral("corner"), QStringLiteral("top"), QStringLiteral("middle")};

class DisambiguatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("disambiguator_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        Disambiguator::screenGeometry_ = [](const QPoint&) { return QRect(0, 0, 1600, 1000); };
        QObject::connect(&d_, &Disambiguator::disambiguatorDismissed, [this](DisambiguatorAction a, bool h) {
            notices_.emplace_back(a, h);
        });
        QObject::connect(&d_, &Disambiguator::filterToGroup,
                         [this](const QString& group) { filters_ << group; });
    }
    void TearDown() override { Disambiguator::screenGeometry_ = nullptr; }

    void show(bool select = true, bool hide = true, bool useHidden = false,
              const QString& slot = QStringLiteral("Layer"), const QString& group = QStringLiteral("top"))
    {
        d_.showList(QPoint(400, 400), QStringLiteral("Demo Ball"), select, hide, useHidden, 17,
                    slots_, groups_, slot, group);
    }
    QTreeWidgetItem* selectedRow() const
    {
        const QList<QTreeWidgetItem*> rows = d_.treeWidget()->selectedItems();
        return rows.size() == 1 ? rows.first() : nullptr;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    Disambiguator d_;
    std::vector<std::pair<DisambiguatorAction, bool>> notices_;
    QStringList filters_;
};

TEST_F(DisambiguatorTest, TitleNamesTheTypeAndTheObject)
{
    show();
    EXPECT_EQ(d_.windowTitle(), QStringLiteral("Demo Ball 17 : Group Assignments"));
    EXPECT_EQ(d_.treeWidget()->headerItem()->text(0), QStringLiteral("Slot"));
    EXPECT_EQ(d_.treeWidget()->headerItem()->text(1), QStringLiteral("Group"));
    EXPECT_EQ(d_.treeWidget()->topLevelItemCount(), 3);
}

TEST_F(DisambiguatorTest, TheDefaultRowIsSelectedElseTheFirst)
{
    const struct {
        const char* slot;
        const char* group;
        int row;
    } cases[] = {
        {"Layer", "middle", 2},
        {"Layer", "top", 1},
        {"Layer", "corner", 0}, // the pair is not in the list
        {"layer", "top", 0},    // names compare with case
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + "/" + c.group);
        show(true, true, false, QString::fromLatin1(c.slot), QString::fromLatin1(c.group));
        QTreeWidgetItem* row = selectedRow();
        ASSERT_TRUE(row);
        EXPECT_EQ(d_.treeWidget()->indexOfTopLevelItem(row), c.row);
        EXPECT_EQ(d_.selectedSlot(), slots_[c.row]);
        EXPECT_EQ(d_.selectedGroup(), groups_[c.row]);
        // The page filters the view to the highlighted group.
        ASSERT_FALSE(filters_.isEmpty());
        EXPECT_EQ(filters_.last(), groups_[c.row]);
    }
}

TEST_F(DisambiguatorTest, PlacementKeepsClearOfThePointAndOfTheScreenEdges)
{
    const struct {
        const char* what;
        QRect screen;
        QSize window;
        QPoint point;
        QPoint at;
    } cases[] = {
        // 100 pixels from the right edge: to the left of the point.
        {"right edge", {0, 0, 1600, 1000}, {300, 200}, {1500, 300}, {1125, 375}},
        // 200 high at y 300 opens below, at y 400 above.
        {"below", {0, 0, 1600, 1000}, {300, 200}, {100, 300}, {175, 375}},
        {"above", {0, 0, 1600, 1000}, {300, 200}, {100, 400}, {175, 125}},
        {"top left corner", {0, 0, 1600, 1000}, {300, 200}, {10, 10}, {85, 85}},
        {"bottom edge", {0, 0, 1600, 1000}, {300, 200}, {500, 990}, {575, 715}},
        // Too tall to fit below the point: the bottom margin wins.
        {"tall", {0, 0, 1600, 1000}, {300, 900}, {500, 100}, {575, 25}},
        // A second screen to the right: its own edges.
        {"second screen", {1600, 0, 1600, 1000}, {300, 200}, {1650, 500}, {1725, 225}},
        // A screen lower down: the test of above or below uses the absolute y, the top margin
        // then moves the window down.
        {"lower screen", {0, 500, 1600, 1000}, {300, 200}, {100, 600}, {175, 575}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect screen = c.screen;
        Disambiguator::screenGeometry_ = [screen](const QPoint&) { return screen; };
        d_.resize(c.window);
        ASSERT_EQ(d_.size(), c.window);
        d_.setPosition(c.point);
        EXPECT_EQ(d_.pos(), c.at);
    }
}

TEST_F(DisambiguatorTest, DoubleClickTakesTheDefaultAction)
{
    const struct {
        bool select;
        DisambiguatorAction action;
    } cases[] = {{true, daSelect}, {false, daHide}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        notices_.clear();
        show(c.select, true, true);
        EXPECT_EQ(d_.selectButton()->isVisible(), c.select);
        EXPECT_EQ(d_.hideButton()->isDefault(), !c.select);
        QTreeWidgetItem* row = selectedRow();
        ASSERT_TRUE(row);
        Q_EMIT d_.treeWidget()->itemDoubleClicked(row, 0);
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_EQ(notices_[0].first, c.action);
        EXPECT_TRUE(notices_[0].second);
        EXPECT_FALSE(d_.isVisible());
        // The chosen row can still be read back.
        EXPECT_EQ(d_.selectedGroup(), QStringLiteral("top"));
    }
}

TEST_F(DisambiguatorTest, CancelReportsNoActionWithoutHiddenObjects)
{
    show(true, true, true);
    d_.cancelButton()->click();
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0], std::make_pair(daNoAction, false));
    // Hiding drops the page's group filter.
    EXPECT_EQ(filters_.last(), QString());
}

TEST_F(DisambiguatorTest, AStartFromTheContextMenuGivesTwoNotices)
{
    const struct {
        bool context;
        std::vector<std::pair<DisambiguatorAction, bool>> notices;
    } cases[] = {
        {true, {{daNoAction, false}, {daSelect, true}}},
        {false, {{daSelect, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        notices_.clear();
        show(true, true, true);
        d_.disambiguateContext_ = c.context;
        d_.selectButton()->click();
        EXPECT_EQ(notices_, c.notices);
        EXPECT_FALSE(d_.disambiguateContext_);
    }
}

TEST_F(DisambiguatorTest, TheNextShowingKeepsTheSizeAndColumnWidth)
{
    show();
    d_.resize(420, 340);
    d_.treeWidget()->header()->resizeSection(0, 150);
    d_.reject();
    show();
    EXPECT_EQ(d_.size(), QSize(420, 340));
    // The last column stretches to the list's width.
    EXPECT_EQ(d_.treeWidget()->header()->sectionSize(0), 150);
}

TEST_F(DisambiguatorTest, AnEmptyListOffersNothingToSelect)
{
    d_.showList(QPoint(400, 400), QStringLiteral("Demo Ball"), true, true, false, 3, {}, {},
                QStringLiteral("Kind"), QStringLiteral("corner"));
    EXPECT_EQ(d_.treeWidget()->topLevelItemCount(), 0);
    EXPECT_FALSE(d_.selectButton()->isEnabled());
    EXPECT_EQ(d_.selectedSlot(), QString());
    EXPECT_EQ(d_.selectedGroup(), QString());
    // A list refilled later enables Select again.
    show();
    EXPECT_TRUE(d_.selectButton()->isEnabled());
}

} // namespace
