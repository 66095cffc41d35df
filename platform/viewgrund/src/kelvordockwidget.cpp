// The page dock and its title bar.
#include "viewgrund/src/kelvordockwidget.h"

#include "viewgrund/src/ipage.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <algorithm>

namespace kelvor {

namespace {

// The list of living docks in order of creation, made on first use. The dock's constructor and
// destructor keep it up to date, and getLargest relies on its order for ties and for its fallback.
QList<KelvorDockWidget*>& docks()
{
    static QList<KelvorDockWidget*> list;
    return list;
}

QToolButton* fixedButton(QWidget* parent, const char* name, const QString& icon,
                         const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(12, 12));
    // Without a focus policy, a click on the button leaves the keyboard focus where it was, for
    // example in the page.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

KelvorDockWidgetTitleBar::KelvorDockWidgetTitleBar(KelvorDockWidget* dock) : QWidget(dock)
{
    setObjectName(QStringLiteral("KelvorDockWidgetTitleBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 2, 1);
    layout->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("DockTitle"));
    layout->addWidget(title_);

    destroyLeft_ = fixedButton(this, "DestroyLeft", QStringLiteral(":/Icons/closedock.svg"),
                               QStringLiteral("Close"));
    destroyRight_ = fixedButton(nullptr, "DestroyRight", QStringLiteral(":/Icons/closedock.svg"),
                                QStringLiteral("Close"));
    hide_ = fixedButton(this, "HideDock", QStringLiteral(":/Icons/hidedock.svg"),
                        QStringLiteral("Hide"));
    menu_ = fixedButton(this, "DockMenu", QStringLiteral(":/Icons/dockmenu.svg"),
                        QStringLiteral("Menu"));
    menu_->hide();
    destroyLeft_->hide();

    // The action takes its default widget out of any parent, so it is given the button first;
    // the button is placed afterwards.
    destroyRightAction_ = new QWidgetAction(this);
    destroyRightAction_->setObjectName(QStringLiteral("DestroyRightAction"));
    destroyRightAction_->setText(QStringLiteral("Close"));
    destroyRightAction_->setDefaultWidget(destroyRight_);
    destroyRight_->setParent(this);
    connect(destroyRightAction_, &QAction::triggered, dock, &KelvorDockWidget::onDestroy);
    // The right button works through the action, so triggering the action from elsewhere closes
    // the dock in the same way; the left button calls onDestroy directly.
    connect(destroyRight_, &QToolButton::clicked, destroyRightAction_, &QAction::trigger);
    connect(destroyLeft_, &QToolButton::clicked, dock, &KelvorDockWidget::onDestroy);
    connect(hide_, &QToolButton::clicked, dock, &KelvorDockWidget::onHide);
    connect(menu_, &QToolButton::clicked, dock, [this, dock]() {
        // The menu position is the lower left corner of the button in screen coordinates, so a
        // menu opened there hangs below it.
        Q_EMIT dock->showTitleBarMenu(dock, menu_->mapToGlobal(QPoint(0, menu_->height())));
    });

    IPage* page = dock->getPage();
    QHBoxLayout* tools = page ? page->getWindowToolsLayout() : nullptr;
    if (page && page->getToolBar())
        layout->addWidget(page->getToolBar(), 1);
    else
        layout->addStretch(1);
    // With a page tool bar the buttons go into its window-tools layout, which makes them children
    // of that holder instead of this title bar. Without one they follow the stretch at the right
    // end.
    QHBoxLayout* fixed = tools ? tools : layout;
    for (QWidget* w : fixedWidgets())
        fixed->addWidget(w);
    // setParent hides a widget, so the right close button must be shown again. The left close
    // button and the menu button stay hidden; setCanShowMenu controls the latter.
    destroyRight_->show();
    hide_->show();
}

QList<QWidget*> KelvorDockWidgetTitleBar::fixedWidgets() const
{
    return {destroyLeft_, destroyRight_, hide_, menu_};
}

void KelvorDockWidgetTitleBar::setTitle(const QString& title)
{
    title_->setText(title);
}

QSize KelvorDockWidgetTitleBar::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    // The height is at least 22 pixels: a hint of 18 becomes 22, while 30 stays 30.
    return QSize(s.width(), std::max(s.height(), 22));
}

KelvorDockWidget::KelvorDockWidget(IPage* page, QWidget* parent) : QDockWidget(parent)
{
    docks().append(this);
    if (page)
        initialize(page);
}

KelvorDockWidget::~KelvorDockWidget()
{
    // The page's widget is a child and goes after this part of the dock: it must not reach it.
    QObject::disconnect(pageGone_);
    docks().removeAll(this);
}

bool KelvorDockWidget::initialize(IPage* page)
{
    // A dock keeps its page: null or a different page is refused, and the same page again returns
    // true without building a second title bar.
    if (!page || (page_ && page_ != page))
        return false;
    if (page_ == page && titleBar_)
        return true;
    // The page must be stored before the title bar is made, because the title bar's constructor
    // asks the dock for it.
    page_ = page;
    setObjectName(QStringLiteral("Dock_") + page->getTypeName());
    if (QWidget* w = page->getWidget()) {
        setWidget(w);
        // A page may go before its dock (an editor page is deleted at once, its dock later).
        pageGone_ = connect(w, &QObject::destroyed, this, [this] { page_ = nullptr; });
    }
    titleBar_ = new KelvorDockWidgetTitleBar(this);
    setTitleBarWidget(titleBar_);
    updateTitle();
    return true;
}

QString KelvorDockWidget::getTitle() const
{
    // Without a page the present window title is returned, so updateTitle leaves it as it is.
    if (!page_)
        return windowTitle();
    const QString type = page_->getTypeName();
    const QString tab = page_->getTabName();
    if (tab.isEmpty())
        return type;
    // The type is put in front only when the tab name does not already begin with it: type "Plot"
    // with tab "Plot 2" gives "Plot 2", with tab "a.dat" it gives "Plot: a.dat". The test uses the
    // plain tab name, while the result shows the title form, which may carry a modified mark.
    if (type.isEmpty() || tab.startsWith(type))
        return page_->getTitleTabName();
    return type + QStringLiteral(": ") + page_->getTitleTabName();
}

void KelvorDockWidget::updateTitle()
{
    const QString title = getTitle();
    setWindowTitle(title);
    if (titleBar_)
        titleBar_->setTitle(title);
}

void KelvorDockWidget::setCanShowMenu(bool can)
{
    canShowMenu_ = can;
    if (titleBar_)
        titleBar_->menuButton()->setVisible(can);
}

void KelvorDockWidget::setInTiledViewer(bool inViewer)
{
    inTiledViewer_ = inViewer;
    // Inside a tiled viewer the user can neither close, move nor float the dock; outside it all
    // three are possible.
    setFeatures(inViewer ? QDockWidget::NoDockWidgetFeatures
                         : QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                               QDockWidget::DockWidgetFloatable);
}

void KelvorDockWidget::onDestroy()
{
    // The dock does not delete itself; it only reports the request, and the receiver of the signal
    // decides.
    Q_EMIT destroyDockWidget(this);
}

void KelvorDockWidget::onHide()
{
    Q_EMIT hideDockWidget(this);
}

QList<KelvorDockWidget*> KelvorDockWidget::all()
{
    // The caller gets its own list, so docks made or destroyed during a walk do not disturb the
    // loop, though a pointer in it can outlive its dock.
    return docks();
}

KelvorDockWidget* KelvorDockWidget::getLargest(const QString& area, const QString& name)
{
    KelvorDockWidget* best = nullptr;
    KelvorDockWidget* first = nullptr;
    // Starting at -1 lets a visible dock of zero size win over having no visible dock.
    qint64 bestArea = -1;
    for (KelvorDockWidget* d : docks()) {
        if (!area.isEmpty() && d->area_ != area)
            continue;
        // An empty area or name matches every dock, but a dock without a page never matches a
        // given name.
        if (!name.isEmpty() && (!d->page_ || d->page_->getTypeName() != name))
            continue;
        if (!first)
            first = d;
        if (!d->isVisible())
            continue;
        // The product is formed in 64 bits so that it cannot overflow an int.
        const qint64 size = qint64(d->width()) * d->height();
        // Only a strictly larger dock replaces the best one: of 800 by 600 and 600 by 800, both
        // 480000, the older dock stays.
        if (size > bestArea) {
            bestArea = size;
            best = d;
        }
    }
    // When no match is visible, the oldest matching dock is returned; null means that nothing
    // matched.
    return best ? best : first;
}

} // namespace kelvor
