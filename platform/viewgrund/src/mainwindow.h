// MainWindow: the program's main-window base: the one instance, the menu refresh that panes
// ask for, the status bar, the open types of the Open dialog and the file notices. The
// product's main window derives from it.
#pragma once

#include "viewgrund/src/guimodule.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QMainWindow>

class QAction;
class QDockWidget;
class QMenu;

namespace kelvor {

class IPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The main window, null before it exists and once its destruction has begun.
    static MainWindow* global_;

    // The status-bar toggles a page may handle (IPage::handlesStatus, toggleStatus).
    enum StatusBarToggle {
        FloatingNav = 0,
        SurfaceSelection = 1,
        PerspectiveView = 2,
        GridSnap = 3,
        ViewTolerance = 4
    };

    // An open type of the Open dialog: its name ("Data File: Call"), the file masks joined by
    // blanks, and the slot, by name, that takes (const QString& path, bool multiple).
    struct OpenType {
        QString name;
        QString masks;
        QPointer<QObject> receiver;
        QByteArray slot;
    };
    // Adds an open type, or replaces the one of that name.
    void registerOpen(const QString& name, const QString& masks, QObject* receiver,
                      const char* slotName);
    QList<OpenType> getOpenTypes() const { return openTypes_; }
    // Hands a chosen file to the slot of the open type; false when there is no such type, its
    // receiver is gone or it has no such slot.
    bool openWith(const QString& name, const QString& path, bool multiple);

    // The file notices: each emits its signal with the same arguments.
    void sendFileOpenedSignal(const QString& path, const QString& type,
                              const QVariant& data = QVariant());
    void sendFileClosedSignal(const QString& path, const QString& type,
                              const QVariant& data = QVariant());
    void sendFileModifiedSignal(const QString& path, const QString& type,
                                const QVariant& data = QVariant());
    void sendFileRenamedSignal(const QString& oldPath, const QString& newPath,
                               const QString& type);

    // Marks the project as changed or not (the window's modified mark).
    virtual void setModified(bool modified) { setWindowModified(modified); }
    // Brings every menu up to date, as if each were about to show.
    virtual void updateAllMenus() {}
    // No main window of this system adds an extra edit command.
    virtual QAction* getExtraEditCommand() { return nullptr; }
    // Whether native drawing is unusable (remote desktops); never here.
    virtual bool badRemote() const { return false; }

    // The tiled viewer's tile menu and document selector menu for the tile of the dock; null
    // without a viewer.
    virtual QMenu* getTileMenuForWidget(QWidget& dock) const
    {
        Q_UNUSED(dock)
        return nullptr;
    }
    virtual QMenu* getSelectorMenuForWidget(QWidget& dock) const
    {
        Q_UNUSED(dock)
        return nullptr;
    }

    // The dock that stands for a layout area, the one modules tab their pages onto: the
    // largest visible dock the window placed in the console tab area (ConsoleLayoutArea) or in
    // the workspace (MainLayoutArea), else the first such dock; null when there is none.
    virtual QDockWidget* getLayoutAreaDockWidget(LayoutArea area) const;

    // The page last activated (null when none or once it is gone).
    IPage* getActivatedPage() const;

public Q_SLOTS:
    // Remembers the page activated last.
    virtual void onPageActivated(IPage* page);
    // Hands the application's periodic update to the page of every dock.
    void onPeriodicUpdate();

Q_SIGNALS:
    // Native drawing became unusable (a remote desktop took over the screen); pages that draw
    // natively close themselves.
    void badRemoteOn();
    void editMenuAboutToShow();
    void fileOpened(const QString& path, const QString& type, const QVariant& data);
    void fileClosed(const QString& path, const QString& type, const QVariant& data);
    void fileModified(const QString& path, const QString& type, const QVariant& data);
    void fileRenamed(const QString& oldPath, const QString& newPath, const QString& type);
    void beenModified();
    void executeProjectNow(bool wait);

private:
    QList<OpenType> openTypes_;
    IPage* activated_ = nullptr;
};

} // namespace kelvor
