// The test main window and its pages.
#include "guihost/src/testmainwindow.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd::test {

// In tiled mode the constructor returns early and workspace_ stays null. The overrides below test
// that pointer to choose between the base class's behaviour and the simple splitter, so it must
// not be set in tiled mode.
TestMainWindow::TestMainWindow(QWidget* parent, Workspace workspace) : KelvorMainWindow(parent)
{
    setObjectName(QStringLiteral("TestMainWindow"));
    initialize();
    if (workspace == Workspace::tiled) {
        addWorkspace();
        return;
    }
    workspace_ = new kelvor::KelvorSplitter(Qt::Horizontal);
    workspace_->setObjectName(QStringLiteral("Workspace"));
    getCentralSplitter()->insertWidget(0, workspace_);
    if (auto* label = getCentralSplitter()->findChild<QLabel*>(QStringLiteral("CentralArea")))
        label->hide();
    getCentralSplitter()->setStretchFactor(0, 3);
    tileMenu_ = new QMenu(QStringLiteral("Tile"), this);
    tileMenu_->setObjectName(QStringLiteral("TileMenu"));
    tileMenu_->addAction(QStringLiteral("Split Horizontally"));
    tileMenu_->addAction(QStringLiteral("Split Vertically"));
    selectorMenu_ = new QMenu(QStringLiteral("Documents"), this);
    selectorMenu_->setObjectName(QStringLiteral("SelectorMenu"));
    // Refilled at each opening, so it lists the docks that are in the viewer at that moment. The
    // entries show titles only; no handler is connected to them.
    connect(selectorMenu_, &QMenu::aboutToShow, this, [this]() {
        selectorMenu_->clear();
        for (kelvor::KelvorDockWidget* d : kelvor::KelvorDockWidget::all())
            if (d->inTiledViewer())
                selectorMenu_->addAction(d->getTitle());
    });
}

// The dock must exist around the page before useDockWidget() binds the page to it, and the tool
// bar is filled last, once the dock has been placed.
kelvor::KelvorDockWidget* TestMainWindow::addPage(Page* page)
{
    page->finishConstruction();
    auto* dock = new kelvor::KelvorDockWidget(page, this);
    page->useDockWidget();
    addDockWidget(dock, nullptr, 0);
    page->fillToolbar();
    return dock;
}

void TestMainWindow::showOverlay(QDockWidget* dock, bool show)
{
    // Recorded in both modes; only the tiled window goes on to the base class.
    overlays_.append({dock, show});
    if (!workspace_)
        KelvorMainWindow::showOverlay(dock, show);
}

bool TestMainWindow::addToWorkspace(kelvor::KelvorDockWidget* dock, QDockWidget* beside,
                                    int side)
{
    if (!workspace_)
        return KelvorMainWindow::addToWorkspace(dock, beside, side);
    dock->setInTiledViewer(true);
    dock->setLayoutArea(QStringLiteral("Main"));
    // A new tile goes right after beside: with tiles A, B and beside A, at is 0 and the dock lands
    // at index 1, giving A, new, B. A null beside, or one outside the splitter, gives -1 and the
    // dock is appended. The side argument plays no part here.
    const int at = beside ? workspace_->indexOf(beside) : -1;
    workspace_->insertWidget(at >= 0 ? at + 1 : workspace_->count(), dock);
    dock->show();
    return true;
}

bool TestMainWindow::removeFromWorkspace(kelvor::KelvorDockWidget* dock)
{
    if (!workspace_)
        return KelvorMainWindow::removeFromWorkspace(dock);
    // A dock outside the splitter, or one whose page is not an EditorPage, is refused before
    // anything changes.
    if (workspace_->indexOf(dock) < 0 || !dynamic_cast<EditorPage*>(dock->getPage()))
        return false;
    dock->hide();
    // Reparenting to the window takes the dock out of the splitter, before the editor module gets
    // it. With no editor module the dock stays a hidden child of the window, and the result is
    // still true.
    dock->setParent(this);
    dock->setInTiledViewer(false);
    if (EditorModule* module = EditorModule::instance())
        module->closeDataFileWidget(dock);
    return true;
}

QMenu* TestMainWindow::getTileMenuForWidget(QWidget& dock) const
{
    return workspace_ ? tileMenu_ : KelvorMainWindow::getTileMenuForWidget(dock);
}

QMenu* TestMainWindow::getSelectorMenuForWidget(QWidget& dock) const
{
    return workspace_ ? selectorMenu_ : KelvorMainWindow::getSelectorMenuForWidget(dock);
}

TestConsolePage::TestConsolePage(const QString& typeName, const QString& title, QWidget* parent)
    : ConsoleTabsPage(parent), typeName_(typeName)
{
    setObjectName(typeName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    layout->addWidget(text_);
    setPageTitle(title);
}

QAction* TestConsolePage::addToolbarAction(const QString& text)
{
    // The page owns the action through its parent; the list only refers to it.
    auto* a = new QAction(text, this);
    actions_ << a;
    return a;
}

TestTilePage::TestTilePage(const QString& title, QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("Document"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QLabel(title, this);
    body->setAlignment(Qt::AlignCenter);
    // A QLabel takes no focus by default; this lets a click or Tab focus the tile's body.
    body->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(body);
    setFocusPolicy(Qt::StrongFocus);
    setPageTitle(title);
}

QAction* TestTilePage::addToolbarAction(const QString& text)
{
    auto* a = new QAction(text, this);
    actions_ << a;
    return a;
}

} // namespace kelvorxd::test
