// Splitting manual signatures into tokens: markup removed, values, " keyword" and capital
// words cut into tokens of their own, repeat marks carried back, one-character parentheses
// dropped.
#include "kernel/tests/docfixture.h"

namespace {

using doctest::DocFixture;

TEST_F(DocFixture, SignaturesSplitIntoTokens)
{
    const struct {
        const char* sig;
        QStringList tokens;
    } cases[] = {
        {"", {}},
        {"<span class=\"cmdname\">model cycle</span>", {"model cycle</span>"}},
        {"<span class=\"cmdname\">model cycle </span>", {"model cycle"}},
        // Values written side by side in one span: one token each.
        {"<span class=\"cmdname\">&lt;a&gt; &lt;b&gt; </span>", {"<a>", "<b>"}},
        {"<span class=\"cmdname\">&lt;a&gt; &lt;b&gt; &lt;c&gt; </span>", {"<a>", "<b>", "<c>"}},
        // " keyword" starts a token; the one before keeps its blank.
        {"<span class=\"cmdname\">value keyword </span>", {"value ", "keyword"}},
        // Each capital keyword with the values after it.
        {"ALpha 1 BEta 2 GAmma </span>", {"ALpha 1", "BEta 2", "GAmma"}},
        {"xALpha 1 bETa 2 </span>", {"xALpha 1", "bETa 2"}},
        // A final repeat mark reaches back to the previous token that repeats.
        {"a </span> b </span> ...", {"a ...", "b ...", "..."}},
        {"a ... </span> b </span> c </span> ...", {"a ...", "b ...", "c ...", "..."}},
        // A repeat mark that is the first token repeats nothing.
        {"... </span> a </span>", {"...", "a"}},
        // Parentheses around one character go with it; around more they stay.
        {"F(x) G(xy) </span>", {"F", "G(xy)"}},
        // Capital words after the first start tokens in the final pass too.
        {"a|b Key <span class=\"\">x</span> </span>", {"ab", "Key x</span>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(docs_->splitSignature(QString::fromUtf8(c.sig)), c.tokens) << c.sig;
}

} // namespace
