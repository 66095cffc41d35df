// Entity: the base of plot items, display items and attributes: child entities in creation
// order, an active flag, the signals that ask for regeneration or a redraw, and the block of
// pick indices the last render took (half-open: the last pick is the first one after it).
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace kelvorxd {

class RenderTarget;

class Entity : public QObject {
    Q_OBJECT
public:
    explicit Entity(QObject* parent = nullptr);
    ~Entity() override;

    // The children, in the order they were inserted; those deleted elsewhere are left out.
    std::vector<Entity*> getEntities() const;
    bool getActive() const { return active_; }
    void setActive(bool active);

    void setFirstPick(uint32_t pick) { firstPick_ = pick; }
    void setLastPick(uint32_t pick) { lastPick_ = pick; }
    uint32_t getFirstPick() const { return firstPick_; }
    uint32_t getLastPick() const { return lastPick_; }
    // The last render took at least one pick.
    bool getPickingValid() const { return lastPick_ > firstPick_; }
    // The display picks inside the block as indices from 0, in the given order (the first of
    // them only with firstOnly); the others are dropped.
    std::vector<uint32_t> toLocalPick(const std::vector<uint32_t>& picks, bool firstOnly) const;
    // The target's picks around point, as local indices.
    std::vector<uint32_t> getLocalPicks(RenderTarget* target, const QPoint& point, int radius,
                                        bool firstOnly) const;

    // Command text one level deeper: a tab before every line.
    static QStringList indent(const QStringList& lines);

Q_SIGNALS:
    void activeChanged(bool active);
    // The settings changed: the owner regenerates.
    void changed();
    // Only a redraw is needed.
    void renderRequired();

protected:
    // Makes child a child of this entity, before position (null: at the end).
    void insertEntityPrivate(Entity* child, Entity* position);

private:
    std::vector<QPointer<Entity>> children_;
    bool active_ = true;
    uint32_t firstPick_ = 0;
    uint32_t lastPick_ = 0;
};

} // namespace kelvorxd
