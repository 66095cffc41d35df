// WorkspaceDelegate: the tiled viewer's delegate in the main window. It names every tile
// content by its magic string ("Plot " + plot name, "Edit " + absolute data-file path, a set
// module's plug-in name + set name, "Model" for the Model pane), converts between tile widgets,
// magic strings and menu items, tells whether a named content still exists, and keeps the
// recent list: the contents taken out of the workspace, newest first, at most 10, saved with
// the layout under "Recent" ("MRUMagic").
#pragma once

#include "guilib/src/tiledviewerdelegate.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <string>
#include <vector>

namespace kelvor {
class Archive2;
class KelvorDockWidget;
} // namespace kelvor

namespace kelvorxd {

class KelvorMainWindow;
class TiledViewer;

class WorkspaceDelegate : public QObject, public TiledViewerDelegate {
    Q_OBJECT
public:
    // Scoped: its "restore" would hide the record's restore otherwise.
    enum class WorkspaceType {
        plot = 0,
        data = 1,
        model = 2,
        geometry = 3,
        sketch = 4,
        blocks = 5,
        state = 6,
        restore = 7,
        exists = 8,
        none = 9
    };

    explicit WorkspaceDelegate(KelvorMainWindow* window);
    // Empties the recent list.
    ~WorkspaceDelegate() override;

    void setWorkspace(TiledViewer* viewer) { viewer_ = viewer; }
    TiledViewer* workspace() const { return viewer_; }

    // The content icon: open or not, modified (data files only); empty for none.
    static kelvor::guibase::IIcon widgetIcon(WorkspaceType type, bool open, bool modified);
    static WorkspaceType typeFromMagicString(const QString& magic);
    // The display name (UTF-8): the plot name, the data file's name, the set name, "Model".
    static std::string nameFromMagicString(const QString& magic);
    // A tile widget's magic string; "^%$ Not Found" for no content (the Model pane too).
    QString widgetToMagicString(const QWidget* widget) const override;
    // A new menu item for a tile widget (the caller's), or null.
    WidgetMetaData* widgetToMetaData(const QWidget* widget) const;
    WidgetMetaData* magicStringToMetaData(const QString& magic) const;
    bool widgetExists(const QString& magic) const;

    // The recent list. While suspended nothing is added or removed.
    void addToMRU(const WidgetMetaData* item, bool log = false);
    void removeFromMRU(const WidgetMetaData* item, bool log = false);
    void addMagicToMRU(const QString& magic, bool log = false);
    void removeMagicFromMRU(const QString& magic, bool log = false);
    // Drops the entries whose content is gone.
    void cullMRU();
    // Empties the list, suspended or not.
    void reset() override;
    void suspendMRU() { mruSuspend_ = true; }
    void resumeMRU() { mruSuspend_ = false; }
    const std::vector<QString>& mru() const { return mru_; }
    static constexpr std::size_t mruLimit = 10;

    // "MRUMagic", written only when the list is not empty.
    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, unsigned long long label);

    // The document selector's items for a tile (built afresh each time): the Model item, a
    // separator, "New", "Open/Import...", "Recent", a separator and "Restore", then the "Data
    // Files", "Plots" and "Sets" sub-menus with the current tile's own kind flattened at the
    // end. A missing Model item is a null entry.
    void widgetsMenuItems(std::vector<const WidgetMetaData*>& items,
                          const QWidget* current) override;
    // Carries out a picked item: the dock to place in the tile, or null (the tile stays;
    // payloads that are actions always answer null).
    QWidget* getWidgetFromMenuItem(const WidgetMetaData& item) override;
    QWidget* getWidgetFromMenuItem(const QString& magic) override;
    // The parts of the menu (new items, the caller's; null when there is nothing to offer).
    WidgetMetaData* getModelMenuItem() const;
    WidgetMetaData* getNewSubMenu() const;
    // Culls the recent list first.
    WidgetMetaData* getRecentSubMenu();
    WidgetMetaData* getRestoreSubMenu() const;
    WidgetMetaData* getDataFilesSubMenu(const QString& currentMagic) const;
    WidgetMetaData* getPlotsSubMenu(const QString& currentMagic) const;
    WidgetMetaData* getSetsSubMenu(const QString& currentMagic) const;

    // Tiles. A placeholder is a placeholder page in a dock of the main window, titled
    // "Placeholder #" + a process-wide number from 1 (its dock: title + " dock").
    QWidget* getPlaceholder() override;
    std::vector<QPair<QString, QString>> getSetMagics() const override;
    void widgetAdded(QWidget& w) override;
    bool canWidgetBeRemoved(QWidget& w) override;
    void widgetRemoved(QWidget& w) override;
    void placeholderAdded(QWidget& w) override;
    void placeholderRemoved(QWidget& w) override;
    void widgetGotViewFocus(QWidget& w) override;
    void widgetLostViewFocus(QWidget& w) override;
    void placeholderGotViewFocus(QWidget& w) override { widgetGotViewFocus(w); }
    void placeholderLostViewFocus(QWidget& w) override { widgetLostViewFocus(w); }
    // Names a tile's dock after its content as a restored layout looks it up
    // (TiledViewer::tileKey): "Editor_" + the file name up to its last "." (the rest in the
    // dock's "extension" property), "Plot_" + the plot name, a set page's page prefix + set
    // name, a pane action's name twice ("Model_Model"). A dock with no such content keeps its
    // name. nameTiles does it for every tile (the layout is saved right after).
    void nameTile(QWidget& w) const;
    void nameTiles() const;
    // Connects the plot, editor and console modules' removal signals to the recent list.
    void loadingComplete();
    // Shows a set (its type's magic and its name) in the workspace: the module's page in a
    // tile opens the set at once; a new page is returned connected and marked for the viewer,
    // and opens the set (its entry Opened) once the caller's placement completes. Null when no
    // registered magic starts the name or its module is missing.
    kelvor::KelvorDockWidget* openSet(const QString& fullName);
    // The dock of the tile whose plot page has that tab name.
    kelvor::KelvorDockWidget* findPlotInWorkspace(const QString& name) const;
    // The dock of the editor page loaded for the path, when that dock is a tile.
    kelvor::KelvorDockWidget* findEditorInWorkspace(const QString& fullPath) const;
    kelvor::KelvorDockWidget* findNamedWidgetInWorkspace(const QString& name) const;
    // The style sheets of the focused and unfocused tiles' selector buttons.
    static const char* const onFocus;
    static const char* const offFocus;

public Q_SLOTS:
    // A hidden or destroyed dock leaves its tile.
    void onHide(kelvor::KelvorDockWidget* dock);
    void plotDeleted(const QString& name);
    void dataFileRemoved(const QString& fullPath);
    void setDeleted(const QString& fullName);

public:
    static const char* const notFoundMagic;

protected:
    // "Place": connected, marked as living in the viewer, returned.
    QWidget* place(kelvor::KelvorDockWidget* dock);
    // "Drop": the payload leaves the recent list; null.
    QWidget* drop(const WidgetMetaData& item);
    void connectDockWidget(const kelvor::KelvorDockWidget* dock);
    void disconnectDockWidget(const kelvor::KelvorDockWidget* dock);

    KelvorMainWindow* window_ = nullptr;
    TiledViewer* viewer_ = nullptr;
    std::vector<QString> mru_;
    bool mruSuspend_ = false;
};

} // namespace kelvorxd
