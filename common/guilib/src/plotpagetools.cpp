// The plot page's tool bar, one-shot tools, keys and drops.
#include "guilib/src/plotpage.h"

#include "guilib/src/controlpanelentryplotpage.h"
#include "guilib/src/interactivetargetplotpage.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/moduleservices.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotmodule.h"

#include "base/src/baseexception.h"
#include "guiengine/src/claimprogram.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iprogram.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvortoolbutton.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include <QtGui/QCursor>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>

#include <memory>

namespace kelvorxd {

// ---- tool bar ----

// The plot module's actions (the Plot and Export menus, Reset, Regenerate) are not part of the
// pane's own tool bar: the main window's context tool bar shows them (addToContextToolBar).

QList<QAction*> PlotPage::getToolbarActionList()
{
    // Built on the first request and handed out from then on; registerInteractiveTarget keeps the
    // built list up to date.
    if (!toolbarActions_.isEmpty())
        return toolbarActions_;
    // Closes the local list with a separator and the settings button. registerInteractiveTarget
    // counts on these two being the last entries when it places a later tool.
    if (localToolbarActions_.isEmpty() || !localToolbarActions_.last()->isSeparator()) {
        auto* separator = new QAction(this);
        separator->setSeparator(true);
        QAction* settings = buildSettingsButton();
        localToolbarActions_ << separator << settings;
        ownedActions_ << separator << settings;
    }
    toolbarActions_ << localToolbarActions_;
    return toolbarActions_;
}

// The menu and the action are both children of the page. The action keeps a plain pointer to the
// menu, which therefore has to live as long as the buttons made from it.
QAction* PlotPage::buildSettingsButton()
{
    auto* menu = new QMenu(this);
    QAction* global = menu->addAction(QIcon(QStringLiteral(":/Icons/settings.svg")),
                                      QStringLiteral("Global Plot Settings ..."));
    global->setToolTip(QStringLiteral("Show global plot settings"));
    connect(global, &QAction::triggered, this, &PlotPage::showGlobalViewSettings);
    QAction* local = menu->addAction(QIcon(QStringLiteral(":/Icons/settingslocal.svg")),
                                     QStringLiteral("Current Plot Settings ..."));
    local->setToolTip(QStringLiteral("Show current plot settings"));
    connect(local, &QAction::triggered, this, &PlotPage::showLocalViewSettings);
    return new PlotSettingsAction(menu, this);
}

PlotSettingsAction::PlotSettingsAction(QMenu* settingsMenu, QObject* parent)
    : QWidgetAction(parent), settingsMenu_(settingsMenu)
{
}

// Qt calls this for each tool bar or other container the action is added to, so each gets its own
// button. All of them open the one menu; QPushButton::setMenu does not take ownership of it.
QWidget* PlotSettingsAction::createWidget(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(QStringLiteral(":/Icons/settings.svg")));
    button->setStyleSheet(QStringLiteral("text-align:left; border: 0"));
    button->setToolTip(QStringLiteral("Settings"));
    button->setMenu(settingsMenu_);
    return button;
}

QToolButton* PlotPage::createToolButton(QAction* action, QWidget* parent)
{
    auto* button = new kelvor::KelvorToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it is, so keys keep going to the page.
    button->setFocusPolicy(Qt::NoFocus);
    button->setDefaultAction(action);
    return button;
}

void PlotPage::addToContextToolBar(QToolBar* bar)
{
    QActionList list;
    // The receivers fill this local list during the emit, so they must be connected directly; a
    // queued call would run after the list is gone. With true as second argument the one-shot
    // tools stay out, as their handlers in registerInteractiveTarget add themselves for false.
    Q_EMIT requestActionList(&list, true);
    // One separator for every activation: a new one each time would pile up on the page.
    if (!contextSeparator_) {
        contextSeparator_ = new QAction(this);
        contextSeparator_->setSeparator(true);
        ownedActions_ << contextSeparator_;
    }
    list << contextSeparator_;
    // The bar shows the actions without owning them; the separator stays a child of the page and
    // serves the next call too.
    if (bar)
        bar->addActions(list);
}

void PlotPage::clearToolbar(bool keepExecuteButton, QWidget** executeToolButton)
{
    Page::clearToolbar(keepExecuteButton, executeToolButton);
}

void PlotPage::fillToolbarWithWindowTools() { Page::fillToolbarWithWindowTools(); }

QAction* PlotPage::getTileMenuAction(KelvorDockWidget& dock) { return Page::getTileMenuAction(dock); }

QAction* PlotPage::getTileSelectorMenuAction(KelvorDockWidget& dock)
{
    return Page::getTileSelectorMenuAction(dock);
}

// ---- one-shot tools and modes ----

void PlotPage::registerInteractiveTarget(InteractiveTargetPlotPage* target)
{
    // A second registration would add a second action and double the signal connections, so one
    // tool would react twice.
    if (!target || interactiveList_.contains(target))
        return;
    // The page becomes the owner and deletes the target with itself.
    target->setParent(this);
    interactiveList_ << target;
    QAction* action = target->createAction(modeGroup_);
    // fillInteractiveModes and onOneShotTriggered find the tool again through this pointer.
    target->action_ = action;
    ownedActions_ << action;
    // Once the tool bar list is built, the tool goes before its separator and settings button.
    const bool built = !toolbarActions_.isEmpty();
    // With three tools registered the built list has five entries, and a fourth tool goes in at
    // index 5 - 2 = 3, ahead of the separator. Before the list is built it is appended.
    localToolbarActions_.insert(built ? localToolbarActions_.size() - 2 : localToolbarActions_.size(), action);
    if (built)
        toolbarActions_ = localToolbarActions_;
    connect(action, &QAction::triggered, target, &InteractiveTargetPlotPage::onTrigger);
    // hasBeenActivated hands the target to the display, and oneShotCompleted leads back to
    // manipulate mode.
    connect(target, &InteractiveTargetPlotPage::hasBeenActivated, this, &PlotPage::setInteractiveTarget);
    connect(target, &InteractiveTargetPlotPage::oneShotCompleted, this, &PlotPage::onOneShotCompleted);
    // The display's context menu offers the tools too.
    connect(this, &PlotPage::requestActionList, action, [action](QActionList* list, bool toolbar) {
        if (list && !toolbar)
            list->append(action);
    });
}

void PlotPage::setInteractiveTarget(InteractiveTarget* target)
{
    if (display_)
        display_->setInteractiveTarget(target);
}

void PlotPage::fillInteractiveModes(QMenu* menu)
{
    if (!menu)
        return;
    if (manipulateModeAction_)
        menu->addAction(manipulateModeAction_);
    // The tools follow the manipulate entry in the order they were registered.
    for (InteractiveTargetPlotPage* tool : interactiveList_)
        if (tool->action_)
            menu->addAction(tool->action_);
}

void PlotPage::manipulateModeSelected(bool on)
{
    // Switching the mode off needs no work here: the mode chosen instead sets its own target.
    if (!on)
        return;
    // With the flag down, a one-shot tool that reports completion later does not trigger the
    // manipulate action again.
    isOneShotAction_ = false;
    if (display_)
        display_->setInteractiveTarget(itManip_);
}

void PlotPage::onOneShotTriggered(QAction* action)
{
    // Raises the flag when the action belongs to a registered tool and leaves it as it is for
    // others. The null test keeps a null action from matching a tool that has none.
    for (InteractiveTargetPlotPage* tool : interactiveList_)
        if (action && tool->action_ == action)
            isOneShotAction_ = true;
}

void PlotPage::onOneShotCompleted()
{
    if (!isOneShotAction_)
        return;
    // Lowered before the trigger, so the handlers run by it already see the one-shot as finished.
    isOneShotAction_ = false;
    if (manipulateModeAction_)
        manipulateModeAction_->trigger();
}

void PlotPage::cancelAllModes()
{
    if (manipulateModeAction_)
        manipulateModeAction_->trigger();
}

void PlotPage::setCurrentManipulateTarget(InteractiveTarget* target)
{
    // The order of the tests matters: setCurrent runs even without a display, and its result
    // decides whether a redraw is needed. The display is redrawn if the manipulate target is the
    // one in use; under another tool the change is stored without repainting.
    if (itManip_ && itManip_->setCurrent(target) && display_ && display_->getITarget() == itManip_)
        display_->update();
}

// ---- keys ----

namespace {

// The first action of the list whose text is exactly text.
QAction* actionNamed(const QList<QAction*>& actions, const QString& text)
{
    // The comparison includes case and any ampersand in the text, so "&Center" would not match
    // "Center". Renaming an action cuts it off from its key.
    for (QAction* a : actions)
        if (a && a->text() == text)
            return a;
    return nullptr;
}

} // namespace

void PlotPage::keyPressEvent(QKeyEvent* event)
{
    KelvorMainWindow* window = KelvorMainWindow::global_;
    if (!window)
        return;
    window->updateAllMenus();
    if (display_) {
        // The current target sees each key before the page does, and the page's own handling below
        // follows whatever the target did with it.
        if (InteractiveTarget* target = display_->getITarget())
            target->keyPressEvent(display_->getRenderTarget(), event);
    }
    // Tests the one bit, so Ctrl with Shift counts too; on many keyboards plus and question mark
    // need Shift.
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Alt:
        // Alt switches the status off while it is held; keyReleaseEvent switches it back on.
        if (handlesStatus(FloatingNav))
            Q_EMIT toggleStatus(FloatingNav, false);
        break;
    case Qt::Key_Plus:
        if (control)
            if (QAction* center = actionNamed(getToolbarActionList(), QStringLiteral("Center")))
                center->trigger();
        break;
    case Qt::Key_Question:
        if (control)
            if (QAction* query = actionNamed(getToolbarActionList(), QStringLiteral("Query")))
                query->trigger();
        break;
    case Qt::Key_Escape:
        if (isOneShotAction_) {
            // Lowered before the trigger, as in onOneShotCompleted.
            isOneShotAction_ = false;
            if (manipulateModeAction_)
                manipulateModeAction_->trigger();
        }
        if (manipulateModeAction_)
            manipulateModeAction_->trigger();
        // The mode may have changed without a mouse move, so the position under the pointer is
        // evaluated again and the cursor shape refreshed.
        if (display_) {
            display_->processMouseOver(display_->mapFromGlobal(QCursor::pos()), nullptr);
            display_->updateCursor();
        }
        break;
    default:
        break;
    }
}

void PlotPage::keyReleaseEvent(QKeyEvent* event)
{
    QFrame::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Alt && handlesStatus(FloatingNav))
        Q_EMIT toggleStatus(FloatingNav, true);
}

// ---- drags and drops ----

void PlotPage::dragEnterEvent(QDragEnterEvent* event) { Page::dragEnterEvent(event); }

void PlotPage::dragMoveEvent(QDragMoveEvent* event) { Page::dragMoveEvent(event); }

void PlotPage::dragLeaveEvent(QDragLeaveEvent* event) { Page::dragLeaveEvent(event); }

void PlotPage::dropEvent(QDropEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    // A drag from another program could run any command: the base's check refuses it.
    QString text = dropWorkspaceEntry(event);
    // An empty text means there is nothing to run, and the event has not been accepted at this
    // point.
    if (text.isEmpty())
        return;
    // One dropped entry is one command line.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw ::Exception("A dropped entry that holds a line break is refused.");
    // Accepted after the checks above, so a refused entry is not reported to the drag's source as
    // taken.
    event->acceptProposedAction();
    KelvorMainWindow* window = KelvorMainWindow::global_;
    bool split = window && window->dragDrop(event, getKelvorDock());
    // Cuts the ten characters of the prefix: "workspace plot item A" becomes "plot item A". The
    // tests below look at the start of the text and depend on this.
    text.remove(0, 10); // "workspace "

    PlotPage* newPlot = nullptr;
    static const QString itemPrefix = QStringLiteral("plot item ");
    if (text.startsWith(itemPrefix)) {
        // An item dropped on this plot goes to its own tab, or to a newly made plot if the drop
        // split the window. If no new plot can be made, nothing is run.
        QString target = getTabName();
        if (split) {
            PlotModule* module = PlotModule::global_;
            newPlot = module ? module->createAndName() : nullptr;
            if (!newPlot)
                return;
            target = newPlot->getTabName();
        }
        // "plot item A" becomes "plot ", the quoted tab name, then " item A", which names the
        // receiving plot in the command.
        text = QStringLiteral("plot ") + kelvor::guibase::encodeInQuotes(target) + QStringLiteral(" item ") +
               text.mid(itemPrefix.size());
    }
    static const QString copyView = QStringLiteral(" |#copyView#|");
    // The marker is taken out before the command is parsed. From here on split means that the view
    // is to be copied, which needs both a split window and the marker.
    if (text.contains(copyView))
        text.remove(copyView);
    else
        split = false;

    {
        // The claim covers the use of the program and its kernel and ends with this block, before
        // the views are copied.
        ClaimProgram claim(0xFFFFFFFF);
        kelvor::IProgram* program = claim.program();
        auto* kernel = program ? static_cast<kelvor::IKernel*>(
                                     program->findInterface(QStringLiteral("N6kelvor7IKernelE")))
                               : nullptr;
        if (!kernel)
            return;
        const bool project = text.startsWith(QLatin1String("program"));
        // Text that does not begin with "program" is handled as a plot command, and cutting 5
        // characters removes "plot ". The parse object is declared after the claim, so it is
        // destroyed before the claim is released.
        std::unique_ptr<kelvor::IParse> parse(kernel->createStackAndParse(text.mid(project ? 12 : 5)));
        if (parse) {
            if (project) {
                if (IProjectGuiCommands* commands = IProjectGuiCommands::global_)
                    commands->guiCommand(*parse);
            } else if (IPlotCommands* plots = IPlotCommands::global_) {
                plots->plotCommand(*parse);
            }
        }
        if (IProjectGuiCommands* commands = IProjectGuiCommands::global_)
            commands->skipNextTreeUpdate();
        if (pagePanelEntry_)
            pagePanelEntry_->focusOnLastAdded();
    }
    // Done last, so that the copied view replaces whatever view the command left on the new plot.
    if (newPlot && split) {
        View* mine = getView();
        View* theirs = newPlot->getView();
        if (mine && theirs)
            *theirs = *mine;
    }
}

} // namespace kelvorxd
