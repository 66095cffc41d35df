// The named-range dialogs, offscreen over the engine's project and model range lists: one
// selection across the load dialog's two lists, OK enabling, a double click accepting; the
// store dialog's OK enabling and its cleaned name; the plot item tree loading a named range into
// an item's range and storing it (the replace question, the recursion refusal, a second load
// request ignored).
#include "guilib/src/loadrangedlg.h"
#include "guilib/src/selectionlistwidget.h"
#include "guilib/src/storerangedlg.h"
#include "guilib/src/plotitemwidget.h"
#include "guilib/tests/rangeditem.h"

#include "guihost/src/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "kernel/src/rangeelements.h"
#include "kernel/src/rangelistproject.h"
#include "module/src/parse.h"
#include "plugshape/include/rangeelementregistry.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "plugshape/include/rangelist.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtGui/QMouseEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace kelvorxd;

namespace {

class RangeDialogsTest : public ::testing::Test {
protected:
    // A process can hold one application object at a time, so the tests share it.
    // NamedRangeTreeTest inherits these functions, so suite_ is started and stopped once for each
    // of the two suites.
    static void SetUpTestSuite() { suite_.start("rangedialogs_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        project_.push_back(new Range(QStringLiteral("plotA")));
        project_.push_back(new Range(QStringLiteral("plotB")));
        named_.push_back(new Range(QStringLiteral("modelC")));
        // Both lists are handed over as IRangeList, so they need different keys: the project's
        // list is registered under a plain name, the model's under the type's own name.
        // plotRangeList_ shows the first, modelRangesList_ the second.
        program_.registerInterface(QStringLiteral("RangeListProject"), static_cast<IRangeList*>(&project_), true);
        program_.registerInterface(QString::fromLatin1(typeid(IRangeList).name()), static_cast<IRangeList*>(&named_),
                                   true);
        GuiProgram::global_->setProgram(&program_);
    }
    // The fixture owns program_, so the global pointer is cleared before the members are
    // destroyed.
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    RangeListNamed named_;
    RangeListProject project_;
    // Declared after the lists it refers to, so that it is destroyed before them.
    kelvorxd::test::FakeProgram program_;
};

class OpenLoadDlg : public LoadRangeDlg {
public:
    OpenLoadDlg() : LoadRangeDlg(nullptr) {}
    using LoadRangeDlg::okButton_;
};

// Item views take mouse events at their viewport, in its coordinates, hence the target and the
// position. A release reports no button as held, though the left one is still its cause. The row
// must be laid out, so the tests show the dialog first.
void send(QListWidget* list, QEvent::Type type, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(list->viewport(), &event);
}

void click(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    send(list, QEvent::MouseButtonPress, row, modifiers);
    send(list, QEvent::MouseButtonRelease, row, modifiers);
}

QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text();
    return out;
}

QStringList selected(const QListWidget* list)
{
    QStringList out;
    for (const QListWidgetItem* item : list->selectedItems())
        out << item->text();
    return out;
}

class OpenStoreDlg : public StoreRangeDlg {
public:
    OpenStoreDlg() : StoreRangeDlg(nullptr) {}
    using StoreRangeDlg::editField_;
    using StoreRangeDlg::okButton_;
};

} // namespace

// OK goes by what was typed, the name by what is left after cleaning. Cleaning strips outer
// blanks, quotes and the control character but keeps inner blanks: a quoted east side with blanks
// around it gives east side, a"b gives ab, and the character 7 inside west vanishes.
TEST_F(RangeDialogsTest, StoreNameIsCleaned)
{
    const struct {
        QString typed;
        bool ok;
        QString name;
    } cases[] = {
        {"", false, ""},
        {"   ", false, ""},
        {"\t ", false, ""},
        {"east", true, "east"},
        {"  \"east side\"  ", true, "east side"},
        {"\"\"", true, ""}, // empty only after cleaning: the caller stores nothing
        {"a\"b", true, "ab"},
        {QString("we") + QChar(7) + "st", true, "west"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        OpenStoreDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), "Save Project Range");
        EXPECT_FALSE(dlg.okButton_->isEnabled());
        dlg.editField_->setText(c.typed);
        EXPECT_EQ(dlg.okButton_->isEnabled(), c.ok);
        EXPECT_EQ(dlg.resultName(), c.name);
    }
}

// Ctrl and Shift normally extend a selection, so they are tried as well: a click in one list must
// clear the other in each case.
TEST_F(RangeDialogsTest, LoadOneSelectionAcrossBothLists)
{
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"plain", Qt::NoModifier}, {"ctrl", Qt::ControlModifier}, {"shift", Qt::ShiftModifier}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLoadDlg dlg;
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Load as Current Range");
        EXPECT_EQ(texts(dlg.plotRangeList_), QStringList({"plotA", "plotB"}));
        EXPECT_EQ(texts(dlg.modelRangesList_), QStringList({"modelC"}));
        EXPECT_FALSE(dlg.okButton_->isEnabled());
        click(dlg.plotRangeList_, 1, c.modifiers);
        EXPECT_EQ(selected(dlg.plotRangeList_), QStringList({"plotB"}));
        EXPECT_TRUE(dlg.okButton_->isEnabled());
        click(dlg.modelRangesList_, 0, c.modifiers);
        EXPECT_EQ(selected(dlg.modelRangesList_), QStringList({"modelC"}));
        EXPECT_TRUE(selected(dlg.plotRangeList_).isEmpty());
        click(dlg.plotRangeList_, 0, c.modifiers);
        EXPECT_TRUE(selected(dlg.modelRangesList_).isEmpty());
        // 0 is the result of a dialog not yet accepted: single clicks only select.
        EXPECT_EQ(dlg.result(), 0);
    }
}

TEST_F(RangeDialogsTest, LoadDoubleClickAcceptsAndMissingListsStayEmpty)
{
    {
        OpenLoadDlg dlg;
        dlg.show();
        // The order of a real double click: press and release come first and select the row, then
        // the second press arrives as MouseButtonDblClick.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick})
            send(dlg.modelRangesList_, type, 0);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    GuiProgram::global_->setProgram(nullptr);
    OpenLoadDlg dlg;
    EXPECT_EQ(dlg.plotRangeList_->count() + dlg.modelRangesList_->count(), 0);
    EXPECT_FALSE(dlg.okButton_->isEnabled());
}

namespace {

using kelvorxd::test::RangedItem;

// Runs each step on the modal window of the moment, in turn, and counts the windows seen.
class ModalSteps {
public:
    // A modal dialog blocks its caller in an event loop of its own, in which this timer keeps
    // firing. The object must therefore exist before the call that opens the window. last_ keeps a
    // window that stays open for several ticks from being handled or counted twice.
    explicit ModalSteps(std::vector<std::function<void(QWidget*)>> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_)
                return;
            last_ = modal;
            ++seen_;
            // One window more than scripted is closed, so the test fails instead of hanging.
            if (next_ < steps_.size())
                steps_[next_++](modal);
            else if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        timer_.start();
    }
    size_t seen_ = 0;

private:
    std::vector<std::function<void(QWidget*)>> steps_;
    size_t next_ = 0;
    // Compared only, never dereferenced, so it may point to a window that is gone.
    QWidget* last_ = nullptr;
    QTimer timer_;
};

class NamedRangeTreeTest : public RangeDialogsTest {
protected:
    // The registry is filled here, ahead of SetUp(), which parses phrases into range elements.
    NamedRangeTreeTest() { registration::addRangeElements(registry_, nullptr); }
    void SetUp() override
    {
        RangeDialogsTest::SetUp();
        setPhrase(*project_.findRangeWithName(QStringLiteral("plotB")), "volume 1 2");
        setPhrase(*named_.findRangeWithName(QStringLiteral("modelC")), "volume 5 6");
        item_ = std::make_unique<RangedItem>(nullptr, 0);
        ASSERT_NE(item_->getRange(), nullptr);
        tree_ = std::make_unique<PlotItemWidget>(nullptr, nullptr);
        tree_->addPlotItem(item_.get(), true, false);
        // storeRange() and loadRange() take no argument and work on the selected item, so one must
        // be selected.
        tree_->topLevelItem(0)->setSelected(true);
    }
    void TearDown() override
    {
        // The tree was given the item as a plain pointer, so it goes first; the base then detaches
        // the program.
        tree_.reset();
        item_.reset();
        RangeDialogsTest::TearDown();
    }
    // Parses phrase like a line typed at the command line. The old elements are cleared first, so
    // that the result depends on phrase alone.
    static void setPhrase(Range& range, const char* phrase)
    {
        Parse p(kelvor::InputLine(QString::fromLatin1(phrase), QStringLiteral("Command Line"), 1, false, false));
        range.clearElements();
        RangeList::parse(&range, p, nullptr, true);
    }
    Range& itemRange() { return *item_->getRange()->getIRange(); }
    // Types name into the store dialog and accepts it.
    static std::function<void(QWidget*)> typeName(const char* name)
    {
        return [name](QWidget* w) {
            auto* dialog = qobject_cast<StoreRangeDlg*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>()->setText(QString::fromUtf8(name));
            dialog->accept();
        };
    }
    static std::function<void(QWidget*)> pressButton(const char* text, QString* boxText = nullptr)
    {
        // The text is copied before the click, because the click closes the box. boxText is
        // written while the script runs, so the string must outlive the script.
        return [text, boxText](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            if (boxText)
                *boxText = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QString::fromLatin1(text))
                    b->click();
        };
    }

    RangeElementRegistry registry_;
    GuiRangeElementRegistry gui_;
    std::unique_ptr<RangedItem> item_;
    std::unique_ptr<PlotItemWidget> tree_;
};

TEST_F(NamedRangeTreeTest, StoringAddsACopyUnderTheTypedNameOrReplacesOnRequest)
{
    setPhrase(itemRange(), "volume 3 4");
    item_->getRange()->setName(QStringLiteral("own"));
    // The cases build on each other in one list. The first name is cleaned to new one, which is
    // free, so it is added without a question. Cancel leaves plotA without switches, Replace gives
    // it volume 3 4 at its old place, and PLOTB meets plotB, whose name and switches stay as they
    // were after Cancel.
    const struct {
        const char* typed;
        const char* answer; // the replace question's button; none when it must not come
        QStringList names;
        const char* plotASwitches;
    } cases[] = {
        {"  \"new\" one ", "", {"plotA", "plotB", "new one"}, ""},
        {"plotA", "Cancel", {"plotA", "plotB", "new one"}, ""},
        {"plotA", "Replace", {"plotA", "plotB", "new one"}, "volume 3 4"},
        // The list would replace plotB: the question comes whatever the letters' case.
        {"PLOTB", "Cancel", {"plotA", "plotB", "new one"}, "volume 3 4"},
    };
    for (const auto& c : cases) {
        std::vector<std::function<void(QWidget*)>> steps{typeName(c.typed)};
        QString question;
        // An empty answer scripts the name dialog alone; a question that came all the same would
        // be a second window and fail the count.
        if (*c.answer)
            steps.push_back(pressButton(c.answer, &question));
        ModalSteps script(steps);
        tree_->storeRange();
        EXPECT_EQ(script.seen_, steps.size()) << c.typed;
        if (*c.answer) {
            // The question quotes the text as typed, PLOTB and not the stored plotB.
            EXPECT_EQ(question, QStringLiteral("A filter named \"%1\" already exists.\nReplace it?")
                                    .arg(QString::fromLatin1(c.typed)));
        }
        EXPECT_EQ(project_.getAllNames(true), c.names) << c.typed;
        EXPECT_EQ(project_.findRangeWithName(QStringLiteral("plotA"))->getCommandSwitches().join(' '),
                  QString::fromLatin1(c.plotASwitches))
            << c.typed;
        // The stored copy takes the typed name; the item's own range must not be renamed by that.
        EXPECT_EQ(item_->getRange()->getName(), QStringLiteral("own")) << "the range keeps its name";
    }
    EXPECT_EQ(project_.findRangeWithName(QStringLiteral("new one"))->getCommandSwitches().join(' '),
              QStringLiteral("volume 3 4"));
    EXPECT_EQ(project_.findRangeWithName(QStringLiteral("plotB"))->getCommandSwitches().join(' '),
              QStringLiteral("volume 1 2"));
}

// The item's range refers to plotB, so storing it under plotB would make plotB contain itself.
// Three windows follow: the name, the replace question and the warning. The refusal comes even
// after Replace, and plotB keeps volume 1 2.
TEST_F(NamedRangeTreeTest, ARangeThatNamesItselfIsNotStored)
{
    setPhrase(itemRange(), "project-range plotB");
    ASSERT_EQ(itemRange().getNumberOfElements(), 1u);
    QString warning;
    ModalSteps script({typeName("plotB"), pressButton("Replace"), pressButton("OK", &warning)});
    tree_->storeRange();
    EXPECT_EQ(script.seen_, 3u);
    EXPECT_EQ(warning, QStringLiteral("This would create a recursively named range!\nRemove the named range "
                                      "element causing recursion,\nor rename the range."));
    EXPECT_EQ(project_.findRangeWithName(QStringLiteral("plotB"))->getCommandSwitches().join(' '),
              QStringLiteral("volume 1 2"));
}

TEST_F(NamedRangeTreeTest, LoadingCopiesTheChosenRangeWithItsName)
{
    // The item keeps its range from case to case, so the cancelled third load is checked against
    // modelC from the second.
    const struct {
        bool project;
        int row;
        bool accept;
        const char* name;
        const char* switches;
    } cases[] = {
        {true, 1, true, "plotB", "volume 1 2"},
        {false, 0, true, "modelC", "volume 5 6"},
        {true, 0, false, "modelC", "volume 5 6"}, // cancelled: unchanged
    };
    for (const auto& c : cases) {
        bool nested = false;
        ModalSteps script({[&](QWidget* w) {
            auto* dialog = qobject_cast<LoadRangeDlg*>(w);
            ASSERT_NE(dialog, nullptr);
            QListWidget* list = c.project ? dialog->plotRangeList_ : dialog->modelRangesList_;
            list->item(c.row)->setSelected(true);
            // A second request while the dialog is open is ignored: a second dialog would be
            // closed here (this script's timer does not fire inside its own step).
            auto second = std::make_shared<int>(0);
            // Shared ownership, because the timer's lambda may run after this step has returned
            // and its locals are gone.
            auto fired = std::make_shared<bool>(false);
            QPointer<QWidget> first(dialog);
            // Set up before the second loadRange(): if that opened a dialog, the call would block,
            // and only an event from the dialog's own loop could count and close it.
            QTimer::singleShot(20, [second, fired, first] {
                *fired = true;
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d != first) {
                    ++*second;
                    d->reject();
                }
            });
            tree_->loadRange();
            // Gives the 20 ms timer up to 40 times 5 ms to fire, so that the count is not read
            // before the check has run.
            for (int i = 0; i < 40 && !*fired; ++i)
                QTest::qWait(5);
            EXPECT_EQ(*second, 0);
            // Shows that the step ran to its end: a failed ASSERT_NE leaves only the lambda, and
            // the test itself would go on.
            nested = true;
            c.accept ? dialog->accept() : dialog->reject();
        }});
        if (tree_->topLevelItemCount() > 0)
            tree_->topLevelItem(0)->setSelected(true);
        tree_->loadRange();
        EXPECT_TRUE(nested);
        EXPECT_EQ(script.seen_, 1u);
        EXPECT_EQ(item_->getRange()->getName(), QString::fromLatin1(c.name));
        EXPECT_EQ(itemRange().getCommandSwitches().join(' '), QString::fromLatin1(c.switches));
    }
}

} // namespace

