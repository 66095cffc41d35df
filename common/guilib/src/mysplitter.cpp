// The splitter tree of the tiled viewer.
#include "guilib/src/mysplitter.h"

#include "guilib/src/contentwrapper.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <cstdlib>
#include <memory>

namespace kelvorxd {

// Keeps a tree of splitters whose leaves are tile widgets, each child held in a ContentWrapper.
// Taking something out goes in steps: removeIndex unwraps the child, closingWidget passes it to
// the top splitter's removeWidget, and eliminateSplitterChildAt moves the children of a
// superfluous nested splitter one level up. The top is found by climbing parent widgets, so a
// splitter must still hang in the tree when it reports a removal or a focus change. The context
// menu of the handle between two children starts the same removal, swap and turn.
const char* const MySplitter::styleSheetText =
    "QSplitterHandle:hover {} QSplitter::handle:horizontal:hover {background-color:blue;} "
    "QSplitter::handle:vertical:hover {background-color:blue;}QSplitter::handle:vertical { "
    "height: 2px; background-color:slategray;}QSplitter::handle:horizontal { width: 2px; "
    "background-color:slategray;}";

MySplitter::MySplitter(QWidget* parent) : QSplitter(parent)
{
    setChildrenCollapsible(false);
    setStyleSheet(QString::fromLatin1(styleSheetText));
}

MySplitter::~MySplitter() = default;

void iconForMenuAction(kelvor::guibase::IIcon& icon, TileMenuOption option)
{
    const char* normal = nullptr;
    const char* active = nullptr;
    switch (option) {
    case TileMenuOption::addAbove:
        normal = ":/Icons/splitabove.svg";
        break;
    case TileMenuOption::addBelow:
        normal = ":/Icons/splitbelow.svg";
        break;
    case TileMenuOption::addLeft:
        normal = ":/Icons/splitleft.svg";
        break;
    case TileMenuOption::addRight:
        normal = ":/Icons/splitright.svg";
        break;
    case TileMenuOption::remove:
        normal = ":/Icons/close_off.svg";
        active = ":/Icons/close_on.svg";
        break;
    case TileMenuOption::clear:
        normal = ":/Icons/deletepage_normal.png";
        active = ":/Icons/deletepage_active.png";
        break;
    case TileMenuOption::vSwap:
        normal = ":/Icons/upanddown.svg";
        break;
    case TileMenuOption::hSwap:
        normal = ":/Icons/sidetoside.svg";
        break;
    case TileMenuOption::rotateLeft:
        normal = ":/Icons/rotate.svg";
        break;
    case TileMenuOption::rotateRight:
        normal = ":/Icons/rotate-cw.svg";
        break;
    }
    if (normal)
        icon.addPixmap(QPixmap(QString::fromLatin1(normal)), QIcon::Normal, QIcon::Off);
    if (active)
        icon.addPixmap(QPixmap(QString::fromLatin1(active)), QIcon::Active, QIcon::Off);
}

// qobject_cast yields null for a null argument as well as for another class, so callers here pass
// parentWidget() or widget(i) on unchecked.
ContentWrapper* asWrapper(QWidget* w) { return qobject_cast<ContentWrapper*>(w); }
const ContentWrapper* asWrapper(const QWidget* w) { return qobject_cast<const ContentWrapper*>(w); }
bool isWrapper(const QWidget* w) { return asWrapper(w) != nullptr; }
CloseableSplitter* asSplitter(QWidget* w) { return qobject_cast<CloseableSplitter*>(w); }
const CloseableSplitter* asSplitter(const QWidget* w)
{
    return qobject_cast<const CloseableSplitter*>(w);
}
bool isSplitter(const QWidget* w) { return asSplitter(w) != nullptr; }

CloseableSplitter::CloseableSplitter(QWidget* parent) : MySplitter(parent)
{
    static int counter = 0;
    setObjectName(QStringLiteral("CloseableSplitter #%1").arg(++counter));
}

CloseableSplitter::~CloseableSplitter() = default;

CloseableSplitter* CloseableSplitter::splitterFactory(QWidget* parent, Qt::Orientation orientation)
{
    auto* s = new CloseableSplitter(parent);
    s->setOrientation(orientation);
    return s;
}

// With a tile A beside a nested splitter of B and C, A adds 1 and the nested call adds 2, which
// gives 3. A child that is no wrapper also counts as one tile.
int CloseableSplitter::countTiles() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i) {
        if (const CloseableSplitter* nested = asSplitter(widgetInWrapper(widget(i))))
            n += nested->countTiles();
        else
            ++n;
    }
    return n;
}

void CloseableSplitter::showAll() const
{
    for (int i = 0; i < count(); ++i) {
        QWidget* w = widgetInWrapper(widget(i));
        if (const CloseableSplitter* nested = asSplitter(w))
            nested->showAll();
        else if (w)
            w->show();
    }
}

void CloseableSplitter::removeWidget(QWidget&) {}
bool CloseableSplitter::showColors() const { return false; }
void CloseableSplitter::setShowColors(bool) {}
QWidget* CloseableSplitter::getFocusTile() const { return nullptr; }
void CloseableSplitter::setFocusTile(QWidget*) {}
void CloseableSplitter::restoreFocusFromHistory() {}
bool CloseableSplitter::isRoot() const { return false; }
bool CloseableSplitter::isViewer() const { return false; }

ContentWrapper* CloseableSplitter::addWrapper(QWidget* toBeWrapped)
{
    auto* wrapper = new ContentWrapper(nullptr);
    wrapper->setWidget(toBeWrapped);
    return wrapper;
}

ContentWrapper* CloseableSplitter::getWrapper(const QWidget* unwrapped) const
{
    return unwrapped ? asWrapper(unwrapped->parentWidget()) : nullptr;
}

QWidget* CloseableSplitter::widgetInWrapper(const QWidget* possibleWrapper) const
{
    return widgetInWrapper(asWrapper(possibleWrapper));
}

QWidget* CloseableSplitter::widgetInWrapper(const ContentWrapper* wrapper) const
{
    return wrapper ? wrapper->getWidget() : nullptr;
}

int CloseableSplitter::indexOfWrapped(const QWidget* wrapped) const
{
    // A child that is no wrapper yields null below, so a null argument would otherwise match it.
    if (!wrapped)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (widgetInWrapper(widget(i)) == wrapped)
            return i;
    return -1;
}

CloseableSplitter* CloseableSplitter::parentSplitter(const QWidget& child) const
{
    QWidget* p = child.parentWidget();
    // A child that removeWrapperAt has unwrapped sits directly in the splitter, so the step over
    // the wrapper is optional.
    if (isWrapper(p))
        p = p->parentWidget();
    return asSplitter(p);
}

// Each round steps over at most one wrapper and then needs a CloseableSplitter. The first ancestor
// that is neither ends the climb, so a splitter beyond some other widget is not found, and a
// splitter without such a parent is its own top.
CloseableSplitter* CloseableSplitter::getTopSplitter()
{
    CloseableSplitter* top = this;
    QWidget* p = parentWidget();
    while (p) {
        if (isWrapper(p))
            p = p->parentWidget();
        CloseableSplitter* s = asSplitter(p);
        if (!s)
            break;
        top = s;
        p = s->parentWidget();
    }
    return top;
}

const CloseableSplitter* CloseableSplitter::getTopSplitter() const
{
    return const_cast<CloseableSplitter*>(this)->getTopSplitter();
}

void CloseableSplitter::giveFocus(QWidget* w)
{
    CloseableSplitter* top = getTopSplitter();
    if (w)
        top->setFocusTile(w);
}

void CloseableSplitter::removeFocus(QWidget* w)
{
    // The tiles below this splitter are searched first, so null or a widget that lies elsewhere
    // leaves the focus as it is.
    bool found = false;
    operateOnTiledWidgets([&](QWidget* leaf) {
        if (leaf && leaf == w)
            found = true;
    });
    if (!found)
        return;
    CloseableSplitter* top = getTopSplitter();
    if (top->getFocusTile())
        top->restoreFocusFromHistory();
}

// The count is read afresh on each pass, so an f that adds or removes children would make the walk
// skip or repeat tiles.
void CloseableSplitter::operateOnTiledWidgets(const std::function<void(QWidget*)>& f) const
{
    for (int i = 0; i < count(); ++i) {
        QWidget* w = widgetInWrapper(widget(i));
        if (const CloseableSplitter* nested = asSplitter(w))
            nested->operateOnTiledWidgets(f);
        else
            f(w);
    }
}

void CloseableSplitter::operateOnTiles(const std::function<void(CloseableSplitter*)>& f) const
{
    for (int i = 0; i < count(); ++i) {
        if (CloseableSplitter* nested = asSplitter(widgetInWrapper(widget(i)))) {
            f(nested);
            nested->operateOnTiles(f);
        }
    }
}

void CloseableSplitter::evenSizes(const QSize& size)
{
    if (count() != 2)
        return;
    const int along = orientation() == Qt::Horizontal ? size.width() : size.height();
    // Integer division drops an odd pixel: 1001 along the orientation with a handle of 2 gives 499
    // each, and QSplitter distributes the rest.
    const int each = (along - handleWidth()) / 2;
    setSizes({each, each});
}

QWidget* CloseableSplitter::putWrapperAt(int i, ContentWrapper* wrapper)
{
    QWidget* old = replaceWidget(i, wrapper);
    if (old)
        wrapper->show();
    return old;
}

QWidget* CloseableSplitter::removeWrapperAt(int i)
{
    ContentWrapper* wrapper = asWrapper(widget(i));
    QWidget* w = widgetInWrapper(wrapper);
    // A second call for the same index ends here, since the child is no wrapper any more; the loop
    // in closingWidget relies on that null.
    if (!w)
        return nullptr;
    // The replacement moves w from the wrapper into the splitter and detaches the wrapper. Only
    // then may the wrapper be deleted, as it would otherwise take w, its child, with it.
    QWidget* old = replaceWidget(i, w);
    delete old;
    return w;
}

QWidget* CloseableSplitter::removeAllWrappersFrom(int i)
{
    QWidget* w = widgetInWrapper(widget(i));
    if (CloseableSplitter* nested = asSplitter(w))
        for (int j = 0; j < nested->count(); ++j)
            nested->removeAllWrappersFrom(j);
    return removeWrapperAt(i);
}

void CloseableSplitter::closingWidget(QWidget* w)
{
    if (!w)
        return;
    // Children leave before their splitter because each of them finds the top by climbing from s.
    // If the top's removeWidget leaves c in s, the next pass meets it unwrapped at index 0, gets
    // null and deletes it, so the loop ends either way.
    if (CloseableSplitter* s = asSplitter(w)) {
        while (s->count() > 0) {
            QWidget* c = s->removeWrapperAt(0);
            if (!c) {
                // A child that is no wrapper cannot be handed on; it goes with the splitter.
                delete s->widget(0);
                continue;
            }
            s->closingWidget(c);
        }
    }
    getTopSplitter()->removeWidget(*w);
}

// With tiles A and B in a splitter that has a parent splitter, removeIndex(0) closes A, finds that
// B is a plain tile and sets collapse; the parent then takes over B's wrapper in place of this
// splitter. If the sibling is a nested splitter instead, its children move up into this one and
// the parent is not touched.
QWidget* CloseableSplitter::removeIndex(int ix)
{
    QWidget* removed = removeWrapperAt(ix);
    if (!removed)
        return nullptr;
    // The sibling of the two: 0 gives 1 and 1 gives 0. widget() returns null when there is no such
    // child, and then nothing is flattened.
    QWidget* other = widget(std::abs(ix - 1));
    bool collapse = false;
    if (ContentWrapper* otherWrapper = asWrapper(other)) {
        QWidget* keep = widgetInWrapper(otherWrapper);
        closingWidget(removed);
        // The sibling's index is looked up again because closing the other child may have moved it
        // from 1 to 0.
        if (isSplitter(keep))
            eliminateSplitterChildAt(indexOf(otherWrapper));
        else
            collapse = true;
    } else {
        closingWidget(removed);
    }
    // A root may keep a single tile; another splitter gives its place up to its parent splitter.
    // The parent hands this splitter to closingWidget, so no member is used after that.
    if (!isRoot()) {
        CloseableSplitter* g = parentSplitter(*this);
        if (collapse && g)
            g->eliminateSplitterChildAt(g->indexOf(getWrapper(this)));
    }
    return removed;
}

bool CloseableSplitter::eliminateSplitterChildAt(int ix)
{
    if (ix < 0 || ix >= count())
        return false;
    QWidget* w = removeWrapperAt(ix);
    CloseableSplitter* child = asSplitter(w);
    if (!child)
        return false;
    child->hide();
    // As the only child, the nested splitter alone decides how the tiles lie, so its orientation
    // is taken over. With a sibling present this splitter keeps its own.
    if (count() == 1)
        setOrientation(child->orientation());
    int p = count() == 1 ? 0 : ix;
    // insertWidget moves a child over, so widget(0) is the next one each time and the loop ends
    // when the nested splitter is empty. With A at 0 and a nested splitter of B and C at 1, B
    // lands at 1, C at 2 and the emptied splitter at 3.
    while (child->count() > 0)
        insertWidget(p++, child->widget(0));
    // It is empty by now, so the splitter alone goes to the top; any earlier, closingWidget would
    // close its tiles too.
    closingWidget(child);
    setupHandleContextMenuHandler();
    return true;
}

void CloseableSplitter::swap()
{
    setUpdatesEnabled(false);
    // The placeholder frees a from index 0, as replaceWidget refuses a widget that is already a
    // child. Then a goes to 1, which releases b, and b goes to 0, which releases the placeholder
    // for deletion. With a single child b is null and a returns to 0.
    auto* temporary = new QWidget;
    QWidget* a = replaceWidget(0, temporary);
    if (a) {
        QWidget* b = count() > 1 ? replaceWidget(1, a) : nullptr;
        replaceWidget(0, b ? b : a);
    }
    delete temporary;
    // The replacements copied hidden states; the children of the tree are always shown.
    for (int i = 0; i < count(); ++i)
        widget(i)->show();
    setUpdatesEnabled(true);
}

void CloseableSplitter::rotate()
{
    setOrientation(orientation() == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
}

void CloseableSplitter::setupHandleContextMenuHandler()
{
    if (count() < 2)
        return;
    // QSplitter keeps handle 0 hidden; handle 1 is the one between the two children.
    QSplitterHandle* h = handle(1);
    if (!h)
        return;
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // The unique connection allows repeated calls: without it one click would open the menu
    // several times.
    connect(h, &QWidget::customContextMenuRequested, this,
            &CloseableSplitter::showHandleContextMenu, Qt::UniqueConnection);
}

void CloseableSplitter::removeFirst() { removeIndex(0); }
void CloseableSplitter::removeSecond() { removeIndex(1); }

QString CloseableSplitter::getHandleContextMenuActionStringForWidgetAt(int index) const
{
    // A horizontal splitter with three tiles nested at 0 gives "Remove Left 3 Content Containers";
    // a vertical one with a plain tile at 1 gives "Remove Content Container Below".
    QString x = QStringLiteral("Content Container");
    if (const CloseableSplitter* nested = asSplitter(widgetInWrapper(widget(index)))) {
        const int n = nested->countTiles();
        if (n != 1)
            x = QString::number(n) + QStringLiteral(" Content Containers");
    }
    if (orientation() == Qt::Horizontal)
        return (index == 0 ? QStringLiteral("Remove Left ") : QStringLiteral("Remove Right ")) + x;
    return QStringLiteral("Remove ") + x +
           (index == 0 ? QStringLiteral(" Above") : QStringLiteral(" Below"));
}

std::function<void(QMenu*, const QPoint&)> CloseableSplitter::menuRunner_;

void CloseableSplitter::runMenu(QMenu* menu, const QPoint& globalPos)
{
    if (menuRunner_)
        menuRunner_(menu, globalPos);
    else
        menu->exec(globalPos);
}

namespace {
QAction* handleAction(QMenu* menu, const QString& text, TileMenuOption option)
{
    kelvor::guibase::IIcon icon;
    iconForMenuAction(icon, option);
    return menu->addAction(icon, text);
}
} // namespace

QMenu* CloseableSplitter::buildHandleContextMenu()
{
    if (count() != 2)
        return nullptr;
    auto* menu = new QMenu(this);
    const bool horizontal = orientation() == Qt::Horizontal;
    QAction* first = handleAction(menu, getHandleContextMenuActionStringForWidgetAt(0),
                                  TileMenuOption::remove);
    QAction* second = handleAction(menu, getHandleContextMenuActionStringForWidgetAt(1),
                                   TileMenuOption::remove);
    QAction* swapAction = handleAction(menu, QStringLiteral("Switch"),
                                       horizontal ? TileMenuOption::hSwap : TileMenuOption::vSwap);
    QAction* turn = handleAction(
        menu, horizontal ? QStringLiteral("Set Divider Horizontal") : QStringLiteral("Set Divider Vertical"),
        horizontal ? TileMenuOption::rotateRight : TileMenuOption::rotateLeft);

    // Weak pointers, because wrappers can be deleted while the menu and its handlers still exist.
    // A splitter that sits in no wrapper has a null own, and its Switch and turn entries then show
    // no overlay.
    QPointer<ContentWrapper> own = getWrapper(this);
    QPointer<ContentWrapper> child0 = asWrapper(widget(0));
    QPointer<ContentWrapper> child1 = asWrapper(widget(1));
    if (own) {
        own->setOverlayRegion(ContentWrapper::all);
        own->setOverlayTint(ContentWrapper::accept);
        own->setOverlayID(QString());
    }
    for (ContentWrapper* c : {child0.data(), child1.data()}) {
        if (!c)
            continue;
        c->setOverlayRegion(ContentWrapper::all);
        c->setOverlayTint(ContentWrapper::remove);
        c->setOverlayID(QStringLiteral("X"));
    }
    // The wrapper that each entry concerns, and the one whose overlay shows now.
    auto pairs = std::make_shared<QList<QPair<QAction*, QPointer<ContentWrapper>>>>();
    *pairs << qMakePair(first, child0) << qMakePair(second, child1) << qMakePair(swapAction, own)
           << qMakePair(turn, own);
    auto hovered = std::make_shared<QPointer<ContentWrapper>>();
    auto wrapperOf = [pairs](QAction* a) -> QPointer<ContentWrapper> {
        for (const auto& p : *pairs)
            if (p.first == a)
                return p.second;
        return {};
    };
    connect(menu, &QMenu::hovered, menu, [hovered, wrapperOf](QAction* a) {
        QPointer<ContentWrapper> next = wrapperOf(a);
        // Moving between two entries of the same wrapper, such as Switch and the turn entry,
        // leaves its overlay on.
        if (*hovered && *hovered != next)
            (*hovered)->setOverlay(false);
        *hovered = next;
        if (next)
            next->setOverlay(true);
    });
    connect(menu, &QMenu::aboutToHide, menu, [hovered]() {
        if (*hovered)
            (*hovered)->setOverlay(false);
        *hovered = nullptr;
    });
    QPointer<CloseableSplitter> self(this);
    auto removeAt = [self, hovered](int ix) {
        // The overlay goes off first, since removeIndex deletes the wrapper that shows it.
        if (*hovered)
            (*hovered)->setOverlay(false);
        *hovered = nullptr;
        if (self && self->count() > ix)
            self->removeIndex(ix);
    };
    connect(first, &QAction::triggered, menu, [removeAt]() { removeAt(0); });
    connect(second, &QAction::triggered, menu, [removeAt]() { removeAt(1); });
    connect(swapAction, &QAction::triggered, this, &CloseableSplitter::swap);
    connect(turn, &QAction::triggered, this, &CloseableSplitter::rotate);
    return menu;
}

void CloseableSplitter::showHandleContextMenu(const QPoint& pos)
{
    QSplitterHandle* h = count() >= 2 ? handle(1) : nullptr;
    if (!h)
        return;
    // The menu is a child of this splitter, so an entry that gets the splitter deleted takes the
    // menu along. The weak pointer is null then, and no member is used after runMenu.
    QPointer<QMenu> menu = buildHandleContextMenu();
    if (!menu)
        return;
    runMenu(menu, h->mapToGlobal(pos));
    if (menu) {
        // The last hovered entry's overlay goes off with the menu.
        Q_EMIT menu->aboutToHide();
        delete menu.data();
    }
}

} // namespace kelvorxd
