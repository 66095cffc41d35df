/*
 * Maintains an ordered list of child entities and translates a display's pick numbers into indices
 * local to one entity. Children are held through QPointer, so one destroyed elsewhere turns null
 * in the list and getEntities() skips it.
 */
#include "viewframe/src/entity.h"

#include "viewframe/src/rendertarget.h"

#include <algorithm>

namespace kelvorxd {

Entity::Entity(QObject* parent) : QObject(parent) {}

Entity::~Entity() = default;

std::vector<Entity*> Entity::getEntities() const
{
    std::vector<Entity*> out;
    for (const QPointer<Entity>& c : children_) {
        if (c)
            out.push_back(c.data());
    }
    return out;
}

void Entity::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    Q_EMIT activeChanged(active);
}

void Entity::insertEntityPrivate(Entity* child, Entity* position)
{
    if (!child || child == this)
        return;
    child->setParent(this);
    auto at = children_.end();
    // Inserts before position; a null position, or one that is not a child here, leaves the end
    // iterator and the child is appended.
    if (position)
        at = std::find_if(children_.begin(), children_.end(),
                          [position](const QPointer<Entity>& e) { return e.data() == position; });
    children_.insert(at, QPointer<Entity>(child));
}

std::vector<uint32_t> Entity::toLocalPick(const std::vector<uint32_t>& picks, bool firstOnly) const
{
    std::vector<uint32_t> out;
    for (uint32_t p : picks) {
        // The range is half open: with firstPick_ 10 and lastPick_ 13, pick 12 becomes 2 while 9
        // and 13 are dropped.
        if (p >= firstPick_ && p < lastPick_) {
            out.push_back(p - firstPick_);
            if (firstOnly)
                break;
        }
    }
    return out;
}

std::vector<uint32_t> Entity::getLocalPicks(RenderTarget* target, const QPoint& point, int radius,
                                            bool firstOnly) const
{
    if (!target)
        return {};
    return toLocalPick(target->getPIndices(point, radius), firstOnly);
}

QStringList Entity::indent(const QStringList& lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines)
        out << QLatin1Char('\t') + line;
    return out;
}

} // namespace kelvorxd
