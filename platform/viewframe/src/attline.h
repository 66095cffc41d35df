// AttLine: a line attribute's values (colour, width in pixels, stipple pattern; solid when the
// pattern is all ones), its archive record and the drawing state it sets. Changing a value
// emits changed().
#pragma once

#include "viewframe/src/entity.h"

#include <QtGui/QColor>

#include <cstdint>

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class AttLine : public Entity {
    Q_OBJECT
public:
    explicit AttLine(QObject* parent = nullptr, const QColor& colour = QColor(Qt::black), float width = 1.0f);
    ~AttLine() override;

    QColor getColor() const { return colour_; }
    float getWidth() const { return width_; }
    uint16_t getStipple() const { return stipple_; }
    void setColor(const QColor& colour);
    void setWidth(float width);
    void setStipple(uint16_t pattern);
    // Copies the values; emits changed() when any differs.
    void assign(const AttLine& other);

    // Sets the colour (alpha 0 to 255), the width and the stipple on the target.
    void renderState(RenderTarget* target, int alpha) const;

    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);

private:
    QColor colour_;
    float width_ = 1.0f;
    uint16_t stipple_ = 0xFFFF;
};

} // namespace kelvorxd
