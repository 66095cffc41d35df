// PlotItemBaseDlg: the base of the plot dialogs ("Build Plot", "Build Range"): a KelvorDialog
// with helpers for the thin frame lines of their grids and one look for every column header.
#pragma once

#include "viewgrund/src/kelvordialog.h"

class QFrame;
class QHeaderView;

namespace kelvorxd {

class PlotItemBaseDlg : public kelvor::KelvorDialog {
    Q_OBJECT
public:
    PlotItemBaseDlg(const QString& title, QWidget* parent);

    // Last section stretched, Minimum x Fixed size policy, left-aligned sections and at most
    // 1.9 lines of the header's font high (the range dialogs' headers too).
    static void setHeaderViewProperties(QHeaderView* header);

protected:
    // Parentless lines (plain shadow) with contents margins (left, 0, right, 0); the layout
    // that receives one owns it.
    static QFrame* horzFrame(int leftMargin, int rightMargin);
    static QFrame* vertFrame(int leftMargin, int rightMargin);
};

} // namespace kelvorxd
