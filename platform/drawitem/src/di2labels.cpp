/*
 * Keeps labels in four parallel lists and draws them in two separate passes. render puts a
 * pickable dot at the anchors through the render target, and renderDevice paints the texts with a
 * QPainter, asking textRect where each one goes. Both passes stop early when the text attribute is
 * switched off. Changes of the text attribute and the colour map are passed on as this item's own
 * changed signal, and the same two make up the command words and the archive record.
 */
#include "drawitem/src/di2labels.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/rendertarget.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace kelvorxd {

DI2Labels::DI2Labels(QObject* parent) : DisplayItem2(parent)
{
    insertEntityPrivate(&text_, nullptr);
    insertEntityPrivate(&colourMap_, nullptr);
    connect(&text_, &Entity::changed, this, &Entity::changed);
    connect(&colourMap_, &Entity::changed, this, &Entity::changed);
}

DI2Labels::~DI2Labels() = default;

// One entry goes into each list, so index i means the same label in positions_, anchors_, texts_
// and colours_. No changed signal is sent from here.
void DI2Labels::addLabel(const DVect& position, const DVect& anchor, const QString& text, int colourIndex)
{
    appendPosition(positions_, position);
    appendPosition(anchors_, anchor);
    texts_ << text;
    colours_.push_back(colourIndex);
}

DVect DI2Labels::getPosition(size_t i) const { return i < size() ? positionAt(positions_, i) : DVect(); }
DVect DI2Labels::getAnchor(size_t i) const { return i < size() ? positionAt(anchors_, i) : DVect(); }

void DI2Labels::setUniformColor(bool on)
{
    if (on == uniform_)
        return;
    uniform_ = on;
    Q_EMIT changed();
}

void DI2Labels::clear()
{
    positions_.clear();
    anchors_.clear();
    texts_.clear();
    colours_.clear();
}

// i must be below size(), because colours_ is read without a range check.
QColor DI2Labels::colorOf(size_t i) const { return uniform_ ? text_.getColor() : colourMap_.getColor(colours_[i]); }

uint32_t DI2Labels::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The pick range is set before the early return, so hidden labels still take up their pick
    // numbers and the returned value does not depend on visibility.
    const uint32_t next = nextPick(firstPick, size());
    setFirstPick(firstPick);
    setLastPick(next);
    if (!target || texts_.isEmpty() || !shown())
        return next;
    rgba_.clear();
    rgba_.reserve(4 * size());
    for (size_t i = 0; i < size(); ++i)
        appendColor(rgba_, colorOf(i), alpha);
    RenderTarget::RenderRecord r;
    r.positions_ = anchors_.data();
    r.colors_ = rgba_.data();
    r.count_ = uint32_t(size());
    r.size_ = 3.0f;
    r.pick_ = firstPick;
    target->renderScalarsAsMarks(r);
    return next;
}

QRectF DI2Labels::textRect(RenderTarget* target, size_t i, const QFontMetricsF& metrics) const
{
    if (i >= size() || !shown())
        return QRectF();
    const DVect3 at = windowOf(target, getPosition(i));
    // Written as a negated range test so that a NaN depth is rejected too.
    if (!(at.z() >= RenderTarget::near_win_ && at.z() <= RenderTarget::far_win_))
        return QRectF();
    const DVect3 from = windowOf(target, getAnchor(i));
    // Window y grows downwards, so a negative dy puts the position above the anchor. With the
    // anchor at (120, 80), the position at (100, 50) and a text 30 by 12, dx is -20 and dy is -30;
    // the rectangle starts at (70, 38) and its lower right corner is the position.
    const double dx = at.x() - from.x();
    const double dy = at.y() - from.y();
    const double w = metrics.horizontalAdvance(texts_[int(i)]);
    const double h = metrics.height();
    // Away from the anchor; a direction under half a pixel counts as none.
    const double x = dx < -0.5 ? at.x() - w : std::abs(dx) <= 0.5 && std::abs(dy) > 0.5 ? at.x() - w / 2 : at.x();
    const double y = dy > 0.5 ? at.y() : dy < -0.5 ? at.y() - h : at.y() - h / 2;
    return QRectF(x, y, w, h);
}

void DI2Labels::renderDevice(QPainter& painter, RenderTarget* target)
{
    if (!target || texts_.isEmpty() || !shown())
        return;
    const QSize window = target->getWindowSize();
    painter.save();
    const QFont font = text_.getFont(window.width());
    painter.setFont(font);
    // The metrics must come from the font set on the painter, or the rectangles would not fit the
    // drawn text.
    const QFontMetricsF metrics(font);
    for (size_t i = 0; i < size(); ++i) {
        const QRectF r = textRect(target, i, metrics);
        if (r.isEmpty())
            continue;
        painter.setPen(colorOf(i));
        // drawText takes the left end of the baseline, hence the ascent added to the top.
        painter.drawText(QPointF(r.left(), r.top() + metrics.ascent()), texts_[int(i)]);
    }
    painter.restore();
}

DExtent DI2Labels::getExtent() const
{
    DExtent e = DExtent::nothing();
    for (size_t i = 0; i < size(); ++i) {
        // Anchors count as well, since the dots are drawn there. The size of the text is in pixels
        // and has no part in the model extent.
        e.expandToInclude(positionAt(positions_, i));
        e.expandToInclude(positionAt(anchors_, i));
    }
    return e;
}

PickObject DI2Labels::getPickObject(uint32_t localPick) const
{
    PickObject p;
    if (localPick < size())
        p.id_ = localPick;
    return p;
}

bool DI2Labels::modify(const kelvor::IParse& par)
{
    bool any = false;
    while (par.isToken()) {
        // The result is the place of the word in the list, counted from 1, so the tests below
        // depend on the order of the words.
        const uint32_t word = par.keywordTestEnum("text,color-list");
        if (word == 1)
            requireWords(par, text_.modify(par));
        else if (word == 2)
            requireWords(par, colourMap_.modify(par));
        else
            break;
        any = true;
    }
    return any;
}

QStringList DI2Labels::getCommandSwitches() const
{
    return prefixed(QStringLiteral("text"), text_.getCommandSwitches()) +
           prefixed(QStringLiteral("color-list"), colourMap_.getCommandSwitches());
}

QList<QWidget*> DI2Labels::addControls(QWidget* parent)
{
    QList<QWidget*> list;
    appendPanels(list, text_.addControls(parent, QStringLiteral("Labels"), QStringLiteral("The look of the labels.")));
    // With one uniform colour the map has no effect on the labels, so its panel is left out.
    if (!uniform_)
        appendPanels(list, colourMap_.addControls(parent, QStringLiteral("Color-List"),
                                                  QStringLiteral("The colours of the labels.")));
    return list;
}

void DI2Labels::save(kelvor::Archive2& a) const
{
    a.saveObj("Text", text_);
    a.saveObj("ColorMap", colourMap_);
}

bool DI2Labels::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("Text").encode_:
        return a.restoreObj(text_);
    case Label("ColorMap").encode_:
        return a.restoreObj(colourMap_);
    default:
        return false;
    }
}

} // namespace kelvorxd
