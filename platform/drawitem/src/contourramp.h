// ContourRamp: how display items colour values: the range of the values given (their minimum
// and maximum), a colour ramp of the registry by keyword (empty: the registry's first ramp,
// or a blue-to-red ramp of its own when the registry holds none), and the word "ramp s" that
// chooses it.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <cstdint>
#include <vector>

namespace kelvor {
class Archive2;
class IParse;
} // namespace kelvor

namespace kelvorxd {

class ColorRamp;

class ContourRamp {
public:
    // The ramp's keyword; empty for the default.
    const QString& getRamp() const { return ramp_; }
    // An unknown keyword is refused (false); empty chooses the default.
    bool setRamp(const QString& keyword);
    const ColorRamp& ramp() const;

    // The range from the finite values (empty: 0 to 0).
    void setRange(const std::vector<float>& values);
    void setRange(double minimum, double maximum);
    double getMinimum() const { return minimum_; }
    double getMaximum() const { return maximum_; }
    // The colour of a value: its place in the range along the ramp (a range of one value: the
    // ramp's start).
    QColor color(double value) const;

    // "ramp s" at the parser's position: true when taken; an unknown ramp is the parser's
    // error naming it.
    bool modify(const kelvor::IParse& parse);
    QStringList getCommandSwitches() const;
    // The ramp under the label "Ramp" of the owner's record; restore takes only that label (a
    // ramp not registered here falls back to the default).
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);

private:
    QString ramp_;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
};

} // namespace kelvorxd
