// Live validation in the editor against the real engine's grammar: with the error margin shown,
// a line whose command word the grammar does not know gets the error marker, a good line none.
#include "zazevavir/tests/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/scintaxhighlighter.h"
#include "guilib/src/sckelvorwidget_2.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using enginetest::Destroy;

// Checks live validation by placing a single editing widget in a minimal page, attaching the
// highlighter and reading the line markers back after styling. The engine is initialized and set
// as the GUI's program before any text is styled. The page leaves its widget public so that the
// test can send it editor messages directly.
class ValidationPage final : public kelvorxd::EditorPage {
public:
    ValidationPage() : EditorPage(QStringLiteral("check.dat"))
    {
        auto* layout = new QVBoxLayout(this);
        widget_ = new SckelvorWidget_2(this);
        layout->addWidget(widget_);
    }
    QString getTypeName() const override { return QStringLiteral("Edit"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    SckelvorWidget_2* widget_;
};

TEST(EditorValidation, UnknownCommandWordIsMarked)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    shared::test::SettingsRedirect settings;
    static int argc = 1;
    static char name[] = "engine_editorvalidation_test";
    static char* argv[] = {name, nullptr};
    kelvorxd::KelvorApplication app(argc, argv);
    app.setPeriodicInterval(0);

    // Declared before the engine, which is handed their addresses, so they are destroyed after it.
    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();
    kelvorxd::GuiProgram::global_->setProgram(engine.get());

    {
        // Declared before the page, so the info passed to the highlighter outlives the page and
        // its widget.
        kelvorxd::EditorModule module;
        ValidationPage page;
        SckelvorWidget_2* w = page.widget_;
        new ScintaxHighlighter(module.info_, w);
        w->setUpStyles();
        // Gravity gets one component per dimension, which keeps the last line valid in both
        // builds.
        w->setText(KELVOR_DIM == 3
                       ? QStringLiteral("model new\nfrobnicate 1 2\nmodel gravity 0 0 -10\n")
                       : QStringLiteral("model new\nfrobnicate 1 2\nmodel gravity 0 -10\n"));
        w->showErrorMargin(true);
        // An end of -1 means the end of the text. The call styles at once, so the markers can be
        // read without running the event loop.
        w->scendMessage(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        const auto marked = [&](int line) {
            // The reply is a bit mask with one bit per marker number. Marker 2 is tested with 4: a
            // line holding only markers 0 and 1 answers 3, and 3 & 4 is 0.
            return (w->scendMessage(QsciScintillaBase::SCI_MARKERGET, ulong(line)) & (1 << 2)) != 0;
        };
        EXPECT_FALSE(marked(0));
        EXPECT_TRUE(marked(1));
        EXPECT_FALSE(marked(2));
    }
    // Done after the page is gone and while the engine still exists, so the global never holds a
    // dangling pointer.
    kelvorxd::GuiProgram::global_->setProgram(nullptr);
}

} // namespace
