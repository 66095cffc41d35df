// PlotItemScaleBox ("scalebox"): a box around the model's extent (or around two corners the
// user gives) whose far faces carry a minor and a major grid, whose outline edges carry scale
// labels with ticks at the major grid lines, and which can show axis arrows. Its legend states
// the spacings, the label exponent and the range. It reads no engine data.
//
// Range: the corners, taken in either order, widened on every side by margin x mean side / 2.
// While automatic the corners follow the render target's model extent at every render (an
// empty extent gives the unit box) and the item's own model extent is empty, so it never
// widens what it follows. Automatic spacing: with d the mean side, p = 10^floor(log10 d - 1)
// and n = round(d / p) (10 to 100), minor p, 2p or 5p and major 5p, 10p or 20p; a mean side
// that is 0 or not finite leaves the spacings as they are.
//
// Corner i lies at the centre plus or minus each half side, plus where bit 0 (x), 1 (y) or 2
// (z) of i is set. Faces, in order: y minimum, y maximum, x maximum, x minimum, z minimum, z
// maximum; coloured by pairs with the colour-list entries "X", "Y" and "Z" (category
// "ScaleBox"). Grids are drawn on the faces turned away from the viewer, on all of them with
// "front". Labels sit on the outline edges (an edge between a face toward the viewer and one
// turned away; the first of each axis in the edge table), one at every major grid line.
//
// Edge layout: at most 100 lines each side of the middle multiple of the step. An edge that
// would hold more steps than its limit (200 for a grid, 25 for labels) takes the next larger
// step of the 1-2-5 series (..., 0.1, 0.2, 0.5, 1, 2, 5, ...) with which the count stays within
// the limit.
//
// Words, each taken only while its switch allows (else it is left to the base's words):
// "box" (3D), the polygon words while the box shows; "minor-grid", and while it is on
// "minor-auto", "minor-scale d", "minor-line ..."; "major-grid" with "major-auto",
// "major-scale d", "major-line ..."; "front", "arrows", "arrow-label" while arrows show (3D);
// "labels", and while on the label item's words and "label-lines ..."; "exponent ...";
// the axes' colours while the arrows and their labels show; "auto-range", and while it is off
// "range-margin d", "range-min v", "range-max v" (v as numbers "1 2 3" or a vector "(1,2,3)").
// Legend words: "scale ..." and "range ..." (the captions' text words).
//
// Values that are not finite (spacings, margin, corner components) are refused by the setters
// and the archive (the item keeps its value) and are the parser's error by command; spacings
// are at least 1e-20 and the margin at least 0. Numbers in the command switches are written in
// the shortest form that reads back exactly.
//
// Two dimensions: no box polygons, no "box", "front", "arrows" or "arrow-label"; the margin
// starts at 0.2 (single precision); four corners, one face grid, labels on the edges 0-1 (x)
// and 0-2 (y).
#pragma once

#include "drawitem/src/di2axes.h"
#include "drawitem/src/di2labels.h"
#include "drawitem/src/di2polygons.h"
#include "drawitem/src/plotitem.h"

#include "viewframe/src/attributes.h"

#include <array>

namespace kelvorxd {

class PlotItemScaleBox : public PlotItem {
    Q_OBJECT
public:
#if KELVOR_DIM == 3
    static constexpr int cornerCount_ = 8;
#else
    static constexpr int cornerCount_ = 4;
#endif
    // The per-edge limits of the layout and the cap on each side of the middle multiple.
    static constexpr int gridLimit_ = 200;
    static constexpr int labelLimit_ = 25;
    static constexpr int sideCap_ = 100;
    static constexpr double minScale_ = 1e-20;

    explicit PlotItemScaleBox(QObject* parent = nullptr);
    ~PlotItemScaleBox() override;

    void initialize() override;
    void reset() override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void renderDevice(QPainter& painter, RenderTarget* target, int pass) override;
    DExtent getExtent() const override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    DExtent getModelExtent() const override;
    bool modify(const kelvor::IParse& parse) override;
    bool modifyLegend(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QStringList getLegendCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    QList<QWidget*> addLegendControls(QWidget* parent) override;
    QString getPluginName() const override { return QStringLiteral("Scalebox"); }
    IString getName() const override { return IString("Scalebox"); }
    bool usesCutPlane() const override { return false; }
    void generate(RenderTarget* target) override;
    bool getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out) override;
    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override { return QStringLiteral("scalebox"); }
    QStringList getTreeNames2() const override;

    bool getUsesBox() const { return usesBox_; }
    bool getShowBoxBool() const { return showBoxBool_; }
    bool getShowGridMinorBool() const { return showGridMinorBool_; }
    bool getShowGridMajorBool() const { return showGridMajorBool_; }
    bool getShowFrontBool() const { return showFrontBool_; }
    bool getShowAxesBool() const { return showAxesBool_; }
    bool getShowAxesLabelsBool() const { return showAxesLabelsBool_; }
    double getGridMinorScale() const { return gridMinorScale_; }
    double getGridMajorScale() const { return gridMajorScale_; }
    bool getShowLabelsBool() const { return showLabelsBool_; }
    double getMargin() const { return relmargin_; }
    bool getAutoRangeBool() const { return autoRangeBool_; }
    bool getAutoGridMinorBool() const { return autoGridMinorBool_; }
    bool getAutoGridMajorBool() const { return autoGridMajorBool_; }
    DVect getModelMin() const { return modelMin_; }
    DVect getModelMax() const { return modelMax_; }

    // The derived range and the corners last set (for the legend, tests and tools).
    DVect getRangeMin() const { return rangeMin_; }
    DVect getRangeMax() const { return rangeMax_; }
    DVect getRangeCenter() const { return rangeCenter_; }
    DVect getRangeRadius() const { return rangeRadius_; }
    double getRangeDiameter() const { return rangeDiameter_; }
    const std::array<DVect, cornerCount_>& getCorners() const { return cube_; }

    DI2Polygons& getPolygons() { return dipoly_; }
    DI2Labels& getLabels() { return diLabels_; }
    DI2Axes& getAxes() { return axes_; }
    AttLine& getLineMinor() { return attLineMinor_; }
    AttLine& getLineMajor() { return attLineMajor_; }
    AttLine& getLineLabel() { return attLineLabel_; }
    AttExponent& getExponent() { return scaleExponent_; }
    AttText& getRangeCaption() { return rangeCaption_; }
    AttText& getScaleCaption() { return gridScaleCaption_; }

    // The step an edge of the length takes for step within limit: step itself while
    // floor(length / step) is within the limit, else the next larger 1-2-5 step that is.
    static double coarsenStep(double length, double step, int limit);

public Q_SLOTS:
    void setShowBoxBool(bool on);
    void setShowGridMinorBool(bool on);
    void setShowGridMajorBool(bool on);
    void setAutoGridMinorBool(bool on);
    void setAutoGridMajorBool(bool on);
    void setGridMinorScale(const double& scale);
    void setGridMajorScale(const double& scale);
    void setShowFrontBool(bool on);
    void setShowLabelsBool(bool on);
    void setShowAxesBool(bool on);
    void setShowAxesLabelsBool(bool on);
    void setRangeMargin(const double& margin);
    void setAutoRangeBool(bool on);
    void setModelMin(const DVect& corner);
    void setModelMax(const DVect& corner);
    void updateExponent();

Q_SIGNALS:
    void showBoxBoolChanged(bool on);
    void showGridMinorBoolChanged(bool on);
    void showGridMajorBoolChanged(bool on);
    void showFrontBoolChanged(bool on);
    void showAxesBoolChanged(bool on);
    void showAxesLabelsBoolChanged(bool on);
    void gridMinorScaleChanged(const double& scale);
    void autoGridMinorBoolChanged(bool on);
    void showLabelsBoolChanged(bool on);
    void gridMajorScaleChanged(const double& scale);
    void autoGridMajorBoolChanged(bool on);
    void rangeMarginChanged(const double& margin);
    void autoRangeBoolChanged(bool on);
    void modelMinChanged(const DVect& corner);
    void modelMaxChanged(const DVect& corner);

private:
    // Derives the range from the corners and the margin; nothing while they are unchanged.
    void updateRange();
    void autoRange(RenderTarget* target);
    void autoSpacing();
    void updateCorners();
    // One face's grids (corners in order) and one edge's ticks and labels.
    void drawScaleRectangle(RenderTarget* target, int alpha, const DVect& p0, const DVect& p1, const DVect& p2,
                            const DVect& p3);
    void drawScalePass(RenderTarget* target, const DVect& a0, const DVect& a1, const DVect& b0, const DVect& b1,
                       double step);
    void drawScaleEdge(RenderTarget* target, int alpha, const DVect& p0, const DVect& p1, double length,
                       const DVect& centre, int axis);
    void drawLabels(RenderTarget* target, int alpha);
    bool setScale(double& member, double value, void (PlotItemScaleBox::*signal)(const double&));
    bool setCorner(DVect& member, const DVect& value, void (PlotItemScaleBox::*signal)(const DVect&));

    bool autoRangeBool_ = true;
    DVect modelMin_;
    DVect modelMax_ = DVect(1.0);
#if KELVOR_DIM == 3
    double relmargin_ = 0.5;
#else
    double relmargin_ = double(0.2f);
#endif
    AttText rangeCaption_;
    bool showAxesBool_ = false;
    bool showAxesLabelsBool_ = true;
    DI2Axes axes_;
    bool usesBox_ = KELVOR_DIM == 3;
    bool showBoxBool_ = KELVOR_DIM == 3;
    DI2Polygons dipoly_;
    AttLine attLineMajor_;
    AttLine attLineMinor_;
    AttLine attLineLabel_;
    bool showGridMinorBool_ = true;
    bool showGridMajorBool_ = true;
    bool autoGridMinorBool_ = true;
    bool autoGridMajorBool_ = true;
    double gridMinorScale_ = 0.1;
    double gridMajorScale_ = 0.2;
    AttText gridScaleCaption_;
    bool showFrontBool_ = false;
    bool showLabelsBool_ = true;
    DI2Labels diLabels_;
    AttExponent scaleExponent_;
    DVect copymodelmin_;
    DVect copymodelmax_;
    double copyrelmargin_ = 0.0;
    bool derived_ = false; // the copies above hold the inputs of a derivation
    DVect rangeMin_;
    DVect rangeMax_;
    DVect rangeCenter_;
    DVect rangeRadius_;
    double rangeDiameter_ = 0.0;
    std::array<DVect, cornerCount_> cube_{};
};

} // namespace kelvorxd
