// RangeList: a list of named ranges (the model's: RangeListNamed::global_), and the parser of
// range phrases.
//
// A range phrase is a row of words: element words, each claimed by a registered prototype, and
// the qualifiers "not", "extent", "by <type keyword>" and "by-all" (of the element before
// them), "union" (the range passes an object that passes any element), "usehidden" (hidden
// objects are tested too) and "selected" (only selected objects pass). A word is offered, in
// this order, to the qualifiers as a whole word, to the prototypes (in registry order) whose
// keywords hold it as a whole word, to every prototype as an abbreviation, and to the
// qualifiers as an abbreviation: so "position" is the box and not an abbreviation of
// "position-x".
//
// The list has its own one-byte spin lock, which scripts running on several threads hold
// while they look ranges up.
#pragma once

#include "plugshape/include/range.h"

#include "kernel/interface/irangelist.h"
#include "utility/src/container.h"

#include "base/src/spinlock.h"

#include <QtCore/QStringList>

namespace kelvorxd {

class RangeList : public kelvor::Container<Range>, public IRangeList {
public:
    static constexpr TType type_ = 1283546006;

    RangeList() = default;
    ~RangeList() override;

    // The range qualifiers, in the order of their table.
    static constexpr std::string_view qualifierTable =
        "not,extent,by,by-all,union,usehidden,selected";

    const void* convertToType(const TType& type) const override;

    // Reads range words at the mark (the parser's position when null) into range until the
    // words end or one is claimed by nothing. That word, with reportUnknown, is the parser's
    // bad-token error; without, the mark stays at it. Nothing of range changes unless the
    // whole phrase reads; then the new elements are appended and the qualifiers that were
    // given are set. True when any word was read.
    static bool parse(Range* range, const kelvor::IParse& parse, kelvor::IParse::IMark* mark,
                      bool reportUnknown);
    // When the next word is "range": takes it, parses the phrase after it and answers true;
    // otherwise false, nothing read.
    static bool findAndParse(Range* range, const kelvor::IParse& parse,
                             kelvor::IParse::IMark* mark, bool reportUnknown);

    Range* findRangeWithName(const QString& name) override;
    const Range* findRangeWithName(const QString& name) const override;
    QStringList getAllNames(bool withEmpty = true) const override;
    void add(const IRange& range) override;

    SpinLock& lock() const { return lock_; }

    // IRangeList.
    kelvor::IContainer* getIContainer() override { return this; }
    const kelvor::IContainer* getIContainer() const override { return this; }
    const IRange* getFirstRange() const override;
    const IRange* lookupWithName(const QString& name) const override
    {
        return findRangeWithName(name);
    }
    std::uint32_t getNotice() const override;
    TType getGeneralType() const override { return Range::type_; }

private:
    mutable SpinLock lock_;
    mutable std::uint32_t notice_ = 0;
};

// The model's named ranges.
class RangeListNamed : public RangeList {
public:
    // Becomes global_ while it lives.
    RangeListNamed();
    ~RangeListNamed() override;

    static RangeListNamed* global_;
};

} // namespace kelvorxd
