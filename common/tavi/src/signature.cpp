// Parsing and writing intrinsic signatures (the grammar is in signature.h), and which values
// each type word accepts.
#include "tavi/src/signature.h"

#include "tavi/src/parameter.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

namespace tavi {

namespace {

// Turns the text of an intrinsic signature into a Signature, writes one back as text, and checks
// call arguments against it. Signature::parse builds a temporary Parser, whose constructor cuts
// the text into tokens before its parse() reads them left to right with one token of lookahead.
// Type words pass through SignatureTypes::add, which stores the word as written beside the kind
// that kindOf finds for it. The checks later use the kind alone, while text() and the error
// messages use the word. Malformed text and refused arguments are both reported by throwing
// Exception.
struct Token {
    enum Kind { Word, Open, Close, Comma, Slash, Less, Greater, Assign, End };
    Kind kind_ = End;
    std::string text_;
};

// '+' and '.' count as word characters, so "vec+" and "data.label_pnt" each come out as one token;
// types() and name() then refuse them in the wrong places. The cast is needed because isalnum is
// undefined for negative char values.
bool wordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '+';
}

// Good for one parse() only, since pos_ is never set back. tokens_ does not change after
// construction, so references returned by peek() and next() stay valid while parsing goes on.
class Parser {
public:
    explicit Parser(const IString& text) : text_(text) { tokenize(); }

    Signature parse()
    {
        Signature sig;
        // [ types assign ] name: a result is present when an assignment comes before the
        // argument list (or, without one, when the text holds an assignment at all).
        if (assignBeforeName()) {
            sig.result_ = types();
            expect(Token::Assign, "\":=\" expected after the result type");
        }
        sig.name_ = name();
        if (peek().kind_ == Token::Open) {
            next();
            if (peek().kind_ != Token::Close) {
                for (;;) {
                    sig.arguments_.push_back(argument());
                    if (peek().kind_ != Token::Comma)
                        break;
                    next();
                }
            }
            expect(Token::Close, "\")\" expected after the arguments");
        }
        // A second assignment makes the intrinsic settable: "flt := x() := flt" both gives and
        // accepts a number.
        if (peek().kind_ == Token::Assign) {
            next();
            sig.settable_ = true;
            sig.set_ = types();
        }
        if (peek().kind_ != Token::End)
            fail("unexpected text after the signature");
        // Refuses text such as "f(int)", which has no assignment on either side.
        if (sig.result_.empty() && !sig.settable_)
            fail("it neither gives a value nor accepts one");
        // Arguments are matched by position, so optional ones must come last: "f := g(int,<str>)"
        // passes, "f := g(<int>,str)" does not.
        bool optional = false;
        for (const SignatureArgument& a : sig.arguments_) {
            if (optional && !a.optional_)
                fail("a required argument follows an optional one");
            optional = optional || a.optional_;
        }
        return sig;
    }

private:
    [[noreturn]] void fail(const char* reason) const
    {
        throw Exception("Invalid intrinsic signature \"{}\": {}.", text_, reason);
    }

    void tokenize()
    {
        const std::string& s = text_;
        for (std::size_t i = 0; i < s.size();) {
            const char c = s[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            Token t;
            switch (c) {
            case '(': t.kind_ = Token::Open; break;
            case ')': t.kind_ = Token::Close; break;
            case ',': t.kind_ = Token::Comma; break;
            case '/': t.kind_ = Token::Slash; break;
            case '<': t.kind_ = Token::Less; break;
            case '>': t.kind_ = Token::Greater; break;
            case '=': t.kind_ = Token::Assign; break;
            // ":=" and a plain "=" give the same token. The extra step lands on '=', and the
            // shared ++i below then passes it.
            case ':':
                if (i + 1 < s.size() && s[i + 1] == '=') {
                    t.kind_ = Token::Assign;
                    ++i;
                    break;
                }
                fail("\":\" without \"=\"");
            default:
                if (!wordChar(c))
                    fail("unexpected character");
                t.kind_ = Token::Word;
                while (i < s.size() && wordChar(s[i]))
                    t.text_ += s[i++];
                tokens_.push_back(std::move(t));
                // The inner loop already stopped on the first character after the word, so the
                // shared ++i must be skipped or that character would be lost.
                continue;
            }
            ++i;
            tokens_.push_back(std::move(t));
        }
        // The closing End token lets peek() work without a bounds check, even for empty text.
        tokens_.push_back(Token());
    }

    // Decides what the first assignment means. "int := size(vec)" meets ":=" before "(", so "int"
    // is the result type; "size() := int" meets "(" first, so its assignment is the settable part.
    bool assignBeforeName() const
    {
        for (const Token& t : tokens_) {
            if (t.kind_ == Token::Open)
                return false;
            if (t.kind_ == Token::Assign)
                return true;
        }
        return false;
    }

    const Token& peek() const { return tokens_[pos_]; }
    // Returns the current token and steps past it, but stays on End, so pos_ never leaves tokens_.
    const Token& next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    void expect(Token::Kind kind, const char* reason)
    {
        if (peek().kind_ != kind)
            fail(reason);
        next();
    }

    // types := type { "/" type }; type := word [ "+" ]
    SignatureTypes types()
    {
        SignatureTypes out;
        for (;;) {
            if (peek().kind_ != Token::Word)
                fail("a type word expected");
            // Word tokens hold at least one character, so front() and back() are valid here. A '+'
            // may only be the last character, and not the whole word.
            const std::string& w = next().text_;
            const std::size_t plus = w.find('+');
            // Dots are allowed for the object part of pointer types ("data.label_pnt").
            if ((plus != std::string::npos && plus != w.size() - 1) || w == "+" ||
                w.front() == '.' || w.back() == '.')
                fail("a type word expected");
            out.add(IString(w));
            if (peek().kind_ != Token::Slash)
                break;
            next();
        }
        return out;
    }

    // name := word { "." word }
    IString name()
    {
        if (peek().kind_ != Token::Word)
            fail("a name expected");
        const std::string& w = next().text_;
        if (w.find('+') != std::string::npos || w.front() == '.' || w.back() == '.' ||
            w.find("..") != std::string::npos)
            fail("a name expected");
        return IString(w);
    }

    // argument := types | "<" types ">"
    SignatureArgument argument()
    {
        SignatureArgument a;
        if (peek().kind_ == Token::Less) {
            next();
            a.types_ = types();
            a.optional_ = true;
            expect(Token::Greater, "\">\" expected after an optional argument");
        } else {
            a.types_ = types();
        }
        return a;
    }

    IString text_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

} // namespace

SignatureType::Kind SignatureType::kindOf(const IString& word)
{
    static const std::pair<const char*, Kind> words[] = {
        {"bool", Bool},       {"int", Int},    {"flt", Float},    {"num", Number},
        {"str", String},      {"vec", Vector}, {"vec2", Vector2}, {"vec3", Vector3},
        {"vec+", VectorPlus}, {"ten", Tensor}, {"mat", Matrix},   {"list", List},
        {"map", Map},         {"arr", Array},  {"mem", Memory},   {"struct", Structure},
        {"index", Index},     {"any", Any},    {"pnt", Pointer}};
    const std::string w = word.toLower();
    // Whole words are tried before the suffixes, in lower case, so "INT" gives Int and a bare
    // "pnt" gives Pointer.
    for (const auto& [text, kind] : words)
        if (w == text)
            return kind;
    const auto ends = [&w](const char* suffix) {
        const std::size_t n = std::char_traits<char>::length(suffix);
        return w.size() > n && w.compare(w.size() - n, n, suffix) == 0;
    };
    // The object part of a pointer type: letters, digits, '_' and inner dots.
    const auto plainWord = [](const std::string& s) {
        for (char c : s)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
                return false;
        return !s.empty() && s.front() != '.' && s.back() != '.' &&
               s.find("..") == std::string::npos;
    };
    // Must come before the "_pnt" test, which "node_list_pnt" would also pass, as an object called
    // "node_list". The 9 and 4 are the suffix lengths.
    if (ends("_list_pnt") && plainWord(w.substr(0, w.size() - 9)))
        return ListPointer;
    if (ends("_pnt") && plainWord(w.substr(0, w.size() - 4)))
        return ObjectPointer;
    return Unknown;
}

bool SignatureType::accepts(const Parameter& v, std::uint32_t dim) const
{
    using T = ParameterType;
    const bool number = v.is(T::Int) || v.is(T::Double);
    switch (kind_) {
    case Bool: return v.is(T::Bool);
    // A Double passes when it is a whole number: 3.0 does, 3.5 does not. The finite test is needed
    // because infinity equals its own truncation.
    case Int:
        return v.is(T::Int) || (v.is(T::Double) && std::isfinite(v.asDouble()) &&
                                v.asDouble() == std::trunc(v.asDouble()));
    case Float:
    case Number: return number;
    case String: return v.is(T::String);
    case Vector: return v.is(dim == 2 ? T::Vect2 : T::Vect3);
    case Vector2: return v.is(T::Vect2);
    case Vector3: return v.is(T::Vect3);
    case VectorPlus: return v.is(dim == 2 ? T::Vect2 : T::Vect3) || number;
    case Tensor: return v.is(T::Tensor);
    case Matrix: return v.is(T::Matrix);
    case List: return v.is(T::List);
    case Map: return v.is(T::Map);
    case Array: return v.is(T::Array);
    case Memory: return v.is(T::Memory);
    case Structure: return v.is(T::Struct);
    case Index: return v.is(T::Index);
    case Any: return true;
    case Pointer:
    case ObjectPointer:
    case ListPointer: return v.is(T::Pointer);
    default: return false;
    }
}

bool SignatureTypes::has(SignatureType::Kind kind) const noexcept
{
    for (const SignatureType& t : alternatives_)
        if (t.kind_ == kind)
            return true;
    return false;
}

bool SignatureTypes::accepts(const Parameter& v, std::uint32_t dim) const
{
    for (const SignatureType& t : alternatives_)
        if (t.accepts(v, dim))
            return true;
    return false;
}

void SignatureTypes::add(const IString& word)
{
    SignatureType t;
    t.word_ = word;
    t.kind_ = SignatureType::kindOf(word);
    alternatives_.push_back(std::move(t));
}

IString SignatureTypes::text() const
{
    IString out;
    for (std::size_t i = 0; i < alternatives_.size(); ++i) {
        if (i)
            out += '/';
        out += alternatives_[i].word_;
    }
    return out;
}

void Signature::checkArguments(const Parameter* args, int n, std::uint32_t dim) const
{
    const int count = std::min(n, static_cast<int>(arguments_.size()));
    // A "vec+" may be given as one vector or as separate numbers, so argument positions no longer
    // line up with arguments_; one such argument anywhere turns off the check for the whole call.
    for (const SignatureArgument& a : arguments_)
        if (a.types_.has(SignatureType::VectorPlus))
            return;
    // Checks only positions present in both lists; too few or too many arguments raise no error
    // here.
    for (int i = 0; i < count; ++i) {
        const SignatureTypes& types = arguments_[static_cast<std::size_t>(i)].types_;
        const Parameter& v = args[i];
        // No kind but Any accepts a Reference, so references are let through unchecked.
        if (types.empty() || types.has(SignatureType::Any) || v.is(ParameterType::Reference))
            continue;
        if (!types.accepts(v, dim))
            throw Exception("Argument {} of {} must be {}, not {}.", i + 1, name_, types.text(),
                            v.typeName());
    }
}

Signature Signature::parse(const IString& text)
{
    return Parser(text).parse();
}

IString Signature::text() const
{
    IString out;
    if (!result_.empty())
        out = result_.text() + " := ";
    out += name_;
    out += '(';
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
        if (i)
            out += ',';
        const SignatureArgument& a = arguments_[i];
        out += a.optional_ ? "<" + a.types_.text() + ">" : a.types_.text();
    }
    // The parentheses are written even without arguments. Without them, "x() := int" would read
    // back as a result type "x" and a name "int".
    out += ')';
    if (settable_)
        out += " := " + set_.text();
    return out;
}

// A "vec+" counts as one, since a single vector fills it.
std::uint32_t Signature::minArguments() const noexcept
{
    std::uint32_t n = 0;
    for (const SignatureArgument& a : arguments_)
        n += a.optional_ ? 0 : 1;
    return n;
}

// A "vec+" can take dim separate numbers: for "(vec+,<int>)" in three dimensions the maximum is 3
// + 1 = 4, while the minimum is 1.
std::uint32_t Signature::maxArguments(std::uint32_t dim) const noexcept
{
    std::uint32_t n = 0;
    for (const SignatureArgument& a : arguments_)
        n += a.types_.has(SignatureType::VectorPlus) ? dim : 1;
    return n;
}

} // namespace tavi
