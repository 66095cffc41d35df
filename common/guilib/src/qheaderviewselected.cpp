/*
 * Paints header sections as selected by filling a style option by hand and giving it to the style
 * as one header element. The option starts from the header's own state, then takes text, icon,
 * alignment and brushes from the model's header data for the section. Where the model gives no
 * alignment or brush, the header's defaults stay. The painter's brush origin is moved for the
 * background and put back after drawing.
 */
#include "guilib/src/qheaderviewselected.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionHeader>

namespace kelvorxd {

QHeaderViewSelected::QHeaderViewSelected(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
}

void QHeaderViewSelected::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.state |= QStyle::State_Enabled | QStyle::State_Selected;
    if (window()->isActiveWindow())
        opt.state |= QStyle::State_Active | QStyle::State_MouseOver;
    opt.rect = rect;
    opt.section = logicalIndex;

    const QVariant alignment = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    opt.textAlignment = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment();
    opt.iconAlignment = Qt::AlignVCenter;
    opt.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // Elided to four pixels less than the section width.
    if (textElideMode() != Qt::ElideNone)
        opt.text = opt.fontMetrics.elidedText(opt.text, textElideMode(), rect.width() - 4);

    const QVariant decoration = model()->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    opt.icon = qvariant_cast<QIcon>(decoration);
    // Falls back to a pixmap when the decoration gives no icon.
    if (opt.icon.isNull())
        opt.icon = QIcon(qvariant_cast<QPixmap>(decoration));

    const QVariant foreground = model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole);
    if (foreground.canConvert<QBrush>())
        opt.palette.setBrush(QPalette::ButtonText, qvariant_cast<QBrush>(foreground));

    const QPointF oldOrigin = painter->brushOrigin();
    const QVariant background = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
    if (background.canConvert<QBrush>()) {
        opt.palette.setBrush(QPalette::Button, qvariant_cast<QBrush>(background));
        opt.palette.setBrush(QPalette::Window, qvariant_cast<QBrush>(background));
        // A textured background then starts at the section's own corner.
        painter->setBrushOrigin(opt.rect.topLeft());
    }

    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                       : QStyleOptionHeader::SortUp;

    const int visual = visualIndex(logicalIndex);
    // The single section is tested first because its visual index is also 0. The visual index
    // follows moved sections; with three sections, 0, 1 and 2 give Beginning, Middle and End.
    if (count() == 1)
        opt.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0)
        opt.position = QStyleOptionHeader::Beginning;
    else if (visual == count() - 1)
        opt.position = QStyleOptionHeader::End;
    else
        opt.position = QStyleOptionHeader::Middle;
    // The neighbours are painted selected too, so this holds for every section.
    opt.selectedPosition = QStyleOptionHeader::NextAndPreviousAreSelected;

    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->setBrushOrigin(oldOrigin);
}

} // namespace kelvorxd
