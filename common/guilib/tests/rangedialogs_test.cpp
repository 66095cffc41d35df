// The named-range dialogs, offscreen over the engine's project and model range lists: one
// selection across the load dialog's two lists, OK enabling, a double click accepting; the
// store dialog's OK enabling and its cleaned name.
#include "guilib/src/loadrangedlg.h"
#include "guilib/src/selectionlistwidget.h"
#include "guilib/src/storerangedlg.h"

#include "guihost/src/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "kernel/src/rangelistproject.h"
#include "plugshape/include/rangelist.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

using namespace kelvorxd;

namespace {

class RangeDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("rangedialogs_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        project_.push_back(new Range(QStringLiteral("plotA")));
        project_.push_back(new Range(QStringLiteral("plotB")));
        named_.push_back(new Range(QStringLiteral("modelC")));
        program_.registerInterface(QStringLiteral("RangeListProject"), static_cast<IRangeList*>(&project_), true);
        program_.registerInterface(QString::fromLatin1(typeid(IRangeList).name()), static_cast<IRangeList*>(&named_),
                                   true);
        GuiProgram::global_->setProgram(&program_);
    }
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    RangeListNamed named_;
    RangeListProject project_;
    kelvorxd::test::FakeProgram program_;
};

class OpenLoadDlg : public LoadRangeDlg {
public:
    OpenLoadDlg() : LoadRangeDlg(nullptr) {}
    using LoadRangeDlg::okButton_;
};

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
        EXPECT_EQ(dlg.result(), 0);
    }
}

TEST_F(RangeDialogsTest, LoadDoubleClickAcceptsAndMissingListsStayEmpty)
{
    {
        OpenLoadDlg dlg;
        dlg.show();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick})
            send(dlg.modelRangesList_, type, 0);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    GuiProgram::global_->setProgram(nullptr);
    OpenLoadDlg dlg;
    EXPECT_EQ(dlg.plotRangeList_->count() + dlg.modelRangesList_->count(), 0);
    EXPECT_FALSE(dlg.okButton_->isEnabled());
}
