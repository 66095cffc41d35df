#include "guilib/src/modelfilterdialog.h"

#include "guilib/src/selectionlistwidget.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

ModelFilterDialog::ModelFilterDialog(QWidget* parent, int height) : QDialog(parent)
{
    resize(20, height);
    auto* layout = new QVBoxLayout(this);
    addRangeTools(this, layout, &visualListWidget_, &propertyBasedListWidget_);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    layout->addWidget(okButton_);
}

ModelFilterDialog::~ModelFilterDialog() = default;

void ModelFilterDialog::addRangeTools(QWidget* parent, QVBoxLayout* layout,
                                      SelectionListWidget** visualList,
                                      SelectionListWidget** propertyList)
{
    *visualList = new SelectionListWidget(parent);
    *propertyList = new SelectionListWidget(parent);
    layout->addWidget(*visualList);
    layout->addWidget(*propertyList);
}

QString ModelFilterDialog::helpPage()
{
    return QStringLiteral("ui/doc/model_pane/csrange/csrange.html");
}

void ModelFilterDialog::loadData() {}
void ModelFilterDialog::updateControls() {}
void ModelFilterDialog::visualElementDoubleClicked(QListWidgetItem*) {}
void ModelFilterDialog::propertyBasedElementDoubleClicked(QListWidgetItem*) {}
void ModelFilterDialog::onOKButton() {}
void ModelFilterDialog::onHelp() {}

} // namespace kelvorxd
