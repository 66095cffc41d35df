// MainWindow: the program's main-window base: the one instance, the menu refresh that panes
// ask for, and the status bar. The product's main window derives from it.
#pragma once

#include <QtWidgets/QMainWindow>

class QAction;

namespace kelvor {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The main window, null before it exists and once its destruction has begun.
    static MainWindow* global_;

    // Brings every menu up to date, as if each were about to show.
    virtual void updateAllMenus() {}
    // No main window of this system adds an extra edit command.
    virtual QAction* getExtraEditCommand() { return nullptr; }
    // Whether native drawing is unusable (remote desktops); never here.
    virtual bool badRemote() const { return false; }

Q_SIGNALS:
    void editMenuAboutToShow();
};

} // namespace kelvor
