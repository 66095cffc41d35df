// The help-tree texts: labels cleaned of markup, "noop" for entries without address, grouping
// words stripped from their children's labels, the range entry's block among the keywords of
// a command that takes the range phrase, an empty line after each top-level entry.
#include "kernel/tests/docfixture.h"

namespace {

using doctest::DocFixture;

TEST_F(DocFixture, HelpTreeTexts)
{
    EXPECT_EQ(docs_->outputCommands(), QString());
    EXPECT_EQ(docs_->outputTavi(), QString());
    docs_->setDoSphinx(true);
    docs_->addSphinxCommands({
        "model model/model.html MODEL",
        "model.cycle model/model.html#cycle <span class=\"pre\">model</span> cycle &lt;n&gt;",
        "range range/range.html range",
        "range.group range/range.html#group range group &lt;s&gt;",
        "zone.apply zone/apply.html zone apply &lt;v&gt; &lt;RANge&gt;",
        "zone.apply.alpha zone/apply.html#alpha zone apply alpha <sub>&lt;a&gt;</sub>",
        "zone.apply.velocity zone/apply.html#velocity zone apply velocity `v`",
    });
    const QString range = "range\trange/range.html\n"
                          "    range group <s>\trange/range.html#group\n";
    EXPECT_EQ(docs_->outputCommands(),
              "model\tmodel/model.html\n"
              "    cycle <n>\tmodel/model.html#cycle\n"
              "\n" +
                  range + "\n"
                  "zone\tnoop\n"
                  "    apply <v> \tzone/apply.html\n"
                  "        apply alpha <a>\tzone/apply.html#alpha\n"
                  // The range block between the keywords before and after "range", its
                  // trailing empty pieces as indent-only lines.
                  "        range\trange/range.html\n"
                  "            range group <s>\trange/range.html#group\n"
                  "        \n"
                  "        \n"
                  "        apply velocity v\tzone/apply.html#velocity\n"
                  "\n");

    docs_->addSphinxTavi({"zone.get tavi/zone.html#get v = zone.get(&lt;z&gt;)",
                          "zone.pos tavi/zone.html#pos <tavivar>P</tavivar>"});
    EXPECT_EQ(docs_->outputTavi(), "zone\tnoop\n"
                                   "    zone.get(<z>)\ttavi/zone.html#get\n"
                                   "    p\ttavi/zone.html#pos\n"
                                   "\n");
}

// A command whose keywords all sort before "range" gets the block after the last of them; one
// without keywords gets it right after its own line.
TEST_F(DocFixture, TheRangeBlockComesAfterEarlierKeywords)
{
    docs_->setDoSphinx(true);
    docs_->addSphinxCommands({"range r.html RANGE", "b b.html B &lt;RANge&gt;",
                              "b.alpha b.html#a b alpha", "c c.html C RANge&gt"});
    // "b"'s signature is its key and the range phrase: its label is empty.
    EXPECT_EQ(docs_->outputCommands(), "\tb.html\n"
                                       "    alpha\tb.html#a\n"
                                       "    range\tr.html\n"
                                       "    \n"
                                       "    \n"
                                       "\n"
                                       "range&gt\tc.html\n"
                                       "    range\tr.html\n"
                                       "    \n"
                                       "    \n"
                                       "\n"
                                       "range\tr.html\n"
                                       "\n");
}

} // namespace
