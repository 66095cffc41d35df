// LoadRangeDlg: chooses a named range to load into a plot item's range: the project's named
// ranges ("RangeListProject") on the left, the model's on the right, one selection across the
// two lists. OK is enabled only with a selection; a double click accepts at once.
#pragma once

#include <QtWidgets/QDialog>

class QHeaderView;
class QPushButton;

namespace kelvorxd {

class SelectionListWidget;

class LoadRangeDlg : public QDialog {
    Q_OBJECT
public:
    explicit LoadRangeDlg(QWidget* parent);

    static void setHeaderViewProperties(QHeaderView* header);
    void updateControls();

    SelectionListWidget* plotRangeList_ = nullptr;
    SelectionListWidget* modelRangesList_ = nullptr;

protected:
    QPushButton* okButton_ = nullptr;
};

} // namespace kelvorxd
