// PlotPage: one plot pane of the workspace: a page holding the plot's display (PlotDisplay) beside
// its control-panel entry in a page splitter. The plot module creates, names, numbers and
// destroys pages; a page keeps the module's ID and name tables in step with itself, draws the
// job and view titles, the legend and the view square over its view, saves itself to a plot
// file and into archives, and carries the pane's tool bar, its one-shot tools, keys and drops.
//
// Names: a rename to a name that another page or a hidden plot holds (letter case ignored), or
// while a hidden plot holds the page's ID, is refused with "A view with name %1 or id %2 already
// exists!" when duplicates are errors; otherwise (a restore) the page takes a generated ID and
// name. A plot name never holds a double quote, as it goes into commands.
//
// Archive: the page's block is its display's (the display base's labels, "ID", "Name"); the
// plot file (".plt") wraps it as the nested object "PlotPage". restoring_ is set from the
// object-start code to the object-finish code; a restore that fails leaves it set, and the page
// paints nothing until a later restore of it finishes.
//
// plotpage.cpp: construction, names, titles and overlays; plotpagefile.cpp: files and archive;
// plotpagetools.cpp: tool bar, one-shot tools, keys and drops.
#pragma once

#include "guilib/src/moduleservices.h"
#include "guilib/src/page.h"

#include "base/src/extent.h"
#include "kernel/interface/inoticemanager.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtWidgets/QWidgetAction>

#include <cstdint>
#include <functional>

class QActionGroup;
class QImage;
class QMenu;
class QPainter;
class QPixmap;
class QPrinter;
class QToolBar;
class QToolButton;

namespace kelvor {
class Archive2;
class KelvorDockWidget;
class KelvorTextStream;
class OptionsDialog;
class PageSplitter;
} // namespace kelvor

namespace kelvorxd {

class ControlPanelEntryPlotPage;
class DXFWarningDialog;
class FileExportPostscriptDialog;
class Display;
class GuiKernel;
class InteractiveTarget;
class InteractiveTargetManipulate;
class InteractiveTargetPlotPage;
class PlotDisplay;
class PlotItem;
class PlotPageProperties;
class RenderTarget;
class View;

using QActionList = QList<QAction*>;

// A long command spread for a data file: every "..." (the command language's continuation) is
// followed by a line break and three blanks, every tab becomes four blanks.
QString multiline(const QString& text);

class PlotPage : public Page, public IPlotPage {
    Q_OBJECT
public:
    // Where an image goes.
    enum ImageDest { FileSelect = 0, FileAuto = 1, Clipboard = 2 };
    // The status switches pages report to the main window (the main window's values).
    enum StatusBarToggle {
        FloatingNav = 0,
        SurfaceSelection = 1,
        PerspectiveView = 2,
        GridSnap = 3,
        ViewTolerance = 4
    };

    // Called by the plot module. withID with id 0: the module's next free ID; without withID
    // and with id 0 the page has no ID (and no entry in the ID table) until setID.
    PlotPage(unsigned id, bool withID, QWidget* parent);
    ~PlotPage() override;
    // Called by the module right after construction; an empty name becomes a generated one.
    void initialize(const QString& name);

    // Class-wide.
    static const QString plotFileType_;   // "Plot"
    static const QString statusMessage_;  // the status-bar hint of a plot pane
    static const QString plotCommand_;    // "plot"
    static PlotPage* currentCommandTarget_;
    static PlotPage* lastActive_;
    static bool suppressPaint_;
    // The view settings dialogs are given to this instead of being run when a test sets it.
    static std::function<void(kelvor::OptionsDialog*)> optionsRunner_;
    // Switches painting off (or on) for every plot display.
    static void suppressPaint(bool on) { suppressPaint_ = on; }

    // In slot order.
    virtual QToolButton* createToolButton(QAction* action, QWidget* parent);
    virtual View* getView() const;
    virtual GuiKernel* guiKernel() const;
    kelvor::PageSplitter* getMainSplitter() const override;
    virtual void reset();
    virtual void emitRequestActionList(QActionList* list, bool toolbar);
    QString getPageTitle() const;
    QString getTabName() const override;
    QString getTypeName() const override { return plotFileType_; }
    QString getContextName() const override { return getTabName(); }
    QString getUndoName() const override { return getTypeName(); }
    QString getViewDocumentName() const override { return getPageTitle(); }
    kelvor::ControlPanelEntry* getEntry() override;
    QWidget* getWidget() override { return this; }
    QDockWidget* getDock() override;
    KelvorDockWidget* getKelvorDock() const override;
    void useDockWidget() override;
    void addToContextToolBar(QToolBar* bar) override;
    bool save() override;
    bool saveAs() override;
    void close() override;
    void print() override;
    virtual void exportOptions(QAction* exportAction);
    bool canSaveAs() const override { return true; }
    virtual bool canRename() const { return true; }
    bool canClose() const override { return true; }
    bool canPrint() const override { return true; }
    virtual bool canExport() const { return true; }
    bool canDestroy() const override { return true; }
    virtual bool canBeActive() const;
    bool canUndo() const override { return false; }
    bool isDocument() const override { return true; }
    QIcon getActionIcon(PageAction action) const override;
    bool getPaneIcon(kelvor::guibase::IIcon* icon) const override;
    QList<QAction*> getToolbarActionList() override;
    bool handlesStatus(int statusBarToggle) const override;
    void setModified(bool modified) override;
    bool isTilePage() const override { return true; }

    // Page answers of IPlotPage.
    bool hasProperties() const override { return prop_ != nullptr; }
    QString getName() const override { return getTabName(); }

    // Display forwarding (nothing, false or null once the display is gone).
    virtual void copyDisplay(const Display* source, bool settings, bool items);
    virtual QList<QWidget*> addDisplayControls(QWidget* panel);
    virtual bool getSurfacePosition(const QPoint& mouse, DVect* retPosition, int pixels);
    // The page's archive block (the display's); the plot file and the project store it.
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, quint64 label) override;
    virtual void remap(kelvor::Archive2& archive);
    // The first ID from id upwards that no page and no hidden plot holds.
    virtual void setID(unsigned id);
    static bool suppressPaint() { return suppressPaint_; }
    virtual void setActive(bool active) override;
    virtual void addToContextMenu(QMenu* menu, QContextMenuEvent* event);
    virtual void renderMore(RenderTarget* target, bool picking);
    virtual void renderDevice(QPainter& paint, RenderTarget* target, int pick);
    virtual void resetGLContext(RenderTarget* target);
    virtual void onListenNotice(const kelvor::NoticeSet& codes);
    virtual DExtent2 calcPortExtent() const;
    // Does nothing while restoring_.
    virtual void paintGL(RenderTarget* target);
    virtual void paintGL();
    // Overlays the display draws: the view square (3D pass), the titles and the legend.
    virtual void renderTargetViewSquare(RenderTarget* target);
    virtual void renderTitle(QPainter& p);
    virtual void renderLegend(QPainter& paint);
    void clearToolbar(bool keepExecuteButton, QWidget** executeToolButton) override;
    void fillToolbar(bool withWindowTools) override { Page::fillToolbar(withWindowTools); }
    void fillToolbarWithWindowTools() override;
    virtual void unhandledLeftMousePress(QMouseEvent* event);
    QAction* getTileMenuAction(KelvorDockWidget& dock) override;
    QAction* getTileSelectorMenuAction(KelvorDockWidget& dock) override;
    void fillToolbar() override { Page::fillToolbar(); }
    void initSnapOnDrag() override { Page::initSnapOnDrag(); }
    // Called by the display while it initialises: the page's properties, copied from the
    // defaults; the display is their parent.
    virtual PlotPageProperties* createProperties();
    virtual void recalculateExtent();

    // Items.
    void add(PlotItem* item);
    void remove(PlotItem* item);
    bool getShowLegend() const;
    void setShowLegend(bool on);
    // The properties' legend controls, then one panel per plot item.
    void addLegendControls(QWidget* panel);

    // One-shot tools and modes.
    void registerInteractiveTarget(InteractiveTargetPlotPage* target);
    void fillInteractiveModes(QMenu* menu);
    void cancelAllModes();
    InteractiveTargetManipulate* getManipulateTarget() const { return itManip_; }
    void setCurrentManipulateTarget(InteractiveTarget* target);
    const QList<InteractiveTargetPlotPage*>& interactiveTargets() const { return interactiveList_; }
    QAction* manipulateModeAction() const { return manipulateModeAction_; }

    // Pictures (plotpageimage.cpp). Captures are taken off screen at the size asked for,
    // without the view square; exportToImage adds the titles, legend and chart overlays and
    // gives a null image (after a warning box outside test mode) when the capture fails. dpi 0
    // is automatic: max(width / 8, height / 5), at least 1.
    QImage renderToImage(const QSize& size);
    QImage exportToImage(const QSize& size, int dpi);
    // False, and nothing written, for a suffix no image writer knows, a failed capture or a
    // failed write; a name without suffix is written as PNG with ".png" appended.
    bool saveImageToFile(const QSize& size, const QString& filenameIn, int dpi);
    bool saveImageToClipboard(const QSize& size);
    // The page with the largest visible area (a hidden page counts 1; the first of equals).
    static PlotPage* findLargest();
    // The capture at sizeIn's width and the paint rectangle's aspect, scaled into the page.
    void renderToPrinter(QPrinter& printer, const QSize& sizeIn);
    // paper (width, height) and margins (x1 left, x2 right, y1 bottom, y2 top) in inches.
    void renderToPDF(const QSize& size, const QString& file, bool landscape, const DVect2& paper,
                     const DExtent2& margins);
    void renderToSVG(const QSize& size, const QString& fileName);
    // A new pixmap of the size, filled transparent.
    QPixmap renderToPixmap(const QSize& size);
    // The size of printed and exported documents: the global print size when the page has
    // properties, else 1650 x 1238.
    QSize documentSize() const;
    // A plot name as a file name part: path separators and characters file systems reserve
    // become "_", so the name never leads outside the directory it is joined to.
    static QString fileNamePart(const QString& name);
    // The PDF document dialog is given to this instead of being run when a test sets it; it
    // answers the dialog's result.
    static std::function<int(FileExportPostscriptDialog&)> pdfDialogRunner_;
    // The warning boxes of the picture and data exports go to this instead when a test sets it
    // (outside test mode only, as boxes are).
    static std::function<void(const QString&)> warningRunner_;
    // A warning box of an export over the page, titled as the program's dialogs; none in test
    // mode.
    void exportWarning(const QString& text);
    // The image writer's format for a file suffix, matched ignoring case (the last of the
    // writer's formats that matches); empty when none does.
    static QByteArray imageWriterFormat(const QString& suffix);
    // The warning for a suffix no image writer format matches, listing the formats.
    static QString unsupportedImageFormatText();

    // Data and movie frames (plotpagedata.cpp).
    // The drawn geometry through the engine's "dxf" export filter; false, after a warning box
    // outside test mode, when the filter is missing or the capture fails. With warn, the DXF
    // warning dialog follows while the global DXF warning is on.
    bool exportToDXF(const QString& fileName, bool warn);
    // The DXF warning dialog is given to this instead of being run when a test sets it.
    static std::function<void(DXFWarningDialog&)> dxfWarningRunner_;
    bool isDataAvailable() const;
    bool exportToCSV(const QString& fileName);
    // fileName: path + prefix + plot name + the four-digit movie index + "." + extension, with
    // "_2", "_3" ... before the "." while such a file exists.
    void buildMovieFileName(const QString& path, QString& fileName, QString fileExtension);

    // Files (plotpagefile.cpp).
    static QString getFileExtension();
    // (caption, mask) for the action word ("save", "open").
    static QPair<QString, QString> getFileCaptionMask(const QString& action);
    bool saveDisplay(const QString& name);
    bool restoreDisplay(const QString& name);

    // Commands that rebuild the plot (plotpagecommands.cpp): "create", "clear", the settings in
    // ten fixed lines, then one "item create" line per item in display order; a plot run from
    // the file is the one its "create" makes. The file form writes UTF-8 through a file that
    // replaces the old one only when complete, and throws "Unable to open file %1." or "Unable
    // to write file %1.".
    void exportCommands(kelvor::KelvorTextStream& stream) const;
    void exportCommandsToFile(const QString& file) const;

    // Members the module and the display read.
    PlotDisplay* getDisplay() const;
    PlotPageProperties* getProperties() const { return prop_; }
    unsigned getID() const { return id_; }
    bool isRestoring() const { return restoring_; }
    QRect titleExtent() const { return titleExtent_; }
    void setTitleExtent(const QRect& extent) { titleExtent_ = extent; }
    ControlPanelEntryPlotPage* getPagePanelEntry() const { return pagePanelEntry_; }

Q_SIGNALS:
    void plotDeleted(RenderTarget* target);
    void dataFileCreated(const QString& filename);
    void renameNotice(const QString& oldName, const QString& newName, const QString& type);
    void plotNameChanged(const QString& name);
    void requestActionList(QActionList* list, bool toolbar);
    void getExportOptions(QAction* exportAction);

public Q_SLOTS:
    void activate() override { Page::activate(); }
    void setPageTitle(const QString& title) override;
    void showContextHelp(const QString& path);
    void regenerateAll();
    void setInteractiveTarget(InteractiveTarget* target);
    void dockTopLevelChanged(bool topLevel) override { Page::dockTopLevelChanged(topLevel); }
    void splitterMoved(int pos, int index) override { Page::splitterMoved(pos, index); }
    void enableToolbarItems() override {}
    void onPeriodicUpdate() override;
    void showTitleBarMenu(KelvorDockWidget* dock, QPoint menuScreenCoords) override
    {
        Page::showTitleBarMenu(dock, menuScreenCoords);
    }
    void onStatusToggled(int statusBarToggle, bool on) override;
    void onPlotItemsActiveChanged() {}
    void onVisibilityChanged(bool visible) override;
    void onOneShotTriggered(QAction* action);
    void onOneShotCompleted();
    // Opens the rename dialog; an accepted name goes through rename(name, true).
    void rename();
    void rename(const QString& name, bool errorOnDuplicate = true);
    void exportToCSV();
    // Asks for a data file and writes exportCommands into it; the directory is the program's
    // current one at the first call. An error shows its warning and emits nothing.
    void exportCommandsToFile();
    void exportToDXF();
    void saveImage(kelvorxd::PlotPage::ImageDest dest);
    void executePrint(bool interactive);
    void exportToPDF();
    void exportToSVG();
    void exportToPostscript();
    // Writes one movie frame; the page's movie index advances only when the file was written.
    void createMovieImage();
    void onViewChanged() override;
    void onHidePage();
    void showGlobalViewSettings();
    void showLocalViewSettings();
    void manipulateModeSelected(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    // A project-tree entry dropped on the pane becomes a plot or project command.
    void dropEvent(QDropEvent* event) override;

private:
    // The wait cursor over the application for the life of the object.
    struct ExportWaitCursor {
        ExportWaitCursor();
        ~ExportWaitCursor();
        ExportWaitCursor(const ExportWaitCursor&) = delete;
        ExportWaitCursor& operator=(const ExportWaitCursor&) = delete;
    };
    QAction* buildSettingsButton();
    // The module's tables: the ID table maps id_ to the page, the name table the lower-cased
    // name.
    void enterID();
    void leaveID();

    QPointer<PlotDisplay> display_;
    PlotPageProperties* prop_ = nullptr;
    unsigned id_ = 0;
    QRect titleExtent_;
    ControlPanelEntryPlotPage* pagePanelEntry_ = nullptr;
    InteractiveTargetManipulate* itManip_ = nullptr;
    bool restoring_ = false;
    kelvor::PageSplitter* splitter_ = nullptr;
    QList<QAction*> ownedActions_;
    QList<QAction*> localToolbarActions_;
    QList<QAction*> toolbarActions_;
    QAction* contextSeparator_ = nullptr;
    QAction* manipulateModeAction_ = nullptr;
    QActionGroup* modeGroup_ = nullptr;
    QList<InteractiveTargetPlotPage*> interactiveList_;
    bool isOneShotAction_ = false;
};

// The settings button of the pane's tool bar: a push button whose menu is the settings menu.
class PlotSettingsAction : public QWidgetAction {
    Q_OBJECT
public:
    PlotSettingsAction(QMenu* settingsMenu, QObject* parent);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QMenu* settingsMenu_; // not owned
};

} // namespace kelvorxd
