// Page: the common base of the program's pane pages, a frame that implements the page
// interface. It adds the activation stamps that let a view ignore the click that only
// activated the page, the tile tools of the dock title bar (document selector, Split, close),
// the status toggles a page reports to the main window and applies from it, undo through the
// kernel input object, and drops of object-tree entries, which become project or plot
// commands. RightButton: the push button of the document selector; it also reports right
// clicks.
//
// Drops are taken only from a widget of this program (the project tree): a drag from another
// program could otherwise run any command. Of the dropped entries the first that begins with
// "workspace program gui " or "workspace plot " acts; a drop without one does nothing.
#pragma once

#include "viewgrund/src/ipage.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>

#include <functional>

class QMimeData;
class QShortcut;
class QWidgetAction;

namespace kelvorxd {

class IPageDisplay;

class RightButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

Q_SIGNALS:
    void rightClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class Page : public QFrame, public kelvor::IPage {
    Q_OBJECT
public:
    using KelvorDockWidget = kelvor::KelvorDockWidget;

    explicit Page(QWidget* parent);
    ~Page() override;

    // The MIME format of object-tree drags: a QDataStream of QString entries.
    static QString dragFormat() { return QStringLiteral("application/kelvor.suite.objects"); }
    // Test seam: where a drag comes from (QDropEvent::source() unless replaced; a synthetic
    // event has no drag behind it, so tests say which source it stands for).
    static std::function<QObject*(const QDropEvent*)> dragSourceOf_;

    // In slot order.
    virtual IPageDisplay* currentDisplay() { return nullptr; }
    QString getTypeName() const override = 0;
    kelvor::ControlPanelEntry* getEntry() override { return nullptr; }
    QWidget* getWidget() override { return this; }
    QDockWidget* getDock() override;
    KelvorDockWidget* getKelvorDock() const override;
    void useDockWidget() override;
    void undo() override;
    bool canUndo() const override;
    QList<QAction*> getToolbarActionList() override = 0;
    void activate() override { IPage::activate(); }
    void setModified(bool modified) override { IPage::setModified(modified); }
    void setPageTitle(const QString& title) override { IPage::setPageTitle(title); }
    void dockTopLevelChanged(bool topLevel) override { IPage::dockTopLevelChanged(topLevel); }
    void splitterMoved(int pos, int index) override { IPage::splitterMoved(pos, index); }
    void enableToolbarItems() override {}
    void onPeriodicUpdate() override;
    void showTitleBarMenu(KelvorDockWidget* dock, QPoint menuScreenCoords) override
    {
        IPage::showTitleBarMenu(dock, menuScreenCoords);
    }
    virtual void onStatusToggled(int statusBarToggle, bool on);

Q_SIGNALS:
    void activateMe() override;
    void modifiedChanged(bool state) override;
    void titleChanged(const QString& title) override;
    void hasBeenActivated(kelvor::IPage* page) override;
    void hasBeenDeactivated() override;
    void copyAvailable(bool available) override;
    void undoAvailable(bool available) override;
    void toggleStatus(int statusBarToggle, bool on) override;

public:
    void clearToolbar(bool keepExecuteButton, QWidget** executeToolButton) override;
    void fillToolbar(bool withWindowTools) override { IPage::fillToolbar(withWindowTools); }
    void fillToolbarWithWindowTools() override;
    QAction* getTileMenuAction(KelvorDockWidget& dock) override;
    QAction* getTileSelectorMenuAction(KelvorDockWidget& dock) override;
    virtual bool isTilePage() const { return false; }
    void setActive(bool active) override;
    void fillToolbar() override { IPage::fillToolbar(); }
    void initSnapOnDrag() override { IPage::initSnapOnDrag(); }
    virtual void onViewChanged();
    virtual void onVisibilityChanged(bool visible) { Q_UNUSED(visible) }

    // True when the page or the application was activated between 0 and 29 ms before now (a
    // stamp in the future does not count): the press that activated the page.
    bool clickActivated() const;
    bool clickActivatedAt(const QDateTime& now) const;
    QDateTime timeAppActivated() const { return timeAppActivated_; }
    QDateTime timeActivated() const { return timeActivated_; }

    // Removes wheel focus from the widget and every descendant (wheel focus becomes strong).
    static void clearMouseWheelFocusPolicy(QWidget* widget);
    void updateNavButton();
    void showMenu();
    RightButton* menuButton() const { return menuButton_; }
    QWidgetAction* getCloseActionOnToolbar() const { return closeAction_; }

public Q_SLOTS:
    void onSelectionStyleChanged(bool surface);
    void onGridSnapChanged(bool on);
    void onApplicationActivated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    // Throws Exception "DropEvent should not happen in Page" for a drop without any entry.
    void dropEvent(QDropEvent* event) override;
    // The entries of an object-tree drag, in order; whether a drag comes from a widget of this
    // program.
    static QStringList dragEntriesOf(const QMimeData* data);
    static bool dragFromThisProgram(const QDropEvent* event);
    // The workspace command a drop carries: the first entry starting "workspace program gui " or
    // "workspace plot ". Empty, with the event ignored, for a drag from another program or one
    // without such an entry; throws Exception "DropEvent should not happen in Page" for a drop
    // without any entry.
    static QString dropWorkspaceEntry(QDropEvent* event);

    QDateTime timeAppActivated_;
    QDateTime timeActivated_;
    QWidgetAction* closeAction_ = nullptr;
    RightButton* menuButton_ = nullptr;

private:
    QString selectorLabel() const;
    QShortcut* selectorShortcut_ = nullptr;
    // The selector and Split actions made so far; clearing the tools lets them go.
    QList<QPointer<QWidgetAction>> tileActions_;
};

} // namespace kelvorxd
