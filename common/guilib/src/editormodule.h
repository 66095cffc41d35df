// EditorModule: the GUI module "Editor", the one owner of the editors' shared highlight
// settings. So far only the settings; pages, actions and the project record come with the
// editor module itself.
#pragma once

#include "viewgrund/src/guimodule.h"

class HighlightInfo;

namespace kelvorxd {

class EditorModule : public kelvor::GuiModule {
    Q_OBJECT
public:
    // Creates the shared settings and loads them from the settings file.
    explicit EditorModule(QObject* parent = nullptr);
    // Stores the shared settings.
    ~EditorModule() override;

    QString getPluginName() const override { return QStringLiteral("Editor"); }
    static EditorModule* instance() { return global_; }

    static EditorModule* global_;
    HighlightInfo* info_ = nullptr;
};

} // namespace kelvorxd
