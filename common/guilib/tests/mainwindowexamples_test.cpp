// The main window's Help > Examples action, offscreen: it opens the examples browser over the
// main window without blocking, and a browser whose index is missing is not left behind.
#include "guilib/src/examplewidget.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"

#include "base/src/baseexception.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using kelvorxd::ExampleWidget;

// The tests trigger the Examples entry of a real main window and search the window's children for
// the ExampleWidget it opens. SetUp() writes an index with one entry to a temporary folder and
// points ExampleWidget there before the entry can be used.
class Window : public kelvorxd::FullMainWindow {
public:
    void build() { initialize(); }
};

class MainWindowExamples : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("mainwindowexamples_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        ASSERT_TRUE(app_.isValid());
        QDir(app_.path()).mkpath("doc");
        QFile index(app_.filePath("doc/out_examples.txt"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("project|p.html|/ex/Slope (BROM3D)|p.prj\n");
        index.close();
        ExampleWidget::setApplicationFolder(app_.path());
        window_.build();
        for (QAction* a : window_.getHelpMenu()->actions())
            if (a->text() == QLatin1String("&Examples..."))
                action_ = a;
        // The entry is found by its text, so a changed label stops the test here, before a null
        // pointer is used.
        ASSERT_NE(action_, nullptr);
    }
    // The folder is set for the whole class, so it is cleared before the temporary one disappears.
    void TearDown() override { ExampleWidget::setApplicationFolder(QString()); }

    static inline guitest::SuiteApplication<kelvorxd::KelvorApplication> suite_;
    QTemporaryDir app_;
    Window window_;
    QAction* action_ = nullptr;
};

TEST_F(MainWindowExamples, OpensTheBrowserModeless)
{
    window_.resize(900, 600);
    action_->trigger();
    const auto browsers = window_.findChildren<ExampleWidget*>();
    ASSERT_EQ(browsers.size(), 1);
    EXPECT_TRUE(browsers[0]->isVisible());
    EXPECT_FALSE(browsers[0]->isModal());
    // Half of the main window's 600 pixels.
    EXPECT_EQ(browsers[0]->height(), 300);
    browsers[0]->cancelButton()->click();
}

TEST_F(MainWindowExamples, AMissingIndexLeavesNoBrowser)
{
    // The window is already built, so the index must be looked for at the trigger.
    QFile::remove(app_.filePath("doc/out_examples.txt"));
    std::string error;
    try {
        action_->trigger();
    } catch (const Exception& e) {
        error = e.what();
    }
    // rfind() from position 0 can match only at the start.
    EXPECT_EQ(error.rfind("The examples files do not exist at ", 0), 0u) << error;
    EXPECT_TRUE(window_.findChildren<ExampleWidget*>().isEmpty());
}

} // namespace
