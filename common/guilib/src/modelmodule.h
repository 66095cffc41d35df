// ModelModule: the GUI module of the Model pane ("Model"). It follows the engine's model
// restores and resets (the current page refreshes 20 ms later) and playback, adds the Model
// pane tab to the options dialog, and closes the pane's tile when the project is reset. It
// reaches the page only through ModelPage::current_. KelvorModelModule ("KelvorModel") is the
// module the main window makes.
#pragma once

#include "shared/src/signal.h"
#include "viewshape/src/displaymodule.h"

namespace kelvor {
class OptionsDialog;
}

namespace kelvorxd {

class ModelModule : public DisplayModule, public shared::Connector {
    Q_OBJECT
public:
    explicit ModelModule(QObject* parent = nullptr);
    ~ModelModule() override;

    static ModelModule* instance() { return global_; }
    static constexpr unsigned version_ = 0;

    QString getPluginName() const override { return QStringLiteral("Model"); }
    int getMinorVersion() const override { return 0; }
    void initialize(QMainWindow* mainWindow) override { Q_UNUSED(mainWindow) }
    // Clears the modified flag and closes the widget of the page's tile.
    void resetProject(bool interactive) override;
    void setLayout(kelvor::PresetLayout layout) override { Q_UNUSED(layout) }
    void save(kelvor::Archive2& archive, bool interactive) const override;
    bool restore(kelvor::Archive2& archive, quint64 label, bool interactive) override;
    // The current page's view, null without a page.
    Display* lastActiveDisplay() const override;

    // The delay of the page's refresh after a model restore or reset.
    static constexpr int refreshDelay_ = 20;

public Q_SLOTS:
    void optionsDialog(kelvor::OptionsDialog* dialog);
    void playbackActiveChanged(bool active);
    void onModelChanged();

private:
    static ModelModule* global_;
};

class KelvorModelModule : public ModelModule {
    Q_OBJECT
public:
    using ModelModule::ModelModule;
    QString getPluginName() const override { return QStringLiteral("KelvorModel"); }
    void initialize(QMainWindow* mainWindow) override { Q_UNUSED(mainWindow) }
};

} // namespace kelvorxd
