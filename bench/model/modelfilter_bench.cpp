// The Model pane's range dialogs (offscreen): the chooser's loadData over an engine registry of
// 200 range elements (run at every chooser opening and once per Range control set), and the
// range dialog's showProperties for a rectangle, shown for real (the time to the dialog shown).
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelfilterdialog.h"
#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/selectionlistwidget.h"
#include "guilib/tests/modelfilterfixture.h"
#include "guilib/tests/modelpanefixture.h"
#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/irangeelementregistry.h"
#include "kernel/src/rangeelements.h"
#include "plugshape/include/rangeelementregistry.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/guirangeelement.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <typeinfo>

namespace {

using namespace kelvorxd;

constexpr int elementCount = 200;

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<KelvorApplication>(argc, argv);
        // Even numbers are geometric and odd ones property-based, 100 each. The endings 9 and 7
        // that switch the two flags are odd, so only property-based elements get them, 20 for each
        // flag.
        for (int i = 0; i < elementCount; ++i) {
            const bool visual = i % 2 == 0;
            chooser.add(new test::ChooserElement(QStringLiteral("Element %1").arg(i, 3, 10, QLatin1Char('0')),
                                                 visual ? IRangeElement::GeometricCategory
                                                        : IRangeElement::PropertyBasedCategory,
                                                 i % 10 == 9, i % 10 != 7));
        }
        engine = std::make_unique<RangeElementRegistry>();
        registration::addRangeElements(*engine, nullptr);
        gui.addStandard();
        // The name and the cast must refer to the same interface. The program is given the chooser
        // registry with the 200 test elements, not the engine one filled above.
        program.registerInterface(QString::fromLatin1(typeid(IRangeElementRegistry).name()),
                                  static_cast<IRangeElementRegistry*>(&chooser), true);
        GuiProgram::global_->setProgram(&program);
        auto* type = new test::TestBrickType;
        types.registerModelObjectType(type);
        auto* op = new test::TestModeOperation(1, QStringLiteral("Select"), 1.0f);
        op->addObjectType(type);
        operations.registerModelOperation(op);
        // The page comes last, when the program is set and the type and operation registries are
        // filled.
        page = std::make_unique<KelvorModelPage>(nullptr);
        page->finishConstruction();
    }
    // The page goes first, while all it was built over still exists. The global program pointer is
    // cleared because the program is a member that dies after this body. The application is reset
    // here since, being declared before the registries, it would otherwise outlive them.
    ~World()
    {
        page.reset();
        GuiProgram::global_->setProgram(nullptr);
        app.reset();
    }
    // Declared ahead of the application, which uses argc and argv as long as it lives.
    int argc = 1;
    char name[18] = "modelfilter_bench";
    char* argv[2] = {name, nullptr};
    shared::test::SettingsRedirect settings;
    std::unique_ptr<KelvorApplication> app;
    RangeElementRegistry chooser;
    std::unique_ptr<RangeElementRegistry> engine;
    GuiRangeElementRegistry gui;
    test::FakeProgram program;
    ModelObjectTypeRegistry types;
    ModelOperationRegistry operations;
    std::unique_ptr<KelvorModelPage> page;
};

World& world()
{
    static World w;
    return w;
}

// One chooser is reused, so its construction is not timed; the rows are counted once, after the
// last load.
void BM_ChooserLoadData(benchmark::State& state)
{
    world();
    ModelFilterDialog chooser(nullptr, 250);
    for (auto _ : state)
        ModelFilterDialog::loadData(chooser.visualListWidget(), chooser.propertyBasedListWidget());
    state.counters["rows"] =
        double(chooser.visualListWidget()->count() + chooser.propertyBasedListWidget()->count());
}
BENCHMARK(BM_ChooserLoadData)->Unit(benchmark::kMicrosecond);

// The dialog belongs to the page's side, so it is only hidden at the end, not deleted.
void BM_ShowPropertiesRectangle(benchmark::State& state)
{
    World& w = world();
    ModelFilterPropertiesDlg* dialog = w.page->rangeDialog();
    for (auto _ : state) {
        dialog->showProperties(QStringLiteral("Rectangle"), 0, false, true, true, QString(), true, nullptr);
        // No event loop runs here, so events posted to the dialog are delivered by hand; their
        // cost then falls into the iteration that caused them instead of piling up. Events posted
        // to other objects, its child widgets included, are not sent by this call.
        QCoreApplication::sendPostedEvents(dialog);
    }
    dialog->hide();
}
BENCHMARK(BM_ShowPropertiesRectangle)->Unit(benchmark::kMicrosecond);

} // namespace
