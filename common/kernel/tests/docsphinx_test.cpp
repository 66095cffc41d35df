// Reading the manual index: the command tree with its addresses, signatures, range flags and
// load problems, and the intrinsic map and tree with their joined and reduced signatures.
#include "kernel/tests/docfixture.h"

namespace {

using doctest::DocFixture;
using Entry = kelvorxd::DocManager::Entry;

// The entry at a dotted path of the command tree, null when there is none.
const Entry* at(const kelvorxd::DocManager::DocMap& map, const QStringList& path)
{
    const kelvorxd::DocManager::DocMap* m = &map;
    const Entry* e = nullptr;
    for (const QString& part : path) {
        auto it = m->find(part);
        if (it == m->end())
            return nullptr;
        e = &it.value();
        m = &e->children_;
    }
    return e;
}

TEST_F(DocFixture, CommandIndexLines)
{
    const struct {
        QStringList lines;
        QStringList path;
        QString url;
        QString sig;
        bool range;
        QStringList errors;
    } cases[] = {
        {{"zone.create zone/create.html ZONE CREATE <i>", "zone.aDummyCommand a.html x"},
         {"zone", "create"}, "zone/create.html", "ZONE CREATE <i>", false, {}},
        {{"ADUMMYCOMMAND x.html y"}, {}, {}, {}, false, {}},
        // The first line for a path wins.
        {{"zone.create first.html ONE RANge&gt", "zone.create second.html TWO"},
         {"zone", "create"}, "first.html", "ONE RANge&gt", true, {}},
        // A path without a dot is a load problem, once; "range" is none.
        {{"cmd cmd.html", "cmd cmd.html", "Range range.html R", "lone"},
         {"cmd"}, "cmd.html", "", false, {"cmd.html"}},
        // An address written over two words; without ".html" all words are the address.
        {{"a.b part one.HTML SIG x"}, {"a", "b"}, "part one.HTML", "SIG x", false, {}},
        {{"a.c no address here"}, {"a", "c"}, "no address here", "", false, {}},
        // The dots of a brace group belong to the key.
        {{"a.{b.c}.d p.html S"}, {"a", "{b.c}", "d"}, "p.html", "S", false, {}},
    };
    for (const auto& c : cases) {
        docs_->setDoSphinx(true);
        const QStringList before = docs_->getDocErrors();
        docs_->addSphinxCommands(c.lines);
        const std::string what = c.lines.join(" / ").toStdString();
        QStringList added = docs_->getDocErrors().mid(before.size());
        EXPECT_EQ(added, c.errors) << what;
        if (c.path.isEmpty()) {
            EXPECT_TRUE(docs_->sphinxCommands().isEmpty()) << what;
            continue;
        }
        const Entry* e = at(docs_->sphinxCommands(), c.path);
        ASSERT_NE(e, nullptr) << what;
        EXPECT_EQ(e->url_, c.url) << what;
        EXPECT_EQ(e->sig_, c.sig) << what;
        EXPECT_EQ(e->usesRange_, c.range) << what;
    }
}

TEST_F(DocFixture, TheRangeLevelIsTheRangeEntrysChildren)
{
    docs_->setDoSphinx(true);
    docs_->addSphinxCommands({"range.group r.html#g G"});
    // The "range" entry has no address of its own: no range level.
    EXPECT_EQ(docs_->getRangeEntry(), nullptr);
    docs_->addSphinxCommands({"range r.html RANGE"});
    ASSERT_NE(docs_->getRangeEntry(), nullptr);
    EXPECT_EQ(docs_->getRangeEntry()->keys(), QStringList{"group"});
    docs_->clearSphinx();
    EXPECT_EQ(docs_->getRangeEntry(), nullptr);
}

TEST_F(DocFixture, IntrinsicIndexLines)
{
    docs_->setDoSphinx(true);
    docs_->addSphinxTavi({"z.get z1.html v = z.get(a)", "z.get z2.html z.get(a, b, c) = v",
                          "z.get z3.html third", "z.pos p.html p := z.pos(q)",
                          "z.id i.html <tavivar>i</tavivar>>= </taviret>int z.id(a)"});
    const auto& map = docs_->sphinxTavi();
    ASSERT_TRUE(map.contains("z.get"));
    const QString folder = kelvorxd::DocManager::docDirectoryString();
    EXPECT_EQ(map["z.get"].first, "z1.html " + folder);
    EXPECT_EQ(map["z.get"].second, "v = z.get(a) | z.get(a, b, c) = v | third");
    const Entry* get = at(docs_->sphinxTaviSeparated(), {"z", "get"});
    ASSERT_NE(get, nullptr);
    // The last line's address with the first signature, reduced to its call (the blank before
    // the joining bar stays).
    EXPECT_EQ(get->url_, "z3.html");
    EXPECT_EQ(get->sig_, "z.get(a) ");
    EXPECT_EQ(at(docs_->sphinxTaviSeparated(), {"z", "pos"})->sig_, "z.pos(q)");
    EXPECT_EQ(at(docs_->sphinxTaviSeparated(), {"z", "id"})->sig_, "int z.id(a)");
    docs_->addSphinxTavi({"w.f w.html f(a, b, c) = x"});
    EXPECT_EQ(at(docs_->sphinxTaviSeparated(), {"w", "f"})->sig_, "f(a, b, c)");
    // Clearing keeps the tree.
    docs_->clearSphinx();
    EXPECT_TRUE(docs_->sphinxTavi().isEmpty());
    EXPECT_NE(at(docs_->sphinxTaviSeparated(), {"z", "get"}), nullptr);
}

} // namespace
