// The range previews of the user-defined data ("plotitemfilter", "User Defined Data Range"):
// one point per object of a user-defined list at its engine position, 4 pixels when the range
// being edited contains the object and 1 pixel otherwise, unlit, in the range colouring
// darkened (QColor::darker(200)). The prototypes are registered under the list's object type
// (TypeEntryUDType<List>::type()); every pick carries that type.
//
// Generation reads the objects into records, in list order. A drawing pass with a scan or a
// colour update pending walks the list beside the records; when they are out of step (an ID
// differs, or there are more or fewer objects than records) it asks for regeneration and
// draws nothing, so stale records are never drawn or picked. Every record uses one pick, so
// local pick n is record n; points outside the range are drawn with pick 0 and never hit.
#pragma once

#include "drawitem/src/plotitemrange.h"

#include "kernel/interface/iudtype.h"

#include "guilib/src/typeentryud.h"

#include <QtGui/QColor>

#include <vector>

namespace kelvorxd {

template <typename List>
class PlotItemRangeUDType : public PlotItemRange {
public:
    using Value = typename UDItemOf<List>::value_type;

    struct DataInfo {
        DataInfo(const quint64& id, const DVect& pos, bool inFilter, const Value& value)
            : id_(id), pos_(pos), inFilter_(inFilter), value_(value)
        {
        }
        quint64 id_;
        DVect pos_;
        QColor color_;
        bool inFilter_;
        Value value_;
    };

    PlotItemRangeUDType(const TType& type, QObject* parent);

    uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick) override;
    QString getPluginName() const override;
    IString getName() const override;
    void generate(RenderTarget* target) override;
    PickObject getPickObject(uint32_t localPick) const override;
    PlotItem* clone(QObject* parent, uint32_t code) const override;
    bool usesTransparency() const override { return true; }
    // The previews take no data and have no object limit.
    void setData(const QVariant&) override {}
    bool withinPlotLimit(ClaimProgram&) override { return true; }
    void setMaxObjects(int) override {}
    // Draws a record's value after its point; nothing here.
    virtual void renderValue(RenderTarget* target, const DataInfo& record);

    const std::vector<DataInfo>& records() const { return dataList_; }
    TType objectType() const { return type_; }

private:
    bool inFilter(const kelvor::IThing* thing) const;
    // Recolours the records; false (regeneration asked for) when they are out of step.
    bool recolor();

    std::vector<DataInfo> dataList_;
    TType type_;
};

class PlotItemRangeUDScalar final : public PlotItemRangeUDType<IUDScalarList> {
public:
    explicit PlotItemRangeUDScalar(QObject* parent = nullptr);
    PlotItem* clone(QObject* parent, uint32_t code) const override;
};

class PlotItemRangeUDVector final : public PlotItemRangeUDType<IUDVectorList> {
public:
    explicit PlotItemRangeUDVector(QObject* parent = nullptr);
    PlotItem* clone(QObject* parent, uint32_t code) const override;
};

class PlotItemRangeUDTensor final : public PlotItemRangeUDType<IUDTensorList> {
public:
    explicit PlotItemRangeUDTensor(QObject* parent = nullptr);
    PlotItem* clone(QObject* parent, uint32_t code) const override;
};

extern template class PlotItemRangeUDType<IUDScalarList>;
extern template class PlotItemRangeUDType<IUDVectorList>;
extern template class PlotItemRangeUDType<IUDTensorList>;

} // namespace kelvorxd
