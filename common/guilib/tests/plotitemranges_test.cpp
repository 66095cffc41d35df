// The plot item tree's named ranges, offscreen over a real plot page and the engine's project
// and model range lists in the fake program: loading a named range of either list into the
// selected item's range, storing the range under a new name, replacing a taken one only when
// asked to, and the cases that do nothing.
#include "guilib/src/plotitemwidget.h"

#include "guilib/src/loadrangedlg.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/selectionlistwidget.h"
#include "guilib/src/storerangedlg.h"
#include "guilib/tests/plotpagetesting.h"

#include "guiengine/src/guiprogram.h"
#include "guihost/src/fakeprogram.h"
#include "kernel/src/rangelistproject.h"
#include "plugshape/include/range.h"
#include "plugshape/include/rangelist.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"

#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <typeinfo>

namespace plotitemranges_test {

using namespace kelvorxd;
using namespace kelvorxd::plottest;

// Checks how PlotItemWidget moves ranges between the selected plot item and the named lists. The
// dialogs are answered by static runner functions, which fill in the dialog object and return its
// result, so no test waits for a user. The item here is the least that can be selected and that
// reports a range. Each test sets a runner first and then calls loadRange or storeRange; the
// runners outlive a test, so TearDown clears them.
class RangeItem final : public PlotItem {
public:
    QString getPluginName() const override { return QStringLiteral("rangeitem"); }
    IString getName() const override { return IString("Ranged"); }
    QString getKeyword() const override { return QStringLiteral("ranged"); }
    // The copy starts with a range of its own: nothing is carried over from this item, and the id
    // argument is ignored.
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new RangeItem;
        item->setParent(parent);
        return item;
    }
    bool usesRange() const override { return true; }
};

// The union flag serves as the mark by which the tests tell whose settings a range holds.
Range* namedRange(const QString& name, bool unionOn)
{
    auto* range = new Range(name);
    range->setUnion(unionOn);
    return range;
}

class NamedRanges : public PlotPageTest {
protected:
    void SetUp() override
    {
        PlotPageTest::SetUp();
        project_.push_back(namedRange(QStringLiteral("Kept"), true));
        model_.push_back(namedRange(QStringLiteral("Model"), true));
        // Both lists have the same interface type, so they need different keys: a fixed name for
        // the project's list, the interface's type name for the model's.
        program_.registerInterface(QStringLiteral("RangeListProject"), static_cast<IRangeList*>(&project_), true);
        program_.registerInterface(QString::fromLatin1(typeid(IRangeList).name()), static_cast<IRangeList*>(&model_),
                                   true);
        GuiProgram::global_->setProgram(&program_);
        page_ = makePage(QStringLiteral("Ranges"));
        item_ = new RangeItem;
        page_->add(item_);
        // Made without a parent, so TearDown has to delete it.
        tree_ = new PlotItemWidget(nullptr, page_);
        select(PlotItemWidget::PlotItem);
    }
    void TearDown() override
    {
        // A runner may hold references to locals of a finished test, such as a counter, and must
        // not survive into the next one.
        PlotItemWidget::loadRangeRunner_ = nullptr;
        PlotItemWidget::storeRangeRunner_ = nullptr;
        PlotItemWidget::replaceRangeRunner_ = nullptr;
        // The tree was built on the page, so it goes before the base class takes the page's
        // surroundings down.
        delete tree_;
        GuiProgram::global_->setProgram(nullptr);
        PlotPageTest::TearDown();
    }
    // Selects the first tree entry of the kind. If there is none, the selection stays empty.
    void select(int kind)
    {
        tree_->clearSelection();
        for (QTreeWidgetItemIterator it(tree_); *it; ++it)
            if ((*it)->type() == kind) {
                (*it)->setSelected(true);
                return;
            }
    }
    // The load dialog answered with the row of that text chosen in the project's or the
    // model's list.
    void loadAnswer(const QString& row, bool project)
    {
        // Captured by value, because the runner is called after this function has returned.
        PlotItemWidget::loadRangeRunner_ = [row, project](LoadRangeDlg& d) {
            QListWidget* list = project ? static_cast<QListWidget*>(d.plotRangeList_) : d.modelRangesList_;
            // An empty row text matches no named entry, so the dialog is accepted with nothing
            // selected.
            for (QListWidgetItem* i : list->findItems(row, Qt::MatchExactly))
                i->setSelected(true);
            return int(QDialog::Accepted);
        };
    }
    void storeAnswer(const QString& name)
    {
        PlotItemWidget::storeRangeRunner_ = [name](StoreRangeDlg& d) {
            d.findChild<QLineEdit*>()->setText(name);
            return int(QDialog::Accepted);
        };
    }

    RangeListProject project_;
    RangeListNamed model_;
    kelvorxd::test::FakeProgram program_;
    GuiRangeElementRegistry guiElements_;
    PlotPage* page_ = nullptr;
    RangeItem* item_ = nullptr;
    PlotItemWidget* tree_ = nullptr;
};

TEST_F(NamedRanges, LoadingCopiesTheChosenRange)
{
    const struct {
        const char* what;
        QString row;
        bool project;
        bool unionAfter;
    } cases[] = {
        {"a project range", QStringLiteral("Kept"), true, true},
        {"a model range", QStringLiteral("Model"), false, true},
        {"nothing chosen", QString(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both named ranges have union on, so starting from off shows whether a copy took place.
        // With nothing chosen it must stay off.
        item_->getRange()->setUnion(false);
        loadAnswer(c.row, c.project);
        tree_->loadRange();
        EXPECT_EQ(item_->getRange()->getUnion(), c.unionAfter);
    }
    // Without a selected item that uses a range, no dialog opens.
    int asked = 0;
    // The comma counts the call before giving the result, so a dialog that opened would be noticed
    // even though it is rejected.
    PlotItemWidget::loadRangeRunner_ = [&asked](LoadRangeDlg&) { return ++asked, int(QDialog::Rejected); };
    select(PlotItemWidget::Legend);
    tree_->loadRange();
    EXPECT_EQ(asked, 0);
}

TEST_F(NamedRanges, StoringAddsOrReplacesOnlyWhenAsked)
{
    // Off here and on in "Kept", so the flag later tells whether the stored range came from the
    // item.
    item_->getRange()->setUnion(false);
    storeAnswer(QStringLiteral("Fresh"));
    tree_->storeRange();
    EXPECT_EQ(project_.getAllNames(), QStringList({"Kept", "Fresh"}));
    const Range* fresh = project_.findRangeWithName(QStringLiteral("Fresh"));
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->getUnion());
    EXPECT_EQ(fresh->getRangeName(), QStringLiteral("Fresh"));
    // The item's range keeps its own name.
    EXPECT_NE(item_->getRange()->getName(), QStringLiteral("Fresh"));

    // The order matters: the cancelled case needs "Kept" still untouched with union on, and the
    // second case then overwrites it.
    const struct {
        const char* what;
        bool replace;
        bool keptUnion;
    } cases[] = {{"cancelled", false, true}, {"replaced", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList asked;
        // The runner gets the name already taken, and its result decides whether the old range is
        // replaced.
        PlotItemWidget::replaceRangeRunner_ = [&asked, &c](const QString& name) {
            asked << name;
            return c.replace;
        };
        storeAnswer(QStringLiteral("Kept"));
        tree_->storeRange();
        EXPECT_EQ(asked, QStringList{"Kept"});
        // Replacing must not leave two ranges of one name in the list.
        EXPECT_EQ(project_.getAllNames().count(QStringLiteral("Kept")), 1);
        EXPECT_EQ(project_.findRangeWithName(QStringLiteral("Kept"))->getUnion(), c.keptUnion);
    }
    // A name of blanks stores nothing.
    storeAnswer(QStringLiteral("   "));
    tree_->storeRange();
    // Still "Kept" and "Fresh" and nothing else.
    EXPECT_EQ(project_.getAllNames().size(), 2);
}

} // namespace plotitemranges_test
