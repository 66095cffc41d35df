// The Model pane's range dialogs over a Model page, each grabbed to a PNG: the "Use a Range"
// chooser with the engine's range elements, and the range dialog editing a Position element
// (xvfb-run -a tests/modelfilter_look3d PREFIX writes PREFIX-chooser.png and PREFIX-range.png).
// A look, not a test.
#include "guilib/src/modelfilterdialog.h"
#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelpage.h"
#include "guilib/tests/modelpanefixture.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "kernel/interface/irangeelementregistry.h"
#include "kernel/src/rangeelements.h"
#include "plugshape/include/rangeelementregistry.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/guirangeelement.h"
#include "viewshape/src/display.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <memory>
#include <typeinfo>

using namespace kelvorxd;

// Builds the dialogs' surroundings by hand, an engine registry, a fake program and a page with one
// typed operation, then shows each dialog and saves a picture of it. Settings are redirected and
// the display is prepared before the application object exists. The exit code is 0 only if both
// pictures were written.
int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    Display::prepareApplication();
    KelvorApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("modelfilter");

    RangeElementRegistry engine;
    registration::addRangeElements(engine, nullptr);
    GuiRangeElementRegistry gui;
    gui.addStandard();
    test::FakeProgram program;
    program.registerInterface(QString::fromLatin1(typeid(IRangeElementRegistry).name()),
                              static_cast<IRangeElementRegistry*>(&engine), false);
    GuiProgram::global_->setProgram(&program);

    bool saved = false;
    {
        // This scope ends before the program is unset, so the window, registries and page are gone
        // by then.
        test::TestMainWindow window;
        test::ModelRegistries registries;
        auto* type = new test::TestBrickType;
        registries.types_.registerModelObjectType(type);
        auto* op = new test::TestModeOperation(1, QStringLiteral("Select"), 1.0f);
        op->addObjectType(type);
        registries.operations_.registerModelOperation(op);
        auto page = std::make_unique<KelvorModelPage>(nullptr);
        page->finishConstruction();
        {
            ModelFilterDialog chooser(nullptr, 320);
            chooser.show();
            // Layout and painting happen in the event loop; without this round the grab could
            // catch an unfinished dialog.
            QCoreApplication::processEvents();
            saved = chooser.grab().toImage().save(prefix + QStringLiteral("-chooser.png"), "PNG");
        }
        ModelFilterPropertiesDlg* dialog = page->rangeDialog();
        dialog->showProperties(QStringLiteral("Position"), type->getTType(), false, true, true, QString(), true,
                               nullptr);
        // Resized only after showProperties, which may apply a remembered size of its own.
        dialog->resize(520, 420);
        QCoreApplication::processEvents();
        // The save stands on the left of the &&, so the range picture is written even when the
        // chooser's failed, and an earlier failure is still kept in the result.
        saved = dialog->grab().toImage().save(prefix + QStringLiteral("-range.png"), "PNG") && saved;
        dialog->hide();
        // The page goes while the window and the registries are still alive.
        page.reset();
    }
    GuiProgram::global_->setProgram(nullptr);
    return saved ? 0 : 1;
}
