#include "guilib/src/plotmodule.h"

#include "base/src/baseexception.h"
#include "shared/src/stream.h"

namespace kelvorxd {

PlotModule* PlotModule::global_ = nullptr;
std::function<int(RenamePlotDialog&)> PlotModule::nameDialogRunner_;

PlotModule::PlotModule(QObject* parent) : DisplayModule(parent)
{
    global_ = this;
    IPlotCommands::global_ = this;
}

PlotModule::~PlotModule()
{
    if (IPlotCommands::global_ == this)
        IPlotCommands::global_ = nullptr;
    if (global_ == this)
        global_ = nullptr;
}

void PlotModule::checkPlotName(const QString& name)
{
    if (name.contains(QLatin1Char('"')))
        throw Exception("The plot name %1 cannot hold a double quote.", name);
}

void PlotModule::initialize(QMainWindow* mainWindow) { Q_UNUSED(mainWindow) }
void PlotModule::resetProject(bool interactive) { Q_UNUSED(interactive) }
void PlotModule::setLayout(kelvor::PresetLayout layout) { Q_UNUSED(layout) }
Display* PlotModule::lastActiveDisplay() const { return nullptr; }
QString PlotModule::getInteractiveMessage() const { return {}; }

PlotPage* PlotModule::create(quint32, const QString&, bool, bool) { return nullptr; }
PlotPage* PlotModule::createAndPushToMainWindow(quint32, const QString&, bool, bool)
{
    return nullptr;
}
PlotPage* PlotModule::createAndName() { return nullptr; }
PlotPage* PlotModule::getByID(quint32 id) const { return ids_.value(id); }
PlotPage* PlotModule::getByIndex(int) const { return nullptr; }
PlotPage* PlotModule::getByName(const QString& name) { return names_.value(name.toLower()); }
bool PlotModule::exists(const QString&) const { return false; }
PlotPage* PlotModule::lastActive() { throw Exception("No lastActive in PlotModule"); }
PlotPage* PlotModule::currentCommandTarget() { return nullptr; }
PlotPage* PlotModule::get(const kelvor::IParse&, bool) { return nullptr; }
PlotPage* PlotModule::getOrCurrent(const kelvor::IParse&, bool) { return nullptr; }
QStringList PlotModule::getPlotNamesOfProject() { return {}; }
quint32 PlotModule::makeUniqueID(const PlotPage*) { return ++maxID_; }
QString PlotModule::makeUniqueName(const PlotPage*) const
{
    return QStringLiteral("Plot%1").arg(maxID_ + 1, 2, 10, QLatin1Char('0'));
}
void PlotModule::updateMaxID(quint32 id) { maxID_ = std::max(maxID_, id); }
bool PlotModule::doesHiddenPlotExist(const QString&, const quint32&) const { return false; }
kelvor::IPage* PlotModule::prepareFromStream(const QString&) { return nullptr; }
void PlotModule::deleteHiddenPlot(const QString&) {}
void PlotModule::destroyPage(const QString&) {}
void PlotModule::destroyPage(PlotPage*) {}
void PlotModule::destroyAll() {}
bool PlotModule::createAndName(QString*) { return false; }
void PlotModule::plotCommand(const kelvor::IParse&) {}
void PlotModule::onHidePlot(kelvor::KelvorDockWidget*) {}
void PlotModule::open(const QString&, bool) {}
void PlotModule::open(const QStringList&, bool) {}
void PlotModule::onShowPlot(const QString&, int) {}
void PlotModule::setInternalModified(bool modified) { internalModified_ = modified; }
void PlotModule::onModifyChanged() {}
void PlotModule::addPlotToProject(const QString&) {}
void PlotModule::removePlotFromProject(const QString&) {}
void PlotModule::markPlotOpened(const QString&) {}
void PlotModule::markPlotClosed(const QString&) {}
void PlotModule::onCycleCompleted(uint64_t) {}
void PlotModule::onTabifiedDockWidgetActivated(QDockWidget*) {}
void PlotModule::optionsDialog(kelvor::OptionsDialog*) {}
void PlotModule::markModified() {}
bool PlotModule::anyModified() const { return internalModified_; }
QString PlotModule::freeName(QString name) const { return name; }
bool PlotModule::nameTaken(const QString&) const { return false; }
void PlotModule::hidePage(PlotPage*) {}

} // namespace kelvorxd
