/*
 * Keeps the values of a line, reads and writes them as command words, archive and settings
 * records, and turns them into a pen or drawing state. Setters, modify, load and assignment build
 * a full set of values and pass it to commit, the one place that replaces the current set and
 * emits changed(). The dash style is not stored: it is looked up from the stipple pattern.
 */
#include "viewframe/src/attline.h"

#include "viewframe/src/attvalues.h"
#include "viewframe/src/rendertarget.h"

#include <algorithm>
#include <cmath>

namespace kelvorxd {

namespace {

// The place in this list, counted from 1, is the case number in modify.
const char* const attLineWords = "on,off,width,color,style";
const char* const attLineStyles = "solid,dash,dot,dash-dot";
// Indexed by Style and in the order of the style words. The patterns must differ from each other,
// or styleOf could not find the style again.
constexpr uint16_t attLinePatterns[] = {0xFFFF, 0x00FF, 0x0101, 0x1C47};

} // namespace

AttLine::AttLine(QObject* parent, const QColor& colour, float width) : Entity(parent)
{
    v_.colour_ = colour;
    v_.width_ = std::clamp(std::round(double(width)), 1.0, double(maxWidth_));
}

AttLine::~AttLine() = default;

void AttLine::Values::limit(Values& v)
{
    // The finite test comes first because clamp would let NaN through. 2.5 becomes 3, 250 becomes
    // 100, infinity becomes 1.
    v.width_ = std::isfinite(v.width_) ? std::clamp(std::round(v.width_), 1.0, double(maxWidth_)) : 1.0;
    v.stipple_ &= 0xFFFF;
}

AttLine& AttLine::operator=(const AttLine& other)
{
    if (this != &other)
        commit(other.v_);
    return *this;
}

void AttLine::commit(const Values& v)
{
    // Setting an equal value emits nothing, which also ends loops between attributes and tools
    // that follow each other.
    if (v == v_)
        return;
    v_ = v;
    Q_EMIT changed();
}

AttLine::Style AttLine::styleOf(uint16_t pattern)
{
    for (int s = 0; s < 4; ++s) {
        if (attLinePatterns[s] == pattern)
            return Style(s);
    }
    return SolidStyle;
}

uint16_t AttLine::stippleOf(Style style) { return attLinePatterns[std::clamp(int(style), 0, 3)]; }

void AttLine::setBool(bool on)
{
    Values v = v_;
    v.on_ = on;
    commit(v);
}

void AttLine::setColor(const QColor& colour)
{
    Values v = v_;
    v.colour_ = colour;
    commit(v);
}

void AttLine::setWidth(float width)
{
    Values v = v_;
    v.width_ = std::clamp(std::round(double(width)), 1.0, double(maxWidth_));
    commit(v);
}

void AttLine::setStipple(uint16_t pattern)
{
    Values v = v_;
    v.stipple_ = pattern;
    commit(v);
}

void AttLine::setStyle(Style style) { setStipple(stippleOf(style)); }

QPen AttLine::getPen(const QSize& window) const
{
    QPen pen(v_.colour_);
    // Width 2 in a window 1500 wide gives 3 pixels; in one 300 wide, 0.6 is raised to 1.
    pen.setWidthF(std::max(1.0, v_.width_ * window.width() / 1000.0));
    switch (getStyle()) {
    case DashStyle:
        pen.setStyle(Qt::DashLine);
        break;
    case DotStyle:
        pen.setStyle(Qt::DotLine);
        break;
    case DashDotStyle:
        pen.setStyle(Qt::DashDotLine);
        break;
    case SolidStyle:
        break;
    }
    return pen;
}

void AttLine::renderState(RenderTarget* target, int alpha, uint32_t) const
{
    if (!target)
        return;
    target->setColor(v_.colour_, alpha);
    target->setLineWidth(float(v_.width_));
    // A pattern of all ones is a solid line, so stippling is switched off instead of being set to
    // it.
    const bool stippled = v_.stipple_ != 0xFFFF;
    target->setState(RenderTarget::LineStippleState, stippled);
    if (stippled)
        target->setLineStipple(1, uint16_t(v_.stipple_));
}

AttLine::Style AttLine::readStyle(const kelvor::IParse& par)
{
    // readChoice counts from 1, Style from 0: "dash" is choice 2 and becomes 1.
    return Style(attvalues::readChoice(par, attLineStyles) - 1);
}

QString AttLine::styleWord(Style style)
{
    return QString::fromLatin1(attLineStyles).split(QLatin1Char(','))[std::clamp(int(style), 0, 3)];
}

bool AttLine::modify(const kelvor::IParse& par)
{
    // The words change a copy that is committed once, so several words in a row give at most one
    // changed().
    Values v = v_;
    const bool any = attvalues::readWords(par, attLineWords, [&](uint32_t word) {
        switch (word) {
        case 1:
            v.on_ = true;
            break;
        case 2:
            v.on_ = false;
            break;
        case 3:
            v.width_ = attvalues::readInt(par, "width", 1, maxWidth_);
            break;
        case 4:
            v.colour_ = attvalues::readColor(par);
            break;
        case 5:
            v.stipple_ = stippleOf(readStyle(par));
            break;
        default:
            break;
        }
    });
    commit(v);
    return any;
}

QStringList AttLine::getCommandSwitches() const
{
    return {v_.on_ ? QStringLiteral("on") : QStringLiteral("off"),
            QStringLiteral("width ") + QString::number(v_.width_),
            QStringLiteral("color ") + attvalues::colorWord(v_.colour_),
            QStringLiteral("style ") + styleWord(getStyle())};
}

void AttLine::save(kelvor::Archive2& a) const { attvalues::save(a, v_); }

bool AttLine::restore(kelvor::Archive2& a, uint64_t label)
{
    return attvalues::restore(a, label, v_, pending_, [this](const Values& v) { commit(v); });
}

void AttLine::store(const QString& key, QSettings& settings) const { attvalues::store(settings, key, v_); }

void AttLine::load(const QString& key, QSettings& settings) { commit(attvalues::load(settings, key, v_)); }

} // namespace kelvorxd
