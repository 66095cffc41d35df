// The named-range dialogs, offscreen: the store dialog's OK enabling and its cleaned name.
#include "guilib/src/storerangedlg.h"

#include "viewframe/tests/widgetsuite.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

using kelvorxd::StoreRangeDlg;

namespace {

class RangeDialogsTest : public viewframetest::WidgetSuite {};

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
