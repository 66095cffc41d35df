// Label: a text label of the model (name, position, end point of its arrow, text, arrow flag).
// The setters write and then tag the label notice ("labellist"), also for equal values;
// setName is silent. setEndImplicitly moves the end only while no end was set explicitly.
//
// Record: the ID block, then "Position", "EndDefined", "End", "Text", "Arrow", "Name"; a
// record without a name (or with an empty one) names the label after its ID.
//
// LabelList: the engine's labels (global_ while it lives), in creation order; "Contents" then
// "ResultsActive"; every addition, removal, restore and clear of a non-empty list tags the
// label notice.
#pragma once

#include "kernel/interface/ilabel.h"
#include "module/src/noticecode.h"
#include "module/src/thingdata.h"
#include "utility/src/container.h"
#include "utility/src/link.h"

#include <QtCore/QString>

#include <cstdint>

namespace kelvor {
class TextStream;
}

namespace kelvorxd {

class Label : public ThingData, public kelvor::Link<Label>, public ILabel {
public:
    static constexpr TType type_ = 0x4C815BDC;

    explicit Label(const QString& name = QString()) : name_(name) {}

    kelvor::IThing* getIThing() override { return this; }
    const kelvor::IThing* getIThing() const override { return this; }
    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Label"; }
    // The label for its own code and the thing bases', the ILabel part for ILabel's; null for
    // every other code, ThingData's included.
    const void* convertToType(const TType& type) const override;
    IString getName() const override { return IString(name_); }
    DVect getLocation() const override { return pos_; }

    DVect getPos() const override { return pos_; }
    DVect getEnd() const override { return end_; }
    QString getText() const override { return text_; }
    bool isArrow() const override { return arrow_; }
    bool isEndDefined() const override { return endDefined_; }
    void setName(const QString& name) { name_ = name; }
    void setPos(const DVect& p) override;
    void setEnd(const DVect& e) override;
    void setEndImplicitly(const DVect& e) override;
    void setArrow(bool arrow) override;
    void setText(const QString& text) override;
    Label* getNext() noexcept { return getLinkNext(); }
    const Label* getNext() const noexcept { return getLinkNext(); }
    ILabel* getNextLabel() override { return getLinkNext(); }
    const ILabel* getNextLabel() const override { return getLinkNext(); }

    // The code of the label notice, reserved on first use.
    static std::uint32_t notice();
    static void tagNotice();

    // The listing of this label, its vectors in fields of 25 + 3p characters (17 + 2p in 2D)
    // with p the output precision.
    void print(kelvor::TextStream& out) const;

    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;
    void remap(kelvor::Archive2& a) override;

private:
    DVect pos_;
    DVect end_;
    bool arrow_ = false;
    QString text_;
    bool endDefined_ = false;
    QString name_;
};

class LabelList : public kelvor::Container<Label>, public ILabelList {
public:
    static inline LabelList* global_ = nullptr;

    LabelList() { global_ = this; }
    ~LabelList() override;

    TType getType() const override { return Label::type_; }
    const void* convertToType(const TType& type) const override;
    kelvor::IContainer* getIContainer() override { return this; }
    const kelvor::IContainer* getIContainer() const override { return this; }

    // Null while the model is not mapped.
    Label* lookupWithName(const QString& name) { return findWithName(IString(name)); }
    const Label* lookupWithName(const QString& name) const { return findWithName(IString(name)); }
    Label* getFirst() { return first(); }
    const Label* getFirst() const { return first(); }
    std::uint32_t getNotice() const override { return Label::notice(); }
    TType getLabelGeneralType() const override { return Label::type_; }
    Label* findOrCreateWithName(const QString& name);
    Label* create(const DVect& position, const QString& name);

    const ILabel* lookupWithNameI(const QString& name) const override
    {
        return lookupWithName(name);
    }
    const ILabel* getFirstI() const override { return getFirst(); }
    ILabel* findOrCreateWithNameI(const QString& name) override
    {
        return findOrCreateWithName(name);
    }
    ILabel* createI(const DVect& position, const QString& name) override
    {
        return create(position, name);
    }

    bool resultsActive() const { return resultsActive_; }
    void resultsActive(bool on) { resultsActive_ = on; }
    bool resultsActive_ = false;

    // Also switches the results off.
    void clear() override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;
    void added(Label* label) override;
    void removed(Label* label) override;

private:
    // Appends a new label with the next free ID, named after it when name is empty.
    Label* append(const QString& name);
};

} // namespace kelvorxd
