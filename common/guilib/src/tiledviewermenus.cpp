// The tiled viewer's tile menus (split menu, document selector, placeholder context menu) and
// its drop zones.
#include "guilib/src/tiledviewer.h"

#include "guilib/src/contentwrapper.h"
#include "guilib/src/tiledviewerdelegate.h"

#include <QtCore/QPointer>
#include <QtGui/QDropEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace kelvorxd {

namespace {
// Builds the menus that split or refill a tile and turns drags over a tile into splits. Split
// actions carry an option number in their data; opening the menu makes its tile the focus tile,
// and the handlers then act on whatever tile has the focus. Selector actions carry a magic string,
// which the delegate turns into the widget that replaces the tile's content. Drops go from pointer
// position to edge band to fit test, and the same steps choose the region that the overlay
// highlights during the drag.
const QSize tileMinimum(100, 100);

// Data that is no number gives 0, which lies outside the 101 to 106 range the callers handle, so
// such actions are left alone.
unsigned optionOf(const QAction* a)
{
    bool ok = false;
    const unsigned v = a->data().toUInt(&ok);
    return ok ? v : 0;
}
} // namespace

QMenu* TiledViewer::tileMenuForWidget(QWidget& w)
{
    if (!widgetOrPlaceholderInViewer(w))
        return nullptr;
    // The widget owns the menu, so the menu goes when the widget is deleted. The handlers hold the
    // widget through a QPointer, which turns null at that moment, and test it before use.
    auto* menu = new QMenu(&w);
    tileMenuActionFactory(*menu, false);
    setupTileMenuHandlers(menu);
    QPointer<QWidget> tile(&w);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, tile]() {
        if (!tile || !widgetOrPlaceholderInViewer(*tile))
            return;
        // The focus must move first: disableInvalidTileActions measures the focus tile, and the
        // split handlers act on it.
        setFocusTile(tile);
        disableInvalidTileActions(*menu, *tile);
        if (ContentWrapper* wrapper = wrapperOf(*tile)) {
            wrapper->setOverlayTint(ContentWrapper::accept);
            wrapper->setOverlayID(QString());
        }
    });
    connect(menu, &QMenu::aboutToHide, this, [this, tile]() {
        if (tile)
            if (ContentWrapper* wrapper = wrapperOf(*tile))
                wrapper->setOverlay(false);
    });
    connect(menu, &QMenu::hovered, this, [this, tile](QAction* a) {
        if (!tile)
            return;
        ContentWrapper* wrapper = wrapperOf(*tile);
        if (!wrapper)
            return;
        // Hovering shows the region a split would take. A disabled action turns the overlay
        // transparent instead, so no split is suggested that cannot be chosen.
        wrapper->setOverlay(true);
        if (!a->isEnabled()) {
            wrapper->setOverlayTint(ContentWrapper::transparent);
            return;
        }
        wrapper->setOverlayTint(ContentWrapper::accept);
        highlightSplit(a, *tile);
    });
    return menu;
}

void TiledViewer::tileMenuActionFactory(QMenu& menu, bool includeRemove)
{
    menu.addAction(createTileMenuAction("Split left", TileMenuOption::addLeft, menu));
    menu.addAction(createTileMenuAction("Split right", TileMenuOption::addRight, menu));
    menu.addAction(createTileMenuAction("Split above", TileMenuOption::addAbove, menu));
    menu.addAction(createTileMenuAction("Split below", TileMenuOption::addBelow, menu));
    if (includeRemove)
        menu.addAction(createTileMenuAction("Remove", TileMenuOption::remove, menu));
}

QAction* TiledViewer::createTileMenuAction(const std::string& text, TileMenuOption option,
                                           QMenu& parent)
{
    kelvor::guibase::IIcon icon;
    iconForMenuAction(icon, option);
    auto* action = new QAction(icon, QString::fromStdString(text), &parent);
    action->setEnabled(true);
    // The number stored here is the only link between the action and what it does;
    // setupTileMenuHandlers and disableInvalidTileActions both read it back through optionOf.
    action->setData(QVariant(static_cast<unsigned>(option)));
    return action;
}

// Connects the actions present at the time of the call, so it must run after
// tileMenuActionFactory; actions added later get no handler.
void TiledViewer::setupTileMenuHandlers(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* a : menu->actions()) {
        const unsigned option = optionOf(a);
        if (option < 101 || option > 106)
            continue;
        connect(a, &QAction::triggered, this, [this, option]() {
            // The focus tile is read when the action fires, not when the menu is built, so the
            // handler follows the focus set at opening.
            QWidget* f = focusTile_;
            if (!f)
                return;
            switch (static_cast<TileMenuOption>(option)) {
            case TileMenuOption::addAbove:
                addWidgetToWidget(getNewPlaceholder(), *f, top);
                break;
            case TileMenuOption::addBelow:
                addWidgetToWidget(getNewPlaceholder(), *f, bottom);
                break;
            case TileMenuOption::addLeft:
                addWidgetToWidget(getNewPlaceholder(), *f, left);
                break;
            case TileMenuOption::addRight:
                addWidgetToWidget(getNewPlaceholder(), *f, right);
                break;
            case TileMenuOption::remove:
                removeTileWithWidget(*f);
                break;
            case TileMenuOption::clear:
                closeWidget(*f);
                break;
            default:
                break;
            }
        });
    }
}

void TiledViewer::disableInvalidTileActions(QMenu& menu, const QWidget& w)
{
    // Without a focus tile, or at the tile limit, the fit is none and options 101 to 104 are all
    // disabled. The fit concerns the focus tile; w only decides option 106.
    const PossibleSplits fit =
        focusTile_ && !atLimit() ? canFitTileWithin(tileMinimum, *focusTile_) : none;
    // The qualified names are needed: inside its own initialiser, a plain "vertical" would mean
    // the bool being declared, not the enumerator.
    const bool vertical = fit == TiledViewer::vertical || fit == both;
    const bool horizontal = fit == TiledViewer::horizontal || fit == both;
    for (QAction* a : menu.actions()) {
        switch (optionOf(a)) {
        case 101:
        case 102:
            a->setEnabled(vertical);
            break;
        case 103:
        case 104:
            a->setEnabled(horizontal);
            break;
        case 105:
            // With a single tile there is nothing to remove.
            a->setEnabled(countTiles() >= 2);
            break;
        case 106:
            a->setEnabled(isaTrackedWidget(w));
            break;
        default:
            break;
        }
    }
}

void TiledViewer::highlightSplit(const QAction* a, const QWidget& w) const
{
    ContentWrapper* wrapper = wrapperOf(w);
    if (!wrapper || !a)
        return;
    // The region is chosen by the visible text, so these strings must stay equal to those in
    // tileMenuActionFactory. Other texts, such as "Remove", highlight the whole tile.
    const QString text = a->text();
    ContentWrapper::OverlayRegion region = ContentWrapper::all;
    if (text == QLatin1String("Split left"))
        region = ContentWrapper::left;
    else if (text == QLatin1String("Split right"))
        region = ContentWrapper::right;
    else if (text == QLatin1String("Split above"))
        region = ContentWrapper::top;
    else if (text == QLatin1String("Split below"))
        region = ContentWrapper::bottom;
    wrapper->setOverlayRegion(region);
}

QMenu* TiledViewer::selectorMenuForWidget(QWidget& w)
{
    if (!widgetOrPlaceholderInViewer(w))
        return nullptr;
    auto* menu = new QMenu(&w);
    QPointer<QWidget> tile(&w);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, tile]() {
        // Clearing first keeps the entries of the previous opening from piling up.
        menu->clear();
        if (!tile)
            return;
        std::vector<const WidgetMetaData*> items;
        delegate_.widgetsMenuItems(items, tile);
        setupMenuItemsHandlers(items, *menu, *tile);
        // The items can go now because each action already holds its own copy of the magic value,
        // and the handlers capture the action, not the item.
        WidgetMetaData::clearAndDestroy(items);
    });
    return menu;
}

// Calls itself for submenus, passing the same focus widget down, so an entry at any depth replaces
// the content of the one tile the selector belongs to.
void TiledViewer::setupMenuItemsHandlers(std::vector<const WidgetMetaData*>& items, QMenu& menu,
                                         QWidget& focus)
{
    QPointer<QWidget> tile(&focus);
    for (const WidgetMetaData* item : items) {
        if (!item)
            continue;
        QAction* action = createDocumentSelectAction(*item, menu);
        if (action->isSeparator())
            continue;
        // The checks run again when the action fires, since the tile may have left the viewer
        // while the menu was open. The delegate's veto is asked only for tracked widgets; a
        // placeholder can always be replaced.
        connect(action, &QAction::triggered, this, [this, action, tile]() {
            if (!tile || !widgetOrPlaceholderInViewer(*tile))
                return;
            if (isaTrackedWidget(*tile) && !delegate_.canWidgetBeRemoved(*tile))
                return;
            const QString magic = action->data().toString();
            // Choosing the document already shown does nothing, and no widget is requested for it.
            if (magic == delegate_.widgetToMagicString(tile))
                return;
            QWidget* replacement = delegate_.getWidgetFromMenuItem(magic);
            if (replacement && replacement != tile)
                replaceWidgetWithWidget(*tile, *replacement);
        });
        if (item->type() == WidgetMetaData::DataType::submenu) {
            auto* sub = new QMenu(&menu);
            // Copies only the pointers; the nested items still belong to their parent item and
            // must not be deleted here.
            std::vector<const WidgetMetaData*> nested = item->nested();
            setupMenuItemsHandlers(nested, *sub, focus);
            action->setMenu(sub);
        }
    }
}

QAction* TiledViewer::createDocumentSelectAction(const WidgetMetaData& item, QMenu& menu)
{
    QAction* action = menu.addAction(item.icon(), QString::fromStdString(item.menuName()));
    action->setData(item.magic());
    if (item.isSeparator())
        action->setSeparator(true);
    return action;
}

void TiledViewer::showWidgetContextMenu(const QPoint& pos)
{
    // The tile is the signal's sender, so this works only through a connection; a direct call
    // outside any slot finds no sender and returns.
    auto* w = qobject_cast<QWidget*>(sender());
    // Only a tile of this viewer has a selector.
    if (!w || !widgetOrPlaceholderInViewer(*w))
        return;
    // A choice in the menu can replace the tile, and deleting the tile deletes the menu with it.
    // The QPointer is then null, and the delete below does nothing instead of freeing the menu
    // twice.
    QPointer<QMenu> menu = selectorMenuForWidget(*w);
    if (!menu)
        return;
    runMenu(menu, w->mapToGlobal(pos));
    delete menu.data();
}

// Works in percent of the target's size, so the edge bands scale with the tile. In a 200 by 100
// target, the point (10, 50) gives x 5 and y 50, hence dx 95 and dy 50, and the result is left.
TiledViewer::Position TiledViewer::positionWithin(const QWidget& target, const QPoint& pos) const
{
    const int width = target.width();
    const int height = target.height();
    // Guards the divisions below against a zero size.
    if (width <= 0 || height <= 0)
        return outside;
    const int x = (pos.x() * 100) / width;
    const int y = (pos.y() * 100) / height;
    if (x < 0 || x > 100 || y < 0 || y > 100)
        return outside;
    // Measures the distance to the farther edge, from 50 at the centre to 100 at a border. The
    // test for 91 makes 0 to 9 and 91 to 100 percent the edge bands: 9 gives 91, an edge, and 10
    // gives 90, the middle.
    const int dx = x < 50 ? 100 - x : x;
    const int dy = y < 50 ? 100 - y : y;
    if (std::max(dx, dy) < 91)
        return middle;
    // In a corner the axis nearer its border wins; on a tie, such as (0, 0), the result is left or
    // right.
    if (dy > dx)
        return y > 50 ? bottom : top;
    return x > 50 ? right : left;
}

// The middle and outside positions are refused even when the tile has room, because only an edge
// names a split.
bool TiledViewer::canDropAndSplit(const QWidget& target, Position position) const
{
    if (atLimit())
        return false;
    const PossibleSplits fit = canFitTileWithin(tileMinimum, target);
    switch (position) {
    case left:
    case right:
        return fit == horizontal || fit == both;
    case top:
    case bottom:
        return fit == vertical || fit == both;
    default:
        break;
    }
    return false;
}

void TiledViewer::dragHighlightRegion(const QDropEvent* event, const QWidget& target) const
{
    ContentWrapper* wrapper = wrapperOf(target);
    if (!wrapper || !event)
        return;
    const Position position = positionWithin(target, event->pos());
    // Stays at the whole tile when the pointer is in the middle or the split would not fit, so a
    // partial highlight means that a drop there passes the same test in dragDrop.
    ContentWrapper::OverlayRegion region = ContentWrapper::all;
    if (canDropAndSplit(target, position)) {
        switch (position) {
        case top:
            region = ContentWrapper::top;
            break;
        case bottom:
            region = ContentWrapper::bottom;
            break;
        case left:
            region = ContentWrapper::left;
            break;
        case right:
            region = ContentWrapper::right;
            break;
        default:
            break;
        }
    }
    wrapper->setOverlayRegion(region);
}

void TiledViewer::dragEnter(const QDragEnterEvent* event, QWidget* target) const
{
    if (!target || !widgetOrPlaceholderInViewer(*target))
        return;
    // The region is set before the overlay is switched on, so it does not appear with the region
    // of an earlier drag.
    dragHighlightRegion(event, *target);
    if (ContentWrapper* wrapper = wrapperOf(*target)) {
        wrapper->setOverlayTint(ContentWrapper::accept);
        wrapper->setOverlayID(QString());
        wrapper->setOverlay(true);
    }
}

void TiledViewer::dragMove(const QDragMoveEvent* event, QWidget* target) const
{
    if (target && widgetOrPlaceholderInViewer(*target))
        dragHighlightRegion(event, *target);
}

void TiledViewer::dragLeave(const QDragLeaveEvent*, QWidget* target) const
{
    if (target && widgetOrPlaceholderInViewer(*target))
        if (ContentWrapper* wrapper = wrapperOf(*target))
            wrapper->setOverlay(false);
}

bool TiledViewer::dragDrop(const QDropEvent* event, QWidget* target)
{
    if (!target || !event || !widgetOrPlaceholderInViewer(*target))
        return false;
    // Hidden before the early returns, because a drop ends the drag without a leave event and the
    // overlay would otherwise stay visible.
    if (ContentWrapper* wrapper = wrapperOf(*target))
        wrapper->setOverlay(false);
    const Position position = positionWithin(*target, event->posF().toPoint());
    if (position == middle || position == outside)
        return false;
    if (!canDropAndSplit(*target, position))
        return false;
    // The placeholder is created only after position and fit have passed, so a refused drop leaves
    // no stray widget.
    return addWidgetToWidget(getNewPlaceholder(), *target, position) == success;
}

} // namespace kelvorxd
