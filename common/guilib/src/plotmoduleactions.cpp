// The plot module's context actions (the tool bar and the menu a plot page shows), the slots
// that act on the last active page, the project plot list's delete and rename, copying plots,
// adding plot items and the one-shot tool prototypes.
#include "guilib/src/plotmoduleactions.h"

#include "guilib/src/attributedialog.h"
#include "guilib/src/controlpanelentryplotpage.h"
#include "guilib/src/interactivetargetplotpage.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtGui/QIcon>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace kelvorxd {

// Builds the plot actions once and turns user commands into calls on a plot page. Tool bar and
// menu requests are answered from two stored lists, which share some QAction objects, so a
// triggered action reaches the same slot from either place. Most slots take their target from
// lastActive() and forward to it, so they need that call to deliver a page. Slots that take a name
// go through getByName instead, which also finds hidden plots. New content is made by cloning a
// prototype or by copying a page's display. The two static function objects, when set, run in
// place of the modal dialogs.
std::function<void(AttributeDialog&)> PlotModule::attributeDialogRunner_;
// Receives parent, caption, directory and file mask, in that order, and returns the chosen path;
// an empty result means that nothing is opened.
std::function<QString(QWidget*, const QString&, const QString&, const QString&)>
    PlotModule::openFileRunner_;

namespace {

// The menu button of the context tool bar: the picture for the normal mode and the off state,
// no text, the menu it opens.
QPushButton* menuButton(QWidget* parent, const char* icon, const char* toolTip, QMenu* menu)
{
    auto* button = new QPushButton(parent);
    QIcon picture;
    picture.addFile(QString::fromLatin1(icon), QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(picture);
    button->setText(QString());
    button->setToolTip(QString::fromLatin1(toolTip));
    button->setStyleSheet(QStringLiteral("text-align:left; border: 0"));
    // QPushButton does not take ownership of the menu, so a button can be destroyed with its tool
    // bar while the menu goes on serving other buttons.
    button->setMenu(menu);
    return button;
}

} // namespace

ExportToolAction::ExportToolAction(QMenu* exportMenu, QObject* parent)
    : QWidgetAction(parent), exportMenu_(exportMenu)
{
}

// Qt calls this for each container the action is put into. Every tool bar therefore gets its own
// button, while all of them open the one menu held here.
QWidget* ExportToolAction::createWidget(QWidget* parent)
{
    return menuButton(parent, ":/Icons/export.svg", "Export current plot to a file", exportMenu_);
}

FileToolAction::FileToolAction(QMenu* plotActionMenu, QObject* parent)
    : QWidgetAction(parent), plotActionMenu_(plotActionMenu)
{
}

QWidget* FileToolAction::createWidget(QWidget* parent)
{
    return menuButton(parent, ":/Icons/plot.svg", "Act on active plot", plotActionMenu_);
}

// --- The context actions

void PlotModule::buildContextActions()
{
    // A filled tool list means an earlier call did the work, so repeated calls add no second set.
    // Without a main window nothing is built, and a later call can still do it.
    if (!actionListTool_.isEmpty() || !kelvor::MainWindow::global_)
        return;
    plotModeAction_ = new QAction(tr("View Modes"), this);
    // The menu is a child of the main window, which deletes it; the action only refers to it.
    plotModeAction_->setMenu(new QMenu(kelvor::MainWindow::global_));

    // Must come before the FileToolAction, whose constructor copies the pointer plotActionMenu_ as
    // it is at that moment. The second call, further down, passes the menu entry instead of null.
    // The export pair follows the same order.
    getPlotActions(nullptr);
    auto* fileTool = new FileToolAction(plotActionMenu_, this);
    fileTool->setIcon(QIcon(QStringLiteral(":/Icons/plot.svg")));
    auto* plot = new QAction(QIcon(QStringLiteral(":/Icons/plot.svg")), tr("Plot"), this);
    plot->setToolTip(tr("Plot operations"));
    getPlotActions(plot);

    getExportOptions(nullptr);
    auto* exportTool = new ExportToolAction(exportMenu_, this);
    exportTool->setIcon(QIcon(QStringLiteral(":/Icons/exportmenu.svg")));
    auto* exported = new QAction(QIcon(QStringLiteral(":/Icons/exportmenu.svg")), tr("Export"), this);
    exported->setToolTip(tr("Export current plot to a file"));
    getExportOptions(exported);

    auto* reset = new QAction(QIcon(QStringLiteral(":/Icons/reset.svg")), tr("Reset Plot View"), this);
    reset->setToolTip(tr("Reset plot view (Ctrl+R)"));
    reset->setShortcut(QKeySequence(tr("Ctrl+R")));
    connect(reset, &QAction::triggered, this, &PlotModule::reset);
    auto* regenerate =
        new QAction(QIcon(QStringLiteral(":/Icons/plotrefresh.svg")), tr("Regenerate Plot"), this);
    regenerate->setToolTip(tr("Regenerate the current plot (F5)"));
    regenerate->setShortcut(QKeySequence(tr("F5")));
    connect(regenerate, &QAction::triggered, this, &PlotModule::regenerate);
    auto* separator = new QAction(this);
    separator->setSeparator(true);

    // The first two entries differ because the tool bar needs widget actions and the menu plain
    // ones. Reset and regenerate are the same objects in both lists, so Ctrl+R and F5 each belong
    // to one action and do not become ambiguous.
    actionListTool_ = {fileTool, exportTool, reset, regenerate, separator};
    actionListMenu_ = {plot, exported, reset, regenerate};
}

void PlotModule::buildPlotHelpAction()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/Icons/arrow_on.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/Icons/arrow_off.png"), QSize(), QIcon::Normal, QIcon::Off);
    plotHelpAction_ = new QAction(icon, tr("Plot Control Help"), this);
    plotHelpAction_->setIconText(tr("Plot Control Help"));
    plotHelpAction_->setToolTip(tr("Plot Control Help - describe interactive plot controls."));
    plotHelpAction_->setShortcut(QKeySequence(Qt::Key_F1));
    plotHelpAction_->setShortcutContext(Qt::ApplicationShortcut);
    // A disabled action ignores its shortcut too, so F1 does nothing here until the action is
    // enabled.
    plotHelpAction_->setEnabled(false);
    connect(plotHelpAction_, &QAction::triggered, this, &PlotModule::onPlotHelp);
}

void PlotModule::onRequestActionList(QList<QAction*>* list, bool toolbar)
{
    if (!list)
        return;
    // The tool bar request returns before the view modes are touched; only a menu request
    // refreshes them.
    if (toolbar) {
        *list << actionListTool_;
        return;
    }
    // The modes are the last active page's: whatever an earlier request put in goes first.
    if (QMenu* modes = plotModeAction_ ? plotModeAction_->menu() : nullptr) {
        // actions() returns its list by value, so removing entries does not disturb the loop. With
        // no last active page the menu simply stays empty.
        for (QAction* action : modes->actions())
            modes->removeAction(action);
        if (PlotPage* page = PlotPage::lastActive_)
            page->fillInteractiveModes(modes);
    }
    *list << actionListMenu_;
}

void PlotModule::onPlotHelp()
{
    if (kelvor::Application* app = kelvor::Application::global_)
        app->showContextHelp(QStringLiteral("ui/doc/views/quickref.html"), QString(), QString());
}

// --- The slots on the last active page

void PlotModule::reset()
{
    PlotPage* page = lastActive();
    if (View* view = page->getView())
        view->resetView(true, false);
}

void PlotModule::regenerate() { lastActive()->regenerateAll(); }

void PlotModule::save() { lastActive()->save(); }

void PlotModule::saveAs() { lastActive()->saveAs(); }

void PlotModule::printPlot(bool interactive) { lastActive()->executePrint(interactive); }

void PlotModule::renamePlot() { lastActive()->rename(); }

void PlotModule::cancelAllModes() { lastActive()->cancelAllModes(); }

// The three bitmap slots differ only in the target handed to saveImage: a file the user selects,
// an automatic file or the clipboard.
void PlotModule::exportPlotBitmap() { lastActive()->saveImage(PlotPage::FileSelect); }

void PlotModule::exportPlotBitmapAuto() { lastActive()->saveImage(PlotPage::FileAuto); }

void PlotModule::exportPlotBitmapClipboard() { lastActive()->saveImage(PlotPage::Clipboard); }

void PlotModule::exportPlotData() { lastActive()->exportCommandsToFile(); }

void PlotModule::exportPlotDXF() { lastActive()->exportToDXF(); }

void PlotModule::exportPlotPostscript() { lastActive()->exportToPostscript(); }

void PlotModule::exportPlotPDF() { lastActive()->exportToPDF(); }

void PlotModule::exportPlotSVG() { lastActive()->exportToSVG(); }

void PlotModule::exportPlotCSV() { lastActive()->exportToCSV(); }

void PlotModule::deletePlot()
{
    const PlotPage* page = lastActive();
    const PlotPageProperties* properties = page->getProperties();
    // The name is passed as a QString of its own, so it does not depend on the page's properties
    // while the page is being removed.
    deletePlot(properties ? QString(properties->getName()) : QString());
}

void PlotModule::deletePlot(const QString& name)
{
    // Sent first, so directly connected receivers run while the page still exists and the project
    // still lists it.
    Q_EMIT plotDestroyed(name);
    removePlotFromProject(name);
    // A hidden plot is brought back by getByName and then deleted like an open one. If the name is
    // unknown, the module is not marked modified.
    if (PlotPage* page = getByName(name)) {
        // Deletion waits for the event loop, so a slot started from the page's own menu can still
        // return through it.
        page->deleteLater();
        markModified();
    }
}

void PlotModule::renamePlot(const QString& name)
{
    // A hidden plot is shown again before its rename starts; an unknown name is ignored.
    if (PlotPage* page = getByName(name))
        page->rename();
}

void PlotModule::copyPlot()
{
    PlotPage* source = lastActive();
    source->cancelAllModes();
    const PlotPageProperties* properties = source->getProperties();
    // Copying "Plot1" asks for a page named "Plot1_Copy".
    const QString name =
        (properties ? QString(properties->getName()) : QString()) + QStringLiteral("_Copy");
    PlotPage* page = create(0, name, true, true);
    page->copyDisplay(source->getDisplay(), true, true);
    if (KelvorMainWindow* main = KelvorMainWindow::global_)
        if (kelvor::KelvorDockWidget* dock = page->getKelvorDock())
            main->addDockWidget(dock, nullptr, 0);
    // The project entries use the name the new page reports, not the one requested above. They are
    // made even when there is no main window to dock the page in.
    addPlotToProject(page->getTabName());
    markPlotOpened(page->getTabName());
    page->repaint();
}

void PlotModule::openNewPlot()
{
    const QPair<QString, QString> captionMask = PlotPage::getFileCaptionMask(QStringLiteral("open"));
    QWidget* parent = kelvor::Application::getCenterWidget();
    const QString directory = kelvor::getCurrentDirectory();
    const QString file =
        openFileRunner_
            ? openFileRunner_(parent, captionMask.first, directory, captionMask.second)
            : kelvor::KelvorFileDialog::getOpenFileName(parent, captionMask.first, directory,
                                                        captionMask.second);
    if (!file.isEmpty())
        open(file, false);
}

// --- Plot items and tools

void PlotModule::connectControlPanelEntryToModule(ControlPanelEntryPlotPage* entry)
{
    if (entry)
        connect(entry, &ControlPanelEntryPlotPage::addPlotItem, this,
                qOverload<const PlotItem*, uint>(&PlotModule::addPlotItem));
}

PlotItem* PlotModule::addPlotItem(const PlotItem* prototype, uint type)
{
    return addPlotItem(prototype, type, false);
}

PlotItem* PlotModule::addPlotItem(const PlotItem* prototype, uint type, bool presetAttributes)
{
    PlotPage* page = lastActive();
    if (!prototype)
        return nullptr;
    // The prototype stays untouched and reusable; the page gets a clone. A null prototype or a
    // failed clone yields null and leaves the page as it was.
    PlotItem* item = prototype->safeClone(page, type, presetAttributes);
    if (!item)
        return nullptr;
    // Runs before the item is added, so the page receives it with the edited attributes. The
    // dialog's result is not consulted: the item is added however it closes.
    if (presetAttributes) {
        AttributeDialog dialog(page, item, true);
        if (attributeDialogRunner_)
            attributeDialogRunner_(dialog);
        else
            dialog.exec();
    }
    page->add(item);
    return item;
}

void PlotModule::registerInteractiveTarget(InteractiveTargetPlotPage* prototype)
{
    // Registering the same object twice has no effect, so no page gets a second clone of it.
    if (!prototype || interactiveList_.contains(prototype))
        return;
    interactiveList_ << prototype;
    // Each new prototype passes here, and the unique connection keeps onTimeout from running
    // several times per tick.
    connect(&timer_, &QTimer::timeout, this, &PlotModule::onTimeout, Qt::UniqueConnection);
    // Each open page gets its own clone: with three pages open, one call makes three. Entries
    // whose page has since been deleted read as null and are skipped.
    for (const QPointer<PlotPage>& page : openPages())
        if (page)
            page->registerInteractiveTarget(prototype->clone(page));
}

} // namespace kelvorxd
