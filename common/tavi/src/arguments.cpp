// The runtime half of intrinsic arguments: how each level of an assignment target (an index,
// a component accessor, an operator) is applied to a value.
#include "tavi/src/arguments.h"

#include "tavi/src/arith.h"
#include "tavi/src/components.h"

#include "base/src/baseexception.h"

#include <limits>

namespace tavi {

// Applies an assignment to part of a value by walking the levels of its target. The setParam
// template picks one of the three setParam methods here by the kind of the level's entry; that
// method finds or copies the part its level names and calls setParam again with level + 1. Past
// the last entry the recursion ends in a plain assignment, and parts that were copied are then
// written back on the way out. The levels share one value stack, where each finds its arguments
// through its own offset.
std::atomic<std::uint64_t> LocalRuntime::threadingActive_{0};

void GetArgument::missing(int i, int size)
{
    // i counts from 0 but the message counts from 1: asking for i = 2 when 2 were given reports
    // argument 3.
    throw Exception("Argument {} is missing ({} given).", i + 1, size);
}

const Parameter& SetArgumentList::levelArgument(int level, int i) const
{
    const SetArgumentStore::Entry& e = store_.list_.at(static_cast<std::size_t>(level));
    // The bound is this level's own count, since the neighbouring stack elements can belong to
    // another level.
    if (i < 0 || i >= e.args_)
        GetArgument::missing(i, e.args_);
    // With base_ 10 and offset_ 2, argument 1 of the level is stack element 13.
    return local_.stack_[base_ + static_cast<std::uint32_t>(e.offset_ + i)];
}

namespace {

constexpr std::int64_t intMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t intMax = std::numeric_limits<std::int64_t>::max();

[[noreturn]] void indexCount(const Parameter& target, int given)
{
    throw Exception("A {} cannot take {} indices.", target.typeName(), given);
}

} // namespace

// An Argument level past the first indexes the value: a list (List::getForSet: an index
// below 1 inserts a first element, one past the end appends; the language's own list writes
// are strict, listElementForWrite),
// a map (by key), an array (one index per dimension), a memory reference (from its offset), a
// structure (by position or member name), a vector or a tensor component (tensor: 1 to 6 in
// the order of tensorComponents, or row and column), or a matrix element (row and column).
void SetArgumentList::setParamArgument(Parameter& target, int level, const Parameter& v) const
{
    const SetArgumentStore::Entry& e = store_.list_.at(static_cast<std::size_t>(level));
    const int n = e.args_;
    auto arg = [&](int i) -> const Parameter& { return levelArgument(level, i); };
    using T = ParameterType;
    switch (target.type()) {
    case T::Reference: {
        Parameter* t = target.asReference().target_;
        if (!t)
            throw Exception("Reference to no value.");
        // The level is passed on unchanged because following a reference uses up no index; a
        // reference to a reference is followed the same way.
        setParamArgument(*t, level, v);
        return;
    }
    case T::List: {
        if (n != 1)
            indexCount(target, n);
        const std::int64_t i = arg(0).toInt(intMin, intMax);
        // Index 3 becomes position 2, while 0 and -5 both become -1. Testing before subtracting
        // also keeps intMin - 1 from overflowing.
        setParam(target.asList().getForSet(i < 1 ? -1 : i - 1), level + 1, v);
        return;
    }
    case T::Map: {
        if (n != 1)
            indexCount(target, n);
        setParam(target.asMap().getForSet(arg(0)), level + 1, v);
        return;
    }
    case T::Array: {
        const Array a = target.asArray();
        // Checked before the loop, so that dim is asked only for dimensions the array has.
        if (static_cast<std::uint64_t>(n) != a.rank())
            indexCount(target, n);
        ArrayIndex index;
        for (int k = 0; k < n; ++k)
            index.push_back(static_cast<std::uint64_t>(
                arg(k).toInt(1, static_cast<std::int64_t>(a.dim(static_cast<std::uint64_t>(k)))) -
                1));
        // Nothing is stored back into target, so the write relies on copies of an Array sharing
        // their elements.
        Array shared = a;
        setParam(shared.getForSet(index), level + 1, v);
        return;
    }
    case T::Memory: {
        if (n != 1)
            indexCount(target, n);
        // The upper limit is only that of the integer type; the size of the memory plays no part
        // in this check.
        const std::int64_t i = arg(0).toInt(1, intMax);
        setParam(target.asMemory().getForSet(static_cast<std::uint64_t>(i - 1)), level + 1, v);
        return;
    }
    case T::Struct: {
        if (n != 1)
            indexCount(target, n);
        Struct& s = target.asStruct();
        std::int64_t i = -1;
        // A string is taken as a member name even if it holds digits; other values are positions
        // counted from 1.
        if (arg(0).is(T::String)) {
            i = s.find(arg(0).asString());
            if (i < 0)
                throw Exception("The structure has no member {}.", arg(0).asString());
        } else {
            i = arg(0).toInt(1, static_cast<std::int64_t>(s.size())) - 1;
        }
        setParam(s.memberForSet(static_cast<std::uint64_t>(i)), level + 1, v);
        return;
    }
    case T::Vect2:
    case T::Vect3: {
        if (n != 1)
            indexCount(target, n);
        const bool three = target.is(T::Vect3);
        const std::int64_t i = arg(0).toInt(1, three ? 3 : 2) - 1;
        // The component is a copy, so the whole vector has to be stored again below. For (1, 2, 3)
        // with index 2 and a following "+=" of 5, c goes from 2 to 7 and target becomes (1, 7, 3).
        Parameter c(three ? target.asVect3()[unsigned(i)] : target.asVect2()[unsigned(i)]);
        setParam(c, level + 1, v);
        if (three) {
            DVect3 vec = target.asVect3();
            vec[unsigned(i)] = c.toDouble();
            target.setVect3(vec);
        } else {
            DVect2 vec = target.asVect2();
            vec[unsigned(i)] = c.toDouble();
            target.setVect2(vec);
        }
        return;
    }
    case T::Tensor: {
        unsigned r = 0, c = 0;
        if (n == 1) {
            const Component& k = tensorComponents[arg(0).toInt(1, 6) - 1];
            r = k.row_;
            c = k.col_;
        } else if (n == 2) {
            r = unsigned(arg(0).toInt(1, 3) - 1);
            c = unsigned(arg(1).toInt(1, 3) - 1);
        } else {
            // indexCount does not return, so r and c are set whenever the code below runs.
            indexCount(target, n);
        }
        SymTensor t = target.asTensor();
        Parameter comp(t(r, c));
        setParam(comp, level + 1, v);
        t(r, c) = comp.toDouble();
        // The deeper levels changed only comp and t, so target keeps its old tensor if one of them
        // throws.
        target.setTensor(t);
        return;
    }
    case T::Matrix: {
        if (n != 2)
            indexCount(target, n);
        // m refers to the matrix inside target, so m.set is enough and no store into target
        // follows.
        Matrix& m = target.asMatrix();
        const std::uint64_t r = std::uint64_t(arg(0).toInt(1, std::int64_t(m.rows())) - 1);
        const std::uint64_t c = std::uint64_t(arg(1).toInt(1, std::int64_t(m.cols())) - 1);
        Parameter comp(m.at(r, c));
        setParam(comp, level + 1, v);
        m.set(r, c, comp.toDouble());
        return;
    }
    default: throw Exception("A {} cannot be indexed.", target.typeName());
    }
}

void SetArgumentList::setParamAccessor(Parameter& target, int level, const Parameter& v) const
{
    const SetArgumentStore::Entry& e = store_.list_.at(static_cast<std::size_t>(level));
    if (!e.acc_)
        throw Exception("The assignment target has an accessor without its access.");
    // Without arguments no element address is formed, as the offset could lie at the end of the
    // stack. The pointer is used again after the deeper levels, so stack_ must not reallocate in
    // between.
    const Parameter* args =
        e.args_ > 0 ? &local_.stack_[base_ + static_cast<std::uint32_t>(e.offset_)] : nullptr;
    Parameter part = e.acc_->get(target, args, e.args_);
    setParam(part, level + 1, v);
    // The accessor gets the same arguments for reading and writing, so the changed part returns to
    // the place it came from.
    e.acc_->set(target, args, e.args_, part);
}

void SetArgumentList::setParamOperator(Parameter& target, int level, const Parameter& v) const
{
    const SetArgumentStore::Entry& e = store_.list_.at(static_cast<std::size_t>(level));
    // The current value is the left operand and must be read before target is overwritten: 10 with
    // Plus and 3 passes 13 to the next level.
    Parameter combined = arith::apply(e.operator_, target, v);
    setParam(target, level + 1, combined);
}

} // namespace tavi
