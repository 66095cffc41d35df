#include "guilib/src/modelfilterpropertiesdlg.h"

#include "guilib/src/modelpage.h"

#include "viewframe/src/guirangeelement.h"

namespace kelvorxd {

ModelFilterPropertiesDlg::ModelFilterPropertiesDlg(ModelPage* page)
    : QDialog(page, Qt::Tool), modelPage_(page)
{
}

ModelFilterPropertiesDlg::~ModelFilterPropertiesDlg() = default;

void ModelFilterPropertiesDlg::showProperties(const QString&, TType, bool, bool, bool,
                                              const QString&, bool, QMouseEvent*)
{
}

QPoint ModelFilterPropertiesDlg::mruPosn()
{
    return {};
}

QSize ModelFilterPropertiesDlg::mruSize()
{
    return {};
}

void ModelFilterPropertiesDlg::setMru(const QPoint&, const QSize&) {}
void ModelFilterPropertiesDlg::rangeComplete() {}
void ModelFilterPropertiesDlg::end(bool) {}
void ModelFilterPropertiesDlg::onSelectButton() {}
void ModelFilterPropertiesDlg::onHideButton() {}
void ModelFilterPropertiesDlg::onTrimButton() {}
void ModelFilterPropertiesDlg::onResetFilterButton() {}
void ModelFilterPropertiesDlg::onChangeFilterButton() {}
void ModelFilterPropertiesDlg::onHelp() {}

void ModelFilterPropertiesDlg::reject()
{
    QDialog::reject();
}

void ModelFilterPropertiesDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
}

void ModelFilterPropertiesDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
}

void ModelFilterPropertiesDlg::pushRangeSelect(bool) {}
void ModelFilterPropertiesDlg::removeRangeElements() {}
void ModelFilterPropertiesDlg::placeOnScreen() {}

} // namespace kelvorxd
