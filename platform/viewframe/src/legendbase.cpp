/*
 * Lays out legend text from top to bottom, with mark_ as the running vertical position in pixels.
 * Each add draws at the mark in the current text style and normally moves the mark down by one
 * line height, so clear has to come before a new layout pass.
 */
#include "viewframe/src/legendbase.h"

#include <QtGui/QPainter>

namespace kelvorxd {

LegendBase::LegendBase()
    : text_(std::make_unique<AttText>()), title_(std::make_unique<AttText>()), caption_(std::make_unique<AttText>())
{
    setDefaultFont(*text_);
    setDefaultFont(*title_);
    setDefaultFont(*caption_);
}

LegendBase::~LegendBase() = default;

void LegendBase::clear() { mark_ = 0; }

QSize LegendBase::getSize() const { return QSize(); }

int LegendBase::getMark() const { return mark_; }

void LegendBase::incrementMark(int pixels) { mark_ += pixels; }

int LegendBase::getIndent() const { return 0; }

QVector3D LegendBase::getTextPosition(int indent) const
{
    // The base indent is 0, so every indent level starts at x 0 unless getIndent gives a width.
    return QVector3D(float(getIndent() * indent), float(getMark()), 0.0f);
}

const AttText& LegendBase::defaultTitle() const { return *title_; }

const AttText& LegendBase::defaultCaption() const { return *caption_; }

void LegendBase::addLine(QPainter&, int) {}

void LegendBase::setDefaultFont(AttText& text)
{
    text.setUsesSize(true);
    text.setUsesFamily(true);
    text.setUsesStyle(true);
    text.setUsesColor(true);
    text.setUsesBool(true);
    text.setFamily(QStringLiteral("Arial"));
    text.setSize(12);
    text.setStyle(AttText::NormalStyle);
    text.setColor(Qt::black);
    text.setBool(true);
}

// Copies into the object already owned, so later add calls use the new style while title and
// caption keep theirs.
void LegendBase::setAttText(const AttText& text) { *text_ = text; }

QFontMetrics LegendBase::add(QPainter& painter, const QString& text, int indent, bool advance)
{
    const QFont font = text_->getFont(getSize().width());
    painter.setFont(font);
    painter.setPen(text_->getColor());
    const QFontMetrics metrics(painter.font(), painter.device());
    const QVector3D at = getTextPosition(indent);
    // drawText places the baseline, so the ascent is added to keep the mark at the top of the
    // line. With mark 0, ascent 12 and height 15, the baseline is at 12 and the next one at 27.
    painter.drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
    if (advance)
        incrementMark(metrics.height());
    return metrics;
}

} // namespace kelvorxd
