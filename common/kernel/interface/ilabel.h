// ILabel and ILabelList: the model's text labels as the program reads them to draw them. A
// label has a name, a position, an end point for its arrow (set explicitly, or following the
// position), a text and an arrow flag; the list finds labels by name, creates them and gives
// the notice code tagged when labels change.
#pragma once

#ifndef KELVOR_DIM
#error "ilabel.h is compiled per dimension"
#endif

#include "utility/interface/icontainer.h"
#include "utility/interface/ithing.h"

#include "base/src/vect.h"

#include <QtCore/QString>

#include <cstdint>

namespace kelvorxd {

class ILabel {
public:
    static constexpr TType type_ = 0x4C815BDD;

    virtual kelvor::IThing* getIThing() = 0;
    virtual const kelvor::IThing* getIThing() const = 0;
    virtual TType getType() const = 0;
    virtual DVect getPos() const = 0;
    virtual DVect getEnd() const = 0;
    virtual QString getText() const = 0;
    virtual bool isArrow() const = 0;
    virtual bool isEndDefined() const = 0;
    virtual void setPos(const DVect& position) = 0;
    // The end becomes explicit.
    virtual void setEnd(const DVect& end) = 0;
    // Moves the end only while it is not explicit.
    virtual void setEndImplicitly(const DVect& end) = 0;
    virtual void setArrow(bool arrow) = 0;
    virtual void setText(const QString& text) = 0;
    virtual ILabel* getNextLabel() = 0;
    virtual const ILabel* getNextLabel() const = 0;

protected:
    ~ILabel() = default;
};

class ILabelList {
public:
    static constexpr TType type_ = 1283546213;

    virtual const kelvor::IContainer* getIContainer() const = 0;
    virtual kelvor::IContainer* getIContainer() = 0;
    // The label of that name (case ignored), or null.
    virtual const ILabel* lookupWithNameI(const QString& name) const = 0;
    virtual const ILabel* getFirstI() const = 0;
    virtual std::uint32_t getNotice() const = 0;
    virtual TType getLabelGeneralType() const = 0;
    // The label of that name, made (named after its ID when the name is empty) when there is
    // none.
    virtual ILabel* findOrCreateWithNameI(const QString& name) = 0;
    // A new label at position, its end following it.
    virtual ILabel* createI(const DVect& position, const QString& name) = 0;

protected:
    ~ILabelList() = default;
};

} // namespace kelvorxd
