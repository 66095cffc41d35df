// Running a data file from its editor page against the real engine (offscreen): the engine's
// error for a line of the file selects that line in the page.
#include "zazevavir/tests/fakeprogram.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"
#include "viewgrund/src/currentdirectory.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using enginetest::Destroy;

// Connects a real engine to the GUI's global input, output and program objects, runs a small data
// file from an editor page and pumps events until the input queue is empty. The page's selection
// is then compared with the bounds of the bad line. The page lives in an inner block, so it is
// gone before the globals are cleared and the engine is destroyed.
TEST(EditorRun, AnErrorInTheRunFileSelectsItsLine)
{
    // Qt chooses its platform while the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    shared::test::SettingsRedirect settings;
    static int argc = 1;
    static char name[] = "engine_editorrun_test";
    static char* argv[] = {name, nullptr};
    kelvorxd::KelvorApplication app(argc, argv);
    app.setPeriodicInterval(0);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(kelvor::setCurrentDirectory(dir.path()));

    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    // initialize returns true on failure, hence the inverted assertion.
    ASSERT_FALSE(
        engine->initialize(kelvorxd::GuiKernelInput::global_, kelvorxd::GuiKernelOutput::global_));
    kelvorxd::GuiKernelInput::global_->setKernel(engine->getIKernel());
    kelvorxd::GuiProgram::global_->setProgram(engine.get());
    {
        QFile file(dir.filePath(QStringLiteral("run.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("model new\n; a comment\nfrobnicate 1 2\nmodel new\n");
        file.close();
        kelvorxd::EditorModule module;
        kelvorxd::EditorPage* page = module.prepare(file.fileName());
        ASSERT_TRUE(page);
        // Starts from an empty selection, so the one checked below has to come from the run.
        page->textEdit()->setSelection(0, 0);
        page->execute();
        // The limit of 100 passes makes a queue that never drains fail the test instead of hanging
        // it.
        for (int i = 0; i < 100 && kelvorxd::GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Lines count from 0 and the comment line counts too: 10 + 12 characters precede this one,
        // so the expected selection is 22 to 36, without the line break.
        const long start = page->textEdit()->linePosition(2);
        EXPECT_EQ(page->textEdit()->getSelection(),
                  qMakePair(start, start + long(QByteArray("frobnicate 1 2").size())));
    }
    kelvorxd::GuiKernelInput::global_->setKernel(nullptr);
    kelvorxd::GuiProgram::global_->setProgram(nullptr);
    kelvor::setCurrentDirectory(previous);
}

} // namespace
