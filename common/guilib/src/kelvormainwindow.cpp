// The main window: start-up steps, menus, closing.
#include "guilib/src/kelvormainwindow.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/examplewidget.h"
#include "guilib/src/projectmodule.h"

#include "guilib/src/consoletabspage.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/modelstatepage.h"
#include "guilib/src/taviglobalpage.h"
#include "guilib/src/terminalpage.h"
#include "guilib/src/groupmop.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/page.h"
#include "guilib/src/contentwrapper.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/workspacedelegate.h"
#include "guilib/src/workspaceutils.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/modelmodule.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/moduleservices.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotitemhist.h"
#include "guilib/src/plotitemtable.h"
#include "drawitem/src/plotitemregistry.h"
#include "guilib/src/plotitemfos.h"
#include "guilib/src/plotitemlabel.h"
#include "guilib/src/plotitemlocation.h"
#include "guilib/src/plotitemparticletrace.h"
#include "guilib/src/plotitemscalebox.h"
#include "guilib/src/plotitemrangeud.h"
#include "guilib/src/plotitemudscalar.h"
#include "guilib/src/plotitemudtensor.h"
#include "guilib/src/plotitemudvector.h"
#include "guilib/src/typeentryud.h"
#include "guilib/src/typemanager.h"
#include "plotitem/src/colorramps.h"
#include "drawitem/src/plotitemregistry.h"
#include "base/src/baseexception.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/ikernel.h"
#include "shared/src/returncode.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/controlpanel.h"
#include "viewgrund/src/guimodule.h"
#include "viewgrund/src/ipage.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/optionsdialog.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewgrund/src/paneaction.h"
#include "viewshape/src/modelobject.h"
#include "loader/include/dynamic.h"
#include "shared/src/debugconsole.h"
#include "viewframe/src/guirangeelement.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <cstdio>
#include <exception>

namespace kelvorxd {

KelvorMainWindow* KelvorMainWindow::global_ = nullptr;
std::function<void(kelvor::OptionsDialog*)> KelvorMainWindow::optionsRunner_;

namespace {
// The event that runs the next start-up step.
const QEvent::Type stepEvent = QEvent::Type(QEvent::User + 184);

// The pages of the viewer's tracked widgets.
std::vector<kelvor::IPage*> tilePages(const TiledViewer* viewer)
{
    std::vector<kelvor::IPage*> pages;
    if (viewer)
        for (const QWidget* w : viewer->allWidgetsInViewer())
            if (auto* dock = qobject_cast<const kelvor::KelvorDockWidget*>(w))
                if (kelvor::IPage* page = dock->getPage())
                    pages.push_back(page);
    return pages;
}
} // namespace

KelvorMainWindow::KelvorMainWindow(QWidget* parent) : kelvor::MainWindow(parent)
{
    global_ = this;
    setObjectName(QStringLiteral("KelvorMainWindow"));
    // The placeholder shows the modified mark of the project.
    setWindowTitle(KelvorApplication::getLabel(true) + QStringLiteral("[*]"));
    // The automatic-test flag ("--auto-test", "-test") as the helpers below this library ask.
    kelvor::guibase::setTestModeSource([]() {
        const GuiKernelInput* input = GuiKernelInput::global_;
        return input && input->autoTestMode();
    });
    if (GuiKernelInput* input = GuiKernelInput::global_) {
        connect(input, &GuiKernelInput::saveProjectSignal, this,
                &KelvorMainWindow::onEngineSaveProject, Qt::DirectConnection);
        connect(input, &GuiKernelInput::restoreProjectSignal, this,
                &KelvorMainWindow::onEngineRestoreProject, Qt::DirectConnection);
    }
    if (GuiKernelOutput* output = GuiKernelOutput::global_)
        connect(output, &GuiKernelOutput::promptNoticeSignal, this,
                [this](const QString& notice) { engineNotice_ = notice; });
    if (GuiKernelInput* input = GuiKernelInput::global_)
        connect(input, &GuiKernelInput::processingNotice, this, [this](bool on) {
            if (on)
                engineNotice_.clear();
        });
    if (GuiKernel* kernel = GuiKernel::instance())
        connect(kernel, &GuiKernel::engineQuitNotice, this, &KelvorMainWindow::onEngineQuit,
                Qt::DirectConnection);
    // Modules connect to the hook when they are initialised, before any options dialog.
    if (!kelvor::OptionsDialogHook::global_)
        new kelvor::OptionsDialogHook(this);
}

KelvorMainWindow::~KelvorMainWindow()
{
    if (global_ == this) {
        global_ = nullptr;
        kelvor::guibase::setTestModeSource({});
    }
    kelvor::MainWindow::global_ = nullptr;
    if (GuiKernelOutput* output = GuiKernelOutput::global_)
        output->setStatusBar(nullptr);
    // Only a window that ran its start-up steps owns the program's end; a window built
    // without them (tests) leaves the engine objects alone.
    if (GuiKernel* kernel = GuiKernel::instance(); kernel && step_ > 0)
        kernel->shutdown();
    // The workspace goes before its delegate.
    delete tiledViewer_;
    tiledViewer_ = nullptr;
    workspaceDelegate_.reset();
}

void KelvorMainWindow::start(const QStringList& arguments)
{
    arguments_ = arguments;
    step_ = 0;
    postStep();
}

void KelvorMainWindow::postStep()
{
    QCoreApplication::postEvent(this, new QEvent(stepEvent));
}

bool KelvorMainWindow::event(QEvent* e)
{
    if (e->type() != stepEvent)
        return kelvor::MainWindow::event(e);
    ++step_;
    if (runStep(step_) && step_ < lastStep)
        postStep();
    return true;
}

bool KelvorMainWindow::runStep(int count)
{
    GuiKernel* kernel = GuiKernel::instance();
    switch (count) {
    case 1:
        try {
            kernel->bind();
        } catch (const std::exception& e) {
            QMessageBox box(QMessageBox::Critical, startupErrorTitle(), startupErrorText(),
                            QMessageBox::Ok);
            box.setObjectName(QStringLiteral("StartupErrorBox"));
            box.setInformativeText(QString::fromUtf8(e.what()));
            box.setDetailedText(QString::fromUtf8(e.what()));
            box.exec();
            kelvor::system::setReturnCodeAndExit(1);
            return false;
        }
        return true;
    case 2:
        initialize();
        return true;
    case 6:
        if (TerminalModule* terminal = TerminalModule::instance())
            terminal->registerSets(guiModulesToRegisterAsSets());
        return true;
    case 10:
        show();
        return true;
    case 12:
        if (workspaceDelegate_)
            workspaceDelegate_->loadingComplete();
        // The modules' pane actions exist now.
        fillPaneMenu();
        return true;
    case 14: {
        // The program's own words first; what is left goes on to the engine.
        QStringList rest;
        for (const QString& a : arguments_) {
            if (QFileInfo(a).suffix().compare(QLatin1String("prj"), Qt::CaseInsensitive) == 0 &&
                startupProject_.isEmpty()) {
                // The start-up project, opened at step 16.
                startupProject_ = a;
            } else if (a == QLatin1String("--auto-test")) {
                if (GuiKernelInput* input = GuiKernelInput::global_)
                    input->setAutoTestMode(true);
            } else {
                rest << a;
            }
        }
        // Then the modules' words (the console's first), in module order.
        for (kelvor::GuiModule* module : getModules())
            rest = module->processArguments(rest);
        arguments_ = rest;
        kelvor::IKernel* k = kernel->kernel();
        try {
            if (k && k->preCommandLineArguments(&arguments_))
                std::fprintf(stderr, "The command line could not be read.\n");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        return true;
    }
    case 16:
        if (!startupProject_.isEmpty())
            restoreProject(startupProject_, true, QString());
        return true;
    case 18: {
        kelvor::IKernel* k = kernel->kernel();
        try {
            if (k && k->commandLineArguments(arguments_))
                std::fprintf(stderr, "The engine could not start with the command line.\n");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        return true;
    }
    case 20:
        kernel->startupDone();
        return true;
    default:
        return true;
    }
}

void KelvorMainWindow::initialize()
{
    addFileMenu();
    addEditMenu();
    toolsMenu_ = menuBar()->addMenu(QStringLiteral("&Tools"));
    // Alt+D opens a tile page's document selector, so the menu takes another mnemonic (a
    // second Alt+D would make both ambiguous and neither would open).
    documentsMenu_ = menuBar()->addMenu(QStringLiteral("Doc&uments"));
    paneMenu_ = menuBar()->addMenu(QStringLiteral("&Pane"));
    connect(paneMenu_, &QMenu::aboutToShow, this, &KelvorMainWindow::fillPaneMenu);
    fillPaneMenu();
    helpMenu_ = menuBar()->addMenu(QStringLiteral("&Help"));
    GuiProgram* program = GuiProgram::global_;
    if (program) {
        helpMenu_->addAction(program->f1HelpAction());
        auto* bar = addToolBar(QStringLiteral("Execute"));
        bar->setObjectName(QStringLiteral("ExecuteToolBar"));
        bar->addWidget(program->createExecuteButton(bar));
        addAction(program->f1HelpAction());
        // Execute runs the last active editor page's file (nothing without one); while a
        // command runs the button is Stop.
        connect(program->getExecuteAction(), &QAction::triggered, this, [] {
            if (EditorPage* page = EditorPage::getLastActive())
                page->execute();
        });
    }
    addToolsMenu();
    addPageAreas();
    statusBar()->showMessage(QStringLiteral("Ready"));
    if (GuiKernelOutput* output = GuiKernelOutput::global_)
        output->setStatusBar(statusBar());
    resize(900, 600);
}

void KelvorMainWindow::addFileMenu()
{
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    const struct {
        const char* text;
        const char* name;
        bool (KelvorMainWindow::*run)();
    } projectEntries[] = {
        {"&New Project...", "NewProjectAction", &KelvorMainWindow::onFileNew},
        {"&Open Project...", "OpenProjectAction", &KelvorMainWindow::onFileOpen},
        {"Save &Project", "SaveProjectAction", &KelvorMainWindow::onFileSave},
        {"Save Project As...", "SaveProjectAsAction", &KelvorMainWindow::onFileSaveAs},
        {"C&lose Project", "CloseProjectAction", &KelvorMainWindow::onFileClose},
    };
    for (const auto& e : projectEntries) {
        QAction* a = fileMenu_->addAction(QString::fromLatin1(e.text));
        a->setObjectName(QString::fromLatin1(e.name));
        const auto run = e.run;
        // Saving a project without a path asks for one.
        connect(a, &QAction::triggered, this, [this, run]() {
            if (run == &KelvorMainWindow::onFileSave && projectPath_.isEmpty())
                onFileSaveAs();
            else
                (this->*run)();
        });
        GuiKernelInput::disableWhileProcessing(a);
    }
    recentMenu_ = fileMenu_->addMenu(QStringLiteral("&Recent Projects"));
    recentMenu_->setObjectName(QStringLiteral("RecentProjectsMenu"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &KelvorMainWindow::fillRecentMenu);
    fillRecentMenu();
    fileMenu_->addSeparator();
    QAction* exit = fileMenu_->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("ExitAction"));
    exit->setShortcut(QKeySequence::Quit);
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void KelvorMainWindow::addEditMenu()
{
    editMenu_ = menuBar()->addMenu(QStringLiteral("&Edit"));
    undo_ = editMenu_->addAction(QStringLiteral("&Undo"));
    undo_->setShortcut(QKeySequence::Undo);
    connect(undo_, &QAction::triggered, this, []() {
        if (kelvor::IPage* page = kelvor::IPage::getActivePage())
            page->undo();
    });
    undoSeparator_ = editMenu_->addSeparator();
    cut_ = editMenu_->addAction(QStringLiteral("Cu&t"));
    cut_->setShortcut(QKeySequence::Cut);
    copy_ = editMenu_->addAction(QStringLiteral("&Copy"));
    copy_->setShortcut(QKeySequence::Copy);
    connect(copy_, &QAction::triggered, this, []() {
        if (kelvor::IPage* page = kelvor::IPage::getActivePage())
            page->copy();
    });
    paste_ = editMenu_->addAction(QStringLiteral("&Paste"));
    paste_->setShortcut(QKeySequence::Paste);
    selectAll_ = editMenu_->addAction(QStringLiteral("Select &All"));
    selectAll_->setShortcut(QKeySequence::SelectAll);
    connect(selectAll_, &QAction::triggered, this, []() {
        if (kelvor::IPage* page = kelvor::IPage::getActivePage())
            page->selectAll();
    });
    connect(editMenu_, &QMenu::aboutToShow, this, &KelvorMainWindow::onEditMenuAboutToShow);
    onEditMenuAboutToShow();
}

void KelvorMainWindow::onEditMenuAboutToShow()
{
    Q_EMIT editMenuAboutToShow();
    // Pages neither cut nor paste; the rest follows the active page, all off without one.
    kelvor::IPage* page = kelvor::IPage::getActivePage();
    if (undo_)
        undo_->setEnabled(page && page->canUndo());
    if (copy_)
        copy_->setEnabled(page && page->canCopy());
    if (selectAll_)
        selectAll_->setEnabled(page && page->canSelectAll());
    for (QAction* a : {cut_, paste_})
        if (a)
            a->setEnabled(false);
}

void KelvorMainWindow::getCurrentActionList(QList<QAction*>& list) const
{
    list = findChildren<QAction*>();
}

void KelvorMainWindow::onCopyAvailable(bool available)
{
    kelvor::IPage* page = kelvor::IPage::getActivePage();
    if (copy_)
        copy_->setEnabled(available && page && page->canCopy());
    Q_EMIT copyAvailable();
}

void KelvorMainWindow::addToolsMenu()
{
    options_ = toolsMenu_->addAction(QStringLiteral("&Options..."));
    options_->setObjectName(QStringLiteral("OptionsAction"));
    connect(options_, &QAction::triggered, this, &KelvorMainWindow::showOptionsDialog);
}

void KelvorMainWindow::showOptionsDialog()
{
    kelvor::OptionsDialog dialog(this);
    if (kelvor::OptionsDialogHook* hook = kelvor::OptionsDialogHook::global_)
        Q_EMIT hook->optionsDialog(&dialog);
    if (optionsRunner_)
        optionsRunner_(&dialog);
    else
        dialog.exec();
}

void KelvorMainWindow::addPageAreas()
{
    centralSplitter_ = new kelvor::KelvorSplitter(Qt::Vertical, this);
    centralSplitter_->setObjectName(QStringLiteral("CentralSplitter"));
    auto* centre = new QLabel(centralSplitter_);
    centre->setObjectName(QStringLiteral("CentralArea"));
    centre->setAlignment(Qt::AlignCenter);
    centre->setText(KelvorApplication::getLabel(true));
    consoleTabs_ = new QTabWidget(centralSplitter_);
    consoleTabs_->setObjectName(QStringLiteral("ConsoleTabs"));
    consoleTabs_->setDocumentMode(true);
    connect(consoleTabs_, &QTabWidget::currentChanged, this, [this](int index) {
        auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(consoleTabs_->widget(index));
        if (dock && dock->getPage() && !dock->getPage()->isActive())
            dock->getPage()->activate();
    });
    centralSplitter_->setStretchFactor(0, 3);
    centralSplitter_->setStretchFactor(1, 2);
    setCentralWidget(centralSplitter_);

    contextToolBar_ = addToolBar(QStringLiteral("Context"));
    contextToolBar_->setObjectName(QStringLiteral("ContextToolBar"));

    static const char* const toggleTexts[] = {"Nav", "Surface", "Perspective", "Snap",
                                              "Tolerance"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(statusBar());
        b->setObjectName(QStringLiteral("StatusToggle%1").arg(i));
        b->setText(QString::fromLatin1(toggleTexts[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->hide();
        connect(b, &QToolButton::clicked, this, [i](bool on) {
            if (auto* page = dynamic_cast<Page*>(kelvor::IPage::getActivePage()))
                page->onStatusToggled(i, on);
        });
        statusBar()->addPermanentWidget(b);
        statusToggles_ << b;
    }
}

QToolButton* KelvorMainWindow::getStatusToggle(int toggle) const
{
    return toggle >= 0 && toggle < statusToggles_.size() ? statusToggles_[toggle] : nullptr;
}

void KelvorMainWindow::addDockWidget(QDockWidget* add, QDockWidget* beside, int side)
{
    if (!add)
        return;
    auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(add);
    kelvor::IPage* page = dock ? dock->getPage() : nullptr;
    if (dock) {
        connect(dock, &kelvor::KelvorDockWidget::hideDockWidget, this, &KelvorMainWindow::onHide,
                Qt::UniqueConnection);
        if (auto* p = dynamic_cast<Page*>(page))
            connect(p, &Page::hasBeenActivated, this, &KelvorMainWindow::onPageActivated,
                    Qt::UniqueConnection);
    }
    if (page && page->getToolBar())
        page->getToolBar()->show();
    if (dock && dynamic_cast<ConsoleTabsPage*>(page) && consoleTabs_) {
        dock->setLayoutArea(QStringLiteral("Console"));
        const int at = beside ? consoleTabs_->indexOf(beside) : -1;
        const QString name = page->getTabName().isEmpty() ? page->getTypeName()
                                                          : page->getTabName();
        if (at >= 0)
            consoleTabs_->insertTab(at + 1, dock, name);
        else
            consoleTabs_->addTab(dock, name);
        // A page whose title extends its tab name ("State Record: run.1") shows the title on
        // its tab; others (the console, titled by its model state) keep the tab name.
        if (auto* p = dynamic_cast<Page*>(page)) {
            QTabWidget* tabs = consoleTabs_;
            connect(p, &Page::titleChanged, dock, [tabs, dock, name](const QString& title) {
                const int tab = tabs->indexOf(dock);
                if (tab >= 0)
                    tabs->setTabText(tab, title.startsWith(name) ? title : name);
            });
        }
        return;
    }
    if (page && page->getTypeName() == QLatin1String("Project")) {
        if (dock)
            dock->setLayoutArea(QStringLiteral("Project"));
        QMainWindow::addDockWidget(Qt::LeftDockWidgetArea, add);
        return;
    }
    if (dock && addToWorkspace(dock, beside, side))
        return;
    QMainWindow::addDockWidget(Qt::RightDockWidgetArea, add);
}

void KelvorMainWindow::tabifyDock(QDockWidget* areaDock, QDockWidget* dock)
{
    if (!areaDock || !dock || areaDock == dock || !consoleTabs_)
        return;
    const int tab = consoleTabs_->indexOf(dock);
    auto* kelvorDock = qobject_cast<kelvor::KelvorDockWidget*>(dock);
    if (consoleTabs_->indexOf(areaDock) >= 0) {
        if (tab >= 0)
            return;
        if (kelvorDock) {
            kelvorDock->setLayoutArea(QStringLiteral("Console"));
            kelvorDock->setInTiledViewer(false);
        }
        consoleTabs_->addTab(dock, dock->windowTitle());
        return;
    }
    if (!kelvorDock)
        return;
    const QString label = tab >= 0 ? consoleTabs_->tabText(tab) : dock->windowTitle();
    if (tab >= 0)
        consoleTabs_->removeTab(tab);
    if (!addToWorkspace(kelvorDock, areaDock, 0) && tab >= 0)
        consoleTabs_->insertTab(tab, dock, label);
}

bool KelvorMainWindow::addToWorkspace(kelvor::KelvorDockWidget* dock, QDockWidget* beside,
                                      int side)
{
    Q_UNUSED(beside)
    if (!tiledViewer_ || !dock)
        return false;
    dock->setLayoutArea(QStringLiteral("Main"));
    dock->setInTiledViewer(true);
    connect(dock, &kelvor::KelvorDockWidget::destroyDockWidget, this, &KelvorMainWindow::onHide,
            Qt::UniqueConnection);
    tiledViewer_->show();
    tiledViewer_->setFocusTileSide(side);
    const TiledViewer::ActionResult result = tiledViewer_->replaceWidgetInFocusTile(*dock);
    if (result != TiledViewer::success && result != TiledViewer::no_action && workspaceDelegate_) {
        // Refused: the dock is treated as taken out of the workspace (a plot is reported
        // closed there).
        workspaceDelegate_->widgetRemoved(*dock);
    }
    return true;
}

bool KelvorMainWindow::removeFromWorkspace(kelvor::KelvorDockWidget* dock)
{
    if (!tiledViewer_ || !dock || !tiledViewer_->widgetOrPlaceholderInViewer(*dock))
        return false;
    tiledViewer_->removeTileWithWidget(*dock);
    return true;
}

void KelvorMainWindow::onHide(kelvor::KelvorDockWidget* dock)
{
    if (!dock)
        return;
    if (kelvor::IPage* page = dock->getPage()) {
        if (page->getToolBar())
            page->getToolBar()->hide();
        if (QWidget* entry = page->getEntry())
            entry->hide();
    }
    const int at = consoleTabs_ ? consoleTabs_->indexOf(dock) : -1;
    if (at >= 0)
        consoleTabs_->removeTab(at);
    else
        removeFromWorkspace(dock);
}

void KelvorMainWindow::giveFocus(kelvor::KelvorDockWidget* dock)
{
    if (tiledViewer_ && dock && tiledViewer_->widgetOrPlaceholderInViewer(*dock))
        tiledViewer_->setFocusTile(dock);
}

void KelvorMainWindow::onReset(kelvor::KelvorDockWidget* dock)
{
    if (!tiledViewer_ || !dock)
        return;
    giveFocus(dock);
    tiledViewer_->closeWidgetInFocusTile();
}

bool KelvorMainWindow::canFocusTileClose() const
{
    return tiledViewer_ ? tiledViewer_->canFocusTileClose() : true;
}

void KelvorMainWindow::saveFocusTile()
{
    if (tiledViewer_)
        tiledViewer_->saveFocusTile();
}

void KelvorMainWindow::restoreSavedFocusTile()
{
    if (tiledViewer_)
        tiledViewer_->restoreSavedFocusTile();
}

QDockWidget* KelvorMainWindow::openSet(const QString& fullName)
{
    return workspaceDelegate_ ? workspaceDelegate_->openSet(fullName) : nullptr;
}

void KelvorMainWindow::closeDockWidgetByTypeAndName(const uint& pageType, const QString& name)
{
    if (!tiledViewer_)
        return;
    kelvor::KelvorDockWidget* found = nullptr;
    tiledViewer_->operateOnTiledWidgets([&](QWidget* w) {
        auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(w);
        kelvor::IPage* page = dock ? dock->getPage() : nullptr;
        if (!found && page && page->getTType() == pageType && page->getTabName() == name)
            found = dock;
    });
    if (found)
        tiledViewer_->closeWidget(*found);
}

void KelvorMainWindow::cleanUpSetStatus()
{
    if (!tiledViewer_)
        return;
    tiledViewer_->operateOnTiledWidgets([](QWidget* w) {
        if (auto* dock = qobject_cast<kelvor::KelvorDockWidget*>(w))
            WorkspaceUtils::setSetState(dock->getPage(), kelvor::FileData::Opened);
    });
}

void KelvorMainWindow::hidePlot(kelvor::KelvorDockWidget* dock)
{
    kelvor::IPage* page = dock ? dock->getPage() : nullptr;
    if (!page)
        return;
    Q_EMIT kelvorMainClosedPlot(page->getTabName());
    if (IPlotCommands* plots = IPlotCommands::global_)
        plots->onHidePlot(dock);
    // The plots' control-panel entry goes when no plot tile is left.
    bool plotLeft = false;
    for (kelvor::IPage* other : tilePages(tiledViewer_))
        if (other != page && dynamic_cast<IPlotPage*>(other))
            plotLeft = true;
    if (!plotLeft)
        if (QWidget* entry = page->getEntry())
            entry->hide();
}

void KelvorMainWindow::onHidePlot(const QString& name)
{
    kelvor::KelvorDockWidget* dock =
        workspaceDelegate_ ? workspaceDelegate_->findPlotInWorkspace(name) : nullptr;
    if (!dock) {
        if (PlotModule* plots = PlotModule::instance(); plots && plots->doesHiddenPlotExist(name, 0))
            throw Exception("A plot with name %1 has already been hidden", name);
        throw Exception("The plot %1 does not exist in onHidePlot.", name);
    }
    if (tiledViewer_->removeTileWithWidget(*dock) != TiledViewer::success)
        throw Exception("The tile cannot be removed.");
}

void KelvorMainWindow::onShowPlot(const QString& name, int side)
{
    if (PlotModule* plots = PlotModule::instance())
        plots->onShowPlot(name, side);
}

void KelvorMainWindow::onDestroyPlot(const QString& name)
{
    try {
        onHidePlot(name);
    } catch (const Exception&) {
        // A plot without a tile, or hidden already: there is only the hidden plot to forget.
    }
    if (PlotModule* plots = PlotModule::instance())
        plots->deleteHiddenPlot(name);
}

void KelvorMainWindow::ensurePanelOpen()
{
    if (kelvor::ControlPanel2* panel = kelvor::ControlPanel2::global_; panel && panel->isHidden())
        panel->show();
}

QStringList KelvorMainWindow::openedEditsProject() const
{
    QStringList paths;
    for (kelvor::IPage* page : tilePages(tiledViewer_))
        if (auto* editor = dynamic_cast<EditorPage*>(page))
            paths << editor->getFullFileName();
    return paths;
}

QStringList KelvorMainWindow::openedPlotsProject() const
{
    QStringList names;
    for (kelvor::IPage* page : tilePages(tiledViewer_))
        if (auto* plot = dynamic_cast<IPlotPage*>(page); plot && plot->hasProperties())
            names << plot->getName();
    return names;
}

void KelvorMainWindow::onPageActivated(kelvor::IPage* page)
{
    if (!page)
        return;
    if (consoleTabs_) {
        if (QDockWidget* dock = page->getDock()) {
            const int at = consoleTabs_->indexOf(dock);
            if (at >= 0 && consoleTabs_->currentIndex() != at)
                consoleTabs_->setCurrentIndex(at);
        }
    }
    kelvor::MainWindow::onPageActivated(page);
    fillContextToolBar(page);
    for (QMetaObject::Connection& c : pageConnections_)
        disconnect(c);
    pageConnections_.clear();
    for (int i = 0; i < statusToggles_.size(); ++i)
        statusToggles_[i]->setVisible(page->handlesStatus(i));
    if (auto* p = dynamic_cast<Page*>(page)) {
        pageConnections_ << connect(p, &Page::toggleStatus, this, [this](int toggle, bool on) {
            if (QToolButton* b = getStatusToggle(toggle))
                b->setChecked(on);
        });
        pageConnections_ << connect(p, &Page::copyAvailable, this,
                                    &KelvorMainWindow::onCopyAvailable);
    }
    if (copy_)
        copy_->setEnabled(page->canCopy());
    Q_EMIT copyAvailable();
}

void KelvorMainWindow::fillContextToolBar(kelvor::IPage* page)
{
    if (!contextToolBar_)
        return;
    contextToolBar_->clear();
    if (!page)
        return;
    page->addToContextToolBar(contextToolBar_);
    if (copy_)
        copy_->setEnabled(page->canCopy());
    if (undo_)
        undo_->setEnabled(page->canUndo());
    auto* stretch = new QWidget(contextToolBar_);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    contextToolBar_->addWidget(stretch);
}

QWidget* KelvorMainWindow::focusTile() const
{
    return tiledViewer_ ? tiledViewer_->getFocusTile() : nullptr;
}

QMenu* KelvorMainWindow::getTileMenuForWidget(QWidget& dock) const
{
    return tiledViewer_ ? tiledViewer_->tileMenuForWidget(dock) : nullptr;
}

QMenu* KelvorMainWindow::getSelectorMenuForWidget(QWidget& dock) const
{
    return tiledViewer_ ? tiledViewer_->selectorMenuForWidget(dock) : nullptr;
}

void KelvorMainWindow::showOverlay(QDockWidget* dock, bool show)
{
    if (!tiledViewer_ || !dock)
        return;
    ContentWrapper* wrapper = asWrapper(dock->parentWidget());
    if (!wrapper)
        return;
    if (show) {
        wrapper->setOverlayTint(ContentWrapper::accept);
        wrapper->setOverlayID(QString());
        wrapper->setOverlayRegion(ContentWrapper::all);
    }
    wrapper->setOverlay(show);
}

void KelvorMainWindow::removeOverlay(QDockWidget* dock)
{
    if (!tiledViewer_ || !dock)
        return;
    if (ContentWrapper* wrapper = asWrapper(dock->parentWidget()))
        wrapper->setOverlay(false);
}

void KelvorMainWindow::dragEnter(QDragEnterEvent* event, QDockWidget* target)
{
    if (tiledViewer_)
        tiledViewer_->dragEnter(event, target);
}

void KelvorMainWindow::dragMove(QDragMoveEvent* event, QDockWidget* target)
{
    if (tiledViewer_)
        tiledViewer_->dragMove(event, target);
}

void KelvorMainWindow::dragLeave(QDragLeaveEvent* event, QDockWidget* target)
{
    if (tiledViewer_)
        tiledViewer_->dragLeave(event, target);
}

bool KelvorMainWindow::dragDrop(const QDropEvent* event, QWidget* target)
{
    return tiledViewer_ ? tiledViewer_->dragDrop(event, target) : false;
}

void KelvorMainWindow::updateMenus()
{
    if (global_)
        global_->updateAllMenus();
}

void KelvorMainWindow::updateAllMenus()
{
    if (editMenu_)
        onEditMenuAboutToShow();
    fillPaneMenu();
}

void KelvorMainWindow::fillPaneMenu()
{
    // A menu without entries is not shown in the menu bar (it would open nothing). Nothing
    // fills the Documents menu in this program.
    if (documentsMenu_)
        documentsMenu_->menuAction()->setVisible(!documentsMenu_->isEmpty());
    if (!paneMenu_)
        return;
    // The actions belong to their panes, so clearing only takes them out of the menu.
    paneMenu_->clear();
    for (kelvor::PaneAction* action : kelvor::PaneAction::getList())
        paneMenu_->addAction(action);
    paneMenu_->menuAction()->setVisible(!paneMenu_->isEmpty());
}

void KelvorMainWindow::registerModule(kelvor::GuiModule* module)
{
    if (!module)
        return;
    kelvor::GuiModuleList* list = kelvor::GuiModuleList::instance();
    if (!list) {
        ownModuleList_ = std::make_unique<kelvor::GuiModuleList>();
        list = ownModuleList_.get();
    }
    module->setParent(this);
    list->add(module->getPluginName(), module);
    modules_.append(module);
}

void KelvorMainWindow::initializeModules()
{
    for (kelvor::GuiModule* module : getModules())
        module->initialize(this);
}

QList<kelvor::GuiModule*> KelvorMainWindow::getModules() const
{
    QList<kelvor::GuiModule*> out;
    for (const QPointer<kelvor::GuiModule>& module : modules_)
        if (module)
            out.append(module.data());
    return out;
}

void KelvorMainWindow::setLayout(kelvor::PresetLayout layout)
{
    for (kelvor::GuiModule* module : getModules())
        module->setLayout(layout);
}

kelvor::FileDataList KelvorMainWindow::getProjectFileList() const
{
    QList<QPair<QString, kelvor::FileData>> entries;
    kelvor::FileData project;
    project.name_ = projectPath_;
    project.type_ = QStringLiteral("ProjectFile");
    project.state_ = projectPath_.isEmpty() ? kelvor::FileData::Closed : kelvor::FileData::Opened;
    entries.append({projectPath_, project});
    for (kelvor::GuiModule* module : getModules()) {
        const kelvor::FileDataList files = module->getProjectFileList();
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            entries.append({it.key(), it.value()});
    }
    // A multi-map puts a new entry before those of the same path, so inserting from the back
    // leaves each path's entries in the order above.
    kelvor::FileDataList out;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        out.insert(it->first, it->second);
    return out;
}

void KelvorMainWindow::closeEvent(QCloseEvent* e)
{
    GuiProgram* program = GuiProgram::global_;
    // Once the program is ending (the engine's quit, an earlier close) nothing asks again; a
    // second close while the questions show waits for their answers.
    if (askingToEnd_) {
        e->ignore();
        return;
    }
    if (program && !program->quitRequested()) {
        askingToEnd_ = true;
        const bool end = askToEndProgram();
        askingToEnd_ = false;
        if (!end) {
            e->ignore();
            return;
        }
    }
    if (GuiKernelInput::isProcessing()) {
        // The running command unwinds at the engine's next poll; the program then ends.
        e->ignore();
        if (program)
            program->requestQuit();
        return;
    }
    e->accept();
    if (program)
        program->requestQuit();
}

void FullMainWindow::addTerminalActions(TerminalModule* terminal)
{
    // Call, Save, Save As and Restore at the top of the File menu, each group closed by one of
    // the module's separators.
    QMenu* file = getFileMenu();
    QAction* first = file->actions().isEmpty() ? nullptr : file->actions().first();
    file->insertActions(first, {terminal->getCallAction(), terminal->getSeparatorAction(),
                                terminal->getSaveAction(), terminal->getSaveAsAction(),
                                terminal->getRestoreAction(), terminal->getSepAction()});
}

FullMainWindow::FullMainWindow(QWidget* parent) : KelvorMainWindow(parent) {}

FullMainWindow::~FullMainWindow() = default;

void KelvorMainWindow::addWorkspace()
{
    kelvor::KelvorSplitter* central = getCentralSplitter();
    if (!central || tiledViewer_)
        return;
    workspaceDelegate_ = std::make_unique<WorkspaceDelegate>(this);
    tiledViewer_ = new TiledViewer(*workspaceDelegate_, 0, nullptr);
    tiledViewer_->setObjectName(QStringLiteral("Workspace"));
    workspaceDelegate_->setWorkspace(tiledViewer_);
    if (auto* label = central->findChild<QLabel*>(QStringLiteral("CentralArea"))) {
        central->replaceWidget(central->indexOf(label), tiledViewer_);
        delete label;
    } else {
        central->insertWidget(0, tiledViewer_);
    }
    tiledViewer_->show();
    tiledViewer_->init();
    central->setStretchFactor(0, 3);
    // Three fifths of the height for the workspace: the splitter takes these as proportions
    // when it is first laid out (the tiles' size hints alone would leave it a strip).
    if (central->count() == 2)
        central->setSizes({3000, 2000});
}

void KelvorMainWindow::onCreateModelStatePage(kelvor::IPage* page)
{
    auto* pane = dynamic_cast<ModelStatePage*>(page);
    EditorModule* editor = EditorModule::instance();
    if (!pane || !editor)
        return;
    connect(pane, qOverload<const QString&>(&ModelStatePage::openFile), editor,
            qOverload<const QString&>(&EditorModule::openDataFile), Qt::UniqueConnection);
}

namespace {
// Test switch: KELVOR_MODEL_DEMO names the demo model library, whose registration function
// adds its type, operation and plot item. A file that does not load, or lacks the function,
// costs one warning; nothing of the demo exists without the variable.
void loadModelDemo()
{
    const QString file = qEnvironmentVariable("KELVOR_MODEL_DEMO");
    if (file.isEmpty())
        return;
    try {
        using Register = void (*)();
        auto* registerDemo =
            reinterpret_cast<Register>(dynamic::findFunction(QFileInfo(file), "kelvorRegisterViewDemo"));
        registerDemo();
    } catch (const std::exception& e) {
        shared::outputToDebugConsole(std::string("Warning: the model demo was not loaded: ") + e.what());
    }
}
} // namespace

void FullMainWindow::initialize()
{
    KelvorMainWindow::initialize();
    // The built-in colour ramps, in the order the ramp lists show them; the registry refuses a
    // keyword it holds already, so a second call adds none.
    ColorRampRegistry& ramps = ColorRampRegistry::instance();
    ramps.add(new colorramps::Rainbow);
    ramps.add(new colorramps::Grayscale);
    ramps.add(new colorramps::BlueWhiteRed);
    ramps.add(new colorramps::BlueCyanWhiteYellowRed);
    ramps.add(new colorramps::GreenWhiteRed);
    ramps.add(new colorramps::WhiteRed);
    ramps.add(new colorramps::WhiteBlue);
    // One prototype per plot-item type, without a parent; creating an item clones the one under
    // its keyword (the registry replaces a prototype of the same name, so a second call adds none).
    PlotItemRegistry* items = PlotItemRegistry::instance();
    items->add(new PlotItemHist(nullptr));
    items->add(new PlotItemTable(nullptr));
    items->add(new PlotItemScaleBox(nullptr));
    items->add(new PlotItemUDScalar(nullptr));
    items->add(new PlotItemUDVector(nullptr));
    items->add(new PlotItemUDTensor(nullptr));
    items->add(new PlotItemLabel(nullptr));
    items->add(new PlotItemLocation(nullptr));
    items->add(new PlotItemParticleTrace(nullptr, 0));
    items->add(new PlotItemFOS(nullptr, 0));
    getHelpMenu()->addAction(QStringLiteral("&Examples..."), this, &FullMainWindow::onExamples);
    // The model-object registries exist before the model and plot modules take their entries.
    modelTypes_ = std::make_unique<ModelObjectTypeRegistry>();
    modelOperations_ = std::make_unique<ModelOperationRegistry>();
    loadModelDemo();
    // After the demo's operation, which stays the pages' first mode.
    modelOperations_->registerModelOperation(new GroupMOp(this));
    // The one type manager and its user-defined data entries, before the modules.
    typeManager_ = std::make_unique<TypeManager>();
    typeManager_->registerEntry(new TypeEntryUDScalar);
    typeManager_->registerEntry(new TypeEntryUDVector);
    typeManager_->registerEntry(new TypeEntryUDTensor);
    // The range previews of the user-defined data under their objects' types. The registry
    // keeps them without owning them, so the one set lives as long as the program.
    static PlotItemRangeUDScalar* const scalarFilter = new PlotItemRangeUDScalar;
    static PlotItemRangeUDVector* const vectorFilter = new PlotItemRangeUDVector;
    static PlotItemRangeUDTensor* const tensorFilter = new PlotItemRangeUDTensor;
    PlotItemRegistry* plotItems = PlotItemRegistry::instance();
    plotItems->registerFilterPlotItem(scalarFilter, TypeEntryUDType<IUDScalarList>::type());
    plotItems->registerFilterPlotItem(vectorFilter, TypeEntryUDType<IUDVectorList>::type());
    plotItems->registerFilterPlotItem(tensorFilter, TypeEntryUDType<IUDTensorList>::type());
    // The GUI range elements, before the modules that edit ranges.
    rangeElements_ = std::make_unique<GuiRangeElementRegistry>();
    rangeElements_->addStandard();
    // The modules are created and registered here, in this order: the project module
    // ("Project"; its guiCommand slot takes GuiKernelOutput's guiCommandSignal), the editor
    // ("Editor"), the console ("Terminal"), the model pane ("Model", not built yet) and the
    // plots ("Plot").
    auto* project = new ProjectModule();
    registerModule(project);
    if (GuiKernelOutput* output = GuiKernelOutput::global_)
        connect(output, &GuiKernelOutput::guiCommandSignal, project, &ProjectModule::guiCommand,
                Qt::DirectConnection);
    auto* editor = new EditorModule();
    registerModule(editor);
    auto* terminal = new TerminalModule();
    registerModule(terminal);
    registerModule(new KelvorModelModule());
    addModelPaneAction();
    registerModule(new PlotModule());
    initializeModules();
    addTerminalActions(terminal);
    // The console, the default page, first in the console tab area.
    auto* console = new TerminalPage(true);
    console->finishConstruction();
    auto* dock = new kelvor::KelvorDockWidget(console, this);
    console->useDockWidget();
    addDockWidget(dock, nullptr, 0);
    // A warning picked at the console shows its line in the editor.
    connect(console, &TerminalPage::warningSelected, editor, &EditorModule::onWarning);
    // The State Record pane after the console; its files open in the editor.
    auto* record = new ModelStatePage(nullptr);
    record->finishConstruction();
    auto* recordDock = new kelvor::KelvorDockWidget(record, this);
    record->useDockWidget();
    addDockWidget(recordDock, dock, 0);
    onCreateModelStatePage(record);
    // The scripting globals after the State Record.
    auto* tavi = new TaviGlobalPage(nullptr);
    tavi->finishConstruction();
    auto* taviDock = new kelvor::KelvorDockWidget(tavi, this);
    tavi->useDockWidget();
    addDockWidget(taviDock, recordDock, 0);
    addWorkspace();
}

void FullMainWindow::addModelPaneAction()
{
    // The Model pane, made the first time it is asked for; the tile key of its dock is
    // "Model_Model". From the Pane menu it goes into the workspace's focus tile (a tile menu
    // places it itself).
    auto* action = new kelvor::CreatePaneAction(
        QStringLiteral("Model"), [] { return new KelvorModelPage(nullptr); }, this, this);
    connect(action, &QAction::triggered, this, [this, action] {
        QDockWidget* dock = action->getDock();
        if (dock && dockWidgetArea(dock) != Qt::NoDockWidgetArea)
            addDockWidget(dock, nullptr, 0);
    });
}

void FullMainWindow::onExamples()
{
    // Modeless; the dialog deletes itself when it opens an example or is cancelled. A
    // constructor that throws frees it, and the exception reaches the application's notify.
    auto* examples = new ExampleWidget(this);
    examples->show();
}

} // namespace kelvorxd
