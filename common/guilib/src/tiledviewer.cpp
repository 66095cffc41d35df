// The tiled viewer: tracking, tile operations, focus, fit tests and reset.
#include "guilib/src/tiledviewer.h"

#include "guilib/src/contentwrapper.h"
#include "guilib/src/tiledviewerdelegate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <algorithm>
#include <climits>

namespace kelvorxd {

namespace {
int nextRootNumber()
{
    // One counter serves all viewers in the process and goes up before use, so the first root is
    // number 1 and a root made later by reinit gets a new number, not that of the root it
    // replaces.
    static int counter = 0;
    return ++counter;
}

QString rootName() { return QStringLiteral("Viewer-ROOT #%1").arg(nextRootNumber()); }
} // namespace

// Builds two children in a fixed order: the hidden container first, then the wrapped root
// splitter. The root starts with no tile; init() or reinit() must run before there is a tile to
// focus or divide.
TiledViewer::TiledViewer(TiledViewerDelegate& delegate, unsigned tileLimit, QWidget* parent)
    : CloseableSplitter(parent), delegate_(delegate), tileLimit_(tileLimit)
{
    setObjectName(QStringLiteral("Tiled-VIEWER"));
    doom_ = new QSplitter(this);
    doom_->setObjectName(QStringLiteral(
        "'DOOM' hidden container for deleted widgets' (widgets awaiting delayed delete)"));
    // Widgets taken out of a tile are reparented here by removeWidgetFromViewer. The container is
    // a sibling of the root, not inside it, which is why inTree() answers false for what it holds.
    ContentWrapper* doomWrapper = addWrapper(doom_);
    doomWrapper->hide();
    doom_->hide();
    addWidget(doomWrapper);
    auto* r = new RootSplitter(this);
    r->setObjectName(rootName());
    addWidget(addWrapper(r));
    r->show();
}

TiledViewer::~TiledViewer()
{
    delete widget(doomIx_);
    doom_ = nullptr;
    // Deleting the container's wrapper took it out of this splitter, so the root's wrapper has
    // moved down to index 0 and rootIx_ no longer applies.
    delete widget(0);
}

std::string TiledViewer::actionResultString(ActionResult result)
{
    return actionResultString(static_cast<int>(result));
}

// Takes an int so that a number outside the enumeration can be passed too; it falls through to the
// text for unknown results.
std::string TiledViewer::actionResultString(int result)
{
    switch (result) {
    case success:
        return "Success";
    case no_action:
        return "No action taken";
    case canceled:
        return "Action canceled";
    case no_focus_tile:
        return "No widget has focus";
    case widget_not_in_view:
        return "The widget is not in the view";
    case at_tile_limit:
        return "The view cannot hold more displays";
    case insufficient_size:
        return "Insufficient size to divide this display";
    case internal_error:
        return "Internal error";
    default:
        break;
    }
    return "<unknown result>";
}

// Looked up through the wrapper at rootIx_ at each call, not cached, because reinit() puts a
// different root there. Don't hold the result across a reinit().
CloseableSplitter* TiledViewer::root() const { return asSplitter(widgetInWrapper(widget(rootIx_))); }

// Puts the first tile, a placeholder, into an empty root. It must be tracked before it gets the
// focus, because setFocusTile chooses the delegate call by looking in the tracking sets.
void TiledViewer::init()
{
    QWidget& p = getNewPlaceholder();
    root()->addWidget(addWrapper(&p));
    addedWidgetOrPlaceholder(p);
    setFocusTile(&p);
}

bool TiledViewer::atLimit() const
{
    // A limit of 0 means unlimited. With a limit of 4, the answer turns true when the tree counts
    // its fourth tile.
    return tileLimit_ != 0 && countTiles() == static_cast<int>(tileLimit_);
}

bool TiledViewer::widgetInViewer(const QWidget& w) const { return widgets_.count(&w) != 0; }

bool TiledViewer::placeholderInViewer(const QWidget& w) const
{
    return placeholders_.count(&w) != 0;
}

bool TiledViewer::widgetOrPlaceholderInViewer(const QWidget& w) const
{
    return widgetInViewer(w) || placeholderInViewer(w);
}

std::vector<const QWidget*> TiledViewer::allWidgetsInViewer() const
{
    return std::vector<const QWidget*>(widgets_.begin(), widgets_.end());
}

// Climbs from w itself through its parents and returns the nearest tracked one, so a button deep
// inside a tile's content leads to that tile. Null when no ancestor is tracked.
QWidget* TiledViewer::widgetInViewerContaining(const QWidget& w) const
{
    for (const QWidget* p = &w; p; p = p->parentWidget())
        if (widgetOrPlaceholderInViewer(*p))
            return const_cast<QWidget*>(p);
    return nullptr;
}

CloseableSplitter* TiledViewer::parentSplitterInViewer(const QWidget& w) const
{
    return widgetOrPlaceholderInViewer(w) ? parentSplitter(w) : nullptr;
}

// With two or more tiles the answer is yes for either kind of content. A single tile can be closed
// only while it shows a widget; closing a lone placeholder would just put another placeholder
// there.
bool TiledViewer::canCloseWidget(QWidget& w) const
{
    if (countTiles() > 1)
        return true;
    return widgetInViewer(w);
}

bool TiledViewer::canFocusTileClose() const
{
    if (!focusTile_)
        return false;
    if (widgetInViewer(*focusTile_))
        return delegate_.canWidgetBeRemoved(*focusTile_);
    // A placeholder needs no consent from the delegate; only tracked widgets are asked about.
    return true;
}

bool TiledViewer::canRemoveWidgetOrPlaceholder(QWidget& w) const
{
    return widgetInViewer(w) ? delegate_.canWidgetBeRemoved(w) : true;
}

// Tries the explicit minimum, then the size hint, then 100x100. Each fallback needs both
// dimensions to be unset: an explicit 200x0 is returned as it is, while a bare QWidget, whose hint
// is -1x-1, ends at 100x100.
QSize TiledViewer::minimumSize(const QWidget& w)
{
    QSize s = w.minimumSize();
    if (s.width() == 0 && s.height() == 0)
        s = w.minimumSizeHint();
    if (s.width() <= 0 && s.height() <= 0)
        s = QSize(100, 100);
    return s;
}

// Creates a placeholder and notes it in untrackedPlaceholders_. That note is how
// addedWidgetOrPlaceholder later tells it from a widget, so a placeholder made any other way would
// be tracked and announced as a widget.
QWidget& TiledViewer::getNewPlaceholder()
{
    QWidget* p = delegate_.getPlaceholder();
    // A delegate without placeholders gets the base kind, so a tile is never left empty.
    if (!p)
        p = delegate_.TiledViewerDelegate::getPlaceholder();
    untrackedPlaceholders_.insert(p);
    p->setFocusPolicy(Qt::ClickFocus);
    return *p;
}

void TiledViewer::addedWidgetOrPlaceholder(QWidget& w)
{
    // The erase both tests and uses up the note left by getNewPlaceholder. In either branch
    // tracking comes before the signal and the delegate call, so listeners already find w in the
    // viewer.
    if (untrackedPlaceholders_.erase(&w) != 0) {
        trackPlaceholder(w);
        Q_EMIT placeholderAdded(w);
        delegate_.placeholderAdded(w);
        return;
    }
    trackWidget(w);
    Q_EMIT widgetAdded(w);
    delegate_.widgetAdded(w);
}

void TiledViewer::trackWidget(QWidget& w) { widgets_.insert(&w); }

void TiledViewer::untrackWidget(QWidget& w)
{
    // Drops every connection from w to this viewer, so a widget that lives on with its owner no
    // longer reaches it.
    disconnect(&w, nullptr, this, nullptr);
    widgets_.erase(&w);
}

void TiledViewer::trackPlaceholder(QWidget& w)
{
    placeholders_.insert(&w);
    w.setContextMenuPolicy(Qt::CustomContextMenu);
    // The unique connection keeps a placeholder that is tracked twice from opening its menu twice.
    connect(&w, &QWidget::customContextMenuRequested, this, &TiledViewer::showWidgetContextMenu,
            Qt::UniqueConnection);
}

void TiledViewer::untrackPlaceholder(QWidget& w)
{
    placeholders_.erase(&w);
    disconnect(&w, nullptr, this, nullptr);
}

// Takes w out of its tile and parks it in the hidden container. A splitter is then deleted once
// control is back in the event loop; other widgets are only hidden, untracked and announced, so
// deleting them is left to others.
void TiledViewer::removeWidget(QWidget& w)
{
    removeWidgetFromViewer(w);
    if (isSplitter(&w)) {
        w.hide();
        w.deleteLater();
        return;
    }
    removedWidgetOrPlaceholder(w);
}

// The order matters. History is purged first, or restoreFocusFromHistory could choose w again; the
// reparenting comes next, so that inTree() rules w out too. The focus moves while w is still
// tracked, so setFocusTile reports the loss to the right delegate method.
void TiledViewer::removeWidgetFromViewer(QWidget& w)
{
    removeFromFocusHistory(&w);
    doom_->addWidget(&w);
    if (focusTile_ == &w)
        restoreFocusFromHistory();
}

// Finishes a removal once w has left its tile. If w is in neither tracking set it is hidden
// without any notice, so a second call for the same widget announces nothing.
void TiledViewer::removedWidgetOrPlaceholder(QWidget& w)
{
    removeFromFocusHistory(&w);
    w.hide();
    w.setContentsMargins(0, 0, 0, 0);
    if (widgets_.count(&w))
        removedWidget(w);
    else if (placeholders_.count(&w))
        removedPlaceholder(w);
}

void TiledViewer::removedWidget(QWidget& w)
{
    // Untracked before the notices go out, so a delegate or slot that queries the viewer no longer
    // finds w.
    untrackWidget(w);
    delegate_.widgetRemoved(w);
    Q_EMIT widgetClosed(w);
}

void TiledViewer::removedPlaceholder(QWidget& w)
{
    untrackPlaceholder(w);
    delegate_.placeholderRemoved(w);
    Q_EMIT placeholderClosed(w);
}

// Searches from the parent upward for the current root. Being tracked is not enough to be shown: a
// widget parked in the hidden container can still be in the sets until its removal completes.
bool TiledViewer::inTree(const QWidget& w) const
{
    const CloseableSplitter* r = root();
    for (const QWidget* p = w.parentWidget(); p; p = p->parentWidget())
        if (p == r)
            return true;
    return false;
}

// w may point to a destroyed object, so it is only compared and used as a key, never dereferenced.
void TiledViewer::forgetDeleted(const QWidget* w)
{
    widgets_.erase(w);
    placeholders_.erase(w);
    untrackedPlaceholders_.erase(w);
    removeFromFocusHistory(w);
    if (savedFocusTile_ == w)
        savedFocusTile_ = nullptr;
    if (focusTile_ == w) {
        // Cleared before a successor is chosen, because setFocusTile would otherwise dereference
        // the dead tile to tell its delegate about the lost focus.
        focusTile_ = nullptr;
        restoreFocusFromHistory();
    }
}

// Divides target's tile and gives the focus to add. A splitter holds at most two children: if the
// parent has room, add becomes its second child; if it is full, a new splitter takes target's
// place and holds both. In a horizontal [A|B], adding C right of B gives [A|[B|C]], and left of B
// gives [A|[C|B]].
TiledViewer::ActionResult TiledViewer::addWidgetToWidget(QWidget& add, QWidget& target,
                                                         Position position)
{
    CloseableSplitter* parent = parentSplitterInViewer(target);
    if (!parent)
        return widget_not_in_view;
    if (&add == &target)
        return no_action;
    if (position != top && position != bottom && position != left && position != right)
        return no_action;
    // Read before the tree changes, since the moves below can resize target; evenSizes needs the
    // space the tile had at the start.
    const QSize size = target.size();
    const bool after = position == bottom || position == right;
    const Qt::Orientation orientation =
        position == top || position == bottom ? Qt::Vertical : Qt::Horizontal;
    CloseableSplitter* s = nullptr;
    if (parent->count() == 2) {
        ContentWrapper* targetWrapper = getWrapper(&target);
        const int ix = parent->indexOf(targetWrapper);
        CloseableSplitter* inner = splitterFactory(nullptr, orientation);
        // The wrapper that held target comes back from the swap and becomes the first child of the
        // new splitter, so target keeps its wrapper.
        QWidget* old = parent->putWrapperAt(ix, addWrapper(inner));
        inner->addWidget(old);
        old->show();
        inner->show();
        inner->setParentIndex(ix);
        s = inner;
    } else if (parent->count() == 1) {
        parent->setOrientation(orientation);
        parent->setParentIndex(after ? 1 : 0);
        s = parent;
    } else {
        return internal_error;
    }
    // The splitter holds just target at this point, so index 0 puts add before it and index 1
    // after it.
    s->insertWidget(after ? 1 : 0, addWrapper(&add));
    addedWidgetOrPlaceholder(add);
    s->evenSizes(size);
    s->setupHandleContextMenuHandler();
    setFocusTile(&add);
    return success;
}

TiledViewer::ActionResult TiledViewer::addWidgetToFocusTile(QWidget& add, Position position)
{
    if (!focusTile_)
        return no_focus_tile;
    return addWidgetToWidget(add, *focusTile_, position);
}

TiledViewer::ActionResult TiledViewer::addPlaceholderToWidget(QWidget& target, Position position)
{
    return addWidgetToWidget(getNewPlaceholder(), target, position);
}

TiledViewer::ActionResult TiledViewer::addPlaceholderToFocusTile(Position position)
{
    if (!focusTile_)
        return no_focus_tile;
    return addPlaceholderToWidget(*focusTile_, position);
}

// Shows replacement in out's tile and removes out. The checks come first, so a refusal changes
// nothing. Event turns run inside this call, so either widget may be gone on return; callers
// should look at the result before touching them.
TiledViewer::ActionResult TiledViewer::replaceWidgetWithWidget(QWidget& out, QWidget& replacement)
{
    if (!widgetOrPlaceholderInViewer(out))
        return widget_not_in_view;
    if (&out == &replacement)
        return no_action;
    if (widgetInViewer(out) && !delegate_.canWidgetBeRemoved(out))
        return canceled;
    CloseableSplitter* outSplitter = parentSplitterInViewer(out);
    if (!outSplitter)
        return widget_not_in_view;

    // A replacement shown in another tile leaves a placeholder there.
    if (widgetInViewer(replacement)) {
        // A replacement that is tracked but already outside the tree has no tile to fill, so it
        // gets no placeholder.
        if (CloseableSplitter* from = parentSplitter(replacement); from && inTree(replacement)) {
            QWidget& p = getNewPlaceholder();
            IGNORE_REPAINT_HACK = true;
            const int at = from->indexOfWrapped(&replacement);
            from->removeWrapperAt(at);
            from->putWrapperAt(at, addWrapper(&p));
            IGNORE_REPAINT_HACK = false;
            // Untracked here so that the later addedWidgetOrPlaceholder call tracks and announces
            // it afresh in its new tile.
            untrackWidget(replacement);
            addedWidgetOrPlaceholder(p);
        }
    }

    const int at = outSplitter->indexOfWrapped(&out);
    outSplitter->removeWrapperAt(at);
    QPointer<ContentWrapper> replacementWrapper = addWrapper(&replacement);
    outSplitter->putWrapperAt(at, replacementWrapper);
    addedWidgetOrPlaceholder(replacement);
    // Moved before out is removed; otherwise removeWidgetFromViewer would find out focused and
    // hand the focus to a tile from the history.
    if (focusTile_ == &out)
        setFocusTile(&replacement);

    // The event turns below may run deferred deletions; both widgets are watched across them.
    const QWidget* outAddress = &out;
    const QWidget* replacementAddress = &replacement;
    QPointer<QWidget> outGuard(&out);
    QPointer<QWidget> replacementGuard(&replacement);
    auto survived = [&]() {
        bool ok = true;
        if (!replacementGuard) {
            ok = false;
            // A deleted widget hears no notice of losing the focus.
            const bool hadFocus = focusTile_ == replacementAddress;
            // Cleared by hand so that forgetDeleted does not pass the focus to another tile; it
            // stays here and goes to the placeholder below.
            if (hadFocus)
                focusTile_ = nullptr;
            forgetDeleted(replacementAddress);
            // The tile that was to show the replacement gets a placeholder instead.
            if (replacementWrapper) {
                if (CloseableSplitter* s = asSplitter(replacementWrapper->parentWidget())) {
                    QWidget& p = getNewPlaceholder();
                    // Deleting the displaced wrapper also nulls replacementWrapper, so the second
                    // survived() call does not insert another placeholder.
                    delete s->putWrapperAt(s->indexOf(replacementWrapper), addWrapper(&p));
                    addedWidgetOrPlaceholder(p);
                    if (hadFocus || !focusTile_)
                        setFocusTile(&p);
                }
            }
        }
        if (!outGuard) {
            ok = false;
            forgetDeleted(outAddress);
        }
        return ok;
    };

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bool ok = survived();
    if (outGuard)
        removeWidget(out);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // survived() stands on the left because it also cleans up. With the operands swapped, a
    // failure in the first turn would short-circuit and skip the cleanup after the second.
    ok = survived() && ok;
    // Sent whether or not both widgets survived, but not on the early returns above.
    Q_EMIT replaceWidgetWithWidgetComplete();
    return ok ? success : internal_error;
}

TiledViewer::ActionResult TiledViewer::replaceWidgetInFocusTile(QWidget& replacement)
{
    if (!focusTile_)
        return no_focus_tile;
    return replaceWidgetWithWidget(*focusTile_, replacement);
}

// Empties the tile but keeps it: a placeholder takes the widget's slot, so the layout stays as it
// was. removeTileWithWidget is the call that gives up the tile itself.
TiledViewer::ActionResult TiledViewer::closeWidget(QWidget& w)
{
    if (placeholderInViewer(w))
        return no_action;
    if (!widgetInViewer(w))
        return widget_not_in_view;
    if (!delegate_.canWidgetBeRemoved(w))
        return canceled;
    CloseableSplitter* s = parentSplitter(w);
    if (!s)
        return widget_not_in_view;
    const int ix = s->indexOfWrapped(&w);
    QWidget& p = getNewPlaceholder();
    const bool wasFocus = focusTile_ == &w;
    s->removeWrapperAt(ix);
    s->putWrapperAt(ix, addWrapper(&p));
    addedWidgetOrPlaceholder(p);
    // Done before removeWidget, so the focus stays in this tile and does not jump to the last one
    // in the history.
    if (wasFocus)
        setFocusTile(&p);
    removeWidget(w);
    return success;
}

TiledViewer::ActionResult TiledViewer::closeWidgetInFocusTile()
{
    if (!focusTile_)
        return no_focus_tile;
    return closeWidget(*focusTile_);
}

TiledViewer::ActionResult TiledViewer::removeTileWithWidget(QWidget& w)
{
    if (!widgetOrPlaceholderInViewer(w))
        return widget_not_in_view;
    if (widgetInViewer(w) && !delegate_.canWidgetBeRemoved(w))
        return canceled;
    const bool wasFocus = focusTile_ == &w;
    CloseableSplitter* s = parentSplitter(w);
    if (!s)
        return widget_not_in_view;
    // The root's only tile can't be taken away, so its widget is closed instead and a placeholder
    // stays. For a lone placeholder the result is therefore no_action.
    if (s->isRoot() && s->count() == 1)
        return closeWidget(w);
    s->removeIndex(s->indexOfWrapped(&w));
    s->setParentIndex(-1);
    if (wasFocus)
        restoreFocusFromHistory();
    return success;
}

TiledViewer::ActionResult TiledViewer::removeTileWithFocusWidget()
{
    if (!focusTile_)
        return no_focus_tile;
    return removeTileWithWidget(*focusTile_);
}

// Tests whether target can keep its own minimum and still give up a handle's width plus minSize.
// For a target of 800x300 with minimum 200x150, a handle of 5 and minSize 300x200: 800-200-5=595
// is enough, 300-150-5=145 is not, so the answer is horizontal.
TiledViewer::PossibleSplits TiledViewer::canFitTileWithin(const QSize& minSize,
                                                         const QWidget& target) const
{
    const QSize s = minimumSize(target);
    const int hw = root()->handleWidth();
    const bool h = target.width() - s.width() - hw >= minSize.width();
    const bool v = target.height() - s.height() - hw >= minSize.height();
    if (h && v)
        return both;
    if (h)
        return horizontal;
    if (v)
        return vertical;
    return none;
}

TiledViewer::PossibleSplits TiledViewer::canAddTileToWidget(const QWidget& target,
                                                           const QSize& minSize) const
{
    if (atLimit())
        return none;
    return canFitTileWithin(minSize, target);
}

TiledViewer::PossibleSplits TiledViewer::canAddTileToFocusTile(const QSize& minSize) const
{
    if (!focusTile_ || atLimit())
        return none;
    return canFitTileWithin(minSize, *focusTile_);
}

// Changes the viewer's current tile, which is separate from Qt's keyboard focus. The old tile
// hears of its loss before focusTile_ changes, the new one after. f must already be tracked, as an
// untracked one is reported as a widget; null leaves no current tile.
void TiledViewer::setFocusTile(QWidget* f)
{
    if (f == focusTile_)
        return;
    if (QWidget* t = focusTile_) {
        if (widgetInViewer(*t))
            delegate_.widgetLostViewFocus(*t);
        else
            delegate_.placeholderLostViewFocus(*t);
    }
    focusTile_ = f;
    addToFocusHistory(f);
    if (f) {
        if (placeholderInViewer(*f))
            delegate_.placeholderGotViewFocus(*f);
        else
            delegate_.widgetGotViewFocus(*f);
    }
    if (!IGNORE_REPAINT_HACK)
        update();
}

void TiledViewer::addToFocusHistory(const QWidget* f)
{
    if (!f)
        return;
    // Removing an earlier entry first keeps the list free of duplicates, newest first: with A, B,
    // C stored, focusing C gives C, A, B. Past the limit the oldest entry drops off.
    removeFromFocusHistory(f);
    focusHistory_.insert(focusHistory_.begin(), f);
    if (focusHistory_.size() > focusHistoryLimit)
        focusHistory_.resize(focusHistoryLimit);
}

void TiledViewer::removeFromFocusHistory(const QWidget* f, bool)
{
    focusHistory_.erase(std::remove(focusHistory_.begin(), focusHistory_.end(), f),
                        focusHistory_.end());
}

void TiledViewer::restoreFocusFromHistory()
{
    if (!focusHistory_.empty()) {
        // The newest entry is taken without a tree check, so a tile must be purged from the
        // history before it leaves the tree.
        setFocusTile(const_cast<QWidget*>(focusHistory_.front()));
        return;
    }
    // Only a tile still in the tree may take the focus: a widget on its way out is tracked
    // until its removal completes.
    for (const QWidget* w : widgets_)
        if (inTree(*w)) {
            setFocusTile(const_cast<QWidget*>(w));
            return;
        }
    for (const QWidget* w : placeholders_)
        if (inTree(*w)) {
            setFocusTile(const_cast<QWidget*>(w));
            return;
        }
    setFocusTile(nullptr);
}

// Picks the topmost tile on one side: -1 means left, any other nonzero value right, and 0 does
// nothing.
void TiledViewer::setFocusTileSide(int side)
{
    if (side == 0)
        return;
    const bool leftMost = side == -1;
    // The start values lie beyond any real position, so the first tile visited is accepted.
    QPoint best(leftMost ? INT_MAX : -INT_MAX, INT_MAX);
    QWidget* found = nullptr;
    operateOnTiledWidgets([&](QWidget* w) {
        if (!w || w == doom_)
            return;
        const QPoint p = w->mapToGlobal(w->pos());
        // Both axes must be at least as good as the best so far. For the right side, with tiles at
        // (0,0) and (500,0), the first is taken and then beaten by the second, as 0<=0 and 500>=0.
        if (p.y() <= best.y() && (leftMost ? p.x() <= best.x() : p.x() >= best.x())) {
            best = p;
            found = w;
        }
    });
    if (found)
        setFocusTile(found);
}

void TiledViewer::giveFocusToTile()
{
    if (!focusTile_) {
        // The first tile of the root: descend through nested splitters to its first leaf.
        QWidget* w = widgetInWrapper(root()->widget(0));
        while (CloseableSplitter* s = asSplitter(w))
            w = s->widgetInWrapper(s->widget(0));
        if (w)
            setFocusTile(w);
    }
    if (!focusTile_)
        reinit();
    if (!focusTile_)
        return;
    focusTile_->setFocus(Qt::OtherFocusReason);
}

// Works once: the saved tile is cleared after use. With nothing saved, this leaves the viewer
// without a focus tile.
void TiledViewer::restoreSavedFocusTile()
{
    setFocusTile(savedFocusTile_);
    savedFocusTile_ = nullptr;
}

// Collapses the layout from the last recorded splitter back to the first, takes out the remaining
// content, then starts again with a new root. Removal goes tile by tile because reinit() alone
// clears the tracking without telling the delegate.
void TiledViewer::reset()
{
    delegate_.reset();
    // The layout record list is the work list; it holds no records afterwards.
    std::vector<ForTiledSaveRestore>& list = records();
    list.clear();
    operateOnTiles([this](CloseableSplitter* s) { processTiles2(s); });
    // Guarded pointers, because collapsing one splitter can delete another in the list. Entries
    // that are gone, or were no splitter to begin with, are null and skipped.
    std::vector<QPointer<CloseableSplitter>> splitters;
    for (const ForTiledSaveRestore& r : list)
        splitters.emplace_back(asSplitter(r.child1Widget_));
    list.clear();
    for (auto it = splitters.rbegin(); it != splitters.rend(); ++it) {
        CloseableSplitter* s = *it;
        if (!s)
            continue;
        if (s->count() > 1)
            s->removeIndex(1);
        s->setParentIndex(-1);
    }
    // The one tile left leaves through removeWidget too, so the delegate hears of it and its
    // owner keeps it (a page's dock is not deleted with the old root).
    CloseableSplitter* r = root();
    if (r && r->count() == 1) {
        if (QWidget* last = r->widgetInWrapper(r->widget(0)); last && !isSplitter(last)) {
            r->removeWrapperAt(0);
            removeWidget(*last);
        }
    }
    reinit();
}

// Discards the tracking and the old root without any removal notices. Content that must outlive
// the old root has to be taken out first, as reset() does.
void TiledViewer::reinit()
{
    dummyWidgets_.reset();
    hasExtensions_ = false;
    placeholders_.clear();
    widgets_.clear();
    savedFocusTileName_.clear();
    // Set directly, not through setFocusTile, so the delegate gets no focus-lost call for a tile
    // of the old layout.
    focusTile_ = nullptr;
    savedFocusTile_ = nullptr;
    focusHistory_.clear();

    auto* r = new RootSplitter(nullptr);
    r->setObjectName(rootName());
    QWidget* oldWrapper = putWrapperAt(rootIx_, addWrapper(r));
    r->show();
    // Deleted only after the new root is in its slot and the sets and focus pointers are empty, so
    // nothing tracked refers to the old tiles. init() has to follow, since it fills whatever
    // root() finds.
    delete oldWrapper;
    init();
}

int TiledViewer::countTiles() const { return root() ? root()->countTiles() : 0; }

void TiledViewer::showAll() const
{
    if (root())
        root()->showAll();
}

} // namespace kelvorxd
