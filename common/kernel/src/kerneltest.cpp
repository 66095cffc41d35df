// The regression test command ("-test"): start (the test script built from the test
// directories and queued), stop, mark, time, report, directories; and its text-file
// comparison.
#include "kernel/src/kerneltest.h"

#include "kernel/src/autotestlog.h"
#include "kernel/src/kernel.h"
#include "kernel/src/modulelist.h"
#include "module/src/ident.h"
#include "module/src/inputitem.h"
#include "module/src/inputstack.h"
#include "module/src/kernelinput.h"
#include "module/src/keyword.h"
#include "module/src/module.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "shared/src/debugconsole.h"
#include "shared/src/settings.h"
#include "system/include/system.h"
#include "tavi/lang/helpers.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "utility/src/interruptexception.h"
#include "utility/src/poll.h"

#include "base/src/baseexception.h"
#include "shared/src/file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>
#include <regex>
#include <utility>
#include <vector>

namespace kelvorxd::testcompare {

namespace {

// Runs regression tests from the command line, checks values, and compares and shortens text
// files. A start searches the test directories, turns what it finds into a script of ordinary
// commands and pushes it on the input stack, so the tests run as its lines are read. The script
// calls the same command again to mark, time, stop and report, which is why the mark and the list
// of times live in one static state. Failed checks and comparisons throw. A separate run uses no
// script: it starts a child for each file and gathers its output.
char lower(char c)
{
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// Compares only up to the shorter length and ignores case, so a line that ends inside the tag
// still counts: "tot" begins with "Total", and an empty line begins with any tag.
bool beginsWith(const std::string& line, const std::string& tag)
{
    const size_t n = std::min(line.size(), tag.size());
    for (size_t i = 0; i < n; ++i) {
        if (lower(line[i]) != lower(tag[i]))
            return false;
    }
    return true;
}

// A line as the file layer reads it, without its line feed; a carriage return stays.
std::string nextLine(shared::FileReadErr& file)
{
    std::string line = file.readLine();
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The finished text of a message: never handed to a formatter again, since the lines it shows
// hold braces.
[[noreturn]] void fail(std::string message)
{
    throw Exception(IString(std::move(message)));
}

} // namespace

// Builds the message without throwing it. The column is an index into line1 counted from 0, and
// the character in brackets is the one found there, or a space when the column lies outside the
// line.
std::string compareError(const std::string& name1, const std::string& name2, uint32_t line,
                         int column, const std::string& line1, const std::string& line2)
{
    const char shown = column >= 0 && size_t(column) < line1.size() ? line1[size_t(column)] : ' ';
    return fmt::format("Failed comparison of file {} to {} in line {} column {} ({}).", name1,
                       name2, line, column, shown) +
           "\n    " + quoted(line1) + "\n    " + quoted(line2);
}

// Walks both lines at once, o in the test line and r in the reference line, where a code in braces
// stands for text that may differ. A mismatch leaves through fail, so a return means that the
// lines agree. The result is the tag of a {T...} code, with which compareTextFile finds the next
// pair of lines, or an empty string.
std::string compareLine(const std::string& name1, const std::string& name2, uint32_t line,
                        const std::string& line1, const std::string& line2)
{
    size_t o = 0;
    size_t r = 0;
    for (;;) {
        // The end of the test line ends the comparison before the reference is looked at again, so
        // a code left at the end of the reference, such as {*}, may stand for nothing.
        if (o >= line1.size())
            return std::string();
        if (r >= line2.size())
            fail(compareError(name1, name2, line, int(o), line1, line2));
        if (line2[r] != '{') {
            if (lower(line2[r]) != lower(line1[o]))
                fail(compareError(name1, name2, line, int(o), line1, line2));
            ++o;
            ++r;
            continue;
        }
        // A code has to close on its own line. The message shows the reference line only, since
        // the fault lies there and not in the output under test.
        const size_t close = line2.find('}', r + 1);
        if (close == std::string::npos)
            fail(fmt::format("Error processing {{}} code in line {} column {} of file {}.", line,
                             line2.size(), name2) +
                 "\n   " + quoted(line2));
        std::string code = line2.substr(r + 1, close - r - 1);
        if (code.empty())
            code = "*";
        const auto endOfLine = [&](const std::string& what) {
            fail("Error comparing files " + name1 + " and " + name2 + ": " + what + "\n    " +
                 quoted(line1) + "\n    " + quoted(line2));
        };
        const char first = code[0];
        if (first == '*' && code.size() == 1) {
            // {*} runs to the next space or to the end of the line. For "Time {*} s" against "Time
            // 12.5 s", o goes from 5 to 9 and r to the place behind the brace, so both continue at
            // the same space.
            size_t e = o;
            while (e < line1.size() && line1[e] != ' ')
                ++e;
            o = e;
        } else if (first == '*') {
            // {*c} moves to the next c, searched from o + 1, so at least one character is passed
            // over. The c itself is not consumed, and the reference has to repeat it behind the
            // brace: for "{*)})" against "12)" o stops at 2, and the bracket is then compared as
            // plain text.
            const char c = code[1];
            const size_t e = o + 1 < line1.size() ? line1.find(c, o + 1) : std::string::npos;
            if (e == std::string::npos)
                endOfLine(
                    fmt::format("End of line before matching '{}' found in line {}", c, line));
            o = e;
        } else if (first == 'L') {
            // {L} accepts the rest of the test line, and whatever the reference has behind the
            // code is not read.
            return std::string();
        } else if (first == 'T') {
            // {T...} ends the line as {L} does and hands on the text behind the T: after {TTotal}
            // the next pair are lines that begin with "Total". A bare {T} gives an empty tag and
            // so acts like {L}.
            return code.substr(1);
        } else if (std::isdigit(static_cast<unsigned char>(first))) {
            int32_t k = 0;
            // The whole code has to be a number. from_chars also reports a value too large for
            // int32_t, so {3x} and an overflow end in the same error.
            const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), k);
            if (ec != std::errc() || end != code.data() + code.size())
                fail(fmt::format("Error processing {{}} code in line {} of file {}.", line, name2) +
                     "\n    " + quoted(line2));
            if (k < 1)
                fail(fmt::format("Illegal integer in {{}} code in line {} of file {}.", line,
                                 name2) +
                     "\n    " + quoted(line2));
            // The subtraction cannot wrap, because the check at the top of the loop keeps o below
            // the size of line1. Having exactly k characters left is enough.
            if (line1.size() - o < size_t(k))
                fail("Error comparing files " + name1 + " and " + name2 + ": " +
                     fmt::format("End of line before {} characters in line {}", k, line) +
                     "\n    " + quoted(line1) + "\n    " + quoted(line2) + ".");
            o += size_t(k);
        } else {
            // Any other code, {x} for one, stands for exactly one character of the test line.
            ++o;
        }
        r = close + 1;
    }
}

// Runs compareLine over two files until the reference ends; lines that the test file has beyond
// that are not looked at. The files advance in step except after a tag, when each is read forward
// on its own until a line begins with it.
void compareTextFile(const std::string& name1, const std::string& name2, uint32_t startline)
{
    shared::FileReadErr test{IString(name1)};
    shared::FileReadErr reference{IString(name2)};
    test.open(shared::IFile::Text);
    reference.open(shared::IFile::Text);
    // Lines count from 1, and 0 is taken as 1. A startline of 3 reads and drops two lines of each
    // file and compares from the third.
    const uint32_t first = startline == 0 ? 1 : startline;
    for (uint32_t i = 1; i < first; ++i) {
        nextLine(test);
        nextLine(reference);
        if (test.atEnd())
            fail(fmt::format("File {} has less than {} lines.", name1, uint64_t(startline) + 1));
        if (reference.atEnd())
            fail(fmt::format("File {} has less than {} lines.", name2, uint64_t(startline) + 1));
    }
    uint32_t n = first;
    std::string tag;
    while (!reference.atEnd()) {
        std::string ref = nextLine(reference);
        // n moves with every reference line that is skipped, so the line number in a message is
        // the reference's. If the tag does not turn up, the last line of the reference is the one
        // compared.
        while (!tag.empty() && !beginsWith(ref, tag) && !reference.atEnd()) {
            ref = nextLine(reference);
            ++n;
        }
        if (test.atEnd())
            fail(fmt::format("Premature end of file {} when comparing to {}.", name1, name2));
        std::string out = nextLine(test);
        // Lines skipped here are not counted in n. The end of the file is tested before each read,
        // so a tagged line that is the last one is still accepted, while a tag that never comes is
        // an error.
        while (!tag.empty() && !beginsWith(out, tag)) {
            if (test.atEnd())
                fail(fmt::format("Premature end of file {} when comparing to {}.", name1, name2));
            out = nextLine(test);
        }
        // A tag lasts for one pair of lines. A line without a {T...} code returns an empty one,
        // and the files go in step again.
        tag = compareLine(name1, name2, n, out, ref);
        ++n;
    }
}

namespace {

// The number of characters (UTF-8 sequences) of a text, and the bytes of its first n.
size_t characters(const std::string& text)
{
    // A UTF-8 continuation byte has the top bits 10, so counting all the other bytes counts
    // characters: a letter of two bytes counts once.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Returns the offset at which character n begins, counted from 0, so a cut there cannot split a
// sequence. A text of n characters or fewer gives its full size.
size_t bytesOf(const std::string& text, size_t n)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == n)
                return i;
            ++seen;
        }
    }
    return text.size();
}

// An empty text counts as blank, which clipTextFile relies on to drop the empty parts of a
// progress line.
bool blank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

// Rewrites the file under its own name: it is read whole into memory, progress lines are reduced,
// long lines are cut, and blank lines at the end are dropped. Blank lines further up stay unless
// they hold a carriage return.
void clipTextFile(const std::string& name)
{
    std::vector<std::string> kept;
    {
        // The inner block ends the reader's life before the same name is opened for writing below.
        shared::FileReadErr in{IString(name)};
        in.open(shared::IFile::Text);
        while (!in.atEnd()) {
            std::string line = in.readLine();
            // An empty string means that nothing more was read; a blank line in the file still
            // carries its line feed.
            if (line.empty())
                break;
            if (line.find('\r') != std::string::npos) {
                // A progress line: the last part that is not blank stands for it.
                std::vector<std::string> parts;
                // "10%", return, "20%", return, line feed splits into "10%", "20%" and a lone line
                // feed. The last part is blank and goes, and "20%" is kept with a new line feed.
                size_t from = 0;
                for (size_t at; (at = line.find('\r', from)) != std::string::npos; from = at + 1)
                    parts.push_back(line.substr(from, at - from));
                parts.push_back(line.substr(from));
                while (!parts.empty() && blank(parts.back()))
                    parts.pop_back();
                if (parts.empty())
                    continue;
                line = parts.back() + "\n";
            }
            kept.push_back(std::move(line));
        }
    }
    for (std::string& line : kept) {
        // The count includes the line feed, so a line with 74 characters of text stays as it is.
        // One with 75 is cut to its first 71 characters plus " ...", which makes 75 again.
        if (characters(line) >= 76)
            line = line.substr(0, bytesOf(line, 71)) + " ...\n";
    }
    while (!kept.empty() && blank(kept.back()))
        kept.pop_back();
    shared::FileWriteErr out{IString(name)};
    out.setTemporary(true);
    out.open(shared::IFile::Text, shared::IFile::Truncate);
    for (const std::string& line : kept)
        out.write(line.data(), uint64_t(line.size()));
    out.close();
}

} // namespace kelvorxd::testcompare

namespace kelvorxd {

// Works on the text of the path: a relative path is taken from the current directory and "." and
// ".." are folded, but links are not followed, so the file need not exist.
QString normalizePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

namespace testcommand {

namespace {

// Removes the platform word from the line: true when it was "windows" (the check is meant for
// another platform and may fail here); "linux" is looked for only when "windows" is not there.
bool stripPlatformWord(Parse& parse)
{
    for (const char* word : {"windows^", "linux^"}) {
        const int at = parse.findKeyword(word);
        if (at < 0)
            continue;
        // The two marks enclose one token, the platform word itself, so the operands around it are
        // parsed as if it had not been there.
        const std::unique_ptr<Parse::IMark> first(parse.createMark(at));
        const std::unique_ptr<Parse::IMark> last(parse.createMark(at + 1));
        parse.stripTokens(first.get(), last.get());
        return word[0] == 'w';
    }
    return false;
}

// Without the keyword the tolerance is 0, which leaves no room for a difference.
double tolerance(Parse& parse)
{
    if (parse.isKeyword("tolerance") == kelvor::IParse::rcOK)
        return parse.toDouble();
    return 0.0;
}

} // namespace

// Reads the type, an optional relation and the operands, and throws when the values do not satisfy
// the check. Operands are read even where a failure is allowed, so a malformed line still reaches
// the parser's own error handling. Types and relations are positions in their word lists counted
// from 1; a word inserted in the middle of a list would shift the cases below.
void checkValue(Parse& parse)
{
    // Comes before anything else is read, since the platform word would otherwise be taken for a
    // type or an operand.
    const bool canBeFalse = stripPlatformWord(parse);
    const uint32_t type = parse.toKeyword(
        "integer,float real double,string,textfile,vect2,vect3  ,index            ,bool  ,matrix");
    uint32_t relation = 1;
    // Holds the place of the relation word, so that the refusal of "oneof" for reals can refer to
    // it once the parser has moved on.
    const std::unique_ptr<Parse::IMark> relationAt(parse.createMark());
    // Integers, reals and bools may have a relation word; for the other types relation stays 1,
    // and the word would be read as an operand.
    if (type == 1 || type == 2 || type == 8) {
        uint32_t which = 0;
        if (parse.isKeyword("equals,greater >,less <,oneof", &which) == kelvor::IParse::rcOK)
            relation = which;
    }
    switch (type) {
    case 1: {
        const int64_t first = parse.toLong();
        if (relation == 4) {
            // The first choice is required, and more are read until a token is not an integer. 3
            // oneof 1 2 3 passes; for 5 the message shows 5 and the last choice, 3.
            std::vector<int64_t> choices{parse.toLong()};
            int64_t next = 0;
            while (parse.isLong(&next) == kelvor::IParse::rcOK)
                choices.push_back(next);
            const bool found = std::find(choices.begin(), choices.end(), first) != choices.end();
            if (!found && !canBeFalse)
                throw Exception("TEST MODE: integer one of check failed. {}, {}", first,
                                choices.back());
            return;
        }
        const int64_t second = parse.toLong();
        if (canBeFalse)
            return;
        if (relation == 1 && first != second)
            throw Exception("TEST MODE: integer value check failed. {}, {}", first, second);
        if (relation == 2 && !(first > second))
            throw Exception("TEST MODE: integer greater check failed. {}, {}", first, second);
        if (relation == 3 && !(first < second))
            throw Exception("TEST MODE: integer less check failed. {}, {}", first, second);
        return;
    }
    case 2: {
        // A real "oneof" has nothing to compare with a tolerance: the word is refused.
        if (relation == 4)
            parse.checkError(kelvor::IParse::rcBad, relationAt.get());
        const double first = parse.toDouble();
        const double second = parse.toDouble();
        const double tol = tolerance(parse);
        if (canBeFalse)
            return;
        // A comparison with a NaN is false, so without this flag a NaN would pass all three tests.
        // The tolerance loosens each relation: 4.9 greater 5 with tolerance 0.2 passes, because
        // 4.9 is not below 4.8.
        const bool nan = std::isnan(first) || std::isnan(second);
        if (relation == 1 && (nan || std::fabs(first - second) > tol))
            throw Exception("TEST MODE: double value check failed. {}, {}, {}", first, second, tol);
        if (relation == 2 && (nan || first < second - tol))
            throw Exception("TEST MODE: double greater check failed. {}, {}, {}", first, second,
                            tol);
        if (relation == 3 && (nan || first > second + tol))
            throw Exception("TEST MODE: double less check failed. {}, {}, {}", first, second, tol);
        return;
    }
    case 3: {
        const QString first = parse.toString();
        const QString second = parse.toString();
        if (!canBeFalse && first.compare(second, Qt::CaseInsensitive) != 0)
            throw Exception("TEST MODE: QString comparison check failed. {} {}", first, second);
        return;
    }
    case 4: {
        const QString first = parse.toString();
        const QString second = parse.toString();
        uint32_t startline = 1;
        if (parse.isKeyword("startline") == kelvor::IParse::rcOK)
            startline = parse.toUInt(nullptr, 1);
        if (!canBeFalse)
            testcompare::compareTextFile(first.toStdString(), second.toStdString(), startline);
        return;
    }
    case 5:
    case 6: {
        // The tolerance applies to the length of the difference, not to each component: (0,0)
        // against (3,4) has the distance 5 and needs a tolerance of at least 5.
        double distance = 0.0;
        if (type == 5) {
            const DVect2 first = parse.toDVect2();
            const DVect2 second = parse.toDVect2();
            distance = (first - second).mag();
        } else {
            const DVect3 first = parse.toDVect3();
            const DVect3 second = parse.toDVect3();
            distance = (first - second).mag();
        }
        const double tol = tolerance(parse);
        // A component that is not a number makes the distance one.
        if (!canBeFalse && (std::isnan(distance) || distance > tol))
            throw Exception(type == 5 ? "TEST MODE: vector2 value check failed."
                                      : "TEST MODE: vector3 value check failed.");
        return;
    }
    case 7: {
        const uint64_t first = parse.toULong();
        const uint64_t second = parse.toULong();
        if (first != second)
            throw Exception("Test Mode: index comparison failed.");
        return;
    }
    case 8: {
        const bool first = parse.toBool();
        const bool second = parse.toBool();
        // The shared code above also reads greater, less and oneof for a bool. They are refused
        // here, even where a false result is allowed.
        if (relation != 1)
            throw Exception("TEST MODE:  illegal test comparison on bool type.");
        if (!canBeFalse && first != second)
            throw Exception("TEST MODE:  bool value check failed. {} , {}", first, second);
        return;
    }
    case 9: {
        tavi::Symbol* symbol = tavi::toSymbol(parse);
        if (symbol->value().type() != tavi::Parameter::Type::Matrix)
            throw Exception("Symbol {} is not of matrix type.", symbol->getName());
        const tavi::Matrix matrix = symbol->value().toMatrix();
        // The sizes are capped at 32 bits because they become the upper bounds for toUInt. Row and
        // column are given from 1 and passed to at from 0, so "1 1" reads at(0, 0).
        const uint32_t rows = uint32_t(std::min<uint64_t>(matrix.rows(), UINT32_MAX));
        const uint32_t cols = uint32_t(std::min<uint64_t>(matrix.cols(), UINT32_MAX));
        const uint32_t row = parse.toUInt(nullptr, 1, rows);
        const uint32_t col = parse.toUInt(nullptr, 1, cols);
        const double expected = parse.toDouble();
        const double tol = tolerance(parse);
        const double value = matrix.at(row - 1, col - 1);
        if (!canBeFalse &&
            (std::isnan(value) || std::isnan(expected) || std::fabs(value - expected) > tol))
            throw Exception("TEST MODE: Matrix value ({},{}) check failed.", row, col);
        return;
    }
    default:
        return;
    }
}

namespace {

// A number as the console lines write it: {fmt}'s default, a negative zero as 0.
std::string consoleNumber(double v)
{
    return fmt::format("{}", v == 0.0 ? 0.0 : v);
}

// Clears the runtime's polling switch for a scope and puts it back on every path.
class PollingOff {
public:
    // The global object and its runtime may both be null; the guard then does nothing, here or in
    // the destructor.
    PollingOff() : runtime_(tavi::Main::global_ ? tavi::Main::global_->globalRuntime() : nullptr)
    {
        if (runtime_) {
            before_ = runtime_->polling();
            runtime_->polling(false);
        }
    }
    ~PollingOff()
    {
        if (runtime_)
            runtime_->polling(before_);
    }
    // A copy would put the switch back a second time, perhaps after someone else had changed it.
    PollingOff(const PollingOff&) = delete;
    PollingOff& operator=(const PollingOff&) = delete;

private:
    tavi::GlobalRuntime* runtime_;
    bool before_ = true;
};

} // namespace

// Times a symbol and compares the average with the one stored by an earlier run. Each option is
// looked for once, so readings, pause, limit and commit have to be given in this order. At least
// two readings are required.
void timeTest(Parse& parse)
{
    tavi::Symbol* symbol = tavi::toSymbol(parse, nullptr, true);
    uint32_t readings = 6;
    uint32_t pause = 5;
    double limit = 10.0;
    uint32_t commit = 1;
    if (parse.isKeyword("readings") == kelvor::IParse::rcOK)
        readings = parse.toUInt(nullptr, 2);
    if (parse.isKeyword("pause") == kelvor::IParse::rcOK)
        pause = parse.toUInt(nullptr, 1);
    if (parse.isKeyword("limit") == kelvor::IParse::rcOK)
        limit = parse.toDouble();
    if (parse.isKeyword("commit") == kelvor::IParse::rcOK)
        commit = parse.toKeyword("faster,always,never");

    kelvor::Poll poll;
    // Lives to the end of the function, so the runtime's polling also comes back when a reading or
    // the final comparison throws. During the pauses the function polls through its own object.
    const PollingOff pollingOff;
    std::vector<double> times;
    for (uint32_t i = 1; i <= readings; ++i) {
        // std::clock counts processor time in ticks. A reading below 100 ticks ends the test, as
        // it is too coarse for a comparison in percent.
        const std::clock_t before = std::clock();
        tavi::Parameter result;
        symbol->execute({}, &result);
        const double reading = double(std::clock() - before);
        if (reading < 100.0)
            throw Exception("Test completed in less that 100 ({}).", reading);
        parse << "   Test " << i << " Time " << reading << "\n";
        times.push_back(reading);
        // The pause is in seconds and is slept in steps of 50 ms with a poll after each: 5 gives
        // 100 steps. The 64-bit product keeps a large pause from overflowing. The last reading is
        // followed by a pause too.
        for (uint64_t waited = 0; waited < uint64_t(pause) * 1000; waited += 50) {
            kelvor::system::sleep(50);
            poll();
        }
    }
    std::sort(times.begin(), times.end());
    // Only the faster half counts, so one disturbed reading does not raise the average: 6 readings
    // keep the 3 smallest, and 7 also keep 3.
    const size_t keep = readings < 2 ? 1 : readings / 2;
    double sum = 0.0;
    for (size_t i = 0; i < keep; ++i)
        sum += times[i];
    const double average = sum / double(keep);
    parse << "   Avg is " << consoleNumber(average) << "\n";

    const Ident* ident = Ident::instance();
    shared::Settings store(std::string("timing-test"), shared::Settings::globalOrganization(),
                           ident ? ident->getName().toStdString() : std::string(),
                           shared::Settings::Use);
    const std::string key = symbol->getName().toStdString();
    const std::string text = store.readString(key, fmt::format("{:.15e}", 0.0));
    // The time is stored as text under the symbol's name. A missing, unreadable or infinite value
    // becomes 0, which stands for "no earlier time" and also keeps the division below from
    // dividing by zero.
    double stored = 0.0;
    {
        const char* begin = text.c_str();
        char* end = nullptr;
        stored = std::strtod(begin, &end);
        if (end == begin || !std::isfinite(stored))
            stored = 0.0;
    }
    // Without an earlier time, the average is stored for faster and always; only never holds it
    // back.
    bool save = commit != 3;
    if (stored != 0.0) {
        // A positive change means slower: 230 ticks after 200 give 15 percent, which is over the
        // default limit of 10. The throw comes before the store, so the old time remains even with
        // commit always.
        const double change = (average - stored) * 100.0 / stored;
        parse << "   Change is " << consoleNumber(change) << "%\n";
        if (change > limit)
            throw Exception("Test took {}% longer than before!.", change);
        // With faster the stored time can only go down, so slow growth over many runs is still
        // measured against the best one. With always each accepted run becomes the new measure.
        save = commit == 2 || (commit == 1 && change < 0.0);
    }
    if (save)
        store.storeString(key, fmt::format("{:.15e}", average));
}

} // namespace testcommand

namespace {

// The function-wide state of the command, kept for the life of the engine library.
struct TestState {
    // Set by mark and read by time in a later command, which is why they have to outlive a single
    // call.
    std::string markName;
    uint64_t markTime = 0;
    // Seconds and name of each timed test: added to by time, sorted by report, emptied by start.
    std::vector<std::pair<double, std::string>> timeList;
};

TestState& state()
{
    static TestState s;
    return s;
}

// Opens the settings that hold the last named test file, written at the end of testStart and read
// by a bare one.
shared::Settings testSettings()
{
    const Ident* ident = Ident::instance();
    return shared::Settings(std::string(), shared::Settings::globalOrganization(),
                            ident ? ident->getName().toStdString() : std::string(),
                            shared::Settings::Use);
}

// Lets the program's interface handle its events during a long search.
void pollInput()
{
    if (kelvor::KernelInput::global_)
        kelvor::KernelInput::global_->poll(false, false);
}

// Used for names and paths that go into generated command lines, since the parser reads those
// lines again.
QString delim(const QString& text)
{
    return QString(Parse::convertToDelimited(IString(text.toStdString())));
}

bool sameWord(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The generated script, played `repeat` times by one item.
class TestScriptItem : public InputItem {
public:
    TestScriptItem(QStringList lines, uint32_t repeat) : lines_(std::move(lines)), left_(repeat) {}

    const char* type() const override { return "list"; }
    QString name() const override { return QStringLiteral("Test Script"); }
    // Hands out one line per call and returns false when the script is done. left_ includes the
    // play in progress, so a repeat of 2 goes back to the first line once, and 0 acts like 1. The
    // check for an empty script comes first because a repeat would otherwise index into nothing.
    // Line numbers begin at 1 again with each play.
    bool getLine(const kelvor::InputContext&, kelvor::InputLine* line) override
    {
        if (lines_.isEmpty())
            return false;
        if (next_ >= lines_.size()) {
            if (left_ <= 1)
                return false;
            --left_;
            next_ = 0;
        }
        const int i = next_++;
        *line = kelvor::InputLine(lines_[i], name(), uint32_t(i + 1), false, false);
        return true;
    }
    bool isInteractive() const override { return false; }

private:
    QStringList lines_;
    int next_ = 0;
    uint32_t left_;
};

// The choices of one start. The defaults hold for a start without option words; a bare start
// replaces suppress, module and name from the settings and leaves the rest.
struct StartOptions {
    bool suppress = true;
    bool extended = false;
    bool fullOnly = false;
    bool report = false;
    uint32_t repeat = 1;
    QString module;
    QString name;
};

// The regular expression of a candidate: the path ends in "/" and the candidate, where "*" is
// any run of characters other than "/" and every other character stands for itself.
std::regex candidatePattern(const QString& candidate)
{
    // "master*.dat" becomes [/]master[^/]*\.dat$, which finds /a/master_full.dat but not
    // /a/oldmaster.dat, since a slash has to stand before the name. Bytes from 128 up belong to
    // UTF-8 sequences and are added without a backslash.
    std::string pattern = "[/]";
    for (const char c : candidate.toStdString()) {
        if (c == '*')
            pattern += "[^/]*";
        else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/' ||
                 static_cast<unsigned char>(c) >= 128)
            pattern += c;
        else {
            pattern += '\\';
            pattern += c;
        }
    }
    pattern += '$';
    return std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
}

// Appends the matches in a fixed order, on which the order of the tests depends: the files of a
// folder by name, then its subfolders. The pattern is tried on the whole absolute path, so a
// candidate may name folders as well.
void listFiles(const QString& folder, bool recursive, const std::regex& pattern, QStringList* found)
{
    pollInput();
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::DirsLast);
    for (const QFileInfo& entry : entries) {
        pollInput();
        if (entry.isDir()) {
            if (recursive)
                listFiles(entry.absoluteFilePath(), true, pattern, found);
            continue;
        }
        const std::string path = entry.absoluteFilePath().toStdString();
        if (std::regex_search(path, pattern))
            found->append(entry.absoluteFilePath());
    }
}

// Adds the commands for one test, with "model new" before and after it so that it does not start
// from its neighbour's model. With entry true the script first changes to the test's folder,
// because the call gives the file name alone; with entry false the caller has already written that
// line. A project is restored and executed instead of called.
void addTestLines(QStringList& script, const QString& name, const QString& frame,
                  const QString& folder, const QString& call, const StartOptions& o,
                  const QString& calladd, bool entry)
{
    const bool project = name.endsWith(QLatin1String(".prj"), Qt::CaseInsensitive);
    script << QStringLiteral(";******** Starting %1 in %2").arg(name, frame)
           << QStringLiteral("model new") << QStringLiteral("program threads automatic");
    // This mark and the "-test time" behind the test enclose it, so each finished test adds one
    // entry with its name to the list of times.
    if (o.report)
        script << QStringLiteral("-test mark ") + delim(name);
    if (entry)
        script << QStringLiteral("program directory custom ") + delim(folder);
    if (project) {
        script << QStringLiteral("project restore ") + delim(call)
               << QStringLiteral("project execute ") + calladd;
        if (entry)
            script << QStringLiteral("project new");
    } else {
        script << QStringLiteral("program call ") + delim(name) + calladd;
    }
    if (o.report)
        script << QStringLiteral("-test time");
    script << QStringLiteral("model new")
           << QStringLiteral(";******** Completed %1 in %2").arg(name, frame);
}

// The entries of one master line: none for an empty line or a comment (";" first). The
// platform words go, "linux" alone (the word before it is this platform's), "windows" with the
// word before it (another platform's); words starting ";", the word "call" and a "model" with
// the "new" or "call" after it are skipped, so "model new x.dat" names x.dat only. The words
// left after the platform words go to `kept` when given.
QStringList masterEntries(const QString& text, QStringList* kept = nullptr)
{
    const QString line = text.simplified();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
        return {};
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Starts at 1 because both words act only behind another word. In "a.dat b.dat windows c.dat
    // linux", b.dat goes with windows, the index steps back to c.dat, and linux is dropped next,
    // which leaves a.dat and c.dat.
    for (int i = 1; i < words.size();) {
        if (sameWord(words[i], "linux")) {
            words.removeAt(i);
        } else if (sameWord(words[i], "windows")) {
            words.removeAt(i);
            words.removeAt(i - 1);
            i = std::max(1, i - 1);
        } else {
            ++i;
        }
    }
    if (kept)
        *kept = words;
    QStringList entries;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word.isEmpty() || word.startsWith(QLatin1Char(';')) || sameWord(word, "call"))
            continue;
        if (sameWord(word, "model") && i + 1 < words.size() &&
            (sameWord(words[i + 1], "new") || sameWord(words[i + 1], "call"))) {
            ++i;
            continue;
        }
        entries << word;
    }
    return entries;
}

// Adds the tests that a master file names, with relative names taken from the master's own folder
// and not from the current directory. A master that cannot be opened adds nothing.
void addMasterFile(QStringList& script, const QString& path, const StartOptions& o,
                   const QString& calladd)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString masterFolder = QFileInfo(path).absolutePath();
    while (!file.atEnd()) {
        QStringList words;
        const QStringList entries = masterEntries(QString::fromUtf8(file.readLine()), &words);
        // An empty line or a comment leaves words empty, since masterEntries returns before it
        // fills them. So does a line whose words all went with a platform word.
        if (words.isEmpty())
            continue;
        shared::outputToDebugConsole(words.join(QLatin1Char('\n')).toStdString());
        for (const QString& word : entries) {
            const QFileInfo info(
                QDir::isAbsolutePath(word) ? word : masterFolder + QLatin1Char('/') + word);
            const QString folder = QDir::cleanPath(info.absolutePath());
            const QString name = info.fileName();
            addTestLines(script, name, folder, folder, name, o, calladd, true);
        }
    }
}

// A path made absolute, its links and "." and ".." resolved as far as it exists.
QString resolvedPath(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a path that does not exist; the folded absolute path is used
    // then.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? normalizePath(path) : canonical;
}

// The time limit of a separate run in ms: the run type's, or KELVOR_TEST_SEPARATE_LIMIT_MS
// when that is set to a number of at least 1 (for tests).
uint32_t separateLimit(uint32_t type)
{
    bool ok = false;
    const uint32_t seam = qEnvironmentVariable("KELVOR_TEST_SEPARATE_LIMIT_MS").toUInt(&ok);
    if (ok && seam > 0)
        return seam;
    // Four hours for a long run, one hour for a short or full one.
    return type == 3 ? 14400000u : 3600000u;
}

// Runs each file in a child of its own, one after the other, and writes the output both to the
// console and to a results file. The options are looked for in the order run type, by-directory,
// single-file, start. With single-file the test directories are not searched.
void separateTest(Parse& parse, const StringList& testDirectories)
{
    uint32_t type = 2;
    uint32_t which = 0;
    if (parse.isKeyword("short,full,long", &which) == kelvor::IParse::rcOK)
        type = which;
    bool byDirectory = false;
    // The word alone switches this on; a bool behind it may switch it off again.
    if (parse.isKeyword("by-directory") == kelvor::IParse::rcOK) {
        byDirectory = true;
        bool value = true;
        if (parse.isBool(&value, nullptr, true) == kelvor::IParse::rcOK)
            byDirectory = value;
    }
    QString single;
    if (parse.isKeyword("single-file") == kelvor::IParse::rcOK)
        single = parse.toFilename("dat");
    // Counts from 0, while the progress line counts from 1: start 2 skips two files and begins
    // with "Executing 3 of".
    int32_t start = 0;
    if (parse.isKeyword("start") == kelvor::IParse::rcOK)
        start = parse.toInt(nullptr, 0, INT32_MAX);

    kelvor::Poll poll;
    const QString application = kelvor::system::getApplicationDir();
    const char* masterName = type == 1   ? "master.dat"
                             : type == 3 ? "master_long.dat"
                                         : "master_full.dat";
    QStringList files;
    if (!single.isEmpty()) {
        files << single;
    } else {
        for (const std::string& entry : testDirectories) {
            const QString folder = application + QLatin1Char('/') + QString::fromStdString(entry);
            const QString master = folder + QLatin1Char('/') + QLatin1String(masterName);
            if (!QFileInfo(master).isFile())
                continue;
            // By directory, the master file itself is the one file to run for its folder.
            // Otherwise each entry in it becomes a run with a limit of its own.
            if (byDirectory) {
                files << resolvedPath(master);
                continue;
            }
            QFile file(master);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            // The master lines as a start reads them (platform words, command words).
            while (!file.atEnd()) {
                for (const QString& word : masterEntries(QString::fromUtf8(file.readLine())))
                    files << resolvedPath(
                        QDir::isAbsolutePath(word) ? word : folder + QLatin1Char('/') + word);
            }
        }
    }
    for (int i = start; i < files.size(); ++i)
        parse << files[i] << "\n";

    // Opened once and truncated before the first run, so the file holds the results of this
    // command alone.
    shared::FileWriteErr results{IString("test_separate_results.txt")};
    results.open(shared::IFile::Text, shared::IFile::Truncate);
    const auto put = [&](const std::string& text) {
        results.write(text.data(), uint64_t(text.size()));
    };
    const QString log = QStringLiteral("autotestlog.txt");
    for (int i = start; i < files.size(); ++i) {
        const QString& file = files[i];
        parseInformation(parse, "Executing {} of {} -- {}.", i + 1, files.size(), file);
        // Every run gets the run type's limit, a file that comes again too.
        const uint32_t limit = separateLimit(type);
        // Removed before the child starts, so that whatever is read from the log afterwards does
        // not come from the run before.
        if (QFileInfo::exists(log))
            QFile::remove(log);
        const uint64_t begun = kelvor::system::currentTimeMilliseconds();
        shared::StreamBuffer buffer;
        try {
            kelvor::system::cloneModule({QStringLiteral("-test"), file}, buffer, limit,
                                        [&poll] { poll(); });
        } catch (const kelvor::InterruptException&) {
            // Caught ahead of the general handler, so that an interrupt or a quit ends the whole
            // command and does not count as one failed test.
            throw;
        } catch (const QuitException&) {
            throw;
        } catch (const Exception& e) {
            // A child stopped at its limit gets the message below; a child that could not
            // run or ended abnormally says so in its output, and the run goes on.
            if (kelvor::system::currentTimeMilliseconds() - begun < limit) {
                const std::string text = std::string("*** ") + e.what() + "\n";
                buffer.write(text.data(), uint64_t(text.size()));
            }
        }
        {
            QFile left(log);
            if (left.open(QIODevice::ReadOnly | QIODevice::Text)) {
                while (!left.atEnd()) {
                    QByteArray line = left.readLine();
                    // Gives each line one line feed, including a last line that has none, so the
                    // text added behind the log starts on a line of its own.
                    if (line.endsWith('\n'))
                        line.chop(1);
                    line += '\n';
                    buffer.write(line.constData(), uint64_t(line.size()));
                }
            }
        }
        const uint64_t elapsed = kelvor::system::currentTimeMilliseconds() - begun;
        // A timeout is told by the elapsed time, not by the kind of error. A limit of 3600000 ms
        // is shown as 3600 seconds, 60 minutes and 1 hour.
        if (elapsed >= limit) {
            const std::string text = fmt::format(
                "*** Test {} was shut down after a timeout of {} seconds ({} minutes or {} "
                "hours).",
                file.toStdString(), double(limit) / 1000.0, double(limit) / 60000.0,
                double(limit) / 3600000.0);
            buffer.write(text.data(), uint64_t(text.size()));
        }
        const std::string output = buffer.data();
        // A child that printed nothing and left no log gets no entry in the results.
        if (output.empty())
            continue;
        parse << output << "\n";
        put("*************** Test of file " + file.toStdString() + "\n");
        put(output + "\n");
        put("*****************************\n");
    }
    results.close();
}

} // namespace

// Returns the matches in the order of listFiles, or an empty list.
QStringList testcommand::findTestFiles(const QString& folder, bool recursive,
                                       const QString& candidate)
{
    QStringList files;
    listFiles(folder, recursive, candidatePattern(candidate), &files);
    return files;
}

// Hands the command to the routine for its next word, numbered by position in the list from 1.
// Without a word it is a bare start, which runs the last named test file again.
void Kernel::test(Parse& parse)
{
    uint32_t which = 0;
    const kelvor::IParse::RetCode rc = parse.isKeyword(
        "start,stop,check,clip,directories,mark,time,report,separate,timing-test", &which);
    bool bare = false;
    if (rc != kelvor::IParse::rcOK) {
        // Separates a wrong word, which is an error, from the end of the line, which makes the
        // command bare.
        if (parse.isToken())
            parse.checkError(rc);
        bare = true;
        which = 1;
    }
    TestState& s = state();
    switch (which) {
    case 1:
        testStart(parse, bare);
        break;
    case 2:
        // Ends the mode that testStart began. The generated script runs this command behind its
        // last test.
        setAutoTestMode(false);
        kelvor::matchSynonymsAllowed(true);
        break;
    case 5: {
        QStringList lines;
        for (const std::string& d : getTestDirectories())
            lines << QString::fromStdString(d);
        for (const QString& l : lines)
            parse << l << "\n";
        if (parse.isKeyword("file") == kelvor::IParse::rcOK) {
            QString name = QStringLiteral("testdirectories.txt");
            QString given;
            if (parse.isFilename(&given, "txt") == kelvor::IParse::rcOK)
                name = given;
            shared::FileWriteErr out{IString(name.toStdString())};
            out.open(shared::IFile::Text, shared::IFile::Truncate);
            for (const QString& l : lines) {
                const QByteArray bytes = (l + QLatin1Char('\n')).toUtf8();
                out.write(bytes.constData(), uint64_t(bytes.size()));
            }
            out.close();
        }
        break;
    }
    case 6:
        s.markTime = kelvor::system::currentTimeMilliseconds();
        s.markName = parse.toString().toStdString();
        break;
    case 7:
        // The seconds since the last mark: 2500 ms gives 2.5. The mark stays, so a second "time"
        // would measure from the same point.
        s.timeList.emplace_back(
            double(kelvor::system::currentTimeMilliseconds() - s.markTime) / 1000.0, s.markName);
        break;
    case 3:
        testcommand::checkValue(parse);
        break;
    case 4:
        testcompare::clipTextFile(parse.toFilename("txt").toStdString());
        break;
    case 8:
        testReport(parse);
        break;
    case 9:
        separateTest(parse, getTestDirectories());
        break;
    case 10:
        testcommand::timeTest(parse);
        break;
    default:
        notAvailable(fmt::format("The test {} command",
                                 kelvor::keyword::entryWord("start,stop,check,clip,directories,"
                                                            "mark,time,report,separate,"
                                                            "timing-test",
                                                            int(which)))
                         .c_str());
    }
}

// Sorts the shared list in place, longest first and equal times in the order they were added, so
// the front entry is the longest. The list is not emptied, and a later report shows its entries
// again.
void Kernel::testReport(Parse& parse)
{
    TestState& s = state();
    std::stable_sort(s.timeList.begin(), s.timeList.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QFile file(QStringLiteral("test_report.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw Exception("Error opening report file.");
    double total = 0.0;
    for (const auto& e : s.timeList)
        total += e.first;
    // Entries are in seconds and the total is in minutes: 90 and 30 give 2.000.
    total /= 60.0;
    // Ten characters wide, to stand under the ten dashes of the heading; a negative zero is
    // written as zero.
    auto field = [](double v) { return fmt::format("{:10.3f}", v == 0.0 ? 0.0 : v); };
    std::string text = "ACCUMULATED TIME = " + field(total) + " MINUTES \n";
    text += "    Seconds Filename\n";
    text += "----------  --------------------\n";
    for (const auto& e : s.timeList)
        text += field(e.first) + " " + e.second + "\n";
    file.write(text.data(), qint64(text.size()));
    file.close();
    parseInformation(parse, "Total Time = {} minutes.", total == 0.0 ? 0.0 : total);
    if (!s.timeList.empty())
        parseInformation(parse, "Longest entry was {} at {} seconds.", s.timeList.front().second,
                         s.timeList.front().first);
}

// Reads the options, finds the test files and builds the script, and only then switches the mode,
// clears the times and pushes the script. An error in the options or the search therefore leaves
// the current mode and logs alone.
void Kernel::testStart(Parse& parse, bool bare)
{
    StartOptions o;
    shared::Settings settings = testSettings();
    if (bare) {
        o.name = QString::fromStdString(settings.readString("testfile", ""));
        if (o.name.isEmpty())
            throw Exception("No valid test data file available.");
        // The stored word says whether the last named start ran with output suppressed; when it is
        // missing, the calls are echoed.
        const std::string stored = settings.readString("testfile_suppress", "false");
        o.suppress = stored == "true" || stored == "on" || stored == "yes";
        o.module = QString::fromStdString(settings.readString("testfile_module", ""));
    } else {
        uint32_t option = 0;
        // Option words may come in any order. The first word that is none of them ends the loop
        // and is tried as the file name.
        while (parse.isKeyword("echo,all,report,full,repeat,module", &option) ==
               kelvor::IParse::rcOK) {
            switch (option) {
            case 1:
                o.suppress = false;
                break;
            case 2:
                o.extended = true;
                break;
            case 3:
                o.report = true;
                break;
            case 4:
                o.fullOnly = true;
                break;
            case 5:
                o.repeat = parse.toUInt(nullptr, 1);
                break;
            case 6:
                o.module = parse.toString();
                break;
            default:
                break;
            }
        }
        QString name;
        if (parse.isString(&name) == kelvor::IParse::rcOK)
            o.name = name;
    }
    const QString given = o.name;
    const bool specified = !o.name.isEmpty();
    QString name = o.name;
    // Without a name the master files are searched for, and full takes precedence over all when
    // both are given.
    if (name.isEmpty())
        name = o.fullOnly   ? QStringLiteral("master_full.dat")
               : o.extended ? QStringLiteral("master*.dat")
                            : QStringLiteral("master.dat");
    const QString calladd = o.suppress ? QStringLiteral(" suppress") : QString();
    // Taken now, because the script changes the directory for its tests and has to come back here
    // at its end.
    const QString startFolder = normalizePath(kelvor::system::getCurrentDirectory());
    pollInput();

    QStringList candidates;
    // A name without a dot is tried with each extension, and every match is run: with x.dat and
    // x.b3dat present, x runs both.
    if (name.contains(QLatin1Char('.')))
        candidates << name;
    else
        for (const char* ext : {".dat", ".b3dat", ".b2dat", ".j3dat", ".j2dat"})
            candidates << name + QLatin1String(ext);

    StringList folders = getTestDirectories();
    if (!o.module.isEmpty()) {
        // An earlier start may have left synonyms switched off. They are on for this match and are
        // then put back as they were.
        const bool before = kelvor::getMatchSynonymsAllowed();
        kelvor::matchSynonymsAllowed(true);
        // The module's folders replace the general ones, and only the first module that matches
        // supplies them. If none does, the list stays empty and a relative name finds nothing.
        folders.clear();
        if (ModuleList* modules = ModuleList::global_) {
            for (const QString& moduleName : modules->allNames(false)) {
                const Module* module = modules->find(moduleName);
                if (!module || !kelvor::match(moduleName, o.module))
                    continue;
                // The folders as addTestDirectory takes them: split at ";".
                const QString dirs = QString::fromStdString(module->getTestDirectories());
                for (const QString& dir : dirs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    if (!dir.trimmed().isEmpty())
                        folders.push_back(dir.trimmed().toStdString());
                }
                break;
            }
        }
        kelvor::matchSynonymsAllowed(before);
    }

    // The search comes first: a start that finds nothing changes nothing.
    const QString application = kelvor::system::getApplicationDir();
    QStringList script;
    bool found = false;
    for (const QString& raw : candidates) {
        const QString candidate = QDir::cleanPath(raw);
        QStringList files;
        // An absolute path is taken as it stands: the folders are not searched, and a "*" in it is
        // not expanded.
        if (QDir::isAbsolutePath(candidate)) {
            if (QFileInfo(candidate).isFile())
                files << candidate;
        } else {
            const std::regex pattern = candidatePattern(candidate);
            for (const std::string& entry : folders) {
                const QString folder =
                    application + QLatin1Char('/') + QString::fromStdString(entry);
                pollInput();
                if (!QFileInfo(folder).isDir())
                    continue;
                // A named file is looked for in all subfolders, the default masters only at the
                // top of each test directory.
                listFiles(folder, specified, pattern, &files);
            }
        }
        for (const QString& path : files) {
            pollInput();
            found = true;
            const QFileInfo info(path);
            script << QStringLiteral("program directory custom ") +
                          delim(normalizePath(info.absolutePath()));
            const QString file = info.fileName();
            // A name such as master_long.dat marks a list of tests, whose entries are added one by
            // one; any other file is a test itself.
            if (file.left(6).compare(QLatin1String("master"), Qt::CaseInsensitive) == 0 &&
                file.right(4).compare(QLatin1String(".dat"), Qt::CaseInsensitive) == 0)
                addMasterFile(script, path, o, calladd);
            else
                addTestLines(script, file, normalizePath(path), QString(), normalizePath(path), o,
                             calladd, false);
        }
    }
    if (!found)
        throw Exception("File matching {} not found.", name);

    // Found: the run begins. The logs of an earlier run close before they go, so that this run
    // logs into new files.
    setAutoTestMode(true);
    for (const autotestlog::Log log : {autotestlog::Log::Command, autotestlog::Log::Error}) {
        autotestlog::close(log);
        QFile::remove(application + QLatin1Char('/') + autotestlog::baseName(log) +
                      QStringLiteral(".txt"));
    }
    // Stays off while the tests run, until "-test stop" at the end of the script turns synonyms on
    // again.
    kelvor::matchSynonymsAllowed(false);
    // The way back to the starting folder comes before "-test report", which opens its file by a
    // relative name.
    script << QStringLiteral("program directory custom ") + delim(startFolder)
           << QStringLiteral("-test stop");
    if (o.report)
        script << QStringLiteral("-test report");
    script << QStringLiteral(";******** All Tests Completed....");
    // Cleared before a line of the script is read, so the report holds this run's times only. With
    // a repeat, the times of the plays add up.
    state().timeList.clear();
    InputStack* stack = parse.getStack();
    if (!stack)
        throw Exception("The command has no input to read from.");
    // Nothing runs at this point; the lines are fetched later through getLine.
    stack->push(new TestScriptItem(script, o.repeat));
    // Only a start with a name is remembered, so a run of the masters does not change what a bare
    // command repeats. The report and repeat options are not stored.
    if (specified) {
        settings.storeString("testfile", given.toStdString());
        settings.storeString("testfile_suppress", o.suppress ? "true" : "false");
        settings.storeString("testfile_module", o.module.toStdString());
    }
}

} // namespace kelvorxd
