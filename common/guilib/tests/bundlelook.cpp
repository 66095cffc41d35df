// The pack report of a project bundle over the test main window, packed from a small project
// of data files and a save file (its commands from the fake engine), grabbed to a PNG under a
// real display (xvfb-run -a tests/bundle_look3d shot.png): a look, not a test.
#include "guilib/src/projectmodule.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/stubmodules.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "guiengine/src/guiprogram.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "viewgrund/src/bundlereportdialog.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>

using namespace kelvorxd;

namespace {
// Makes the parent folders first, since QFile::open does not create them. An existing file is
// overwritten from its start.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
} // namespace

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    KelvorApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bundle.png");
    QTemporaryDir dir;
    // Resolves links in the temporary folder's path, so that the paths built from proj all share
    // one canonical prefix.
    const QString proj = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/slope");
    writeFile(proj + "/master.dat", "; master\nmodel new\nprogram call 'geometry.dat'\n");
    writeFile(proj + "/geometry.dat", QByteArray(12000, ';'));
    writeFile(proj + "/stage1.sav", QByteArray(2500000, 's'));
    test::FakeProgram program;
    // The save file on disk is only filler bytes, so its commands are supplied here without
    // touching the stream. They call master.dat, which in turn calls geometry.dat, and that ties
    // the three files together.
    program.kernel().onReadSaveFileInfo_ = [](shared::Stream&, kelvor::IInputRecord::FileDataSet*,
                                              StringList* lines) {
        lines->push_back("model new");
        lines->push_back("program call 'master.dat'");
        return true;
    };
    GuiProgram::global_->setProgram(&program);
    auto* window = new test::TestMainWindow;
    window->resize(900, 600);
    kelvor::FileDataList list;
    for (const auto& [name, type] :
         {std::pair{"master.dat", "DataFile"}, std::pair{"geometry.dat", "DataFile"},
          std::pair{"stage1.sav", "Save"}}) {
        // Each entry is keyed by the same full path that it carries as its name.
        kelvor::FileData d;
        d.name_ = proj + '/' + name;
        d.type_ = type;
        d.state_ = kelvor::FileData::Closed;
        list.insert(d.name_, d);
    }
    QStringList calls;
    auto* files = new test::TestGuiModule(QStringLiteral("Files"), &calls, list);
    window->registerModule(files);
    auto* module = new ProjectModule;
    module->initialize(window);
    window->saveProject(proj + "/slope.prj", false);
    window->setProjectPath(proj + "/slope.prj");
    window->show();
    // The runner is a static member, so it must be set before onBundlePack() is called. It
    // captures the output path by value and shows the dialog without a modal loop of its own.
    ProjectModule::reportRunner_ = [out](kelvor::BundleReportDialog* dialog) {
        dialog->show();
        QElapsedTimer t;
        t.start();
        // Keeps handling events for 900 ms, in passes of up to 20 ms, so that the dialog and the
        // window behind it get painted.
        while (t.elapsed() < 900)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Grabs the screen and not the dialog, so the main window shows behind it. The cut of 900
        // by 600 matches the size given to the window.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).copy(0, 0, 900, 600).save(out, "PNG");
        return false;
    };
    module->onBundlePack();
    // The module was initialized with the window, so it is deleted while the window still exists.
    delete module;
    delete window;
    GuiProgram::global_->setProgram(nullptr);
    return 0;
}
