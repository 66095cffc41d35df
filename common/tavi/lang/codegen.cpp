// The tavi code generator (see codegen.h).
//
// Registers: the arguments, then the locals, then temporaries, allocated as a stack: an
// expression compiled into a register leaves every temporary above it free again. A value
// that a statement stores is computed straight into its local where that is safe.
#include "tavi/lang/codegen.h"

#include "tavi/lang/builtins.h"
#include "tavi/lang/lexer.h"
#include "tavi/lang/value.h"

#include "tavi/src/components.h"
#include "tavi/src/symbol.h"
#include "tavi/src/library.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace tavi::code {

namespace {

using ast::AssignOp;
using ast::Expr;
using ast::ExprKind;
using ast::Op;
using ast::Stmt;
using ast::StmtKind;

// The accessor of an assignment level "->name" on an intrinsic's value.
class MemberAccess : public Access {
public:
    // The accessor has its own small Proto holding the description of just this member, so set can
    // give assignPath a path and its member table independently of the function being compiled.
    explicit MemberAccess(const std::string& name)
    {
        describeMember(proto_.members_.emplace_back(), name);
        PathLevel level;
        level.isMember_ = true;
        path_.levels_.push_back(level);
    }
    Parameter get(const Parameter& whole, const Parameter*, int) const override
    {
        Parameter r;
        value::getMember(r, whole, proto_.members_.front());
        return r;
    }
    void set(Parameter& whole, const Parameter*, int, const Parameter& v) const override
    {
        value::assignPath(whole, path_, proto_, nullptr, v);
    }

private:
    Proto proto_;
    Path path_;
};

// A plain assignment has no operator and gives None.
AssignOperator operatorOf(AssignOp op)
{
    switch (op) {
    case AssignOp::Add:
        return AssignOperator::Plus;
    case AssignOp::Sub:
        return AssignOperator::Minus;
    case AssignOp::Mul:
        return AssignOperator::Mult;
    case AssignOp::Div:
        return AssignOperator::Div;
    default:
        return AssignOperator::None;
    }
}

// Must not be called for AssignOp::Set, which would fall into the default and come out as a
// division; the callers handle Set before they get here.
Op binaryOf(AssignOp op)
{
    switch (op) {
    case AssignOp::Add:
        return Op::Add;
    case AssignOp::Sub:
        return Op::Sub;
    case AssignOp::Mul:
        return Op::Mul;
    default:
        return Op::Div;
    }
}

// A minus sign before a number is a Unary node and does not count, so a comparison with -1 goes
// through a register and not through a constant operand.
bool isNumberLiteral(const Expr* e)
{
    return e->kind_ == ExprKind::Int || e->kind_ == ExprKind::Float;
}

bool isComparison(Op op)
{
    return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt ||
           op == Op::Ge;
}

// The comparison that gives the same answer with its operands swapped.
Op swapped(Op op)
{
    // Needed when a literal stands on the left: 3 < x becomes x > 3. Eq and Ne are symmetric and
    // stay as they are.
    switch (op) {
    case Op::Lt:
        return Op::Gt;
    case Op::Le:
        return Op::Ge;
    case Op::Gt:
        return Op::Lt;
    case Op::Ge:
        return Op::Le;
    default:
        return op;
    }
}

// Checks an argument name: letters, digits and underscores, not starting with a digit. A leading
// '$' is allowed when something follows it; a dot is not, since dotted names are looked up as
// intrinsics.
bool isName(const std::string& s)
{
    if (s.empty())
        return false;
    const char c0 = s[0];
    const bool start = (c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z') || c0 == '_';
    if (!start && !(c0 == '$' && s.size() > 1))
        return false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    return true;
}

// Changes ASCII letters only; the bytes of other UTF-8 characters pass through untouched.
std::string lowerOf(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

class Generator {
public:
    // One Generator builds one Proto: finish moves p_ out, so a second function needs a new
    // Generator.
    Generator(const diag::SourceInfo& info, const Environment& env, bool inlineCode)
        : env_(env), inline_(inlineCode), p_(new Proto)
    {
        p_->info_ = info;
    }

    // The order of the steps matters. The arguments take registers 0 upwards, declare and
    // finishLocals add the locals after them, and only then is code made, because temporaries
    // start right above the last local.
    std::unique_ptr<Proto> function(const ast::Tree& tree, const FunctionHeader& h)
    {
        spans_ = &tree.spans_;
        line_ = tree.firstLine_;
        p_->isOperator_ = h.isOperator_;
        p_->firstLine_ = tree.firstLine_;
        p_->endLine_ = tree.endLine_;
        // Kept so that a recursive call can be resolved and its argument count checked against
        // this header. declare also reads selfArgs_, so both are set before the body is looked at.
        self_ = lowerOf(h.name_);
        selfArgs_ = int(h.arguments_.size());
        for (const IString& a : h.arguments_) {
            const std::string n = lowerOf(a);
            if (!isName(a) || lex::keywordOf(n) != lex::Keyword::None)
                error(build("'{}' cannot be an argument name.", a));
            // addLocal has already entered the earlier arguments, so names that differ only in
            // case are caught as duplicates too.
            if (locals_.count(n))
                error(build("The argument {} is given twice.", a));
            addLocal(n, a);
        }
        p_->numArgs_ = int(h.arguments_.size());
        declare(tree.body_);
        finishLocals();
        block(tree.body_);
        line_ = tree.endLine_;
        // Emitted even after a final 'return': jumps out of the last block are patched to the
        // instruction after it, and this makes sure that there is one.
        emit(OpCode::RETURN0);
        return finish();
    }

    // Compiles typed or embedded lines. Statements go through statement() as in a function, except
    // for expressions, whose value is handed back with RETURN and announced by hasValue_.
    std::unique_ptr<Proto> inlineCode(const ast::Tree& tree)
    {
        spans_ = &tree.spans_;
        line_ = tree.firstLine_;
        p_->firstLine_ = tree.firstLine_;
        p_->endLine_ = tree.endLine_;
        declare(tree.body_);
        finishLocals();
        for (const Stmt* s : tree.body_) {
            if (s->kind_ != StmtKind::Call) {
                statement(s);
                continue;
            }
            // An expression (a call included) gives the line's result.
            line_ = s->line_;
            // Set by hand because this path goes around statement(), which normally does it;
            // columnsNow needs it to give the statement's columns. Going around also lets a bare
            // variable name be evaluated, which callStatement refuses.
            stmt_ = s;
            const int r = exprAny(s->value_);
            p_->hasValue_ = true;
            emit(OpCode::RETURN, r);
        }
        emit(OpCode::RETURN0);
        return finish();
    }

private:
    // The forward jumps of one open loop, kept as instruction indices until their targets are
    // known.
    struct Loop {
        std::vector<int> breaks_;
        std::vector<int> continues_;
        int continueTarget_ = -1; // backwards target; -1 when continues are patched later
    };

    // Outer is a local of the function that is running while inline code is compiled; it is
    // reached through GETOUTER and SETOUTER, not through a register of this Proto.
    enum class NameKind { Local, Outer, Global, Intrinsic, Unknown };
    // index_ depends on the kind: a register for Local, the number given by the environment for
    // Outer, an entry of globalNames_ for Global. lib_ is set for Intrinsic only.
    struct Resolved {
        NameKind kind_ = NameKind::Unknown;
        int index_ = 0;
        Library* lib_ = nullptr;
    };

    [[noreturn]] void error(const std::string& message, std::int32_t line = 0) const
    {
        diag::compileError(p_->info_, line ? line : line_, message);
    }

    // ---- emission ----

    int emit(OpCode op, int a = 0, int b = 0, int c = 0)
    {
        // Stops the compilation where a register or table number would not fit its field in the
        // instruction.
        if (a < 0 || a > Instr::maxA || b < 0 || b > Instr::maxB)
            error("The function is too large (an operand does not fit).");
        // code_, lines_ and columns_ grow together, one entry per instruction, so an instruction's
        // index also finds its source position. Code must therefore be added through emit only.
        p_->code_.push_back(Instr::make(op, a, b, c));
        p_->lines_.push_back(line_);
        p_->columns_.push_back(columnsNow());
        return int(p_->code_.size()) - 1;
    }
    // The columns of the code emitted now: the statement's, on its first line; elsewhere (a
    // block's closing line, a continued line) the tokens of the line.
    lex::Span columnsNow() const
    {
        // stmt_ alone is not enough: a statement can run over several lines, and its columns
        // describe only the first.
        if (stmt_ && stmt_->line_ == line_)
            return {stmt_->column_, stmt_->endColumn_};
        if (spans_) {
            const auto it = spans_->find(line_);
            if (it != spans_->end())
                return it->second;
        }
        return {0, 0};
    }
    int here() const { return int(p_->code_.size()); }
    void patch(int jump, int target)
    {
        // The offset counts from the instruction after the jump. A jump at 10 to 15 stores 4, and
        // one at 20 back to 5 stores -16.
        const int offset = target - (jump + 1);
        if (offset < Instr::minSC || offset > Instr::maxSC)
            error("The function is too large (a jump does not fit).");
        p_->code_[std::size_t(jump)].setSC(offset);
    }
    void patchAll(const std::vector<int>& jumps, int target)
    {
        for (int j : jumps)
            patch(j, target);
    }
    // For targets already emitted; the jump is patched at once and needs no entry in a list.
    int jumpBack(OpCode op, int a, int b, int target)
    {
        const int pc = emit(op, a, b, 0);
        patch(pc, target);
        return pc;
    }

    // Gives the first of n consecutive registers. n may be 0, as for a call without arguments, and
    // then nothing is reserved. maxRegs_ keeps the highest number ever in use, since free_ falls
    // again after each expression.
    int alloc(int n = 1)
    {
        const int r = free_;
        free_ += n;
        if (free_ > Instr::maxA)
            error("The function needs too many registers.");
        if (free_ > p_->maxRegs_)
            p_->maxRegs_ = free_;
        return r;
    }
    // Registers below numLocals_ belong to arguments and locals. Valid only after finishLocals has
    // set that number.
    bool isTemp(int r) const { return r >= p_->numLocals_; }

    // ---- tables ----

    int constant(const Parameter& k)
    {
        // The key starts with a letter for the type, so the integer 1 ("i1") and the string "1"
        // ("s1") get separate entries while equal constants share one.
        std::string key;
        switch (k.type()) {
        case ParameterType::Int:
            key = "i" + std::to_string(k.asInt());
            break;
        case ParameterType::Double: {
            const double d = k.asDouble();
            // The raw bytes are the key, so 0.0 and -0.0 stay different constants and no digits
            // are lost in a text form.
            key = "d" + std::string(reinterpret_cast<const char*>(&d), sizeof d);
            break;
        }
        case ParameterType::String:
            key = "s" + k.asString();
            break;
        default:
            // Other types are not compared; the table's size makes the key unique, so each gets
            // its own entry.
            key = "x" + std::to_string(p_->constants_.size());
            break;
        }
        auto it = constIndex_.find(key);
        if (it != constIndex_.end())
            return it->second;
        const int i = int(p_->constants_.size());
        p_->constants_.push_back(k);
        constIndex_.emplace(key, i);
        return i;
    }
    // One entry per name, whatever its case; the spelling and line of the first use are kept.
    // create can turn the entry's flag on later but never turns it off.
    int globalSlot(const std::string& lower, const std::string& raw, bool create)
    {
        auto it = globalIndex_.find(lower);
        if (it != globalIndex_.end()) {
            if (create)
                p_->globalNames_[std::size_t(it->second)].create_ = true;
            return it->second;
        }
        const int i = int(p_->globalNames_.size());
        p_->globalNames_.push_back(GlobalName{IString(raw), create, line_});
        globalIndex_.emplace(lower, i);
        return i;
    }
    // Searched by pointer, so two spellings of one intrinsic share an entry.
    int intrinsicSlot(Library* lib)
    {
        for (std::size_t i = 0; i < p_->intrinsics_.size(); ++i)
            if (p_->intrinsics_[i] == lib)
                return int(i);
        p_->intrinsics_.push_back(lib);
        return int(p_->intrinsics_.size()) - 1;
    }
    // A site is shared by calls with the same name and argument count: f(1) and F(2) use one, f(1,
    // 2) gets another.
    int callSite(const std::string& lower, const std::string& raw, int args)
    {
        for (std::size_t i = 0; i < p_->calls_.size(); ++i)
            if (p_->calls_[i].args_ == args && lowerOf(p_->calls_[i].name_) == lower)
                return int(i);
        CallSite& s = p_->calls_.emplace_back();
        s.name_ = IString(raw);
        s.args_ = args;
        return int(p_->calls_.size()) - 1;
    }
    int member(const std::string& name)
    {
        auto it = memberIndex_.find(name);
        if (it != memberIndex_.end())
            return it->second;
        describeMember(p_->members_.emplace_back(), name);
        const int i = int(p_->members_.size()) - 1;
        memberIndex_.emplace(name, i);
        return i;
    }

    // ---- names ----

    void addLocal(const std::string& lower, const std::string& raw)
    {
        // The register is the position in locals_, so the table must be filled without gaps and
        // before any temporary is allocated.
        const int reg = int(p_->locals_.size());
        locals_.emplace(lower, reg);
        p_->locals_.push_back(LocalInfo{IString(raw), reg});
    }

    // Collects the names the body assigns and declares (docs/tavi.md, "Scoping").
    void declare(const std::vector<Stmt*>& body)
    {
        for (const Stmt* s : body) {
            switch (s->kind_) {
            case StmtKind::Assign:
            case StmtKind::Split:
                // Only a plain name can bring in a new symbol; a target such as m[1] or v->x
                // changes part of something that must already exist.
                for (const Expr* t : s->targets_)
                    if (t->kind_ == ExprKind::Name)
                        assigned(t->name_, t->raw_);
                break;
            case StmtKind::For:
            case StmtKind::Foreach:
                assigned(s->name_, s->raw_);
                break;
            case StmtKind::WhileStepping:
                if (selfArgs_ != 0)
                    error("A 'whilestepping' function takes no arguments.", s->line_);
                p_->whileStepping_ = true;
                break;
            case StmtKind::Local:
                if (inline_)
                    error("Inline code has no locals.", s->line_);
                for (std::size_t i = 0; i < s->names_.size(); ++i) {
                    // Tested here and, the other way round, under Global, so the conflict is found
                    // whichever declaration comes first.
                    if (declaredGlobal_.count(s->names_[i]))
                        error(build("{} is declared global.", s->rawNames_[i]), s->line_);
                    // order_ fixes the order of the registers, by first mention. A name assigned
                    // before its 'local' line is in the list twice; finishLocals enters it only
                    // once.
                    if (!locals_.count(s->names_[i]) && !forcedLocal_.count(s->names_[i]))
                        order_.push_back({s->names_[i], s->rawNames_[i]});
                    forcedLocal_.insert(s->names_[i]);
                }
                break;
            case StmtKind::Global:
                for (std::size_t i = 0; i < s->names_.size(); ++i) {
                    if (forcedLocal_.count(s->names_[i]) || locals_.count(s->names_[i]))
                        error(build("{} is a local.", s->rawNames_[i]), s->line_);
                    declaredGlobal_.emplace(s->names_[i], s->rawNames_[i]);
                }
                break;
            default:
                break;
            }
            // Walks into every nested block, so a 'local' inside an 'if' or a loop holds for the
            // whole function and not just for that block.
            for (const ast::Arm& a : s->arms_)
                declare(a.body_);
            declare(s->else_);
            declare(s->body_);
        }
    }
    // Notes a name that is assigned without saying yet what it is; finishLocals and resolve decide
    // that.
    void assigned(const std::string& lower, const std::string& raw)
    {
        if (lower.find('.') != std::string::npos)
            return; // an intrinsic
        if (locals_.count(lower) || assigned_.count(lower))
            return;
        assigned_.insert(lower);
        order_.push_back({lower, raw});
    }
    // Decides which of the collected names are locals: the arguments and the names declared
    // local. Every other name of a function is a global symbol, resolved like any name read
    // (so what existed before never decides it). Inline code has no locals: a name it
    // assigns that is nothing yet becomes a global symbol.
    void finishLocals()
    {
        for (const auto& [lower, raw] : order_) {
            // Arguments are in locals_ already, and declared globals are entered by the loop at
            // the end.
            if (locals_.count(lower) || declaredGlobal_.count(lower))
                continue;
            if (forcedLocal_.count(lower)) {
                addLocal(lower, raw);
                continue;
            }
            if (!inline_)
                continue;
            // The name exists as a local of the running function, a symbol or an intrinsic, and
            // the assignment goes there. Only when all three lookups fail is a global created.
            if (env_.outerLocal(IString(raw)) >= 0 || env_.findSymbol(IString(raw)) ||
                env_.findIntrinsic(IString(raw)))
                continue;
            globalSlot(lower, raw, true);
        }
        // Entered with create set even when the body never uses the name, and before any code is
        // made, so resolve finds these entries first.
        for (const auto& [lower, raw] : declaredGlobal_)
            globalSlot(lower, raw, true);
        // From here on the set of locals is closed: free_ starts at the first temporary, and a
        // further local would take a register already in use.
        p_->numLocals_ = int(p_->locals_.size());
        free_ = p_->numLocals_;
        p_->maxRegs_ = free_;
    }

    // Looks a name up in a fixed order: locals, the running function's locals (inline code only),
    // globals already in the table, symbols, intrinsics, and last automatic creation. Changing the
    // order changes which of two equal names a script gets.
    Resolved resolve(const std::string& lower, const std::string& raw)
    {
        Resolved r;
        auto l = locals_.find(lower);
        if (l != locals_.end()) {
            r.kind_ = NameKind::Local;
            r.index_ = l->second;
            return r;
        }
        if (inline_) {
            const int outer = env_.outerLocal(IString(raw));
            if (outer >= 0) {
                r.kind_ = NameKind::Outer;
                r.index_ = outer;
                return r;
            }
        }
        // Comes before the intrinsic lookup, so a name declared 'global' means the global even
        // where an intrinsic has the same name.
        auto g = globalIndex_.find(lower);
        if (g != globalIndex_.end()) {
            r.kind_ = NameKind::Global;
            r.index_ = g->second;
            return r;
        }
        // A dotted name can only be an intrinsic. The function's own name counts as a global even
        // when no symbol exists for it yet.
        if (lower.find('.') == std::string::npos &&
            (env_.findSymbol(IString(raw)) || (lower == self_ && !inline_))) {
            r.kind_ = NameKind::Global;
            r.index_ = globalSlot(lower, raw, false);
            return r;
        }
        if (Library* lib = env_.findIntrinsic(IString(raw))) {
            r.kind_ = NameKind::Intrinsic;
            r.lib_ = lib;
            return r;
        }
        if (lower.find('.') == std::string::npos && env_.autoCreate()) {
            r.kind_ = NameKind::Global;
            r.index_ = globalSlot(lower, raw, true);
            return r;
        }
        // Still Unknown; the caller reports it, since it has the expression with its line and
        // spelling.
        return r;
    }

    // Picks the message by what the name could have been. The hint about declaring is given for
    // functions only, as inline code has no locals.
    [[noreturn]] void unknown(const Expr* e)
    {
        if (e->name_.find('.') != std::string::npos)
            error(build("There is no intrinsic {}.", e->raw_), e->line_);
        if (!inline_)
            error(build("Unknown name {}. Declare it with 'local' or 'global'.", e->raw_),
                  e->line_);
        error(build("Unknown name {}.", e->raw_), e->line_);
    }

    // ---- statements ----

    void block(const std::vector<Stmt*>& body)
    {
        for (const Stmt* s : body)
            statement(s);
    }

    void statement(const Stmt* s)
    {
        // Puts the enclosing statement back when this one ends, so code emitted after a nested
        // block, such as the jump at the end of an 'if' arm, gets the outer statement's columns
        // again.
        struct Current {
            const Stmt*& at_;
            const Stmt* outer_;
            ~Current() { at_ = outer_; }
        } current{stmt_, stmt_};
        stmt_ = s;
        line_ = s->line_;
        // Every temporary taken below is freed at the end, so a statement starts and ends with the
        // same free_ and long bodies do not use up registers.
        const int mark = free_;
        switch (s->kind_) {
        case StmtKind::Assign:
            // The mark reaches the assign functions through the member and not through a
            // parameter. It is cleared afterwards so that it cannot affect the next assignment.
            rightSplit_ = s->rightSplit_;
            assign(s->targets_.front(), s->op_, s->value_, -1);
            rightSplit_ = false;
            break;
        case StmtKind::Split:
            if (s->rightSplit_)
                error(splitValueOnly);
            split(s);
            break;
        case StmtKind::Call:
            callStatement(s);
            break;
        case StmtKind::If:
            ifStatement(s);
            break;
        case StmtKind::While:
            whileStatement(s);
            break;
        case StmtKind::For:
            forStatement(s);
            break;
        case StmtKind::Foreach:
            foreachStatement(s);
            break;
        case StmtKind::Break: {
            if (loops_.empty())
                error("'break' outside a loop.");
            // The end of the loop is not known yet; the loop statement patches these jumps once
            // its body is done.
            loops_.back().breaks_.push_back(emit(OpCode::JMP));
            break;
        }
        case StmtKind::Continue: {
            if (loops_.empty())
                error("'continue' outside a loop.");
            Loop& l = loops_.back();
            // A 'while' continues at its condition, whose place is known. 'for' and 'foreach'
            // continue at the instruction that closes the loop, which comes after the body, so
            // their jumps are collected.
            if (l.continueTarget_ >= 0)
                jumpBack(OpCode::JMP, 0, 0, l.continueTarget_);
            else
                l.continues_.push_back(emit(OpCode::JMP));
            break;
        }
        case StmtKind::Return:
            if (s->value_) {
                const int r = exprAny(s->value_);
                emit(OpCode::RETURN, r);
            } else {
                emit(OpCode::RETURN0);
            }
            break;
        // The value is compiled again for each name, so an expression shared by two names is
        // evaluated twice. at() finds every name because declare and finishLocals have entered
        // them.
        case StmtKind::Local:
            // A typed declaration gives its names their first value where it stands.
            if (s->value_)
                for (const std::string& n : s->names_)
                    exprTo(s->value_, locals_.at(n));
            break;
        case StmtKind::Global:
        case StmtKind::WhileStepping:
            break;
        case StmtKind::Case:
            caseStatement(s);
            break;
        case StmtKind::Section:
            // Sections nest like loops: 'exit section' adds to the innermost list, and its jumps
            // land right after that section's block.
            sections_.emplace_back();
            block(s->body_);
            patchAll(sections_.back(), here());
            sections_.pop_back();
            break;
        case StmtKind::ExitSection:
            if (sections_.empty())
                error("'exit section' outside a section.");
            sections_.back().push_back(emit(OpCode::JMP));
            break;
        case StmtKind::Lock: {
            const Stmt* body = s->body_.front();
            // A statement that leaves directly would pass over the UNLOCK that follows the body.
            switch (body->kind_) {
            case StmtKind::Return:
            case StmtKind::Break:
            case StmtKind::Continue:
            case StmtKind::ExitSection:
            case StmtKind::Command:
                error("'lock' holds a statement that runs to its end, not a jump or commands.");
            default:
                break;
            }
            emit(OpCode::LOCK);
            statement(body);
            // The body has moved line_ on; UNLOCK belongs to the line of the 'lock'.
            line_ = s->line_;
            emit(OpCode::UNLOCK);
            break;
        }
        case StmtKind::Command: {
            std::vector<kelvor::InputLine> lines;
            // Each line goes into the Proto with the source's name and its own number. The
            // instruction holds only the index of the whole group, so consecutive command lines
            // run as one COMMAND.
            const QString source = QString::fromStdString(p_->info_.source_);
            for (const lex::SourceLine& l : s->lines_)
                lines.emplace_back(QString::fromStdString(l.text_), source, std::uint32_t(l.line_),
                                   false, false);
            p_->commands_.push_back(std::move(lines));
            emit(OpCode::COMMAND, 0, int(p_->commands_.size()) - 1);
            break;
        }
        }
        free_ = mark;
    }

    // The result goes into a temporary that statement() frees. A name alone is accepted only for
    // an intrinsic, where reading it is a call without arguments; a variable alone would do
    // nothing.
    void callStatement(const Stmt* s)
    {
        const Expr* e = s->value_;
        if (e->kind_ == ExprKind::Name) {
            const Resolved r = resolve(e->name_, e->raw_);
            if (r.kind_ != NameKind::Intrinsic)
                error("An expression alone is not a statement.", e->line_);
        }
        exprAny(e);
    }

    static constexpr const char* splitValueOnly =
        "'!!' splits the value over a split target (an intrinsic's argument marked '::').";

    // Assigns to target: the value of `value`, or (when value is null) register `reg`.
    void assign(const Expr* target, AssignOp op, const Expr* value, int reg)
    {
        // For '->' and '[]' targets the root decides later, in assignPath, between a variable and
        // an intrinsic.
        switch (target->kind_) {
        case ExprKind::Name:
            assignName(target, op, value, reg);
            return;
        case ExprKind::Call:
            assignIntrinsic(target, {}, op, value, reg);
            return;
        case ExprKind::Index:
        case ExprKind::Member:
            assignPath(target, op, value, reg);
            return;
        default:
            error("This cannot be assigned to.", target->line_);
        }
    }

    void assignName(const Expr* t, AssignOp op, const Expr* value, int reg)
    {
        if (rightSplit_)
            error(splitValueOnly, t->line_);
        const Resolved r = resolve(t->name_, t->raw_);
        switch (r.kind_) {
        case NameKind::Local:
            // The value is computed straight into the local. This holds even if the value reads
            // the same local: a list such as [x, 1] is built in a block of temporaries first and
            // taken over into x at the end.
            if (op == AssignOp::Set) {
                if (value)
                    exprTo(value, r.index_);
                else
                    emit(OpCode::MOVE, r.index_, reg);
            } else {
                // The local is both left operand and destination: x += 2 becomes one ADDK on x.
                binaryInto(binaryOf(op), r.index_, r.index_, value, reg);
            }
            return;
        case NameKind::Global: {
            if (op == AssignOp::Set) {
                const int v = value ? exprAny(value) : reg;
                // The last operand is 1 when the value is a temporary made by this assignment,
                // which nothing reads afterwards. A local, or a register handed in by split, gives
                // 0.
                emit(OpCode::SETGLOBAL, v, r.index_, isTemp(v) && v != reg ? 1 : 0);
            } else {
                // A global is not a register: its value is read into a temporary, combined there
                // and stored back, three instructions in all.
                const int tmp = alloc();
                emit(OpCode::GETGLOBAL, tmp, r.index_);
                binaryInto(binaryOf(op), tmp, tmp, value, reg);
                emit(OpCode::SETGLOBAL, tmp, r.index_, 1);
            }
            return;
        }
        case NameKind::Outer: {
            if (op == AssignOp::Set) {
                // As for a global, but without the mark for a temporary.
                const int v = value ? exprAny(value) : reg;
                emit(OpCode::SETOUTER, v, r.index_);
            } else {
                const int tmp = alloc();
                emit(OpCode::GETOUTER, tmp, r.index_);
                binaryInto(binaryOf(op), tmp, tmp, value, reg);
                emit(OpCode::SETOUTER, tmp, r.index_);
            }
            return;
        }
        case NameKind::Intrinsic:
            assignIntrinsic(t, {}, op, value, reg);
            return;
        case NameKind::Unknown:
            unknown(t);
        }
    }

    // dst := R(a) op (value or R(reg)).
    void binaryInto(Op op, int dst, int a, const Expr* value, int reg)
    {
        // Mod and Pow have no form with a constant operand, and kOp would turn them into a
        // division, so they always go through a register.
        if (value && isNumberLiteral(value) && op != Op::Mod && op != Op::Pow) {
            emit(kOp(op), dst, a, constant(literal(value)));
            return;
        }
        // The left operand is in its register already, so the right side is evaluated after it.
        const int b = value ? exprAny(value) : reg;
        emit(arithOp(op), dst, a, b);
    }

    // Splits a target into its root (a name or a call) and its levels, root first.
    const Expr* rootOf(const Expr* target, std::vector<const Expr*>& levels)
    {
        const Expr* e = target;
        // The tree has the last level outermost: m[1]->x is a Member over an Index over m. The
        // walk collects "->x", "[1]" and the reversal gives "[1]", "->x", the order in which the
        // value is entered.
        while (e->kind_ == ExprKind::Index || e->kind_ == ExprKind::Member) {
            levels.push_back(e);
            e = e->a_;
        }
        std::reverse(levels.begin(), levels.end());
        return e;
    }

    void assignPath(const Expr* target, AssignOp op, const Expr* value, int reg)
    {
        std::vector<const Expr*> levels;
        const Expr* root = rootOf(target, levels);
        // Only an intrinsic's call can be the root of a target; assignIntrinsic reports a built-in
        // or a function.
        if (root->kind_ == ExprKind::Call) {
            assignIntrinsic(root, levels, op, value, reg);
            return;
        }
        const Resolved r = resolve(root->name_, root->raw_);
        if (r.kind_ == NameKind::Intrinsic) {
            assignIntrinsic(root, levels, op, value, reg);
            return;
        }
        if (r.kind_ == NameKind::Unknown)
            unknown(root);
        if (rightSplit_)
            error(splitValueOnly, root->line_);
        if (r.kind_ == NameKind::Outer)
            error(build("A part of {}, a local of the running function, cannot be assigned here.",
                        root->raw_),
                  root->line_);
        // local[i] = v: one instruction.
        if (r.kind_ == NameKind::Local && op == AssignOp::Set && levels.size() == 1 &&
            levels[0]->kind_ == ExprKind::Index && levels[0]->args_.size() == 1) {
            // The index is evaluated before the value, as in the general case below, so both forms
            // run side effects in the same order.
            const int i = exprAny(levels[0]->args_[0]);
            const int v = value ? exprAny(value) : reg;
            emit(OpCode::SETINDEX, r.index_, i, v);
            return;
        }
        // Describes the way to the element: the register or global entry it starts from, the
        // levels and the operator. The compound operator is part of the path, so the indices are
        // evaluated once and not again for the read.
        Path path;
        path.global_ = r.kind_ == NameKind::Global;
        path.base_ = r.index_;
        path.op_ = operatorOf(op);
        buildLevels(levels, path.levels_);
        const int v = value ? exprAny(value) : reg;
        // Added only after the levels and the value are compiled, because their expressions may
        // add paths of their own; the index taken on the next line must be this path's.
        p_->paths_.push_back(std::move(path));
        emit(OpCode::SETPATH, v, int(p_->paths_.size()) - 1);
    }

    // The levels of a path; the values of each index level are computed, in order, into
    // consecutive registers.
    void buildLevels(const std::vector<const Expr*>& levels, std::vector<PathLevel>& out)
    {
        for (const Expr* l : levels) {
            PathLevel pl;
            if (l->kind_ == ExprKind::Member) {
                pl.isMember_ = true;
                pl.member_ = member(l->name_);
            } else {
                pl.count_ = int(l->args_.size());
                // All registers of the level are reserved before the first expression is compiled.
                // Taken one at a time, they could be separated by temporaries of the expressions,
                // and the path records only the first register and the count.
                pl.first_ = alloc(pl.count_);
                for (std::size_t k = 0; k < l->args_.size(); ++k)
                    exprTo(l->args_[k], pl.first_ + int(k));
            }
            out.push_back(pl);
        }
    }

    // An assignment through an intrinsic: R(A) the value, then the intrinsic's arguments, then
    // the values of the further levels; the store says how they divide.
    void assignIntrinsic(const Expr* call, const std::vector<const Expr*>& levels, AssignOp op,
                         const Expr* value, int reg)
    {
        Library* lib = env_.findIntrinsic(IString(call->raw_));
        if (!lib) {
            // Without an intrinsic the target is an error, and these tests choose the message: a
            // built-in, a function call, or an unknown name.
            if (call->kind_ == ExprKind::Call && builtin::find(call->name_) >= 0)
                error(build("The built-in {} cannot be assigned to.", call->raw_), call->line_);
            if (call->kind_ == ExprKind::Call)
                error(build("A call of the function {} cannot be assigned to.", call->raw_),
                      call->line_);
            unknown(call);
        }
        if (!lib->canWrite_)
            error(build("Intrinsic {} cannot be assigned.", lib->name_), call->line_);
        checkArguments(lib, int(call->args_.size()), call->line_);
        // Notes which arguments carry "::"; with none, "!!" has nothing to split over and is
        // refused below.
        std::vector<bool> splits;
        bool anySplit = false;
        for (const Expr* a : call->args_) {
            splits.push_back(a->split_);
            anySplit = anySplit || a->split_;
        }
        if (rightSplit_ && !anySplit)
            error(splitValueOnly, call->line_);
        // One register for the value, one per argument and one per index; members need none. For a
        // target with one argument, one index and one member that makes 3.
        int count = 1 + int(call->args_.size());
        for (const Expr* l : levels)
            if (l->kind_ == ExprKind::Index)
                count += int(l->args_.size());
        // Reserved in one piece, so temporaries of the expressions compiled below land above the
        // block and cannot overwrite it.
        const int base = alloc(count);
        if (value)
            exprTo(value, base);
        else
            emit(OpCode::MOVE, base, reg);
        int next = base + 1;
        for (const Expr* a : call->args_)
            exprTo(a, next++);
        // The entries follow a fixed order: the intrinsic's arguments, the split if there is one,
        // the further levels from the root outwards, and a compound operator last.
        SetArgumentStore store;
        SetArgumentStore::Entry first;
        first.entry_ = SetArgumentStore::Type::Argument;
        first.args_ = int(call->args_.size());
        first.offset_ = 0;
        store.list_.push_back(first);
        // Split arguments make the Split level, with the split of each argument; the
        // intrinsic's setParam decides (the runtime's own refuses it).
        if (anySplit) {
            SetArgumentStore::Entry e;
            e.entry_ = SetArgumentStore::Type::Split;
            e.args_ = first.args_;
            e.splitArgs_ = splits;
            store.list_.push_back(std::move(e));
            store.rightSplit_ = rightSplit_;
        }
        for (const Expr* l : levels) {
            SetArgumentStore::Entry e;
            if (l->kind_ == ExprKind::Member) {
                e.entry_ = SetArgumentStore::Type::Accessor;
                // The Proto owns the accessor and the entry only points at it. It is held by
                // unique_ptr, so its address stays the same when accesses_ grows.
                p_->accesses_.push_back(std::make_unique<MemberAccess>(l->name_));
                e.acc_ = p_->accesses_.back().get();
            } else {
                e.entry_ = SetArgumentStore::Type::Argument;
                e.args_ = int(l->args_.size());
                // Counted from the first argument, not from the value. After two arguments the
                // first index level has offset 2.
                e.offset_ = next - (base + 1);
                for (const Expr* a : l->args_)
                    exprTo(a, next++);
            }
            store.list_.push_back(std::move(e));
        }
        // The value register holds only the right-hand side; the operator entry tells the store to
        // combine it with the old value.
        if (op != AssignOp::Set) {
            SetArgumentStore::Entry e;
            e.entry_ = SetArgumentStore::Type::Operator;
            e.operator_ = operatorOf(op);
            store.list_.push_back(std::move(e));
        }
        p_->stores_.push_back(std::move(store));
        emit(OpCode::SETI, base, intrinsicSlot(lib), int(p_->stores_.size()) - 1);
    }

    void split(const Stmt* s)
    {
        // All elements are copied into temporaries before the first target is assigned, so a
        // target that also appears in the value does not disturb the later ones, and two variables
        // can be swapped.
        const int src = exprAny(s->value_);
        const int n = int(s->targets_.size());
        const int first = alloc(n);
        emit(OpCode::SPLIT, src, first, n);
        for (int i = 0; i < n; ++i)
            assign(s->targets_[std::size_t(i)], AssignOp::Set, nullptr, first + i);
    }

    // caseof := the value once into a temporary; each case: jump over its block when its value
    // is not equal, else run it and jump to the end.
    void caseStatement(const Stmt* s)
    {
        // Lies below the mark taken for each arm, so it keeps its value through all comparisons.
        const int v = alloc();
        exprTo(s->value_, v);
        std::vector<int> ends;
        for (const ast::Arm& arm : s->arms_) {
            line_ = arm.line_;
            const int mark = free_;
            int skip = 0;
            const int k = isNumberLiteral(arm.cond_) ? constant(literal(arm.cond_)) : -1;
            // A number whose index in the constant table fits the operand is compared directly;
            // any other value is computed into a register. -1 stands for "not a number literal".
            if (k >= 0 && k <= Instr::maxB)
                skip = emit(OpCode::JNEQK, v, k);
            else
                skip = emit(OpCode::JNEQ, v, exprAny(arm.cond_));
            // The comparison has used its temporary, so the block can have the register again.
            free_ = mark;
            block(arm.body_);
            line_ = arm.line_;
            ends.push_back(emit(OpCode::JMP));
            // Patched after the arm's closing jump is emitted, so a failed comparison lands on the
            // next case. When no case matches, the last one leads to the end.
            patch(skip, here());
        }
        patchAll(ends, here());
    }

    // if := arms, each: jump over its block when its condition is false.
    void ifStatement(const Stmt* s)
    {
        std::vector<int> ends;
        for (std::size_t i = 0; i < s->arms_.size(); ++i) {
            const ast::Arm& arm = s->arms_[i];
            line_ = arm.line_;
            const int mark = free_;
            // The jumps read their registers where they stand, so the temporaries of the condition
            // can be freed before the block is compiled.
            const std::vector<int> skip = condFalse(arm.cond_);
            free_ = mark;
            block(arm.body_);
            // The last arm of an 'if' without 'else' already ends where the jump would lead, so it
            // gets none.
            const bool more = i + 1 < s->arms_.size() || s->hasElse_;
            if (more) {
                line_ = arm.line_;
                ends.push_back(emit(OpCode::JMP));
            }
            // After the closing jump: a false condition goes to the next arm, the 'else' or the
            // end, and never onto the jump that leaves the statement.
            patchAll(skip, here());
        }
        if (s->hasElse_)
            block(s->else_);
        patchAll(ends, here());
    }

    // while := top: jump out when the condition is false; block; jump to top.
    void whileStatement(const Stmt* s)
    {
        // Taken before the condition's code, so that each round evaluates the condition again.
        const int top = here();
        const int mark = free_;
        const std::vector<int> exits = condFalse(s->value_);
        free_ = mark;
        loops_.push_back(Loop{{}, {}, top});
        block(s->body_);
        // The jump back belongs to the line that closes the loop, not to the last statement of the
        // body.
        line_ = s->endLine_;
        jumpBack(OpCode::JMP, 0, 0, top);
        patchAll(exits, here());
        patchAll(loops_.back().breaks_, here());
        loops_.pop_back();
    }

    // The register a loop variable lives in, and the global it is copied to at each round
    // (-1: it is a local).
    std::pair<int, int> loopVariable(const Stmt* s)
    {
        const Resolved r = resolve(s->name_, s->raw_);
        if (r.kind_ == NameKind::Local)
            return {r.index_, -1};
        // The loop instructions count in a register, so a global gets a temporary one. It stays
        // reserved until statement() frees the whole loop.
        if (r.kind_ == NameKind::Global)
            return {alloc(), r.index_};
        if (r.kind_ == NameKind::Unknown) {
            // Only the name, spelling and line are filled in, which is all that unknown reads.
            ast::Expr e;
            e.name_ = s->name_;
            e.raw_ = s->raw_;
            e.line_ = s->line_;
            unknown(&e);
        }
        // Left over are intrinsics and, in inline code, locals of the running function.
        error(build("{} cannot be a loop variable.", s->raw_), s->line_);
    }

    void forStatement(const Stmt* s)
    {
        // Three registers in a row: start, limit and step. They are computed once before the loop,
        // so changing a variable used in the limit does not change the number of rounds.
        const int base = alloc(3);
        exprTo(s->from_, base);
        exprTo(s->to_, base + 1);
        if (s->step_)
            exprTo(s->step_, base + 2);
        else
            emit(OpCode::LOADI, base + 2, 0, 1);
        const auto [var, global] = loopVariable(s);
        line_ = s->line_;
        // Patched to the instruction after FORLOOP, where a loop without a single round goes on.
        const int prep = emit(OpCode::FORPREP, base, var);
        const int body = here();
        // First in the body and also the target of FORLOOP, so the global is renewed on every
        // round. The last operand is 0 because the register is still needed for the loop.
        if (global >= 0)
            emit(OpCode::SETGLOBAL, var, global, 0);
        loops_.push_back(Loop{});
        block(s->body_);
        line_ = s->endLine_;
        const int loopPc = here();
        // 'continue' must reach FORLOOP, which moves to the next round; a jump to the body's start
        // would repeat the same one.
        patchAll(loops_.back().continues_, loopPc);
        jumpBack(OpCode::FORLOOP, base, var, body);
        patch(prep, here());
        patchAll(loops_.back().breaks_, here());
        loops_.pop_back();
    }

    void foreachStatement(const Stmt* s)
    {
        // Two registers in a row, the value being walked and one that the loop instructions use
        // beside it.
        const int base = alloc(2);
        exprTo(s->value_, base);
        const auto [var, global] = loopVariable(s);
        line_ = s->line_;
        const int prep = emit(OpCode::EACHPREP, base, var);
        const int body = here();
        if (global >= 0)
            emit(OpCode::SETGLOBAL, var, global, 0);
        loops_.push_back(Loop{});
        block(s->body_);
        line_ = s->endLine_;
        const int loopPc = here();
        // Unlike in 'for', the preparation jumps to the closing instruction. EACHLOOP therefore
        // decides on the first round too, and an empty value never enters the body.
        patch(prep, loopPc);
        patchAll(loops_.back().continues_, loopPc);
        jumpBack(OpCode::EACHLOOP, base, var, body);
        // Breaks land on the CLEAR that follows, so leaving early passes through it just as the
        // normal end does.
        patchAll(loops_.back().breaks_, here());
        emit(OpCode::CLEAR, base, 1);
        loops_.pop_back();
    }

    // ---- conditions ----

    // Code that jumps (the returned jumps, to be patched) when e is false and falls through
    // when it is true.
    std::vector<int> condFalse(const Expr* e)
    {
        switch (e->kind_) {
        case ExprKind::Not:
            return condTrue(e->a_);
        case ExprKind::And: {
            // Either side being false makes the whole false, so both sets of jumps go to the
            // caller.
            std::vector<int> j = condFalse(e->a_);
            std::vector<int> k = condFalse(e->b_);
            j.insert(j.end(), k.begin(), k.end());
            return j;
        }
        case ExprKind::Or: {
            // When a is true, b is skipped: its jumps lead to the point after b's test, which is
            // where a true condition falls through. Only b's jumps mean false.
            const std::vector<int> t = condTrue(e->a_);
            std::vector<int> f = condFalse(e->b_);
            patchAll(t, here());
            return f;
        }
        case ExprKind::Bool:
            // A constant true never jumps, so the list is empty; 'while true' gets no test at all.
            if (e->bool_)
                return {};
            return {emit(OpCode::JMP)};
        case ExprKind::Binary:
            if (isComparison(e->op_))
                return {compareJump(e)};
            break;
        default:
            break;
        }
        const int r = exprAny(e);
        return {emit(OpCode::JF, r)};
    }

    // Code that jumps when e is true and falls through when it is false.
    std::vector<int> condTrue(const Expr* e)
    {
        switch (e->kind_) {
        case ExprKind::Not:
            return condFalse(e->a_);
        case ExprKind::Or: {
            std::vector<int> j = condTrue(e->a_);
            std::vector<int> k = condTrue(e->b_);
            j.insert(j.end(), k.begin(), k.end());
            return j;
        }
        case ExprKind::And: {
            // When a is false the answer is settled, so its jumps pass over b's test and fall
            // through as false.
            const std::vector<int> f = condFalse(e->a_);
            std::vector<int> t = condTrue(e->b_);
            patchAll(f, here());
            return t;
        }
        case ExprKind::Bool:
            if (!e->bool_)
                return {};
            return {emit(OpCode::JMP)};
        case ExprKind::Binary:
            if (isComparison(e->op_)) {
                // The comparing jumps are taken on false only. To jump on true, that jump is made
                // to pass over an unconditional one, which is then returned.
                const int skip = compareJump(e);
                const int jump = emit(OpCode::JMP);
                patch(skip, here());
                return {jump};
            }
            break;
        default:
            break;
        }
        const int r = exprAny(e);
        return {emit(OpCode::JT, r)};
    }

    // A jump taken when the comparison e is false.
    int compareJump(const Expr* e)
    {
        const Expr* a = e->a_;
        const Expr* b = e->b_;
        Op op = e->op_;
        // Brings a literal to the right, where the constant forms expect it: 3 < x is compiled as
        // x > 3 with JNGTK. Two literals are left as they are.
        if (isNumberLiteral(a) && !isNumberLiteral(b)) {
            std::swap(a, b);
            op = swapped(op);
        }
        const int mark = free_;
        const int ra = exprAny(a);
        if (isNumberLiteral(b)) {
            const int k = constant(literal(b));
            // A constant too far down the table for the operand is loaded into a register by the
            // general code below.
            if (k <= Instr::maxB) {
                OpCode j = OpCode::JNEQK;
                switch (op) {
                case Op::Eq:
                    j = OpCode::JNEQK;
                    break;
                case Op::Ne:
                    j = OpCode::JNNEK;
                    break;
                case Op::Lt:
                    j = OpCode::JNLTK;
                    break;
                case Op::Le:
                    j = OpCode::JNLEK;
                    break;
                case Op::Gt:
                    j = OpCode::JNGTK;
                    break;
                default:
                    j = OpCode::JNGEK;
                    break;
                }
                const int pc = emit(j, ra, k);
                free_ = mark;
                return pc;
            }
        }
        const int rb = exprAny(b);
        int pc = 0;
        switch (op) {
        case Op::Eq:
            pc = emit(OpCode::JNEQ, ra, rb);
            break;
        case Op::Ne:
            pc = emit(OpCode::JNNE, ra, rb);
            break;
        case Op::Lt:
            pc = emit(OpCode::JNLT, ra, rb);
            break;
        case Op::Le:
            pc = emit(OpCode::JNLE, ra, rb);
            break;
        case Op::Gt:
            // There is no register form for > and >=: a > b is tested as b < a, and a >= b as b <=
            // a.
            pc = emit(OpCode::JNLT, rb, ra);
            break;
        default:
            pc = emit(OpCode::JNLE, rb, ra);
            break;
        }
        free_ = mark;
        return pc;
    }

    // ---- expressions ----

    static Parameter literal(const Expr* e)
    {
        // For Int and Float nodes only, so callers ask isNumberLiteral first.
        if (e->kind_ == ExprKind::Int)
            return Parameter(e->int_);
        return Parameter(e->float_);
    }

    static OpCode arithOp(Op op)
    {
        switch (op) {
        case Op::Add:
            return OpCode::ADD;
        case Op::Sub:
            return OpCode::SUB;
        case Op::Mul:
            return OpCode::MUL;
        case Op::Div:
            return OpCode::DIV;
        case Op::Mod:
            return OpCode::MOD;
        default:
            return OpCode::POW;
        }
    }
    static OpCode kOp(Op op)
    {
        switch (op) {
        case Op::Add:
            return OpCode::ADDK;
        case Op::Sub:
            return OpCode::SUBK;
        case Op::Mul:
            return OpCode::MULK;
        default:
            return OpCode::DIVK;
        }
    }

    // A register that holds e's value: a local's own, or a new temporary.
    int exprAny(const Expr* e)
    {
        // The register returned may be the local itself, so callers must read it and not use it as
        // a scratch register. Names that are not locals are loaded into a temporary.
        if (e->kind_ == ExprKind::Name) {
            auto l = locals_.find(e->name_);
            if (l != locals_.end())
                return l->second;
        }
        const int r = alloc();
        exprTo(e, r);
        return r;
    }

    // The first register of a call's block (the result, then the arguments): dst itself when
    // it is the newest temporary, so that the result needs no move.
    int callBase(int dst, int args)
    {
        // With dst 7, free_ 8 and two arguments, the arguments take 8 and 9 and the result stays
        // in 7. If dst is a local or lies lower, the registers after it are in use and a new block
        // is made.
        if (isTemp(dst) && dst == free_ - 1) {
            alloc(args);
            return dst;
        }
        return alloc(1 + args);
    }
    void finishCall(int dst, int base)
    {
        // TAKE brings the result from the block to dst; nothing reads the block's first register
        // afterwards.
        if (base != dst)
            emit(OpCode::TAKE, dst, base);
    }

    void exprTo(const Expr* e, int dst)
    {
        // Restored at the end with line_, so an expression leaves nothing reserved above dst, and
        // code after a part on a continued line gets its own line again.
        const int mark = free_;
        const std::int32_t saved = line_;
        if (e->line_)
            line_ = e->line_;
        switch (e->kind_) {
        case ExprKind::Int:
            // An integer that fits the signed field is part of the instruction and takes no place
            // in the constant table.
            if (e->int_ >= Instr::minSC && e->int_ <= Instr::maxSC)
                emit(OpCode::LOADI, dst, 0, int(e->int_));
            else
                loadConstant(dst, Parameter(e->int_));
            break;
        case ExprKind::Float:
            loadConstant(dst, Parameter(e->float_));
            break;
        case ExprKind::String:
            loadConstant(dst, Parameter(IString(e->name_)));
            break;
        case ExprKind::Bool:
            emit(OpCode::LOADBOOL, dst, e->bool_ ? 1 : 0);
            break;
        case ExprKind::Name:
            nameTo(e, dst);
            break;
        case ExprKind::Call:
            callTo(e, dst);
            break;
        case ExprKind::Index:
            indexTo(e, dst);
            break;
        case ExprKind::Member:
            memberTo(e, dst);
            break;
        case ExprKind::Unary:
            unaryTo(e, dst);
            break;
        case ExprKind::Binary:
            binaryTo(e, dst);
            break;
        case ExprKind::And:
        case ExprKind::Or:
        case ExprKind::Not: {
            // The result is always a boolean, not one of the operands. True falls through to
            // LOADBOOL 1 and jumps over the second load, while false jumps straight to LOADBOOL 0.
            const std::vector<int> f = condFalse(e);
            emit(OpCode::LOADBOOL, dst, 1);
            const int j = emit(OpCode::JMP);
            patchAll(f, here());
            emit(OpCode::LOADBOOL, dst, 0);
            patch(j, here());
            break;
        }
        case ExprKind::List: {
            const int n = int(e->args_.size());
            const int base = callBase(dst, n);
            for (int i = 0; i < n; ++i)
                exprTo(e->args_[std::size_t(i)], base + 1 + i);
            emit(OpCode::NEWLIST, base, n);
            finishCall(dst, base);
            break;
        }
        case ExprKind::Map: {
            // Keys and values alternate in args_, so the registers hold key, value, key, value and
            // NEWMAP gets the number of pairs.
            const int n = int(e->args_.size());
            const int base = callBase(dst, n);
            for (int i = 0; i < n; ++i)
                exprTo(e->args_[std::size_t(i)], base + 1 + i);
            emit(OpCode::NEWMAP, base, n / 2);
            finishCall(dst, base);
            break;
        }
        case ExprKind::Vector: {
            const int n = int(e->args_.size());
            // No place is kept for the result: NEWVEC writes dst itself after it has read the
            // components, so a vector may use the local that it is assigned to.
            const int first = alloc(n);
            for (int i = 0; i < n; ++i)
                exprTo(e->args_[std::size_t(i)], first + i);
            emit(OpCode::NEWVEC, dst, first, n);
            break;
        }
        }
        line_ = saved;
        free_ = mark;
    }

    void loadConstant(int dst, const Parameter& k)
    {
        const int i = constant(k);
        if (i > Instr::maxB)
            error("The function has too many constants.");
        emit(OpCode::LOADK, dst, i);
    }

    void nameTo(const Expr* e, int dst)
    {
        const Resolved r = resolve(e->name_, e->raw_);
        switch (r.kind_) {
        case NameKind::Local:
            // Assigning a local to itself needs no code.
            if (r.index_ != dst)
                emit(OpCode::MOVE, dst, r.index_);
            return;
        case NameKind::Outer:
            emit(OpCode::GETOUTER, dst, r.index_);
            return;
        case NameKind::Global:
            emit(OpCode::GETGLOBAL, dst, r.index_);
            return;
        case NameKind::Intrinsic:
            intrinsicTo(e, r.lib_, dst);
            return;
        case NameKind::Unknown:
            unknown(e);
        }
    }

    void checkArguments(Library* lib, int n, std::int32_t line)
    {
        const std::uint32_t lo = lib->signature().minArguments();
        // The upper limit depends on the dimension the code runs in, so the same call can be
        // accepted in one dimension and refused in another.
        const std::uint32_t hi = lib->signature().maxArguments(lib->getCodeDim());
        if (std::uint32_t(n) < lo || std::uint32_t(n) > hi) {
            if (lo == hi)
                error(build("Intrinsic {} takes {} arguments ({} given).", lib->name_, lo, n),
                      line);
            error(build("Intrinsic {} takes {} to {} arguments ({} given).", lib->name_, lo, hi, n),
                  line);
        }
    }

    void intrinsicTo(const Expr* e, Library* lib, int dst)
    {
        if (!lib->canRead_)
            error(build("Intrinsic {} cannot be read.", lib->name_), e->line_);
        const int n = int(e->args_.size());
        checkArguments(lib, n, e->line_);
        // With a "::" argument the intrinsic is called through SPLITCALL and needs a larger block.
        if (isSplit(e)) {
            SplitCall sc;
            sc.lib_ = lib;
            splitCallTo(e, std::move(sc), dst);
            return;
        }
        const int base = callBase(dst, n);
        for (int i = 0; i < n; ++i)
            exprTo(e->args_[std::size_t(i)], base + 1 + i);
        emit(OpCode::CALLI, base, intrinsicSlot(lib), n);
        finishCall(dst, base);
    }

    static bool isSplit(const Expr* call)
    {
        for (const Expr* a : call->args_)
            if (a->split_)
                return true;
        return false;
    }

    // A call split over the elements of its "::" arguments: the arguments, then as many
    // scratch registers, above the result.
    void splitCallTo(const Expr* e, SplitCall sc, int dst)
    {
        const int n = int(e->args_.size());
        for (const Expr* a : e->args_)
            sc.split_.push_back(a->split_);
        // With three arguments the block has seven registers: the result, three arguments and
        // three scratch registers.
        const int base = callBase(dst, 2 * n);
        for (int i = 0; i < n; ++i)
            exprTo(e->args_[std::size_t(i)], base + 1 + i);
        p_->splits_.push_back(std::move(sc));
        emit(OpCode::SPLITCALL, base, int(p_->splits_.size()) - 1, n);
        finishCall(dst, base);
    }

    void callTo(const Expr* e, int dst)
    {
        const int n = int(e->args_.size());
        // Built-ins are looked up first, so in a call their names cannot be hidden by a local, an
        // intrinsic or a function.
        const int b = builtin::find(e->name_);
        if (b >= 0 && isSplit(e))
            error(build("The built-in {} cannot be split ('::' splits intrinsics and functions).",
                        e->raw_),
                  e->line_);
        if (b >= 0) {
            const builtin::Entry& entry = builtin::get(b);
            if (n < entry.minArgs_ || n > entry.maxArgs_) {
                if (entry.minArgs_ == entry.maxArgs_)
                    error(
                        build("{} takes {} arguments ({} given).", entry.name_, entry.minArgs_, n),
                        e->line_);
                error(build("{} takes {} to {} arguments ({} given).", entry.name_, entry.minArgs_,
                            entry.maxArgs_, n),
                      e->line_);
            }
            const int base = callBase(dst, n);
            for (int i = 0; i < n; ++i)
                exprTo(e->args_[std::size_t(i)], base + 1 + i);
            emit(OpCode::BUILTIN, base, b, n);
            finishCall(dst, base);
            return;
        }
        if (locals_.count(e->name_))
            error(build("{} is a local, not a function.", e->raw_), e->line_);
        if (Library* lib = env_.findIntrinsic(IString(e->raw_))) {
            intrinsicTo(e, lib, dst);
            return;
        }
        if (e->name_.find('.') != std::string::npos)
            unknown(e);
        // Checked against the header being compiled and not against the environment, which may not
        // have the function yet or may still hold an earlier definition of it.
        if (e->name_ == self_ && !inline_) {
            if (n != selfArgs_)
                error(build("{} takes {} arguments ({} given).", e->raw_, selfArgs_, n), e->line_);
        } else if (const Symbol* s = env_.findSymbol(IString(e->raw_))) {
            // A name declared global here may be called even if its symbol has no code at this
            // time. A name without any symbol passes as well, since the call site records only the
            // name and the count.
            if (!s->isFunction() && !declaredGlobal_.count(e->name_))
                error(build("{} is not a function.", e->raw_), e->line_);
            if (s->isFunction() && int(s->argumentNames().size()) != n)
                error(build("{} takes {} arguments ({} given).", e->raw_, s->argumentNames().size(),
                            n),
                      e->line_);
        }
        if (isSplit(e)) {
            SplitCall sc;
            sc.site_ = callSite(e->name_, e->raw_, n);
            splitCallTo(e, std::move(sc), dst);
            return;
        }
        const int base = callBase(dst, n);
        for (int i = 0; i < n; ++i)
            exprTo(e->args_[std::size_t(i)], base + 1 + i);
        emit(OpCode::CALL, base, callSite(e->name_, e->raw_, n), n);
        finishCall(dst, base);
    }

    void indexTo(const Expr* e, int dst)
    {
        std::vector<const Expr*> levels;
        const Expr* root = rootOf(e, levels);
        // A path from a global is read in place, without copying the global's value first.
        if (root->kind_ == ExprKind::Name) {
            const Resolved r = resolve(root->name_, root->raw_);
            if (r.kind_ == NameKind::Global) {
                Path path;
                path.global_ = true;
                path.base_ = r.index_;
                buildLevels(levels, path.levels_);
                p_->paths_.push_back(std::move(path));
                emit(OpCode::GETPATH, dst, int(p_->paths_.size()) - 1);
                return;
            }
        }
        // Other roots are read level by level: compiling a_ comes back here for an inner index, so
        // m[1][2] on a local gives two GETINDEX instructions.
        const int base = exprAny(e->a_);
        if (e->args_.size() == 1) {
            const int i = exprAny(e->args_[0]);
            emit(OpCode::GETINDEX, dst, base, i);
            return;
        }
        // Several indices in one pair of brackets do not fit GETINDEX. They go into a path with a
        // single level that starts from the register just computed.
        Path path;
        path.base_ = base;
        std::vector<const Expr*> one{e};
        buildLevels(one, path.levels_);
        p_->paths_.push_back(std::move(path));
        emit(OpCode::GETPATH, dst, int(p_->paths_.size()) - 1);
    }

    void memberTo(const Expr* e, int dst)
    {
        std::vector<const Expr*> levels;
        const Expr* root = rootOf(e, levels);
        if (root->kind_ == ExprKind::Name) {
            const Resolved r = resolve(root->name_, root->raw_);
            // Here too the whole path from a global becomes one instruction. From any other root
            // only this one member is read, after the part before it.
            if (r.kind_ == NameKind::Global) {
                Path path;
                path.global_ = true;
                path.base_ = r.index_;
                buildLevels(levels, path.levels_);
                p_->paths_.push_back(std::move(path));
                emit(OpCode::GETPATH, dst, int(p_->paths_.size()) - 1);
                return;
            }
        }
        const int base = exprAny(e->a_);
        const int m = member(e->name_);
        if (m > Instr::maxC)
            error("The function has too many members.");
        emit(OpCode::GETMEMBER, dst, base, m);
    }

    void unaryTo(const Expr* e, int dst)
    {
        // A plus sign is dropped without a check of the operand's type.
        if (e->op_ == Op::Plus) {
            exprTo(e->a_, dst);
            return;
        }
        // A negative number is a constant.
        if (e->a_->kind_ == ExprKind::Int && e->a_->int_ > 0) {
            const std::int64_t v = -e->a_->int_;
            // The value is negative here, so only the lower limit of the field can be missed.
            if (v >= Instr::minSC)
                emit(OpCode::LOADI, dst, 0, int(v));
            else
                loadConstant(dst, Parameter(v));
            return;
        }
        if (e->a_->kind_ == ExprKind::Float) {
            loadConstant(dst, Parameter(-e->a_->float_));
            return;
        }
        const int a = exprAny(e->a_);
        emit(OpCode::UNM, dst, a);
    }

    void binaryTo(const Expr* e, int dst)
    {
        if (isComparison(e->op_)) {
            const Expr* a = e->a_;
            const Expr* b = e->b_;
            Op op = e->op_;
            // Values exist for EQ, NE, LT and LE only, so a > b is compiled as b < a. The operands
            // are evaluated in the swapped order, b first.
            if (op == Op::Gt || op == Op::Ge) {
                std::swap(a, b);
                op = swapped(op);
            }
            const int ra = exprAny(a);
            const int rb = exprAny(b);
            OpCode code = OpCode::EQ;
            switch (op) {
            case Op::Eq:
                code = OpCode::EQ;
                break;
            case Op::Ne:
                code = OpCode::NE;
                break;
            case Op::Lt:
                code = OpCode::LT;
                break;
            default:
                code = OpCode::LE;
                break;
            }
            emit(code, dst, ra, rb);
            return;
        }
        const int a = exprAny(e->a_);
        // The register argument is -1 because the right side is always given as an expression
        // here.
        binaryInto(e->op_, dst, a, e->b_, -1);
    }

    std::unique_ptr<Proto> finish()
    {
        // A function without arguments, locals or temporaries still asks for one register.
        if (p_->maxRegs_ < 1)
            p_->maxRegs_ = 1;
        return std::move(p_);
    }

    // Held by reference, so the environment must outlive the Generator.
    const Environment& env_;
    bool inline_;
    std::unique_ptr<Proto> p_;
    // The source line given to the instructions emitted next; each statement and expression moves
    // it.
    std::int32_t line_ = 0;
    const Stmt* stmt_ = nullptr;                            // the statement being compiled
    const std::map<std::int32_t, lex::Span>* spans_ = nullptr; // the tree's line spans
    // The first free register. Everything from numLocals_ up to it is a temporary in use.
    int free_ = 0;
    std::string self_;
    int selfArgs_ = 0;
    // Lower-case name to register, for arguments and locals.
    std::unordered_map<std::string, int> locals_;
    // Names from 'local' lines, collected before they get registers.
    std::set<std::string> forcedLocal_;
    std::map<std::string, std::string> declaredGlobal_;
    std::set<std::string> assigned_;
    // The collected names with their spelling, in the order met; the sets beside it are sorted by
    // name and cannot give that order.
    std::vector<std::pair<std::string, std::string>> order_;
    // These three maps find an entry already made in the matching table of the Proto, so that
    // repeated names and constants share it.
    std::unordered_map<std::string, int> globalIndex_;
    std::unordered_map<std::string, int> constIndex_;
    std::unordered_map<std::string, int> memberIndex_;
    // The open loops, innermost last. 'break' and 'continue' always act on the last one.
    std::vector<Loop> loops_;
    std::vector<std::vector<int>> sections_; // the jumps out of each open section
    bool rightSplit_ = false;                // the assignment being made is marked "!!"
};

} // namespace

// Resolves the name to its component numbers at compile time. The vector and the tensor number are
// set independently, since the type of the value is not known here; a name that is in neither
// table leaves both at their defaults.
void describeMember(Member& m, const std::string& lowerName)
{
    m.name_ = lowerName;
    for (int i = 0; i < 3; ++i)
        if (lowerName == vectorComponents[i])
            m.vector_ = i;
    for (int i = 0; i < 6; ++i)
        if (lowerName == tensorComponents[i].name_)
            m.tensor_ = i;
}

std::unique_ptr<Proto> generateFunction(const ast::Tree& tree, const FunctionHeader& header,
                                        const diag::SourceInfo& info, const Environment& env)
{
    // A new Generator for each definition, so no table or register state carries over from one
    // compilation to the next.
    return Generator(info, env, false).function(tree, header);
}

std::unique_ptr<Proto> generateInline(const ast::Tree& tree, const diag::SourceInfo& info,
                                      const Environment& env)
{
    return Generator(info, env, true).inlineCode(tree);
}

} // namespace tavi::code
