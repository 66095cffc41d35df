// The plot module's plot and export menus, the slots around them and the information box's
// slots (the box itself: floatinfo.cpp).
#include "guilib/src/floatinfo.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"

#include "drawitem/src/plotitem.h"

#include <QtCore/QDebug>
#include <QtGui/QIcon>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace kelvorxd {

namespace {

// One menu entry: its icon, text and the module's slot; shortcut and tool tip when it has them.
struct MenuEntry {
    // Resource path of the image. In the separator row this is null like the text and the slot.
    const char* icon;
    const char* text;
    // Name of the operation to run, which doubles as the row's key: null makes a separator, and
    // the export menu compares the name to find the data and CSV rows.
    const char* slot;
    const char* shortcut = nullptr;
    const char* toolTip = nullptr;
};

} // namespace

// Hands out a plain pointer that may be null. The freeze and timeout slots below test it for that
// reason before they use the box.
PlotModule::FloatInfo* PlotModule::floatingInfo() const { return floatingInfo2_.data(); }

// Runs the operation a menu entry names. The name is looked up in the meta-object at run time, so
// it must belong to a slot or invokable method callable without arguments; a misspelt one still
// compiles and shows up only as the warning below.
void PlotModule::callSlot(const char* slot)
{
    // This one is called directly, so it does not depend on the lookup by name.
    if (qstrcmp(slot, "createAndName") == 0) {
        createAndName();
        return;
    }
    // With a direct connection the operation has finished when invokeMethod returns, so callers
    // can rely on its effects.
    if (!QMetaObject::invokeMethod(this, slot, Qt::DirectConnection))
        qWarning() << "The plot module has no operation" << slot;
}

// Builds the plot menu on the first call and keeps it in plotActionMenu_; later calls attach the
// same menu to another action. A null action only builds the menu.
void PlotModule::getPlotActions(QAction* plotActions)
{
    if (!plotActionMenu_) {
        static const MenuEntry entries[] = {
            {":/Icons/plot.svg", "New Plot...", "createAndName"},
            {":/Icons/plotduplicate.svg", "Duplicate plot", "copyPlot"},
            {":/Icons/rename.svg", "Rename...", "renamePlot"},
            {":/Icons/print.svg", "Print...", "printPlot"},
            {":/Icons/delete.svg", "Delete", "deletePlot"},
        };
        // QAction::setMenu does not take ownership, so the menu belongs to no action it is
        // attached to and can be shared by several.
        plotActionMenu_ = new QMenu;
        for (const MenuEntry& entry : entries) {
            QAction* action = plotActionMenu_->addAction(QIcon(QString::fromLatin1(entry.icon)),
                                                         QString::fromLatin1(entry.text));
            // The lambda keeps the pointer to the string literal, which lives as long as the
            // program, and not a reference to the loop variable.
            const char* slot = entry.slot;
            connect(action, &QAction::triggered, this, [this, slot]() { callSlot(slot); });
        }
    }
    if (plotActions)
        plotActions->setMenu(plotActionMenu_);
}

// Works like getPlotActions, with one shared menu built on the first call, but its entries depend
// on whether a kernel exists and its CSV entry is updated each time the menu opens.
void PlotModule::getExportOptions(QAction* exportAction)
{
    if (!exportMenu_) {
        static const MenuEntry entries[] = {
            {":/Icons/export_png", "Bitmap...", "exportPlotBitmap", nullptr,
             "Export to bitmap file - open dialog to specify file name."},
            {":/Icons/export_png", "Bitmap->Autoname (no dialog)", "exportPlotBitmapAuto", "Ctrl+B",
             "Export to bitmap file - automatically determine file name.  Uses last bitmap file "
             "dialog settings."},
            {":/Icons/paste.svg", "Copy to clipboard", "exportPlotBitmapClipboard", "Ctrl+Shift+B",
             "Copy bitmap to clipboard for later paste.  Uses last bitmap file dialog settings."},
            {":/Icons/data.svg", "Data File...", "exportPlotData", nullptr, "Export to data file."},
            {":/Icons/export_plt.svg", "PLT File...", "save"},
            {":/Icons/export_dxf.svg", "DXF File...", "exportPlotDXF", nullptr, "Export to DXF file."},
            {":/Icons/export_pdf.svg", "PDF File...", "exportPlotPDF", nullptr, "Export to pdf file."},
            {":/Icons/export_svg.svg", "SVG File...", "exportPlotSVG", nullptr, "Export to SVG file."},
            {":/Icons/export_csv.svg", "CSV File...", "exportPlotCSV", nullptr,
             "Export data to CSV file."},
            {nullptr, nullptr, nullptr},
            {":/Icons/export_workspace.svg", "Workspace to bitmap...", "exportAllPlotsToBitmap",
             nullptr,
             "Export to file all visible plots in the workspace - open dialog to specify file "
             "name."},
        };
        // Asked once, while the menu is built: a kernel that appears later does not bring the data
        // entry into a finished menu.
        const bool withData = GuiKernel::instance() != nullptr;
        exportMenu_ = new QMenu;
        for (const MenuEntry& entry : entries) {
            // Tested first, because the separator row has no icon, text or slot from which to make
            // an action.
            if (!entry.slot) {
                exportMenu_->addSeparator();
                continue;
            }
            const char* slot = entry.slot;
            const bool csv = qstrcmp(slot, "exportPlotCSV") == 0;
            if (!withData && qstrcmp(slot, "exportPlotData") == 0)
                continue;
            QIcon icon(QString::fromLatin1(entry.icon));
            // Greyed, the CSV entry keeps its image.
            if (csv)
                icon.addFile(QString::fromLatin1(entry.icon), QSize(), QIcon::Disabled);
            QAction* action = exportMenu_->addAction(icon, QString::fromLatin1(entry.text));
            // The keys are shown here; their application-wide binding is the module's own
            // (initialize), as a second one would make both ambiguous.
            if (entry.shortcut) {
                action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
                action->setShortcutContext(Qt::WidgetShortcut);
            }
            if (entry.toolTip)
                action->setToolTip(QString::fromLatin1(entry.toolTip));
            // Remembered so that configExportMenu can enable or disable this entry.
            if (csv)
                csvAction_ = action;
            connect(action, &QAction::triggered, this, [this, slot]() { callSlot(slot); });
        }
        // Connected inside the building block, so it happens once; outside it, every call would
        // add another connection.
        connect(exportMenu_, &QMenu::aboutToShow, this, &PlotModule::configExportMenu);
    }
    if (exportAction)
        exportAction->setMenu(exportMenu_);
}

// Runs just before the export menu opens, so the CSV entry reflects the plot as it is at that
// moment and nothing has to track changes of its data.
void PlotModule::configExportMenu()
{
    if (!csvAction_)
        return;
    // PlotPage::setActive sets this on activation and leaves it on deactivation, and the page's
    // destructor clears it. The entry therefore follows the plot last worked in, even when another
    // kind of page is active now; with no such plot it is disabled.
    const PlotPage* page = PlotPage::lastActive_;
    csvAction_->setEnabled(page && page->isDataAvailable());
}

void PlotModule::onToolbarRightClick(QAction* action)
{
    // The same help opens whichever action was clicked.
    Q_UNUSED(action)
    callSlot("onPlotHelp");
}

// Reached from the C key of a plot's display (connected in the PlotPage constructor). It flips
// whether the box follows updates, but only while the box is shown; a hidden box keeps its
// setting.
void PlotModule::onFreezeToggled()
{
    if (FloatInfo* box = floatingInfo2_; box && box->getShowMe())
        box->updateMe(!box->getUpdateMe());
}

// Hides a shown box that is still updating. One frozen by onFreezeToggled has getUpdateMe false
// and stays on screen.
void PlotModule::onTimeout()
{
    if (FloatInfo* box = floatingInfo2_; box && box->getShowMe() && box->getUpdateMe())
        box->hide();
}

} // namespace kelvorxd
