// KelvorDockWidget: the dock that hosts one page, in the console tab area or in a workspace
// tile. Its title bar (KelvorDockWidgetTitleBar) shows the dock's title, the page's tool bar,
// and four fixed buttons: destroy on the left, destroy on the right (also reachable as the
// destroy-right action), hide and the title-bar menu. While the page's window-tools layout
// exists the four buttons live in it, so that a page can replace them by its own tile tools.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtWidgets/QDockWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidgetAction;

namespace kelvor {

class IPage;
class KelvorDockWidget;

class KelvorDockWidgetTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit KelvorDockWidgetTitleBar(KelvorDockWidget* dock);

    QToolButton* destroyLeftButton() const { return destroyLeft_; }
    QToolButton* destroyRightButton() const { return destroyRight_; }
    QToolButton* hideButton() const { return hide_; }
    QToolButton* menuButton() const { return menu_; }
    // The four fixed widgets, in the order above.
    QList<QWidget*> fixedWidgets() const;
    // The action whose default widget is the destroy-right button; triggering it destroys.
    QWidgetAction* destroyRightAction() const { return destroyRightAction_; }
    QLabel* titleLabel() const { return title_; }
    void setTitle(const QString& title);

    QSize sizeHint() const override;

private:
    QLabel* title_ = nullptr;
    QToolButton* destroyLeft_ = nullptr;
    QToolButton* destroyRight_ = nullptr;
    QToolButton* hide_ = nullptr;
    QToolButton* menu_ = nullptr;
    QWidgetAction* destroyRightAction_ = nullptr;
};

class KelvorDockWidget : public QDockWidget {
    Q_OBJECT
public:
    // With a page the dock is initialised at once (initialize).
    explicit KelvorDockWidget(IPage* page, QWidget* parent = nullptr);
    ~KelvorDockWidget() override;

    // Hosts the page: its widget becomes the dock's content, the title bar is built (its four
    // buttons go into the page's window-tools layout when the page has one) and the title is
    // taken from the page. A second call with another page is refused (false).
    bool initialize(IPage* page);
    IPage* getPage() const { return page_; }
    KelvorDockWidgetTitleBar* getTitleBar() const { return titleBar_; }

    // The title: the page's tab name, preceded by its type name and ": " unless the tab name
    // already begins with it (a plot dock's title therefore begins with "Plot").
    void updateTitle();
    QString getTitle() const;

    // Shows or hides the title-bar menu button.
    void setCanShowMenu(bool can);
    bool canShowMenu() const { return canShowMenu_; }
    // A dock in a workspace tile neither floats nor moves.
    void setInTiledViewer(bool inViewer = true);
    bool inTiledViewer() const { return inTiledViewer_; }
    // The layout area the dock is placed in ("Console" for the console tab area), set by the
    // main window.
    void setLayoutArea(const QString& area) { area_ = area; }
    QString layoutArea() const { return area_; }

    // Among the existing docks, the one with the largest visible area whose layout area and
    // page type name match (an empty text matches any); null when none matches. With no
    // visible match the first match is given.
    static KelvorDockWidget* getLargest(const QString& area, const QString& name);
    static QList<KelvorDockWidget*> all();

public Q_SLOTS:
    // The destroy buttons and action: emits destroyDockWidget(this); whoever placed the dock
    // takes it away.
    void onDestroy();
    void onHide();

Q_SIGNALS:
    void showTitleBarMenu(KelvorDockWidget* dock, QPoint menuScreenCoords);
    void destroyDockWidget(KelvorDockWidget* dock);
    void hideDockWidget(KelvorDockWidget* dock);

private:
    IPage* page_ = nullptr;
    QMetaObject::Connection pageGone_;
    KelvorDockWidgetTitleBar* titleBar_ = nullptr;
    QString area_;
    bool canShowMenu_ = false;
    bool inTiledViewer_ = false;
};

} // namespace kelvor
