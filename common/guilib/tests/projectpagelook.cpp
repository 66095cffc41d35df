// The project pane docked in the test main window's project area, over the fake engine's
// reports, with the "Show" list, the filter, the tree and the status row, grabbed to a PNG under
// a real display (xvfb-run -a tests/projectpage_look3d shot.png): a look, not a test.
#include "guilib/src/projectpage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/projecttreewidget.h"
#include "guiengine/src/guiprogram.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "viewgrund/src/filelistmodel.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>

using namespace kelvorxd;

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    KelvorApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("project.png");
    test::FakeProgram program;
    program.kernel().modelState_[QStringLiteral("ball count")] = QStringList{"1200", "Balls"};
    program.kernel().modelState_[QStringLiteral("ball radius|#|mean")] = QStringList{"0.05"};
    program.kernel().modelState_[QStringLiteral("zone count")] = QStringList{"8000"};
    program.kernel().modelState_[QStringLiteral("zone gridpoints")] = QStringList{"9261"};
    program.kernel().programState_[QStringLiteral("echo")] = QStringList{"on", "Echo"};
    program.kernel().programState_[QStringLiteral("threads")] = QStringList{"automatic"};
    GuiProgram::global_->setProgram(&program);
    auto* window = new test::TestMainWindow;
    window->resize(900, 600);
    auto* page = new ProjectPage(nullptr);
    window->addPage(page);
    kelvor::FileListModel_DataFiles data(QStringLiteral("Data Files"), nullptr, 1);
    kelvor::FileListModel_SavedStates states(QStringLiteral("Saved States"), nullptr, 1);
    page->registerModel(&data, QStringLiteral("data files"));
    page->registerModel(&states, QStringLiteral("save files"));
    data.addFile(QStringLiteral("/home/user/slope/master.dat"));
    data.addFile(QStringLiteral("/home/user/slope/geometry.dat"));
    states.addFile(QStringLiteral("/home/user/slope/stage1.sav"));
    page->model()->watch()[QStringLiteral("ball count")] = QStringList();
    page->onMyPeriodicUpdate();
    page->ntv()->expandAll();
    page->setActive(true); // the page's file tools in its dock's title bar
    window->show();
    QTimer::singleShot(900, [&] {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).copy(0, 0, 900, 600).save(out, "PNG");
        QCoreApplication::quit();
    });
    const int status = app.exec();
    delete window;
    GuiProgram::global_->setProgram(nullptr);
    return status;
}
