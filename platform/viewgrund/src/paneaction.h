// PaneAction: an action that shows one of the program's panes (the Model pane, the project
// pane, ...); every pane action that exists is listed by getList(), in creation order, for the
// main window's Pane menu and the workspace menus. CreatePaneAction makes its page on demand,
// docks it in the main window and raises it.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QAction>

#include <functional>

class QDockWidget;
class QMainWindow;

namespace kelvor {

class IPage;
class KelvorDockWidget;

class PaneAction : public QAction {
    Q_OBJECT
public:
    PaneAction(const QString& name, QObject* parent);
    ~PaneAction() override;

    static QList<PaneAction*> getList();

    // The pane's name, the action's text.
    QString name() const { return text(); }
    // Makes the pane ready to be shown (its page and dock exist afterwards when it can).
    virtual void prepare() = 0;
    // The pane's dock, null before prepare() or once it is gone.
    virtual QDockWidget* getDock() const = 0;

private:
    // Triggering prepares the pane, then shows and raises its dock.
    void showPane();
};

// Makes its page with the factory the first time it is needed: the page is finished, hosted in
// a KelvorDockWidget of the main window (right area), told of its dock, announced, then the dock
// is shown, activated and raised. Later calls show the same dock.
class CreatePaneAction : public PaneAction {
    Q_OBJECT
public:
    using Factory = std::function<IPage*()>;
    CreatePaneAction(const QString& name, Factory factory, QMainWindow* mainWindow,
                     QObject* parent);

    IPage* createPage();
    IPage* page() const;
    void prepare() override;
    QDockWidget* getDock() const override;

Q_SIGNALS:
    void pageCreated(IPage* page);

private:
    Factory factory_;
    QPointer<QMainWindow> mainWindow_;
    QPointer<KelvorDockWidget> dock_;
};

} // namespace kelvor
