// The plot module's hidden plots: hiding (the newest pages stay alive, older ones go into a
// buffer), showing again, deleting, the existence test, the revival by name and the renumbering
// after a project was read.
#include "guilib/src/plotmodule.h"

#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/terminalmodule.h"

#include "base/src/baseexception.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "viewframe/src/attcolormap.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/kelvordockwidget.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

#include <optional>

namespace kelvorxd {

std::function<Qt::KeyboardModifiers()> PlotModule::modifiersReader_;

// --- The one writer and the one reader of a hidden page

std::unique_ptr<shared::StreamBuffer> PlotModule::serializePage(const PlotPage& page)
{
    auto buffer = std::make_unique<shared::StreamBuffer>();
    // The shared colour map is neither read nor written while a page is put aside.
    std::optional<GlobalColorMap::StopListening> quiet;
    if (GlobalColorMap::instance_)
        quiet.emplace();
    kelvor::Archive2 a(*buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                       kelvor::Archive2::Buffer);
    a.init();
    a.saveObj("PlotPage", page);
    a.cleanup();
    return buffer;
}

PlotPage* PlotModule::pageFromBuffer(shared::StreamBuffer& buffer)
{
    buffer.setPos(0);
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                       kelvor::Archive2::Buffer);
    a.init();
    a.restoreLabel();
    PlotPage* page = create(0, QString(), false, false);
    remapping_ = true;
    try {
        a.restoreObj(*page);
        a.cleanup();
        a.setState(kelvor::Archive2::State::Remap);
        a.setTarget(static_cast<shared::Stream*>(nullptr));
        a.init();
        page->remap(a);
        a.cleanup();
    } catch (...) {
        // A page whose restore failed is never kept.
        remapping_ = false;
        deletePageAndDock(page);
        throw;
    }
    remapping_ = false;
    return page;
}

void PlotModule::deletePageAndDock(PlotPage* page)
{
    QPointer<kelvor::KelvorDockWidget> dock = page->getKelvorDock();
    delete page;
    delete dock.data();
}

// --- Hiding

void PlotModule::onHidePlot(kelvor::KelvorDockWidget* dock)
{
    const Qt::KeyboardModifiers modifiers =
        modifiersReader_ ? modifiersReader_() : QGuiApplication::queryKeyboardModifiers();
    // Decided by the page, not by the dock's title: a plot is hidden whatever its name.
    auto* page = dock ? dynamic_cast<PlotPage*>(dock->getPage()) : nullptr;
    if (!isOpen(page))
        return;
    const QString name = page->getTabName();
    const QString key = name.toLower();

    if (onRestoreProject_) {
        // While a project or its layout is read, a hidden page goes straight into a buffer.
        std::unique_ptr<shared::StreamBuffer> buffer = serializePage(*page);
        const quint32 id = page->getID();
        hiddenPlotStreams_[key] = HiddenStream(name, std::move(buffer));
        if (id != 0)
            hiddenPlotIDs_.insert(id);
        deletePageAndDock(page);
        return;
    }

    hidePage(page);
    dock->hide();
    // Ctrl alone while closing deletes the plot.
    if (modifiers == Qt::ControlModifier)
        if (TerminalModule* terminal = TerminalModule::instance())
            Q_EMIT terminal->getMutablePlotsList().deleteRequested(name);
}

void PlotModule::hidePage(PlotPage* page)
{
    const QString key = page->getTabName().toLower();
    // The oldest live page, once its age reached the limit, is put into a buffer. It is
    // written before anything changes, so a page that cannot be written loses nothing.
    QString due;
    for (auto it = hiddenPlots_.cbegin(); it != hiddenPlots_.cend(); ++it)
        if (it.value().first >= hiddenLimit_)
            due = it.key();
    if (!due.isNull()) {
        PlotPage* old = hiddenPlots_.value(due).second;
        std::unique_ptr<shared::StreamBuffer> buffer = serializePage(*old);
        hiddenPlotStreams_[due] = HiddenStream(old->getTabName(), std::move(buffer));
        hiddenPlots_.remove(due);
        deletePageAndDock(old);
    }
    for (auto& entry : hiddenPlots_)
        ++entry.first;
    hiddenPlots_.insert(key, {1, page});
    if (page->getID() != 0)
        hiddenPlotIDs_.insert(page->getID());
    if (ids_.value(page->getID()) == page)
        ids_.remove(page->getID());
    if (names_.value(key) == page)
        names_.remove(key);
}

// --- Showing again, deleting, existence

kelvor::IPage* PlotModule::prepareFromStream(const QString& name)
{
    const QString key = name.toLower();
    PlotPage* page = nullptr;
    if (const auto live = hiddenPlots_.find(key); live != hiddenPlots_.end()) {
        const auto [age, found] = live.value();
        hiddenPlots_.erase(live);
        for (auto& entry : hiddenPlots_)
            if (entry.first > age)
                --entry.first;
        page = found;
        ids_.insert(page->getID(), page);
        names_.insert(page->getTabName().toLower(), page);
    } else {
        const auto stream = hiddenPlotStreams_.find(key);
        if (stream == hiddenPlotStreams_.end())
            return nullptr;
        if (!stream->second.second)
            throw Exception("Internal error for hidden plots.");
        // The buffer goes only once the page is rebuilt from it.
        page = pageFromBuffer(*stream->second.second);
        hiddenPlotStreams_.erase(stream);
    }
    hiddenPlotIDs_.erase(page->getID());
    return page;
}

void PlotModule::onShowPlot(const QString& name, int side)
{
    KelvorMainWindow* main = KelvorMainWindow::global_;
    auto* revived = static_cast<PlotPage*>(prepareFromStream(name));
    if (!revived) {
        PlotPage* open = names_.value(name.toLower());
        if (!open)
            throw Exception("Plot is neither open nor hidden");
        if (main && open->getKelvorDock())
            main->addDockWidget(open->getKelvorDock(), nullptr, side);
        return;
    }
    if (main && revived->getKelvorDock()) {
        main->addDockWidget(revived->getKelvorDock(), nullptr, side);
        markPlotOpened(revived->getTabName());
    }
}

PlotPage* PlotModule::getByName(const QString& name)
{
    if (PlotPage* page = names_.value(name.toLower()))
        return page;
    if (!doesHiddenPlotExist(name, 0))
        return nullptr;
    onShowPlot(name, 0);
    PlotPage* page = names_.value(name.toLower());
    if (!page)
        throw Exception("Hidden plot addition in getByName is incorrect.");
    return page;
}

void PlotModule::deleteHiddenPlot(const QString& name)
{
    const QString key = name.toLower();
    if (const auto live = hiddenPlots_.find(key); live != hiddenPlots_.end()) {
        PlotPage* page = live.value().second;
        hiddenPlots_.erase(live);
        deletePageAndDock(page);
    }
    hiddenPlotStreams_.erase(key);
}

bool PlotModule::doesHiddenPlotExist(const QString& name, const quint32& id) const
{
    if (remapping_)
        return false;
    const QString key = name.toLower();
    return hiddenPlotStreams_.count(key) != 0 || hiddenPlotIDs_.count(id) != 0 ||
           hiddenPlots_.contains(key);
}

int PlotModule::hiddenAge(const QString& name) const
{
    return hiddenPlots_.value(name.toLower(), {0, nullptr}).first;
}

bool PlotModule::hasHiddenBuffer(const QString& name) const
{
    return hiddenPlotStreams_.count(name.toLower()) != 0;
}

// --- Renumbering after a project was read

void PlotModule::cleanUpIDs()
{
    for (auto it = ids_.cbegin(); it != ids_.cend(); ++it)
        updateMaxID(it.key());
    if (hiddenPlotIDs_.size() == hiddenPlotStreams_.size()) {
        for (quint32 id : hiddenPlotIDs_)
            updateMaxID(id);
        return;
    }
    hiddenPlotIDs_.clear();
    for (const auto& [age, page] : std::as_const(hiddenPlots_)) {
        Q_UNUSED(age)
        if (page->getID() != 0) {
            hiddenPlotIDs_.insert(page->getID());
            updateMaxID(page->getID());
        }
    }
    for (const auto& [key, stream] : hiddenPlotStreams_) {
        Q_UNUSED(key)
        if (!stream.second)
            continue;
        PlotPage* page = pageFromBuffer(*stream.second);
        const quint32 id = page->getID();
        deletePageAndDock(page);
        if (id != 0) {
            hiddenPlotIDs_.insert(id);
            updateMaxID(id);
        }
    }
}

} // namespace kelvorxd
