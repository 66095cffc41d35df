// The "Plot Item List" control set, offscreen over real plot pages of the real plot module, a
// registry of test plot item types and redirected settings: the trees and attribute panels per
// page, the favourites menu and the preset switch, Build Plot with a scripted dialog, Build Plot
// and Build Range through their real dialogs, favourites chosen, the clipboard tools and keys, and
// the tool states.
#include "guilib/src/controlsetitemlist.h"

#include "drawitem/src/plotitemregistry.h"
#include "guilib/src/addfilterdlg.h"
#include "kernel/interface/irangeelementregistry.h"
#include "kernel/src/rangeelements.h"
#include "plugshape/include/irangeelement.h"
#include "plugshape/include/rangeelementregistry.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "guiengine/src/guiprogram.h"
#include "guihost/src/fakeprogram.h"
#include "guihost/src/plotwindow.h"
#include "guilib/src/addplotitemdlg.h"
#include "guilib/src/attributedialog.h"
#include "guilib/src/controlpanelentryplotpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotitemattributes.h"
#include "guilib/src/plotitemwidget.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "shared/tests/testsettings.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

// A namespace of its own: the test sources of this folder are compiled together.
namespace controlsetitemlist_test {

using namespace kelvorxd;

// A plot item type of the registry: its display name and plug-in name.
class Kind : public PlotItem {
public:
    // Both strings are kept so that clone() can build an equal item without going back to the
    // registry. The name is what menus and dialog rows show, the id is what favourites and the
    // ids() helper compare.
    Kind(QString name, QString id, QObject* parent = nullptr)
        : PlotItem(parent), name_(std::move(name)), id_(std::move(id))
    {
    }
    // The registry holds one prototype per type, and pages get clones of it. The second argument
    // is ignored, since a Kind has no state beyond its two strings.
    PlotItem* clone(QObject* parent, uint32_t) const override { return new Kind(name_, id_, parent); }
    QString getKeyword() const override { return id_; }
    QString getPluginName() const override { return id_; }
    IString getName() const override { return IString(name_.toStdString()); }
    QStringList getTreeNames2() const override { return {QStringLiteral("Test"), name_, id_, id_}; }

private:
    QString name_;
    QString id_;
};

// A plot item whose range the Build Range tool fills.
class RangedKind : public Kind {
public:
    RangedKind() : Kind(QStringLiteral("Ranged"), QStringLiteral("ranged")) {}
    // This answer is the difference from a plain Kind: the Build Range tool works on items that
    // use a range, and stays disabled in ToolStatesFollowTheTree, where the items are plain Kinds.
    bool usesRange() const override { return true; }
};

// A range element's counterpart with a default button that counts its defaults.
class CountingElement : public GuiRangeElement {
public:
    CountingElement(IRangeElement* element, QObject* parent, std::vector<bool>* calls)
        : GuiRangeElement(element, parent), calls_(calls)
    {
    }
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override
    {
        // The clone gets the same vector pointer, so a default calculated on the element made for
        // a range is counted in the fixture, not just one calculated on the registered prototype.
        return new CountingElement(element, parent, calls_);
    }
    bool usesDefaultButton() const override { return true; }
    // Adds one entry per call instead of working out extents. The length of the vector then tells
    // how many new elements asked for a default, and each value tells which extent was passed:
    // true in the test that sets screenExtentOut_, false in the one that leaves the dialog as it
    // opens.
    void calculateDefault(IView*, const kelvor::IProgram*, bool modelPane) override { calls_->push_back(modelPane); }

private:
    std::vector<bool>* calls_;
};

// Builds two real plot pages, A and B, and one control set that holds a tree and a panel for each.
// Page B is active, so the tools work on it, while A shows whether something spilled over. The
// program, the plot item registry and the dialog runners are global state, which SetUp() replaces
// and TearDown() puts back; a test that installs another global hook must clear it as well.
class ItemListTest : public ::testing::Test {
public:
    // A derived fixture inherits this pair, and GoogleTest runs it once for each suite. With
    // BuildRangeTest in the same run, suite_ is therefore started again after it was stopped.
    static void SetUpTestSuite() { suite_.start("controlsetitemlist_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        world_ = std::make_unique<kelvorxd::test::PlotWindow>();
        GuiProgram::global_->setProgram(&program_);
        // The previous registry has to be saved before the next line overwrites the global
        // pointer. TearDown() restores it while registry_, a member of this fixture, still exists,
        // so the global does not point to a destroyed object.
        saved_ = PlotItemRegistry::global_;
        PlotItemRegistry::global_ = &registry_;
        for (const char* id : {"alpha", "beta", "gamma"}) {
            const QString name = QString::fromLatin1(id);
            // Display names of mixed case: "Alpha", "beta", "Gamma".
            registry_.add(new Kind(name == "beta" ? name : name.left(1).toUpper() + name.mid(1), name));
        }
        pageA_ = world_->module->create(0, QStringLiteral("A"), false, true);
        pageB_ = world_->module->create(0, QStringLiteral("B"), false, true);
        list_ = std::make_unique<ControlSetItemList>(nullptr, QStringLiteral("PlotModule"));
        list_->add(pageA_);
        list_->add(pageB_);
        // Activated after both pages were added, so that the control set follows the switch and
        // B's tree is the one currentTree() returns at the start of a test.
        pageB_->setActive(true);
    }
    void TearDown() override
    {
        // The runners are static and the tests' lambdas capture locals by reference. One left in
        // place would be called by a later test with references to variables that no longer exist.
        ControlSetItemList::addItemDialogRunner_ = nullptr;
        PlotModule::attributeDialogRunner_ = nullptr;
        // The control set goes first, while the pages it shows, the registry and the program are
        // still there. The window with its pages is taken down last.
        list_.reset();
        PlotItemRegistry::global_ = saved_;
        GuiProgram::global_->setProgram(nullptr);
        world_.reset();
    }

    // Returns the registry's prototype, to be cloned before it goes onto a page. For an id that
    // was not registered in SetUp() the look-up has nothing to return, and fill() would
    // dereference that result.
    const PlotItem* type(const char* id) const { return registry_.find(QString::fromLatin1(id)); }
    // The ids of the page's items in drawing order.
    static QStringList ids(const PlotPage* page)
    {
        QStringList out;
        for (int i = 0; i < page->getDisplay()->size(); ++i)
            out << page->getDisplay()->get(i)->getPluginName();
        return out;
    }
    // Appends a clone for each id, in the given order and with the page as parent. Repeated ids
    // give separate items of one type, which the case "alpha", "beta", "alpha" of the Build Plot
    // test needs.
    void fill(PlotPage* page, const QStringList& kinds)
    {
        for (const QString& k : kinds)
            page->add(type(k.toLatin1().constData())->safeClone(page, 0));
    }
    // Writes the key list under the dialog's own settings key, into the redirected settings. The
    // menu does not change by itself here: the tests call updateToolButtons() afterwards to have
    // it rebuilt.
    static void storeFavourites(const QStringList& keys)
    {
        plotDialogSettings()->setValue(AddPlotItemDlg::keyUserDefinedList_, keys);
    }
    // A separator is written as "|", so one comparison covers the texts, their order and where the
    // separator stands.
    static QStringList menuTexts(const QMenu* menu)
    {
        QStringList out;
        for (const QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return out;
    }
    // The tree on top, shown in an active window with the keyboard focus.
    PlotItemWidget* focusedTree()
    {
        list_->show();
        // Keyboard focus belongs to the active window, so the window is activated before
        // setFocus(). The events are processed afterwards so that the focus change has arrived
        // when the caller tests hasFocus().
        QApplication::setActiveWindow(list_.get());
        PlotItemWidget* tree = list_->currentTree();
        tree->setFocus();
        QCoreApplication::processEvents();
        return tree;
    }
    // Looks at top-level rows alone and returns the first of the wanted kind, or null if there is
    // none. With several plot items this is the topmost one.
    static QTreeWidgetItem* rowOf(const PlotItemWidget* tree, int kind)
    {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->type() == kind)
                return tree->topLevelItem(i);
        return nullptr;
    }
    // A null row is a valid argument and leaves the tree with nothing selected, which the tool
    // tests use as a case of its own.
    static void select(PlotItemWidget* tree, QTreeWidgetItem* row)
    {
        tree->clearSelection();
        if (row)
            row->setSelected(true);
    }
    static void sentinelOnClipboard()
    {
        // A known text makes an unwanted copy visible: a copy would replace the clipboard's
        // content, and sentinelStays() would then read back something else.
        QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
    }
    static bool sentinelStays()
    {
        return QGuiApplication::clipboard()->text() == QStringLiteral("sentinel");
    }
    void keyRelease(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        // The event goes straight to the control set rather than through the focus widget.
        // sendEvent() delivers it before it returns, so the result can be checked on the next
        // line.
        QApplication::sendEvent(list_.get(), &release);
    }

    // As a person uses a dialog: selects the rows of these texts in its lists (the first list
    // that shows each) and presses its OK button; the dialog's answer.
    static int chooseAndPressOk(QDialog& dialog, const QStringList& rows)
    {
        // The search covers nested children too, so the helper does not depend on the dialog's
        // layout. It serves both AddPlotItemDlg and AddFilterDlg.
        const QList<QListWidget*> lists = dialog.findChildren<QListWidget*>();
        for (const QString& text : rows) {
            QListWidgetItem* row = nullptr;
            for (QListWidget* list : lists) {
                const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
                if (!found.isEmpty()) {
                    row = found.first();
                    break;
                }
            }
            if (!row) {
                ADD_FAILURE() << "no row " << text.toStdString();
                // A missing row is answered like a cancelled dialog. The test has already failed
                // at this point, and the tool under test returns without working on half a choice.
                return QDialog::Rejected;
            }
            // Earlier rows are not deselected, so several texts add up to one choice where the
            // list allows more than one selected row.
            row->setSelected(true);
        }
        QPushButton* ok = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK"))
                ok = b;
        // A disabled button counts as missing, because click() does nothing on it and the dialog's
        // result would then say nothing about the choice.
        if (!ok || !ok->isEnabled()) {
            ADD_FAILURE() << "no OK button to press";
            return QDialog::Rejected;
        }
        // click() runs the button's slots before it returns, so the dialog has stored its answer
        // when result() is read, without an event loop of its own.
        ok->click();
        return dialog.result();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    // Declared before the window and the control set, so it is destroyed after them. Whatever they
    // write to the settings while they go still lands in the redirected place.
    shared::test::SettingsRedirect settings_;
    std::unique_ptr<kelvorxd::test::PlotWindow> world_;
    kelvorxd::test::FakeProgram program_;
    PlotItemRegistry registry_;
    PlotItemRegistry* saved_ = nullptr;
    // The plot module creates the pages and can delete them during a test. A QPointer becomes null
    // when that happens, where a plain pointer would dangle.
    QPointer<PlotPage> pageA_;
    QPointer<PlotPage> pageB_;
    std::unique_ptr<ControlSetItemList> list_;
};

// Adds to the base fixture what Build Range needs: an engine registry with the real range
// elements, a GUI registry in which "Position" is a CountingElement, and one selected item that
// uses a range. Most results are read from item_->getRange() and from defaults_.
class BuildRangeTest : public ItemListTest {
protected:
    BuildRangeTest() { registration::addRangeElements(engine_, nullptr); }
    void SetUp() override
    {
        ItemListTest::SetUp();
        // Registered under the interface's type name and cast to that interface, so that code
        // which asks the program for an IRangeElementRegistry gets a pointer of that very type.
        program_.registerInterface(QString::fromLatin1(typeid(IRangeElementRegistry).name()),
                                   static_cast<IRangeElementRegistry*>(&engine_), true);
        gui_.add("Position", "Alpha", 1461854988, new CountingElement(nullptr, nullptr, &defaults_));
        item_ = new RangedKind;
        pageB_->add(item_);
        // The tree has to be rebuilt before the selection: the new item needs a row that
        // selectPlotItem() can find, and the tool takes its target from the selected row.
        list_->currentTree()->regenerate();
        list_->currentTree()->selectPlotItem(item_, -1, false);
    }
    void TearDown() override
    {
        // Cleared before the base class takes the window down, since the runners of these tests
        // capture the fixture or locals of the test body.
        ControlSetItemList::filterDialogRunner_ = nullptr;
        ItemListTest::TearDown();
    }
    // Lists the range's elements in order, with " not" after a negated one. Two negated Position
    // elements read "Position not", "Position not".
    QStringList elements() const
    {
        QStringList out;
        for (int i = 0; i < item_->getRange()->getNumberOfElements(); ++i)
            out << item_->getRange()->getIRangeElement(i)->getName() +
                       (item_->getRange()->getIRangeElement(i)->isNot() ? QStringLiteral(" not") : QString());
        return out;
    }

    RangeElementRegistry engine_;
    GuiRangeElementRegistry gui_;
    std::vector<bool> defaults_;
    RangedKind* item_ = nullptr;
};

// Visits A, B and then A again. The third step shows that going back brings up the widgets made at
// first, since the stacks are compared by pointer and not just by index.
TEST_F(ItemListTest, EachPageBringsItsOwnTreeAndPanelToTheTop)
{
    ASSERT_EQ(list_->listStack()->count(), 2);
    ASSERT_EQ(list_->attributeStack()->count(), 2);
    QWidget* treeA = list_->listStack()->widget(0);
    QWidget* panelA = list_->attributeStack()->widget(0);
    QWidget* treeB = list_->listStack()->widget(1);
    QWidget* panelB = list_->attributeStack()->widget(1);
    EXPECT_TRUE(qobject_cast<PlotItemAttributes*>(panelA));
    for (const auto& [page, tree, panel] : {std::tuple{pageA_.data(), treeA, panelA},
                                           std::tuple{pageB_.data(), treeB, panelB},
                                           std::tuple{pageA_.data(), treeA, panelA}}) {
        SCOPED_TRACE(page->getTabName().toStdString());
        page->setActive(true);
        EXPECT_EQ(list_->listStack()->currentWidget(), tree);
        EXPECT_EQ(list_->attributeStack()->currentWidget(), panel);
    }
    // A page that goes takes both of its widgets along.
    QPointer<QWidget> goneTree = treeA;
    QPointer<QWidget> gonePanel = panelA;
    world_->module->deletePlot(QStringLiteral("A"));
    // Widgets given to deleteLater() go when their deferred-delete event is delivered, and no
    // event loop runs here. The second pass takes deletions that were scheduled while the first
    // one ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(goneTree);
    EXPECT_FALSE(gonePanel);
    EXPECT_EQ(list_->listStack()->count(), 1);
    EXPECT_EQ(list_->attributeStack()->count(), 1);
    // With A's widgets gone, B's tree moves from index 1 to index 0. Code that remembers a stack
    // index across a page's deletion would reach the wrong widget.
    EXPECT_EQ(list_->listStack()->widget(0), treeB);
}

// The cases run on one control set and in this order, so the last one checks that a filled menu is
// taken off the button again. Sorting "gamma", "alpha", "beta" by display name must give Alpha,
// beta, Gamma; a comparison that minds case would put beta last.
TEST_F(ItemListTest, FavouritesMenu)
{
    QToolButton* build = list_->addItemTool();
    const struct {
        const char* what;
        QStringList stored;
        QStringList menu;
    } cases[] = {
        {"none", {}, {}},
        {"sorted without regard to case", {"gamma", "alpha", "beta"},
         {"Alpha", "beta", "Gamma", "|", "Preset the Attributes"}},
        {"a key the registry lost is left out", {"beta", "unloaded"}, {"beta", "|", "Preset the Attributes"}},
        {"none again", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeFavourites(c.stored);
        // Twice: a rebuild leaves one set of entries.
        list_->updateToolButtons();
        list_->updateToolButtons();
        if (c.menu.isEmpty()) {
            EXPECT_EQ(build->menu(), nullptr);
            EXPECT_EQ(build->popupMode(), QToolButton::InstantPopup);
        } else {
            EXPECT_EQ(build->menu(), list_->favouritesMenu());
            // With a menu the button is split: its main part still starts Build Plot and the arrow
            // opens the favourites.
            EXPECT_EQ(build->popupMode(), QToolButton::MenuButtonPopup);
            EXPECT_EQ(menuTexts(list_->favouritesMenu()), c.menu);
        }
        EXPECT_EQ(build->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
}

// The switch is stored in the settings, and a new control set must read it back. Both values are
// tried, so a default that happens to match cannot pass for a stored one.
TEST_F(ItemListTest, PresetSwitchSurvivesANewSet)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        QAction* preset = list_->presetAttributesAction();
        ASSERT_TRUE(preset->isCheckable());
        if (preset->isChecked() != on)
            preset->trigger();
        // make_unique builds the new set before the assignment deletes the old one. The state must
        // therefore have been saved when the action was triggered; saving it in the destructor
        // would come too late. The preset pointer is dead after this line and is fetched again in
        // the next pass.
        list_ = std::make_unique<ControlSetItemList>(nullptr, QStringLiteral("PlotModule"));
        EXPECT_EQ(list_->presetAttributesAction()->isChecked(), on);
    }
}

TEST_F(ItemListTest, ChosenFavouriteAddsItsItem)
{
    storeFavourites({"beta", "gamma"});
    list_->updateToolButtons();
    int dialogs = 0;
    // Counts the attribute dialogs instead of running them, since a modal dialog would wait for a
    // user who is not there.
    PlotModule::attributeDialogRunner_ = [&dialogs](AttributeDialog&) { ++dialogs; };
    // The menu is sorted by display name, so beta is at index 0 and Gamma at 1. value() returns
    // null for an index that is out of range, which the assertion below catches.
    QAction* gamma = list_->favouritesMenu()->actions().value(1);
    ASSERT_TRUE(gamma);
    ASSERT_EQ(gamma->text(), QStringLiteral("Gamma"));
    list_->presetAttributesAction()->setChecked(true);
    gamma->trigger();
    EXPECT_EQ(ids(pageB_), QStringList{"gamma"});
    EXPECT_EQ(dialogs, 1);
    // Any wait cursor set during the work must have been taken back. The same check follows below
    // for the favourite that adds nothing, as that path returns early.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A favourite whose type went since the menu was built adds nothing.
    QAction* beta = list_->favouritesMenu()->actions().value(0);
    // The action carries the type's key as its data. Replacing it with a key the registry lacks
    // gives the same state as a plug-in that was unloaded after the menu was built.
    beta->setData(QStringLiteral("unloaded"));
    beta->trigger();
    EXPECT_EQ(ids(pageB_), QStringList{"gamma"});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The dialog's list is the wanted state of the page: unlisted types are removed, listed ones kept
// or added. From alpha, beta, alpha with alpha and beta listed, the second alpha goes. The preset
// box opens an attribute dialog when exactly one type is new; with none or two new types the count
// stays 0.
TEST_F(ItemListTest, BuildPlotKeepsDeletesAndAdds)
{
    const struct {
        const char* what;
        QStringList before;
        std::vector<const char*> checked;
        bool presetBox;
        QStringList after;
        int dialogs;
    } cases[] = {
        {"unchecked item deleted", {"alpha", "beta"}, {"alpha"}, false, {"alpha"}, 0},
        {"kept item not duplicated", {"alpha"}, {"alpha"}, true, {"alpha"}, 0},
        {"second item of a kept type deleted", {"alpha", "beta", "alpha"}, {"alpha", "beta"}, false,
         {"alpha", "beta"}, 0},
        {"one new type with the preset box", {"alpha"}, {"alpha", "gamma"}, true, {"alpha", "gamma"}, 1},
        {"two new types ignore the box", {}, {"beta", "gamma"}, true, {"beta", "gamma"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        while (pageB_->getDisplay()->size() > 0)
            pageB_->remove(pageB_->getDisplay()->get(0));
        fill(pageB_, c.before);
        int dialogs = 0;
        PlotModule::attributeDialogRunner_ = [&dialogs](AttributeDialog&) { ++dialogs; };
        ControlSetItemList::addItemDialogRunner_ = [&](AddPlotItemDlg& dialog) {
            // The script replaces whatever list the dialog opened with, so the outcome depends on
            // the case's own ids and not on what the dialog had preselected.
            dialog.addPlotItems_.clear();
            for (const char* id : c.checked)
                dialog.addPlotItems_.push_back(type(id));
            dialog.presetAttributesButton_->setEnabled(true);
            dialog.presetAttributesButton_->setChecked(c.presetBox);
            return int(QDialog::Accepted);
        };
        // Remembered as a pointer, because a deleted and newly cloned item would have the same id
        // and could not be told from the kept one by ids() alone.
        const PlotItem* firstBefore = pageB_->getDisplay()->size() ? pageB_->getDisplay()->get(0) : nullptr;
        list_->onAddItemTool();
        EXPECT_EQ(ids(pageB_), c.after);
        EXPECT_EQ(dialogs, c.dialogs);
        if (firstBefore && c.after.value(0) == c.before.value(0)) {
            // The kept item is the one that was there.
            EXPECT_EQ(pageB_->getDisplay()->get(0), firstBefore);
        }
        // True for the two cases that add something, from one item to two and from none to two.
        // The cases that keep or delete items say nothing about the selection.
        if (c.after.size() > c.before.size()) {
            // The last new item is selected.
            const QList<QTreeWidgetItem*> selected = list_->currentTree()->selectedItems();
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(PlotItemWidget::plotItemOf(selected.first())->getPluginName(), c.after.last());
        }
    }
    // Cancelled: nothing changes.
    ControlSetItemList::addItemDialogRunner_ = [](AddPlotItemDlg& dialog) {
        dialog.addPlotItems_.clear();
        return int(QDialog::Rejected);
    };
    // The page still holds beta and gamma from the last case. The script empties the list before
    // it answers, so had the rejection been ignored, both items would be deleted.
    list_->onAddItemTool();
    EXPECT_EQ(ids(pageB_), QStringList({"beta", "gamma"}));
}

// Runs the real dialog code, choosing rows by display name. The second case builds on the first:
// the page holds alpha and gamma, beta alone is chosen, and all three must be there afterwards.
TEST_F(ItemListTest, BuildPlotThroughTheDialogAddsTheChosenTypes)
{
    fill(pageB_, {"alpha"});
    const struct {
        const char* what;
        QStringList rows;
        QStringList after;
    } cases[] = {
        {"one type", {"Gamma"}, {"alpha", "gamma"}},
        {"another, the page's kept", {"beta"}, {"alpha", "gamma", "beta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The start value is no dialog code, so an answer that is still -1 shows that the tool did
        // not run the dialog at all.
        int answer = -1;
        ControlSetItemList::addItemDialogRunner_ = [&](AddPlotItemDlg& dialog) {
            answer = chooseAndPressOk(dialog, c.rows);
            return answer;
        };
        list_->onAddItemTool();
        EXPECT_EQ(answer, int(QDialog::Accepted));
        EXPECT_EQ(ids(pageB_), c.after);
        EXPECT_TRUE(ids(pageA_).isEmpty());
    }
}

// Copy and delete act on a page only when the tree has both focus and a selection. Each condition
// is taken away in turn before the full case is tried.
TEST_F(ItemListTest, ClipboardToolsNeedTheTreesFocusAndSelection)
{
    fill(pageB_, {"alpha", "beta"});
    PlotItemWidget* tree = list_->currentTree();
    ASSERT_TRUE(tree);
    tree->regenerate();
    QTreeWidgetItem* row = rowOf(tree, PlotItemWidget::PlotItem);
    ASSERT_TRUE(row);

    // Without the focus nothing happens, a row selected or not.
    select(tree, row);
    sentinelOnClipboard();
    list_->onCopyTool();
    EXPECT_TRUE(sentinelStays());
    list_->onDeleteTool();
    EXPECT_EQ(ids(pageB_).size(), 2);

    tree = focusedTree();
    ASSERT_TRUE(tree->hasFocus());
    // The row is looked up again instead of reusing the pointer from above, which keeps the test
    // valid should the tree have rebuilt its rows while it was shown.
    row = rowOf(tree, PlotItemWidget::PlotItem);
    // With the focus but no selection.
    select(tree, nullptr);
    list_->onCopyTool();
    EXPECT_TRUE(sentinelStays());
    list_->onDeleteTool();
    EXPECT_EQ(ids(pageB_).size(), 2);

    // The keys: Ctrl+Shift+C copies nothing, Ctrl+C copies the row's item.
    select(tree, row);
    // The modifiers must match exactly: the additional Shift makes it another key sequence, and
    // the sentinel has to survive it.
    keyRelease(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(sentinelStays());
    keyRelease(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(PlotItemWidget::getDataTypeOnClipboard(), PlotItemWidget::plotItemDataType_);

    // Delete with the focus removes the selected item.
    list_->onDeleteTool();
    // The selected row is the first plot item, alpha, so beta is what remains.
    EXPECT_EQ(ids(pageB_), QStringList{"beta"});
}

TEST_F(ItemListTest, PasteChecksThePartAgainstTheRowsItem)
{
    // Payloads that would not read: a paste that got through to the tree would fail.
    fill(pageB_, {"alpha"});
    PlotItemWidget* tree = focusedTree();
    ASSERT_TRUE(tree->hasFocus());
    tree->regenerate();
    select(tree, rowOf(tree, PlotItemWidget::PlotItem));
    const QString types[] = {PlotItemWidget::clipBoxDataType_, PlotItemWidget::planeDataType_,
                             PlotItemWidget::rangeDataType_, PlotItemWidget::rangeElementDataType_};
    for (const QString& t : types) {
        SCOPED_TRACE(t.toStdString());
        // The clipboard takes ownership in setMimeData(), so the object is allocated anew in each
        // pass and not deleted here.
        auto* data = new QMimeData;
        data->setData(t, QByteArray("not an archive"));
        QGuiApplication::clipboard()->setMimeData(data);
        EXPECT_FALSE(tree->canPaste());
        EXPECT_NO_THROW(list_->onPasteTool());
        EXPECT_EQ(ids(pageB_), QStringList{"alpha"});
    }
}

TEST_F(ItemListTest, ToolStatesFollowTheTree)
{
    // Without any tree only the tools that need none stay enabled.
    ControlSetItemList empty(nullptr, QStringLiteral("PlotModule"));
    empty.updateToolButtons();
    for (QToolButton* b : {empty.addFilterTool(), empty.deleteTool(), empty.copyTool(), empty.pasteTool()})
        EXPECT_FALSE(b->isEnabled()) << b->toolTip().toStdString();
    EXPECT_TRUE(empty.addItemTool()->isEnabled());
    EXPECT_TRUE(empty.optionsTool()->isEnabled());

    fill(pageB_, {"alpha"});
    PlotItemWidget* tree = focusedTree();
    ASSERT_TRUE(tree->hasFocus());
    tree->regenerate();
    const struct {
        const char* what;
        int kind;
        bool copy, del;
    } rows[] = {{"a plot item", PlotItemWidget::PlotItem, true, true},
                {"the legend", PlotItemWidget::Legend, true, false},
                // Deleting nothing is allowed while the tree has the focus.
                {"nothing", 0, false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Kind 0 stands for an empty selection and is turned into a null row, which select()
        // accepts.
        select(tree, r.kind ? rowOf(tree, r.kind) : nullptr);
        list_->updateToolButtons();
        EXPECT_EQ(list_->copyTool()->isEnabled(), r.copy);
        EXPECT_EQ(list_->deleteTool()->isEnabled(), r.del);
        // The test's items use no range.
        EXPECT_FALSE(list_->addFilterTool()->isEnabled());
    }
    // A plot item payload can be pasted whatever is selected.
    select(tree, nullptr);
    list_->copyTool()->setEnabled(false);
    // Calls the tree's own copy rather than the tool, so a plot item payload is on the clipboard
    // whatever the tool's state. The events are processed and the buttons updated before paste is
    // checked.
    tree->copyPlotItem(rowOf(tree, PlotItemWidget::PlotItem));
    QCoreApplication::processEvents();
    list_->updateToolButtons();
    EXPECT_TRUE(list_->pasteTool()->isEnabled());
}

TEST_F(BuildRangeTest, NewElementsGetTheirDefaultsAndAreNegated)
{
    ControlSetItemList::filterDialogRunner_ = [this](AddFilterDlg& dialog) {
        // Starts from the item's present range, as the dialog's filter replaces it as a whole, and
        // adds the same element name twice. Both must arrive as separate elements.
        dialog.newFilter_ = *item_->getRange();
        dialog.newFilter_.addElement(QStringLiteral("Position"), QString());
        dialog.newFilter_.addElement(QStringLiteral("Position"), QString());
        dialog.newFilter_.setUnion(true);
        dialog.filterSpecificOut_ = true;
        dialog.screenExtentOut_ = true;
        return int(QDialog::Accepted);
    };
    list_->onAddFilterTool();
    GuiRange* range = item_->getRange();
    // The script does not ask for a negation, yet both elements come back negated: that is what
    // the tool does to elements it adds.
    EXPECT_EQ(elements(), QStringList({"Position not", "Position not"}));
    // Each new element's default, for the screen's extent as chosen.
    EXPECT_EQ(defaults_, std::vector<bool>({true, true}));
    EXPECT_TRUE(range->isRenderModeSpecific());
    // The dialog's flag and the range's are opposites: choosing the screen's extent makes
    // isExtentModel() false.
    EXPECT_FALSE(range->isExtentModel());
    EXPECT_TRUE(range->getUnion());
    // More than one new element: their range is selected.
    const QList<QTreeWidgetItem*> selected = list_->currentTree()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->type(), int(PlotItemWidget::Range));
}

TEST_F(BuildRangeTest, BuildRangeThroughTheDialogAddsTheChosenElement)
{
    int answer = -1;
    ControlSetItemList::filterDialogRunner_ = [&answer](AddFilterDlg& dialog) {
        answer = chooseAndPressOk(dialog, {QStringLiteral("Position")});
        return answer;
    };
    list_->onAddFilterTool();
    EXPECT_EQ(answer, int(QDialog::Accepted));
    EXPECT_EQ(elements(), QStringList({"Position not"}));
    EXPECT_EQ(defaults_, std::vector<bool>({false}));
    // Again: the element goes after the one there.
    list_->currentTree()->selectPlotItem(item_, -1, false);
    list_->onAddFilterTool();
    EXPECT_EQ(elements(), QStringList({"Position not", "Position not"}));
}

// New elements need a view to calculate their defaults from. When no page is active as the dialog
// closes, the elements are dropped, while the flags for union, render mode and extent still reach
// the range.
TEST_F(BuildRangeTest, WithoutAnActivePlotOnlyTheSettingsApply)
{
    ControlSetItemList::filterDialogRunner_ = [this](AddFilterDlg& dialog) {
        dialog.newFilter_ = *item_->getRange();
        dialog.newFilter_.addElement(QStringLiteral("Position"), QString());
        dialog.newFilter_.setUnion(true);
        dialog.filterSpecificOut_ = true;
        dialog.screenExtentOut_ = true;
        // The plot went while the dialog was open.
        PlotPage::lastActive_ = nullptr;
        return int(QDialog::Accepted);
    };
    list_->onAddFilterTool();
    GuiRange* range = item_->getRange();
    EXPECT_TRUE(elements().isEmpty());
    EXPECT_TRUE(defaults_.empty());
    EXPECT_TRUE(range->isRenderModeSpecific());
    EXPECT_FALSE(range->isExtentModel());
    EXPECT_TRUE(range->getUnion());
}

// The plot page's own entry: its item list holds the page's tree, the display's mouse-over
// lines reach both information sets, activation takes the tab name, and a plot item the entry
// asks for reaches the last active page through the module.
TEST_F(ItemListTest, ThePagesEntryServesItsPage)
{
    ControlPanelEntryPlotPage* entry = pageB_->getPagePanelEntry();
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->itemList());
    EXPECT_EQ(entry->itemList()->listStack()->count(), 1);
    EXPECT_EQ(entry->getPage(), pageB_.data());
    EXPECT_EQ(entry->getInformationControlSet(), entry->viewsInfo());
    EXPECT_FALSE(entry->onKeySequence(QKeySequence(QStringLiteral("Ctrl+C"))));

    const QStringList lines{QStringLiteral("zone 4"), QStringLiteral("stress 12")};
    // Emitting the display's signal stands for a mouse move over the plot. The same lines must
    // reach both information sets, joined by line breaks.
    Q_EMIT pageB_->getDisplay()->mouseOverMessage(lines, QPoint(3, 4));
    EXPECT_EQ(entry->viewsInfo()->text(), lines.join('\n'));
    EXPECT_EQ(entry->objectsInfo()->text(), lines.join('\n'));

    pageB_->rename(QStringLiteral("Renamed"), true);
    // A wrong name is put in so that the check below can tell that the activation wrote the name.
    // Without it, a name already updated by rename() would pass.
    entry->setName(QStringLiteral("stale"));
    pageB_->setActive(true);
    EXPECT_EQ(entry->name(), QStringLiteral("Renamed"));
    // Another kind of page (none) leaves the name.
    entry->plotPageActivated(nullptr);
    EXPECT_EQ(entry->name(), QStringLiteral("Renamed"));

    // What is passed is the registry's prototype. The request leaves the entry as a signal, and
    // the gamma item turns up on the last active page, which is B.
    Q_EMIT entry->addPlotItem(type("gamma"), 0);
    EXPECT_EQ(ids(pageB_), QStringList{"gamma"});
}

} // namespace controlsetitemlist_test
