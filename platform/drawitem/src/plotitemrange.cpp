/*
 * Keeps the state that derived previews share: the range to test against, the source of colour
 * labels, an object limit and two marks for pending work. A new or edited range asks for a scan,
 * while a new render filter asks only for recolouring. Passing false to scanRequired or
 * colorUpdateRequired clears a mark without asking for a redraw.
 */
#include "drawitem/src/plotitemrange.h"

#include "viewframe/src/pickobject.h"

namespace kelvorxd {

PlotItemRange::PlotItemRange(QObject* parent, uint32_t type) : PlotItem(parent, type) {}

PlotItemRange::~PlotItemRange() = default;

QString PlotItemRange::getKeyword() const { return QStringLiteral("plotitemfilter"); }

bool PlotItemRange::usesRange() const { return true; }

void PlotItemRange::setFilter(GuiRange* range)
{
    if (filter_ == range)
        return;
    // Without this, edits to the previous range would go on marking scans here.
    if (filter_)
        disconnect(filter_, nullptr, this, nullptr);
    filter_ = range;
    if (range) {
        connect(range, &GuiRange::elementListChanged, this, [this] { scanRequired(true); });
        connect(range, &GuiRange::elementChanged, this, [this] { scanRequired(true); });
        connect(range, &GuiRange::unionChanged, this, [this] { scanRequired(true); });
    }
    scanRequired(true);
}

void PlotItemRange::generate(RenderTarget* target)
{
    PlotItem::generate(target);
    // Both marks are set directly rather than through their setters, so these lines emit no redraw
    // request.
    scan_ = true;
    colorUpdate_ = true;
}

void PlotItemRange::setData(const QVariant& data) { data_ = data; }

bool PlotItemRange::withinPlotLimit(ClaimProgram& claim)
{
    Q_UNUSED(claim)
    return true;
}

void PlotItemRange::setMaxObjects(int count) { maxObjects_ = count < 0 ? 0 : count; }

void PlotItemRange::setRenderFilter(IRenderFilter* filter)
{
    renderFilter_ = filter;
    colorUpdateRequired(true);
}

void PlotItemRange::scanRequired(bool on)
{
    scan_ = on;
    if (on)
        Q_EMIT renderRequired();
}

void PlotItemRange::colorUpdateRequired(bool on)
{
    colorUpdate_ = on;
    if (on)
        Q_EMIT renderRequired();
}

void PlotItemRange::setColorTitle()
{
    const QString title = renderFilter_ ? renderFilter_->getColorTitle() : QStringLiteral("Uniform");
    if (colors_.getCategory() != title)
        colors_.setCategory(title, false);
}

int PlotItemRange::getColorIndex(const PickObject& object)
{
    const QString label = renderFilter_ ? renderFilter_->getColorLabel(object) : QString();
    // An object without a label is filed under the category name: with no render filter, once
    // setColorTitle has run, such objects share the entry "Uniform".
    return colors_.indexFromLabelFast(label.isEmpty() ? colors_.getCategory() : label, true);
}

} // namespace kelvorxd
