#include "drawitem/src/displayitem2.h"

#include <algorithm>

namespace kelvorxd {

DisplayItem2::DisplayItem2(QObject* parent) : Entity(parent) {}

DisplayItem2::~DisplayItem2() = default;

void DisplayItem2::initialize(RenderTarget* target) { Q_UNUSED(target) }
void DisplayItem2::reset(RenderTarget* target) { Q_UNUSED(target) }
void DisplayItem2::clear() {}
void DisplayItem2::generate(RenderTarget* target) { Q_UNUSED(target) }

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
    return firstPick ? firstPick + uint32_t(count) : firstPick;
}

void DisplayItem2::appendPosition(std::vector<float>& array, const DVect& position)
{
    array.push_back(float(position.x()));
    array.push_back(float(position.y()));
#if KELVOR_DIM == 3
    array.push_back(float(position.z()));
#else
    array.push_back(0.0f);
#endif
}

DVect DisplayItem2::positionAt(const std::vector<float>& array, size_t i)
{
#if KELVOR_DIM == 3
    return DVect(array[3 * i], array[3 * i + 1], array[3 * i + 2]);
#else
    return DVect(array[3 * i], array[3 * i + 1]);
#endif
}

void DisplayItem2::appendColor(std::vector<uint8_t>& array, const QColor& colour, int alpha)
{
    array.push_back(uint8_t(colour.red()));
    array.push_back(uint8_t(colour.green()));
    array.push_back(uint8_t(colour.blue()));
    array.push_back(uint8_t(std::clamp(alpha, 0, 255)));
}

const uint8_t* DisplayItem2::PickColors::get(uint32_t firstPick, const std::vector<uint32_t>& primitiveOfVertex)
{
    if (valid_ && first_ == firstPick && rgba_.size() == 4 * primitiveOfVertex.size())
        return rgba_.data();
    rgba_.resize(4 * primitiveOfVertex.size());
    for (size_t v = 0; v < primitiveOfVertex.size(); ++v) {
        const uint32_t p = firstPick ? firstPick + primitiveOfVertex[v] : 0;
        rgba_[4 * v] = uint8_t(p & 0xFF);
        rgba_[4 * v + 1] = uint8_t((p >> 8) & 0xFF);
        rgba_[4 * v + 2] = uint8_t((p >> 16) & 0xFF);
        rgba_[4 * v + 3] = 255;
    }
    first_ = firstPick;
    valid_ = true;
    return rgba_.data();
}

} // namespace kelvorxd
