// GroupMOp: the Model pane's "Group Assignment" operation. Its command asks for a slot and a
// group name (GroupAssignmentDlg) and sends the engine one command that puts the selected
// objects of the page's data type into that group of that slot (any slot left out when none is
// typed). The names reach the engine as typed: each is escaped for its double quotes and filled
// into the command in one pass, so text typed into one name is never read as a placeholder.
//
// The main window registers one operation; each Model page works with its own copy.
#pragma once

#include "viewshape/src/modelobject.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

class QAction;
class QComboBox;
class QPushButton;

namespace kelvorxd {

class GroupMOp : public ModelOperation {
    Q_OBJECT
public:
    struct Private {
        static const int opID_;
        static const char* const pluginName_;
    };

    explicit GroupMOp(QObject* parent);
    ~GroupMOp() override;

    static int opID() { return Private::opID_; }
    static QString pluginName();

    // A copy with this one's types, a Qt child of parent.
    ModelOperation* instantiate(ModelOperation* parent) const override;
    // The do action needs a selection besides okToEnable; separators are left alone.
    void enableCommands(bool okToEnable, bool hasSelection) override;
    QString getPluginName() const override;
    QString publicName() const override;
    QString comboChoiceLabel() const override;
    QAction* getModeAction() const override { return modeAction_; }
    QAction* getDoAction() const override { return doAction_; }
    QList<QAction*> getActionList() const override { return actionList_; }
    // Asks for the names and pushes the command; false when nothing was sent (no connection or
    // keyword, cancelled, an empty group, a name that cannot be quoted).
    bool operate(ModelObjectType* type, ModelObjectConnection* connection,
                 OperationParams* params) override;

    // The command for names already escaped: "<keyword> group "<group>"[ slot "<slot>"]
    // <modifier> range selected", every value inserted once, as given.
    static QString groupCommand(const QString& keyword, const QString& group, const QString& slot,
                                const QString& modifier);

private:
    QAction* modeAction_ = nullptr;
    QAction* doAction_ = nullptr;
    QList<QAction*> actionList_;
};

class GroupAssignmentDlg : public QDialog {
    Q_OBJECT
public:
    // Parented to the application's focus widget. The slot combo proposes "Default" in the
    // first dialog of a run, afterwards the slot last accepted (none when not listed).
    GroupAssignmentDlg(ModelObjectConnection* moc, const QStringList& slotList,
                       const QStringList& groupList);
    ~GroupAssignmentDlg() override;

    // The accepted names, blanks around them removed; empty before an accept.
    QString groupName() const { return groupName_; }
    QString slotName() const { return slotName_; }
    QComboBox* groupNameCombo() const { return groupNameCombo_; }
    QComboBox* slotNameCombo() const { return slotNameCombo_; }
    QPushButton* okButton() const { return okButton_; }

    // The slot last accepted in this run.
    static QString mruSlotName_;

public Q_SLOTS:
    // OK is enabled when both names hold a non-blank character.
    void updateButtons();
    void accept() override;

private:
    QString groupName_;
    QString slotName_;
    QPointer<QWidget> parentWidget_;
    QPointer<ModelObjectConnection> moc_;
    QComboBox* groupNameCombo_ = nullptr;
    QComboBox* slotNameCombo_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

} // namespace kelvorxd
