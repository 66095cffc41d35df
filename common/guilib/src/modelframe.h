// The widgets around the Model pane's view. ModelFrame holds the view and one hidden tool
// button per model operation mode, from which the page learns the current mode.
// DataTypeComboAction shows the data-type combo in every tool bar it is put in and keeps the
// combos in step. ToolMenuAction is the operations tool: a button that repeats the operation
// used last, with a menu of the modes and commands of the current data type.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

class QActionGroup;
class QMenu;
class QVBoxLayout;

namespace kelvorxd {

class ModelDisplay;
class ModelOperation;
class ModelPage;

class ModelFrame : public QFrame {
    Q_OBJECT
public:
    explicit ModelFrame(ModelPage* page, Qt::WindowFlags flags = {});

    // Makes the operation's mode action checkable, stores the operation in it and puts a mode
    // button for it at insertAt among the buttons.
    void addMode(ModelOperation* operation, int insertAt);
    // The view (the only display of the frame), or null.
    ModelDisplay* currentDisplay() const;
    // The plug-in name of the first checked mode, in button order; empty when none is.
    QString currentModeName() const;

Q_SIGNALS:
    void modeSelected(QString pluginName);

public Q_SLOTS:
    // Checks the mode of the operation's plug-in name and unchecks the others.
    void onShowMode(const ModelOperation* operation);

private:
    QVBoxLayout* modeDisplaysLayout_;
    QVBoxLayout* modeToolbarLayout_;
};

// A mode button: checked, it shows its icon on white inside a dark grey outline.
class OpModeToolButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DataTypeComboAction : public QWidgetAction {
    Q_OBJECT
public:
    explicit DataTypeComboAction(QObject* parent);

    // What the combos show (the last combo made answers), else defaultSelection_.
    QString currentText();
    // Shows the entry in every combo without their change signals.
    void setCurrentText(const QString& text);

    // The data-type names in combo order; the page appends and emits addItem, or clears and
    // emits clear.
    QStringList itemList_;
    // The selection while no combo exists.
    QString defaultSelection_;

Q_SIGNALS:
    void addItem(const QString& name);
    void clear();
    void changeCombo(const QString& text);
    void getSelection(QString* text);
    void comboActivated(int index);

public Q_SLOTS:
    void comboChanged();

protected:
    QWidget* createWidget(QWidget* parent) override;
};

class DataTypeComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

public Q_SLOTS:
    void onGetSelection(QString* out);
    // Selects the entry shown exactly as text (none when no entry is), without signals.
    void updateData(const QString& text);
    void appendItem(const QString& text);
    void clearComboBox();
};

class ToolMenuAction : public QWidgetAction {
    Q_OBJECT
public:
    ToolMenuAction(QObject* parent, QList<QAction*> modes, QList<QAction*> commands, QMenu* menu,
                   QAction* nopAction);

    // The action the button repeats; its tool tip gains the Shift+O and Alt+O hint.
    void setDefaultAction(QAction* action);
    // Replaces the commands after the menu's last separator.
    void updateCommandList(const QList<QAction*>& commands);

    QAction* defaultAction() const { return defaultAction_; }
    QAction* mostRecentAction() const { return mostRecentAction_; }
    QMenu* menu() const { return mopActionsMenu_; }

    // Style of the button; {} is the right padding in pixels.
    static constexpr const char* styleTemplate_ =
        "QToolButton {{padding-right: {}px; padding-top: 1px;}}";

public Q_SLOTS:
    void onModeToggled(bool checked);
    void onModeTriggered(bool checked);
    void onCommandTriggered(bool checked);
    void onDefaultAction(bool checked);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    void takeLook(const QAction* action, bool hint);

    QAction* defaultAction_;
    QActionGroup* defaultActionGroup_;
    QList<QAction*> mouseModeList_;
    QList<QAction*> commandList_;
    QPointer<QAction> nopAction_;
    QPointer<QAction> mostRecentAction_;
    QMenu* mopActionsMenu_;
};

// The container of the operations tool's button.
class ToolGroupWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace kelvorxd
