// DI2Labels: texts at model points, drawn in the painter pass at their window positions, each
// set off from its anchor point: the text lies on the side of its position away from the
// anchor (left-aligned when the position is right of the anchor, above it when the position
// is above, and so on; at the anchor itself, starting there and centred on it vertically).
// Each label takes one pick: a small dot at its anchor point, drawn with one instanced render.
// Colours: the text attribute's for all (setUniformColor), else the colour map's entry of the
// label's colour index.
//
// Words: "text ..." the text attribute's, "color-list ..." the colour map's.
#pragma once

#include "drawitem/src/displayitem2.h"

#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributes.h"

#include <QtCore/QRectF>

class QFontMetricsF;

namespace kelvorxd {

class DI2Labels : public DisplayItem2 {
    Q_OBJECT
public:
    explicit DI2Labels(QObject* parent = nullptr);
    ~DI2Labels() override;

    void addLabel(const DVect& position, const DVect& anchor, const QString& text, int colourIndex);
    size_t size() const { return texts_.size(); }
    // The position given when the label was added ((0,0,0) outside the labels).
    DVect getPosition(size_t i) const;
    DVect getAnchor(size_t i) const;
    QString getText(size_t i) const { return i < size() ? texts_[int(i)] : QString(); }
    int getColorIndex(size_t i) const { return i < colours_.size() ? colours_[i] : -1; }
    // Where the painter pass puts the text of label i: the rectangle in window pixels (empty
    // when the label is outside the depth range or the text is off).
    QRectF textRect(RenderTarget* target, size_t i, const QFontMetricsF& metrics) const;

    void setUniformColor(bool on);
    bool getUniformColor() const { return uniform_; }
    AttText& getAttText() { return text_; }
    AttColorMap& getColorMap() { return colourMap_; }

    void clear() override;
    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    void renderDevice(QPainter& painter, RenderTarget* target) override;
    DExtent getExtent() const override;
    uint32_t getPickCount() const override { return uint32_t(texts_.size()); }
    PickObject getPickObject(uint32_t localPick) const override;
    bool modify(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;

private:
    QColor colorOf(size_t i) const;
    bool shown() const { return !text_.getUsesBool() || text_.getBool(); }

    std::vector<float> positions_;
    std::vector<float> anchors_;
    QStringList texts_;
    std::vector<int> colours_;
    bool uniform_ = false;
    AttText text_;
    AttColorMap colourMap_;
    std::vector<uint8_t> rgba_;
};

} // namespace kelvorxd
