// The splitter tree of the tiled viewer. Every inner node is a CloseableSplitter with one or
// two children (only the root may have one), every child is a ContentWrapper that wraps either
// a tile's widget or a nested CloseableSplitter. The operations here keep that shape: taking a
// widget out of its wrapper, removing a child and collapsing the tree, flattening a nested
// splitter into its parent, sizing, swapping and turning. The top splitter (the tiled viewer)
// implements the focus and removal virtuals; a nested splitter reaches it by climbing.
#pragma once

#include "viewgrund/src/guibase.h"

#include <QtWidgets/QSplitter>

#include <functional>

class QMenu;

namespace kelvorxd {

class ContentWrapper;
class CloseableSplitter;

// The entries of the tile menus; an action carries its option as its data (unsigned).
enum class TileMenuOption : unsigned {
    addAbove = 101,
    addBelow = 102,
    addLeft = 103,
    addRight = 104,
    remove = 105,
    clear = 106,
    vSwap = 107,
    hSwap = 108,
    rotateLeft = 109,
    rotateRight = 110
};

// The option's pictures: Normal, and Active too for remove and clear; nothing for others.
void iconForMenuAction(kelvor::guibase::IIcon& icon, TileMenuOption option);

// A splitter whose children cannot be collapsed, with the workspace's handle style.
class MySplitter : public QSplitter {
    Q_OBJECT
public:
    explicit MySplitter(QWidget* parent = nullptr);
    ~MySplitter() override;
    static const char* const styleSheetText;
};

ContentWrapper* asWrapper(QWidget* w);
const ContentWrapper* asWrapper(const QWidget* w);
bool isWrapper(const QWidget* w);
CloseableSplitter* asSplitter(QWidget* w);
const CloseableSplitter* asSplitter(const QWidget* w);
bool isSplitter(const QWidget* w);

class CloseableSplitter : public MySplitter {
    Q_OBJECT
public:
    // Named "CloseableSplitter #" followed by a process-wide number from 1.
    explicit CloseableSplitter(QWidget* parent = nullptr);
    ~CloseableSplitter() override;

    static CloseableSplitter* splitterFactory(QWidget* parent, Qt::Orientation orientation);

    // The number of tiles below this splitter.
    virtual int countTiles() const;
    // Shows every tile below this splitter.
    virtual void showAll() const;
    // The removal, colours and focus of the tree: implemented by the top splitter.
    virtual void removeWidget(QWidget& w);
    virtual bool showColors() const;
    virtual void setShowColors(bool show);
    virtual QWidget* getFocusTile() const;
    virtual void setFocusTile(QWidget* w);
    virtual void restoreFocusFromHistory();
    virtual bool isRoot() const;
    virtual bool isViewer() const;

    // A new wrapper without parent around the widget; it is not inserted anywhere.
    ContentWrapper* addWrapper(QWidget* toBeWrapped);
    // The wrapper that holds the widget (its parent widget), or null.
    ContentWrapper* getWrapper(const QWidget* unwrapped) const;
    // The widget that a wrapper holds; null for null or for another class.
    QWidget* widgetInWrapper(const QWidget* possibleWrapper) const;
    QWidget* widgetInWrapper(const ContentWrapper* wrapper) const;
    // The index of the child whose wrapper holds `wrapped`, or -1.
    int indexOfWrapped(const QWidget* wrapped) const;
    // The splitter that holds the child through its wrapper (or directly), or null.
    CloseableSplitter* parentSplitter(const QWidget& child) const;
    int parentIndex() const { return parentIndex_; }
    void setParentIndex(int index) { parentIndex_ = index; }
    // The last CloseableSplitter reached climbing through wrappers and splitters.
    CloseableSplitter* getTopSplitter();
    const CloseableSplitter* getTopSplitter() const;

    // Gives w's tile the focus of the top splitter.
    void giveFocus(QWidget* w);
    // When w is a tile below this splitter and the top splitter has a focus tile, the top
    // splitter's focus returns to its history.
    void removeFocus(QWidget* w);

    // Depth first, children in index order: nested splitters are descended into, every other
    // child's wrapped widget (null when the child is no wrapper) is passed to f.
    void operateOnTiledWidgets(const std::function<void(QWidget*)>& f) const;
    // Pre-order over the nested splitters below this one (not this one itself).
    void operateOnTiles(const std::function<void(CloseableSplitter*)>& f) const;

    // Two children: both get half of the size along the orientation, less the handle.
    void evenSizes(const QSize& size);
    // Removes the tile or subtree at ix and collapses the tree; returns what was removed.
    QWidget* removeIndex(int ix);
    // Flattens the nested splitter at ix into this one; false when there is none.
    bool eliminateSplitterChildAt(int ix);
    // Puts the wrapper in the place of the child at i and returns that child (now without
    // parent). The wrapper is shown: QSplitter::replaceWidget copies the hidden state of the
    // child it replaces, and every child counts as hidden before the splitter was first shown.
    QWidget* putWrapperAt(int i, ContentWrapper* wrapper);
    // Takes the widget at i out of its wrapper; it sits unwrapped at i afterwards.
    QWidget* removeWrapperAt(int i);
    // The same, first unwrapping every child of a nested splitter there, recursively.
    QWidget* removeAllWrappersFrom(int i);
    // w leaves the tree: a splitter's children first, then w goes to the top splitter.
    void closingWidget(QWidget* w);
    // Horizontal becomes vertical and the reverse.
    void rotate();
    // Connects the context menu of handle 1 once there are two children.
    void setupHandleContextMenuHandler();

    // The text of the handle menu's entry that removes child ix.
    QString getHandleContextMenuActionStringForWidgetAt(int index) const;
    // The handle menu of a splitter with two children (null otherwise): remove child 0,
    // remove child 1, "Switch", turn the divider. Each entry shows the overlay of the wrapper
    // it concerns while hovered; the menu's parent is this splitter.
    QMenu* buildHandleContextMenu();
    // Runs a context menu at a global position; tests replace it (the menu stays theirs to
    // drive and is deleted afterwards either way).
    static std::function<void(QMenu*, const QPoint&)> menuRunner_;
    static void runMenu(QMenu* menu, const QPoint& globalPos);

public Q_SLOTS:
    void showHandleContextMenu(const QPoint& pos);
    void removeFirst();
    void removeSecond();
    void swap();

protected:
    int parentIndex_ = -1;
};

class RootSplitter : public CloseableSplitter {
    Q_OBJECT
public:
    explicit RootSplitter(QWidget* parent = nullptr) : CloseableSplitter(parent) {}
    bool isRoot() const override { return true; }
};

} // namespace kelvorxd
