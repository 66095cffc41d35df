// Fuzz target of the tokeniser and the keyword matcher. The first byte picks the splitting
// rules (bit 0: those of the grammar markup) and whether lines go in as raw bytes or through
// QString (bit 1); the first line is a keyword table, every further line a command line.
// Beyond crashes and sanitizer reports it checks the tokeniser's promises: tokens are not
// empty, their columns are ordered, and a delimited text reads back as exactly one token.
#include "module/src/keyword.h"
#include "module/src/tokenizer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    kelvor::Tokenizer tokenizer;
    if (mode & 1) {
        tokenizer.setCommentChars(QStringLiteral("%"));
        tokenizer.setDelimiters(QStringLiteral(" =,\t"));
        tokenizer.setStringChars(QStringLiteral("\"\"''<>"));
    }
    const size_t cut = input.find('\n');
    const std::string_view table = input.substr(0, cut);
    std::string_view rest =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

    (void)kelvor::keyword::visibleWords(table);
    std::vector<kelvor::Token> tokens;
    int lineIndex = 0;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t before = tokens.size();
        kelvor::Tokenizer::Line result;
        if (mode & 2)
            result = tokenizer.split(QString::fromUtf8(line.data(), int(line.size())), lineIndex,
                                     tokens);
        else
            result = tokenizer.split(line, lineIndex, tokens);
        require(result.commandEnd >= 0, "the command part ends inside the line");
        for (size_t i = before; i < tokens.size(); ++i) {
            const kelvor::Token& t = tokens[i];
            require(!t.text.empty(), "tokens are not empty");
            require(t.line == lineIndex, "tokens carry their line");
            require(t.first >= 0 && t.first <= t.last, "columns are ordered");
            require(i == before || tokens[i - 1].last < t.first, "tokens do not overlap");
            (void)kelvor::keyword::find(table, t.text);
            (void)kelvor::match(table, t.text);
            const std::string d = tokenizer.delimited(t.text);
            std::vector<kelvor::Token> back;
            const kelvor::Tokenizer::Line again = tokenizer.split(d, 0, back);
            require(back.size() == 1 && !again.continued, "a delimited text is one token");
        }
        ++lineIndex;
    }
    return 0;
}
