// Inline help over a small manual index: the kind chosen from the text left of the cursor, the
// keyword lines with the range line in its sort place, the children of a typed keyword, the
// members of an intrinsic, and the intrinsic listing.
#include "kernel/tests/docfixture.h"

namespace {

using doctest::DocFixture;

class InlineHelp : public DocFixture {
protected:
    void SetUp() override
    {
        docs_->setDoSphinx(true);
        docs_->addSphinxCommands({
            "range r.html RANGE",
            "range.group r.html#g group",
            "zone z.html ZONE &lt;RANge&gt;",
            "zone.apply z.html#apply ZONE APPLY",
            "zone.apply.velocity z.html#v VELocity",
            "zone.face z.html#face ZONE FACE",
            "zone.attach z.html#attach ZONE ATTACH",
        });
        docs_->addSphinxTavi({"zone.get t.html#get zone.get(z)", "zone.pos t.html#pos p"});
    }
};

TEST_F(InlineHelp, CommandsIntrinsicsAndTheListing)
{
    const QString u = "&nbsp;&nbsp;&nbsp;&nbsp;";
    const struct {
        QString line;
        int cursor;
        bool thinkTavi;
        QStringList list;
    } cases[] = {
        {"", 0, false, {}},
        {"nosuch", 6, false, {}},
        // The keywords, the range line between "attach"/"apply" and "face".
        // The keywords in key order; the range line before the first whose signature's first
        // word ("zone") sorts after "range".
        {"zone", 4, false,
         {"command", "zone z.html", u + "range keyword ... r.html#g", u + "zone apply z.html#apply",
          u + "zone attach z.html#attach", u + "zone face z.html#face"}},
        // Only the text left of the cursor counts.
        {"zone xyz.get", 4, false,
         {"command", "zone z.html", u + "range keyword ... r.html#g", u + "zone apply z.html#apply",
          u + "zone attach z.html#attach", u + "zone face z.html#face"}},
        // A trailing number never asks for an intrinsic.
        {"zone 2.5", 8, true, {"tavi ", "2"}},
        // A bracketed expression is left out; an unclosed one asks for an intrinsic.
        {"@x = [zone.get(1)] zone.get", 27, false,
         {"tavi zone.get.", "zone.get", "zone.get(z) t.html#get"}},
        {"[zone.pos", 9, false, {"tavi zone.pos.", "[zone.pos", "p t.html#pos"}},
        // A first piece that names a group: the group and its members.
        {"zone.nosuch", 11, false, {"tavi zone.", "zone.nosuch", "zone.get(z) t.html#get", "p t.html#pos"}},
        // The listing matches whole names (an index key without capitals is typed in full).
        {"zone", 4, true, {"tavi ", "zone", "zone."}},
        {"zo", 2, true, {"tavi ", "zo"}},
        {"", 0, true, {}},
        {" ", 1, true, {"tavi ", "", "zone."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(docs_->getCommandInformation(c.line, c.cursor, c.thinkTavi), c.list)
            << c.line.toStdString();
}

} // namespace
