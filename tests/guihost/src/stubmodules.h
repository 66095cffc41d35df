// Stand-ins of the project and plot modules for tests of pages: they record the commands
// handed to them (each as the text of its line) and answer the plot-naming question as told.
#pragma once

#include "guilib/src/moduleservices.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace kelvorxd::test {

class ProjectModule : public QObject, public IProjectGuiCommands {
    Q_OBJECT
public:
    explicit ProjectModule(QObject* parent = nullptr);
    ~ProjectModule() override;

    static ProjectModule* global_;

    void guiCommand(const kelvor::IParse& parse) override;
    void skipNextTreeUpdate() override { skipTreeUpdate_ = true; }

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

    QString nextName_ = QStringLiteral("Plot1");
    bool cancel_ = false;
    int namings_ = 0;
    QStringList commands_;
};

} // namespace kelvorxd::test
