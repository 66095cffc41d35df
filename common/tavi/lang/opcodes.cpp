// The tables generated from the instruction list.
#include "tavi/lang/opcodes.h"

namespace tavi::code {

namespace {

struct OpInfo {
    const char* name_;
    Format format_;
    const char* meaning_;
};

#define TAVI_OPCODE_INFO(name, format, text) {#name, Format::format, text},
// TAVI_OPCODES gives both this table and the enumerators their order, so an instruction's value is
// its index here: TAKE is second in the list and sits at index 1.
constexpr OpInfo infos[] = {TAVI_OPCODES(TAVI_OPCODE_INFO)};
#undef TAVI_OPCODE_INFO

static_assert(sizeof(infos) / sizeof(infos[0]) == numOpCodes);

} // namespace

const char* opName(OpCode op)
{
    // NumOpCodes is one past the last entry and must not be passed.
    return infos[static_cast<int>(op)].name_;
}

Format opFormat(OpCode op)
{
    return infos[static_cast<int>(op)].format_;
}

const char* opMeaning(OpCode op)
{
    return infos[static_cast<int>(op)].meaning_;
}

} // namespace tavi::code
