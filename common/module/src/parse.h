// Parse: the engine's command parser. It holds the tokens of one command (one physical line,
// or several joined by the continuation mark), reads them with the typed readers of IParse,
// words its errors and help, and is the command's output text stream. ParseTavi is the
// parser that also knows the scripting syntax.
//
// Error texts (raised as Exception by checkError; T is the token as typed, P the token before
// the position, K the kind of value looked for):
//   missing keyword     Missing keyword after "P".      (Missing keyword.  at the start)
//   missing parameter   Missing K after "P".             (Missing K.)
//   bad keyword         Unrecognized keyword "T".
//   bad parameter       "T" is not a valid K.
//   out of range        Value "T" is out of range: expected K<bounds>.
//   extra token         Unexpected word "T".
// At the help word "?" checkError raises "help" followed by what the reads at that position
// looked for (the command loop prints the text after "help").
#pragma once

#include "utility/src/textstream.h"

#include "kernel/interface/iparse.h"
#include "module/src/tokenizer.h"
#include "shared/src/file.h"
#include "tavi/lang/language.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor::keyword {
template <typename V> class WordMemo;
}

namespace kelvorxd {

class InputStack;
class Terminal;

class Parse;
// The parser's messages; defined in module/src/terminal.h, which callers of Parse::warning and
// Parse::information include.
template <typename... Args>
void parseWarning(const Parse& parse, uint32_t level, const IString& pattern, Args&&... args);
template <typename... Args>
void parseInformation(const Parse& parse, const IString& pattern, Args&&... args);

class Parse : public kelvor::IParse, public kelvor::TextStream {
public:
    // A warning about this line, with its own line number and source, on the terminal of its
    // input stack (else the engine's).
    template <typename... Args>
    void warning(uint32_t level, const IString& pattern, Args&&... args) const
    {
        parseWarning(*this, level, pattern, std::forward<Args>(args)...);
    }
    // An information line on the parser's terminal.
    template <typename... Args>
    void information(const IString& pattern, Args&&... args) const
    {
        parseInformation(*this, pattern, std::forward<Args>(args)...);
    }

    using IMark = kelvor::IParse::IMark;
    using InputLine = kelvor::InputLine;

    // The kind of value a read looks for, as the messages name it.
    enum class Kind : uint8_t {
        Keyword,
        Int,
        UInt,
        Long,
        ULong,
        Double,
        Bool,
        String,
        Name,
        Vector2,
        Vector3,
        Filename,
        Help
    };

    static const uint32_t type_;

    // The parser owns the stack (which may be absent) and deletes it with itself.
    explicit Parse(InputStack* stack = nullptr);
    // A parser without a stack that holds the tokens of one line.
    explicit Parse(const InputLine& line);
    ~Parse() override;
    Parse(const Parse&) = delete;
    Parse& operator=(const Parse&) = delete;

    virtual uint32_t getType() const { return type_; }

    // Splitting rules for the lines added after the call.
    void setCommentChars(const QString& chars) { tok_.setCommentChars(chars); }
    void setDelimiters(const QString& chars) { tok_.setDelimiters(chars); }
    void setStringChars(const QString& pairs) { tok_.setStringChars(pairs); }
    const kelvor::Tokenizer& tokenizer() const { return tok_; }

    // Loading. addTokens appends the tokens of one physical line and answers whether the
    // command goes on on the next one; `text`, when given, receives the line's command part
    // (without comment and continuation mark, trimmed).
    virtual void clear();
    virtual bool addTokens(const InputLine& line, QString* text = nullptr);
    bool addAllTokens(const QList<InputLine>& lines);
    // Splits a text as one line with this parser's rules, without loading it: the first and
    // last column of each token, and its text (a quoted text without quotes).
    void tokenize(const QString& text, QList<QPair<int, int>>* extents, QStringList* texts) const;
    // Removes the tokens from `first` up to, not including, `last` (null: the current
    // position). The current position follows; other marks are not adjusted.
    void stripTokens(IMark* first, IMark* last);
    // Replaces token `index` by the tokens of `text` split with this parser's rules, as if the
    // line had held `text` in its place: they take the token's line and columns, and the
    // delimiters around `text` join those around the token. The input lines stay as typed.
    void replaceToken(int index, std::string_view text);
    bool isContinued() const { return continued_; }
    // The text of input line `index` of the command as it may be shown or recorded: with the
    // secret of the command (module/src/inputstack.h, `secrets`) masked when it stands there.
    QString maskedLine(int index) const;
    // Whether the last line given was split into the command's tokens (a line that joins a
    // definition's body is kept whole, without tokens).
    bool lastLineSplit() const { return lastSplit_; }

    // Where the command came from.
    InputStack* getStack() const { return stack_; }
    Terminal* getTerm() const;

    // A listing's pages and column headers reach the stream the output goes to (the
    // terminal), when that is a text stream too.
    void startPagination(const std::string& header) override;
    void endPagination() override;
    void setRecordHeader(bool on) override;

    // The text that a parser with the default rules reads back as one token holding `text`.
    static IString convertToDelimited(const IString& text);

    // IParse. The position's readers are final, so that calls through a Parse inline them.
    using IParse::isKeyword;
    using IParse::toKeyword;
    bool isToken(IMark* mark = nullptr) const final { return tokenAt(at(mark)) != nullptr; }
    IString getToken(IMark* mark = nullptr) const override;
    void increment(IMark* mark = nullptr) const final
    {
        const int i = at(mark);
        if (i < int(tokens_.size()))
            moveTo(mark, std::max(i, -1) + 1);
    }
    void decrement(IMark* mark = nullptr) const override;
    int getTokenIndex(IMark* mark = nullptr) const final { return at(mark); }
    int getNumberOfTokens() const final { return int(tokens_.size()); }
    IMark* createMark(int index = -1) const override;
    int getLineNumber(IMark* mark = nullptr) const override;
    IVect2 getTokenExtent(IMark* mark = nullptr) const override;
    std::string getSkipped(IMark* mark = nullptr) const override;

    RetCode isKeyword(std::string_view table, uint32_t* index = nullptr,
                      IMark* mark = nullptr) const override;
    // isKeyword at the current token for a table that never changes, offered line after line:
    // the table's answer for each distinct plain word is kept in `known`, one per table.
    RetCode isKeyword(std::string_view table, kelvor::keyword::WordMemo<int>& known,
                      uint32_t* index) const;
    uint32_t toKeyword(std::string_view table, IMark* mark = nullptr) const override;
    uint32_t keywordTestEnum(std::string_view table, IMark* mark = nullptr) const override;
    int findKeyword(std::string_view table, IMark* mark = nullptr) const override;

    RetCode isBool(bool* value, IMark* mark = nullptr, bool defaultValue = false) const override;
    bool toBool(IMark* mark = nullptr, bool defaultValue = true) const override;
    RetCode isInt(int* value, IMark* mark = nullptr, int min = INT_MIN,
                  int max = INT_MAX) const override;
    int toInt(IMark* mark = nullptr, int min = INT_MIN, int max = INT_MAX) const override;
    RetCode isUInt(uint32_t* value, IMark* mark = nullptr, uint32_t min = 0,
                   uint32_t max = UINT_MAX) const override;
    uint32_t toUInt(IMark* mark = nullptr, uint32_t min = 0,
                    uint32_t max = UINT_MAX) const override;
    RetCode isLong(int64_t* value, IMark* mark = nullptr, int64_t min = INT64_MIN,
                   int64_t max = INT64_MAX) const override;
    int64_t toLong(IMark* mark = nullptr, int64_t min = INT64_MIN,
                   int64_t max = INT64_MAX) const override;
    RetCode isULong(uint64_t* value, IMark* mark = nullptr, uint64_t min = 0,
                    uint64_t max = UINT64_MAX) const override;
    uint64_t toULong(IMark* mark = nullptr, uint64_t min = 0,
                     uint64_t max = UINT64_MAX) const override;
    RetCode isDouble(double* value, IMark* mark = nullptr, double min = -DBL_MAX,
                     double max = DBL_MAX) const override;
    double toDouble(IMark* mark = nullptr, double min = -DBL_MAX,
                    double max = DBL_MAX) const override;
    bool isNumber(IMark* mark = nullptr) const override;
    RetCode isString(QString* value, IMark* mark = nullptr,
                     bool unquotedAllowed = true) const override;
    QString toString(IMark* mark = nullptr, bool unquotedAllowed = true) const override;
    RetCode isName(QString* value, IMark* mark = nullptr) const override;
    QString toName(IMark* mark = nullptr) const override;
    RetCode isDVect2(DVect2* value, IMark* mark = nullptr) const override;
    DVect2 toDVect2(IMark* mark = nullptr) const override;
    RetCode isDVect3(DVect3* value, IMark* mark = nullptr) const override;
    DVect3 toDVect3(IMark* mark = nullptr) const override;
    QVariant toVariant(IMark* mark = nullptr) const override;
    RetCode isFilename(QString* name, std::string_view extensions, bool forReading = false,
                       IMark* mark = nullptr) const override;
    QString toFilename(std::string_view extensions, bool forReading = false,
                       IMark* mark = nullptr) const override;

    [[noreturn]] void checkError(RetCode code, IMark* mark = nullptr) const override;
    // The extra-word error when a word is left: a command that takes the rest of the line
    // calls it once it has read its words and before it changes anything.
    void requireEnd() const
    {
        if (isToken())
            checkError(rcExtra);
    }
    // A value read as the command's last word: `value`, once requireEnd() found no word after
    // it (`set(parse.finalValue(parse.toBool()))` sets nothing when a word is left).
    template <typename T> T finalValue(T value) const
    {
        requireEnd();
        return value;
    }
    [[noreturn]] void throwError(const QString& message) const override;
    bool hasHelpToken() const override;
    bool isHelp(IMark* mark = nullptr) const override;
    void addHelp(const QString& text) const override;

    int getLine() const override;
    QString getSource() const override;
    // The input line of the current token (the last line past the last token), null when the
    // command holds none: its number and source are getLine's and getSource's.
    const InputLine* currentInputLine() const
    {
        return lines_.isEmpty() ? nullptr : &lines_[lineIndex(pos_)];
    }
    bool interactiveSource() const override;
    const QList<InputLine>& getOriginalInput() const override { return lines_; }

    // The current token's text when a keyword check reads it as a word (not a group, not the
    // help word); null otherwise, or when no token is left.
    const std::string* plainWord() const
    {
        const kelvor::Token* t = tokenAt(pos_);
        if (!t || t->isGroup() || isHelpToken(*t))
            return nullptr;
        return &t->text;
    }
    // The text of token `index` as typed (a group with its quotes or brackets); empty past the
    // last.
    std::string_view tokenText(int index) const
    {
        const kelvor::Token* t = tokenAt(index);
        return t ? std::string_view(t->text) : std::string_view();
    }
    // Records `count` failed keyword checks of the current word, as isKeyword records them for
    // a plain word: for the checks a dispatcher knows would fail and so does not make.
    void expectKeywords(int count) const
    {
        if (count <= 0)
            return;
        // Plain checks are only counted (see expects_).
        expectAt(pos_);
        const size_t n = std::min(size_t(count), maxExpects - std::min(expectCount_, maxExpects));
        expectCount_ += n;
        plainTail_ += n;
    }

    // The help word.
    static constexpr std::string_view helpWord = "?";
    // The text of checkError's help: what the reads at the position looked for.
    QString helpText(IMark* mark = nullptr) const;

protected:
    // Keeps a line among the command's input lines without reading tokens from it.
    void appendLine(const InputLine& line)
    {
        takeLine(line);
        lastSplit_ = false;
    }
    // Defined here so that every reader inlines them.
    int at(IMark* mark) const { return mark ? mark->getIndex() : pos_; }
    void moveTo(IMark* mark, int index) const
    {
        if (mark)
            mark->setIndex(index);
        else
            pos_ = index;
    }
    const kelvor::Token* tokenAt(int index) const
    {
        if (index < 0 || index >= int(tokens_.size()))
            return nullptr;
        return &tokens_[size_t(index)];
    }
    bool isHelpToken(const kelvor::Token& t) const { return !t.isGroup() && t.text == helpWord; }
    // Remembers what a failed read at `index` looked for.
    void expect(int index, Kind kind, std::string_view what = {}) const;
    void expect(int index, Kind kind, std::string_view what, std::string&& bounds) const;

private:
    struct Expect {
        Kind kind = Kind::Keyword;
        std::string what;   // the keyword table, or the help text
        std::string bounds; // " from 1 to 10", " of at least 1", ...
        bool range = false; // the token was of the kind but out of bounds
        int named = -1;     // the token an out-of-range error names, when not the one read
                            // (a vector's component)
    };

    // The record of the next read that fails at `index`, null past the limit.
    static constexpr size_t maxExpects = 64;
    Expect* nextExpect(int index, Kind kind, std::string_view what) const;
    // Starts the records afresh for the reads at `index` when they were of another position.
    void expectAt(int index) const
    {
        if (index != expectPos_) {
            expectPos_ = index;
            expectCount_ = 0;
            expectStored_ = 0;
            plainTail_ = 0;
        }
    }
    void forgetExpects()
    {
        expectPos_ = -1;
        expectCount_ = 0;
        expectStored_ = 0;
        plainTail_ = 0;
    }
    // The last record to change in place (a range, the token it names), null when none is
    // kept; a plain one is stored for it first.
    Expect* lastExpect() const;
    // The last record as it reads, null when none is kept.
    const Expect* lastExpectRead() const;
    template <typename T>
    RetCode readInteger(IMark* mark, Kind kind, T min, T max, T* value) const;
    RetCode readVector(IMark* mark, int n, double* components) const;
    RetCode scanVector(int index, int n, double* components) const;
    RetCode readText(IMark* mark, Kind kind, bool unquotedAllowed, QString* value) const;
    void markRange(int index) const;
    int lineIndex(int token) const;
    // Appends `line` to the command's input lines.
    void takeLine(const InputLine& line);

    kelvor::Tokenizer tok_;
    std::vector<kelvor::Token> tokens_;
    QList<InputLine> lines_;
    // The list of a one-line command that was cleared, kept with its line for the next command
    // to take in place (a typed command would otherwise free and make a list node).
    QList<InputLine> spareLine_;
    std::string pendingSkip_; // delimiters after the last token
    std::string bytes_;       // the UTF-8 text of the line being split
    // The small-letter form of token `index` (`t`) for the keyword matcher.
    struct Lowered {
        int token = -1;
        std::string text;
    };
    std::string_view lowered(int index, const kelvor::Token& t) const;
    void forgetLowered();
    mutable std::array<Lowered, 4> lowered_;
    mutable size_t loweredNext_ = 0;
    bool continued_ = false;
    bool lastSplit_ = false;
    int dotFreeLine_ = -1; // the index of the last line split with no '.' in it, or -1
    InputStack* stack_ = nullptr;
    mutable int pos_ = 0;
    // What the failed reads at expectPos_ looked for, in order: expectCount_ records (at most
    // maxExpects). Most are plain failed keyword checks (no table, no bounds: the dispatch's,
    // about a dozen a line), which neither the help nor an error text reads but for the last:
    // those after the last stored record are only counted (plainTail_); the others are the
    // first expectStored_ of expects_ (whose strings keep their storage from line to line).
    mutable int expectPos_ = -1;
    mutable size_t expectCount_ = 0;
    mutable size_t expectStored_ = 0;
    mutable size_t plainTail_ = 0;
    mutable std::vector<Expect> expects_;
};

// An optional file-open word at the position: "truncate" (or "overwrite"), "append" or
// "new-only" give Truncate, Append and NewOnly and are taken; otherwise NotSpecified. `found`,
// when given, tells whether a word was taken.
shared::IFile::OpenAction parseFileAttribute(const kelvor::IParse& parse,
                                             kelvor::IParse::IMark* mark = nullptr,
                                             bool* found = nullptr);

// ParseTavi also gathers a script definition whole: a complete command that opens a
// definition (its first word selects "-define", or it is "tavi" followed by a word that selects
// "define" or "operator" in the tavi command's table, and a name follows) keeps the command
// going, and every further line joins the command's input lines (getOriginalInput) without
// adding tokens, up to and including the line of the "end" that closes it: the language's
// tavi::lang::DefinitionGatherer counts the block words ("if", "loop", "caseof", "section"
// and their closers; an "end" may close any of them) and skips command sections ("command"
// ... "endcommand" or "end_command") and continued lines. The tokens stay those of the header.
class ParseTavi : public Parse {
public:
    static const uint32_t type_;

    // The tavi command's keywords after "tavi" (define is 6, operator 12).
    static constexpr std::string_view taviKeywords =
        "automatic-create,boolean-convert,callback,-create,debug,define,history,"
        "-integer-convert,list,trace,results,operator,structure,allow-single-split-assignment,"
        "-set,-polling";

    explicit ParseTavi(InputStack* stack = nullptr);
    explicit ParseTavi(const InputLine& line);
    ~ParseTavi() override;

    uint32_t getType() const override { return type_; }

    void clear() override;
    bool addTokens(const InputLine& line, QString* text = nullptr) override;
    // Whether a definition is being gathered.
    bool inDefinition() const { return block_; }
    // Whether the command loaded now opens a definition.
    bool opensDefinition() const;
    // Whether a command whose first word (unquoted) is `first` may open one: only a word that
    // starts with "d", "-" or "t" (or a character beyond ASCII, which case folding might turn
    // into one) can select a header, so every other line is decided by its first byte.
    static bool mayOpenDefinition(std::string_view first)
    {
        if (first.empty())
            return false;
        const auto c = static_cast<unsigned char>(first[0]);
        return c >= 0x80 || c == 'd' || c == 'D' || c == 't' || c == 'T' || c == '-';
    }

protected:
    QStringList list_;

private:
    bool block_ = false;                   // gathering a definition
    tavi::lang::DefinitionGatherer gather_; // where it ends
};

} // namespace kelvorxd
