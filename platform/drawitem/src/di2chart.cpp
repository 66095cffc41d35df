/*
 * Draws line charts of several point series with axes, ticks, a grid and a legend. The ranges of
 * the shown series go through makeScale to give one scale per axis, and windowPositions uses the
 * scales and the plot area to turn points into window pixels. Targets with 2D support are painted
 * in renderDevice, others get line arrays from renderAsLines, and render adds the pick marks for
 * both. Pick numbers follow the order of the shown series and their points, so render,
 * getPickCount and getPickObject must walk them alike. The drawing methods share scratch buffers
 * that are refilled for each series.
 */
#include "drawitem/src/di2chart.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributes.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace kelvorxd {

namespace av = attvalues;

namespace {

// Stands for a value that has no place on a scale. It passes through the position arithmetic
// unchanged and is caught by chartShowable.
constexpr double chartNaN = std::numeric_limits<double>::quiet_NaN();
// Where a point that cannot be shown goes in the pick render: far outside every window, so it
// keeps its pick index but is neither drawn nor found.
constexpr float chartNowhere = -1.0e6f;
// In pixels, and not shrunk with small windows as the margins and the font are.
constexpr double chartTickLength = 5.0;

// A step of 1, 2, 2.5 or 5 times a power of ten, at least raw.
double chartNiceStep(double raw)
{
    // Zero, negative, infinite and undefined spans get a step of 1, since the logarithm below
    // needs a positive finite number.
    if (!(raw > 0.0) || !std::isfinite(raw))
        return 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // For raw = 30 the magnitude is 10 and f is 3, which rounds up to 5 and gives a step of 50.
    // For raw = 70, f is 7 and the step becomes 100.
    const double f = raw / magnitude;
    const double nice = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 2.5 ? 2.5 : f <= 5.0 ? 5.0 : 10.0;
    return nice * magnitude;
}

// The multiples of step from a to b (both included, within a small tolerance), at most limit.
std::vector<double> chartLinearTicks(double a, double b, double step, int limit)
{
    std::vector<double> ticks;
    // A billionth of a step, so that a tick exactly on an end is not lost to rounding.
    const double tolerance = step * 1e-9;
    // The number of the first multiple, not its value: from a = 3 with step 2 it is 2, so the
    // first tick is 4.
    const double first = std::ceil((a - tolerance) / step);
    // Each tick is computed from its number and not by adding steps, so errors do not build up.
    // The limit ends the loop even if the step is too small to move the value.
    for (int k = 0; k < limit; ++k) {
        double v = (first + k) * step;
        if (v > b + tolerance)
            break;
        // Rounding can leave a tiny remainder where 0 is meant, which would show as a long number
        // in the tick's text.
        if (std::fabs(v) < tolerance)
            v = 0.0;
        ticks.push_back(v);
    }
    return ticks;
}

QString chartTickText(double value, const DI2Chart::Scale& scale)
{
    // Logarithmic ticks show their own value; makeScale computes an exponent for linear scales
    // alone.
    if (scale.log_)
        return QString::number(value, 'g', 4);
    // With exponent 3 the value 25000 is written as 25, and chartAxisText adds the factor to the
    // axis label.
    const double v = value * std::pow(10.0, -scale.exponent_);
    // The comparison also holds for negative zero, which would otherwise be written as "-0".
    return QString::number(v == 0.0 ? 0.0 : v, 'g', 6);
}

// The axis label with the exponent of its tick labels.
QString chartAxisText(const AttAxis& axis, const DI2Chart::Scale& scale)
{
    QString text = axis.getLabel();
    if (scale.exponent_ != 0) {
        // The label "Force" with exponent 3 becomes "Force (x1e3)"; an empty label becomes just
        // "x1e3".
        const QString e = QStringLiteral("x1e%1").arg(scale.exponent_);
        text = text.isEmpty() ? e : text + QStringLiteral(" (") + e + QLatin1Char(')');
    }
    return text;
}

// The window a painter pass draws in: the target's window, else the painter's device.
QSize chartWindowOf(const QPainter& painter, const RenderTarget* target)
{
    // Without a target the default size counts as empty, so the painter's device is asked next.
    const QSize window = target ? target->getWindowSize() : QSize();
    if (!window.isEmpty())
        return window;
    const QPaintDevice* device = painter.device();
    return device ? QSize(device->width(), device->height()) : QSize();
}

// The margins and font shrink with windows below 400 by 300 pixels.
double chartShrink(const QSize& window)
{
    // The tighter direction decides: 200 by 300 pixels gives 0.5. The factor stays between 0.25
    // and 1, so large windows do not enlarge anything.
    return std::clamp(std::min(window.width() / 400.0, window.height() / 300.0), 0.25, 1.0);
}

QPen chartSeriesPen(const AttSeries& series, const QSize& window)
{
    AttLine line;
    series.lineTo(line);
    QPen pen = line.getPen(window);
    // Flat caps end the line exactly at its last point, and round joins keep sharp peaks from
    // growing spikes.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void chartDrawMark(QPainter& painter, const AttMark::Values& mark, const QPointF& at)
{
    // The size is the full width of the mark. The point mark ignores it and has a fixed radius of
    // 1.5 pixels.
    const double r = mark.size_ / 2.0;
    switch (mark.type_) {
    case AttMark::PointMark:
        painter.drawEllipse(at, 1.5, 1.5);
        break;
    case AttMark::CircleMark:
        painter.drawEllipse(at, r, r);
        break;
    case AttMark::SquareMark:
        painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
        break;
    case AttMark::TriangleMark: {
        // The corners lie at distance r from the centre, 0.866 and 0.5 being the cosine and sine
        // of 30 degrees. Window y grows downwards, so -r is the tip at the top.
        const QPointF corners[3] = {at + QPointF(0, -r), at + QPointF(0.866 * r, 0.5 * r), at + QPointF(-0.866 * r, 0.5 * r)};
        painter.drawPolygon(corners, 3);
        break;
    }
    case AttMark::DiamondMark: {
        const QPointF corners[4] = {at + QPointF(0, -r), at + QPointF(r, 0), at + QPointF(0, r), at + QPointF(-r, 0)};
        painter.drawPolygon(corners, 4);
        break;
    }
    case AttMark::CrossMark:
        painter.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
        painter.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
        break;
    case AttMark::PlusMark:
        painter.drawLine(at + QPointF(-r, 0), at + QPointF(r, 0));
        painter.drawLine(at + QPointF(0, -r), at + QPointF(0, r));
        break;
    // A series without a mark draws nothing here, which renderLegend relies on because it calls
    // without checking the type.
    default:
        break;
    }
}

// The pen and brush of the marks of a series: solid lines in its colour, filled when asked.
void chartMarkStyle(QPainter& painter, const AttSeries& series)
{
    QPen pen(series.getColor());
    pen.setWidthF(1.0);
    painter.setPen(pen);
    // Point marks are filled whatever the fill setting says.
    painter.setBrush(series.getMark().fill_ || series.getMark().type_ == AttMark::PointMark ? QBrush(series.getColor())
                                                                                             : QBrush(Qt::NoBrush));
}

bool chartShowable(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Calls piece(first, count) for each run of showable points between the breaks.
template <class Piece>
void chartPieces(const std::vector<QPointF>& points, const std::vector<uint32_t>& breaks, Piece piece)
{
    // Six points with a break at 3 and point 4 not showable give the pieces (0, 3), (3, 1) and (5,
    // 1). The breaks must be ascending and without duplicates, because a single index walks
    // through them beside the points.
    size_t start = 0;
    size_t nextBreak = 0;
    // Runs one step past the last point so that the final piece is closed as well.
    for (size_t i = 0; i <= points.size(); ++i) {
        const bool breaksHere = nextBreak < breaks.size() && breaks[nextBreak] == i;
        if (breaksHere)
            ++nextBreak;
        if (i == points.size() || breaksHere || !chartShowable(points[i])) {
            if (i > start)
                piece(start, i - start);
            // A break starts the next piece at this very point, while a point that cannot be shown
            // is skipped and the piece starts after it.
            start = i < points.size() && chartShowable(points[i]) ? i : i + 1;
        }
    }
}

// A series record of the archive: id, flag and the series attribute.
struct ChartSeriesRecord {
    // The pointers are borrowed: the record owns nothing, and what they point to must outlive it.
    // That lets the same type serve for writing and for reading in place.
    QString* id_;
    uint8_t* flag_;
    AttSeries* attribute_;
    void save(kelvor::Archive2& a) const
    {
        a.save("Id", *id_);
        a.save("Flag", *flag_);
        a.saveObj("Attribute", *attribute_);
    }
    bool restore(kelvor::Archive2& a, uint64_t label)
    {
        using kelvor::Label;
        switch (label) {
        case Label("Id").encode_:
            return a.restore(*id_);
        case Label("Flag").encode_:
            return a.restore(*flag_);
        case Label("Attribute").encode_:
            return a.restoreObj(*attribute_);
        default:
            // The marks around the record are accepted without work; any other label is reported
            // as unknown.
            return label == kelvor::Archive2::start_ || label == kelvor::Archive2::finish_;
        }
    }
};

} // namespace

// Gives 0 at the scale's minimum and 1 at its maximum. Values outside are not clamped, so lines
// run on to the edge of the clip. The division needs the two limits to differ, which is why
// makeScale widens an empty range.
double DI2Chart::Scale::unit(double value) const
{
    if (!std::isfinite(value))
        return chartNaN;
    if (log_) {
        // Zero and negative values have no logarithm. As NaN they leave a gap in the line instead
        // of a false point.
        if (!(value > 0.0))
            return chartNaN;
        // On a scale from 1 to 1000 the value 10 gives (1 - 0) / (3 - 0), a third of the way
        // along.
        return (std::log10(value) - std::log10(min_)) / (std::log10(max_) - std::log10(min_));
    }
    return (value - min_) / (max_ - min_);
}

DI2Chart::DI2Chart(QObject* parent) : DisplayItem2(parent), xAxis_(new AttAxis), yAxis_(new AttAxis)
{
    insertEntityPrivate(xAxis_, nullptr);
    insertEntityPrivate(yAxis_, nullptr);
    // A change to an axis counts as a change of the chart, so listeners need to watch the chart
    // alone.
    connect(xAxis_, &Entity::changed, this, &Entity::changed);
    connect(yAxis_, &Entity::changed, this, &Entity::changed);
}

DI2Chart::~DI2Chart()
{
    // Attributes waiting in restored_ were made with plain new and not handed to
    // insertEntityPrivate. If a restore stopped before its finish mark, they must be deleted here.
    for (Series& s : restored_)
        delete s.attribute_;
}

// Empties the data but keeps the series with their ids, flags and attributes, so the indexes that
// callers hold stay good.
void DI2Chart::clear()
{
    for (Series& s : series_) {
        s.points_.clear();
        s.breaks_.clear();
    }
}

// Null for an index outside the list. The methods that take an index build on this, so a bad one
// gives an empty answer or does nothing.
const DI2Chart::Series* DI2Chart::seriesAt(int index) const
{
    return index >= 0 && size_t(index) < series_.size() ? &series_[size_t(index)] : nullptr;
}

// The pointer leads into the vector, so it must not be kept across adding or removing a series.
DI2Chart::Series* DI2Chart::seriesAt(int index)
{
    return index >= 0 && size_t(index) < series_.size() ? &series_[size_t(index)] : nullptr;
}

// Both addSeries and the end of a restore make their attributes here, so that changes to them
// reach the chart's own signal.
AttSeries* DI2Chart::newSeriesAttribute()
{
    auto* attribute = new AttSeries;
    insertEntityPrivate(attribute, nullptr);
    connect(attribute, &Entity::changed, this, &Entity::changed);
    return attribute;
}

int DI2Chart::addSeries(const QString& caption, const QString& id)
{
    Series s;
    s.attribute_ = newSeriesAttribute();
    // The number of series before this one picks the colour: the first takes colour 0, the second
    // colour 1.
    s.attribute_->setColor(AttColorMap::defaultColor(int(series_.size())));
    s.attribute_->setName(caption);
    s.id_ = id;
    series_.push_back(std::move(s));
    Q_EMIT changed();
    return int(series_.size()) - 1;
}

void DI2Chart::removeSeries(int index)
{
    Series* s = seriesAt(index);
    if (!s)
        return;
    // The series holds a plain pointer, so the attribute is deleted before erase discards it.
    // Later series move down by one index.
    delete s->attribute_;
    series_.erase(series_.begin() + index);
    Q_EMIT changed();
}

AttSeries* DI2Chart::getSeries(int index) const
{
    const Series* s = seriesAt(index);
    return s ? s->attribute_ : nullptr;
}

QString DI2Chart::getSeriesId(int index) const
{
    const Series* s = seriesAt(index);
    return s ? s->id_ : QString();
}

QString DI2Chart::getSeriesCaption(int index) const
{
    const Series* s = seriesAt(index);
    if (!s)
        return QString();
    const QString name = s->attribute_->getName();
    // An empty name stays empty unless the chart is set to show the id in its place.
    return name.isEmpty() && idForEmptyCaption_ ? s->id_ : name;
}

uint8_t DI2Chart::getSeriesFlag(int index) const
{
    const Series* s = seriesAt(index);
    return s ? s->flag_ : 0;
}

void DI2Chart::setSeriesFlag(int index, uint8_t flag)
{
    if (Series* s = seriesAt(index))
        s->flag_ = flag;
}

bool DI2Chart::modifySeries(int index, const kelvor::IParse& par)
{
    if (Series* s = seriesAt(index))
        return s->attribute_->modify(par);
    // Without such a series the words are still read, into an attribute that is thrown away. The
    // parser then moves past them just as it would otherwise, and its answer is the same kind.
    AttSeries scratch;
    return scratch.modify(par);
}

QStringList DI2Chart::getSeriesCommand(int index) const
{
    const Series* s = seriesAt(index);
    return s ? s->attribute_->getCommandSwitches() : QStringList();
}

QList<QWidget*> DI2Chart::addSeriesControls(QWidget* parent)
{
    QList<QWidget*> out;
    for (int i = 0; i < getSeriesCount(); ++i)
        appendPanels(out, series_[size_t(i)].attribute_->addControls(parent, getSeriesCaption(i)));
    return out;
}

void DI2Chart::addPoint(int series, const DVect2& point, bool gap)
{
    Series* s = seriesAt(series);
    if (!s)
        return;
    // The break is the index the new point is about to get: with three points there, 3 is stored
    // and the line ends at point 2. In an empty series there is nothing to separate.
    if (gap && !s->points_.empty())
        s->breaks_.push_back(uint32_t(s->points_.size()));
    s->points_.push_back(point);
}

void DI2Chart::setPoints(int series, const QVector<DVect2>& points, const QVector<int>& breaks)
{
    Series* s = seriesAt(series);
    if (!s)
        return;
    s->points_.assign(points.begin(), points.end());
    s->breaks_.clear();
    for (int b : breaks) {
        // A break before the first point or past the last one separates nothing and is dropped.
        if (b > 0 && b < points.size())
            s->breaks_.push_back(uint32_t(b));
    }
    // Callers may give breaks in any order and repeated; {5, 2, 2} becomes {2, 5}. A duplicate
    // would hold up the single index in chartPieces, and the later breaks would be lost.
    std::sort(s->breaks_.begin(), s->breaks_.end());
    s->breaks_.erase(std::unique(s->breaks_.begin(), s->breaks_.end()), s->breaks_.end());
}

const std::vector<DVect2>& DI2Chart::getPoints(int series) const
{
    // A shared empty list, so that a reference can be returned for a bad index as well.
    static const std::vector<DVect2> none;
    const Series* s = seriesAt(series);
    return s ? s->points_ : none;
}

const std::vector<uint32_t>& DI2Chart::getBreaks(int series) const
{
    static const std::vector<uint32_t> none;
    const Series* s = seriesAt(series);
    return s ? s->breaks_ : none;
}

namespace {
// Widens the range passed in, so calling it for one series after another gathers them all. Started
// from crossed limits, it returns them still crossed when no value counts.
DVect2 chartRange(const std::vector<DVect2>& points, unsigned c, bool positiveOnly, DVect2 range)
{
    for (const DVect2& p : points) {
        const double v = p[c];
        // Infinite and undefined values are left out, as one of them would spoil the whole scale.
        // Logarithmic axes also leave out zero and negative values.
        if (std::isfinite(v) && (!positiveOnly || v > 0.0)) {
            range.rx() = std::min(range.x(), v);
            range.ry() = std::max(range.y(), v);
        }
    }
    return range;
}
} // namespace

DVect2 DI2Chart::getXRange() const
{
    // Hidden series count here too, unlike in shownRange. Without a finite value the minimum stays
    // above the maximum.
    DVect2 range(DBL_MAX, -DBL_MAX);
    for (const Series& s : series_)
        range = chartRange(s.points_, 0, false, range);
    return range;
}

DVect2 DI2Chart::getYRange() const
{
    DVect2 range(DBL_MAX, -DBL_MAX);
    for (const Series& s : series_)
        range = chartRange(s.points_, 1, false, range);
    return range;
}

DVect2 DI2Chart::shownRange(unsigned c, bool positiveOnly) const
{
    DVect2 range(DBL_MAX, -DBL_MAX);
    for (const Series& s : series_) {
        // Hidden series are left out, so hiding one lets an automatic axis close in on the rest.
        if (s.attribute_->getBool())
            range = chartRange(s.points_, c, positiveOnly, range);
    }
    return range;
}

DI2Chart::Scale DI2Chart::getXScale() const { return makeScale(*xAxis_, shownRange(0, xAxis_->getLog())); }
DI2Chart::Scale DI2Chart::getYScale() const { return makeScale(*yAxis_, shownRange(1, yAxis_->getLog())); }

// Chooses the limits first, then the ticks and, on a linear axis, the exponent. The order matters,
// because the ticks and the exponent are taken from the final limits. The tick count is a divisor
// and must not be 0.
DI2Chart::Scale DI2Chart::makeScale(const AttAxis& axis, const DVect2& range)
{
    Scale s;
    s.log_ = axis.getLog();
    const int count = axis.getTicks();
    const bool automatic = axis.getAuto();
    // Fixed limits may be entered in either order.
    double a = automatic ? range.x() : std::min(axis.getMinimum(), axis.getMaximum());
    double b = automatic ? range.y() : std::max(axis.getMinimum(), axis.getMaximum());
    if (s.log_) {
        // Only positive values can be shown: a fixed range that reaches below 0 keeps three
        // decades below its maximum, no positive value at all gives 1 to 10.
        if (!(a <= b) || !(b > 0.0) || !std::isfinite(b)) {
            a = 1.0;
            b = 10.0;
        } else if (!(a > 0.0)) {
            // A fixed range from -5 to 500 is shown from 0.5 to 500.
            a = b / 1000.0;
        }
        double la = std::log10(a);
        double lb = std::log10(b);
        if (automatic) {
            // Automatic limits grow to whole decades: values from 3 to 450 are shown from 1 to
            // 1000.
            la = std::floor(la);
            lb = std::ceil(lb);
        }
        // Values that all equal 100 give 2 for both logarithms; one decade is added and the scale
        // runs from 100 to 1000.
        if (!(lb > la))
            lb = la + 1.0;
        s.min_ = std::pow(10.0, la);
        s.max_ = std::pow(10.0, lb);
        // Ticks stand at whole powers of ten inside the limits. A fixed range from 3 to 450 gets
        // 10 and 100. The small tolerance keeps a power that lies on a limit.
        const double first = std::ceil(la - 1e-9);
        const double last = std::floor(lb + 1e-9);
        // Counted in decades: twelve decades with a count of 5 give 2.4, rounded up to 3, so the
        // exponents are 0, 3, 6, 9 and 12.
        const double step = std::max(1.0, std::ceil((last - first) / count));
        for (double e = first; e <= last + 1e-9 && s.ticks_.size() <= size_t(AttAxis::maxTicks_); e += step)
            s.ticks_.push_back(std::pow(10.0, e));
        return s;
    }
    // Crossed limits mean that no shown series has a usable value. The negated test also catches
    // limits that are not numbers.
    if (!(a <= b)) {
        a = 0.0;
        b = 1.0;
    }
    // Kept where the span and the steps stay finite.
    a = std::clamp(a, -1e300, 1e300);
    b = std::clamp(b, -1e300, 1e300);
    if (!(b > a)) {
        // A single value is given room on both sides: 50 becomes 45 to 55, and 0 becomes -1 to 1.
        const double d = a == 0.0 ? 1.0 : std::fabs(a) * 0.1;
        a -= d;
        b += d;
    }
    // Values from 3 to 47 with a count of 5 give 8.8, which becomes a step of 10. An automatic
    // axis then runs from 0 to 50 with ticks at each ten.
    const double step = chartNiceStep((b - a) / count);
    if (automatic) {
        a = std::floor(a / step) * step;
        b = std::ceil(b / step) * step;
    }
    s.min_ = a;
    s.max_ = b;
    // The cap leaves room for more ticks than asked for, since rounding the limits outwards can
    // add some.
    s.ticks_ = chartLinearTicks(a, b, step, 3 * count + 3);
    AttExponent exponent;
    exponent.setAutoExponent(axis.getAutoExponent());
    exponent.setExponent(axis.getFixedExponent());
    exponent.computeExponent(a, b);
    s.exponent_ = exponent.getExponent();
    return s;
}

QRectF DI2Chart::plotArea(const QSize& window)
{
    const double f = chartShrink(window);
    // At full size the margins are 72 pixels on the left, 16 at the top, 24 on the right and 48 at
    // the bottom. A window of 800 by 600 leaves 704 by 536 for the plot.
    const QRectF area(72.0 * f, 16.0 * f, window.width() - 96.0 * f, window.height() - 64.0 * f);
    // A window too small for its margins gives an empty area, which the drawing methods test for.
    return area.width() > 0.0 && area.height() > 0.0 ? area : QRectF();
}

void DI2Chart::setGrid(bool on)
{
    // Also stops the loop between the grid control and the signal that updates it.
    if (on == grid_)
        return;
    grid_ = on;
    Q_EMIT gridChanged(on);
    Q_EMIT changed();
}

void DI2Chart::windowPositions(const Series& s, const Scale& xs, const Scale& ys, const QRectF& area,
                               std::vector<QPointF>& out) const
{
    // Keeps one entry for each point, even those without a place, because breaks and pick numbers
    // refer to points by index.
    out.resize(s.points_.size());
    for (size_t i = 0; i < s.points_.size(); ++i) {
        const double u = xs.unit(s.points_[i].x());
        const double v = ys.unit(s.points_[i].y());
        // Window y grows downwards while values grow upwards, so the height is taken from the
        // bottom edge.
        out[i] = QPointF(area.left() + u * area.width(), area.bottom() - v * area.height());
    }
}

// Counts all points of the shown series, also those that cannot be drawn, since render gives them
// an index too.
uint32_t DI2Chart::getPickCount() const
{
    uint64_t n = 0;
    for (const Series& s : series_) {
        if (s.attribute_->getBool())
            n += s.points_.size();
    }
    return uint32_t(n);
}

PickObject DI2Chart::getPickObject(uint32_t localPick) const
{
    uint64_t first = 0;
    for (size_t i = 0; i < series_.size(); ++i) {
        const Series& s = series_[i];
        if (!s.attribute_->getBool())
            continue;
        // With shown series of 10 and 5 points, pick 12 is not below 10, then is below 15, and so
        // names point 2 of the second series.
        if (localPick < first + s.points_.size()) {
            const uint64_t point = localPick - first;
            PickObject p;
            p.id_ = point;
            // The series index, counted with the hidden ones, then the point's own x and y and not
            // its pixels.
            p.info_ = QVariantList{int(i), s.points_[point].x(), s.points_[point].y()};
            return p;
        }
        first += s.points_.size();
    }
    return PickObject();
}

uint32_t DI2Chart::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // Set before the target is checked, so that a call without one leaves an empty pick range and
    // not an old one.
    setFirstPick(firstPick);
    setLastPick(firstPick);
    if (!target)
        return firstPick;
    const QSize window = target->getWindowSize();
    const QRectF area = plotArea(window);
    const Scale xs = getXScale();
    const Scale ys = getYScale();
    // Targets with 2D support are left to renderDevice, which would otherwise draw the chart a
    // second time.
    if (!target->getSupports2D() && !area.isEmpty())
        renderAsLines(target, alpha, xs, ys, area);
    // One pick per point of a shown series, at its place in overlay pixels (y up); a point
    // outside the frame keeps its index but is put where nothing is drawn or found.
    uint32_t pick = firstPick;
    for (const Series& s : series_) {
        if (!s.attribute_->getBool() || s.points_.empty())
            continue;
        windowPositions(s, xs, ys, area, window_);
        positions_.resize(3 * window_.size());
        for (size_t i = 0; i < window_.size(); ++i) {
            const QPointF& p = window_[i];
            // Half a pixel of slack keeps points that lie on the frame. The showable test comes
            // before the comparisons and the conversion to float.
            const bool inside = !area.isEmpty() && chartShowable(p) && p.x() >= area.left() - 0.5 &&
                                p.x() <= area.right() + 0.5 && p.y() >= area.top() - 0.5 && p.y() <= area.bottom() + 0.5;
            positions_[3 * i] = inside ? float(p.x()) : chartNowhere;
            // The overlay counts y from the bottom, the window positions from the top.
            positions_[3 * i + 1] = inside ? float(window.height() - p.y()) : chartNowhere;
            positions_[3 * i + 2] = 0.0f;
        }
        RenderTarget::RenderRecord record;
        // Points into a buffer that is refilled for the next series, so the record is used up
        // before the loop goes on.
        record.positions_ = positions_.data();
        record.count_ = uint32_t(window_.size());
        record.size_ = float(s.attribute_->getWidth());
        record.pick_ = pick;
        target->setColor(s.attribute_->getColor(), alpha);
        // Returns the index after the last mark, where the next series starts and where the
        // chart's pick range ends.
        pick = target->renderScalarsAsMarks(record);
    }
    setLastPick(pick);
    return pick;
}

void DI2Chart::renderAsLines(RenderTarget* target, int alpha, const Scale& xs, const Scale& ys, const QRectF& area)
{
    const double h = target->getWindowSize().height();
    // Appends one vertex of two floats, turning y over because window positions count from the
    // top. The vertex counts below are therefore the array size divided by two.
    auto put = [&](std::vector<float>& array, double x, double y) {
        array.push_back(float(x));
        array.push_back(float(h - y));
    };
    target->setClientState(RenderTarget::VertexArrayClientState, true);
    // The grid, then the frame with its ticks, each one array of segments.
    if (grid_) {
        // Drawn on its own because it has another colour than the frame, and first so that the
        // frame and the lines lie over it.
        lines_.clear();
        for (double t : xs.ticks_) {
            const double x = area.left() + xs.unit(t) * area.width();
            put(lines_, x, area.top());
            put(lines_, x, area.bottom());
        }
        for (double t : ys.ticks_) {
            const double y = area.bottom() - ys.unit(t) * area.height();
            put(lines_, area.left(), y);
            put(lines_, area.right(), y);
        }
        target->setColor(QColor(200, 200, 200), alpha);
        target->setLineWidth(1.0f);
        target->setVertexPointer(2, lines_.data(), lines_.size() / 2, 0);
        target->drawArray(RenderTarget::LineSegmentsObject, lines_.size() / 2, nullptr);
    }
    lines_.clear();
    // The first corner is repeated at the end, so four segments close the frame.
    const QPointF corners[5] = {area.topLeft(), area.topRight(), area.bottomRight(), area.bottomLeft(), area.topLeft()};
    for (int i = 0; i < 4; ++i) {
        put(lines_, corners[i].x(), corners[i].y());
        put(lines_, corners[i + 1].x(), corners[i + 1].y());
    }
    for (double t : xs.ticks_) {
        const double x = area.left() + xs.unit(t) * area.width();
        put(lines_, x, area.bottom());
        // Ticks point outwards, down from the bottom edge and left from the left edge, and leave
        // the plot area free.
        put(lines_, x, area.bottom() + chartTickLength);
    }
    for (double t : ys.ticks_) {
        const double y = area.bottom() - ys.unit(t) * area.height();
        put(lines_, area.left(), y);
        put(lines_, area.left() - chartTickLength, y);
    }
    target->setColor(QColor(Qt::black), alpha);
    target->setLineWidth(1.0f);
    target->setVertexPointer(2, lines_.data(), lines_.size() / 2, 0);
    target->drawArray(RenderTarget::LineSegmentsObject, lines_.size() / 2, nullptr);
    // Each shown series as one strip array in pieces.
    for (const Series& s : series_) {
        if (!s.attribute_->getBool() || s.points_.empty())
            continue;
        windowPositions(s, xs, ys, area, window_);
        lines_.clear();
        ends_.clear();
        chartPieces(window_, s.breaks_, [&](size_t first, size_t count) {
            for (size_t i = first; i < first + count; ++i)
                put(lines_, window_[i].x(), window_[i].y());
            // Holds the running number of vertices at the end of each piece, not its length:
            // pieces of 3 and 2 points give 3 and 5.
            ends_.push_back(lines_.size() / 2);
        });
        // A series whose points all lack a place on the scales has nothing to draw.
        if (lines_.empty())
            continue;
        AttLine line;
        s.attribute_->lineTo(line);
        line.renderState(target, alpha);
        target->setVertexPointer(2, lines_.data(), lines_.size() / 2, 0);
        target->drawArray(RenderTarget::LineStripObject, lines_.size() / 2, &ends_);
    }
    // A dash pattern of the last series must not carry over to what is drawn next; the vertex
    // array is switched off again for the same reason.
    target->setState(RenderTarget::LineStippleState, false);
    target->setClientState(RenderTarget::VertexArrayClientState, false);
}

void DI2Chart::renderDevice(QPainter& painter, RenderTarget* target)
{
    // Other targets have already received their lines in render.
    if (!target || !target->getSupports2D())
        return;
    const QSize window = chartWindowOf(painter, target);
    const QRectF area = plotArea(window);
    if (area.isEmpty())
        return;
    const Scale xs = getXScale();
    const Scale ys = getYScale();
    const double f = chartShrink(window);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font(QStringLiteral("Arial"));
    // The font is 11 pixels high at full size and never goes below 6, where it would no longer be
    // readable.
    font.setPixelSize(std::max(6, int(std::lround(11.0 * f))));
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());

    if (grid_) {
        QPen pen(QColor(200, 200, 200));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        for (double t : xs.ticks_) {
            const double x = area.left() + xs.unit(t) * area.width();
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        for (double t : ys.ticks_) {
            const double y = area.bottom() - ys.unit(t) * area.height();
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    }

    // One pixel wider than the frame, so a line that runs along the edge keeps its full width.
    // With fixed limits this cuts off what lies outside.
    painter.setClipRect(area.adjusted(-1.0, -1.0, 1.0, 1.0));
    for (const Series& s : series_) {
        if (!s.attribute_->getBool() || s.points_.empty())
            continue;
        windowPositions(s, xs, ys, area, window_);
        painter.setPen(chartSeriesPen(*s.attribute_, window));
        painter.setBrush(Qt::NoBrush);
        chartPieces(window_, s.breaks_, [&](size_t first, size_t count) {
            // A piece of one point has no line and shows through its mark, if the series has one.
            if (count > 1)
                painter.drawPolyline(window_.data() + first, int(count));
        });
        if (s.attribute_->getMark().type_ != AttMark::NoMark) {
            chartMarkStyle(painter, *s.attribute_);
            for (const QPointF& p : window_) {
                if (chartShowable(p))
                    chartDrawMark(painter, s.attribute_->getMark(), p);
            }
        }
    }
    // The tick labels and axis texts lie outside the plot area and would be cut away.
    painter.setClipping(false);

    painter.setPen(QPen(QColor(Qt::black), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Comes after the series, so the frame stays visible where lines touch it.
    painter.drawRect(area);
    for (double t : xs.ticks_) {
        const double x = area.left() + xs.unit(t) * area.width();
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + chartTickLength));
        const QString text = chartTickText(t, xs);
        painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2.0, area.bottom() + chartTickLength + metrics.ascent() + 2.0),
                         text);
    }
    for (double t : ys.ticks_) {
        const double y = area.bottom() - ys.unit(t) * area.height();
        painter.drawLine(QPointF(area.left(), y), QPointF(area.left() - chartTickLength, y));
        const QString text = chartTickText(t, ys);
        // Right-aligned 3 pixels left of the tick, with the baseline lowered so that the text is
        // centred on it.
        painter.drawText(QPointF(area.left() - chartTickLength - 3.0 - metrics.horizontalAdvance(text),
                                 y + (metrics.ascent() - metrics.descent()) / 2.0),
                         text);
    }
    const QString xText = chartAxisText(*xAxis_, xs);
    painter.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(xText) / 2.0,
                             area.bottom() + chartTickLength + 2.0 * metrics.height() + 4.0),
                     xText);
    const QString yText = chartAxisText(*yAxis_, ys);
    // An inner save, so the turned coordinates apply to this one text.
    painter.save();
    // After the turn the text runs upwards, so it starts half its length below the middle of the
    // plot.
    painter.translate(metrics.ascent() + 2.0, area.center().y() + metrics.horizontalAdvance(yText) / 2.0);
    painter.rotate(-90.0);
    painter.drawText(QPointF(0.0, 0.0), yText);
    painter.restore();
    painter.restore();
}

void DI2Chart::renderLegend(QPainter& painter, LegendBase* legend)
{
    if (!legend)
        return;
    legend->setAttText(legend->defaultCaption());
    const QFont font = legend->getAttText().getFont(legend->getSize().width());
    const QFontMetricsF metrics(font, painter.device());
    const double sample = 2.5 * metrics.height();
    for (int i = 0; i < getSeriesCount(); ++i) {
        const AttSeries& s = *series_[size_t(i)].attribute_;
        if (!s.getBool())
            continue;
        // Asked again for each row, because incrementMark at the end of the loop moves the legend
        // on.
        const QVector3D at = legend->getTextPosition(1);
        const double y = at.y() + metrics.height() / 2.0;
        // Undoes the series' pen, brush and smoothing before the caption is written in the
        // legend's own font and colour.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(chartSeriesPen(s, legend->getSize()));
        painter.drawLine(QPointF(at.x(), y), QPointF(at.x() + sample, y));
        chartMarkStyle(painter, s);
        chartDrawMark(painter, s.getMark(), QPointF(at.x() + sample / 2.0, y));
        painter.restore();
        painter.setFont(font);
        painter.setPen(legend->getAttText().getColor());
        painter.drawText(QPointF(at.x() + sample + metrics.averageCharWidth(), at.y() + metrics.ascent()), getSeriesCaption(i));
        // Rounded up to whole pixels so that rows do not overlap.
        legend->incrementMark(int(std::ceil(metrics.height())));
    }
}

bool DI2Chart::modify(const kelvor::IParse& par)
{
    // Read into copies and taken as a whole, so a bad value changes nothing.
    AttAxis x;
    x = *xAxis_;
    AttAxis y;
    y = *yAxis_;
    bool grid = grid_;
    // The numbers follow the order in the string: 1 is the x axis, 2 the y axis and 3 the grid. An
    // error thrown while reading leaves before the copies are taken over.
    const bool any = av::readWords(par, "x-axis,y-axis,grid", [&](uint32_t word) {
        if (word == 3) {
            grid = av::readBool(par);
            return;
        }
        requireWords(par, (word == 1 ? x : y).modify(par));
    });
    *xAxis_ = x;
    *yAxis_ = y;
    // Uses the setter, so a changed grid is signalled and an unchanged one is not.
    setGrid(grid);
    return any;
}

QStringList DI2Chart::getCommandSwitches() const
{
    // Each part starts with the word that modify expects, so the output can be read back as
    // commands.
    return prefixed(QStringLiteral("x-axis"), xAxis_->getCommandSwitches()) +
           prefixed(QStringLiteral("y-axis"), yAxis_->getCommandSwitches()) + QStringList{QStringLiteral("grid ") + av::onOff(grid_)};
}

QList<QWidget*> DI2Chart::addControls(QWidget* parent)
{
    QList<QWidget*> out;
    appendPanels(out, xAxis_->addControls(parent, QStringLiteral("X Axis")));
    appendPanels(out, yAxis_->addControls(parent, QStringLiteral("Y Axis")));
    auto* grid = new AttributeWidget(QStringLiteral("Grid"), parent);
    grid->addBoolTool(grid_);
    // Connects both ways: the tool sets the grid, and a change made elsewhere updates the tool.
    grid->boolConnect(this, &DI2Chart::setGrid, &DI2Chart::gridChanged);
    grid->addStretchTool(1);
    out << grid;
    return out;
}

void DI2Chart::save(kelvor::Archive2& a) const
{
    a.saveObj("XAxis", *xAxis_);
    a.saveObj("YAxis", *yAxis_);
    a.save("Grid", grid_);
    // One record for each series, in order. The points and breaks are not part of it, so a
    // restored series starts without data.
    for (const Series& s : series_) {
        // The record holds pointers that may be written through, which a const method cannot give
        // to its members, so it gets copies.
        QString id = s.id_;
        uint8_t flag = s.flag_;
        const ChartSeriesRecord record{&id, &flag, s.attribute_};
        a.saveObj("Series", record);
    }
}

bool DI2Chart::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case kelvor::Archive2::start_:
        // Drops what an earlier restore may have left behind when it did not reach its finish
        // mark.
        for (Series& s : restored_)
            delete s.attribute_;
        restored_.clear();
        return true;
    case kelvor::Archive2::finish_: {
        // The record's series replace those there.
        for (Series& s : series_)
            delete s.attribute_;
        series_.clear();
        for (Series& s : restored_) {
            // The attribute read from the archive is replaced by one that is inserted and
            // connected, and its values are copied over. The old series stay in place until this
            // point.
            AttSeries* attribute = newSeriesAttribute();
            *attribute = *s.attribute_;
            delete s.attribute_;
            s.attribute_ = attribute;
            series_.push_back(std::move(s));
        }
        restored_.clear();
        Q_EMIT changed();
        return true;
    }
    case Label("XAxis").encode_:
        return a.restoreObj(*xAxis_);
    case Label("YAxis").encode_:
        return a.restoreObj(*yAxis_);
    case Label("Grid").encode_: {
        bool on = false;
        a.restore(on);
        // The setter signals a change, so an open grid control follows the archive.
        setGrid(on);
        return true;
    }
    case Label("Series").encode_: {
        Series s;
        // Not connected yet, so reading the series does not signal the chart for each value.
        s.attribute_ = new AttSeries;
        // Put into the list before it is read: should reading fail, the next start mark or the
        // destructor still finds and deletes the attribute.
        restored_.push_back(std::move(s));
        // Refers into the vector and is good until the next series is added, which is long enough
        // as the record is read at once.
        Series& r = restored_.back();
        ChartSeriesRecord record{&r.id_, &r.flag_, r.attribute_};
        return a.restoreObj(record);
    }
    default:
        return false;
    }
}

} // namespace kelvorxd
