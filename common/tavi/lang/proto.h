// A compiled tavi function (or inline line): its instructions with their source lines, and
// the tables its operands index (constants, globals, call sites, intrinsics, assignment
// stores, members, paths, command sections), plus the names of its locals for listings and
// the debugger. A Proto does not change once compiled, except for the caches of its call
// sites and members, which the VM fills on first use.
#pragma once

#include "tavi/lang/diag.h"
#include "tavi/lang/opcodes.h"

#include "tavi/src/arguments.h"
#include "tavi/src/parameter.h"

#include "utility/src/inputline.h"

#include "base/src/istring.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavi {
class Symbol;
class Library;
struct StructureType;
} // namespace tavi

namespace tavi::code {

struct Proto;

// A table whose entries never move once made (they hold atomics that the VM fills in), indexed
// in constant time by one load more than a vector (a deque's index costs a division).
template <typename T>
class StableTable {
public:
    T& emplace_back() { return *items_.emplace_back(std::make_unique<T>()); }
    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    T& operator[](std::size_t i) noexcept { return *items_[i]; }
    const T& operator[](std::size_t i) const noexcept { return *items_[i]; }
    T& front() noexcept { return *items_.front(); }
    const T& front() const noexcept { return *items_.front(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

using AssignOperator = SetArgumentStore::Operator;

// A member or component name after "->". A vector component (x, y, z: 0 to 2) or a tensor
// component (xx, yy, zz, xy, xz, yz: 0 to 5) when the name is one; a structure member is
// looked up by name once per structure type and then remembered.
struct Member {
    std::string name_;
    int vector_ = -1;
    int tensor_ = -1;
    mutable std::atomic<const StructureType*> type_{nullptr};
    mutable std::atomic<std::int64_t> index_{-1};
};

// A function call by name; the symbol is looked up when the call first runs (unless it was
// known when compiling).
struct CallSite {
    IString name_;
    int args_ = 0;
    mutable std::atomic<Symbol*> symbol_{nullptr};
    // The callee's compiled code, valid while no function has been defined since it was
    // stored (vm::definitions() is still generation_).
    mutable std::atomic<const Proto*> proto_{nullptr};
    mutable std::atomic<std::uint64_t> generation_{0};
};

// The target (or source) of an assignment through indexes and members: a base (a register or
// a global), then levels, each an index with `count_` values in registers from `first_`, or a
// member.
struct PathLevel {
    bool isMember_ = false;
    int first_ = 0;
    int count_ = 0;
    int member_ = 0; // index into members_
};

struct Path {
    bool global_ = false;
    int base_ = 0; // register, or global slot
    AssignOperator op_ = AssignOperator::None;
    std::vector<PathLevel> levels_;
};

// A global the code refers to: its name and whether compiling may create it.
struct GlobalName {
    IString name_;
    bool create_ = false;
    std::int32_t line_ = 0; // where the code first names it
};

// A call split over the elements of its "::" arguments: an intrinsic, or a function (by its
// call site).
struct SplitCall {
    Library* lib_ = nullptr;
    int site_ = -1;
    std::vector<bool> split_; // per argument
};

struct LocalInfo {
    IString name_;
    int reg_ = 0;
};

struct Proto {
    diag::SourceInfo info_;
    Symbol* symbol_ = nullptr; // the function's own symbol; null for inline code
    bool isOperator_ = false;
    bool hasValue_ = false;      // inline code whose value is the line's result
    bool whileStepping_ = false; // a function called while the model steps
    int numArgs_ = 0;
    int numLocals_ = 0; // arguments included: registers 0 .. numLocals_ - 1
    int maxRegs_ = 0;
    std::int32_t firstLine_ = 0;
    std::int32_t endLine_ = 0;

    std::vector<Instr> code_;
    std::vector<std::int32_t> lines_; // per instruction
    // Per instruction: the first column of its statement and the one after it (from 0, in the
    // instruction's line; for inline code, in the code's text).
    std::vector<std::pair<std::int32_t, std::int32_t>> columns_;
    std::vector<Parameter> constants_;
    std::vector<GlobalName> globalNames_;
    std::vector<Symbol*> globals_; // filled from globalNames_ when the code is linked
    StableTable<CallSite> calls_;
    std::vector<Library*> intrinsics_;
    std::deque<SetArgumentStore> stores_;
    std::vector<std::unique_ptr<Access>> accesses_;
    StableTable<Member> members_;
    std::vector<Path> paths_;
    std::vector<SplitCall> splits_;
    std::vector<std::vector<kelvor::InputLine>> commands_;
    std::vector<LocalInfo> locals_; // arguments first

    // The source line of instruction pc (from 0).
    std::int32_t lineOf(std::size_t pc) const noexcept
    {
        return pc < lines_.size() ? lines_[pc] : endLine_;
    }
    // Its columns ({0, 0} past the code).
    std::pair<std::int32_t, std::int32_t> columnsOf(std::size_t pc) const noexcept
    {
        return pc < columns_.size() ? columns_[pc] : std::pair<std::int32_t, std::int32_t>{0, 0};
    }
};

// The member description of a name (its vector and tensor component, if any).
void describeMember(Member& m, const std::string& lowerName);

// Listings: one line per instruction, "index [line] NAME operands ; note", for instructions
// first to last (from 1; both clipped to the code); and the whole function with a header.
IStringList listInstructions(const Proto& p, std::int64_t first, std::int64_t last);
std::string listing(const Proto& p);

} // namespace tavi::code
