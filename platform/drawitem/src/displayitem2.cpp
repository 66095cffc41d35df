/*
 * Gives display items their do-nothing defaults and the helpers they share. The defaults draw
 * nothing, take no picks, words or archive labels and cover no extent, so an item overrides just
 * what it needs. The helpers fix conventions that items rely on together: three floats per
 * position in either dimension, four bytes per colour, and pick 0 for nothing pickable. Others
 * handle prefixed command words, legend lines and the size of a pixel in model units.
 */
#include "drawitem/src/displayitem2.h"

#include "drawitem/src/contourramp.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"

#include "kernel/interface/iparse.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kelvorxd {

DisplayItem2::DisplayItem2(QObject* parent) : Entity(parent) {}

DisplayItem2::~DisplayItem2() = default;

void DisplayItem2::initialize(RenderTarget* target) { Q_UNUSED(target) }
void DisplayItem2::reset(RenderTarget* target) { Q_UNUSED(target) }
void DisplayItem2::clear() {}
void DisplayItem2::generate(RenderTarget* target) { Q_UNUSED(target) }

// Handing firstPick back unchanged agrees with a pick count of 0, so the next item starts at the
// same pick.
uint32_t DisplayItem2::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    Q_UNUSED(target)
    Q_UNUSED(alpha)
    return firstPick;
}

void DisplayItem2::renderDevice(QPainter& painter, RenderTarget* target)
{
    Q_UNUSED(painter)
    Q_UNUSED(target)
}

DExtent DisplayItem2::getExtent() const { return DExtent::nothing(); }
uint32_t DisplayItem2::getPickCount() const { return 0; }
PickObject DisplayItem2::getPickObject(uint32_t localPick) const
{
    Q_UNUSED(localPick)
    return PickObject();
}

bool DisplayItem2::modify(const kelvor::IParse& parse)
{
    Q_UNUSED(parse)
    return false;
}

bool DisplayItem2::modifyLegend(const kelvor::IParse& parse)
{
    Q_UNUSED(parse)
    return false;
}

QStringList DisplayItem2::getCommandSwitches() const { return {}; }
QStringList DisplayItem2::getLegendCommandSwitches() const { return {}; }

QList<QWidget*> DisplayItem2::addControls(QWidget* parent)
{
    Q_UNUSED(parent)
    return {};
}

QList<QWidget*> DisplayItem2::addLegendControls(QWidget* parent)
{
    Q_UNUSED(parent)
    return {};
}

void DisplayItem2::renderLegend(QPainter& painter, LegendBase* legend)
{
    Q_UNUSED(painter)
    Q_UNUSED(legend)
}

void DisplayItem2::save(kelvor::Archive2& archive) const { Q_UNUSED(archive) }

bool DisplayItem2::restore(kelvor::Archive2& archive, uint64_t label)
{
    Q_UNUSED(archive)
    Q_UNUSED(label)
    return false;
}

uint32_t DisplayItem2::nextPick(uint32_t firstPick, uint64_t count)
{
    // Pick 0 has to stay 0, or items drawn later would become pickable: 5 with a count of 3 gives
    // 8, 0 with a count of 3 gives 0.
    return firstPick ? firstPick + uint32_t(count) : firstPick;
}

void DisplayItem2::appendPosition(std::vector<float>& array, const DVect& position)
{
    array.push_back(float(position.x()));
    array.push_back(float(position.y()));
#if KELVOR_DIM == 3
    array.push_back(float(position.z()));
#else
    // The padding keeps the stride at three floats, which positionAt and the render arrays count
    // on.
    array.push_back(0.0f);
#endif
}

// There is no bounds check; the caller must keep i below the number of positions stored.
DVect DisplayItem2::positionAt(const std::vector<float>& array, size_t i)
{
#if KELVOR_DIM == 3
    return DVect(array[3 * i], array[3 * i + 1], array[3 * i + 2]);
#else
    return DVect(array[3 * i], array[3 * i + 1]);
#endif
}

DVect3 DisplayItem2::toVect3(const DVect& p)
{
#if KELVOR_DIM == 3
    return p;
#else
    return DVect3(p.x(), p.y(), 0.0);
#endif
}

DVect DisplayItem2::fromVect3(const DVect3& p)
{
#if KELVOR_DIM == 3
    return p;
#else
    // The third component is dropped, so a trip through two dimensions and back returns z as 0.
    return DVect(p.x(), p.y());
#endif
}

DVect3 DisplayItem2::windowOf(const RenderTarget* target, const DVect& p)
{
    return target ? target->realToWindow(toVect3(p)) : DVect3();
}

void DisplayItem2::appendColor(std::vector<uint8_t>& array, const QColor& colour, int alpha)
{
    array.push_back(uint8_t(colour.red()));
    array.push_back(uint8_t(colour.green()));
    array.push_back(uint8_t(colour.blue()));
    // The colour's own alpha is ignored. Clamping comes before the narrowing, which would
    // otherwise turn 300 into 44.
    array.push_back(uint8_t(std::clamp(alpha, 0, 255)));
}

void DisplayItem2::requireWords(const kelvor::IParse& parse, bool taken)
{
    // A token standing here is a wrong word and anything else counts as a missing one, so the
    // error tells the two apart.
    if (!taken)
        parse.checkError(parse.isToken() ? kelvor::IParse::rcBad : kelvor::IParse::rcMiss);
}

QStringList DisplayItem2::prefixed(const QString& word, const QStringList& switches)
{
    // A prefix without words would be refused by requireWords when read back, so no phrase is
    // made. Otherwise "scale" with "a" and "b" gives the single string "scale a b".
    if (switches.isEmpty())
        return {};
    return {word + QLatin1Char(' ') + switches.join(QLatin1Char(' '))};
}

void DisplayItem2::appendPanels(QList<QWidget*>& list, const QList<AttributeWidget*>& panels)
{
    // Copied one by one because a QList of AttributeWidget pointers does not convert to a QList of
    // QWidget pointers.
    for (AttributeWidget* w : panels)
        list << w;
}

void DisplayItem2::legendEntry(QPainter& painter, LegendBase* legend, const QColor& colour, const QString& text)
{
    if (!legend)
        return;
    const QFontMetrics metrics(legend->getAttText().getFont(legend->getSize().width()));
    const QVector3D at = legend->getTextPosition(1);
    const int side = std::max(metrics.height() - 4, 2);
    // The pen is switched off for the swatch and must be restored before the text is added.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The swatch sits 4 left of the text, but not left of column 0: text at 40 and a side of 12
    // give 24.
    const double left = std::max(double(legend->getTextPosition(0).x()), double(at.x()) - side - 4.0);
    painter.drawRect(QRectF(left, at.y() + 2.0, side, side));
    painter.restore();
    legend->add(painter, text, 1, true);
}

void DisplayItem2::legendColorList(QPainter& painter, LegendBase* legend, const AttColorMap& map)
{
    for (const AttColorMap::Entry& e : map.getMap().array_) {
        // Entries switched off in the map get no line.
        if (e.bool_)
            legendEntry(painter, legend, e.color_, e.alias_.isEmpty() ? e.label_ : e.alias_);
    }
}

void DisplayItem2::legendRange(QPainter& painter, LegendBase* legend, const ContourRamp& contour)
{
    legendEntry(painter, legend, contour.color(contour.getMinimum()), QString::number(contour.getMinimum(), 'g'));
    legendEntry(painter, legend, contour.color(contour.getMaximum()), QString::number(contour.getMaximum(), 'g'));
}

// Projects the view centre and a point one view radius to its side, then divides the radius by
// their distance in pixels: radius 10 across 400 pixels gives 0.025.
double DisplayItem2::pixelLength(const RenderTarget* target)
{
    const IView* view = target ? target->getIView() : nullptr;
    if (!view)
        return 1.0;
    const DVect centre = view->getViewCenter();
    // A radius of 0 would project both points onto the same pixel, so 1 stands in.
    const double radius = view->getViewRadius() > 0.0 ? view->getViewRadius() : 1.0;
#if KELVOR_DIM == 3
    const DVect3 side = view->getRight() * radius;
    const DVect3 a = target->realToWindow(centre);
    const DVect3 b = target->realToWindow(centre + side);
#else
    const DVect3 a = target->realToWindow(DVect3(centre.x(), centre.y(), 0.0));
    const DVect3 b = target->realToWindow(DVect3(centre.x() + radius, centre.y(), 0.0));
#endif
    const double pixels = std::hypot(b.x() - a.x(), b.y() - a.y());
    // Points that coincide or project to no finite distance also give 1, so callers get a positive
    // length.
    return pixels > 0.0 && std::isfinite(pixels) ? radius / pixels : 1.0;
}

const uint8_t* DisplayItem2::PickColors::get(uint32_t firstPick, const std::vector<uint32_t>& primitiveOfVertex)
{
    // The cache compares the first pick and the vertex count, not the mapping itself. After
    // changing primitiveOfVertex at the same length, call invalidate first.
    if (valid_ && first_ == firstPick && rgba_.size() == 4 * primitiveOfVertex.size())
        return rgba_.data();
    rgba_.resize(4 * primitiveOfVertex.size());
    for (size_t v = 0; v < primitiveOfVertex.size(); ++v) {
        // With firstPick 0 each vertex gets pick 0, the value for nothing pickable.
        const uint32_t p = firstPick ? firstPick + primitiveOfVertex[v] : 0;
        // The lowest byte goes into red: pick 70000 becomes red 112, green 17, blue 1, since 112 +
        // 17 * 256 + 65536 = 70000.
        rgba_[4 * v] = uint8_t(p & 0xFF);
        rgba_[4 * v + 1] = uint8_t((p >> 8) & 0xFF);
        rgba_[4 * v + 2] = uint8_t((p >> 16) & 0xFF);
        rgba_[4 * v + 3] = 255;
    }
    first_ = firstPick;
    valid_ = true;
    // The pointer leads into this object's own array, so a later call that resizes it can make the
    // pointer invalid.
    return rgba_.data();
}

} // namespace kelvorxd
