// AttLine: a line attribute: on flag, colour, width in pixels, stipple style (solid when the
// pattern is all ones); its words, archive and settings records, and the drawing state it sets.
// Changing a value emits changed().
#pragma once

#include "viewframe/src/entity.h"

#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QPen>

#include <cstdint>

class QSettings;
class QWidget;

namespace kelvor {
class Archive2;
class IParse;
} // namespace kelvor

namespace kelvorxd {

class AttributeWidget;

class AttLine : public Entity {
    Q_OBJECT
public:
    enum Style { SolidStyle = 0, DashStyle = 1, DotStyle = 2, DashDotStyle = 3 };
    static constexpr int maxWidth_ = 100;

    explicit AttLine(QObject* parent = nullptr, const QColor& colour = QColor(Qt::black), float width = 1.0f);
    ~AttLine() override;
    // Takes the values of other, not its connections or parent.
    AttLine& operator=(const AttLine& other);

    bool getBool() const { return v_.on_; }
    QColor getColor() const { return v_.colour_; }
    float getWidth() const { return float(v_.width_); }
    uint16_t getStipple() const { return uint16_t(v_.stipple_); }
    // The style whose pattern the stipple is (solid for any other pattern).
    Style getStyle() const { return styleOf(uint16_t(v_.stipple_)); }
    static uint16_t stippleOf(Style style);
    static Style styleOf(uint16_t pattern);
    // Copies the values; emits changed() when any differs.
    void assign(const AttLine& other) { *this = other; }

    // A pen of the colour; the width scaled to the window as text is (1/1000 of the width per
    // unit), at least 1 pixel; the style's dash pattern.
    QPen getPen(const QSize& window) const;

    // Sets the colour (alpha 0 to 255), the width and the stipple on the target.
    void renderState(RenderTarget* target, int alpha, uint32_t flags = 0) const;
    // The same, for drawing the line now.
    void render(RenderTarget* target, int alpha, uint32_t flags = 0) const { renderState(target, alpha, flags); }

    // "on", "off", "width n" (1-100), "color c", "style solid|dash|dot|dash-dot", while one
    // stands next; true when one did. A bad value changes nothing.
    bool modify(const kelvor::IParse& parse);
    QStringList getCommandSwitches() const;
    // Reads a style word.
    static Style readStyle(const kelvor::IParse& parse);
    static QString styleWord(Style style);

    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);
    void store(const QString& key, QSettings& settings) const;
    void load(const QString& key, QSettings& settings);
    // The line's panel, titled title with the explanation as its help.
    QList<AttributeWidget*> addControls(QWidget* parent, const QString& title, const QString& explanation = QString());

public Q_SLOTS:
    void setBool(bool on);
    void setColor(const QColor& colour);
    // Rounded to whole pixels and clamped to 1 to maxWidth_.
    void setWidth(float width);
    void setStipple(uint16_t pattern);
    void setStyle(kelvorxd::AttLine::Style style);

public:
    struct Values {
        bool on_ = true;
        QColor colour_;
        double width_ = 1.0;
        int stipple_ = 0xFFFF;
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("On", s.on_);
            f("Color", s.colour_);
            f("Width", s.width_);
            f("Stipple", s.stipple_);
        }
        static void limit(Values& v);
    };

private:
    void commit(const Values& v);
    Values v_;
    Values pending_;
};

} // namespace kelvorxd
