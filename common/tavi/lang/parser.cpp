// The tavi parser (see parser.h).
#include "tavi/lang/parser.h"

#include "base/src/build.h"

#include <algorithm>

namespace tavi::parse {

namespace {

using lex::Keyword;
using lex::Tok;
using namespace ast;

// Deeper nesting than this (of expressions or of blocks) is refused, so that no source can
// exhaust the C++ stack.
constexpr int maxDepth = 200;

// A recursive descent parser: each method starts with its construct's first token current and
// leaves the token after the construct current, except block(), which leaves the closer for its
// caller. Nodes are made by the tree, and Lexer::error never returns, so code after a failed check
// can rely on what was checked.
class Parser {
public:
    Parser(lex::Lexer& lexer, Tree& tree) : lx_(lexer), tree_(tree) {}

    // function := { statement } "end" EOL { EOL }
    void function()
    {
        tree_.firstLine_ = lx_.line();
        const Block b = block(tree_.body_, true);
        // block() also stops at closers that belong to inner constructs. Here only 'end' is right:
        // a stray 'endif' at the top level is reported as "'endif' without its block.", and the
        // end of the source as a missing 'end'.
        if (b.closer_ == Keyword::None)
            lx_.error("The definition has no 'end'.");
        if (b.closer_ != Keyword::End)
            lx_.error(build("'{}' without its block.", cur().text_));
        tree_.endLine_ = lx_.line();
        lx_.advance();
        // This accepts the end of the source too, so 'end' may be the last thing in the text.
        // Further empty lines are skipped before the check for trailing code.
        expectEol();
        while (at(Tok::Eol))
            lx_.advance();
        if (!at(Tok::Eof))
            lx_.error("Nothing but comments may follow 'end'.");
        // The spans are copied last, once the lexer has reached the end of the source and its map
        // covers every line it scanned.
        tree_.spans_ = lx_.spans();
    }

    // inline := statement-or-expression EOL
    void inlineCode()
    {
        tree_.firstLine_ = lx_.line();
        while (at(Tok::Eol))
            lx_.advance();
        if (at(Tok::Eof))
            lx_.error("There is no inline code.");
        if (at(Tok::Keyword)) {
            // These words get a message of their own. 'not', 'true' and 'false' go on to simple(),
            // as they can begin an expression. Other keywords, such as 'global', go there too and
            // fail in primary() with "Expected a value".
            switch (lx_.current().keyword_) {
            case Keyword::If:
            case Keyword::Loop:
            case Keyword::Command:
            case Keyword::Break:
            case Keyword::Continue:
            case Keyword::Return:
            case Keyword::Local:
            case Keyword::Define:
            case Keyword::Operator:
            case Keyword::End:
            case Keyword::Else:
            case Keyword::Elseif:
            case Keyword::Endif:
            case Keyword::Endloop:
            case Keyword::Endcommand:
            case Keyword::Exit:
            case Keyword::Caseof:
            case Keyword::Case:
            case Keyword::Endcase:
            case Keyword::Section:
            case Keyword::Endsection:
            case Keyword::Lock:
            case Keyword::Whilestepping:
            case Keyword::ConstitutiveModel:
                lx_.error(build("'{}' cannot stand in inline code.", lx_.current().text_));
            default:
                break;
            }
        }
        // The column has to be saved now, because parsing moves the current token past the
        // statement. place() waits until the statement is read, since the lexer's span of a line
        // grows as its tokens are scanned.
        const std::int32_t column = cur().column_;
        Stmt* s = simple(true);
        tree_.body_.push_back(s);
        // The end line is read before the trailing line ends are skipped; afterwards the current
        // token would already stand further down.
        tree_.endLine_ = lx_.line();
        while (at(Tok::Eol))
            lx_.advance();
        if (!at(Tok::Eof))
            lx_.error("Inline code is one statement.");
        place(s, column);
        tree_.spans_ = lx_.spans();
    }

private:
    // What stopped a block: the closing keyword and its line. None means that the source ran out
    // before a closer came.
    struct Block {
        Keyword closer_ = Keyword::None;
        std::int32_t line_ = 0;
    };

    bool at(Tok k) const { return lx_.current().kind_ == k; }
    bool atKeyword(Keyword k) const
    {
        return lx_.current().kind_ == Tok::Keyword && lx_.current().keyword_ == k;
    }
    const lex::Token& cur() const { return lx_.current(); }

    // Names are quoted as the user wrote them, keywords by their text, and other tokens by the
    // lexer's description. With a string where a parenthesis should close, expect() yields
    // "Expected ')', found a string."
    [[noreturn]] void unexpected(const char* wanted) const
    {
        const lex::Token& t = cur();
        std::string found;
        switch (t.kind_) {
        case Tok::Name:
            found = build("'{}'", t.raw_);
            break;
        case Tok::Keyword:
            found = build("'{}'", t.text_);
            break;
        case Tok::Int:
        case Tok::Float:
            found = build("the number {}", t.raw_);
            break;
        case Tok::String:
            found = "a string";
            break;
        default:
            found = lex::describe(t.kind_);
            break;
        }
        lx_.error(build("Expected {}, found {}.", wanted, found));
    }

    void expect(Tok k)
    {
        if (!at(k))
            unexpected(lex::describe(k));
        lx_.advance();
    }
    // Takes one line end. The end of the source is accepted but stays current, so a last line
    // needs no line end and callers still see Eof when they test for it.
    void expectEol()
    {
        if (!at(Tok::Eol) && !at(Tok::Eof))
            unexpected("end of line");
        if (at(Tok::Eol))
            lx_.advance();
    }
    // Returns the lower-case name and, when raw is not null, stores the spelling as written. Both
    // are copied before advance(), because cur() refers to the lexer's own token, which advance()
    // replaces.
    std::string name(std::string* raw)
    {
        if (!at(Tok::Name))
            unexpected("a name");
        std::string n = cur().text_;
        if (raw)
            *raw = cur().raw_;
        lx_.advance();
        return n;
    }

    // Counts one level of nesting for as long as the object lives; the 201st level raises the
    // error. Blocks and expressions share the count. In a function body, 'x = 1' uses two levels
    // (block and expr), and each parenthesis around the 1 adds two more (primary and expr), so 99
    // pairs reach 200 and a hundredth is refused.
    struct Depth {
        explicit Depth(Parser& p) : p_(p)
        {
            if (++p_.depth_ > maxDepth)
                p_.lx_.error("The code is nested too deeply.");
        }
        ~Depth() { --p_.depth_; }
        Parser& p_;
    };

    // block := { statement } closer      (the closer is left current)
    // closer := "end" | "else" | "elseif" | "endif" | "endloop" | "case" | "endcase"
    //         | "endsection" | end of source
    Block block(std::vector<Stmt*>& out, bool top)
    {
        Depth d(*this);
        for (;;) {
            if (at(Tok::Eol)) {
                lx_.advance();
                continue;
            }
            if (at(Tok::Eof))
                return {Keyword::None, cur().line_};
            if (at(Tok::Keyword)) {
                const Keyword k = cur().keyword_;
                // The closer is not consumed, because its meaning depends on the caller: 'else'
                // continues an if, 'case' starts the next arm of a caseof, and either one is an
                // error in a loop. The caller compares the returned keyword with what it expects.
                if (k == Keyword::End || k == Keyword::Else || k == Keyword::Elseif ||
                    k == Keyword::Endif || k == Keyword::Endloop || k == Keyword::Case ||
                    k == Keyword::Endcase || k == Keyword::Endsection)
                    return {k, cur().line_};
                // commandSection() takes its closing line raw, so an 'endcommand' that arrives
                // here as a token has no open section.
                if (k == Keyword::Endcommand)
                    lx_.error("'endcommand' without 'command'.");
                if (k == Keyword::Define || k == Keyword::Operator)
                    lx_.error(build("'{}' inside a definition.", cur().text_));
            }
            // Each statement consumes its own line end, so the next round starts at a new line, an
            // empty one or a closer.
            out.push_back(statement());
            (void)top;
        }
    }

    // statement := if | loop | caseof | section | "break" | "continue" | "return" [ expr ]
    //            | "exit" [ "loop" | "section" ] | "local" names | "global" names
    //            | declaration | "lock" statement | "whilestepping" | command | simple
    // declaration := ( "int" | "float" | "string" ) names | "array" name "(" exprs ")"
    //              | ( "struct" | "structure" ) name name
    // Where a statement that starts at `column` stands: up to the end of its first line.
    void place(Stmt* s, std::int32_t column) const
    {
        s->column_ = column;
        // The span covers the whole line, so a one-line 'if' and the statement after its 'then'
        // get the same end column. For 'x = 1' starting at column 4 the end is 9. If the line has
        // no span, the range is empty and stands at the starting column.
        const auto it = lx_.spans().find(s->line_);
        s->endColumn_ = it != lx_.spans().end() ? std::max(it->second.second, column) : column;
    }

    // Wraps statementAt() so that every nested statement gets its columns as well. The start is
    // noted before parsing and the end is looked up after it, when the tokens of the first line
    // have been scanned.
    Stmt* statement()
    {
        const std::int32_t column = cur().column_;
        Stmt* s = statementAt();
        place(s, column);
        return s;
    }

    Stmt* statementAt()
    {
        const std::int32_t line = cur().line_;
        // Two names in a row can only be a declaration. When the first is not a type word,
        // declaration() returns null without consuming anything, and 'foo bar' falls through to
        // simple(), after which expectEol() reports 'bar'.
        if (at(Tok::Name) && lx_.peek().kind_ == Tok::Name)
            if (Stmt* s = declaration())
                return s;
        if (at(Tok::Keyword)) {
            switch (cur().keyword_) {
            case Keyword::If:
                return ifStatement();
            case Keyword::Loop:
                return loopStatement();
            case Keyword::Caseof:
                return caseStatement();
            case Keyword::Section: {
                // The section counts one level and its block another, as the other block
                // statements do, so nested blocks use up the limit two levels at a time.
                Depth d(*this);
                Stmt* s = tree_.newStmt(StmtKind::Section, line);
                lx_.advance();
                closedBody(s, Keyword::Endsection, "endsection", line);
                return s;
            }
            // The word after 'exit' picks the node: 'exit loop' becomes the same Break as 'break',
            // 'exit section' has its own kind, and a bare 'exit' becomes a Return without a value,
            // just like a bare 'return'.
            case Keyword::Exit: {
                lx_.advance();
                Stmt* s = nullptr;
                if (atKeyword(Keyword::Loop)) {
                    s = tree_.newStmt(StmtKind::Break, line);
                    lx_.advance();
                } else if (atKeyword(Keyword::Section)) {
                    s = tree_.newStmt(StmtKind::ExitSection, line);
                    lx_.advance();
                } else {
                    s = tree_.newStmt(StmtKind::Return, line);
                }
                expectEol();
                return s;
            }
            case Keyword::Lock: {
                Stmt* s = tree_.newStmt(StmtKind::Lock, line);
                lx_.advance();
                // This test also rejects 'lock lock x'. Without it the call of statement() below
                // could recurse once per 'lock' with no Depth to count it.
                if (opensBlock())
                    lx_.error("'lock' takes one statement on its line.");
                // No expectEol() follows, because the inner statement has already consumed the end
                // of the line they share.
                s->body_.push_back(statement());
                return s;
            }
            case Keyword::Whilestepping: {
                Stmt* s = tree_.newStmt(StmtKind::WhileStepping, line);
                lx_.advance();
                expectEol();
                return s;
            }
            case Keyword::ConstitutiveModel:
                lx_.error("Script-defined constitutive models are not supported.");
            case Keyword::Command:
                return commandSection();
            case Keyword::Break:
            case Keyword::Continue: {
                Stmt* s = tree_.newStmt(
                    cur().keyword_ == Keyword::Break ? StmtKind::Break : StmtKind::Continue, line);
                lx_.advance();
                expectEol();
                return s;
            }
            case Keyword::Return: {
                Stmt* s = tree_.newStmt(StmtKind::Return, line);
                lx_.advance();
                // A bare 'return' leaves value_ as newStmt() made it; anything else on the line
                // must be one whole expression.
                if (!at(Tok::Eol) && !at(Tok::Eof))
                    s->value_ = expr();
                expectEol();
                return s;
            }
            case Keyword::Local:
            case Keyword::Global: {
                Stmt* s = tree_.newStmt(
                    cur().keyword_ == Keyword::Local ? StmtKind::Local : StmtKind::Global, line);
                lx_.advance();
                // Commas between the names are optional: 'local a, b c' declares three names. A
                // trailing comma is an error, because once it is skipped name() must find another
                // name.
                do {
                    if (at(Tok::Comma))
                        lx_.advance();
                    std::string raw;
                    s->names_.push_back(name(&raw));
                    s->rawNames_.push_back(raw);
                } while (at(Tok::Name) || at(Tok::Comma));
                expectEol();
                return s;
            }
            default:
                break;
            }
        }
        // What is left is an assignment, a call or a bare name. A misplaced keyword such as 'then'
        // also comes here and is refused by primary().
        Stmt* s = simple(false);
        expectEol();
        return s;
    }

    // Whether the current token opens a block (or is one of the words that only stand in one).
    bool opensBlock() const
    {
        if (!at(Tok::Keyword))
            return false;
        // Used where only a statement that fits on one line may follow, after 'lock' and after a
        // one-line 'then'. Words such as 'break', 'return' and 'local' are not listed and so are
        // allowed there.
        switch (cur().keyword_) {
        case Keyword::If:
        case Keyword::Loop:
        case Keyword::Caseof:
        case Keyword::Section:
        case Keyword::Command:
        case Keyword::Lock:
        case Keyword::Whilestepping:
            return true;
        default:
            return false;
        }
    }

    // A typed declaration when the current name is a type word followed by a name; null
    // otherwise (int(x) and the like are calls).
    Stmt* declaration()
    {
        // The text is in lower case, so 'INT i' is a declaration too. It is copied because the
        // token changes once the type word is consumed.
        const std::string word = cur().text_;
        Expr* value = nullptr;
        const std::int32_t line = cur().line_;
        if (word == "int") {
            value = tree_.newExpr(ExprKind::Int, line);
        } else if (word == "float") {
            value = tree_.newExpr(ExprKind::Float, line);
        } else if (word == "string") {
            value = tree_.newExpr(ExprKind::String, line);
        } else if (word == "array" || word == "struct" || word == "structure") {
            // Arrays and structures are declared as if assigned from a call: 'array a(3, 4)' gives
            // the Local a the value array(3, 4), and 'struct p Point' gives p the value
            // struct("Point"). 'structure' is folded into 'struct', so later stages meet one
            // spelling.
            value = tree_.newExpr(ExprKind::Call, line);
            value->name_ = word == "array" ? "array" : "struct";
            value->raw_ = value->name_;
            value->parens_ = true;
        } else {
            // Nothing has been consumed at this point, so the caller can still parse the name as
            // the start of another statement.
            return nullptr;
        }
        Stmt* s = tree_.newStmt(StmtKind::Local, line);
        s->value_ = value;
        lx_.advance();
        if (value->kind_ != ExprKind::Call) {
            // All names of the statement share one value node: 'int i, j' makes a single Local
            // with two names and one Int expression.
            do {
                if (at(Tok::Comma))
                    lx_.advance();
                std::string raw;
                s->names_.push_back(name(&raw));
                s->rawNames_.push_back(raw);
            } while (at(Tok::Name) || at(Tok::Comma));
        } else {
            std::string raw;
            s->names_.push_back(name(&raw));
            s->rawNames_.push_back(raw);
            if (value->name_ == "array") {
                expect(Tok::LParen);
                exprs(value->args_);
                expect(Tok::RParen);
            } else {
                // The variable comes first and the type second. The type name is kept as written,
                // not in lower case, and passed as a string argument.
                Expr* type = tree_.newExpr(ExprKind::String, cur().line_);
                std::string rawType;
                name(&rawType);
                type->name_ = rawType;
                value->args_.push_back(type);
            }
        }
        expectEol();
        return s;
    }

    // caseof := ( "caseof" | "case_of" ) expr EOL { "case" expr EOL block }
    //           ( "endcase" | "end" ) EOL
    Stmt* caseStatement()
    {
        Depth d(*this);
        Stmt* s = tree_.newStmt(StmtKind::Case, cur().line_);
        lx_.advance();
        s->value_ = expr();
        expectEol();
        // Empty lines before the first 'case' are skipped here; later ones are taken by the
        // block() of the arm before them.
        while (at(Tok::Eol))
            lx_.advance();
        for (;;) {
            // Reached with a closer only when no 'case' has been read, so an empty caseof is
            // accepted. After an arm, the closer is tested below instead.
            if (atKeyword(Keyword::Endcase) || atKeyword(Keyword::End))
                break;
            if (!atKeyword(Keyword::Case)) {
                if (at(Tok::Eof))
                    lx_.error(build("The block opened at line {} has no 'endcase'.", s->line_));
                lx_.error(build("Only 'case' lines may follow 'caseof' (block opened at line {}).",
                                s->line_));
            }
            ast::Arm arm;
            arm.line_ = cur().line_;
            lx_.advance();
            // The value is read with expr(), not condition(), so '=' does not compare here: 'case
            // x = 1' stops after x and expectEol() reports the '='.
            arm.cond_ = expr();
            expectEol();
            const Block b = block(arm.body_, false);
            s->arms_.push_back(std::move(arm));
            if (closes(b, Keyword::Endcase))
                break;
            // If the closer is 'case', it is still current and the loop starts the next arm with
            // it. Any other word, such as a stray 'endif', is an error.
            if (b.closer_ != Keyword::Case)
                blockError(b, "endcase", s->line_);
        }
        s->endLine_ = cur().line_;
        lx_.advance();
        expectEol();
        return s;
    }

    // simple := target { "," target } assignop [ "!!" ] expr | expr
    // assignop := "=" | "+=" | "-=" | "*=" | "/="
    Stmt* simple(bool inlineCode)
    {
        const std::int32_t line = cur().line_;
        std::vector<Expr*> targets;
        // Whether this is a target or a value is not known until the operator is seen, so
        // everything on the left is parsed as an expression and checked later. It works because
        // compare() leaves '=' alone outside a condition: in 'a = b' the first expression is just
        // a.
        targets.push_back(expr());
        while (at(Tok::Comma)) {
            lx_.advance();
            targets.push_back(expr());
        }
        AssignOp op = AssignOp::Set;
        bool assign = true;
        switch (cur().kind_) {
        case Tok::Assign:
            op = AssignOp::Set;
            break;
        case Tok::PlusAssign:
            op = AssignOp::Add;
            break;
        case Tok::MinusAssign:
            op = AssignOp::Sub;
            break;
        case Tok::StarAssign:
            op = AssignOp::Mul;
            break;
        case Tok::SlashAssign:
            op = AssignOp::Div;
            break;
        default:
            assign = false;
            break;
        }
        if (!assign) {
            if (targets.size() > 1)
                unexpected("'='");
            Expr* e = targets.front();
            // A bare name counts as a call without arguments and is allowed. In a definition, 'a +
            // 1' or 'a == b' on its own line is refused, while inline code may be any expression.
            if (!inlineCode && e->kind_ != ExprKind::Call && e->kind_ != ExprKind::Name)
                lx_.error("An expression alone is not a statement.", line);
            Stmt* s = tree_.newStmt(StmtKind::Call, line);
            s->value_ = e;
            return s;
        }
        lx_.advance();
        if (targets.size() > 1 && op != AssignOp::Set)
            lx_.error("A split assignment takes '='.", line);
        // The check has to wait until here, since the same expressions would have been valid as a
        // call or as inline code.
        for (Expr* t : targets)
            checkTarget(t);
        // 'a, b = f(x)' becomes a Split with two targets, and a single target gives an Assign.
        // Only the Assign can carry an operator other than Set.
        Stmt* s = tree_.newStmt(targets.size() > 1 ? StmtKind::Split : StmtKind::Assign, line);
        s->op_ = op;
        s->targets_ = std::move(targets);
        if (at(Tok::SplitBang)) {
            s->rightSplit_ = true;
            lx_.advance();
        }
        // The value ends before a further '=', so 'a = b = 1' is not a chained assignment: the
        // caller finds the second '=' where the line should end.
        s->value_ = expr();
        return s;
    }

    // Follows an index or member chain down to its base, which must be a name or a call. 'a->b[2]'
    // passes through Index and Member to the name a; '(1, 2)->x' ends at a vector and is refused.
    void checkTarget(const Expr* t) const
    {
        switch (t->kind_) {
        case ExprKind::Name:
        case ExprKind::Call:
            return;
        case ExprKind::Index:
        case ExprKind::Member:
            checkTarget(t->a_);
            return;
        default:
            lx_.error("This cannot be assigned to.", t->line_);
        }
    }

    // if := "if" condition "then" statement EOL       (one line: no "endif")
    //     | "if" condition [ "then" ] EOL block
    //       { ( "else" "if" | "elseif" ) condition [ "then" ] EOL block }
    //       [ "else" EOL block ] ( "endif" | "end" ) EOL
    Stmt* ifStatement()
    {
        Depth d(*this);
        Stmt* s = tree_.newStmt(StmtKind::If, cur().line_);
        lx_.advance();
        for (;;) {
            Arm arm;
            arm.line_ = cur().line_;
            // For a later arm, the keyword has already been consumed, so arm.line_ above is the
            // line where its condition starts.
            arm.cond_ = condition();
            if (atKeyword(Keyword::Then)) {
                lx_.advance();
                // if E then S: a statement after "then" is the whole conditional.
                if (s->arms_.empty() && !at(Tok::Eol) && !at(Tok::Eof)) {
                    if (opensBlock())
                        lx_.error("A one-line 'if' takes one statement after 'then'.");
                    // The statement consumes the line end, so the method returns without looking
                    // for a closer. Only the first arm can take this form: after 'elseif ... then'
                    // the line must end.
                    arm.body_.push_back(statement());
                    s->arms_.push_back(std::move(arm));
                    s->endLine_ = s->line_;
                    return s;
                }
            }
            expectEol();
            const Block b = block(arm.body_, false);
            // The arm is stored before its closer is examined, so the arms stay in source order
            // whichever way the chain goes on.
            s->arms_.push_back(std::move(arm));
            if (b.closer_ == Keyword::Elseif) {
                lx_.advance();
                continue;
            }
            if (b.closer_ == Keyword::Else) {
                lx_.advance();
                // 'else if' on one line adds another arm to this statement and shares its 'endif'.
                // An 'if' on the line after 'else' is a nested statement in the else block and
                // needs a closer of its own.
                if (atKeyword(Keyword::If)) {
                    lx_.advance();
                    continue;
                }
                expectEol();
                // Set apart from else_, so that an 'else' with an empty body can still be told
                // from none.
                s->hasElse_ = true;
                const Block e = block(s->else_, false);
                // Nothing but the closer may follow the else block. A second 'else' or a late
                // 'elseif' ends that block and is reported by blockError().
                if (!closes(e, Keyword::Endif))
                    blockError(e, "endif", s->line_);
            } else if (!closes(b, Keyword::Endif)) {
                blockError(b, "endif", s->line_);
            }
            break;
        }
        s->endLine_ = cur().line_;
        lx_.advance();
        expectEol();
        return s;
    }

    // A block ends with its own closer or with a plain "end".
    static bool closes(const Block& b, Keyword own)
    {
        return b.closer_ == own || b.closer_ == Keyword::End;
    }

    // Must be called while the closer is still current, because the message takes the found word
    // from cur(). The opening line is given so that the user can find the block that was left
    // open.
    [[noreturn]] void blockError(const Block& b, const char* closer, std::int32_t opened) const
    {
        if (b.closer_ == Keyword::None)
            lx_.error(build("The block opened at line {} has no '{}'.", opened, closer));
        lx_.error(build("Expected '{}' to close the block opened at line {}, found '{}'.", closer,
                        opened, cur().text_));
    }

    // loop := "loop" ( name "(" expr "," expr [ "," expr ] ")" | "while" condition
    //                | "for" name "=" expr "," expr [ "," expr ] | "foreach" name expr )
    //         EOL block ( "endloop" | "end" ) EOL
    // The rest of a block's header line, its body and the closer that must end it (or a plain
    // "end"), which stands alone on its line.
    void closedBody(Stmt* s, Keyword closer, const char* closerText, std::int32_t line)
    {
        expectEol();
        const Block b = block(s->body_, false);
        if (!closes(b, closer))
            blockError(b, closerText, line);
        // endLine_ is the line of the closer, so it has to be taken before the closer is consumed.
        s->endLine_ = cur().line_;
        lx_.advance();
        expectEol();
    }

    // A counted loop's "A, B [, S]".
    void bounds(Stmt* s)
    {
        s->from_ = expr();
        expect(Tok::Comma);
        s->to_ = expr();
        // Without a third value step_ is left unset here, so its absence stays visible in the
        // tree.
        if (at(Tok::Comma)) {
            lx_.advance();
            s->step_ = expr();
        }
    }

    // Each form reads only its header, and closedBody() then handles the line end, the body and
    // the closer. 'loop i (1, 10, 2)' and 'loop for i = 1, 10, 2' give the same For node, so later
    // stages see one kind of counted loop.
    Stmt* loopStatement()
    {
        Depth d(*this);
        const std::int32_t line = cur().line_;
        lx_.advance();
        Stmt* s = nullptr;
        if (at(Tok::Name) && lx_.peek().kind_ == Tok::LParen) {
            // loop NAME (A, B [, S]): the counted loop.
            s = tree_.newStmt(StmtKind::For, line);
            // name() returns the lower-case form for name_ and fills raw_ with the spelling as
            // written.
            s->name_ = name(&s->raw_);
            expect(Tok::LParen);
            bounds(s);
            expect(Tok::RParen);
        } else if (atKeyword(Keyword::While)) {
            lx_.advance();
            s = tree_.newStmt(StmtKind::While, line);
            s->value_ = condition();
        } else if (atKeyword(Keyword::For)) {
            lx_.advance();
            s = tree_.newStmt(StmtKind::For, line);
            s->name_ = name(&s->raw_);
            expect(Tok::Assign);
            bounds(s);
        } else if (atKeyword(Keyword::Foreach)) {
            lx_.advance();
            s = tree_.newStmt(StmtKind::Foreach, line);
            s->name_ = name(&s->raw_);
            // The expression follows the name directly, with no word between them: 'loop foreach p
            // list' walks list with p.
            s->value_ = expr();
        } else {
            // This call does not return, so s is not null after the chain.
            unexpected("a name, 'while', 'for' or 'foreach'");
        }
        closedBody(s, Keyword::Endloop, "endloop", line);
        return s;
    }

    // command := "command" EOL { line } ( "endcommand" | "end_command" ) EOL
    // The lines between are taken raw.
    Stmt* commandSection()
    {
        const std::int32_t line = cur().line_;
        Stmt* s = tree_.newStmt(StmtKind::Command, line);
        lx_.advance();
        // The line end is checked but not consumed. rawLine() needs it to be the current token,
        // and an advance() here would make the lexer split the first command line into tokens.
        if (!at(Tok::Eol))
            unexpected("end of line");
        for (;;) {
            const lex::SourceLine* raw = nullptr;
            if (!lx_.rawLine(&raw))
                lx_.error(
                    build("The command section opened at line {} has no 'endcommand'.", line));
            // The closing line is not stored; only its number is kept. The lines before it are
            // copied with their own line numbers.
            if (closesCommand(raw->text_)) {
                s->endLine_ = raw->line_;
                break;
            }
            s->lines_.push_back(*raw);
        }
        // Moves from the header's line end to the first token after the section. closesCommand()
        // has already checked the rest of the closing line, so no expectEol() is needed.
        lx_.advance();
        return s;
    }

    // Decides on the raw text whether a line ends the section: its first word must be the closer
    // in either spelling and any letter case, followed only by blanks or a ';'. For '  EndCommand
    // ; done' the word runs from 2 to 12 and the ';' after the blank accepts it. 'endcommand x' is
    // not a closer and stays a command line.
    static bool closesCommand(const std::string& text)
    {
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != ';' &&
               text[j] != '\r')
            ++j;
        std::string word = text.substr(i, j - i);
        for (char& c : word)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (word != "endcommand" && word != "end_command")
            return false;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r'))
            ++j;
        return j == text.size() || text[j] == ';';
    }

    // expr := orexpr
    // orexpr := andexpr { "or" andexpr }
    Expr* expr()
    {
        // Every bracketed or nested expression comes back through here, which is how its depth is
        // counted. The loop makes 'or' group from the left and bind loosest: 'a or b and c'
        // becomes Or(a, And(b, c)).
        Depth d(*this);
        Expr* e = andExpr();
        while (atKeyword(Keyword::Or)) {
            Expr* o = tree_.newExpr(ExprKind::Or, cur().line_);
            lx_.advance();
            o->a_ = e;
            o->b_ = andExpr();
            e = o;
        }
        return e;
    }

    // andexpr := notexpr { "and" notexpr }
    Expr* andExpr()
    {
        Expr* e = notExpr();
        while (atKeyword(Keyword::And)) {
            Expr* o = tree_.newExpr(ExprKind::And, cur().line_);
            lx_.advance();
            o->a_ = e;
            o->b_ = notExpr();
            e = o;
        }
        return e;
    }

    // notexpr := "not" notexpr | compare
    Expr* notExpr()
    {
        // 'not' stands above the comparisons, so 'not a == b' negates the whole comparison. The
        // operand of '==' is an additive, so 'a == not b' is an error unless the 'not' is put in
        // parentheses.
        if (atKeyword(Keyword::Not)) {
            Depth d(*this);
            Expr* o = tree_.newExpr(ExprKind::Not, cur().line_);
            lx_.advance();
            o->a_ = notExpr();
            return o;
        }
        return compare();
    }

    // condition := expr, in which "=" compares like "=="
    Expr* condition()
    {
        // The count stays raised for the whole expression, including parentheses and arguments, so
        // in 'if f(a = 1)' the '=' compares as well.
        ++condition_;
        Expr* e = expr();
        --condition_;
        return e;
    }

    // compare := additive [ ( "==" | "!=" | "<" | "<=" | ">" | ">=" ) additive ]
    //            (and "=" as "==" in a condition)
    Expr* compare()
    {
        Expr* e = additive();
        Op op;
        switch (cur().kind_) {
        case Tok::Assign:
            // Outside a condition '=' ends the expression and is left for simple(), which takes it
            // as the assignment.
            if (!condition_)
                return e;
            op = Op::Eq;
            break;
        case Tok::Eq:
            op = Op::Eq;
            break;
        case Tok::Ne:
            op = Op::Ne;
            break;
        case Tok::Lt:
            op = Op::Lt;
            break;
        case Tok::Le:
            op = Op::Le;
            break;
        case Tok::Gt:
            op = Op::Gt;
            break;
        case Tok::Ge:
            op = Op::Ge;
            break;
        default:
            return e;
        }
        Expr* o = tree_.newExpr(ExprKind::Binary, cur().line_);
        lx_.advance();
        o->op_ = op;
        o->a_ = e;
        o->b_ = additive();
        // One comparison is the limit: 'a < b < c' is refused here instead of comparing a truth
        // value with c. Outside a condition a following '=' is let through, and 'a < b = 1' then
        // fails in checkTarget().
        switch (cur().kind_) {
        case Tok::Assign:
            if (!condition_)
                break;
            [[fallthrough]];
        case Tok::Eq:
        case Tok::Ne:
        case Tok::Lt:
        case Tok::Le:
        case Tok::Gt:
        case Tok::Ge:
            lx_.error("Comparisons cannot be chained.");
        default:
            break;
        }
        return o;
    }

    // additive := term { ( "+" | "-" ) term }
    Expr* additive()
    {
        // Wrapping the result so far as the left operand groups from the left: '10 - 4 - 3' is (10
        // - 4) - 3 = 3, not 9.
        Expr* e = term();
        while (at(Tok::Plus) || at(Tok::Minus)) {
            Expr* o = tree_.newExpr(ExprKind::Binary, cur().line_);
            o->op_ = at(Tok::Plus) ? Op::Add : Op::Sub;
            lx_.advance();
            o->a_ = e;
            o->b_ = term();
            e = o;
        }
        return e;
    }

    // term := unary { ( "*" | "/" | "%" ) unary }
    Expr* term()
    {
        Expr* e = unary();
        while (at(Tok::Star) || at(Tok::Slash) || at(Tok::Percent)) {
            Expr* o = tree_.newExpr(ExprKind::Binary, cur().line_);
            // The operator must be read before advance() replaces the token. The three operators
            // have equal rank and group from the left, so '12 / 3 * 2' is 8.
            o->op_ = at(Tok::Star) ? Op::Mul : at(Tok::Slash) ? Op::Div : Op::Mod;
            lx_.advance();
            o->a_ = e;
            o->b_ = unary();
            e = o;
        }
        return e;
    }

    // unary := ( "-" | "+" ) unary | power
    Expr* unary()
    {
        // A sign applies to the whole power, so '-2^2' is -(2^2) = -4. Signs can be stacked, and
        // each one counts a level because this recursion does not pass through expr().
        if (at(Tok::Minus) || at(Tok::Plus)) {
            Depth d(*this);
            Expr* o = tree_.newExpr(ExprKind::Unary, cur().line_);
            o->op_ = at(Tok::Minus) ? Op::Neg : Op::Plus;
            lx_.advance();
            o->a_ = unary();
            return o;
        }
        return power();
    }

    // power := postfix [ "^" unary ]
    Expr* power()
    {
        Expr* e = postfix();
        if (at(Tok::Caret)) {
            Depth d(*this);
            Expr* o = tree_.newExpr(ExprKind::Binary, cur().line_);
            o->op_ = Op::Pow;
            lx_.advance();
            o->a_ = e;
            // Taking a unary as the exponent allows '2^-1' and groups from the right: '2^3^2' is
            // 2^(3^2) = 2^9 = 512.
            o->b_ = unary();
            return o;
        }
        return e;
    }

    // postfix := primary { "(" [ arguments ] ")" | "[" exprs "]" | "->" name }
    // Only a name can be called.
    Expr* postfix()
    {
        Expr* e = primary();
        for (;;) {
            if (at(Tok::LParen)) {
                if (e->kind_ != ExprKind::Name)
                    lx_.error("Only a name can be called.");
                // The name node itself turns into the call and keeps its name, spelling and line.
                // parens_ tells 'f()' from a bare 'f', as both may have no arguments.
                e->kind_ = ExprKind::Call;
                e->parens_ = true;
                lx_.advance();
                if (!at(Tok::RParen))
                    arguments(e->args_);
                expect(Tok::RParen);
                // A call is not called again: f(1)(2) is an error.
                if (at(Tok::LParen))
                    lx_.error("Only a name can be called.");
            } else if (at(Tok::LBracket)) {
                Depth d(*this);
                Expr* i = tree_.newExpr(ExprKind::Index, cur().line_);
                lx_.advance();
                i->a_ = e;
                // At least one index is needed. 'm[1, 2]' is one Index with two arguments, whereas
                // 'm[1][2]' is an Index whose base is another Index.
                exprs(i->args_);
                expect(Tok::RBracket);
                e = i;
            } else if (at(Tok::Arrow)) {
                Depth d(*this);
                Expr* m = tree_.newExpr(ExprKind::Member, cur().line_);
                lx_.advance();
                m->a_ = e;
                // After '->' a keyword is an ordinary member name, so 'p->end' works and does not
                // close a block. Its spelling is taken from the token's text.
                if (at(Tok::Keyword)) {
                    m->name_ = cur().text_;
                    m->raw_ = cur().text_;
                    lx_.advance();
                } else {
                    m->name_ = name(&m->raw_);
                }
                e = m;
            } else {
                return e;
            }
        }
    }

    // arguments := argument { "," argument }     argument := [ "::" ] expr
    void arguments(std::vector<Expr*>& out)
    {
        for (;;) {
            const bool split = at(Tok::SplitColon);
            if (split)
                lx_.advance();
            out.push_back(expr());
            // The mark is read before the argument but can only be stored once expr() has made the
            // node. In 'f(::xs, 2)' the first argument is split and the second is not.
            out.back()->split_ = split;
            if (!at(Tok::Comma))
                return;
            lx_.advance();
        }
    }

    void exprs(std::vector<Expr*>& out)
    {
        out.push_back(expr());
        while (at(Tok::Comma)) {
            lx_.advance();
            out.push_back(expr());
        }
    }

    // primary := number | string | "true" | "false" | name
    //          | "(" expr [ "," expr [ "," expr ] ] ")"
    //          | "[" [ exprs ] "]" | "{" [ expr ":" expr { "," expr ":" expr } ] "}"
    Expr* primary()
    {
        // t refers to the lexer's current token, so each case copies what it needs before
        // advance(); afterwards t would show the next token. The line is copied here for the same
        // reason.
        const lex::Token& t = cur();
        const std::int32_t line = t.line_;
        switch (t.kind_) {
        case Tok::Int: {
            Expr* e = tree_.newExpr(ExprKind::Int, line);
            e->int_ = t.int_;
            lx_.advance();
            return e;
        }
        case Tok::Float: {
            Expr* e = tree_.newExpr(ExprKind::Float, line);
            e->float_ = t.float_;
            lx_.advance();
            return e;
        }
        case Tok::String: {
            Expr* e = tree_.newExpr(ExprKind::String, line);
            e->name_ = t.text_;
            lx_.advance();
            return e;
        }
        case Tok::Name: {
            Expr* e = tree_.newExpr(ExprKind::Name, line);
            e->name_ = t.text_;
            e->raw_ = t.raw_;
            lx_.advance();
            return e;
        }
        case Tok::Keyword:
            if (t.keyword_ == Keyword::True || t.keyword_ == Keyword::False) {
                Expr* e = tree_.newExpr(ExprKind::Bool, line);
                e->bool_ = t.keyword_ == Keyword::True;
                lx_.advance();
                return e;
            }
            break;
        case Tok::LParen: {
            Depth d(*this);
            lx_.advance();
            Expr* first = expr();
            // Parentheses around a single expression leave no node, so '(a)' is the same tree as
            // 'a'. A comma is what makes a vector.
            if (at(Tok::RParen)) {
                lx_.advance();
                return first;
            }
            Expr* v = tree_.newExpr(ExprKind::Vector, line);
            v->args_.push_back(first);
            while (at(Tok::Comma)) {
                lx_.advance();
                v->args_.push_back(expr());
            }
            expect(Tok::RParen);
            // The size is at least two here: without a comma the expect() above would already have
            // failed.
            if (v->args_.size() > 3)
                lx_.error("A vector has two or three components.", line);
            return v;
        }
        case Tok::LBracket: {
            Depth d(*this);
            Expr* l = tree_.newExpr(ExprKind::List, line);
            lx_.advance();
            if (!at(Tok::RBracket))
                exprs(l->args_);
            expect(Tok::RBracket);
            return l;
        }
        case Tok::LBrace: {
            Depth d(*this);
            Expr* m = tree_.newExpr(ExprKind::Map, line);
            lx_.advance();
            if (!at(Tok::RBrace)) {
                for (;;) {
                    // Keys and values alternate in one list: '{1: 2, 3: 4}' stores 1, 2, 3, 4, so
                    // entry i has its key at 2i and its value at 2i + 1.
                    m->args_.push_back(expr());
                    expect(Tok::Colon);
                    m->args_.push_back(expr());
                    if (!at(Tok::Comma))
                        break;
                    lx_.advance();
                }
            }
            expect(Tok::RBrace);
            return m;
        }
        default:
            break;
        }
        unexpected("a value");
    }

    lex::Lexer& lx_;
    Tree& tree_;
    int depth_ = 0;
    int condition_ = 0; // inside a condition: "=" compares
};

} // namespace

// The lexer and parser live only for this call, and the result is left in the tree. Statements are
// appended to its body, so the tree should be a fresh one. first is an index into lines, not a
// line number.
void parseFunction(const std::vector<lex::SourceLine>& lines, std::size_t first,
                   const lex::SourceInfo& info, Tree& tree)
{
    lex::Lexer lexer(lines, info, first);
    Parser(lexer, tree).function();
}

// Reads from the first of the given lines and, like parseFunction(), appends to the tree.
void parseInline(const std::vector<lex::SourceLine>& lines, const lex::SourceInfo& info, Tree& tree)
{
    lex::Lexer lexer(lines, info, 0);
    Parser(lexer, tree).inlineCode();
}

} // namespace tavi::parse
