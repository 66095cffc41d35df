/*
 * Links the engine's notices to the one current model page and forwards the module's duties to it.
 * The constructor subscribes to the input record, the kernel and the options-dialog hook, each
 * only if it exists. Notices then go to whatever page ModelPage::current_ names at that moment,
 * and are dropped when there is none.
 */
#include "guilib/src/modelmodule.h"

#include "guiengine/src/claimprogram.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modelpanetab.h"
#include "kernel/interface/iinputrecord.h"
#include "kernel/interface/iprogram.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QTimer>

namespace kelvorxd {

ModelModule* ModelModule::global_ = nullptr;

ModelModule::ModelModule(QObject* parent) : DisplayModule(parent)
{
    global_ = this;
    {
        // The claim covers just the lookup and the connect. Without a program or a record, the
        // module runs without playback notices.
        ClaimProgram claim(0xFFFFFFFF);
        auto* record = claim ? static_cast<kelvor::IInputRecord*>(
                                   claim->findInterface(QStringLiteral("N6kelvor12IInputRecordE")))
                             : nullptr;
        if (record)
            record->playbackActiveChanged.connect(
                this, [this](bool active, double) { playbackActiveChanged(active); });
    }
    if (GuiKernel* kernel = GuiKernel::instance()) {
        connect(kernel, &GuiKernel::restoreModelStateNotice, this, &ModelModule::onModelChanged);
        connect(kernel, &GuiKernel::resetModelStateNotice, this, &ModelModule::onModelChanged);
    }
    // The direct connection runs the slot inside the emit, so the tab is in the dialog before the
    // sender goes on.
    if (kelvor::OptionsDialogHook* hook = kelvor::OptionsDialogHook::global_)
        connect(hook, &kelvor::OptionsDialogHook::optionsDialog, this, &ModelModule::optionsDialog,
                Qt::DirectConnection);
}

ModelModule::~ModelModule()
{
    // The page's destructor clears current_ itself, and deleting null does nothing.
    delete ModelPage::current_;
    if (global_ == this)
        global_ = nullptr;
}

void ModelModule::onModelChanged()
{
    // The page is the timer's context object: if it is deleted within the delay, Qt drops the
    // call. Two notices in quick succession give two refreshes.
    if (ModelPage* page = ModelPage::current_)
        QTimer::singleShot(refreshDelay_, page, &ModelPage::onModelChanged);
}

void ModelModule::playbackActiveChanged(bool active)
{
    if (ModelPage* page = ModelPage::current_)
        page->playbackActiveChanged(active);
}

void ModelModule::optionsDialog(kelvor::OptionsDialog* dialog)
{
    if (dialog)
        dialog->addTab(new ModelPaneTab);
}

void ModelModule::resetProject(bool interactive)
{
    Q_UNUSED(interactive)
    GuiModule::setModified(false);
    ModelPage* page = ModelPage::current_;
    KelvorMainWindow* window = KelvorMainWindow::global_;
    // The cast gives null for a dock of another class, and onReset then receives that null.
    if (page && window)
        window->onReset(qobject_cast<kelvor::KelvorDockWidget*>(page->getDock()));
}

void ModelModule::save(kelvor::Archive2& archive, bool interactive) const
{
    GuiModule::save(archive, interactive);
}

bool ModelModule::restore(kelvor::Archive2& archive, quint64 label, bool interactive)
{
    return GuiModule::restore(archive, label, interactive);
}

Display* ModelModule::lastActiveDisplay() const
{
    ModelPage* page = ModelPage::current_;
    return page ? page->currentModelDisplay() : nullptr;
}

} // namespace kelvorxd
