// PlotItemFOS: one legend line with the factor of safety the engine calculated last ("fos"), or
// a line saying none is available; nothing in the plot area. The value and its tolerance come
// from the engine's globals when the item is made and follow their change signals with a
// redraw; they are never stored. The tolerance gives the decimals: -floor(log10|tol|) when
// that is positive, else none, at most maxDecimals; a tolerance of 0 or one that is not finite
// means no value is available.
//
// Legend words (repeated while any stands): the base's, "value" followed by the value text's
// words (its %1 takes the value), "available" followed by those of the not-available text.
#pragma once

#include "drawitem/src/plotitem.h"

#include "viewframe/src/attributes.h"

#include "shared/src/signal.h"

#include <cstdint>

namespace kelvorxd {

class PlotItemFOS : public PlotItem, public shared::ConnectorBase {
    Q_OBJECT
public:
    // A double holds about 16 significant digits.
    static constexpr int maxDecimals = 15;

    explicit PlotItemFOS(QObject* parent = nullptr, uint32_t code = 0);
    ~PlotItemFOS() override;

    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    bool modifyLegend(const kelvor::IParse& parse) override;
    QStringList getLegendCommandSwitches() const override;
    QList<QWidget*> addLegendControls(QWidget* parent) override;
    QString getPluginName() const override;
    IString getName() const override;
    int dimension() const override;
    bool usesTransparency() const override { return false; }
    void generate(RenderTarget* target) override;
    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override;
    QStringList getTreeNames2() const override;

    double getVal() const { return val_; }
    double getTol() const { return tol_; }
    void setVal(double value) { val_ = value; }
    void setTol(double tolerance) { tol_ = tolerance; }
    AttText& getText() { return text_; }
    AttText& getNotAvail() { return notAvail_; }
    // The legend line for the current value, or the not-available text; empty when that
    // text's switch is off.
    QString legendLine() const;
    // A value is available: the tolerance is finite and not 0.
    bool available() const;

public Q_SLOTS:
    void onFOSTolChange(double tolerance);
    void onFOSChange(double value);

private:
    double val_ = 0.0;
    double tol_ = 0.0;
    AttText text_;
    AttText notAvail_;
};

} // namespace kelvorxd
