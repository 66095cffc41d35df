// What pages need of the project and plot modules. Those modules are built in libraries above
// this one, so each implements its interface here and sets the global pointer while it
// exists; a page reaches them only through these pointers (null: the module is not there).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QObject;

namespace kelvor {
class IPage;
class IParse;
class KelvorDockWidget;
} // namespace kelvor

namespace kelvorxd {

class IProjectGuiCommands {
public:
    // Runs a project GUI command ("workspace create data-file", ...); the parse stays the
    // caller's.
    virtual void guiCommand(const kelvor::IParse& parse) = 0;
    // The project tree skips its next periodic refresh.
    virtual void skipNextTreeUpdate() = 0;
    // Whether the next refresh is to be skipped; the flag is cleared by the asking.
    virtual bool takeSkipTreeUpdate() { return false; }

    static IProjectGuiCommands* global_;

protected:
    ~IProjectGuiCommands() = default;
};

class IPlotCommands {
public:
    // Asks the user for a new plot's name and creates the plot; false when the user cancels.
    // *name is the new plot's name (empty when the plot has none).
    virtual bool createAndName(QString* name) = 0;
    // Shows the named plot in the workspace (side: the tile position, 0 the focus tile).
    virtual void showPlot(const QString& name, int side)
    {
        Q_UNUSED(name)
        Q_UNUSED(side)
    }
    // Runs a plot command given without its first keyword; the parse stays the caller's.
    virtual void plotCommand(const kelvor::IParse& parse) = 0;
    // The names of the project's plots, in the order of the project's plot list.
    virtual QStringList getPlotNames() const { return {}; }
    // The module as a Qt object, for its signal plotDestroyed(QString) (null: no signals).
    virtual QObject* plotSignals() { return nullptr; }
    // A plot tile left the workspace: the module keeps the plot among its hidden plots.
    virtual void onHidePlot(kelvor::KelvorDockWidget* dock) { (void)dock; }
    // Brings a plot back from the hidden plots (or the restored project): its page, or null
    // when there is no such plot.
    virtual kelvor::IPage* prepareFromStream(const QString& name)
    {
        (void)name;
        return nullptr;
    }

    static IPlotCommands* global_;

protected:
    ~IPlotCommands() = default;
};

// A plot's page as the workspace names it: "Plot " and the plot's name. A page without
// properties has no name.
class IPlotPage {
public:
    virtual bool hasProperties() const = 0;
    virtual QString getName() const = 0;

protected:
    ~IPlotPage() = default;
};

// The 3D display of a page as the page's status toggles use it: the perspective flag of its
// view and its selection style. The display classes implement it.
class IPageDisplay {
public:
    // False while the display has no view; the perspective calls then do nothing.
    virtual bool hasView() const = 0;
    virtual bool getPerspective() const = 0;
    virtual void setPerspective(bool on) = 0;
    virtual void setSurfaceSelection(bool surface) = 0;
    virtual void selectionStyleChanged(bool surface) = 0;

protected:
    ~IPageDisplay() = default;
};

} // namespace kelvorxd
