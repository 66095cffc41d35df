// DI2Axes: arrows along the axes from a position, one colour per axis (red, green, blue at
// first), drawn with one instanced render of arrows that takes no picks; labels "X", "Y", "Z"
// at the arrow ends in the painter pass. render draws them with the lengths set; owners that
// size them per frame call drawAbsoluteAxesWithLength and drawAxesLabels.
//
// Words: "x-color c", "y-color c" and (three dimensions) "z-color c".
#pragma once

#include "drawitem/src/displayitem2.h"

#include "base/src/axes.h"

namespace kelvorxd {

class DI2Axes : public DisplayItem2 {
    Q_OBJECT
public:
#if KELVOR_DIM == 3
    static constexpr int axisCount_ = 3;
    using AxesD = Axes3D;
#else
    static constexpr int axisCount_ = 2;
    using AxesD = Axes2D;
#endif

    explicit DI2Axes(QObject* parent = nullptr);
    ~DI2Axes() override;

    void setPosition(const DVect& position) { position_ = position; }
    DVect getPosition() const { return position_; }
    // The lengths render uses (1 each at first).
    void setLengths(const DVect& lengths) { lengths_ = lengths; }
    DVect getLengths() const { return lengths_; }
    QColor getColor(int axis) const;

    // Arrows from the position along the global axes, each as long as its component of
    // lengths; with labels, the labels at their ends for the painter pass.
    void drawAbsoluteAxesWithLength(RenderTarget* target, int alpha, const DVect& lengths, bool labels);
    // The labels of the axes at the position plus each axis times its length; a set bit k of
    // flags leaves axis k unlabelled. Drawn in the next painter pass.
    void drawAxesLabels(RenderTarget* target, int alpha, const AxesD& axes, const DVect& lengths, int flags);

    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void renderDevice(QPainter& painter, RenderTarget* target) override;
    DExtent getExtent() const override;
    bool modify(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

public Q_SLOTS:
    // An axis outside the axes is left out.
    void setColor(int axis, const QColor& colour);
    void setColorX(const QColor& colour) { setColor(0, colour); }
    void setColorY(const QColor& colour) { setColor(1, colour); }
    void setColorZ(const QColor& colour) { setColor(2, colour); }

Q_SIGNALS:
    void colorChanged(int axis, const QColor& colour);
    void colorXChanged(const QColor& colour);
    void colorYChanged(const QColor& colour);
    void colorZChanged(const QColor& colour);

private:
    struct Label {
        DVect at_;
        QString text_;
        QColor colour_;
    };
    DVect position_;
    DVect lengths_ = DVect(1.0);
    QColor colours_[3];
    std::vector<Label> labels_;
};

} // namespace kelvorxd
