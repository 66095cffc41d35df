// The scripting runtime in the labelled archive: how values, the data they share and the
// runtime's symbols are written and read back (the layout is in docs/kernel-blocks.md, "Tavi2").
// Arrays and memory blocks are shared by reference, so each is written once, in a table,
// and values refer to it by its identity; pointers to model objects are written as the
// objects' remap handles and resolved in the remap pass.
#pragma once

#include "tavi/src/parameter.h"

#include "shared/src/archivelabel.h"

#include <cstdint>

namespace kelvor {
class Archive2;
} // namespace kelvor

namespace tavi::taviarchive {

// One value as an object block under label (the empty label inside arrays).
void saveValue(kelvor::Archive2& a, const kelvor::Label& label, const Parameter& value);
// Writes a value of a plain type (bool, integer, double, string, vectors, tensor) under
// valueLabel; false, writing nothing, for any other type.
bool savePlainValue(kelvor::Archive2& a, const kelvor::Label& valueLabel, const Parameter& value);
// Reads the value block that follows into out.
void restoreValue(kelvor::Archive2& a, Parameter& out);
// Reads the archive value of a plain type (bool, integer, double, string, vectors, tensor) into
// out; out stays as it was for any other type.
void restorePlainValue(kelvor::Archive2& a, ParameterType type, Parameter& out);

// Raises Exception when value (or anything it holds) is of a kind that cannot be saved;
// `owner` names where it sits in the message.
void checkSaveable(const Parameter& value, const IString& owner);

} // namespace tavi::taviarchive
