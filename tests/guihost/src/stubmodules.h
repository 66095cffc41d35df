// Stand-ins of the project and plot modules for tests of pages: they record the commands
// handed to them (each as the text of its line) and answer the plot-naming question as told.
// TestGuiModule is a GUI module with a given name and project-file list that records the calls
// the main window makes on it.
#pragma once

#include "guilib/src/moduleservices.h"
#include "viewgrund/src/guimodule.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <utility>

namespace kelvorxd::test {

class ProjectModule : public QObject, public IProjectGuiCommands {
    Q_OBJECT
public:
    explicit ProjectModule(QObject* parent = nullptr);
    ~ProjectModule() override;

    static ProjectModule* global_;

    void guiCommand(const kelvor::IParse& parse) override;
    void skipNextTreeUpdate() override { skipTreeUpdate_ = true; }
    bool takeSkipTreeUpdate() override { return std::exchange(skipTreeUpdate_, false); }

    bool skipTreeUpdate_ = false;
    QStringList commands_;
};

class PlotModule : public QObject, public IPlotCommands {
    Q_OBJECT
public:
    explicit PlotModule(QObject* parent = nullptr);
    ~PlotModule() override;

    static PlotModule* global_;
    static PlotModule* instance() { return global_; }

    // Gives nextName_ unless cancel_ is set (the user cancelled the naming).
    bool createAndName(QString* name) override;
    void plotCommand(const kelvor::IParse& parse) override;
    void showPlot(const QString& name, int side) override { shown_ << name + QStringLiteral(" %1").arg(side); }

    QStringList getPlotNames() const override { return plotNames_; }
    QObject* plotSignals() override { return this; }
    void onHidePlot(kelvor::KelvorDockWidget* dock) override { hidden_ << dock; }
    // The page of hiddenPages_ under that name (taken out), else null.
    kelvor::IPage* prepareFromStream(const QString& name) override
    {
        return hiddenPages_.take(name);
    }

    QString nextName_ = QStringLiteral("Plot1");
    bool cancel_ = false;
    int namings_ = 0;
    QStringList commands_;
    QStringList plotNames_;
    QStringList shown_; // "<name> <side>" per showPlot
    QList<kelvor::KelvorDockWidget*> hidden_;
    QMap<QString, kelvor::IPage*> hiddenPages_;

Q_SIGNALS:
    void plotDestroyed(const QString& name);
};

// Appends "<name> initialize" and "<name> layout <preset>" to calls_ (shared between modules,
// so a test sees the order across them).
class TestGuiModule : public kelvor::GuiModule {
    Q_OBJECT
public:
    TestGuiModule(const QString& name, QStringList* calls, const kelvor::FileDataList& files = {});

    QString getPluginName() const override { return name_; }
    void initialize(QMainWindow* mainWindow) override;
    void setLayout(kelvor::PresetLayout layout) override;
    kelvor::FileDataList getProjectFileList() const override { return files_; }

    QMainWindow* mainWindow_ = nullptr;

private:
    QString name_;
    QStringList* calls_;
    kelvor::FileDataList files_;
};

} // namespace kelvorxd::test
