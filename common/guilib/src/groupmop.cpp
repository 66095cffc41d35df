/*
 * Puts the selected objects into a group by way of a command: operate collects the known slot and
 * group names, shows a modal dialog, builds a command line from the answer and pushes it. The
 * dialog runs its own event loop, so operate copies the keyword from the connection beforehand and
 * rechecks its pointers afterwards. The last accepted slot name is static and is proposed again by
 * the next dialog.
 */
#include "guilib/src/groupmop.h"

#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "kernel/interface/igrouplist.h"
#include "kernel/interface/iprogram.h"
#include "viewgrund/src/application.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace kelvorxd {

const int GroupMOp::Private::opID_ = 1370035181;
const char* const GroupMOp::Private::pluginName_ = "GroupMOp";
QString GroupAssignmentDlg::mruSlotName_;

namespace {

// A name holding a line break or another control character cannot stand in one command line,
// whatever its quoting.
bool fitsCommandLine(const QString& name)
{
    // A tab is refused as well as a line break. An empty name passes, since none_of is true for an
    // empty range.
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

GroupMOp::GroupMOp(QObject* parent) : ModelOperation(Private::opID_, parent)
{
    setSortWeight(1.0f);
    QIcon icon;
    icon.addFile(QStringLiteral(":/Icons/group.svg"), QSize(), QIcon::Active);
    // The actions are the operation's own, so each page's copy takes its actions with it.
    modeAction_ = new QAction(icon, publicName(), this);
    connect(modeAction_, &QAction::triggered, this, &ModelOperation::onShowMode);
    doAction_ = new QAction(icon, QStringLiteral("&Assign a Group to the Selection..."), this);
    doAction_->setToolTip(QStringLiteral("Assign a group to the selection..."));
    actionList_ << doAction_;
}

GroupMOp::~GroupMOp() = default;

QString GroupMOp::pluginName()
{
    return QString::fromLatin1(Private::pluginName_);
}

ModelOperation* GroupMOp::instantiate(ModelOperation* parent) const
{
    auto* op = new GroupMOp(parent);
    // The constructor has just set the weight to 1.0; this puts the source object's weight in its
    // place.
    op->setSortWeight(sortWeight());
    op->addMots(this);
    return op;
}

void GroupMOp::enableCommands(bool okToEnable, bool hasSelection)
{
    for (QAction* action : actionList_) {
        if (action->isSeparator())
            continue;
        // doAction_ also needs a selection: with okToEnable true and hasSelection false it is
        // disabled while other actions stay enabled.
        action->setEnabled(okToEnable && (action != doAction_ || hasSelection));
    }
}

QString GroupMOp::getPluginName() const
{
    return pluginName();
}

QString GroupMOp::publicName() const
{
    return QStringLiteral("Group Assignment");
}

QString GroupMOp::comboChoiceLabel() const
{
    return QStringLiteral(" Group: ");
}

bool GroupMOp::operate(ModelObjectType*, ModelObjectConnection* connection, OperationParams*)
{
    if (!connection)
        return false;
    const QString keyword = connection->dataTypeKeyword();
    if (keyword.isEmpty())
        return false;
    QStringList slotList;
    QStringList groupList;
    {
        // The inner scope ends the claim before the modal dialog opens; otherwise the program
        // would stay claimed until the user answers. Without a group interface the lists stay
        // empty, and names can still be typed.
        ClaimProgram claim(0xFFFFFFFF);
        if (const auto* groups = kelvor::findInterface<kelvor::IGroupList>(claim.program())) {
            groupList = groups->getAllGroupNames();
            slotList = groups->getAllSlotNames();
        }
    }
    // The dialog's event loop may outlive the connection or the dialog's parent.
    QPointer<ModelObjectConnection> moc(connection);
    QPointer<GroupAssignmentDlg> dialog = new GroupAssignmentDlg(connection, slotList, groupList);
    const int result = dialog->exec();
    // Null means the dialog was destroyed while exec() ran, so it must be neither read nor
    // deleted. Otherwise the names are copied out before the delete below.
    if (!dialog)
        return false;
    QString group = dialog->groupName();
    QString slot = dialog->slotName();
    delete dialog;
    if (result != QDialog::Accepted || !moc)
        return false;
    // The names are tested as typed, before escaping. The message shows a copy with line feeds
    // turned into spaces.
    for (const QString* name : {&group, &slot})
        if (!fitsCommandLine(*name)) {
            QMessageBox::warning(QApplication::activeWindow(), kelvor::Application::getDialogTitle(),
                                 QStringLiteral("The name \"%1\" cannot be given to a command.")
                                     .arg(QString(*name).replace(QLatin1Char('\n'), QLatin1Char(' '))));
            return false;
        }
    ModelObjectConnection::applyEscapeSequence(&group);
    ModelObjectConnection::applyEscapeSequence(&slot);
    if (group.isEmpty())
        return false;
    const QString modifier = moc->cmdModifierPreFilter(false, true, moc->canUseInternal(), false);
    GuiKernelInput::pushCommand(groupCommand(keyword, group, slot, modifier), true, nullptr, nullptr, 0);
    return true;
}

// Keyword zone, group roof, slot Default and modifier fast give: zone group "roof" slot "Default"
// fast range selected. An empty slot drops the slot clause. Names go between the quotes unchanged,
// so the caller has to escape them first.
QString GroupMOp::groupCommand(const QString& keyword, const QString& group, const QString& slot,
                               const QString& modifier)
{
    // One arg() call fills every placeholder at once: a name holding "%3" stays as typed.
    if (slot.isEmpty())
        return QStringLiteral("%1 group \"%2\" %3 range selected").arg(keyword, group, modifier);
    return QStringLiteral("%1 group \"%2\" slot \"%3\" %4 range selected")
        .arg(keyword, group, slot, modifier);
}

GroupAssignmentDlg::GroupAssignmentDlg(ModelObjectConnection* moc, const QStringList& slotList,
                                       const QStringList& groupList)
    : QDialog(QApplication::focusWidget(),
              Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      parentWidget_(parentWidget()), moc_(moc)
{
    setWindowTitle(QStringLiteral("Group Assignment"));
    auto* grid = new QGridLayout(this);
    grid->setRowStretch(2, 1);
    grid->setRowMinimumHeight(2, 15);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    grid->addWidget(new QLabel(QStringLiteral("Slot name: "), this), 0, 0);
    slotNameCombo_ = new QComboBox(this);
    slotNameCombo_->addItems(slotList);
    const QString proposed = mruSlotName_.isEmpty() ? QStringLiteral("Default") : mruSlotName_;
    // findText gives -1 for a name not in the list. That clears the entry addItems had selected,
    // so the field starts empty and OK stays disabled until a slot is chosen or typed.
    slotNameCombo_->setCurrentIndex(slotNameCombo_->findText(proposed, Qt::MatchExactly | Qt::MatchCaseSensitive));
    slotNameCombo_->setEditable(true);
    // Has to follow setEditable, which creates the line edit. The default completer ignores case
    // and could turn a typed name into an existing one that differs only in case.
    slotNameCombo_->setCompleter(nullptr);
    // updateButtons reads both combos and okButton_, so the slot text must not change between this
    // connection and the creation of okButton_.
    connect(slotNameCombo_, &QComboBox::editTextChanged, this, &GroupAssignmentDlg::updateButtons);
    grid->addWidget(slotNameCombo_, 1, 0);

    grid->addWidget(new QLabel(QStringLiteral("Group name: "), this), 0, 1);
    groupNameCombo_ = new QComboBox(this);
    groupNameCombo_->addItems(groupList);
    // addItems selects the first entry of an empty combo; -1 undoes that, so no group is proposed.
    groupNameCombo_->setCurrentIndex(-1);
    groupNameCombo_->setEditable(true);
    groupNameCombo_->setCompleter(nullptr);
    connect(groupNameCombo_, &QComboBox::editTextChanged, this, &GroupAssignmentDlg::updateButtons);
    grid->addWidget(groupNameCombo_, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &GroupAssignmentDlg::accept);
    buttons->addWidget(okButton_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 1);
    grid->setColumnMinimumWidth(0, buttons->sizeHint().width());

    updateButtons();
    okButton_->setAutoDefault(true);
    setTabOrder(groupNameCombo_, okButton_);
    setTabOrder(okButton_, cancel);
    setTabOrder(cancel, slotNameCombo_);
}

GroupAssignmentDlg::~GroupAssignmentDlg()
{
    if (!parentWidget_)
        setParent(nullptr);
}

void GroupAssignmentDlg::updateButtons()
{
    // Trims as accept does, so a field of blanks keeps OK disabled and accepted names are
    // non-empty.
    okButton_->setEnabled(!groupNameCombo_->currentText().trimmed().isEmpty() &&
                          !slotNameCombo_->currentText().trimmed().isEmpty());
}

void GroupAssignmentDlg::accept()
{
    // Remembered on OK only, so Cancel keeps the earlier proposal. The names are set before
    // QDialog::accept() ends exec(), because operate reads them right after.
    mruSlotName_ = slotNameCombo_->currentText().trimmed();
    groupName_ = groupNameCombo_->currentText().trimmed();
    slotName_ = mruSlotName_;
    QDialog::accept();
}

} // namespace kelvorxd
