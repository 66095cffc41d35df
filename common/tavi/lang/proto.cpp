// Listings of compiled tavi code.
#include "tavi/lang/proto.h"

#include "tavi/lang/builtins.h"

#include "tavi/src/symbol.h"
#include "tavi/src/library.h"

#include "base/src/build.h"

namespace tavi::code {

namespace {

// Prints the operand fields that the opcode's format names, in the order a, b, c. An sC format
// prints the signed field, so a jump back by three shows -3. An instruction without operands gives
// an empty string.
std::string operands(const Instr& i)
{
    switch (opFormat(i.op())) {
    case Format::None:
        return {};
    case Format::A:
        return build("{}", i.a());
    case Format::AB:
        return build("{} {}", i.a(), i.b());
    case Format::ABC:
        return build("{} {} {}", i.a(), i.b(), i.c());
    case Format::AsC:
        return build("{} {}", i.a(), i.sc());
    case Format::ABsC:
        return build("{} {} {}", i.a(), i.b(), i.sc());
    case Format::sC:
        return build("{}", i.sc());
    }
    return {};
}

// An index outside the table yields "?", so the rest of the listing still prints. Strings are put
// in quotes so that the text "1" can be told from the number 1.
std::string constantText(const Proto& p, int k)
{
    if (k < 0 || std::size_t(k) >= p.constants_.size())
        return "?";
    const Parameter& v = p.constants_[std::size_t(k)];
    if (v.is(ParameterType::String))
        return build("\"{}\"", v.asString());
    return v.toString();
}

std::string globalText(const Proto& p, int g)
{
    if (g < 0 || std::size_t(g) >= p.globalNames_.size())
        return "?";
    return p.globalNames_[std::size_t(g)].name_;
}

// Resolves what an instruction refers to, for the text after the semicolon. The field holding the
// table index depends on the opcode: LOADK and the jumps against a constant keep it in b,
// arithmetic with a constant keeps it in c. An opcode not listed here gets no note. The caller
// must pass a pc inside the code.
std::string note(const Proto& p, std::size_t pc)
{
    const Instr i = p.code_[pc];
    // Offsets count from the next instruction (pc + 1), and the last + 1 turns the result into the
    // listing's numbering from 1. With pc 4, listed as 5, and an offset of -3 this gives 4 + 1 - 3
    // + 1 = 3. A negative offset wraps when made unsigned, and the addition wraps it back. Only
    // the jump cases use the value.
    const std::size_t target = pc + 1 + std::size_t(std::int64_t(i.sc())) + 1;
    switch (i.op()) {
    case OpCode::LOADK:
        return constantText(p, i.b());
    case OpCode::ADDK:
    case OpCode::SUBK:
    case OpCode::MULK:
    case OpCode::DIVK:
        return constantText(p, i.c());
    case OpCode::JNEQK:
    case OpCode::JNNEK:
    case OpCode::JNLTK:
    case OpCode::JNLEK:
    case OpCode::JNGTK:
    case OpCode::JNGEK:
        return build("{}, to {}", constantText(p, i.b()), target);
    case OpCode::JMP:
    case OpCode::JT:
    case OpCode::JF:
    case OpCode::JNEQ:
    case OpCode::JNNE:
    case OpCode::JNLT:
    case OpCode::JNLE:
    case OpCode::FORPREP:
    case OpCode::FORLOOP:
    case OpCode::EACHPREP:
    case OpCode::EACHLOOP:
        return build("to {}", target);
    case OpCode::GETGLOBAL:
    case OpCode::SETGLOBAL:
        return globalText(p, i.b());
    case OpCode::CALL:
        // A negative index becomes a huge unsigned number, so this one comparison rejects both
        // ends of the range.
        return std::size_t(i.b()) < p.calls_.size()
                   ? std::string(p.calls_[std::size_t(i.b())].name_)
                   : "?";
    case OpCode::CALLI:
    case OpCode::SETI:
        return std::size_t(i.b()) < p.intrinsics_.size() && p.intrinsics_[std::size_t(i.b())]
                   ? std::string(p.intrinsics_[std::size_t(i.b())]->name_)
                   : "?";
    case OpCode::BUILTIN:
        return builtin::get(i.b()).name_;
    case OpCode::GETMEMBER:
        return std::size_t(i.c()) < p.members_.size() ? p.members_[std::size_t(i.c())].name_ : "?";
    case OpCode::GETPATH:
    case OpCode::SETPATH: {
        if (std::size_t(i.b()) >= p.paths_.size())
            return "?";
        const Path& path = p.paths_[std::size_t(i.b())];
        // Builds the path from its base outwards. Index values exist only at run time, so a level
        // shows the registers that hold them: a global m with two indexes from register 5 and then
        // a member x reads "m[2 values from R(5)]->x".
        std::string t = path.global_ ? globalText(p, path.base_) : build("R({})", path.base_);
        for (const PathLevel& l : path.levels_) {
            if (l.isMember_)
                t += "->" + p.members_[std::size_t(l.member_)].name_;
            else
                t += build("[{} values from R({})]", l.count_, l.first_);
        }
        return t;
    }
    case OpCode::COMMAND:
        return std::size_t(i.b()) < p.commands_.size()
                   ? build("{} lines", p.commands_[std::size_t(i.b())].size())
                   : "?";
    default:
        return {};
    }
}

} // namespace

IStringList listInstructions(const Proto& p, std::int64_t first, std::int64_t last)
{
    IStringList out;
    const std::int64_t n = std::int64_t(p.code_.size());
    // Clipping both ends lets a caller ask for any range. Empty code makes last 0 while first is
    // at least 1, so the loop does not run and the list is empty.
    if (first < 1)
        first = 1;
    if (last > n)
        last = n;
    for (std::int64_t k = first; k <= last; ++k) {
        const std::size_t pc = std::size_t(k - 1);
        const Instr i = p.code_[pc];
        std::string line =
            build("{:>4} [{:>4}] {:<10}{}", k, p.lineOf(pc), opName(i.op()), operands(i));
        const std::string n2 = note(p, pc);
        if (!n2.empty())
            line += "  ; " + n2;
        out.push_back(IString(line));
    }
    return out;
}

std::string listing(const Proto& p)
{
    std::string text;
    // Inline code has no function name, which is what selects the short header. In the long one
    // the arguments are subtracted from numLocals_, which includes them: 1 argument and numLocals_
    // 3 print as 1 arguments, 2 locals.
    if (p.info_.function_.empty())
        text = build("inline code of source {}\n", p.info_.source_);
    else
        text =
            build("{} {} ({} arguments, {} locals, {} registers) of source {}, lines {} to {}\n",
                  p.isOperator_ ? "operator" : "function", p.info_.function_, p.numArgs_,
                  p.numLocals_ - p.numArgs_, p.maxRegs_, p.info_.source_, p.firstLine_, p.endLine_);
    if (!p.locals_.empty()) {
        text += "  registers:";
        for (const LocalInfo& l : p.locals_)
            text += build(" {}={}", l.reg_, l.name_);
        text += "\n";
    }
    for (const IString& l : listInstructions(p, 1, std::int64_t(p.code_.size())))
        text += l + "\n";
    return text;
}

} // namespace tavi::code
