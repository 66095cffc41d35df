// Stream defaults, the wrapper's forwarding, the in-memory stream and the line operations,
// which must read the same lines whichever stream they run on.
#include "shared/src/filestore.h"
#include "shared/src/stream.h"

#include "base/src/baseexception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

using shared::IStream;
using shared::Stream;
using shared::StreamBuffer;
using shared::StreamWrapper;

namespace {

// Reads one byte per call and has no readUntil of its own, so the base's line code runs.
class TrickleStream : public Stream {
public:
    explicit TrickleStream(std::string text) : Stream(Read), text_(std::move(text)) {}
    // Gives one byte however many are asked for, so callers that want more have to loop. Zero
    // means the end, or that nothing was asked for.
    uint64_t read(char* buffer, uint64_t size, uint64_t = 0) override
    {
        if (size == 0 || pos_ >= text_.size())
            return 0;
        *buffer = text_[pos_++];
        return 1;
    }
    // True as soon as the last byte is handed out, without waiting for a read that returns
    // nothing.
    bool atEnd() const override { return pos_ >= text_.size(); }

private:
    std::string text_;
    size_t pos_ = 0;
};

} // namespace

// What a plain stream does not support answers with 0 or false and leaves a text in error();
// nothing is thrown.
TEST(Stream, DefaultsReportWithoutRaising)
{
    Stream s(IStream::Read);
    char buffer[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(s.read(buffer, 4), 0u);
    EXPECT_EQ(s.error(), "Read not supported.");
    // A failed read leaves the caller's buffer as it was.
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // A successful operation leaves the text in place.
    EXPECT_TRUE(s.mode(IStream::Both));
    EXPECT_EQ(s.mode(), IStream::Both);
    EXPECT_EQ(s.error(), "Read not supported.");
    EXPECT_EQ(s.write("x", 1), 0u);
    EXPECT_EQ(s.error(), "Write not supported.");
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.atEnd());
    EXPECT_FALSE(s.setPos(3));
    EXPECT_EQ(s.getPos(), 0u);
    // Ends in the unsupported write, so it fails as well.
    EXPECT_FALSE(s.writeString("abc"));
    s.setError("mine");
    EXPECT_EQ(s.error(), "mine");
}

TEST(StreamWrapper, WithoutTargetAnswersFromItsOwnState)
{
    StreamWrapper w;
    // False because there is no target to answer, yet the mode is stored, as the next line shows.
    EXPECT_FALSE(w.mode(IStream::Write));
    EXPECT_EQ(w.mode(), IStream::Write);
    EXPECT_EQ(w.getPos(), 0u);
    EXPECT_FALSE(w.flush());
    EXPECT_FALSE(w.atEnd());
    EXPECT_FALSE(w.setPos(1));
    w.setError("own text");
    EXPECT_EQ(w.error(), "own text");
    EXPECT_EQ(w.write("ab", 2), 0u);
    // The failed write replaces the text set before.
    EXPECT_EQ(w.error(), "Write not supported.");
}

// Data, position and error text belong to the target. The mode does not: changing it through the
// wrapper reaches the target only, so the wrapper still says Both while the target says Read.
TEST(StreamWrapper, ForwardsToItsTargetAndKeepsItsOwnMode)
{
    StreamBuffer target(IStream::Both);
    StreamWrapper w(&target);
    EXPECT_EQ(w.target(), &target);
    ASSERT_TRUE(w.mode(IStream::Read)); // the target's answer
    EXPECT_EQ(w.mode(), IStream::Both); // the wrapper's own, taken from the target at the start
    EXPECT_EQ(target.mode(), IStream::Read);
    // Succeeds although the target's mode is now Read: the buffer does not refuse a write because
    // of its mode.
    EXPECT_EQ(w.write("hello", 5), 5u);
    EXPECT_EQ(target.data(), "hello");
    EXPECT_EQ(w.getPos(), 5u);
    EXPECT_TRUE(w.setPos(1));
    char b[3];
    // From position 1 of "hello" three bytes give "ell".
    EXPECT_EQ(w.read(b, 3), 3u);
    EXPECT_EQ(std::string(b, 3), "ell");
    target.setError("target text");
    EXPECT_EQ(w.error(), "target text");

    StreamBuffer other;
    // Returns the former target, which lets a caller put it back later.
    EXPECT_EQ(w.setTarget(other), &target);
    EXPECT_EQ(w.target(), &other);
}

// The wrapper does not own its target, so either may go first. A destroyed target must clear the
// wrapper's pointer, or the write after the block would reach a dead object.
TEST(StreamWrapper, ForgetsATargetDestroyedFirst)
{
    StreamWrapper w;
    {
        StreamBuffer target;
        w.setTarget(&target);
        EXPECT_EQ(w.write("a", 1), 1u);
    }
    EXPECT_EQ(w.target(), nullptr);
    EXPECT_EQ(w.write("a", 1), 0u);
    EXPECT_EQ(w.getPos(), 0u);
    // And a wrapper destroyed first leaves its target usable.
    StreamBuffer target;
    {
        StreamWrapper w2(&target);
    }
    EXPECT_EQ(target.write("b", 1), 1u);
}

TEST(StreamBuffer, OverwritesGrowsAndRewinds)
{
    StreamBuffer b;
    EXPECT_EQ(b.write("abcdef", 6), 6u);
    EXPECT_TRUE(b.atEnd());
    EXPECT_TRUE(b.setPos(2));
    // Starts at position 2 of six bytes: XYZW replace cdef and V is appended, which makes seven.
    EXPECT_EQ(b.write("XYZWV", 5), 5u);
    EXPECT_EQ(b.data(), "abXYZWV");
    // The end, 7, is the furthest position allowed. A refused move leaves the position where it
    // was.
    EXPECT_FALSE(b.setPos(8));
    EXPECT_EQ(b.getPos(), 7u);
    EXPECT_TRUE(b.setPos(0));
    EXPECT_EQ(b.readAll(), "abXYZWV");
    EXPECT_EQ(b.toByteArray(), QByteArray("abXYZWV"));
    b.clear();
    EXPECT_EQ(b.size(), 0u);
    // An empty buffer counts as being at its end.
    EXPECT_TRUE(b.atEnd());
}

// The line operations through the base's byte-at-a-time code and the buffer's own code.
TEST(StreamLines, ReadLineKeepsTheLineEndOnEveryStream)
{
    // Holds both kinds of line end, an empty line, a line longer than the limit used below, and a
    // last line without an end.
    const std::string text = "one\r\ntwo\n\nlong line here\nlast";
    const std::vector<std::string> whole = {"one\r\n", "two\n", "\n", "long line here\n", "last"};
    // With at most 4 bytes a piece, the cut may fall between \r and \n: "one\r" comes first and
    // its "\n" alone next. The long line comes as "long", " lin", "e he" and "re\n".
    const std::vector<std::string> cut = {"one\r", "\n",   "two\n", "\n",  "long",
                                          " lin",  "e he", "re\n",  "last"};
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        // A maximum of 0 means no limit.
        for (uint64_t max : {uint64_t(0), uint64_t(4)}) {
            std::unique_ptr<Stream> s;
            if (kind == 0)
                s = std::make_unique<TrickleStream>(text);
            else
                s = std::make_unique<StreamBuffer>(text);
            // Reading stops at an empty string. An empty line cannot be mistaken for the end,
            // because it still carries its "\n".
            std::vector<std::string> lines;
            for (std::string line = s->readLine(max); !line.empty(); line = s->readLine(max))
                lines.push_back(line);
            EXPECT_EQ(lines, max == 0 ? whole : cut);
            EXPECT_TRUE(s->atEnd());
        }
    }
}

TEST(StreamLines, ReadAllLinesWordsAndStrings)
{
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        // Makes a fresh stream for each check, since reading uses a stream up.
        const auto make = [kind](const std::string& t) -> std::unique_ptr<Stream> {
            if (kind == 0)
                return std::make_unique<TrickleStream>(t);
            return std::make_unique<StreamBuffer>(t);
        };
        // The line ends are dropped here, while the empty line in the middle is kept.
        EXPECT_EQ(make("a\r\nb\n\nc")->readAllLines(), (StringList{"a", "b", "", "c"}));
        // A line end at the very end closes the last line and does not start an empty one.
        EXPECT_EQ(make("a\nb\n")->readAllLines(), (StringList{"a", "b"}));
        EXPECT_EQ(make("")->readAllLines(), StringList{});
        // A line of the limit's length reads, whatever its end; a longer one is refused.
        EXPECT_EQ(make("abcd\r\nabcd\nabcd")->readAllLines(4),
                  (StringList{"abcd", "abcd", "abcd"}));
        // The limit is passed in the second line, in a line without an end, and by far more than
        // one byte.
        for (const char* text : {"ab\nabcde\nx", "abcde", "abcdefghijklmn\n"}) {
            SCOPED_TRACE(text);
            try {
                make(text)->readAllLines(4);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), std::string_view(text).starts_with("ab\n")
                                           ? "Line 2 is longer than 4 bytes."
                                           : "Line 1 is longer than 4 bytes.");
            }
        }

        // Separators before a word are skipped, and the one that ends it is returned with it. So
        // the comma comes with "alpha", the space after it is passed over, and "beta" brings the
        // tab. A zero character means that the text ended.
        auto w = make("  alpha, beta\tgamma");
        EXPECT_EQ(w->readWord(" ,\t"), std::make_tuple(std::string("alpha"), ','));
        EXPECT_EQ(w->readWord(" ,\t"), std::make_tuple(std::string("beta"), '\t'));
        EXPECT_EQ(w->readWord(" ,\t"), std::make_tuple(std::string("gamma"), '\0'));
        EXPECT_EQ(w->readWord(" ,\t"), std::make_tuple(std::string(), '\0'));

        auto r = make("0123456789");
        // On the trickling stream this takes four reads of one byte each. The rest is left for the
        // next call.
        EXPECT_EQ(r->readString(4), "0123");
        EXPECT_EQ(r->readAll(), "456789");
        // At the end the result is empty, however much is asked for.
        EXPECT_EQ(r->readString(3), "");
    }
}

TEST(StreamLines, WritingOperationsAndStripLineEnd)
{
    StreamBuffer b;
    // Despite its name it writes the whole text, here both characters.
    EXPECT_TRUE(b.writeChar("ab"));
    EXPECT_TRUE(b.endl());
    EXPECT_TRUE(b.writeStringEndl("cd"));
    // The explicit length keeps the zero byte inside the text; without it the string would stop
    // after "e". The expected value of 9 bytes is built the same way.
    EXPECT_TRUE(b.writeString(std::string("e\0f", 3)));
    EXPECT_EQ(b.data(), std::string("ab\ncd\ne\0f", 9));

    // One line end is removed at most, so "x\n\n" keeps its first. A \r goes only together with a
    // \n after it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x\r\n", "x"}, {"x\n", "x"}, {"x\r", "x\r"},  {"x", "x"},
        {"\n", ""},     {"", ""},     {"x\n\n", "x\n"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(shared::stripLineEnd(in), out) << in;
}

TEST(StreamOutput, ValuesAreFormattedAsTheNeutralSpec)
{
    StreamBuffer b;
    // The braces come out as they are: the text is not taken as a format for the values after it.
    shared::operator<<(b, IString("id{}"))
        << uint64_t(18446744073709551615ull) << QString("\u00e9");
    // The number is the largest 64-bit unsigned value, which would come out negative if it were
    // treated as signed. The accented letter becomes its two UTF-8 bytes.
    EXPECT_EQ(b.data(), "id{}18446744073709551615\xc3\xa9");
}

TEST(FilestorePath, NameParts)
{
    using shared::filestore::path;
    struct Case {
        const char* in;
        const char* filename;
        const char* stem;
        const char* extension;
    };
    // Only the last dot starts the extension, and a dot at the front of the name does not: ".a"
    // has none, ".a.b" has ".b". A path ending in a slash has an empty file name.
    const Case cases[] = {
        {"archive.tar.gz", "archive.tar.gz", "archive.tar", ".gz"},
        {"name.", "name.", "name", "."},
        {".bashrc", ".bashrc", ".bashrc", ""},
        {".", ".", ".", ""},
        {"..", "..", "..", ""},
        {".a", ".a", ".a", ""},
        {".a.b", ".a.b", ".a", ".b"},
        {"dir/", "", "", ""},
        {"dir/file.txt", "file.txt", "file", ".txt"},
        {"", "", "", ""},
        {"/", "", "", ""},
    };
    for (const Case& c : cases) {
        const path p(std::string(c.in));
        EXPECT_EQ(p.filename().string(), c.filename) << c.in;
        EXPECT_EQ(p.stem().string(), c.stem) << c.in;
        EXPECT_EQ(p.extension().string(), c.extension) << c.in;
    }
    path p("a/b");
    // This operator puts a separator between the parts, while += below appends the text as it is
    // and so turns "c.txt" into "c.txt.bak".
    p /= std::string("c.txt");
    EXPECT_EQ(p.string(), "a/b/c.txt");
    EXPECT_EQ(p.parent_path().string(), "a/b");
    p += std::string(".bak");
    EXPECT_EQ(p.extension().string(), ".bak");
    // Worked out on the text alone: "." is dropped and "b/.." cancels out, so the directories need
    // not exist.
    EXPECT_EQ(std::string(path("a/./b/../c").lexically_normal()), "a/c");
    EXPECT_TRUE(path("/").exists());
    EXPECT_FALSE(path("/no/such/entry/here").exists());
    EXPECT_FALSE(path("").exists());
}
