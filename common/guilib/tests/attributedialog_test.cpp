// Editing plot items, offscreen: the attribute dialog (Apply, OK and Cancel against the item's
// archive bytes, regeneration only when a change needs it, the OK-only form, the colour map's
// stop-listening flag, skipped labels), the selection panels over a fake engine's history and
// table lists (the plus buttons, lists following the engine's notices) and the attribute area
// of the control panel (each slot shows its controls and clears the ones before).
#include "guilib/src/attributedialog.h"
#include "guilib/src/attributewidgetselection.h"
#include "guilib/src/plotitemattributes.h"
#include "guilib/src/plotitemfos.h"
#include "guilib/src/plotitemhist.h"
#include "guilib/src/plotitemlabel.h"
#include "guilib/src/plotitemlocation.h"
#include "guilib/src/plotitemparticletrace.h"
#include "guilib/src/plotitemscalebox.h"
#include "guilib/src/plotitemtable.h"
#include "guilib/src/plotitemudscalar.h"
#include "guilib/src/plotitemudtensor.h"
#include "guilib/src/plotitemudvector.h"

#include "guilib/tests/chartfakes.h"
#include "guilib/tests/fakenotices.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/listen.h"
#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"

#include "base/tests/errorof.h"
#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"
#include "shared/src/debugconsole.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace attributedialogtest {

// A plot item with a setting that regenerates ("Size") and one that only redraws
// ("Caption"); with saveExtra_ it also writes a label that no item takes.
class EditItem final : public PlotItem {
public:
    explicit EditItem(QObject* parent = nullptr) : PlotItem(parent) {}
    // These switches are static because the dialog makes its own copy through clone(), which hands
    // over nothing but a parent. A static is seen by the item and its copy alike, so both sides
    // write and show the same things.
    static inline bool saveExtra_ = false;
    static inline bool usesParts_ = false;
    static inline bool noClone_ = false;

    // Asks for regeneration, which the tests read back through getRegenerate(). setCaption() only
    // emits renderRequired, so the two setters give one change of each kind.
    void setSize(int size)
    {
        size_ = size;
        regenerateRequired();
    }
    void setCaption(const QString& caption)
    {
        caption_ = caption;
        Q_EMIT renderRequired();
    }
    int size() const { return size_; }
    QString caption() const { return caption_; }

    QString getPluginName() const override { return QStringLiteral("edititem"); }
    IString getName() const override { return IString("Edit"); }
    QString getSpecificName() const override { return QStringLiteral("Edit %1").arg(size_); }
    QString getKeyword() const override { return QStringLiteral("edit"); }
    // The new item is bare: size 1 and an empty caption. The values a working copy shows in these
    // tests therefore have to reach it through save() and restore(), not through clone().
    PlotItem* clone(QObject* parent, uint32_t) const override { return noClone_ ? nullptr : new EditItem(parent); }
    bool usesRange() const override { return usesParts_; }
    bool usesCutPlane() const override { return usesParts_; }
    bool usesClipBox() const override { return usesParts_ && KELVOR_DIM == 3; }
    void save(kelvor::Archive2& a) const override
    {
        // The base class writes its labels first, then come the item's own. Each label added here
        // needs a matching branch in restore(), or it is skipped when read back.
        PlotItem::save(a);
        a.save("Size", int32_t(size_));
        a.save("Caption", caption_);
        if (saveExtra_)
            a.save("Refused", true);
    }
    // Takes one label per call and returns true when it was used. "Refused" falls through to the
    // final false, which is what produces the console line about a skipped label.
    bool restore(kelvor::Archive2& a, uint64_t label) override
    {
        if (PlotItem::restore(a, label))
            return true;
        if (label == kelvor::Label("Size").encode_) {
            // Read as int32_t because save() writes that type. The value goes straight into size_
            // and not through setSize(), so reading a record back does not itself ask for
            // regeneration.
            int32_t v = 0;
            a.restore(v);
            size_ = v;
            return true;
        }
        if (label == kelvor::Label("Caption").encode_) {
            a.restore(caption_);
            return true;
        }
        return false;
    }
    // The panel becomes a child of the parent in both cases. With unlisted_ set the returned list
    // is empty, so the caller can find the panel only among the parent's children.
    QList<QWidget*> addControls(QWidget* parent) override
    {
        auto* panel = new AttributeWidget(QStringLiteral("Size"), parent);
        panel->addIntTool(size_, 0, 100);
        if (unlisted_)
            return {};
        return {panel};
    }
    // The panel is only made a child of the parent, not handed back.
    static inline bool unlisted_ = false;

private:
    int size_ = 1;
    QString caption_;
};

// Every test gets fresh fakes and a fresh item, while the application is shared by the whole
// suite. The globals point into this object during a test, so TearDown() has to detach them before
// the members are destroyed.
class Editing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("attributedialog_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // Both lists are registered before the program becomes the current one, so code that looks
        // them up from then on finds them.
        program_.registerInterface(QString::fromLatin1(historyListName), static_cast<IHistoryList*>(&histories_), false);
        program_.registerInterface(QString::fromLatin1(tableListName), static_cast<kelvor::ITableList*>(&tables_), false);
        GuiProgram::global_->setProgram(&program_);
        Listen::global_->attach(&notices_);
        // The fixture's map is installed only when no global map exists yet. The earlier pointer,
        // null or not, is kept so that TearDown() can put it back.
        previousMap_ = GlobalColorMap::instance_;
        if (!GlobalColorMap::instance_)
            GlobalColorMap::instance_ = &map_;
        // Static switches outlive the test that set them. If noClone_ stayed true, for example,
        // each later dialog on an EditItem would be refused.
        EditItem::saveExtra_ = false;
        EditItem::usesParts_ = false;
        EditItem::noClone_ = false;
        EditItem::unlisted_ = false;
        item_.setCaption(QStringLiteral("first"));
        item_.generate(nullptr);
    }
    void TearDown() override
    {
        // Undone while map_, notices_ and program_ still exist, so no global is left pointing at a
        // destroyed member.
        GlobalColorMap::instance_ = previousMap_;
        Listen::global_->attach(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        // Objects given to deleteLater() wait for a DeferredDelete event. Sending those events
        // here destroys them within the test that made them instead of during a later one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Compares the whole text, mnemonic mark included, so the Apply button is found as "&Apply"
    // and not as "Apply". Returns null when no button matches.
    static QPushButton* button(const QDialog& dialog, const QString& text)
    {
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    // The cast holds only for dialogs opened on an EditItem, whose clone() makes another EditItem.
    static EditItem& copyOf(const AttributeDialog& dialog) { return *static_cast<EditItem*>(dialog.workingCopy()); }
    // The debug console lines written while f runs.
    static std::vector<std::string> consoleOf(const std::function<void()>& f)
    {
        std::vector<std::string> lines;
        // The handler refers to the local vector, so the previous handler must be back in place
        // before this function returns.
        auto previous = shared::setDebugConsoleHandler([&](const std::string& line) { lines.push_back(line); });
        f();
        shared::setDebugConsoleHandler(previous);
        return lines;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    FakeProgram program_;
    FakeHistoryList histories_;
    FakeTableList tables_;
    FakeNotices notices_;
    GlobalColorMap map_;
    GlobalColorMap* previousMap_ = nullptr;
    EditItem item_;
};

TEST_F(Editing, TheDialogShowsTheCopyUnderTheItemsName)
{
    // Size 4 differs from the 1 that clone() starts with, so finding 4 in the copy shows that the
    // item's state was carried over.
    item_.setSize(4);
    AttributeDialog dialog(nullptr, &item_, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Attributes : Edit 4"));
    EXPECT_EQ(copyOf(dialog).size(), 4);
    EXPECT_EQ(copyOf(dialog).caption(), QStringLiteral("first"));
    // Being a child of the dialog, the copy is destroyed along with it.
    EXPECT_EQ(dialog.workingCopy()->parent(), &dialog);
    QStringList titles;
    // Only direct children are asked for, so panels nested inside another panel would not add
    // their titles to the list.
    for (AttributeWidget* w : dialog.attributeFrame()->findChildren<AttributeWidget*>(QString(), Qt::FindDirectChildrenOnly))
        titles << w->getTitle();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Active"), QStringLiteral("Size")}));
    // The "Active" box works on the copy only.
    auto* active = dialog.attributeFrame()->findChild<AttributeWidget*>()->lastBool();
    ASSERT_TRUE(active);
    active->setChecked(false);
    EXPECT_FALSE(copyOf(dialog).getActive());
    EXPECT_TRUE(item_.getActive());
    // The expected width is measured in the dialog's own font, because a fixed number of pixels
    // would depend on the fonts of the platform.
    EXPECT_EQ(dialog.minimumWidth(), dialog.fontMetrics().horizontalAdvance(QStringLiteral(
                                         "____If your plot takes a long time to generate after you set each____")));
}

TEST_F(Editing, ControlsOnlyMadeChildrenOfTheFrameGoIntoTheColumn)
{
    // The same column is expected whether addControls() hands its panel back or only parents it to
    // the frame.
    for (bool unlisted : {false, true}) {
        SCOPED_TRACE(unlisted);
        EditItem::unlisted_ = unlisted;
        AttributeDialog dialog(nullptr, &item_, false);
        // Reads the layout and not the child list: a panel that was parented but never placed
        // would still turn up among the children.
        QLayout* column = dialog.attributeFrame()->layout();
        ASSERT_TRUE(column);
        QStringList titles;
        // Spacers and nested layouts have no widget; the cast then gives null and the entry is
        // passed over.
        for (int i = 0; i < column->count(); ++i)
            if (auto* w = qobject_cast<AttributeWidget*>(column->itemAt(i)->widget()))
                titles << w->getTitle();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Active"), QStringLiteral("Size")}));
    }
}

TEST_F(Editing, ApplyOkAndCancelRegenerateOnlyWhenAChangeNeedsIt)
{
    enum Action { Apply, Ok, Cancel, ApplyThenCancel };
    // size and caption are the values expected at the end. appliedSize is checked only between
    // Apply and Cancel: in the last row the size is 7 after Apply and back to 1 after Cancel.
    struct Case {
        const char* name;
        bool slowChange;
        Action action;
        int size, appliedSize;
        QString caption;
    } cases[] = {
        {"apply of a caption redraws", false, Apply, 1, 1, QStringLiteral("second")},
        {"OK of a caption redraws", false, Ok, 1, 1, QStringLiteral("second")},
        {"cancel of a caption redraws", false, Cancel, 1, 1, QStringLiteral("first")},
        {"apply of a size regenerates", true, Apply, 7, 7, QStringLiteral("second")},
        {"OK of a size regenerates", true, Ok, 7, 7, QStringLiteral("second")},
        {"cancel of a size regenerates", true, Cancel, 1, 1, QStringLiteral("first")},
        {"cancel after apply goes back to the opening state", true, ApplyThenCancel, 1, 7, QStringLiteral("first")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new item for each row, because a regeneration requested in one row would still be
        // pending in the next and hide what that row does.
        EditItem item;
        item.setCaption(QStringLiteral("first"));
        // Generating first leaves no regeneration pending. Without it the caption rows, which
        // expect getRegenerate() to be false, would say nothing about the dialog.
        item.generate(nullptr);
        const QByteArray opened = kelvor::saveToBuffer(item);
        QSignalSpy renders(&item, &Entity::renderRequired);
        AttributeDialog dialog(nullptr, &item, false);
        copyOf(dialog).setCaption(QStringLiteral("second"));
        if (c.slowChange)
            copyOf(dialog).setSize(7);
        // Nothing reaches the item before Apply or OK.
        EXPECT_EQ(kelvor::saveToBuffer(item), opened);
        switch (c.action) {
        case Apply: dialog.onApplyButton(); break;
        case Ok: dialog.onOKButton(); break;
        case Cancel: dialog.reject(); break;
        case ApplyThenCancel:
            dialog.onApplyButton();
            EXPECT_EQ(item.size(), c.appliedSize);
            dialog.reject();
            break;
        }
        EXPECT_EQ(item.size(), c.size);
        EXPECT_EQ(item.caption(), c.caption);
        // This holds for Cancel too: after a cancelled size change the item has size 1 as before,
        // yet regeneration is expected, since the copy had asked for it.
        EXPECT_EQ(item.getRegenerate(), c.slowChange);
        // Only a lower limit, as the number of redraw requests is not fixed. Even Cancel has to
        // ask for at least one.
        EXPECT_GE(renders.count(), 1);
        // Comparing the archive bytes also covers what the base class saves, not just the size and
        // the caption.
        if (c.action == Cancel || c.action == ApplyThenCancel) {
            EXPECT_EQ(kelvor::saveToBuffer(item), opened);
        }
        // Rejected is also the result of a QDialog that has not been finished, so in the Apply row
        // this only says that the dialog was not accepted.
        EXPECT_EQ(dialog.result(), c.action == Ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST_F(Editing, WithOkOnlyEveryOtherWayOutCancels)
{
    struct Case {
        const char* name;
        std::function<void(AttributeDialog&)> leave;
    } cases[] = {
        {"Escape", [](AttributeDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"closing the window", [](AttributeDialog& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray opened = kelvor::saveToBuffer(item_);
        AttributeDialog dialog(nullptr, &item_, true);
        // The dialog must really be on screen here: isVisible() is false for the buttons of a
        // hidden window, and the key press and close() are meant for an open one.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(button(dialog, QStringLiteral("OK"))->isVisible());
        EXPECT_TRUE(button(dialog, QStringLiteral("OK"))->isDefault());
        EXPECT_FALSE(button(dialog, QStringLiteral("Cancel"))->isVisible());
        EXPECT_FALSE(button(dialog, QStringLiteral("&Apply"))->isVisible());
        // Apply is called directly because its button is hidden in this form. Size 9 reaches the
        // item first, so leaving has to undo a change already applied and not merely drop the
        // copy.
        copyOf(dialog).setSize(9);
        dialog.onApplyButton();
        EXPECT_EQ(item_.size(), 9);
        c.leave(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(kelvor::saveToBuffer(item_), opened);
    }
}

TEST_F(Editing, TheColourMapIsNotListenedToWhileTheDialogIsOpen)
{
    // The flag is read through the class and not through one map, so it must be true at the start
    // for the later checks to mean anything.
    ASSERT_TRUE(GlobalColorMap::listening());
    {
        AttributeDialog dialog(nullptr, &item_, false);
        EXPECT_FALSE(GlobalColorMap::listening());
        dialog.onApplyButton();
        EXPECT_FALSE(GlobalColorMap::listening());
        // OK has to turn listening on again by itself: the dialog still exists at the next check,
        // so its destructor cannot have done it.
        dialog.onOKButton();
        EXPECT_TRUE(GlobalColorMap::listening());
    }
    EXPECT_TRUE(GlobalColorMap::listening());
    {
        AttributeDialog dialog(nullptr, &item_, false);
        dialog.reject();
        EXPECT_TRUE(GlobalColorMap::listening());
    }
    {
        // Neither OK nor Cancel is called, which leaves only the destructor to turn listening on
        // again.
        const AttributeDialog dialog(nullptr, &item_, false);
    }
    EXPECT_TRUE(GlobalColorMap::listening());
}

TEST_F(Editing, AnItemWithoutAWorkingCopyIsRefusedAndLeftAsItWas)
{
    EditItem::noClone_ = true;
    const QByteArray before = kelvor::saveToBuffer(item_);
    // The item still has its default size, hence "Edit 1" in the message.
    EXPECT_EQ(kelvor::test::errorOf([&] { AttributeDialog dialog(nullptr, &item_, false); }),
              "The attributes of Edit 1 cannot be edited.");
    // C++ runs no destructor for an object whose constructor throws, so a refused dialog cannot
    // count on its destructor to turn listening on again.
    EXPECT_TRUE(GlobalColorMap::listening());
    EXPECT_EQ(kelvor::saveToBuffer(item_), before);
}

TEST_F(Editing, SkippedLabelsAreReportedOnApplyAndOkOnly)
{
    EditItem::saveExtra_ = true;
    // Labels are read back in lower case.
    const std::vector<std::string> reported{"Skipping label refused"};
    struct Case {
        const char* name;
        void (AttributeDialog::*action)();
        std::vector<std::string> lines;
    } cases[] = {
        {"apply", &AttributeDialog::onApplyButton, reported},
        {"OK", &AttributeDialog::onOKButton, reported},
        {"cancel", &AttributeDialog::reject, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AttributeDialog> dialog;
        // Opening already reads one record into the copy and reports the label once. It is
        // captured separately so that the next check sees only the lines of the action.
        EXPECT_EQ(consoleOf([&] { dialog = std::make_unique<AttributeDialog>(nullptr, &item_, false); }), reported);
        // Apply and OK read the copy's record back into the item. The copy writes "Refused" as
        // well, as the switch is static, so the label is reported a second time.
        EXPECT_EQ(consoleOf([&] { ((*dialog).*c.action)(); }), c.lines);
    }
}

TEST_F(Editing, SelectionPanelPlusButtonsEmitTheirIds)
{
    AttributeWidgetSelection panel(QStringLiteral("Sources"));
    EXPECT_EQ(panel.getTitle(), QStringLiteral("Sources"));
    // The panel itself has index -1 and its sources count from 0. itemSelected() takes the same
    // numbers.
    EXPECT_EQ(panel.getIndex(), -1);
    EXPECT_TRUE(panel.isOpen());
    panel.addItem(QStringLiteral("Alpha"), QStringLiteral("a"));
    panel.addItem(QStringLiteral("Beta"), QStringLiteral("b"));
    QSignalSpy selected(&panel, &AttributeWidgetSelection::selected);
    // The plus button is expected to be a panel's first tool. If it is another kind of widget the
    // cast gives null, which the loop checks before clicking.
    auto plusOf = [](const AttributeWidget& w) { return qobject_cast<QToolButton*>(w.getTool(0)); };
    const QList<QWidget*> items = panel.getContentWidgets();
    // Must stop the test on failure, because the table below indexes both sources.
    ASSERT_EQ(items.size(), 2);
    struct Case {
        const char* name;
        // Text put in the ID field before the click. Only the panel's own plus uses it: the row
        // for the first source types "12" and still expects "a".
        QString typed;
        QToolButton* plus;
        QString id;
    } cases[] = {
        {"own plus with an empty field", QString(), plusOf(panel), QString()},
        {"own plus with a typed ID", QStringLiteral("12"), plusOf(panel), QStringLiteral("12")},
        {"first source", QStringLiteral("12"), plusOf(*static_cast<AttributeWidget*>(items[0])), QStringLiteral("a")},
        {"second source", QString(), plusOf(*static_cast<AttributeWidget*>(items[1])), QStringLiteral("b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The spy keeps collecting, so it is emptied for each row to let the count of 1 stand for
        // a single click.
        selected.clear();
        panel.idField()->setText(c.typed);
        ASSERT_TRUE(c.plus);
        QTest::mouseClick(c.plus, Qt::LeftButton);
        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected[0][0].toString(), c.id);
    }
    // The sources show their labels read-only, titled by their IDs.
    auto* second = static_cast<AttributeWidget*>(items[1]);
    EXPECT_EQ(second->getTitle(), QStringLiteral("b"));
    EXPECT_EQ(second->getIndex(), 1);
    EXPECT_EQ(second->lastString()->text(), QStringLiteral("Beta"));
    EXPECT_TRUE(second->lastString()->isReadOnly());
    selected.clear();
    // With two sources the valid indexes are 0 and 1, so 2 is just past the end and must emit
    // nothing.
    panel.itemSelected(2);
    EXPECT_EQ(selected.count(), 0);
    panel.clearItems();
    EXPECT_TRUE(panel.getContentWidgets().isEmpty());
}

TEST_F(Editing, ListPanelsFollowTheEnginesLists)
{
    auto titles = [](const AttributeWidget& panel) {
        QStringList out;
        for (QWidget* w : panel.getContentWidgets())
            out << static_cast<AttributeWidget*>(w)->getTitle();
        return out;
    };
    // Added before the panels are made, so these entries have to appear without any notice.
    histories_.add(QStringLiteral("h1"), QStringLiteral("Disp"));
    tables_.add(QStringLiteral("t1"), QStringLiteral("Tab"), {});
    AttributeWidgetHistory history;
    AttributeWidgetTable table;
    EXPECT_EQ(history.getTitle(), QStringLiteral("Histories"));
    EXPECT_EQ(table.getTitle(), QStringLiteral("Tables"));
    EXPECT_EQ(titles(history), QStringList{QStringLiteral("h1")});
    EXPECT_EQ(titles(table), QStringList{QStringLiteral("t1")});
    // Made while the panels are open: listed after the list's own notice, and only then.
    histories_.add(QStringLiteral("h2"), QStringLiteral("Vel"));
    tables_.add(QStringLiteral("t2"), QStringLiteral("Tab 2"), {});
    // This is not the history list's notice, so the history panel must stay at one row although h2
    // is already in the list.
    notices_.notification(kelvor::NoticeSet{FakeTableList::notice_ + 10});
    // Events are processed before each check, so a refresh that was queued has been carried out by
    // then.
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(history).size(), 1);
    notices_.notification(kelvor::NoticeSet{FakeHistoryList::notice_});
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(history), (QStringList{QStringLiteral("h1"), QStringLiteral("h2")}));
    // The history notice must not refresh the table panel: t2 exists by now but is not shown until
    // the table list's own notice.
    EXPECT_EQ(titles(table), QStringList{QStringLiteral("t1")});
    notices_.notification(kelvor::NoticeSet{FakeTableList::notice_});
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(table), (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    // Without a program the panel stays empty.
    GuiProgram::global_->setProgram(nullptr);
    history.regenerateList();
    EXPECT_TRUE(titles(history).isEmpty());
}

TEST_F(Editing, ChartControlsTakeTheSourceAPlusSelects)
{
    histories_.add(QStringLiteral("h1"), QStringLiteral("Disp"));
    tables_.add(QStringLiteral("t1"), QStringLiteral("Tab"), {});
    PlotItemHist hist;
    PlotItemTable table;
    // Declared after both items, so it is destroyed before them and takes the panels along while
    // the items still exist.
    QWidget parent;
    // value(0) gives null for an empty list, which the cast passes on, so missing controls fail
    // the assertion below instead of crashing.
    auto* histPanel = qobject_cast<AttributeWidgetHistory*>(hist.addControls(&parent).value(0));
    auto* tablePanel = qobject_cast<AttributeWidgetTable*>(table.addControls(&parent).value(0));
    ASSERT_TRUE(histPanel);
    ASSERT_TRUE(tablePanel);
    // The panel's own plus with nothing typed adds nothing; a source's plus adds it.
    histPanel->itemSelected(-1);
    tablePanel->itemSelected(-1);
    EXPECT_EQ(hist.getSize(), 0);
    EXPECT_EQ(table.getSize(), 0);
    histPanel->itemSelected(0);
    tablePanel->itemSelected(0);
    ASSERT_EQ(hist.getSize(), 1);
    ASSERT_EQ(table.getSize(), 1);
    EXPECT_EQ(hist.getHistory(0), QStringLiteral("h1"));
    EXPECT_EQ(table.getTable(0), QStringLiteral("t1"));
}

TEST_F(Editing, EachAttributeSlotShowsItsControlsAlone)
{
    // Lets the item use a range, a cut plane and, in 3D, a clip box; the filter, cut plane and
    // clip box rows depend on these.
    EditItem::usesParts_ = true;
    EditItem item;
    QStackedWidget stack;
    auto* other = new QWidget(&stack);
    auto* area = new PlotItemAttributes(&stack);
    // The first page added to a QStackedWidget becomes the current one, so the other page is in
    // front while the slots run.
    stack.addWidget(other);
    stack.addWidget(area);
    auto shown = [area] {
        QStringList out;
        for (AttributeWidget* w : area->getBox()->getAttributeWidgets())
            out << w->getTitle();
        return out;
    };
    struct Case {
        const char* name;
        std::function<void()> slot;
        // Title expected for the first panel, empty when the slot should show none. It matches
        // value(0) of an empty title list.
        QString first;
    } cases[] = {
        {"plot item", [&] { area->displayPlotItemAttributes(&item); }, QStringLiteral("Size")},
        {"null plot item", [&] { area->displayPlotItemAttributes(nullptr); }, QString()},
        {"filter", [&] { area->displayFilterAttributes(&item); }, QStringLiteral("Range")},
#if KELVOR_DIM == 3
        {"cut plane", [&] { area->displayCutPlaneAttributes(item.getCutPlaneInformation()); }, QStringLiteral("Cut Plane")},
        {"clip box", [&] { area->displayClipBoxAttributes(item.getClipBox()); }, QStringLiteral("Clip Box")},
#endif
        {"nothing", [&] { area->displayNoAttributes(); }, QString()},
    };
    // Goes through every ordered pair, a slot followed by itself included: 6 rows give 36 pairs in
    // 3D, and 4 rows give 16 otherwise.
    for (const Case& before : cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(before.name) + " then " + c.name);
            before.slot();
            c.slot();
            const QStringList titles = shown();
            EXPECT_EQ(titles.value(0), c.first);
            // Nothing of the controls before is left when they differ.
            if (!before.first.isEmpty() && before.first != c.first) {
                EXPECT_FALSE(titles.contains(before.first));
            }
        }
    }
    // Filling the area must not bring it to the front; only bringToTop() changes the page.
    EXPECT_EQ(stack.currentWidget(), other);
    area->bringToTop();
    EXPECT_EQ(stack.currentWidget(), area);
}

// Whether the layout holds the widget, in it or in a layout nested in it.
bool holds(QLayout* layout, QWidget* widget)
{
    // Also ends the recursion: a layout item that holds a widget or a spacer has no layout of its
    // own and passes null here.
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || holds(item->layout(), widget))
            return true;
    }
    return false;
}

// The panels under root that no layout places: they would lie over their parent's corner.
QStringList unlaid(QWidget* root)
{
    // The search covers all levels, and each panel is checked against the layout of its own
    // parent, because holds() does not look inside the layouts of child widgets. A parent with no
    // layout counts as not placing the panel.
    QStringList out;
    for (AttributeWidget* w : root->findChildren<AttributeWidget*>())
        if (!holds(w->parentWidget()->layout(), w))
            out << w->getTitle();
    return out;
}

TEST_F(Editing, EveryPanelOfEveryItemTypeIsLaidOutInTheDialogAndTheArea)
{
    // The items get no QObject parent, so the unique_ptr is their only owner and nothing deletes
    // them twice.
    std::vector<std::unique_ptr<PlotItem>> items;
    items.emplace_back(new PlotItemHist(nullptr));
    items.emplace_back(new PlotItemTable(nullptr));
    items.emplace_back(new PlotItemScaleBox(nullptr));
    items.emplace_back(new PlotItemUDScalar(nullptr));
    items.emplace_back(new PlotItemUDVector(nullptr));
    items.emplace_back(new PlotItemUDTensor(nullptr));
    items.emplace_back(new PlotItemLabel(nullptr));
    items.emplace_back(new PlotItemLocation(nullptr));
    items.emplace_back(new PlotItemParticleTrace(nullptr, 0));
    items.emplace_back(new PlotItemFOS(nullptr, 0));
    PlotItemAttributes area;
    for (const auto& item : items) {
        SCOPED_TRACE(item->getPluginName().toStdString());
        {
            // The inner block closes the dialog before the area shows the same item, so the two
            // sets of controls never exist together.
            AttributeDialog dialog(nullptr, item.get(), false);
            EXPECT_EQ(unlaid(dialog.attributeFrame()), QStringList());
        }
        area.displayPlotItemAttributes(item.get());
        EXPECT_EQ(unlaid(area.getBox()), QStringList());
    }
    // Clears the last item's controls while the items still exist.
    area.displayNoAttributes();
}

} // namespace attributedialogtest
