// The editor module.
#include "guilib/src/editormodule.h"

#include "guilib/src/highlightinfo.h"

namespace kelvorxd {

EditorModule* EditorModule::global_ = nullptr;

EditorModule::EditorModule(QObject* parent) : GuiModule(parent)
{
    global_ = this;
    info_ = new HighlightInfo(this);
    info_->load();
}

EditorModule::~EditorModule()
{
    info_->store();
    if (global_ == this)
        global_ = nullptr;
}

} // namespace kelvorxd
