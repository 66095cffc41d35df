// QHeaderViewSelected: a header whose sections are always painted selected (the "Contents"
// column of the plot dialogs). Everything else is drawn as a stock header draws it.
#pragma once

#include <QtWidgets/QHeaderView>

namespace kelvorxd {

class QHeaderViewSelected : public QHeaderView {
    Q_OBJECT
public:
    QHeaderViewSelected(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace kelvorxd
