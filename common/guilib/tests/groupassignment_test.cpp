// The Model pane's group assignment, offscreen: the dialog's OK state and the slot it proposes
// within a run; the command the operation pushes (with and without a modifier, names trimmed,
// names holding placeholders, quotes and backslashes read back by the engine's parser as
// typed), the cases that push nothing; the do action's enabling; the registered operation
// copied by two Model pages.
#include "guilib/src/groupmop.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelpage.h"
#include "guilib/tests/boxanswers.h"
#include "guilib/tests/modelpanefixture.h"
#include "kernel/interface/igrouplist.h"
#include "kernel/interface/iparse.h"
#include "viewgrund/tests/suiteapplication.h"

#include "guilib/tests/qstringprint.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// The engine's groups: names only.
class FakeGroups final : public kelvor::IGroupList {
public:
    // Both lookups find nothing, so the tests can see group and slot names but no group or slot
    // objects.
    const kelvor::IGroup* getGroup(const kelvor::IGroupID&, std::uint32_t) const override { return nullptr; }
    const kelvor::ISlot* getSlot(const kelvor::ISlotID&, std::uint32_t) const override { return nullptr; }
    IStringList getAllGroupNames() const override { return list(groups_); }
    IStringList getAllSlotNames() const override { return list(slots_); }
    IStringList groupsFromTypeSlot(TType, const IString&) const override { return {}; }
    TType getGeneralType() const override { return 0; }
    // Public so that a test can fill them directly; list() hands the names out in this order,
    // which the combo test compares.
    QStringList groups_;
    QStringList slots_;

private:
    static IStringList list(const QStringList& names)
    {
        IStringList out;
        for (const QString& n : names)
            out.push_back(IString(n));
        return out;
    }
};

// A connection with a keyword and a modifier of the test; it records the modifier's arguments.
class GroupConnection final : public ModelObjectConnection {
public:
    QString dataTypeKeyword() const override { return keyword_; }
    // Records the four flags as one digit each in parameter order: "0110" means hidden off,
    // internal on, range on, named off. The method is const, which is why modifierArgs_ is
    // mutable.
    QString cmdModifierPreFilter(bool useHidden, bool useInternal, bool useRange, bool useNamed) const override
    {
        modifierArgs_ = QStringLiteral("%1%2%3%4").arg(int(useHidden)).arg(int(useInternal)).arg(int(useRange)).arg(int(useNamed));
        return modifier_;
    }
    bool canUseInternal() const override { return internal_; }
    QString keyword_ = QStringLiteral("zone");
    QString modifier_;
    bool internal_ = false;
    mutable QString modifierArgs_;
};

// Runs script on the group assignment dialog once it is the modal window.
class DialogScript {
public:
    // The script has to be driven by a timer, because the dialog's modal loop holds the calling
    // test until the dialog closes. The timer looks for the dialog every 5 ms from inside that
    // loop. If no dialog ever becomes the modal window, ran_ stays false and the timer ends with
    // this object.
    explicit DialogScript(std::function<void(GroupAssignmentDlg*)> script) : script_(std::move(script))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<GroupAssignmentDlg*>(QApplication::activeModalWidget())) {
                // Stopped before the script runs, so that a nested event loop started by the
                // script cannot run it a second time.
                timer_.stop();
                ran_ = true;
                script_(dialog);
            }
        });
        timer_.start();
    }
    bool ran_ = false;

private:
    std::function<void(GroupAssignmentDlg*)> script_;
    QTimer timer_;
};

// Types the names and presses OK (when enabled; else cancels).
std::function<void(GroupAssignmentDlg*)> typeAndAccept(const QString& slot, const QString& group)
{
    // The names are captured by value, since the returned function runs after this call has ended.
    return [slot, group](GroupAssignmentDlg* d) {
        d->slotNameCombo()->setEditText(slot);
        d->groupNameCombo()->setEditText(group);
        // A disabled OK button ignores clicks, so the dialog must be rejected instead; otherwise
        // the modal loop would not end and the test would hang.
        if (d->okButton()->isEnabled())
            d->okButton()->click();
        else
            d->reject();
    };
}

// Gives each test a fresh fake program and kernel, installed in the two globals that the operation
// works through, while the application object lives for the whole suite. The operation's result is
// read from the lines that the fake kernel processed.
class GroupAssignmentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("groupassignment_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // The remembered slot is static and outlives the dialogs, so a slot accepted in one test
        // would otherwise be proposed in the next.
        GroupAssignmentDlg::mruSlotName_.clear();
        program_ = std::make_unique<FakeProgram>();
        // Registered under the typeid name of the interface, not of FakeGroups, and cast to the
        // interface pointer to match. The object itself is a fixture member that outlives
        // program_.
        program_->registerInterface(QString::fromLatin1(typeid(kelvor::IGroupList).name()),
                                    static_cast<kelvor::IGroupList*>(&groups_), false);
        GuiProgram::global_->setProgram(program_.get());
        GuiKernelInput::global_->setKernel(&program_->kernel());
        // "Default" is deliberately not the first entry: a dialog that proposes it must have
        // looked for the name, not taken the first item.
        groups_.slots_ = QStringList{QStringLiteral("Kind"), QStringLiteral("Default"), QStringLiteral("Layer")};
        groups_.groups_ = QStringList{QStringLiteral("corner"), QStringLiteral("top")};
    }
    void TearDown() override
    {
        // The globals hold plain pointers into program_, so both are cleared before it is
        // destroyed.
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        program_.reset();
        // Objects handed to deleteLater outside a running event loop would linger into the next
        // test; this deletes them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The lines the engine got since the last call.
    QStringList pushed()
    {
        // Input is queued and handled by the event loop, so events are processed until the queue
        // is empty. The limit of 50 rounds turns a queue that never drains into a failed
        // comparison instead of a hang.
        for (int i = 0; i < 50 && GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        QStringList out;
        for (const kelvor::InputLine& l : program_->kernel().processed_)
            out << l.text_;
        // Cleared so that the next call returns only newer lines.
        program_->kernel().processed_.clear();
        return out;
    }
    // Runs the operation with the dialog scripted; whether the dialog came up.
    bool operate(GroupMOp& op, ModelObjectConnection* connection,
                 std::function<void(GroupAssignmentDlg*)> script)
    {
        // Must exist before operate(), which does not return while the dialog is open.
        DialogScript s(std::move(script));
        op.operate(nullptr, connection, nullptr);
        return s.ran_;
    }
    // The token at index of text as the engine's parser reads a text.
    QString engineText(const QString& text, int index)
    {
        // An index past the last token gives "<no token>", which matches none of the expected
        // names, so a line split differently fails the comparison rather than reading out of
        // range.
        std::unique_ptr<kelvor::IParse> parse(program_->kernel().createStackAndParse(text));
        if (!parse || index >= parse->getNumberOfTokens())
            return QStringLiteral("<no token>");
        std::unique_ptr<kelvor::IParse::IMark> mark(parse->createMark(index));
        return parse->toString(mark.get(), false);
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    FakeGroups groups_;
    std::unique_ptr<FakeProgram> program_;
};

// The dialog is built but not shown, so the button state follows from the edit texts alone. Blanks
// count as empty: a group of space, tab, space leaves OK disabled, while "  corner " enables it.
TEST_F(GroupAssignmentTest, OkNeedsANonBlankSlotAndGroup)
{
    const struct {
        const char* slot;
        const char* group;
        bool ok;
    } cases[] = {
        {"", "", false},       {"Kind", "", false},       {"", "corner", false},
        {"   ", "corner", false}, {"Kind", " \t ", false}, {"Kind", "corner", true},
        {" Kind ", "  corner ", true}, {"K", "c", true},
    };
    GroupConnection moc;
    for (const auto& c : cases) {
        GroupAssignmentDlg d(&moc, groups_.slots_, groups_.groups_);
        // Set even when the case is empty, because a new dialog starts with "Default" in the slot
        // combo.
        d.slotNameCombo()->setEditText(QString::fromUtf8(c.slot));
        d.groupNameCombo()->setEditText(QString::fromUtf8(c.group));
        EXPECT_EQ(d.okButton()->isEnabled(), c.ok) << "slot '" << c.slot << "' group '" << c.group << "'";
    }
}

TEST_F(GroupAssignmentTest, TheDialogsLayoutAndTheGroupComboStartEmpty)
{
    GroupConnection moc;
    GroupAssignmentDlg d(&moc, groups_.slots_, groups_.groups_);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Group Assignment"));
    const Qt::WindowFlags hints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    EXPECT_EQ(d.windowFlags() & hints, hints);
    // The hint combines the minimize and the maximize bit, so either one being set fails this.
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(d.groupNameCombo()->count(), 2);
    // A combo box selects its first item when items are added, so an empty text with two items
    // means the selection was cleared on purpose.
    EXPECT_EQ(d.groupNameCombo()->currentText(), QString());
    EXPECT_TRUE(d.groupNameCombo()->isEditable());
    // An editable combo box gets a completer by default that completes inline without regard to
    // case. With it, typing a new name could turn into a listed one, so both combos must have
    // none.
    EXPECT_EQ(d.groupNameCombo()->completer(), nullptr);
    EXPECT_EQ(d.slotNameCombo()->completer(), nullptr);
    EXPECT_FALSE(d.okButton()->isEnabled());
    EXPECT_EQ(d.groupNameCombo()->nextInFocusChain()->nextInFocusChain(), d.okButton())
        << "the group combo's line edit, then OK";
}

// The blocks share the static remembered slot and depend on their order: the first two run with
// nothing remembered, the third accepts "Layer", and the last two see that name.
TEST_F(GroupAssignmentTest, TheSlotProposedFirstIsDefaultThenTheLastAccepted)
{
    GroupConnection moc;
    const QStringList withDefault = groups_.slots_;
    const QStringList caseOnly{QStringLiteral("Kind"), QStringLiteral("default")};
    {
        GroupAssignmentDlg d(&moc, withDefault, {});
        EXPECT_EQ(d.slotNameCombo()->currentText(), QStringLiteral("Default"));
    }
    {
        GroupAssignmentDlg d(&moc, caseOnly, {});
        EXPECT_EQ(d.slotNameCombo()->currentText(), QString()) << "only the exact name";
        // Index -1 shows that no item is selected, so "Kind", the first item, is not used as a
        // substitute.
        EXPECT_EQ(d.slotNameCombo()->currentIndex(), -1);
    }
    {
        GroupAssignmentDlg d(&moc, withDefault, {});
        // The name is typed with blanks around it, so the next block can tell whether the trimmed
        // form was stored: "  Layer " would not match the listed "Layer".
        d.slotNameCombo()->setEditText(QStringLiteral("  Layer "));
        d.groupNameCombo()->setEditText(QStringLiteral("top"));
        // Called directly, without the OK button. The group list is empty here, so an accepted
        // group need not be a listed one.
        d.accept();
        EXPECT_EQ(d.slotName(), QStringLiteral("Layer"));
        EXPECT_EQ(d.groupName(), QStringLiteral("top"));
    }
    {
        GroupAssignmentDlg d(&moc, withDefault, {});
        EXPECT_EQ(d.slotNameCombo()->currentText(), QStringLiteral("Layer")) << "trimmed when remembered";
    }
    {
        // "Layer" is still remembered but missing from this list, and "default" differs in case
        // from the fallback name, so nothing is proposed.
        GroupAssignmentDlg d(&moc, caseOnly, {});
        EXPECT_EQ(d.slotNameCombo()->currentIndex(), -1) << "the remembered slot is not listed";
        EXPECT_EQ(d.slotNameCombo()->currentText(), QString());
    }
}

// Follows typed names through the dialog, the operation and the input queue to the engine's line,
// then parses that line back. An empty modifier still leaves its separating blank, hence the two
// blanks before "range". The third digit of the modifier arguments follows canUseInternal():
// "0100" without it, "0110" with it.
TEST_F(GroupAssignmentTest, OperatePushesOneCommandWithTheNamesAsTyped)
{
    const struct {
        const char* slot;
        const char* group;
        const char* modifier;
        bool internal;
        const char* command;
        const char* modifierArgs;
    } cases[] = {
        {"Kind", "corner", "", false, R"(zone group "corner" slot "Kind"  range selected)", "0100"},
        {"Kind", "corner", "internal", true, R"(zone group "corner" slot "Kind" internal range selected)", "0110"},
        {"  Kind ", " corner  ", "", false, R"(zone group "corner" slot "Kind"  range selected)", "0100"},
        // Placeholders typed into names stay as typed.
        {"%1", "a%3", "m", false, R"(zone group "a%3" slot "%1" m range selected)", "0100"},
        {"s%4", "%2%1", "", false, R"(zone group "%2%1" slot "s%4"  range selected)", "0100"},
        // Quotes and backslashes are escaped for the engine's parser.
        {R"(my "slot")", R"(say "hi")", "", false,
         R"(zone group "say \"hi\"" slot "my \"slot\""  range selected)", "0100"},
        {"Kind", R"(a\b)", "", false, R"(zone group "a\\b" slot "Kind"  range selected)", "0100"},
    };
    for (const auto& c : cases) {
        GroupMOp op(nullptr);
        GroupConnection moc;
        // The modifier and the internal flag are set separately, as the connection returns its
        // modifier whatever flags it is asked with.
        moc.modifier_ = QString::fromUtf8(c.modifier);
        moc.internal_ = c.internal;
        EXPECT_TRUE(operate(op, &moc, typeAndAccept(QString::fromUtf8(c.slot), QString::fromUtf8(c.group))));
        const QStringList lines = pushed();
        // Stops the test here when nothing was pushed, since first() on an empty list is not
        // allowed.
        ASSERT_EQ(lines.size(), 1) << c.command;
        EXPECT_EQ(lines.first(), QString::fromUtf8(c.command));
        EXPECT_EQ(moc.modifierArgs_, QString::fromUtf8(c.modifierArgs));
        // The engine reads the group (token 2) and the slot (token 4) back as typed, trimmed.
        EXPECT_EQ(engineText(lines.first(), 2), QString::fromUtf8(c.group).trimmed());
        // The tokens are zone, group, the group name, slot, the slot name, so a quoted name must
        // count as one token even with blanks and quotes inside. The escaping has to be undone as
        // well: a\\b in the line reads back as a\b.
        EXPECT_EQ(engineText(lines.first(), 4), QString::fromUtf8(c.slot).trimmed());
    }
}

// Calls the command builder directly, because the dialog does not enable OK for an empty slot.
// Without a slot the whole slot clause is left out, keyword included. The names hold %1, %2 and %3
// because chained QString::arg calls would replace such text after inserting it.
TEST_F(GroupAssignmentTest, TheCommandWithoutASlot)
{
    EXPECT_EQ(GroupMOp::groupCommand(QStringLiteral("zone"), QStringLiteral("a%3"), QString(), QString()),
              QStringLiteral("zone group \"a%3\"  range selected"));
    EXPECT_EQ(GroupMOp::groupCommand(QStringLiteral("zone"), QStringLiteral("%1"), QString(), QStringLiteral("m%2")),
              QStringLiteral("zone group \"%1\" m%2 range selected"));
}

TEST_F(GroupAssignmentTest, NothingIsPushedWhenThereIsNothingToAssign)
{
    GroupMOp op(nullptr);
    GroupConnection moc;
    // Without a connection or a keyword no dialog comes up.
    EXPECT_FALSE(operate(op, nullptr, typeAndAccept(QStringLiteral("Kind"), QStringLiteral("top"))));
    moc.keyword_.clear();
    EXPECT_FALSE(operate(op, &moc, typeAndAccept(QStringLiteral("Kind"), QStringLiteral("top"))));
    moc.keyword_ = QStringLiteral("zone");
    // Here the dialog does come up, so the operation gets past its early checks, and cancelling is
    // what keeps the queue empty.
    EXPECT_TRUE(operate(op, &moc, [](GroupAssignmentDlg* d) { d->reject(); }));
    // The blank group leaves OK disabled, so the script cancels; operate() still reports true
    // because the dialog was shown.
    EXPECT_TRUE(operate(op, &moc, typeAndAccept(QStringLiteral("Kind"), QStringLiteral("   "))));
    EXPECT_EQ(pushed(), QStringList());
    // A name that cannot stand in one command line is refused with a box.
    BoxAnswers boxes;
    // The line break sits between words, so the name is not blank and OK is enabled. The refusal
    // must therefore come from a separate check, and one box is expected for it.
    EXPECT_TRUE(operate(op, &moc, typeAndAccept(QStringLiteral("Kind"), QStringLiteral("two\nlines"))));
    EXPECT_EQ(pushed(), QStringList());
    EXPECT_EQ(boxes.texts_.size(), 1);
}

TEST_F(GroupAssignmentTest, TheCombosListTheEnginesNamesOrNoneWithoutTheEngine)
{
    GroupMOp op(nullptr);
    GroupConnection moc;
    QStringList slotItems;
    QStringList groupItems;
    // Copies the items of both combos, then cancels so that the modal loop ends. The lists are
    // cleared first, so each run leaves just its own items.
    const auto record = [&](GroupAssignmentDlg* d) {
        slotItems.clear();
        groupItems.clear();
        for (int i = 0; i < d->slotNameCombo()->count(); ++i)
            slotItems << d->slotNameCombo()->itemText(i);
        for (int i = 0; i < d->groupNameCombo()->count(); ++i)
            groupItems << d->groupNameCombo()->itemText(i);
        d->reject();
    };
    operate(op, &moc, record);
    EXPECT_EQ(slotItems, groups_.slots_);
    EXPECT_EQ(groupItems, groups_.groups_);
    // Without a program the group list cannot be reached. The dialog must still open: if it did
    // not, record would not run and the lists would keep the names of the first run, failing the
    // checks below.
    GuiProgram::global_->setProgram(nullptr);
    operate(op, &moc, record);
    EXPECT_EQ(slotItems, QStringList());
    EXPECT_EQ(groupItems, QStringList());
    // Names can still be typed.
    GuiProgram::global_->setProgram(program_.get());
}

TEST_F(GroupAssignmentTest, TheDoActionNeedsASelection)
{
    GroupMOp op(nullptr);
    const struct {
        bool ok;
        bool selection;
        bool enabled;
    } cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    // The do action is the operation's single listed action, so enabling it is all that
    // enableCommands() is checked for here.
    ASSERT_EQ(op.getActionList(), QList<QAction*>{op.getDoAction()});
    for (const auto& c : cases) {
        // The action is enabled only when both flags are true; a selection alone or an ok alone
        // leaves it disabled.
        op.enableCommands(c.ok, c.selection);
        EXPECT_EQ(op.getDoAction()->isEnabled(), c.enabled) << c.ok << c.selection;
    }
}

TEST_F(GroupAssignmentTest, TheOperationsNamesAndActions)
{
    GroupMOp op(nullptr);
    // The number is pinned because operations are looked up by it, as the page test below does.
    EXPECT_EQ(GroupMOp::opID(), 0x51A913ED);
    EXPECT_EQ(op.operationId(), GroupMOp::opID());
    EXPECT_EQ(op.getPluginName(), QStringLiteral("GroupMOp"));
    EXPECT_EQ(op.publicName(), QStringLiteral("Group Assignment"));
    EXPECT_EQ(op.comboChoiceLabel(), QStringLiteral(" Group: "));
    EXPECT_FLOAT_EQ(op.sortWeight(), 1.0f);
    ASSERT_NE(op.getModeAction(), nullptr);
    EXPECT_EQ(op.getModeAction()->text(), QStringLiteral("Group Assignment"));
    // The ampersand marks the mnemonic in the menu text, so the tool tip is a separate string
    // without it.
    EXPECT_EQ(op.getDoAction()->text(), QStringLiteral("&Assign a Group to the Selection..."));
    EXPECT_EQ(op.getDoAction()->toolTip(), QStringLiteral("Assign a group to the selection..."));
    EXPECT_FALSE(op.getDoAction()->icon().isNull());
}

// A registered operation serves as a pattern: each page makes its own copy, with its own action,
// so that a selection in one page does not enable the command in another. The operation is
// registered before the pages are built, and the copies are then found by their id.
TEST_F(GroupAssignmentTest, EachPageWorksWithItsOwnCopy)
{
    auto window = std::make_unique<TestMainWindow>();
    ModelRegistries registries;
    auto* brick = new TestBrickType;
    registries.types_.registerModelObjectType(brick);
    auto* registered = new GroupMOp(window.get());
    registered->addObjectType(brick);
    registries.operations_.registerModelOperation(registered);
    std::unique_ptr<KelvorModelPage> pages[2];
    GroupMOp* copies[2] = {};
    for (int i = 0; i < 2; ++i) {
        pages[i] = std::make_unique<KelvorModelPage>(nullptr);
        pages[i]->finishConstruction();
        for (ModelOperation* own : pages[i]->modeList())
            if (own->operationId() == GroupMOp::opID())
                copies[i] = qobject_cast<GroupMOp*>(own);
        ASSERT_NE(copies[i], nullptr);
        EXPECT_NE(copies[i], registered);
        // The object types added to the registered operation must carry over to the copy.
        EXPECT_TRUE(copies[i]->doesMOT(brick));
    }
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_NE(copies[0]->getDoAction(), copies[1]->getDoAction());
    // Both copies get ok, but only the first a selection; a shared action would end up with the
    // state of the last call.
    copies[0]->enableCommands(true, true);
    copies[1]->enableCommands(true, false);
    EXPECT_TRUE(copies[0]->getDoAction()->isEnabled());
    EXPECT_FALSE(copies[1]->getDoAction()->isEnabled());
    // The pages go first, and their deferred deletions are carried out while the registries and
    // the window still exist.
    pages[0].reset();
    pages[1].reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
