// The plot item tree, offscreen, over a real plot page: the entries with their texts, eyes,
// colours and reorder icons; eye presses (a toggle that rebuilds the tree while the press is
// handled); the selection and expansion kept over a rebuild; the selection signals; deletion of
// plot items and range elements; the context menu on empty space; selecting from outside; the
// drawing order after a move; the name slots.
#include "guilib/src/plotitemwidget.h"

#include "guilib/src/displaytargetrange.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/tests/plotpagetesting.h"

#include "kernel/src/rangeelements.h"
#include "plugshape/include/irangeelement.h"
#include "plugshape/include/rangeelementregistry.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"

#include "base/src/baseexception.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <functional>

using namespace kelvorxd;
using namespace kelvorxd::plottest;

namespace plotitemwidgettest {

// A plot item named by its caption that uses a range, a cut plane and a clip box (3D) when
// told to.
class TreeItem final : public PlotItem {
public:
    // The parts flag decides whether the item asks for the child entries, so one class serves both
    // the plain and the full rows of the tree.
    TreeItem(const QString& caption, bool parts) : caption_(caption), parts_(parts) {}
    QString getPluginName() const override { return QStringLiteral("treeitem"); }
    IString getName() const override { return IString("Tree"); }
    QString getSpecificName() const override { return caption_; }
    QString getKeyword() const override { return QStringLiteral("tree"); }
    // The copy takes over the caption and the flag; the parent and the number passed in are
    // ignored.
    PlotItem* clone(QObject*, uint32_t) const override { return new TreeItem(caption_, parts_); }
    bool usesRange() const override { return parts_; }
    bool usesCutPlane() const override { return parts_; }
    // The clip box is tied to three dimensions here, while the cut plane is claimed in both
    // builds; the expected layout for two dimensions still lists neither of them.
    bool usesClipBox() const override { return parts_ && KELVOR_DIM == 3; }

private:
    QString caption_;
    bool parts_;
};

// Puts a page under test and builds the tree over it on first use. Tests fill the page through
// add, then find entries by text or kind. A rebuild may replace the entries, so look them up again
// afterwards and do not keep their pointers.
class Tree : public PlotPageTest {
protected:
    // The element types are registered before SetUp runs, because add creates range elements by
    // name, such as "Position".
    Tree() { registration::addRangeElements(engine_, nullptr); }
    void SetUp() override
    {
        PlotPageTest::SetUp();
        page_ = makePage(QStringLiteral("Tree"));
    }
    void TearDown() override
    {
        // The widget was built over page_, so it goes before the base class tears down its part.
        // If no test step built a tree the pointer is null and the delete does nothing.
        delete tree_.data();
        PlotPageTest::TearDown();
    }
    // The range elements are added before the item joins the page, so the page sees the item with
    // its range complete.
    TreeItem* add(const QString& caption, bool parts, const QStringList& elements = {})
    {
        auto* item = new TreeItem(caption, parts);
        for (const QString& e : elements)
            item->getRange()->addElement(e, QString());
        page_->add(item);
        return item;
    }
    // Builds the widget on the first call and again after a test has deleted it, since the
    // QPointer is null by then. Items added earlier are found during construction, later ones
    // through a rebuild. The tree is shown and expanded because the eye positions need rows that
    // are laid out.
    PlotItemWidget& tree()
    {
        if (!tree_) {
            tree_ = new PlotItemWidget(nullptr, page_);
            tree_->resize(300, 400);
            tree_->show();
            tree_->expandAll();
        }
        return *tree_;
    }
    // Each entry as "indent kind text eye [reorder]", in tree order.
    QStringList layout()
    {
        // A dot stands for one level of depth. The texts of range elements begin with two blanks,
        // so an element reads "..5   Position -": depth 2, kind 5, the text, and no eye.
        QStringList out;
        for (QTreeWidgetItemIterator it(&tree()); *it; ++it) {
            QTreeWidgetItem* e = *it;
            int depth = 0;
            for (QTreeWidgetItem* p = e->parent(); p; p = p->parent())
                ++depth;
            QString eye = QStringLiteral("-");
            // Copies of one QIcon share their cache key, so comparing keys tells which shared icon
            // an entry carries without comparing pixels. An entry with neither icon keeps the "-".
            if (e->icon(0).cacheKey() == PlotItemWidget::visibleIcon().cacheKey())
                eye = QStringLiteral("on");
            else if (e->icon(0).cacheKey() == PlotItemWidget::invisibleIcon().cacheKey())
                eye = QStringLiteral("off");
            QString line = QString(depth, QLatin1Char('.')) + QString::number(e->type()) + QLatin1Char(' ') + e->text(0) +
                           QLatin1Char(' ') + eye;
            if (e->icon(2).cacheKey() == PlotItemWidget::reorderIcon().cacheKey())
                line += QStringLiteral(" reorder");
            out << line;
        }
        return out;
    }
    // The tree as the focused widget of the active window (the delete rules ask for focus).
    void focus()
    {
        QApplication::setActiveWindow(&tree());
        tree().setFocus();
    }
    // Returns the first match in tree order, or null. With several plot items "Range" finds the
    // range of the topmost one, so use child to reach the range of a particular item.
    QTreeWidgetItem* entry(const QString& text)
    {
        for (QTreeWidgetItemIterator it(&tree()); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }
    // Searches the direct children alone, so range elements are reached through the range entry.
    // An unknown top entry ends the loop at once and gives null.
    QTreeWidgetItem* child(const QString& top, int kind)
    {
        QTreeWidgetItem* t = entry(top);
        for (int i = 0; t && i < t->childCount(); ++i)
            if (t->child(i)->type() == kind)
                return t->child(i);
        return nullptr;
    }
    // The point inside an entry's eye, where the tree looks for it.
    QPoint eyeOf(QTreeWidgetItem* e)
    {
        const QRect r = tree().visualItemRect(e);
        return QPoint(r.left() + 3 + 4, r.center().y());
    }
    // The entries are selected one after another, so selecting two makes the tree report an
    // intermediate state with one selected. Tests that watch signals therefore look at the last
    // one.
    void select(const QList<QTreeWidgetItem*>& entries)
    {
        tree().clearSelection();
        for (QTreeWidgetItem* e : entries)
            e->setSelected(true);
    }
    QStringList elementNames(TreeItem* item)
    {
        QStringList out;
        for (int i = 0; i < item->getRange()->getNumberOfElements(); ++i)
            out << item->getRange()->getIRangeElement(i)->getName();
        return out;
    }

    RangeElementRegistry engine_;
    GuiRangeElementRegistry guiElements_;
    PlotPage* page_ = nullptr;
    // Turns null by itself when the widget is deleted, which is how tree() knows that it has to
    // build a new one.
    QPointer<PlotItemWidget> tree_;
};

TEST_F(Tree, EntriesEyesAndReorderIcons)
{
    // The leading numbers are the entry kinds: 1 for a plot item, 2 for the cut plane, 3 for the
    // clip box, 4 for the range, 5 for a range element and 6 for the legend. Plane and box start
    // switched off, the range switched on.
    const QString parts = KELVOR_DIM == 3 ? QStringLiteral(".2 Cutting tool off|.3 Clip Box off|") : QString();
    struct Case {
        const char* name;
        int items;
        QString expected;
    };
    const Case cases[] = {
        {"one item: no reorder icon", 1, "1 A on|" + parts + ".4 Range on|..5   Position -|..5   Group -|6 Legend on"},
        {"two items: both reorder", 2,
         "1 A on reorder|" + parts + ".4 Range on|..5   Position -|..5   Group -|1 B on reorder|6 Legend on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old widget goes first, so the next layout() builds its entries from the refilled
        // page and carries nothing over from the previous case.
        delete tree_.data();
        while (page_->getDisplay()->size())
            page_->remove(page_->getDisplay()->get(0));
        add(QStringLiteral("A"), true, {QStringLiteral("Position"), QStringLiteral("Group")});
        if (c.items > 1)
            add(QStringLiteral("B"), false);
        EXPECT_EQ(layout().join('|'), c.expected);
    }
    // The tree of the last case is still there, which is why entry B can be checked below.
    // darker(200) halves the brightness of the green.
    EXPECT_EQ(entry(QStringLiteral("Range"))->foreground(0).color(), QColor(Qt::green).darker(200));
    EXPECT_EQ(entry(QStringLiteral("Legend"))->foreground(0).color(), QColor(Qt::blue));
    EXPECT_EQ(entry(QStringLiteral("B"))->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TEST_F(Tree, EyePresses)
{
    TreeItem* a = add(QStringLiteral("A"), true);
    add(QStringLiteral("B"), false);
    tree();
    // The cases hold functions instead of pointers, because the press leads to a rebuild and the
    // entry has to be looked up again after it.
    struct Case {
        const char* name;
        std::function<QTreeWidgetItem*()> entry;
        std::function<bool()> state;
        bool selects;
    };
    const Case cases[] = {
        {"range: toggles, not selected", [&] { return child("A", PlotItemWidget::Range); }, [&] { return a->isFilterActive(); }, false},
        {"plot item: selected and toggled", [&] { return entry("A"); }, [&] { return a->getActive(); }, true},
        {"legend: toggled", [&] { return entry("Legend"); }, [&] { return page_->getShowLegend(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree().clearSelection();
        const bool before = c.state();
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, eyeOf(c.entry()));
        // The state has already flipped here, before the pending rebuild has been processed.
        EXPECT_EQ(c.state(), !before);
        // The toggle asked for a rebuild during the press; it ran after it.
        QCoreApplication::processEvents();
        // Expanding again makes sure the range row is laid out for the next press, whatever the
        // rebuild kept.
        tree().expandAll();
        QTreeWidgetItem* e = c.entry();
        ASSERT_NE(e, nullptr);
        // The icon must show the new state: an entry that was on before the press carries the
        // invisible icon now, and the other way round.
        EXPECT_EQ(e->icon(0).cacheKey(), (before ? PlotItemWidget::invisibleIcon() : PlotItemWidget::visibleIcon()).cacheKey());
        EXPECT_EQ(e->isSelected(), c.selects);
    }
    EXPECT_EQ(tree().topLevelItem(tree().topLevelItemCount() - 1)->text(0), QStringLiteral("Legend"));
}

TEST_F(Tree, ARebuildAskedForDuringASelectionChangeRunsOnceAfterIt)
{
    add(QStringLiteral("A"), false);
    tree();
    // -1 means the handler has not run. It is later set to the number of top entries seen during
    // the handling, or to -2 if the entry being handled was replaced.
    int rebuiltDuring = -1;
    QObject::connect(&tree(), &PlotItemWidget::showPlotItemAttributes, [&](PlotItem*) {
        // The rebuild selects A again and may send the signal once more; without this return every
        // such signal would add two more items.
        if (rebuiltDuring != -1)
            return;
        QTreeWidgetItem* handled = tree().topLevelItem(0);
        add(QStringLiteral("B"), false);
        add(QStringLiteral("C"), false);
        // The entry being handled is still the tree's.
        rebuiltDuring = tree().topLevelItem(0) == handled ? tree().topLevelItemCount() : -2;
    });
    select({entry("A")});
    // Two entries, A and the legend, show that B and C were on the page but not yet in the tree
    // while the signal was being handled.
    EXPECT_EQ(rebuiltDuring, 2);
    QCoreApplication::processEvents();
    QStringList tops;
    for (int i = 0; i < tree().topLevelItemCount(); ++i)
        tops << tree().topLevelItem(i)->text(0);
    // The event loop has now run the postponed rebuild: both new items are in, the legend is still
    // last, and A is selected as before.
    EXPECT_EQ(tops.join(','), QStringLiteral("A,B,C,Legend"));
    ASSERT_EQ(tree().selectedItems().size(), 1);
    EXPECT_EQ(tree().selectedItems().first()->text(0), QStringLiteral("A"));
}

TEST_F(Tree, SelectionAndExpansionSurviveARebuild)
{
    TreeItem* a = add(QStringLiteral("A"), true, {QStringLiteral("Position"), QStringLiteral("Group")});
    add(QStringLiteral("B"), true, {QStringLiteral("Position")});
    tree().collapseAll();
    entry("A")->setExpanded(true);
    child("A", PlotItemWidget::Range)->setExpanded(true);
    // Index 1 is the element "Group", whatever the variable is called.
    QTreeWidgetItem* sphere = child("A", PlotItemWidget::Range)->child(1);
    // Two entries are selected on purpose: the rebuild is expected to bring back a single one, the
    // element, and to drop B.
    select({sphere, entry("B")});
    tree().regenerate();
    EXPECT_TRUE(entry("A")->isExpanded());
    EXPECT_TRUE(child("A", PlotItemWidget::Range)->isExpanded());
    // B was left collapsed, so this tells a restored expansion from a tree that is simply expanded
    // in full.
    EXPECT_FALSE(entry("B")->isExpanded());
    ASSERT_EQ(tree().selectedItems().size(), 1);
    EXPECT_EQ(tree().selectedItems().first()->text(0), QStringLiteral("  Group"));
    EXPECT_EQ(tree().selectedItems().first()->icon(1).cacheKey(), PlotItemWidget::contextMenuIcon().cacheKey());

    // The selected element vanishes: nothing is selected.
    QSignalSpy nothing(&tree(), &PlotItemWidget::nothingSelected);
    // There is no event processing between this line and the checks, so the tree has to follow the
    // change of the range at once.
    a->getRange()->removeElement(1);
    EXPECT_TRUE(tree().selectedItems().isEmpty());
    EXPECT_GE(nothing.count(), 1);
}

TEST_F(Tree, TheSingleSelectionsKindDecidesTheSignal)
{
    // The item is used directly in the three-dimensional parts alone, hence the attribute for the
    // other build.
    [[maybe_unused]] TreeItem* a = add(QStringLiteral("A"), true, {QStringLiteral("Position")});
    tree();
    QStringList log;
    QObject::connect(&tree(), &PlotItemWidget::showPlotItemAttributes, [&](PlotItem* i) { log << "item " + i->getSpecificName(); });
    QObject::connect(&tree(), &PlotItemWidget::rangeSelected, [&](PlotItem* i) { log << "range " + i->getSpecificName(); });
    // The signal carries the item and the widget-side element; "none" in the log would mean that
    // the element came as null.
    QObject::connect(&tree(), &PlotItemWidget::rangeElementSelected,
                     [&](PlotItem* i, GuiRangeElement* g) { log << "element " + i->getSpecificName() + (g ? " made" : " none"); });
    QObject::connect(&tree(), &PlotItemWidget::legendSelected, [&](PlotPage* p) { log << (p == page_ ? "legend" : "legend?"); });
    QObject::connect(&tree(), &PlotItemWidget::nothingSelected, [&] { log << "nothing"; });
#if KELVOR_DIM == 3
    QObject::connect(&tree(), &PlotItemWidget::cutPlaneSelected,
                     [&](CutPlaneInformation* c) { log << (c == a->getCutPlaneInformation() ? "plane" : "plane?"); });
    QObject::connect(&tree(), &PlotItemWidget::clipBoxSelected, [&](ClipBox* c) { log << (c == a->getClipBox() ? "box" : "box?"); });
#endif
    QSignalSpy render(&tree(), &PlotItemWidget::renderRequired);
    struct Case {
        std::function<QList<QTreeWidgetItem*>()> entries;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {[&] { return QList<QTreeWidgetItem*>{entry("A")}; }, "item A"},
        {[&] { return QList<QTreeWidgetItem*>{child("A", PlotItemWidget::Range)}; }, "range A"},
        {[&] { return QList<QTreeWidgetItem*>{child("A", PlotItemWidget::Range)->child(0)}; }, "element A made"},
        {[&] { return QList<QTreeWidgetItem*>{entry("Legend")}; }, "legend"},
        {[&] { return QList<QTreeWidgetItem*>{entry("A"), entry("Legend")}; }, "nothing"},
#if KELVOR_DIM == 3
        {[&] { return QList<QTreeWidgetItem*>{child("A", PlotItemWidget::Plane)}; }, "plane"},
        {[&] { return QList<QTreeWidgetItem*>{child("A", PlotItemWidget::ClipBox)}; }, "box"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The tree is cleared before the log, because clearing a selection can itself log
        // "nothing", which would then count for this case.
        tree().clearSelection();
        log.clear();
        render.clear();
        select(c.entries());
        // Has to be fatal, because last() needs a list that is not empty.
        ASSERT_FALSE(log.isEmpty());
        // Looks at the final entry because the steps on the way are logged too: for A plus the
        // legend, "item A" may come first and "nothing" has to follow.
        EXPECT_EQ(log.last(), QString::fromLatin1(c.expected));
        EXPECT_GE(render.count(), 1);
    }
}

TEST_F(Tree, DeletingRangeElements)
{
    TreeItem* a = add(QStringLiteral("A"), true, {QStringLiteral("Position"), QStringLiteral("Group"), QStringLiteral("ID")});
    TreeItem* b = add(QStringLiteral("B"), true, {QStringLiteral("Position")});
    tree();
    QTreeWidgetItem* rangeA = child("A", PlotItemWidget::Range);
    // One element from each of two items. The call must refuse the whole list before it removes
    // anything, so both ranges are compared with their full contents afterwards.
    const QList<QTreeWidgetItem*> mixed{rangeA->child(0), child("B", PlotItemWidget::Range)->child(0)};
    try {
        tree().deleteRangeElements(mixed);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot multiselect range elements from multiple plot items");
    }
    EXPECT_EQ(elementNames(a).join(','), QStringLiteral("Position,Group,ID"));
    EXPECT_EQ(elementNames(b).join(','), QStringLiteral("Position"));

    // First and last of A: the indices stay valid because the highest goes first.
    tree().deleteRangeElements({rangeA->child(0), rangeA->child(2)});
    // Taking index 2 first and then 0 leaves "Group". In the opposite order the range would be
    // down to two elements when index 2 came up.
    EXPECT_EQ(elementNames(a).join(','), QStringLiteral("Group"));
}

TEST_F(Tree, DeleteKeyRemovesOnlyTheFirstSelectedItem)
{
    add(QStringLiteral("A"), false);
    add(QStringLiteral("B"), false);
    add(QStringLiteral("C"), false);
    // The tree must have the focus before canDelete is asked and before the key is sent.
    focus();
    select({entry("A"), entry("B"), entry("C")});
    EXPECT_TRUE(tree().canDelete());
    QTest::keyClick(&tree(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    // Fatal, so that the two positions read below are known to exist.
    ASSERT_EQ(page_->getDisplay()->size(), 2);
    EXPECT_EQ(page_->getDisplay()->get(0)->getSpecificName(), QStringLiteral("B"));
    EXPECT_EQ(page_->getDisplay()->get(1)->getSpecificName(), QStringLiteral("C"));
}

TEST_F(Tree, CanDeleteByTheSelectedKinds)
{
    add(QStringLiteral("A"), true, {QStringLiteral("Position")});
    add(QStringLiteral("B"), false);
    focus();
    struct Case {
        const char* name;
        std::function<QList<QTreeWidgetItem*>()> entries;
        bool expected;
    };
    // Plot items and range elements can be deleted, a range and the legend cannot. Several plot
    // items are accepted together, but an item mixed with an element is refused.
    const std::vector<Case> cases = {
        {"plot item", [&] { return QList<QTreeWidgetItem*>{entry("A")}; }, true},
        {"element", [&] { return QList<QTreeWidgetItem*>{child("A", PlotItemWidget::Range)->child(0)}; }, true},
        {"range", [&] { return QList<QTreeWidgetItem*>{child("A", PlotItemWidget::Range)}; }, false},
        {"legend", [&] { return QList<QTreeWidgetItem*>{entry("Legend")}; }, false},
        {"two items", [&] { return QList<QTreeWidgetItem*>{entry("A"), entry("B")}; }, true},
        {"item and element", [&] { return QList<QTreeWidgetItem*>{entry("B"), child("A", PlotItemWidget::Range)->child(0)}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.entries());
        EXPECT_EQ(tree().canDelete(), c.expected);
    }
}

TEST_F(Tree, TheContextMenuOnEmptySpace)
{
    add(QStringLiteral("A"), false);
    focus();
    // Paste follows the clipboard: a plot item goes in with nothing selected, a plane does not.
    const struct {
        const char* what;
        const QString* type;
        const char* menu;
    } cases[] = {
        {"empty clipboard", nullptr, "Add Plot Item...|Cut (off)|Copy (off)|Paste (off)|Delete"},
        {"a plot item", &PlotItemWidget::plotItemDataType_, "Add Plot Item...|Cut (off)|Copy (off)|Paste|Delete"},
        {"a cut plane", &PlotItemWidget::planeDataType_, "Add Plot Item...|Cut (off)|Copy (off)|Paste (off)|Delete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        focus();
        // The clipboard takes ownership of this object, so the test does not delete it. Without a
        // type it stays empty, which is the first case.
        auto* data = new QMimeData;
        if (c.type)
            data->setData(*c.type, QByteArray("payload"));
        QGuiApplication::clipboard()->setMimeData(data);
        QStringList texts;
        // The menu runs its own event loop, so sendEvent below would not return while it is open.
        // This timer is queued beforehand, fires inside that loop, notes the entries and closes
        // the menu. If no menu appears the list stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    if (!a->isSeparator())
                        texts << a->text() + (a->isEnabled() ? "" : " (off)");
                menu->close();
            }
        });
        // The widget is 400 pixels high and holds two rows, so y = 390 lies well below the last
        // entry.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 390),
                                tree().viewport()->mapToGlobal(QPoint(10, 390)));
        QCoreApplication::sendEvent(tree().viewport(), &event);
        EXPECT_EQ(texts.join('|'), QString::fromLatin1(c.menu));
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(Tree, TheRangePreviewFollowsTheSelectedRange)
{
    TreeItem* a = add(QStringLiteral("A"), true, {QStringLiteral("Position"), QStringLiteral("Group")});
    TreeItem* b = add(QStringLiteral("B"), true);
    TreeItem* plain = add(QStringLiteral("C"), true);
    a->getRange()->setRenderModeSpecific(true);
    b->getRange()->setRenderModeSpecific(true);
    tree().expandAll();
    Display* display = page_->getDisplay();
    // Remembers the preview of the previous step and becomes null when that widget is destroyed,
    // which is how the New steps tell that the old one is gone.
    QPointer<DisplayTargetRange> first;
    enum Expect { None, Same, New };
    // The steps build on each other, since Same and New are judged against the step before;
    // inserting or moving one changes what the next has to expect.
    const struct {
        const char* what;
        std::function<QTreeWidgetItem*()> entry;
        Expect preview;
    } steps[] = {
        {"a range in its own render mode", [&] { return child(QStringLiteral("A"), PlotItemWidget::Range); }, New},
        {"an element of the same range", [&] { return child(QStringLiteral("A"), PlotItemWidget::Range)->child(1); }, Same},
        {"the range again", [&] { return child(QStringLiteral("A"), PlotItemWidget::Range); }, Same},
        {"another item's range", [&] { return child(QStringLiteral("B"), PlotItemWidget::Range); }, New},
        {"a range in the normal render mode", [&] { return child(QStringLiteral("C"), PlotItemWidget::Range); }, None},
        {"a range again", [&] { return child(QStringLiteral("A"), PlotItemWidget::Range); }, New},
        {"the item itself", [&] { return entry(QStringLiteral("A")); }, None},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        QTreeWidgetItem* e = step.entry();
        ASSERT_TRUE(e);
        // One selection change, as a click makes it.
        tree().setCurrentItem(e);
        // A widget released with deleteLater lives on until its deferred delete event is
        // delivered, so those events are sent now, before the QPointer is consulted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DisplayTargetRange* preview = tree().rangePreview();
        // Holds for the None steps as well: with no preview, the display must have no target left
        // either.
        EXPECT_EQ(display->getDisplayTarget(), preview);
        switch (step.preview) {
        case None:
            EXPECT_EQ(preview, nullptr);
            break;
        case Same:
            EXPECT_EQ(preview, first.data());
            break;
        case New:
            ASSERT_TRUE(preview);
            // The one shown before is gone.
            EXPECT_FALSE(first);
            break;
        }
        first = preview;
    }
    Q_UNUSED(plain)
}

TEST_F(Tree, SelectingFromOutsideAndNames)
{
    TreeItem* a = add(QStringLiteral("A"), true, {QStringLiteral("Position"), QStringLiteral("Group")});
    TreeItem* b = add(QStringLiteral("B"), false);
    // Starts collapsed, so selecting an element has to work while its parents are closed.
    tree().collapseAll();
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* selected;
    };
    // The last argument of selectItem is the element's index, given as -1 for the other kinds.
    // Index 5 of two elements selects nothing. selectPlotItem with index 0 picks that element,
    // while the flag for several added elements selects the range itself.
    const std::vector<Case> cases = {
        {"item", [&] { tree().selectItem(b, PlotItemWidget::PlotItem, -1); }, "B"},
        {"element", [&] { tree().selectItem(a, PlotItemWidget::RangeElement, 1); }, "  Group"},
        {"element out of range", [&] { tree().selectItem(a, PlotItemWidget::RangeElement, 5); }, ""},
        {"range", [&] { tree().selectItem(a, PlotItemWidget::Range, -1); }, "Range"},
        {"legend", [&] { tree().selectItem(nullptr, PlotItemWidget::Legend, -1); }, "Legend"},
        {"none", [&] { tree().selectItem(a, PlotItemWidget::None, -1); }, ""},
        {"picked item", [&] { tree().selectPlotItem(b); }, "B"},
        {"added element", [&] { tree().selectPlotItem(a, 0, false); }, "  Position"},
        {"several added", [&] { tree().selectPlotItem(a, 1, true); }, "Range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree().clearSelection();
        c.act();
        const QList<QTreeWidgetItem*> s = tree().selectedItems();
        // An empty selection is compared as an empty string, which is what the cases without a
        // result expect.
        EXPECT_EQ(s.isEmpty() ? QString() : s.first()->text(0), QString::fromLatin1(c.selected));
        EXPECT_LE(s.size(), 1);
    }
    // The item still reports "B" as its own name, so the new text can only come from the argument
    // of the slot.
    tree().plotItemNameChanged(QStringLiteral("Renamed"), b);
    EXPECT_NE(entry(QStringLiteral("Renamed")), nullptr);
}

TEST_F(Tree, TheLegendStaysLastAfterTheOrderChanges)
{
    TreeItem* a = add(QStringLiteral("A"), false);
    add(QStringLiteral("B"), false);
    tree();
    // Moves A from position 0 to 1 in the display, which turns A, B into B, A. The tree is then
    // rebuilt explicitly, and the legend has to be added behind the plot items again.
    page_->getDisplay()->moveItem(a, 1);
    tree().regenerate();
    QStringList tops;
    for (int i = 0; i < tree().topLevelItemCount(); ++i)
        tops << tree().topLevelItem(i)->text(0);
    EXPECT_EQ(tops.join(','), QStringLiteral("B,A,Legend"));
}

} // namespace plotitemwidgettest
