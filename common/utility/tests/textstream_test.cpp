// TextStream output, fixed-width fields and the pagination and record-header scopes.
#include "utility/src/textstream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using kelvor::TextStream;

namespace {

// Keeps each write separately, so a value must arrive in one call.
class Recorder : public shared::Stream {
public:
    Recorder() : shared::Stream(Write) {}
    uint64_t write(const char* data, uint64_t size) override
    {
        // The pointer and size are copied into a string of their own, because the caller's data
        // need not outlive the call.
        writes.emplace_back(data, size);
        return size;
    }
    std::string all() const
    {
        std::string s;
        for (const auto& w : writes)
            s += w;
        return s;
    }
    std::vector<std::string> writes;
};

// Logs the pagination calls in order.
class PagedStream : public TextStream {
public:
    using TextStream::TextStream;
    void startPagination(const std::string& header) override
    {
        // Logged before the base call, so the entry shows the request as it came in.
        log.push_back("on " + header);
        TextStream::startPagination(header);
    }
    void endPagination() override
    {
        // The header has to be read before the base call closes the level; afterwards
        // paginationHeader() would already name the outer one.
        log.push_back("off " + paginationHeader());
        TextStream::endPagination();
    }
    std::vector<std::string> log;
};

} // namespace

TEST(TextStream, WritesEachValueInOneCall)
{
    Recorder target;
    TextStream ts(target);
    // A pointer variable carries no array length, unlike the literal written first, so both kinds
    // of C text are covered.
    const char* cstr = "c-text";
    // The braces must come out as plain text, not as a format placeholder, and negative zero loses
    // its sign. -9000000000 does not fit into 32 bits, and 18446744073709551615 is the largest
    // 64-bit unsigned value, so a narrowing conversion would show.
    ts << "literal {}" << -0.0 << 1.5 << true << false << -42 << 7u << int64_t(-9000000000)
       << uint64_t(18446744073709551615ull) << 3ul << cstr << IString("same") << std::string("same")
       << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
    const std::vector<std::string> expected = {"literal {}",
                                               "0",
                                               "1.5",
                                               "true",
                                               "false",
                                               "-42",
                                               "7",
                                               "-9000000000",
                                               "18446744073709551615",
                                               "3",
                                               "c-text",
                                               "same",
                                               "same",
                                               "\xc3\xa9t\xc3\xa9"};
    // Compares the separate writes and not the joined text, so a value split over two calls fails
    // even if the characters are right.
    EXPECT_EQ(target.writes, expected);
    ts.endl();
    EXPECT_EQ(target.writes.back(), "\n");
}

TEST(TextStream, WithoutATargetWritesFail)
{
    TextStream ts;
    // A missing target is reported by a count of 0 and the error text, not by an exception.
    EXPECT_EQ(ts.write("x", 1), 0u);
    EXPECT_EQ(ts.error(), "Write not supported.");
    std::string out;
    {
        shared::StreamBuffer target;
        TextStream over(&target);
        over << "abc";
        // Read while the TextStream still exists and without a flush, so the text must already
        // have reached the target. The copy is needed because the target ends with the block.
        out = target.data();
    }
    EXPECT_EQ(out, "abc");
}

TEST(TextStream, FieldTexts)
{
    using kelvor::fw;
    struct Case {
        std::string got;
        std::string want;
    };
    // A positive width aligns right, a negative one left, and 0 means no width. Text and integers
    // that are too long are cut to their first characters, so 123456u in width 3 gives "123". A
    // double is never cut: 123456.789 stays whole in width 3. The last argument is the fill
    // character, as in "00042".
    const Case cases[] = {
        {fw("sixsix", 3), "six"},
        {fw("sixsix", -3), "six"},
        {fw("sixsix", 0), "sixsix"},
        {fw("ab", 5), "   ab"},
        {fw("ab", -5), "ab   "},
        {fw(std::string("ab"), 4, 0, -1, '.'), "..ab"},
        {fw(IString("abc"), -4), "abc "},
        {fw(123456u, 3), "123"},
        {fw(uint64_t(42), 5, 0, -1, '0'), "00042"},
        {fw(-0.0, 4), "   0"},
        {fw(123456.789, 3), "123456.789"},
        {fw(3.14159, 8, 'f', 2), "    3.14"},
        {fw(2.5, -6), "2.5   "},
        // UTF-8 text is cut by characters, never inside one.
        {fw(QString::fromUtf8("\xc3\xa9\xc3\xa8\xc3\xaa\xc3\xab"), 2), "\xc3\xa9\xc3\xa8"},
        {fw(QString::fromUtf8("\xc3\xa9"), -3), "\xc3\xa9  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(TextStream, PaginationNestsAndEndsWhenAListingThrows)
{
    shared::StreamBuffer target;
    PagedStream ts(target);
    {
        kelvor::Pagination outer(ts, "Model Information");
        EXPECT_EQ(ts.paginationHeader(), "Model Information");
        {
            kelvor::Pagination inner(&ts, std::string("Results"));
            // The inner scope is opened through a pointer and the outer one through a reference;
            // both count on the same stream, hence depth 2.
            EXPECT_EQ(ts.paginationDepth(), 2);
            EXPECT_EQ(ts.paginationHeader(), "Results");
        }
        EXPECT_EQ(ts.paginationHeader(), "Model Information");
        try {
            // The exception destroys this scope during unwinding, before the handler is entered.
            // The depth is therefore back to 1 afterwards, with only the outer scope open.
            kelvor::Pagination failing(ts, QString("Information"));
            ts << "partial";
            throw std::runtime_error("listing failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(ts.paginationDepth(), 1);
    }
    EXPECT_FALSE(ts.paginated());
    // Each "off" entry names the innermost header still open, so the list proves that scopes close
    // in reverse order, including the one ended by the exception.
    EXPECT_EQ(ts.log, (std::vector<std::string>{"on Model Information", "on Results", "off Results",
                                                "on Information", "off Information",
                                                "off Model Information"}));
    ts.endPagination(); // nothing open: no effect
    // The depth stops at 0. If it went negative, the next scope would not count as open.
    EXPECT_EQ(ts.paginationDepth(), 0);
    // Opening and closing pages writes nothing to the target here, and the text written before the
    // exception stays.
    EXPECT_EQ(target.data(), "partial");
}

TEST(TextStream, HeaderMarksTheLinesOfItsScope)
{
    // No target is needed, since the scope only switches a state of the stream and nothing is
    // written.
    TextStream ts;
    EXPECT_FALSE(ts.recordHeader());
    {
        kelvor::Header h(ts);
        EXPECT_TRUE(ts.recordHeader());
        // The scope refers to the caller's stream itself, not to a copy, so lines written through
        // either see the same state.
        EXPECT_EQ(&h.stream(), &ts);
    }
    EXPECT_FALSE(ts.recordHeader());
}
