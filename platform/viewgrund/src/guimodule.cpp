/*
 * Passes a module's modified mark on to the main window and keeps the registry of modules by name.
 * The registry holds QPointers, so a module deleted elsewhere leaves a null entry, which find
 * returns as null and modules skips. The first list constructed stays the shared instance until it
 * is destroyed.
 */
#include "viewgrund/src/guimodule.h"

#include "viewgrund/src/mainwindow.h"

namespace kelvor {

GuiModule::GuiModule(QObject* parent) : QObject(parent) {}

void GuiModule::setModified(bool modified)
{
    if (modified && MainWindow::global_)
        MainWindow::global_->setModified(true);
}

GuiModule::~GuiModule() = default;

GuiModuleList* GuiModuleList::global_ = nullptr;

GuiModuleList::GuiModuleList()
{
    if (!global_)
        global_ = this;
}

GuiModuleList::~GuiModuleList()
{
    if (global_ == this)
        global_ = nullptr;
}

void GuiModuleList::add(const QString& name, GuiModule* module)
{
    map_[name] = module;
}

void GuiModuleList::remove(const QString& name)
{
    map_.erase(name);
}

GuiModule* GuiModuleList::find(const QString& name) const
{
    const auto it = map_.find(name);
    return it == map_.end() ? nullptr : it->second.data();
}

QList<GuiModule*> GuiModuleList::modules() const
{
    QList<GuiModule*> out;
    for (const auto& [name, module] : map_)
        if (module)
            out.append(module.data());
    return out;
}

} // namespace kelvor
