// The plot dialogs over a plot page with items, each grabbed to a PNG: "Build Plot" with the
// program's plot-item types, "Build Range" on a ranged item with the engine's range elements,
// and the named-range load and store dialogs over a project and a model list
// (xvfb-run -a tests/plotdialogs_look3d PREFIX writes PREFIX-build-plot.png, -build-range.png,
// -load-range.png and -store-range.png). A look, not a test.
#include "guilib/src/addfilterdlg.h"
#include "guilib/src/addplotitemdlg.h"
#include "guilib/src/loadrangedlg.h"
#include "guilib/src/plotitemhist.h"
#include "guilib/src/plotitemlabel.h"
#include "guilib/src/plotitemscalebox.h"
#include "guilib/src/plotitemtable.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/storerangedlg.h"
#include "guilib/tests/rangeditem.h"

#include "drawitem/src/plotitemregistry.h"
#include "guihost/src/fakeprogram.h"
#include "guihost/src/plotwindow.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "kernel/interface/irangeelementregistry.h"
#include "kernel/src/rangeelements.h"
#include "kernel/src/rangelistproject.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/guirangeelement.h"
#include "viewshape/src/display.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QLineEdit>

#include <typeinfo>

using namespace kelvorxd;

namespace {

// Shows the dialog without running it modally, so no user is needed, saves its picture and closes
// it. Returns false when the PNG could not be written.
bool grab(QDialog& dialog, const QString& file, const QSize& size)
{
    dialog.resize(size);
    dialog.show();
    // The resize and show only queue events; they are handled here so that layout and painting are
    // up to date before the grab.
    QCoreApplication::processEvents();
    const bool saved = dialog.grab().toImage().save(file, "PNG");
    dialog.reject();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    Display::prepareApplication();
    KelvorApplication app(argc, argv);
    // Without an argument the pictures go to the current directory, under names that begin with
    // "plotdialogs".
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("plotdialogs");

    // These lists and registries are locals that the program below is handed by address. They are
    // declared before it and so outlive it.
    RangeListNamed named;
    RangeListProject project;
    RangeElementRegistry engine;
    registration::addRangeElements(engine, nullptr);
    GuiRangeElementRegistry gui;
    gui.addStandard();
    for (const char* name : {"Upper block", "Excavation"})
        project.push_back(new Range(QString::fromLatin1(name)));
    named.push_back(new Range(QStringLiteral("Tunnel face")));
    test::FakeProgram program;
    program.registerInterface(QString::fromLatin1(typeid(IRangeElementRegistry).name()),
                              static_cast<IRangeElementRegistry*>(&engine), false);
    // Both lists are registered as the same interface type, so only the name tells them apart: the
    // project's list has a name of its own, the named list goes under the interface's type name.
    program.registerInterface(QStringLiteral("RangeListProject"), static_cast<IRangeList*>(&project), false);
    program.registerInterface(QString::fromLatin1(typeid(IRangeList).name()), static_cast<IRangeList*>(&named), false);
    GuiProgram::global_->setProgram(&program);
    PlotItemRegistry* items = PlotItemRegistry::instance();
    // One object of each type goes into the registry, with no parent.
    items->add(new PlotItemHist(nullptr));
    items->add(new PlotItemTable(nullptr));
    items->add(new PlotItemScaleBox(nullptr));
    items->add(new PlotItemLabel(nullptr));

    // Each later line calls grab first and then combines it with this flag. The other way round,
    // one failed picture would keep the remaining dialogs from being shown.
    bool saved = true;
    {
        // The window, its page and the item live in this block, so they are destroyed while the
        // program is still set. Each dialog has a block of its own too and is gone before the next
        // one opens.
        test::PlotWindow world;
        PlotPage* page = world.module->create(0, QStringLiteral("Plot01"), false, true);
        page->setActive(true);
        test::RangedItem item(nullptr, 0);
        {
            AddPlotItemDlg dialog(nullptr, QStringLiteral("Build Plot"));
            saved = grab(dialog, prefix + QStringLiteral("-build-plot.png"), QSize(760, 520)) && saved;
        }
        {
            AddFilterDlg dialog(nullptr, &item, false, false);
            saved = grab(dialog, prefix + QStringLiteral("-build-range.png"), QSize(720, 520)) && saved;
        }
        {
            LoadRangeDlg dialog(nullptr);
            saved = grab(dialog, prefix + QStringLiteral("-load-range.png"), QSize(460, 260)) && saved;
        }
        {
            StoreRangeDlg dialog(nullptr);
            // Fills the first line edit found with a name that the project's list already holds;
            // if the dialog has none, it is grabbed as it is.
            if (auto* edit = dialog.findChild<QLineEdit*>())
                edit->setText(QStringLiteral("Excavation"));
            saved = grab(dialog, prefix + QStringLiteral("-store-range.png"), QSize(320, 90)) && saved;
        }
    }
    // The global pointer is cleared before the local program it points to is destroyed at the end
    // of main.
    GuiProgram::global_->setProgram(nullptr);
    // The exit code is 0 only if all four pictures were saved.
    return saved ? 0 : 1;
}
