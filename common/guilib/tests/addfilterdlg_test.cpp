// The "Build Range" dialog, offscreen over the engine's range element prototypes, a few GUI
// counterparts with chosen codes, a plot page and redirected settings: the two element lists,
// the codes shared with "Build Plot", the Type reset, the opening settings, "Add && OK"
// ordering, OK with nothing chosen, and the refused recursive filter.
#include "guilib/src/addfilterdlg.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/plotwindow.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "kernel/interface/irangeelementregistry.h"
#include "kernel/src/rangeelements.h"
#include "kernel/src/rangelistproject.h"
#include "module/src/parse.h"
#include "plugshape/include/irangeelement.h"
#include "plugshape/include/range.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/guirangeelements.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QSettings>
#include <QtWidgets/QRadioButton>

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <typeinfo>

using namespace kelvorxd;

namespace {

// An item that uses a range.
class FilteredItem : public PlotItem {
public:
    using PlotItem::PlotItem;
    bool usesRange() const override { return true; }
    QString getPluginName() const override { return QStringLiteral("Filtered"); }
    // The dialog puts this name in its title, "Build Range - Zones".
    IString getName() const override { return IString("Zones"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override { return new FilteredItem(parent, code); }
    QString getKeyword() const override { return QStringLiteral("filtered"); }
};

// Makes the protected lists and radio buttons of the dialog public, so tests can set and read them
// directly. The dialog has no parent and lives on the test's stack.
class OpenFilterDlg : public AddFilterDlg {
public:
    OpenFilterDlg(PlotItem* item, bool screen, bool specific) : AddFilterDlg(nullptr, item, screen, specific) {}
    using AddFilterDlg::checkList_;
    using AddFilterDlg::filterSpecificRadio_;
    using AddFilterDlg::intersectionRadio_;
    using AddFilterDlg::modelRadio_;
    using AddFilterDlg::normalRadio_;
    using AddFilterDlg::propertyBasedListWidget_;
    using AddFilterDlg::screenRadio_;
    using AddFilterDlg::unionRadio_;
    using AddFilterDlg::visualListWidget_;

    static QStringList rows(const QListWidget* list)
    {
        QStringList out;
        for (int r = 0; r < list->count(); ++r)
            out << list->item(r)->text();
        return out;
    }
    // Exact match on the row text; null when the list has no such row. The tests use the result
    // unchecked, so they must ask for rows the current codes leave visible.
    static QListWidgetItem* row(const QListWidget* list, const QString& text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Presses the code's row of the "Codes" list (toggling it).
    void toggleCode(const QString& code)
    {
        // A code is found by the data under UserRole + 1, not by its shown text. The assertion
        // expects it at row 1 or later, and a failure leaves this helper only, not the calling
        // test.
        const int row = checkList_.findData(code, Qt::UserRole + 1);
        ASSERT_GE(row, 1);
        checkList_.itemPressed(checkList_.model()->index(row, 0));
    }
};

QStringList elements(const GuiRange& range)
{
    QStringList out;
    for (int i = 0; i < range.getNumberOfElements(); ++i)
        out << range.getIRangeElement(i)->getName();
    return out;
}

// Opens the same user settings and group that the dialogs use. Used as a temporary, the object
// lives to the end of the statement, so each check reads through a new one.
std::unique_ptr<QSettings> store()
{
    auto s = std::make_unique<QSettings>(QSettings::UserScope,
                                         QString::fromStdString(shared::Settings::globalOrganization()),
                                         QString::fromStdString(shared::Settings::globalApplication()));
    s->beginGroup(AddPlotItemDlg::settingsGroup_);
    return s;
}

// Feeds the text through the command parser, as if typed on the command line. The result is false
// when the range rejects it, so callers assert on it.
bool modifyRange(GuiRange& range, const QString& text)
{
    Parse p(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    return range.modify(p);
}

// settings_ is declared before the registries, the program and the item, so the redirection is in
// place before they are built and outlasts them.
class AddFilterDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("addfilterdlg_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    AddFilterDlgTest()
    {
        // The engine gets its range elements here, while gui_ gets just four counterparts. The
        // tests expect exactly those four types in the dialog's two lists.
        registration::addRangeElements(engine_, nullptr);
        // The second argument is the code by which the dialog can hide a type: Position has
        // "Alpha", Named Range "Beta", Plane none and Name "Common".
        gui_.add("Position", "Alpha", 1461854988, new GuiRangeElementPosition(nullptr, nullptr));
        gui_.add("Plane", "", 1283546032, new GuiRangeElementPlane(nullptr, nullptr));
        gui_.add("Named Range", "Beta", 1283546036, new GuiRangeElementNamed(nullptr, nullptr));
        gui_.add("Name", "Common", 1430164971, new GuiRangeElementName(nullptr, nullptr));
    }
    void SetUp() override
    {
        world_ = std::make_unique<kelvorxd::test::PlotWindow>();
        // The page is made active because the dialogs are to work over a current plot page.
        world_->module->create(0, QStringLiteral("Plot01"), false, true)->setActive(true);
        // The interface is registered under its typeid name, and the cast passes the
        // IRangeElementRegistry part of engine_ rather than the address of the whole object.
        program_.registerInterface(QString::fromLatin1(typeid(IRangeElementRegistry).name()),
                                   static_cast<IRangeElementRegistry*>(&engine_), true);
        GuiProgram::global_->setProgram(&program_);
    }
    void TearDown() override
    {
        // program_ is a member of this fixture, so the global must let go of it before the fixture
        // is destroyed.
        GuiProgram::global_->setProgram(nullptr);
        world_.reset();
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    shared::test::SettingsRedirect settings_;
    RangeListNamed named_;
    RangeListProject project_;
    RangeElementRegistry engine_;
    GuiRangeElementRegistry gui_;
    std::unique_ptr<kelvorxd::test::PlotWindow> world_;
    kelvorxd::test::FakeProgram program_;
    FilteredItem item_;
};

} // namespace

TEST_F(AddFilterDlgTest, ListsByCategoryAndCodes)
{
    OpenFilterDlg dlg(&item_, false, false);
    EXPECT_EQ(dlg.getTitle(), "Build Range - Zones");
    // Rows come in alphabetical order, although Position was registered before Plane.
    EXPECT_EQ(OpenFilterDlg::rows(dlg.visualListWidget_), QStringList({"Plane", "Position"}));
    EXPECT_EQ(OpenFilterDlg::rows(dlg.propertyBasedListWidget_), QStringList({"Model Named Range", "Name"}));
    EXPECT_EQ(dlg.visualListWidget_->item(0)->type(), AddFilterDlg::visualRow);
    EXPECT_EQ(dlg.propertyBasedListWidget_->item(0)->type(), AddFilterDlg::propertyRow);
    // "Common" and no code at all are never offered.
    EXPECT_EQ(dlg.checkList_.all(), QStringList({"Alpha", "Beta"}));
    // With nothing stored yet, each code starts checked and all types are visible.
    EXPECT_EQ(dlg.checkList_.checked(), QStringList({"Alpha", "Beta"}));
}

TEST_F(AddFilterDlgTest, CodesSharedWithBuildPlot)
{
    {
        // The inner scope destroys this dialog before "Build Plot" opens, so the code can only
        // pass between them through the stored settings.
        OpenFilterDlg dlg(&item_, false, false);
        dlg.toggleCode("Alpha");
        // Position is the only type with code "Alpha", so it alone goes; Plane has no code and
        // can't be hidden this way.
        EXPECT_EQ(OpenFilterDlg::rows(dlg.visualListWidget_), QStringList({"Plane"}));
        EXPECT_EQ(OpenFilterDlg::rows(dlg.propertyBasedListWidget_), QStringList({"Model Named Range", "Name"}));
        // The setting holds the codes that are switched off, not the checked ones.
        EXPECT_EQ(store()->value(AddPlotItemDlg::keyFiltered_).toStringList(), QStringList({"Alpha"}));
    }
    {
        // "Build Plot" keeps the code hidden when it writes its settings.
        AddPlotItemDlg plot(nullptr, QStringLiteral("Build Plot"));
        plot.onOK();
        EXPECT_EQ(store()->value(AddPlotItemDlg::keyFiltered_).toStringList(), QStringList({"Alpha"}));
    }
    // And what "Build Plot" stored is what opens here.
    store()->setValue(AddPlotItemDlg::keyFiltered_, QStringList({"beta"}));
    // The stored "beta" hides the type with code "Beta", so codes are compared without regard to
    // case. It replaced the earlier list, so "Alpha" is checked again.
    OpenFilterDlg dlg(&item_, false, false);
    EXPECT_EQ(OpenFilterDlg::rows(dlg.propertyBasedListWidget_), QStringList({"Name"}));
    EXPECT_EQ(dlg.checkList_.checked(), QStringList({"Alpha"}));
}

TEST_F(AddFilterDlgTest, OpeningSettingsAndTypeResetAfterCodes)
{
    // Four of the eight combinations are enough for any two of the flags to meet in all four ways,
    // so a mix-up between two settings shows.
    const struct {
        bool unionRange;
        bool screen;
        bool specific;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unionRange << c.screen << c.specific);
        item_.getRange()->setUnion(c.unionRange);
        OpenFilterDlg dlg(&item_, c.screen, c.specific);
        EXPECT_EQ(dlg.unionRadio_->isChecked(), c.unionRange);
        EXPECT_EQ(dlg.intersectionRadio_->isChecked(), !c.unionRange);
        EXPECT_EQ(dlg.screenRadio_->isChecked(), c.screen);
        EXPECT_EQ(dlg.modelRadio_->isChecked(), !c.screen);
        EXPECT_EQ(dlg.filterSpecificRadio_->isChecked(), c.specific);
        EXPECT_EQ(dlg.normalRadio_->isChecked(), !c.specific);
        (c.unionRange ? dlg.intersectionRadio_ : dlg.unionRadio_)->setChecked(true);
        // Both buttons are set because the checked button of an exclusive group ignores
        // setChecked(false). When screen was on, the first call does nothing and the second moves
        // the choice; otherwise the first call does it.
        dlg.screenRadio_->setChecked(!c.screen);
        dlg.modelRadio_->setChecked(c.screen);
        dlg.toggleCode("Beta");
        // Type was switched by hand just above; pressing a code sets it back to the item's own
        // value.
        EXPECT_EQ(dlg.unionRadio_->isChecked(), c.unionRange);
        // Only Type follows the item again.
        EXPECT_EQ(dlg.screenRadio_->isChecked(), !c.screen);
        // Presses the code again so that the next case opens with "Beta" visible, since the stored
        // codes outlive this dialog.
        dlg.toggleCode("Beta");
    }
}

TEST_F(AddFilterDlgTest, AddAndOkOrder)
{
    ASSERT_TRUE(modifyRange(*item_.getRange(), "range name a"));
    OpenFilterDlg dlg(&item_, false, false);
    // The property row is selected before the visual one on purpose: the expected order below must
    // not follow the order of selection.
    OpenFilterDlg::row(dlg.propertyBasedListWidget_, "Model Named Range")->setSelected(true);
    OpenFilterDlg::row(dlg.visualListWidget_, "Plane")->setSelected(true);
    Q_EMIT dlg.visualListWidget_->addAndClose(OpenFilterDlg::row(dlg.visualListWidget_, "Position"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The item's own element comes first, then the row given to addAndClose, then the selected
    // visual rows and last the selected property rows.
    EXPECT_EQ(elements(dlg.newFilter_), QStringList({"Name", "Position", "Plane", "Model Named Range"}));
    // The item itself is untouched.
    EXPECT_EQ(elements(*item_.getRange()), QStringList({"Name"}));
}

TEST_F(AddFilterDlgTest, OkWithNothingChosenReturnsTheSettings)
{
    ASSERT_TRUE(modifyRange(*item_.getRange(), "range name a"));
    OpenFilterDlg dlg(&item_, false, false);
    dlg.unionRadio_->setChecked(true);
    dlg.screenRadio_->setChecked(true);
    dlg.filterSpecificRadio_->setChecked(true);
    dlg.onOKButton();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // With no row chosen, the new filter is the item's existing elements; the three changed radio
    // buttons still come through in the outputs below.
    EXPECT_EQ(elements(dlg.newFilter_), QStringList({"Name"}));
    EXPECT_TRUE(dlg.newFilter_.getUnion());
    EXPECT_TRUE(dlg.screenExtentOut_);
    EXPECT_TRUE(dlg.filterSpecificOut_);
}

TEST_F(AddFilterDlgTest, RecursiveFilterRefusedAndDialogStaysOpen)
{
    // The item's filter is the model's named range "loop" and names it.
    named_.push_back(new Range(QStringLiteral("loop")));
    GuiRange* range = item_.getRange();
    range->setName(QStringLiteral("loop"));
    // The range is called "loop" and its one element refers to "loop", so the recursion exists
    // before the dialog adds anything.
    ASSERT_TRUE(modifyRange(*range, "range named-range loop"));
    // Declared before the dialog acts, so that it catches the message box raised by onOKButton and
    // keeps its text.
    kelvorxd::test::BoxCloser boxes;
    OpenFilterDlg dlg(&item_, false, false);
    dlg.show();
    OpenFilterDlg::row(dlg.visualListWidget_, "Plane")->setSelected(true);
    dlg.onOKButton();
    ASSERT_EQ(boxes.texts_.size(), 1);
    EXPECT_EQ(boxes.texts_.front(), "This would create a recursively named range!\nRemove the named range element "
                                    "causing recursion,\nor rename the range.");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // A second OK does not append the chosen type twice.
    dlg.onOKButton();
    // Plane stays in newFilter_ after a refused OK, and the second attempt leaves it there once
    // instead of adding another.
    EXPECT_EQ(elements(dlg.newFilter_), QStringList({"Model Named Range", "Plane"}));
}

// The element list over a filter: one row per element with its "not" state; a click on the
// toggle negates the element, on the button removes it, elsewhere does nothing; the rows
// follow the filter's "not" changes and its element list.
TEST_F(AddFilterDlgTest, TheElementListTogglesAndRemovesElements)
{
    GuiRange range;
    // The trailing "not" applies to the volume element just before it, so the range starts as
    // Plane and a negated Volume.
    ASSERT_TRUE(modifyRange(range, "range plane volume 0 1 not"));
    FilterElementList list(range, nullptr);
    list.resize(300, 200);
    list.show();
    const auto rows = [&] {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list.topLevelItem(i);
            // The negated state appears in the row only as an icon, so the icon's cache key is
            // compared with that of the "on" icon. Column 2 holds the element's name.
            const bool negated = row->icon(0).cacheKey() == FilterElementList::not_on_icon().cacheKey();
            out << (negated ? QStringLiteral("not ") : QString()) + row->text(2);
        }
        return out;
    };
    ASSERT_EQ(rows(), QStringList({"Plane", "not Volume"}));
    std::vector<IRangeElement*> selected;
    QObject::connect(&list, &FilterElementList::selectedFilterElementChanged,
                     [&](IRangeElement* e) { selected.push_back(e); });
    list.topLevelItem(1)->setSelected(true);
    ASSERT_EQ(selected.size(), 1u);
    // The signal passes the range's own element, not a copy, so the pointers must be equal.
    EXPECT_EQ(selected.back(), range.getIRangeElement(1));

    // The clicks build on each other. The name column changes nothing; column 0 of row 0 negates
    // Plane; column 0 of row 1 clears Volume's "not"; column 1 of row 0 removes Plane and leaves
    // Volume.
    const struct {
        int row;
        int column;
        QStringList after;
    } clicks[] = {
        {0, 2, {"Plane", "not Volume"}},
        {0, 0, {"not Plane", "not Volume"}},
        {1, 0, {"not Plane", "Volume"}},
        {0, 1, {"Volume"}},
    };
    for (const auto& c : clicks) {
        // The row is looked up again for each click, because an earlier click may have changed the
        // list's items.
        list.setItemClicked(list.topLevelItem(c.row), c.column);
        // Lets queued work from the click finish before the rows are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(rows(), c.after) << c.row << "," << c.column;
    }
    // The removal reached the range itself and not just the displayed rows.
    EXPECT_EQ(elements(range), QStringList{"Volume"});
    // A change of the element elsewhere shows too.
    range.getIRangeElement(0)->setNot(true);
    // Read without processing events first, so the row has to follow setNot directly.
    EXPECT_EQ(rows(), QStringList{"not Volume"});
}

