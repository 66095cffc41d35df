// The syntax tree of tavi code, as the parser builds it and the code generator walks it. The
// nodes live in a Tree, which owns them; nodes point at each other with plain pointers.
#pragma once

#include "tavi/lang/lexer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tavi::ast {

enum class ExprKind : std::uint8_t {
    Int,
    Float,
    String,
    Bool,
    Name,   // a variable, a global, or an intrinsic without arguments
    Call,   // name_(args_): a built-in, a function or an intrinsic
    Index,  // a_[args_]
    Member, // a_->name_
    Unary,  // op_ a_
    Binary, // a_ op_ b_
    And,
    Or,
    Not,
    List,  // [args_]
    Map,   // {args_[0]: args_[1], ...}
    Vector // (args_)
};

enum class Op : std::uint8_t { Add, Sub, Mul, Div, Mod, Pow, Eq, Ne, Lt, Le, Gt, Ge, Neg, Plus };

struct Expr {
    ExprKind kind_ = ExprKind::Int;
    Op op_ = Op::Add;
    std::int32_t line_ = 0;
    std::int64_t int_ = 0;
    double float_ = 0.0;
    bool bool_ = false;
    bool parens_ = false; // a call written with parentheses
    bool split_ = false;  // an argument marked "::" (the call is split over its elements)
    std::string name_;    // lower case (names, members); the content of a string
    std::string raw_;     // a name as written
    Expr* a_ = nullptr;
    Expr* b_ = nullptr;
    std::vector<Expr*> args_;
};

enum class StmtKind : std::uint8_t {
    Assign,  // targets_[0] op_ value_
    Split,   // targets_ = value_
    Call,    // value_ (its result dropped; in inline code, the value to print)
    If,      // arms_, else_
    While,   // value_, body_
    For,     // name_ = from_, to_, step_; body_
    Foreach, // name_ in value_; body_
    Break,
    Continue,
    Return,  // value_ (may be null)
    Local,   // names_ (value_: the value a typed declaration gives them where it stands)
    Global,  // names_
    Command, // lines_
    Case,    // value_ once, then arms_ (cond_: the case's value)
    Section, // body_
    ExitSection,
    Lock,         // body_ (one statement)
    WhileStepping // the function is called while the model steps
};

enum class AssignOp : std::uint8_t { Set, Add, Sub, Mul, Div };

struct Stmt;

struct Arm {
    Expr* cond_ = nullptr;
    std::vector<Stmt*> body_;
    std::int32_t line_ = 0;
};

struct Stmt {
    StmtKind kind_ = StmtKind::Call;
    AssignOp op_ = AssignOp::Set;
    std::int32_t line_ = 0;
    std::int32_t endLine_ = 0; // the line that closes a block
    // Where the statement stands on its first line: its first column and the one after the
    // last token of that line (from 0).
    std::int32_t column_ = 0;
    std::int32_t endColumn_ = 0;
    std::vector<Expr*> targets_;
    Expr* value_ = nullptr;
    std::vector<Arm> arms_;
    std::vector<Stmt*> else_;
    bool hasElse_ = false;
    bool rightSplit_ = false; // the value is marked "!!" (split over a split target)
    std::string name_;
    std::string raw_;
    Expr* from_ = nullptr;
    Expr* to_ = nullptr;
    Expr* step_ = nullptr;
    std::vector<Stmt*> body_;
    std::vector<std::string> names_;
    std::vector<std::string> rawNames_;
    std::vector<lex::SourceLine> lines_;
};

// The parsed code of one definition or one inline line.
struct Tree {
    std::vector<Stmt*> body_;
    std::int32_t firstLine_ = 0;
    std::int32_t endLine_ = 0; // the line of "end" (the last line for inline code)
    std::map<std::int32_t, lex::Span> spans_; // the columns each line's tokens cover

    Expr* newExpr(ExprKind kind, std::int32_t line)
    {
        Expr& e = exprs_.emplace_back();
        e.kind_ = kind;
        e.line_ = line;
        return &e;
    }
    Stmt* newStmt(StmtKind kind, std::int32_t line)
    {
        Stmt& s = stmts_.emplace_back();
        s.kind_ = kind;
        s.line_ = line;
        return &s;
    }

private:
    std::deque<Expr> exprs_;
    std::deque<Stmt> stmts_;
};

} // namespace tavi::ast
