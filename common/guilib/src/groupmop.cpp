#include "guilib/src/groupmop.h"

#include <QtWidgets/QAction>

namespace kelvorxd {

const int GroupMOp::Private::opID_ = 1370035181;
const char* const GroupMOp::Private::pluginName_ = "GroupMOp";
QString GroupAssignmentDlg::mruSlotName_;

GroupMOp::GroupMOp(QObject* parent) : ModelOperation(Private::opID_, parent) {}

GroupMOp::~GroupMOp() = default;

QString GroupMOp::pluginName()
{
    return QString::fromLatin1(Private::pluginName_);
}

ModelOperation* GroupMOp::instantiate(ModelOperation* parent) const
{
    auto* op = new GroupMOp(parent);
    op->addMots(this);
    return op;
}

void GroupMOp::enableCommands(bool, bool) {}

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

bool GroupMOp::operate(ModelObjectType*, ModelObjectConnection*, OperationParams*)
{
    return false;
}

QString GroupMOp::groupCommand(const QString&, const QString&, const QString&, const QString&)
{
    return {};
}

GroupAssignmentDlg::GroupAssignmentDlg(ModelObjectConnection* moc, const QStringList&,
                                       const QStringList&)
    : moc_(moc)
{
}

GroupAssignmentDlg::~GroupAssignmentDlg() = default;

void GroupAssignmentDlg::updateButtons() {}

void GroupAssignmentDlg::accept()
{
    QDialog::accept();
}

} // namespace kelvorxd
