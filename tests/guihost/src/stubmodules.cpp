// The module stand-ins.
#include "guihost/src/stubmodules.h"

#include "kernel/interface/iparse.h"

namespace kelvorxd::test {

namespace {
// Takes the first input line only. An empty list gives a null string, so the command still adds an
// entry to commands_.
QString lineOf(const kelvor::IParse& parse)
{
    const QList<kelvor::InputLine>& lines = parse.getOriginalInput();
    return lines.isEmpty() ? QString() : lines.first().text_;
}
} // namespace

ProjectModule* ProjectModule::global_ = nullptr;
PlotModule* PlotModule::global_ = nullptr;

ProjectModule::ProjectModule(QObject* parent) : QObject(parent)
{
    // The newest instance takes over both the class's own pointer and the interface's.
    global_ = this;
    IProjectGuiCommands::global_ = this;
}

ProjectModule::~ProjectModule()
{
    // Each pointer is cleared only while it still names this object, so destroying an older
    // instance leaves a newer one registered.
    if (global_ == this)
        global_ = nullptr;
    if (IProjectGuiCommands::global_ == this)
        IProjectGuiCommands::global_ = nullptr;
}

void ProjectModule::guiCommand(const kelvor::IParse& parse)
{
    commands_ << lineOf(parse);
}

PlotModule::PlotModule(QObject* parent) : QObject(parent)
{
    global_ = this;
    IPlotCommands::global_ = this;
}

PlotModule::~PlotModule()
{
    if (global_ == this)
        global_ = nullptr;
    if (IPlotCommands::global_ == this)
        IPlotCommands::global_ = nullptr;
}

bool PlotModule::createAndName(QString* name)
{
    // Counted before the cancel check, so a cancelled request counts too. On cancel the caller's
    // string stays untouched.
    ++namings_;
    if (cancel_)
        return false;
    if (name)
        *name = nextName_;
    return true;
}

void PlotModule::plotCommand(const kelvor::IParse& parse)
{
    commands_ << lineOf(parse);
}

TestGuiModule::TestGuiModule(const QString& name, QStringList* calls,
                             const kelvor::FileDataList& files)
    : name_(name), calls_(calls), files_(files)
{
}

void TestGuiModule::initialize(QMainWindow* mainWindow)
{
    // Kept even when calls_ is null; only the log entry is skipped then.
    mainWindow_ = mainWindow;
    if (calls_)
        *calls_ << name_ + QStringLiteral(" initialize");
}

void TestGuiModule::setLayout(kelvor::PresetLayout layout)
{
    if (calls_)
        *calls_ << name_ + QStringLiteral(" layout %1").arg(int(layout));
}

} // namespace kelvorxd::test
