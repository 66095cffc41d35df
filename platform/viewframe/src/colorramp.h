// Colour ramps: a position from 0 to 1 to a colour, by interpolation between control points in
// a colour space. ColorRampRegistry holds the built-in ramps the program registers at start and
// the user's custom ramps; ColorRampArchive is the custom ramps as a value for the archive.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <memory>
#include <vector>

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class ColorRamp {
public:
    enum ColorSpace { HSV = 0, HSL = 1, RGB = 2, CMYK = 3 };

    ColorRamp(const QString& name, const QString& keyword, const QMap<double, QColor>& points, bool custom);
    virtual ~ColorRamp();
    ColorRamp(const ColorRamp&) = delete;
    ColorRamp& operator=(const ColorRamp&) = delete;

    virtual bool getCustom() const { return custom_; }
    virtual ColorSpace getColorSpace() const = 0;
    // The colour at the position, clamped to 0..1 (not a number: 0): the control point there,
    // or the interpolation between the neighbouring ones (the first or last point beyond them;
    // black without points).
    virtual QColor getColor(double position) const;
    // The weighted mean of a and b in the ramp's space; a zero weight gives the other colour
    // exactly.
    virtual QColor interpolate(const QColor& a, const QColor& b, double weightA, double weightB) const = 0;

    const QString& getName() const { return name_; }
    const QString& getKeyword() const { return keyword_; }
    const QMap<double, QColor>& getPoints() const { return points_; }

    // A ramp interpolating in space (null for a space that is none of the four).
    static std::unique_ptr<ColorRamp> create(ColorSpace space, const QString& name, const QString& keyword,
                                             const QMap<double, QColor>& points, bool custom);
    // p clamped to 0..1, 0 when it is not a number.
    static double clampPosition(double p);

private:
    QString name_;
    QString keyword_;
    QMap<double, QColor> points_;
    bool custom_ = false;
};

template <ColorRamp::ColorSpace Space>
class ColorRampInterpolator : public ColorRamp {
public:
    using ColorRamp::ColorRamp;
    ColorSpace getColorSpace() const override { return Space; }
    QColor interpolate(const QColor& a, const QColor& b, double weightA, double weightB) const override;
};

// The blend in one space; ColorRampInterpolator's interpolate.
QColor interpolateColor(ColorRamp::ColorSpace space, const QColor& a, const QColor& b, double weightA, double weightB);

template <ColorRamp::ColorSpace Space>
QColor ColorRampInterpolator<Space>::interpolate(const QColor& a, const QColor& b, double weightA, double weightB) const
{
    return interpolateColor(Space, a, b, weightA, weightB);
}

// Custom ramps as a value: saved and restored as a nested archive object.
class ColorRampArchive {
public:
    struct Ramp {
        QString name_;
        QString keyword_;
        int space_ = ColorRamp::RGB;
        QMap<double, QColor> points_;
        bool operator==(const Ramp&) const = default;
    };
    std::vector<Ramp> ramps_;
    bool operator==(const ColorRampArchive&) const = default;

    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);
};

class ColorRampRegistry : public QObject {
    Q_OBJECT
public:
    static ColorRampRegistry& instance();
    ColorRampRegistry();
    ~ColorRampRegistry() override;

    // Takes ramp; one whose keyword (in any case) is there already is refused: deleted, false.
    bool add(ColorRamp* ramp);
    // By keyword or name, case ignored; null when unknown.
    const ColorRamp* find(const QString& keywordOrName) const;
    // In the order they were added.
    std::vector<const ColorRamp*> getRamps() const;
    void removeCustom();
    ColorRampArchive getCustomArchive() const;
    // Adds the archive's ramps as custom ramps: one with a built-in ramp's keyword is skipped,
    // one with a custom ramp's keyword replaces it. The number taken.
    int loadCustomArchive(const ColorRampArchive& archive);

Q_SIGNALS:
    void rampsChanged();

private:
    int indexOf(const QString& keyword) const;
    std::vector<std::unique_ptr<ColorRamp>> ramps_;
};

} // namespace kelvorxd
