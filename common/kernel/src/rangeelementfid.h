// The fid range elements: "fid <a> [b]" passes a contact whose FID lies in the interval, a
// piece when one of its contacts does, a body when one of its pieces does; "fidlist <numbers>"
// the same with a list of FIDs. Anything else fails.
#pragma once

#include "kernel/interface/icontact.h"

#include "plugshape/include/rangeelementuintptr.h"
#include "plugshape/include/rangeelementuintptrlist.h"

namespace kelvorxd {

class RangeElementFID : public RangeElementUIntPtr {
public:
    static constexpr TType type_ = 1283546073;

    explicit RangeElementFID(kelvor::IProgram* program) : RangeElementUIntPtr(program) {}

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("FID"); }
    bool isGeometric() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementFID(getIProgram()); }
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    bool isIn(const IContact* contact) const;
    bool isIn(const IPiece* piece) const;
    bool isIn(const IBody* body) const;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeyword() const override { return QStringLiteral("fid"); }
};

class RangeElementFIDList : public RangeElementUIntPtrList {
public:
    static constexpr TType type_ = 1283546074;

    explicit RangeElementFIDList(kelvor::IProgram* program) : RangeElementUIntPtrList(program) {}

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("FIDList"); }
    bool isGeometric() const override { return false; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementFIDList(getIProgram()); }
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    bool isIn(const IContact* contact) const;
    bool isIn(const IPiece* piece) const;
    bool isIn(const IBody* body) const;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeyword() const override { return QStringLiteral("fidlist"); }
};

} // namespace kelvorxd
