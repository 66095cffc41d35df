// The tiled viewer's layout record with 16 tiles (offscreen):
// - BM_SaveLayout16: the viewer saved as object "Viewer" into a Text archive in memory.
// - BM_RestoreLayout16: the viewer reset, the record read, the shape rebuilt with named
//   placeholders and every one of them filled by the delegate's 16 panes.
#include "guilib/src/tiledviewer.h"
#include "guilib/src/tiledviewerdelegate.h"

#include "shared/src/archive.h"
#include "shared/src/stream.h"

#include <QtCore/QMap>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

namespace {

using kelvor::Archive2;
using kelvor::Label;
using kelvorxd::TiledViewer;
using kelvorxd::WidgetMetaData;

// Panes "Plot P0".."Plot P15" whose widgets are named "Plot_P0".. as their tiles.
class Delegate : public kelvorxd::TiledViewerDelegate {
public:
    Delegate()
    {
        // The widgets get no parent here. The map key has a space ("Plot P3") and the object name
        // an underscore ("Plot_P3"), so the two strings are not interchangeable in a lookup.
        for (int i = 0; i < 16; ++i) {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("Plot_P%1").arg(i));
            panes_.insert(QStringLiteral("Plot P%1").arg(i), w);
        }
    }
    void widgetsMenuItems(std::vector<const WidgetMetaData*>& items, const QWidget*) override
    {
        // The label drops the five characters of "Plot ", so "Plot P3" shows as "P3", while the
        // variant carries the full key. That key is what getWidgetFromMenuItem later looks up, so
        // it must stay unshortened.
        for (auto it = panes_.cbegin(); it != panes_.cend(); ++it)
            items.push_back(new WidgetMetaData(it.key().mid(5).toStdString(),
                                               kelvor::guibase::IIcon(), QVariant(it.key())));
    }
    QWidget* getWidgetFromMenuItem(const WidgetMetaData& item) override
    {
        return getWidgetFromMenuItem(item.magic().toString());
    }
    QWidget* getWidgetFromMenuItem(const QString& magic) override
    {
        return panes_.value(magic, nullptr);
    }
    QString widgetToMagicString(const QWidget* w) const override
    {
        // A reverse lookup that walks the map by value; a widget that is not a pane gives a null
        // string. The cast is needed only because the map holds non-const pointers.
        return panes_.key(const_cast<QWidget*>(w));
    }
    QMap<QString, QWidget*> panes_;
};

struct World {
    World()
    {
        // Must come before the QApplication, which picks its platform plugin while being
        // constructed; the application in turn must exist before the delegate creates its widgets.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        delegate = new Delegate;
        viewer = new TiledViewer(*delegate, 0, nullptr);
        viewer->resize(1600, 1200);
        viewer->init();
        viewer->show();
    }
    // Sixteen tiles: each pane split off the previous one, turning between right and below.
    void build()
    {
        viewer->reset();
        viewer->replaceWidgetInFocusTile(*delegate->panes_.value(QStringLiteral("Plot P0")));
        // Odd panes go right and even ones below: P1 right, P2 below, P3 right.
        for (int i = 1; i < 16; ++i)
            viewer->addWidgetToFocusTile(*delegate->panes_.value(QStringLiteral("Plot P%1").arg(i)),
                                         i % 2 ? TiledViewer::right : TiledViewer::bottom);
        QCoreApplication::processEvents();
    }
    std::string save() const
    {
        shared::StreamBuffer buffer;
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
        a.init();
        a.saveObj("Viewer", *viewer);
        a.cleanup();
        return buffer.data();
    }
    void restore(const std::string& bytes)
    {
        viewer->reset();
        shared::StreamBuffer buffer(bytes);
        Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
        a.init();
        // save() wrote the object under the label "Viewer", so the label is read off before the
        // object itself.
        a.restoreLabel();
        a.restoreObj(*viewer);
        a.cleanup();
        viewer->rebuildLayout();
        viewer->repopulate();
    }
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are members
    // rather than constructor locals. argv points into name, so a World must not be copied or
    // moved.
    int argc = 1;
    char name[16] = "workspace_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    Delegate* delegate = nullptr;
    TiledViewer* viewer = nullptr;
};

World& world()
{
    // Built on first use and never deleted, so both benchmarks share one application and viewer,
    // and no widget is destroyed during static destruction.
    static World* w = new World;
    return *w;
}

void BM_SaveLayout16(benchmark::State& state)
{
    World& w = world();
    // Laid out once, outside the timed loop; save() leaves the layout for the next round.
    w.build();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.save());
    state.counters["tiles"] = w.viewer->countTiles();
}
BENCHMARK(BM_SaveLayout16)->Unit(benchmark::kMillisecond);

void BM_RestoreLayout16(benchmark::State& state)
{
    World& w = world();
    w.build();
    const std::string bytes = w.save();
    for (auto _ : state) {
        w.restore(bytes);
        // No event loop runs between rounds, so objects passed to deleteLater would pile up; they
        // are deleted here, and that cost is part of the measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["tiles"] = w.viewer->countTiles();
    state.counters["filled"] = double(w.viewer->allWidgetsInViewer().size());
}
BENCHMARK(BM_RestoreLayout16)->Unit(benchmark::kMillisecond);

} // namespace
