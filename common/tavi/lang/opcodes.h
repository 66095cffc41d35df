// The instructions of the tavi virtual machine: one list, from which the enumeration, the
// names and the operand formats are generated. Adding an instruction is one entry here, its
// case in vm.cpp and its emission in codegen.cpp.
//
// An instruction is 64 bits: op (8), A (16), B (16), C (24; sC is C read as signed).
// Notation: R(x) register x of the running function; K(x) constant x; G(x) the global symbol
// of slot x; F(x) call site x (a function, looked up once); L(x) intrinsic x; S(x) the
// assignment store x; M(x) member x; P(x) path x; X(x) command section x; D(x) split call x;
// pc the position after the instruction.
#pragma once

#include <cstdint>

namespace tavi::code {

// Operand formats, for listings.
enum class Format : std::uint8_t { None, A, AB, ABC, AsC, ABsC, sC };

// clang-format off
#define TAVI_OPCODES(X)                                                                         \
    X(MOVE,      AB,   "R(A) := R(B)")                                                           \
    X(TAKE,      AB,   "R(A) := R(B); R(B) := 0 (R(B) is a temporary that is done with)")        \
    X(LOADK,     AB,   "R(A) := K(B)")                                                           \
    X(LOADI,     AsC,  "R(A) := integer sC")                                                     \
    X(LOADBOOL,  AB,   "R(A) := boolean B")                                                      \
    X(GETGLOBAL, AB,   "R(A) := value of G(B)")                                                  \
    X(SETGLOBAL, ABC,  "value of G(B) := R(A); R(A) := 0 when C")                                \
    X(GETOUTER,  AB,   "R(A) := register B of the function whose command section runs")         \
    X(SETOUTER,  AB,   "register B of the function whose command section runs := R(A)")         \
    X(ADD,       ABC,  "R(A) := R(B) + R(C)")                                                    \
    X(SUB,       ABC,  "R(A) := R(B) - R(C)")                                                    \
    X(MUL,       ABC,  "R(A) := R(B) * R(C)")                                                    \
    X(DIV,       ABC,  "R(A) := R(B) / R(C)")                                                    \
    X(MOD,       ABC,  "R(A) := R(B) % R(C)")                                                    \
    X(POW,       ABC,  "R(A) := R(B) ^ R(C)")                                                    \
    X(ADDK,      ABC,  "R(A) := R(B) + K(C)")                                                    \
    X(SUBK,      ABC,  "R(A) := R(B) - K(C)")                                                    \
    X(MULK,      ABC,  "R(A) := R(B) * K(C)")                                                    \
    X(DIVK,      ABC,  "R(A) := R(B) / K(C)")                                                    \
    X(UNM,       AB,   "R(A) := -R(B)")                                                          \
    X(NOT,       AB,   "R(A) := not R(B)")                                                       \
    X(EQ,        ABC,  "R(A) := R(B) == R(C)")                                                   \
    X(NE,        ABC,  "R(A) := R(B) != R(C)")                                                   \
    X(LT,        ABC,  "R(A) := R(B) < R(C)")                                                    \
    X(LE,        ABC,  "R(A) := R(B) <= R(C)")                                                   \
    X(JMP,       sC,   "pc += sC")                                                               \
    X(JT,        AsC,  "if R(A) is true then pc += sC")                                          \
    X(JF,        AsC,  "if R(A) is false then pc += sC")                                         \
    X(JNEQ,      ABsC, "if not (R(A) == R(B)) then pc += sC")                                    \
    X(JNNE,      ABsC, "if not (R(A) != R(B)) then pc += sC")                                    \
    X(JNLT,      ABsC, "if not (R(A) < R(B)) then pc += sC")                                     \
    X(JNLE,      ABsC, "if not (R(A) <= R(B)) then pc += sC")                                    \
    X(JNEQK,     ABsC, "if not (R(A) == K(B)) then pc += sC")                                    \
    X(JNNEK,     ABsC, "if not (R(A) != K(B)) then pc += sC")                                    \
    X(JNLTK,     ABsC, "if not (R(A) < K(B)) then pc += sC")                                     \
    X(JNLEK,     ABsC, "if not (R(A) <= K(B)) then pc += sC")                                    \
    X(JNGTK,     ABsC, "if not (R(A) > K(B)) then pc += sC")                                     \
    X(JNGEK,     ABsC, "if not (R(A) >= K(B)) then pc += sC")                                    \
    X(CALL,      ABC,  "R(A) := F(B)(R(A+1) .. R(A+C))")                                         \
    X(CALLI,     ABC,  "R(A) := L(B)(R(A+1) .. R(A+C)); R(A+1) .. R(A+C) := 0")                  \
    X(SETI,      ABC,  "L(B) := R(A) through S(C), arguments from R(A+1); they and R(A) := 0")   \
    X(BUILTIN,   ABC,  "R(A) := built-in B(R(A+1) .. R(A+C)); R(A+1) .. R(A+C) := 0")            \
    X(RETURN,    A,    "return R(A)")                                                            \
    X(RETURN0,   None, "return integer 0")                                                       \
    X(NEWLIST,   AB,   "R(A) := [R(A+1) .. R(A+B)]")                                             \
    X(NEWMAP,    AB,   "R(A) := {R(A+1): R(A+2), ...} with B pairs")                             \
    X(NEWVEC,    ABC,  "R(A) := vector (R(B) .. R(B+C-1))")                                      \
    X(GETINDEX,  ABC,  "R(A) := R(B)[R(C)]")                                                     \
    X(SETINDEX,  ABC,  "R(A)[R(B)] := R(C)")                                                     \
    X(GETMEMBER, ABC,  "R(A) := R(B)->M(C)")                                                     \
    X(GETPATH,   AB,   "R(A) := the value at P(B)")                                              \
    X(SETPATH,   AB,   "the target of P(B) := R(A), with the operator of P(B)")                  \
    X(SPLIT,     ABC,  "R(B) .. R(B+C-1) := the C elements of R(A)")                             \
    X(FORPREP,   ABsC, "loop R(A) from R(A) to R(A+1) by R(A+2); R(B) := R(A), or pc += sC "     \
                       "when it makes no round")                                                 \
    X(FORLOOP,   ABsC, "R(A) += R(A+2); if R(A) is within R(A+1): R(B) := R(A), pc += sC")       \
    X(EACHPREP,  ABsC, "R(A) := the elements (or keys) of R(A); R(A+1) := 0; pc += sC")          \
    X(EACHLOOP,  ABsC, "R(A+1) += 1; if R(A+1) <= size of R(A): R(B) := R(A)[R(A+1)], pc += sC")\
    X(CLEAR,     AB,   "R(A) .. R(A+B-1) := 0")                                                  \
    X(COMMAND,   AB,   "send the lines of X(B) to the engine")                                  \
    X(SPLITCALL, ABC,  "R(A) := [call D(B) once per element of its split arguments] with "     \
                       "R(A+1) .. R(A+C), R(A+C+1) .. R(A+2C) scratch")                         \
    X(LOCK,      None, "take the script lock (while scripts run on several threads)")           \
    X(UNLOCK,    None, "give the script lock back")
// clang-format on
//
// Notes.
// - Jumps count from the instruction after the jump. JMP, FORLOOP and EACHLOOP jumping
//   backwards, and every CALL, poll for an interrupt (every few thousand times).
// - CALL, CALLI, SETI, BUILTIN, COMMAND and every arithmetic or comparison on values that are
//   not plain numbers can call out of the VM, throw, or run script code again (which grows the
//   value stack above the running frame: registers never move, as the stack never
//   reallocates).
// - Registers that held a temporary container are cleared (TAKE, CLEAR, the ":= 0" of CALLI,
//   SETI, BUILTIN, SETGLOBAL) so that no dead register keeps sharing a list with a live one:
//   a later write to that list would copy it whole.
// - K operands of the arithmetic and J*K instructions are numbers.
// - GETOUTER and SETOUTER appear only in inline code compiled while a command section runs
//   (an "[expr]" of one of its lines): they reach the locals of the section's function.

#define TAVI_OPCODE_ENUM(name, format, text) name,
enum class OpCode : std::uint8_t { TAVI_OPCODES(TAVI_OPCODE_ENUM) NumOpCodes };
#undef TAVI_OPCODE_ENUM

constexpr int numOpCodes = static_cast<int>(OpCode::NumOpCodes);

const char* opName(OpCode op);
Format opFormat(OpCode op);
const char* opMeaning(OpCode op);

// One instruction.
struct Instr {
    std::uint64_t w_ = 0;

    static constexpr int maxA = 0xffff;
    static constexpr int maxB = 0xffff;
    static constexpr int maxC = 0xffffff;
    static constexpr int maxSC = 0x7fffff;
    static constexpr int minSC = -0x800000;

    static constexpr Instr make(OpCode op, int a = 0, int b = 0, int c = 0) noexcept
    {
        return Instr{static_cast<std::uint64_t>(op) |
                     (std::uint64_t(std::uint32_t(a) & 0xffff) << 8) |
                     (std::uint64_t(std::uint32_t(b) & 0xffff) << 24) |
                     (std::uint64_t(std::uint32_t(c) & 0xffffff) << 40)};
    }
    constexpr OpCode op() const noexcept { return static_cast<OpCode>(w_ & 0xff); }
    constexpr int a() const noexcept { return int((w_ >> 8) & 0xffff); }
    constexpr int b() const noexcept { return int((w_ >> 24) & 0xffff); }
    constexpr int c() const noexcept { return int((w_ >> 40) & 0xffffff); }
    // C as a signed number.
    constexpr int sc() const noexcept { return int(std::int64_t(w_) >> 40); }
    void setSC(int offset) noexcept
    {
        w_ = (w_ & 0xffffffffffull) | (std::uint64_t(std::uint32_t(offset) & 0xffffff) << 40);
    }
};

} // namespace tavi::code
