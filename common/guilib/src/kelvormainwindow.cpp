// The main window: start-up steps, menus, closing.
#include "guilib/src/kelvormainwindow.h"

#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/ikernel.h"
#include "shared/src/returncode.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <cstdio>
#include <exception>

namespace kelvorxd {

KelvorMainWindow* KelvorMainWindow::global_ = nullptr;

namespace {
// The event that runs the next start-up step.
const QEvent::Type stepEvent = QEvent::Type(QEvent::User + 184);
} // namespace

KelvorMainWindow::KelvorMainWindow(QWidget* parent) : kelvor::MainWindow(parent)
{
    global_ = this;
    setObjectName(QStringLiteral("KelvorMainWindow"));
    setWindowTitle(KelvorApplication::getLabel(true));
}

KelvorMainWindow::~KelvorMainWindow()
{
    if (global_ == this)
        global_ = nullptr;
    kelvor::MainWindow::global_ = nullptr;
    if (GuiKernelOutput* output = GuiKernelOutput::global_)
        output->setStatusBar(nullptr);
    if (GuiKernel* kernel = GuiKernel::instance())
        kernel->shutdown();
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
    case 10:
        show();
        return true;
    case 14: {
        // The program's own words first; what is left goes on to the engine.
        QStringList rest;
        for (const QString& a : arguments_) {
            if (a == QLatin1String("--auto-test")) {
                if (GuiKernelInput* input = GuiKernelInput::global_)
                    input->setAutoTestMode(true);
            } else {
                rest << a;
            }
        }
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
    documentsMenu_ = menuBar()->addMenu(QStringLiteral("&Documents"));
    paneMenu_ = menuBar()->addMenu(QStringLiteral("&Pane"));
    helpMenu_ = menuBar()->addMenu(QStringLiteral("&Help"));
    GuiProgram* program = GuiProgram::global_;
    if (program) {
        helpMenu_->addAction(program->f1HelpAction());
        auto* bar = addToolBar(QStringLiteral("Execute"));
        bar->setObjectName(QStringLiteral("ExecuteToolBar"));
        bar->addWidget(program->createExecuteButton(bar));
        addAction(program->f1HelpAction());
    }
    auto* centre = new QLabel(this);
    centre->setObjectName(QStringLiteral("CentralArea"));
    centre->setAlignment(Qt::AlignCenter);
    centre->setText(KelvorApplication::getLabel(true));
    setCentralWidget(centre);
    statusBar()->showMessage(QStringLiteral("Ready"));
    if (GuiKernelOutput* output = GuiKernelOutput::global_)
        output->setStatusBar(statusBar());
    resize(900, 600);
}

void KelvorMainWindow::addFileMenu()
{
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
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
    undoSeparator_ = editMenu_->addSeparator();
    cut_ = editMenu_->addAction(QStringLiteral("Cu&t"));
    cut_->setShortcut(QKeySequence::Cut);
    copy_ = editMenu_->addAction(QStringLiteral("&Copy"));
    copy_->setShortcut(QKeySequence::Copy);
    paste_ = editMenu_->addAction(QStringLiteral("&Paste"));
    paste_->setShortcut(QKeySequence::Paste);
    selectAll_ = editMenu_->addAction(QStringLiteral("Select &All"));
    selectAll_->setShortcut(QKeySequence::SelectAll);
    connect(editMenu_, &QMenu::aboutToShow, this, &KelvorMainWindow::onEditMenuAboutToShow);
    onEditMenuAboutToShow();
}

void KelvorMainWindow::onEditMenuAboutToShow()
{
    Q_EMIT editMenuAboutToShow();
    // No page is active yet: nothing to undo, cut, copy, paste or select.
    for (QAction* a : {undo_, cut_, copy_, paste_, selectAll_})
        if (a)
            a->setEnabled(false);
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
}

void KelvorMainWindow::closeEvent(QCloseEvent* e)
{
    GuiProgram* program = GuiProgram::global_;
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

void FullMainWindow::initialize()
{
    KelvorMainWindow::initialize();
}

} // namespace kelvorxd
