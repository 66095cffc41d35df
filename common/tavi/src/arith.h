// The runtime's arithmetic on scripting values: the four operators that compound assignments
// ("+=", "-=", "*=", "/=") and expressions apply.
//
//   integer op integer   integer (overflow and division by zero raise Exception)
//   number op number     double otherwise
//   text + any, any + text   the two texts joined
//   vector +- vector, tensor +- tensor, matrix +- matrix   component by component
//   vector */ vector     component by component
//   vector, tensor, matrix */ number; number * vector, tensor, matrix
//   matrix * matrix      the matrix product
// Any other pair raises Exception "Cannot apply <op> to <type> and <type>.".
#pragma once

#include "tavi/src/arguments.h"
#include "tavi/src/parameter.h"

#include <cstdint>

namespace tavi::arith {

// The number rules of every script operation: integers and floats are numbers; a boolean is
// an integer (1 or 0) only while tavi::boolConvert is on. Code of its own never decides this
// again.
bool isInteger(const Parameter& p) noexcept;
bool isNumber(const Parameter& p) noexcept;
// The value of p, which must be an integer (or a number) by those rules.
std::int64_t integerOf(const Parameter& p) noexcept;
double numberOf(const Parameter& p) noexcept;

Parameter plus(const Parameter& a, const Parameter& b);
Parameter minus(const Parameter& a, const Parameter& b);
Parameter mult(const Parameter& a, const Parameter& b);
Parameter div(const Parameter& a, const Parameter& b);
// The operator of an assignment level; None gives b.
Parameter apply(SetArgumentStore::Operator op, const Parameter& a, const Parameter& b);

} // namespace tavi::arith
