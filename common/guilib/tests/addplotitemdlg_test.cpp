// The "Build Plot" dialog, offscreen over a fake registry of plot-item types and a plot page,
// with the settings redirected: the dealing of rows over the three lists in each order,
// repeated display names, the hint on the empty user-defined list, the enabling of OK and the
// preset box, double clicks, OK's result in row order and the class-wide settings helpers.
#include "guilib/src/addplotitemdlg.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/plotwindow.h"

#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kelvorxd::AddPlotItemDlg;
using kelvorxd::KelvorApplication;
using kelvorxd::PlotItem;
using kelvorxd::PlotItemRegistry;

namespace {

// A plot-item type with a chosen category, display name and plug-in name.
class FakeType : public PlotItem {
public:
    FakeType(QString category, QString name, QString id, QObject* parent = nullptr)
        : PlotItem(parent), category_(std::move(category)), name_(std::move(name)), id_(std::move(id))
    {
    }
    // Copies the three strings, so a clone can be recognised by its plug-in name; the code
    // argument isn't used.
    PlotItem* clone(QObject* parent, uint32_t) const override { return new FakeType(category_, name_, id_, parent); }
    QString getKeyword() const override { return id_; }
    QString getPluginName() const override { return id_; }
    IString getName() const override { return IString(name_.toStdString()); }
    // Four fields: category, display name, plug-in name and description. The dialog groups by the
    // first, shows the second, and offers the last as the row's "What's This" text.
    QStringList getTreeNames2() const override { return {category_, name_, id_, "about " + id_}; }

private:
    QString category_;
    QString name_;
    QString id_;
};

// Holds bare pointers, which is enough because the tests fill it from string literals.
struct Type {
    const char* category;
    const char* name;
    const char* id;
};

// Opens the dialog's lists and controls to the test.
class OpenDlg : public AddPlotItemDlg {
public:
    OpenDlg() : AddPlotItemDlg(nullptr, QStringLiteral("Build Plot")) {}
    using AddPlotItemDlg::addListWidget_;
    using AddPlotItemDlg::defaultComboSelection_;
    using AddPlotItemDlg::itemsComboBox_;
    using AddPlotItemDlg::leftListWidget_;
    using AddPlotItemDlg::middleListWidget_;
    using AddPlotItemDlg::okButton_;
    using AddPlotItemDlg::rightListWidget_;

    // Left, middle, right is the reading order that texts(), counts() and find() rely on.
    std::vector<QListWidget*> lists() const { return {leftListWidget_, middleListWidget_, rightListWidget_}; }
    std::vector<QStringList> texts() const
    {
        std::vector<QStringList> out;
        for (QListWidget* list : lists()) {
            QStringList rows;
            for (int r = 0; r < list->count(); ++r)
                rows << list->item(r)->text();
            out.push_back(rows);
        }
        return out;
    }
    std::vector<int> counts() const
    {
        std::vector<int> out;
        for (QListWidget* list : lists())
            out.push_back(list->count());
        return out;
    }
    // Returns the first row with exactly this text, in reading order and with case respected, or
    // null. Headers such as "--- Zone ---" can be found too.
    QListWidgetItem* find(const QString& text) const
    {
        for (QListWidget* list : lists()) {
            for (int r = 0; r < list->count(); ++r) {
                if (list->item(r)->text() == text)
                    return list->item(r);
            }
        }
        return nullptr;
    }
    // Goes through the combo box, as a user would; choosing the mode already shown is no change
    // and so deals no rows.
    void sort(const QString& mode) { itemsComboBox_->setCurrentText(mode); }
};

std::unique_ptr<QSettings> store()
{
    auto s = std::make_unique<QSettings>(QSettings::UserScope,
                                         QString::fromStdString(shared::Settings::globalOrganization()),
                                         QString::fromStdString(shared::Settings::globalApplication()));
    s->beginGroup(AddPlotItemDlg::settingsGroup_);
    return s;
}

// Item views receive mouse input on their viewport, so the position is in viewport coordinates and
// the event is sent there. The row must be laid out, which is why callers show the dialog first.
void send(QListWidget* list, QEvent::Type type, QListWidgetItem* item)
{
    const QPoint at = list->visualItemRect(item).center();
    // On release the button is the cause of the event but is no longer held, so it is left out of
    // the held buttons.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
}

void doubleClick(QListWidget* list, QListWidgetItem* item)
{
    // The sequence Qt delivers for a real double click. The first press and release already act on
    // the selection before the double click arrives, and the dialog has to cope with that.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease})
        send(list, type, item);
}

// Each name serves as both display name and plug-in name, for tests where the two need not differ.
std::vector<Type> group(const char* category, std::initializer_list<const char*> names)
{
    std::vector<Type> out;
    for (const char* name : names)
        out.push_back({category, name, name});
    return out;
}

class AddPlotItemDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("addplotitemdlg_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        world_ = std::make_unique<kelvorxd::test::PlotWindow>();
        page_ = world_->module->create(0, QStringLiteral("Plot01"), false, true);
        page_->setActive(true);
        kelvorxd::GuiProgram::global_->setProgram(&program_);
        // The global registry is borrowed for one test. TearDown puts the old pointer back, since
        // registry_ is gone once the fixture is destroyed.
        saved_ = PlotItemRegistry::global_;
        PlotItemRegistry::global_ = &registry_;
    }
    void TearDown() override
    {
        PlotItemRegistry::global_ = saved_;
        // The program is detached before the window goes and before program_ itself is destroyed
        // with the fixture.
        kelvorxd::GuiProgram::global_->setProgram(nullptr);
        world_.reset();
    }
    void types(const std::vector<Type>& list)
    {
        for (const Type& t : list)
            registry_.add(new FakeType(t.category, t.name, t.id));
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    shared::test::SettingsRedirect settings_;
    std::unique_ptr<kelvorxd::test::PlotWindow> world_;
    kelvorxd::PlotPage* page_ = nullptr;
    kelvorxd::test::FakeProgram program_;
    PlotItemRegistry registry_;
    PlotItemRegistry* saved_ = nullptr;
};

} // namespace

// First in the file: the hint is shown once per run of the program.
TEST_F(AddPlotItemDlgTest, HintOncePerRunOnEmptyUserDefinedList)
{
    types(group("Zone", {"Contour"}));
    kelvorxd::test::BoxCloser boxes;
    {
        OpenDlg dlg;
        // Nothing is stored under the user-defined key, so the list is empty and choosing it
        // brings up the hint.
        dlg.sort(AddPlotItemDlg::userDefinedSelection_);
        ASSERT_EQ(boxes.texts_.size(), 1);
        EXPECT_EQ(boxes.titles_.front(), "Build Plot");
        EXPECT_EQ(boxes.texts_.front(), "To add plot items to the user-defined list, switch to \na display of plot "
                                        "items, access the context menu for \na plot item and choose the "
                                        "appropriate command.");
        // Leaving and returning makes the list come up empty a second time in the same dialog; the
        // count checked at the end must still be one.
        dlg.sort(AddPlotItemDlg::categoricalSelection_);
        dlg.sort(AddPlotItemDlg::userDefinedSelection_);
    }
    OpenDlg again;
    // Switches to categorical first so that choosing the user-defined list afterwards is a real
    // change, whatever mode this second dialog opened in.
    again.sort(AddPlotItemDlg::categoricalSelection_);
    again.sort(AddPlotItemDlg::userDefinedSelection_);
    EXPECT_EQ(boxes.texts_.size(), 1);
}

TEST_F(AddPlotItemDlgTest, CategoricalDealing)
{
    // The largest group is dealt first, each to the list with the fewest rows so far. In the first
    // case Five fills the left list, then Beta goes to the middle and alpha to the right, both
    // with four rows counting the header. One then meets a tie, which the middle wins. In the
    // second case d, C and b take one list each, and a goes left because all three are level.
    const struct {
        const char* name;
        std::vector<std::vector<Type>> groups;
        std::vector<QStringList> rows;
    } cases[] = {
        {"5, 3, 3 and 1, the middle list winning ties",
         {group("Five", {"e", "d", "c", "b", "a"}), group("alpha", {"a1", "a2", "a3"}),
          group("Beta", {"b1", "b2", "b3"}), group("One", {"o"})},
         {{"--- Five ---", "a", "b", "c", "d", "e"},
          {"--- Beta ---", "b1", "b2", "b3", "", "--- One ---", "o"},
          {"--- alpha ---", "a1", "a2", "a3"}}},
        {"equal groups in descending category order, the left list winning a three-way tie",
         {group("a", {"x"}), group("C", {"y"}), group("b", {"z"}), group("d", {"w"})},
         {{"--- d ---", "w", "", "--- a ---", "x"}, {"--- C ---", "y"}, {"--- b ---", "z"}}},
        {"categories differing in case share a group",
         {group("Wall", {"w1"}), group("wall", {"w2"})},
         {{"--- Wall ---", "w1", "w2"}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroying and rebuilding the registry in place empties it without changing its address.
        // The pointer is set again so that the dialog surely sees this registry. The previous
        // case's dialog has ended by now, so nothing still uses the old types.
        registry_.~PlotItemRegistry();
        new (&registry_) PlotItemRegistry;
        PlotItemRegistry::global_ = &registry_;
        for (const auto& g : c.groups)
            types(g);
        OpenDlg dlg;
        EXPECT_EQ(dlg.itemsComboBox_->currentText(), "Categorical");
        // Within a group the rows are sorted by name: Five is registered as e, d, c, b, a and
        // shown as a to e.
        EXPECT_EQ(dlg.texts(), c.rows);
        // Headers and separators can be neither selected nor clicked.
        for (QListWidget* list : dlg.lists()) {
            for (int r = 0; r < list->count(); ++r) {
                // A separator has empty text and a header starts with dashes; whatever is left
                // must be a selectable type.
                const bool typeRow = !list->item(r)->text().isEmpty() && !list->item(r)->text().startsWith("---");
                EXPECT_EQ(bool(list->item(r)->flags() & Qt::ItemIsSelectable), typeRow) << list->item(r)->text().toStdString();
            }
        }
    }
}

TEST_F(AddPlotItemDlgTest, RepeatedDisplayNames)
{
    // The set holds a name repeated within one category (zc and zc2) and a name that differs only
    // in case across categories (Contour and contour).
    types({{"Zone", "Contour", "zc"}, {"Particle", "contour", "pc"}, {"Particle", "Ball", "pb"},
           {"Zone", "Contour", "zc2"}});
    OpenDlg dlg;
    // Categorical: in one category the last of one name stays.
    EXPECT_EQ(dlg.find("Contour")->data(Qt::UserRole).toString(), "zc2");
    dlg.sort(AddPlotItemDlg::alphabeticalSelection_);
    // Here all four types stay. Names that are equal apart from case get their category added,
    // while Ball is unique and doesn't. Four rows deal out as 2, 1 and 1.
    EXPECT_EQ(dlg.texts(), (std::vector<QStringList>{{"Ball", "contour (Particle)"},
                                                     {"Contour (Zone)"},
                                                     {"Contour (Zone)"}}));
    EXPECT_EQ(dlg.find("Ball")->data(Qt::WhatsThisRole).toString(), "about pb");
}

TEST_F(AddPlotItemDlgTest, ReadingOrderDealing)
{
    // Each list gets a third of the rows, and what remains goes one each to the first lists: 8
    // types give 2 each with 2 left over, so 3, 3 and 2.
    const struct {
        int types;
        std::vector<int> counts;
    } cases[] = {{7, {3, 2, 2}}, {8, {3, 3, 2}}, {2, {1, 1, 0}}, {3, {1, 1, 1}}, {0, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types);
        registry_.~PlotItemRegistry();
        new (&registry_) PlotItemRegistry;
        PlotItemRegistry::global_ = &registry_;
        QStringList keys;
        // Registers and stores the types in descending order, so an ascending result can't come
        // from the order of registration or of the stored list.
        for (int i = c.types - 1; i >= 0; --i) {
            const QString id = QStringLiteral("t%1").arg(i);
            registry_.add(new FakeType(i % 2 ? "Odd" : "Even", id, id));
            keys << id;
        }
        QStringList expected = keys;
        // The ids have a single digit, so sorting them as text gives the same order as sorting by
        // number.
        std::sort(expected.begin(), expected.end());
        for (const QString& mode : {AddPlotItemDlg::alphabeticalSelection_, AddPlotItemDlg::userDefinedSelection_}) {
            SCOPED_TRACE(mode.toStdString());
            store()->setValue(AddPlotItemDlg::keyUserDefinedList_, keys);
            // The dialog reads its opening mode from the settings, so both modes are tested
            // without touching the combo box.
            store()->setValue(AddPlotItemDlg::keyDefaultSortSelection_, mode);
            OpenDlg dlg;
            EXPECT_EQ(dlg.itemsComboBox_->currentText(), mode);
            EXPECT_EQ(dlg.counts(), c.counts);
            QStringList reading;
            // Joins the lists left to right. Sorted names running down one list and on into the
            // next are what makes this the reading order.
            for (const QStringList& rows : dlg.texts())
                reading << rows;
            EXPECT_EQ(reading, expected);
        }
    }
}

TEST_F(AddPlotItemDlgTest, UserDefinedListSkipsWhatItCannotShow)
{
    types({{"Zone", "Contour", "zc"}, {"Particle", "Contour", "pc"}, {"", "No Category", "nc"},
           {"Wall", "Facet", "wf"}});
    // "PC" finds the type pc despite its case. The empty entry and "missing" match no type, and nc
    // has no category, so three of the six entries remain.
    store()->setValue(AddPlotItemDlg::keyUserDefinedList_, QStringList({"PC", "", "missing", "nc", "zc", "wf"}));
    store()->setValue(AddPlotItemDlg::keyDefaultSortSelection_, AddPlotItemDlg::userDefinedSelection_);
    OpenDlg dlg;
    EXPECT_EQ(dlg.texts(), (std::vector<QStringList>{{"Contour (Particle)"}, {"Contour (Zone)"}, {"Facet"}}));
    const auto menu = AddPlotItemDlg::getUserDefPlotItemList();
    // The second value is the key as it was stored, "PC", not the type's own spelling "pc".
    const QList<std::pair<QString, QString>> expected{
        {"Contour (Particle)", "PC"}, {"Contour (Zone)", "zc"}, {"Facet", "wf"}};
    EXPECT_EQ(menu, expected);
    // Without a registry no key can be resolved, so the menu list is empty. TearDown restores the
    // global pointer.
    PlotItemRegistry::global_ = nullptr;
    EXPECT_TRUE(AddPlotItemDlg::getUserDefPlotItemList().isEmpty());
}

TEST_F(AddPlotItemDlgTest, StoredSortModeThatIsNoneOfTheThree)
{
    types(group("Zone", {"Contour", "Vector"}));
    store()->setValue(AddPlotItemDlg::keyDefaultSortSelection_, "Sideways");
    OpenDlg dlg;
    EXPECT_EQ(dlg.itemsComboBox_->currentText(), "Categorical");
    EXPECT_EQ(dlg.texts().front(), QStringList({"--- Zone ---", "Contour", "Vector"}));
    // The unknown text is kept as read, even though the rows and the combo box fall back to
    // Categorical.
    EXPECT_EQ(dlg.defaultComboSelection_, "Sideways");
}

TEST_F(AddPlotItemDlgTest, OkAndPresetEnabling)
{
    // Six types in alphabetical order deal out as a, b on the left, c, d in the middle and e, f on
    // the right. So "a" with "b" is a pair within one list and "a" with "c" a pair across two, and
    // "f" alone tests the last list.
    types(group("Zone", {"a", "b", "c", "d", "e", "f"}));
    store()->setValue(AddPlotItemDlg::keyDefaultSortSelection_, AddPlotItemDlg::alphabeticalSelection_);
    const struct {
        QStringList selected;
        bool ok;
        bool preset;
    } cases[] = {
        {{}, false, false},
        {{"a"}, true, true},
        {{"a", "b"}, true, false},
        {{"a", "c"}, true, false},
        {{"f"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.join(",").toStdString());
        OpenDlg dlg;
        for (const QString& name : c.selected)
            dlg.find(name)->setSelected(true);
        EXPECT_EQ(dlg.okButton_->isEnabled(), c.ok);
        // The preset box needs exactly one selected type, counted over all three lists together;
        // OK needs at least one.
        EXPECT_EQ(dlg.presetAttributesButton_->isEnabled(), c.preset);
    }
}

TEST_F(AddPlotItemDlgTest, OkGivesPageItemsThenChosenTypesInRowOrder)
{
    types({{"Zone", "a", "za"}, {"Zone", "b", "zb"}, {"Zone", "c", "zc"}, {"Zone", "d", "zd"},
           {"Wall", "w", "ww"}});
    store()->setValue(AddPlotItemDlg::keyDefaultSortSelection_, AddPlotItemDlg::alphabeticalSelection_);
    // The page already shows a Wall item, so the dialog starts with something to carry over into
    // its result.
    page_->getDisplay()->add(registry_.find("ww")->clone(nullptr, 0), false);
    OpenDlg dlg;
    ASSERT_EQ(dlg.initialPIList_.size(), 1);
    // The page's item is recorded by its plug-in name.
    EXPECT_EQ(dlg.initialPIList_.front().id_, "ww");
    EXPECT_EQ(dlg.addListWidget_->count(), 1);
    EXPECT_FALSE(dlg.addListWidget_->isVisible());
    // Rows: left a, b; middle c, d; right w.
    for (const char* name : {"w", "d", "a"})
        dlg.find(name)->setSelected(true);
    dlg.okButton_->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    QStringList ids;
    for (const PlotItem* p : dlg.addPlotItems_)
        ids << p->getPluginName();
    // The first "ww" stands for the item already on the page and the last for the newly chosen
    // type; an existing item doesn't keep its type from being added again.
    EXPECT_EQ(ids, QStringList({"ww", "za", "zd", "ww"}));
    // OK also stores the current sort mode for the next dialog.
    EXPECT_EQ(store()->value(AddPlotItemDlg::keyDefaultSortSelection_).toString(), "Alphabetical");
}

TEST_F(AddPlotItemDlgTest, DoubleClicks)
{
    types(group("Zone", {"a", "b", "c"}));
    // A double click on an unselected row accepts it along with the rows already selected, given
    // in row order: "b" selected and "a" double-clicked give a, b. On a row that was selected
    // beforehand it doesn't close the dialog.
    const struct {
        const char* name;
        QStringList selectedBefore;
        const char* clicked;
        bool accepted;
        QStringList result;
    } cases[] = {
        {"unselected row accepts", {"b"}, "a", true, {"a", "b"}},
        {"selected row stays open", {"a"}, "a", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDlg dlg;
        // The rows need a layout on screen before visualItemRect can give the place to click.
        dlg.show();
        for (const QString& name : c.selectedBefore)
            dlg.find(name)->setSelected(true);
        QListWidgetItem* item = dlg.find(c.clicked);
        doubleClick(item->listWidget(), item);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dlg.isVisible(), !c.accepted);
        QStringList ids;
        for (const PlotItem* p : dlg.addPlotItems_)
            ids << p->getPluginName();
        // When the dialog stays open no items have been produced, so the list is empty.
        EXPECT_EQ(ids, c.result);
    }
}

TEST_F(AddPlotItemDlgTest, DefaultUserDefinedListWrittenOnlyWhenMissing)
{
    const QStringList seed{"Ball Plot", "Wall Plot"};
    // What counts is whether the key exists, not whether it holds anything: a list that was
    // emptied stays empty, and the default fills in only when there is no key. With no key and
    // nothing to give, no key is written.
    const struct {
        const char* name;
        bool stored;
        QStringList before;
        QStringList given;
        bool present;
        QStringList after;
    } cases[] = {
        {"missing", false, {}, seed, true, seed},
        {"missing, nothing given", false, {}, {}, false, {}},
        {"existing", true, {"Other"}, seed, true, {"Other"}},
        {"existing and empty", true, {}, seed, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case stored, so that a case marked as not stored really starts
        // without the key.
        store()->remove(AddPlotItemDlg::keyUserDefinedList_);
        if (c.stored)
            store()->setValue(AddPlotItemDlg::keyUserDefinedList_, c.before);
        AddPlotItemDlg::checkDefaultUserDefPIList(c.given);
        EXPECT_EQ(store()->contains(AddPlotItemDlg::keyUserDefinedList_), c.present);
        EXPECT_EQ(store()->value(AddPlotItemDlg::keyUserDefinedList_).toStringList(), c.after);
    }
    store()->setValue(AddPlotItemDlg::keyFiltered_, QStringList({"Zone"}));
    // The list of hidden codes follows the same rule: the stored "Zone" is kept and "Other" is
    // ignored.
    AddPlotItemDlg::initializeFilteredList({"Other"});
    EXPECT_EQ(store()->value(AddPlotItemDlg::keyFiltered_).toStringList(), QStringList({"Zone"}));
}

TEST_F(AddPlotItemDlgTest, TypeListMenuAndUserDefinedList)
{
    types({{"Zone", "Contour", "zc"}, {"Zone", "Vector", "zv"}});
    store()->setValue(AddPlotItemDlg::keyUserDefinedList_, QStringList({"zv"}));
    // choose is an index into the menu's actions: 1 is the add or remove entry, and -1 closes the
    // menu without a choice. The header row expects no actions, so its index is never used.
    const struct {
        const char* name;
        const char* row;
        int choose;
        QStringList actions;
        QStringList listAfter;
    } cases[] = {
        {"header row", "--- Zone ---", 1, {}, {"zv"}},
        {"not in the list", "Contour", 1, {"Add && OK (Close Window)", "Add to User-Defined List"}, {"zv", "zc"}},
        {"in the list", "Vector", 1, {"Add && OK (Close Window)", "Remove From User-Defined List"}, {}},
        {"menu closed", "Vector", -1, {"Add && OK (Close Window)", "Remove From User-Defined List"}, {"zv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the starting list for each case, as the previous one may have added or removed
        // a key.
        store()->setValue(AddPlotItemDlg::keyUserDefinedList_, QStringList({"zv"}));
        OpenDlg dlg;
        dlg.show();
        QListWidgetItem* item = dlg.find(c.row);
        ASSERT_NE(item, nullptr);
        QListWidget* list = item->listWidget();
        QStringList actions;
        // Queued before the event is sent, because the menu has to be answered while it is open.
        // The callback notes the actions and then picks one or closes the menu.
        QTimer::singleShot(0, [&]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The header row opens no menu, so there is nothing to answer and actions stays empty.
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                actions << a->text();
            if (c.choose >= 0 && c.choose < menu->actions().size()) {
                // Activating the entry and pressing Return takes the same path as a user choosing
                // it with the keyboard.
                menu->setActiveAction(menu->actions()[c.choose]);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
        const QPoint at = list->visualItemRect(item).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        // For the header row the timer may still be waiting here. It has to run before the
        // iteration ends, because the callback refers to this loop's local variables.
        QApplication::processEvents();
        EXPECT_EQ(actions, c.actions);
        QStringList stored = store()->value(AddPlotItemDlg::keyUserDefinedList_).toStringList();
        // Empty entries name no type, so they are dropped before the comparison; a list with
        // nothing but an empty entry counts as empty.
        stored.removeAll(QString());
        EXPECT_EQ(stored, c.listAfter);
        // The entry chosen changes only the stored list; it doesn't accept the dialog as "Add &&
        // OK" would.
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
}
