// DI2Chart: the chart display item, drawn in window coordinates: an x and a y axis (AttAxis),
// a frame with ticks and tick labels (each axis' exponent scales its labels), an optional grid,
// and series of points (AttSeries each, with an id and a caption) drawn as lines with optional
// marks. On a target that draws 2D the frame, texts and series are painted in the painter pass
// (renderDevice); on other targets render draws them as lines. Every point of a shown series
// takes one pick, so render answers firstPick plus the number of points of the shown series.
//
// Words (modify, one after the other while they stand): "x-axis ..." and "y-axis ..." with the
// axis' words, "grid on|off". A series reads its own words through modifySeries.
#pragma once

#include "drawitem/src/displayitem2.h"

#include <QtCore/QRectF>
#include <QtCore/QVector>

#include <memory>
#include <vector>

class QPainter;

namespace kelvorxd {

class AttAxis;
class AttSeries;

class DI2Chart : public DisplayItem2 {
    Q_OBJECT
public:
    // How an axis maps values: bounds, logarithmic or not, the tick values and the exponent of
    // the tick labels (labels show value * 10^-exponent).
    struct Scale {
        double min_ = 0.0;
        double max_ = 1.0;
        bool log_ = false;
        std::vector<double> ticks_;
        int exponent_ = 0;
        // The value's place along the axis, 0 at min_ and 1 at max_; NaN for a value that a
        // log axis cannot show (0 or less) or that is not finite.
        double unit(double value) const;
    };

    explicit DI2Chart(QObject* parent = nullptr);
    ~DI2Chart() override;

    // When set, a series whose caption is empty is named by its id in the legend and the
    // exported data. Owners that give every series a caption of their own clear it.
    bool idForEmptyCaption_ = true;

    // Drops the points of every series; the series and their settings stay.
    void clear() override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void renderDevice(QPainter& painter, RenderTarget* target) override;
    uint32_t getPickCount() const override;
    // id_ the point's index in its series, info_ a list of the series index, x and y.
    PickObject getPickObject(uint32_t localPick) const override;
    bool modify(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    // Panels "X Axis", "Y Axis" and "Grid".
    QList<QWidget*> addControls(QWidget* parent) override;
    // One line per shown series: a piece of its line with its mark, then its caption.
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    // Axes, grid and the series' settings (ids, flags, attributes); points are not kept.
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

    // A new series at the end, with a colour of the palette; answers its index.
    int addSeries(const QString& caption, const QString& id);
    // Nothing for an index that is no series.
    void removeSeries(int index);
    int getSeriesCount() const { return int(series_.size()); }
    // Null for an index that is no series.
    AttSeries* getSeries(int index) const;
    QString getSeriesId(int index) const;
    // The caption shown for the series: its name, or its id when that is empty and
    // idForEmptyCaption_ is set.
    QString getSeriesCaption(int index) const;
    // A byte the owner keeps per series (0 for a new one and for an index that is no series).
    uint8_t getSeriesFlag(int index) const;
    void setSeriesFlag(int index, uint8_t flag);
    // Reads the series' words at the parser's position; an index that is no series (-1 among
    // them) reads and checks the same words into a copy that is dropped, so no series
    // changes but a bad value still raises the parser's error. True when a word was read.
    bool modifySeries(int index, const kelvor::IParse& parse);
    // The words that recreate the series' settings through modifySeries (empty for an index
    // that is no series).
    QStringList getSeriesCommand(int index) const;
    // One panel per series, titled by its caption.
    QList<QWidget*> addSeriesControls(QWidget* parent);

    // Appends a point; with gap the line breaks before it. Nothing for an index that is no
    // series.
    void addPoint(int series, const DVect2& point, bool gap);
    // Replaces the points; breaks holds the indices of the points before which the line breaks
    // (indices outside 1 to the count less one, repeats and their order do not matter).
    void setPoints(int series, const QVector<DVect2>& points, const QVector<int>& breaks);
    // Empty for an index that is no series.
    const std::vector<DVect2>& getPoints(int series) const;
    // The sorted indices of the points that begin a new line piece.
    const std::vector<uint32_t>& getBreaks(int series) const;
    // The smallest and largest finite x (y) of the points of every series; with none the
    // minimum is above the maximum.
    DVect2 getXRange() const;
    DVect2 getYRange() const;

    AttAxis* getXAxis() const { return xAxis_; }
    AttAxis* getYAxis() const { return yAxis_; }
    bool getGrid() const { return grid_; }
    // The scales the chart draws with, from the axes and the shown series.
    Scale getXScale() const;
    Scale getYScale() const;
    // The scale of an axis over the values' range (minimum above maximum: none); the range
    // of a log axis is that of the positive values.
    static Scale makeScale(const AttAxis& axis, const DVect2& range);
    // The rectangle inside the frame for a window of that size (pixels, y down).
    static QRectF plotArea(const QSize& window);

public Q_SLOTS:
    void setGrid(bool on);

Q_SIGNALS:
    void gridChanged(bool on);

private:
    struct Series {
        AttSeries* attribute_ = nullptr;
        QString id_;
        uint8_t flag_ = 0;
        std::vector<DVect2> points_;
        std::vector<uint32_t> breaks_;
    };
    const Series* seriesAt(int index) const;
    Series* seriesAt(int index);
    AttSeries* newSeriesAttribute();
    // The range of the shown series' finite values of component c (a log axis: positive only).
    DVect2 shownRange(unsigned c, bool positiveOnly) const;
    // The window positions (pixels, y down) of a series' points, NaN where one cannot be shown.
    void windowPositions(const Series& s, const Scale& xs, const Scale& ys, const QRectF& area,
                         std::vector<QPointF>& out) const;
    void renderAsLines(RenderTarget* target, int alpha, const Scale& xs, const Scale& ys, const QRectF& area);

    AttAxis* xAxis_;
    AttAxis* yAxis_;
    bool grid_ = false;
    std::vector<Series> series_;
    // The series of a record being restored (their attributes without parent), taken as a
    // whole at its end.
    std::vector<Series> restored_;
    std::vector<float> positions_;
    std::vector<float> lines_;
    std::vector<uint64_t> ends_;
    std::vector<QPointF> window_;
};

} // namespace kelvorxd
