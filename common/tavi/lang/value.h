// What the tavi language does with values: conditions, arithmetic beyond plain numbers,
// comparisons, indexing, members, assignment through paths, sizes. The values themselves are
// the runtime's (tavi::Parameter), so that intrinsics, global symbols and the VM's registers
// share one representation and nothing is converted at the boundaries. The VM handles plain
// integers and floats inline and calls these for everything else; each raises Exception with
// the language's message on bad operands.
//
// A destination may be the same value as an operand: every function reads its operands
// before it writes the destination.
#pragma once

#include "tavi/lang/opcodes.h"
#include "tavi/lang/proto.h"

#include "tavi/src/parameter.h"

#include <charconv>
#include <cstddef>
#include <cstdint>

namespace tavi::value {

// The value of a condition: a boolean, or a number (non-zero is true).
bool truth(const Parameter& v);

// dst := a op b, for ADD, SUB, MUL, DIV, MOD, POW.
void arith(code::OpCode op, Parameter& dst, const Parameter& a, const Parameter& b);
// dst := -a.
void negate(Parameter& dst, const Parameter& a);
// Appends the text of b to the string s (the value of s + b, made in place); an integer's
// text is appended without a temporary string.
void appendText(Parameter& s, const Parameter& b);

// dst := the text of a followed by the text of b, both strings (dst may be either).
void concatText(Parameter& dst, const Parameter& a, const Parameter& b);

// Writes the text of an integer (as Parameter::toString gives it) into buf, without
// allocating; returns its length.
inline std::size_t integerText(std::int64_t v, char (&buf)[24]) noexcept
{
    return std::size_t(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
}

bool equal(const Parameter& a, const Parameter& b);
bool less(const Parameter& a, const Parameter& b);
bool lessEqual(const Parameter& a, const Parameter& b);

// dst := v[idx[0], ..., idx[n-1]].
void getIndex(Parameter& dst, const Parameter& v, const Parameter* idx, int n);
// dst := v->m.
void getMember(Parameter& dst, const Parameter& v, const code::Member& m);
// dst := the value at path p from base, the level values being in regs.
void readPath(Parameter& dst, const Parameter& base, const code::Path& p, const code::Proto& proto,
              const Parameter* regs);
// Assigns v to the target of path p from base (applying the path's operator).
void assignPath(Parameter& base, const code::Path& p, const code::Proto& proto,
                const Parameter* regs, const Parameter& v);
// target[idx] := v, for a list (1 to size replaces, size + 1 appends), a map (adds a missing
// key) and the other indexable values.
void setIndex(Parameter& target, const Parameter& idx, const Parameter& v);

// The number of elements of a list, map, structure, array or memory block; the bytes of a
// string.
std::int64_t size(const Parameter& v);

// The value's type name with its article: "an integer", "a list" ("An integer" when capital).
IString withArticle(const Parameter& v, bool capital);

// The value a reference stands for (the value itself when it is no reference).
const Parameter& deref(const Parameter& v);

// True for the types whose values hold shared data (clearing a register of such a type
// releases it).
[[gnu::always_inline]] inline bool holdsData(const Parameter& v) noexcept
{
    switch (v.type()) {
    case ParameterType::Bool:
    case ParameterType::Int:
    case ParameterType::Double:
    case ParameterType::Vect2:
    case ParameterType::Vect3:
    case ParameterType::Tensor:
    case ParameterType::Index:
    case ParameterType::Reference:
    case ParameterType::Accum:
        return false;
    default:
        return true;
    }
}

// Sets v to the integer 0 when it holds data.
[[gnu::always_inline]] inline void release(Parameter& v) noexcept
{
    if (holdsData(v))
        v.setInt(0);
}

} // namespace tavi::value
