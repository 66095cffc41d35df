// TiledViewer: the workspace area. Its tiles are the leaves of a tree of CloseableSplitters
// (mysplitter.h) below a RootSplitter; each tile shows a tracked widget (a page's dock) or a
// placeholder. The viewer tracks what it shows, the focus tile and its history, splits,
// replaces, closes and removes tiles, parks widgets that leave the tree in a hidden container
// until their owner deletes or reuses them, tests whether a tile has room to be split, and
// resets itself to a single empty tile. What the contents mean it asks of its delegate.
//
// Children of the viewer: 0 the hidden wrapper of the container for removed widgets, 1 the
// wrapper of the root splitter.
#pragma once

#include "guilib/src/mysplitter.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <string>
#include <unordered_set>
#include <vector>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class TiledViewerDelegate;
class WidgetMetaData;

// Named widgets; a name holds one widget.
class UniqueWidgets {
public:
    QWidget* peekWidget(const QString& name) const { return map_.value(name, nullptr); }
    QWidget* fetchWidget(const QString& name) { return map_.take(name); }
    bool addWidget(const QString& name, QWidget* w)
    {
        map_.insert(name, w);
        return true;
    }
    void reset() { map_.clear(); }
    int size() const { return map_.size(); }

private:
    QMap<QString, QWidget*> map_;
};

class TiledViewer : public CloseableSplitter {
    Q_OBJECT
public:
    enum ActionResult {
        success = 0,
        no_action = 1,
        canceled = 2,
        no_focus_tile = 3,
        widget_not_in_view = 4,
        at_tile_limit = 5,
        insufficient_size = 6,
        internal_error = 7
    };
    enum Position { top = 0, bottom = 1, left = 2, right = 3, middle = 4, outside = 5 };
    enum PossibleSplits { none = 0, horizontal = 1, vertical = 2, both = 3 };

    // tileLimit 0: no limit.
    TiledViewer(TiledViewerDelegate& delegate, unsigned tileLimit, QWidget* parent);
    // Deletes the hidden container (with what is parked in it), then the root and its tree.
    ~TiledViewer() override;

    static std::string actionResultString(ActionResult result);
    static std::string actionResultString(int result);

    // Puts the first placeholder tile into the empty root and gives it the focus.
    void init();
    CloseableSplitter* root() const;
    QSplitter* doom() const { return doom_; }
    TiledViewerDelegate& delegate() const { return delegate_; }

    unsigned limit() const { return tileLimit_; }
    bool atLimit() const;
    bool widgetInViewer(const QWidget& w) const;
    bool isaTrackedWidget(const QWidget& w) const { return widgetInViewer(w); }
    bool placeholderInViewer(const QWidget& w) const;
    bool isaTrackedPlaceholder(const QWidget& w) const { return placeholderInViewer(w); }
    bool widgetOrPlaceholderInViewer(const QWidget& w) const;
    // The tracked widgets (no placeholders).
    std::vector<const QWidget*> allWidgetsInViewer() const;
    // w or its nearest ancestor that the viewer shows, else null.
    QWidget* widgetInViewerContaining(const QWidget& w) const;
    // The splitter that holds a shown widget through its wrapper; null for others.
    CloseableSplitter* parentSplitterInViewer(const QWidget& w) const;
    // More than one tile, or the one tile is a tracked widget (a lone placeholder stays).
    bool canCloseWidget(QWidget& w) const;
    bool canFocusTileClose() const;
    bool canRemoveWidgetOrPlaceholder(QWidget& w) const;
    // The widget's minimum size, else its minimum size hint, else 100 by 100.
    static QSize minimumSize(const QWidget& w);

    // Tile operations.
    ActionResult addWidgetToWidget(QWidget& add, QWidget& target, Position position);
    ActionResult addWidgetToFocusTile(QWidget& add, Position position);
    ActionResult addPlaceholderToWidget(QWidget& target, Position position);
    ActionResult addPlaceholderToFocusTile(Position position);
    // Lets the event loop run twice (no user input) before it ends; a widget deleted in those
    // turns ends it with internal_error, the tree and the sets left without it.
    ActionResult replaceWidgetWithWidget(QWidget& out, QWidget& replacement);
    ActionResult replaceWidgetInFocusTile(QWidget& replacement);
    ActionResult closeWidget(QWidget& w);
    ActionResult closeWidgetInFocusTile();
    ActionResult removeTileWithWidget(QWidget& w);
    ActionResult removeTileWithFocusWidget();

    // Fit tests.
    PossibleSplits canFitTileWithin(const QSize& minSize, const QWidget& target) const;
    PossibleSplits canAddTileToWidget(const QWidget& target, const QSize& minSize) const;
    PossibleSplits canAddTileToFocusTile(const QSize& minSize) const;

    // Focus.
    void setFocusTile(QWidget* f) override;
    QWidget* getFocusTile() const override { return focusTile_; }
    void restoreFocusFromHistory() override;
    // 0 nothing, -1 the left-most tile, any other value the right-most.
    void setFocusTileSide(int side);
    void giveFocusToTile();
    void saveFocusTile() { savedFocusTile_ = focusTile_; }
    void restoreSavedFocusTile();
    const std::vector<const QWidget*>& focusHistory() const { return focusHistory_; }
    static constexpr std::size_t focusHistoryLimit = 10;

    // Back to a single placeholder tile in a new root; the delegate hears of every widget
    // and placeholder removed.
    void reset();
    void reinit();

    int countTiles() const override;
    void showAll() const override;
    void removeWidget(QWidget& w) override;
    bool showColors() const override { return showColors_; }
    void setShowColors(bool show) override { showColors_ = show; }
    bool isViewer() const override { return true; }

    // A new placeholder from the delegate, not yet in a tile.
    QWidget& getNewPlaceholder();

    // Tile menus (parent: the widget; null when it is not in the viewer). The split menu
    // splits the focus tile (the menu's tile once it opens); the document selector is filled
    // afresh from the delegate's items at every opening.
    QMenu* tileMenuForWidget(QWidget& w);
    void tileMenuActionFactory(QMenu& menu, bool includeRemove);
    QAction* createTileMenuAction(const std::string& text, TileMenuOption option, QMenu& parent);
    void setupTileMenuHandlers(QMenu* menu);
    void disableInvalidTileActions(QMenu& menu, const QWidget& w);
    void highlightSplit(const QAction* a, const QWidget& w) const;
    QMenu* selectorMenuForWidget(QWidget& w);
    void setupMenuItemsHandlers(std::vector<const WidgetMetaData*>& items, QMenu& menu,
                                QWidget& focus);
    QAction* createDocumentSelectAction(const WidgetMetaData& item, QMenu& menu);

    // Drop zones: the position in target's coordinates, whether a split fits there, and the
    // overlay of target's wrapper following the drag. A drop at an edge band splits the
    // target there with a new placeholder that gets the focus (true).
    Position positionWithin(const QWidget& target, const QPoint& pos) const;
    bool canDropAndSplit(const QWidget& target, Position position) const;
    void dragHighlightRegion(const QDropEvent* event, const QWidget& target) const;
    void dragEnter(const QDragEnterEvent* event, QWidget* target) const;
    void dragMove(const QDragMoveEvent* event, QWidget* target) const;
    void dragLeave(const QDragLeaveEvent* event, QWidget* target) const;
    bool dragDrop(const QDropEvent* event, QWidget* target);

    // The layout record of one splitter.
    struct ForTiledSaveRestore {
        QString name_;
        QList<int> sizes_;
        QString child1_;
        QWidget* child1Widget_ = nullptr;
        QString child2_;
        QWidget* child2Widget_ = nullptr;
        QString extension1_;
        QString extension2_;
        bool horizontal_ = false;
        int parentIndex_ = -1;

        void save(kelvor::Archive2& a) const;
        bool restore(kelvor::Archive2& a, unsigned long long label);
    };
    // The process-wide record list: filled by save and restore, consumed by rebuildLayout.
    static std::vector<ForTiledSaveRestore>& records();
    // The prefixes of invented child names (26 characters each).
    static const char* const inventedPrefix1;
    static const char* const inventedPrefix2;

    // Writes "Info" (one record per splitter, in pre-order) and "Focus".
    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, unsigned long long label);
    // Grows the saved shape from the focus placeholder, naming the leaves after the saved tiles.
    void rebuildLayout();
    // Fills the named placeholders with the panes the delegate's items offer; the saved focus
    // name gets the focus.
    void repopulate();
    // The name a pane's placeholder carries after a rebuild, from the pane's magic string and
    // menu text: "Plot " becomes "Plot_", "Edit " gives "Editor_" + the menu text (the file
    // name), a set magic's prefix becomes its page prefix, anything else is doubled around
    // "_". A pane whose widget carries this name (an editor's without the extension, which
    // goes in its "extension" property) gets its tile back when the layout is restored.
    static QString tileKey(const QString& magic, const QString& menuText,
                           const std::vector<QPair<QString, QString>>& setMagics);
    const UniqueWidgets& dummyWidgets() const { return dummyWidgets_; }
    bool hasExtensions() const { return hasExtensions_; }
    QString savedFocusTileName() const { return savedFocusTileName_; }

Q_SIGNALS:
    void replaceWidgetWithWidgetComplete();
    void widgetAdded(QWidget& widget);
    void placeholderAdded(QWidget& placeholder);
    void widgetClosed(QWidget& widget);
    void placeholderClosed(QWidget& placeholder);

public Q_SLOTS:
    void showWidgetContextMenu(const QPoint& pos);

protected:
    void addedWidgetOrPlaceholder(QWidget& w);
    void removeWidgetFromViewer(QWidget& w);
    void removedWidgetOrPlaceholder(QWidget& w);
    void removedWidget(QWidget& w);
    void removedPlaceholder(QWidget& w);
    void trackWidget(QWidget& w);
    void untrackWidget(QWidget& w);
    void trackPlaceholder(QWidget& w);
    void untrackPlaceholder(QWidget& w);
    void addToFocusHistory(const QWidget* f);
    void removeFromFocusHistory(const QWidget* f, bool = false);
    // Forgets a widget that was deleted while the viewer still tracked it.
    void forgetDeleted(const QWidget* w);
    // Whether w sits in the root's tree (not parked).
    bool inTree(const QWidget& w) const;
    void processTiles(CloseableSplitter* s) const;
    void processTiles2(CloseableSplitter* s) const;
    ContentWrapper* wrapperOf(const QWidget& w) const { return getWrapper(&w); }

    UniqueWidgets dummyWidgets_;
    bool hasExtensions_ = false;
    TiledViewerDelegate& delegate_;
    std::unordered_set<const QWidget*> untrackedPlaceholders_;
    std::unordered_set<const QWidget*> placeholders_;
    std::unordered_set<const QWidget*> widgets_;
    QString savedFocusTileName_;
    QWidget* focusTile_ = nullptr;
    QWidget* savedFocusTile_ = nullptr;
    std::vector<const QWidget*> focusHistory_;
    unsigned tileLimit_ = 0;
    bool showColors_ = true;
    bool IGNORE_REPAINT_HACK = false;
    const int rootIx_ = 1;
    const int doomIx_ = 0;

private:
    QSplitter* doom_ = nullptr;
};

} // namespace kelvorxd
