// The options dialog, its tabs and the hook that announces it.
#include "viewgrund/src/optionsdialog.h"

#include <QtGui/QIcon>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace kelvor {

std::function<const IProgram*()> OptionsDialog::programSource_;
OptionsDialogHook* OptionsDialogHook::global_ = nullptr;

OptionsDialog::OptionsDialog(QWidget* parent) : KelvorDialog(QStringLiteral("Options"), parent)
{
    tabWidget_ = new QTabWidget(this);
    vlay_->addWidget(tabWidget_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    vlay_->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsDialog::reject);
}

void OptionsDialog::addTab(OptionsTab* tab)
{
    if (!tab)
        return;
    // The order of adding is also the order in which accept and reject visit the tabs.
    tabs_.append(tab);
    const QString icon = tab->getIconNormalFilename();
    // QTabWidget takes the tab as a child, so it is deleted with the dialog.
    const int index = icon.isEmpty() ? tabWidget_->addTab(tab, tab->getName())
                                     : tabWidget_->addTab(tab, QIcon(icon), tab->getName());
    tabWidget_->setTabToolTip(index, tab->getToolTip());
}

void OptionsDialog::accept()
{
    // The program is fetched once per OK, so the tabs receive the same pointer; it may be null,
    // and a tab has to cope with that.
    const IProgram* program = programSource_ ? programSource_() : nullptr;
    for (OptionsTab* tab : tabs_)
        tab->accept(program);
    // Comes last so that the tabs have stored their values before the dialog closes.
    KelvorDialog::accept();
}

void OptionsDialog::reject()
{
    for (OptionsTab* tab : tabs_)
        tab->reject();
    KelvorDialog::reject();
}

OptionsDialogHook::OptionsDialogHook(QObject* parent) : QObject(parent)
{
    global_ = this;
}

OptionsDialogHook::~OptionsDialogHook()
{
    // A hook created later has already taken global_ over and stays registered.
    if (global_ == this)
        global_ = nullptr;
}

} // namespace kelvor
