// ProjectPage: the project pane. It owns the object tree's model and shows it in the tree
// widget under a row of controls (the "Show" check list of the sections, the keyword filter,
// the options and help buttons) and above a status row (the last refresh, the time it took,
// manual refresh and pause). The tree is refreshed from the engine on the application's
// periodic update, never nested and never while the tree's context menu runs; the refresh
// pauses while the engine cycles when "project cycle pause" is on. Other modules add their
// file-list views as tabs.
#pragma once

#include "guilib/src/checklist.h"
#include "guilib/src/page.h"
#include "guilib/src/projecttreemodel.h"

#include "shared/src/signal.h"
#include "viewgrund/src/kelvortoolbutton.h"

#include <QtCore/QStringList>

#include <functional>

#include <QtCore/QPointer>
#include <QtWidgets/QWidgetAction>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace kelvor {
class FileListModel;
}

namespace kelvorxd {

class ProjectTreeWidget;

class ProjectPage : public Page, public shared::Connector {
    Q_OBJECT
public:
    explicit ProjectPage(QWidget* parent);
    ~ProjectPage() override;

    static ProjectPage* global_;
    static ProjectPage* instance() { return global_; }

    ProjectTreeModel* model() { return &model_; }
    ProjectTreeWidget* ntv() const { return ntv_; }
    CheckList* checkList() { return &checkList_; }
    QLineEdit* filterEdit() const { return filterEdit_; }
    QPushButton* lastLabel() const { return lastLabel_; }
    QPushButton* howLongLabel() const { return howLongLabel_; }
    QPushButton* pauseButton() const { return pauseButton_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    bool cyclePause() const { return cyclePause_; }
    void cyclePause(bool on) { cyclePause_ = on; }
    bool copyView() const { return copyView_; }
    void copyView(bool on) { copyView_ = on; }
    bool updating() const { return updating_; }

    void registerModel(kelvor::FileListModel* model, const QString& name);
    // Adds a view as a tab; one whose name ends "Sets" is added hidden.
    void addTab(QWidget* widget, const QString& name);

    void filterTree();
    void resolveExpanded(bool doSet);
    QStringList getExpanded() const;
    QStringList getFiltered() const;
    void setFiltered(const QStringList& filtered) { filtered_ = filtered; }
    void setExpanded(const QStringList& expanded) { expanded_ = expanded; }
    QStringList getWatches() const;
    // Only while the watch map is empty: each key with the placeholder "Restoring".
    void setWatches(const QStringList& keys);
    qreal getScale() const;
    void setScale(const qreal& scale);

    // The seven file tools, in tool-bar order.
    enum ToolType {
        eOpenInEditor = 0,
        eCloseInEditor = 1,
        eCall = 2,
        eRestore = 3,
        eRemoveFromProject = 4,
        eShowInExplorer = 5,
        eShowProjectFile = 6
    };
    // A new button of the kind; a global one (for another tool bar) follows the page's own.
    kelvor::LocalGlobalToolButton* createToolButton(ToolType type, bool isGlobal, QWidget* parent);
    kelvor::LocalGlobalToolButton* createOpenInEditorToolButton(bool isGlobal, QWidget* parent);
    kelvor::LocalGlobalToolButton* createCloseInEditorToolButton(bool isGlobal, QWidget* parent);
    kelvor::LocalGlobalToolButton* createCallToolButton(bool isGlobal, QWidget* parent);
    kelvor::LocalGlobalToolButton* createRestoreToolButton(bool isGlobal, QWidget* parent);
    kelvor::LocalGlobalToolButton* createRemoveToolButton(bool isGlobal, QWidget* parent);
    kelvor::LocalGlobalToolButton* createShowInExplorerToolButton(bool isGlobal, QWidget* parent);
    kelvor::LocalGlobalToolButton* createShowProjectFileToolButton(bool isGlobal, QWidget* parent);
    kelvor::LocalGlobalToolButton* toolButton(ToolType type) const { return tools_[type]; }
    // The widget the tools act on (the application's focus widget; tests set another).
    static std::function<QWidget*()> focusSource_;

    // Page.
    QString getTypeName() const override { return QStringLiteral("Project"); }
    QString getContextName() const override { return QStringLiteral("---"); }
    QString getUndoName() const override { return QStringLiteral("---"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    bool canDestroy() const override { return false; }
    void setActive(bool active) override;
    void fillToolbar() override;
    void enableToolbarItems() override;
    void addToContextToolBar(QToolBar* toolbar) override;

    // The clock of the refresh times, in milliseconds (tests set a fake one).
    static std::function<qint64()> clock_;

    QStringList expanded_;
    QStringList filtered_;

public Q_SLOTS:
    void onMyPeriodicUpdate();
    void engineCycling(bool cycling);
    void onRefreshButton();
    void onPauseButton();
    void onF1Help();
    // Brings the pane to the front: its dock is shown and raised and the page activated.
    void onProjectPage();
    void onOpenInEditorTool(bool);
    void onCloseInEditorTool(bool);
    void onCallTool(bool);
    void onRestoreTool(bool);
    void onRemoveTool(bool);
    void onShowInExplorerTool(bool);
    void onShowProjectFileTool(bool);

Q_SIGNALS:
    // The options button: the project module shows the object tree's options.
    void optionsRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    qint64 elapsed() const;
    void restartClock();
    void showPaused();
    void showRunning();

    QHBoxLayout* layout_ = nullptr;
    ProjectTreeWidget* ntv_ = nullptr;
    ProjectTreeModel model_;
    CheckList checkList_;
    QLineEdit* filterEdit_ = nullptr;
    bool clockStarted_ = false;
    qint64 clockStart_ = 0;
    QPushButton* howLongLabel_ = nullptr;
    QPushButton* lastLabel_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    bool updating_ = false;
    bool cyclePause_ = false;
    bool copyView_ = true;
    bool cycling_ = false;
    bool updateAnyway_ = false;
    QMetaObject::Connection f1_;
    QPointer<kelvor::LocalGlobalToolButton> tools_[7];
};

// A tool of the main window's context tool bar: a copy of the page's button of its kind.
class ProjectToolAction : public QWidgetAction {
    Q_OBJECT
public:
    ProjectToolAction(ProjectPage::ToolType type, QObject* parent)
        : QWidgetAction(parent), type_(type)
    {
    }

protected:
    // None without a project page.
    QWidget* createWidget(QWidget* parent) override;

private:
    ProjectPage::ToolType type_;
};

} // namespace kelvorxd
