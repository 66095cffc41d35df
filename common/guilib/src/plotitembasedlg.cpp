/*
 * Builds plain separator lines and gives column headers a common look for dialogs derived from
 * this base; both line helpers differ only in the frame shape they pass on.
 */
#include "guilib/src/plotitembasedlg.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>

namespace kelvorxd {

namespace {

QFrame* lineFrame(QFrame::Shape shape, int leftMargin, int rightMargin)
{
    // Created without a parent, so until a layout takes it in, the caller must see to its
    // deletion.
    auto* frame = new QFrame;
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Plain);
    frame->setContentsMargins(leftMargin, 0, rightMargin, 0);
    return frame;
}

} // namespace

PlotItemBaseDlg::PlotItemBaseDlg(const QString& title, QWidget* parent) : KelvorDialog(title, parent) {}

QFrame* PlotItemBaseDlg::horzFrame(int leftMargin, int rightMargin)
{
    return lineFrame(QFrame::HLine, leftMargin, rightMargin);
}

QFrame* PlotItemBaseDlg::vertFrame(int leftMargin, int rightMargin)
{
    return lineFrame(QFrame::VLine, leftMargin, rightMargin);
}

void PlotItemBaseDlg::setHeaderViewProperties(QHeaderView* header)
{
    header->setStretchLastSection(true);
    header->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft);
    // The limit is computed once from the current font: a line spacing of 16 gives 30.4, cut to 30
    // pixels.
    header->setMaximumHeight(int(QFontMetrics(header->font()).lineSpacing() * 1.9));
}

} // namespace kelvorxd
