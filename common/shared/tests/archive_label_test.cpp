// Label packing: compile-time codes of literals, the run-time packing and its decoding.
#include "shared/src/archivelabel.h"

#include <gtest/gtest.h>

namespace kelvor {
namespace {

// Literal codes are constants, so restore functions can switch on them.
static_assert(Label("Key").encode_ == 25771);
static_assert(Label("").encode_ == 0);

TEST(ArchiveLabel, PackedCodes)
{
    struct Case {
        Label label;
        uint64_t code;
    };
    const Case cases[] = {
        {Label("Key"), 25771},           {Label("key"), 25771},
        {Label("Key5"), 25771},          {Label("Key_"), 25771},
        {Label("Ke y"), 819371},         {Label("Contents"), 674785540579ull},
        {Label("Type"), 181044},         {Label(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.label.encode_, c.code) << c.label.string_;
        EXPECT_EQ(runtime_encode(c.label.string_), c.code) << c.label.string_;
    }
}

TEST(ArchiveLabel, PositionsAndLongTexts)
{
    // A blank or underscore keeps its position; removing it shifts the rest.
    EXPECT_EQ(Label("a_b").encode_, Label("a b").encode_);
    EXPECT_NE(Label("a_b").encode_, Label("ab").encode_);
    // A NUL inside a literal is an ordinary character of value 0.
    EXPECT_EQ(Label("a\0b").encode_, Label("a_b").encode_);
    // 12 characters are packed whole; the 13th keeps its low 4 bits ('a' 1 and 'q' 17 agree);
    // what follows does not count.
    EXPECT_EQ(Label("abcdefghijkla").encode_, Label("abcdefghijklqxyz").encode_);
    EXPECT_NE(Label("abcdefghijkla").encode_, Label("abcdefghijklb").encode_);
    EXPECT_EQ(runtime_encode(std::string("abcdefghijklqxyz")), Label("abcdefghijkla").encode_);
    // Bytes above 127 count 0.
    EXPECT_EQ(runtime_encode("K\xc3\xa9y"), Label("K__y").encode_);
}

TEST(ArchiveLabel, DecodeGivesTextThatPacksAlike)
{
    EXPECT_EQ(runtime_decode(Label("Contents").encode_), "contents");
    EXPECT_EQ(runtime_decode(Label("Ke y").encode_), "ke_y");
    EXPECT_EQ(runtime_decode(Label("Key5").encode_), "key");
    EXPECT_EQ(runtime_decode(0), "");
    for (uint64_t code : {uint64_t(1), uint64_t(25771), ~uint64_t(0), uint64_t(1) << 63,
                          uint64_t(0x123456789abcdefull)})
        EXPECT_EQ(runtime_encode(runtime_decode(code)), code) << code;
}

TEST(ArchiveLabel, ComparedByCodeOnly)
{
    EXPECT_EQ(Label("Key"), Label("KEY5"));
    EXPECT_EQ(Label(25771, "whatever"), Label("key"));
    EXPECT_NE(Label("Key"), Label());
}

} // namespace
} // namespace kelvor
