// The save, restore and remap drivers: nesting beyond 512 levels moves onto continuation
// threads named "SaveStack", "RestoreStack" and "RemapStack", and errors there reach the
// caller.
#include "archive_testutil.h"

#include "shared/src/debugconsole.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>

namespace kelvor::test {
namespace {

// What one level of a chain saw.
struct Seen {
    std::thread::id thread;
    std::string threadName;
    uint32_t nestDepth = 0;
};

// A chain of nested objects: level 1 holds level 2 under "Next", and so on. Every save,
// restore and remap records where it ran; throwAt makes that level's save or restore throw.
struct Chain {
    int level = 1;
    int levels = 1;
    int throwAt = 0;
    enum class Error { Exception, Runtime, Quit } error = Error::Exception;
    std::vector<Seen>* seen = nullptr;
    std::unique_ptr<Chain> next;

    void record(const Archive2& a) const
    {
        (*seen)[size_t(level)] = {std::this_thread::get_id(), shared::threadName(), a.nestDepth()};
    }
    void fail() const
    {
        if (level != throwAt)
            return;
        const std::string text = "failed at level " + std::to_string(level);
        if (error == Error::Runtime)
            throw std::runtime_error(text);
        if (error == Error::Quit)
            throw QuitException();
        throw Exception(IString(text));
    }
    Chain child() const
    {
        Chain c;
        c.level = level + 1;
        c.levels = levels;
        c.throwAt = throwAt;
        c.error = error;
        c.seen = seen;
        return c;
    }
    void save(Archive2& a) const
    {
        record(a);
        fail();
        a.save("Level", level);
        if (level < levels)
            a.saveObj("Next", child());
    }
    bool restore(Archive2& a, uint64_t label)
    {
        if (label == Archive2::start_)
            record(a);
        switch (label) {
        case Label("Level").encode_:
            fail();
            return a.restore(level);
        case Label("Next").encode_:
            next = std::make_unique<Chain>(child());
            return a.restoreObj(*next);
        default:
            return false;
        }
    }
    void remap(Archive2& a)
    {
        record(a);
        if (next)
            a.remapObj(*next);
    }
};

std::string saveChain(const Layout& layout, int levels, std::vector<Seen>& seen)
{
    seen.assign(size_t(levels) + 1, {});
    Chain root;
    root.levels = levels;
    root.seen = &seen;
    return saveToBytes(layout, [&](Archive2& a) {
        a.saveObj("Chain", root);
        EXPECT_EQ(a.nestDepth(), 0u);
    });
}

TEST(ArchiveDriver, LevelsBeyond512RunOnSaveStackThreads)
{
    std::vector<Seen> seen;
    saveChain(layouts[0], 1025, seen);
    const std::thread::id caller = std::this_thread::get_id();
    for (int level = 1; level <= 512; ++level) {
        ASSERT_EQ(seen[size_t(level)].thread, caller) << level;
        ASSERT_EQ(seen[size_t(level)].nestDepth, uint32_t(level));
    }
    // Level 513 counts as level 1 of the first continuation, 1025 of the second.
    EXPECT_EQ(seen[513].threadName, "SaveStack");
    EXPECT_EQ(seen[513].nestDepth, 1u);
    EXPECT_EQ(seen[1024].thread, seen[513].thread);
    EXPECT_EQ(seen[1025].threadName, "SaveStack");
    EXPECT_EQ(seen[1025].nestDepth, 1u);
    const std::set<std::thread::id> threads = {caller, seen[513].thread, seen[1025].thread};
    EXPECT_EQ(threads.size(), 3u);
}

TEST(ArchiveDriver, DeepChainsRestoreAndRemapOnTheirThreads)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::vector<Seen> seen;
        const std::string bytes = saveChain(layout, 1025, seen);
        seen.assign(seen.size(), {});
        Chain root;
        root.levels = 1025;
        root.seen = &seen;
        shared::StreamBuffer buffer(bytes);
        Archive2 a(buffer, State::Restore, Archive2::Text, Archive2::Save);
        a.init();
        EXPECT_EQ(a.restoreLabel(), Label("Chain").encode_);
        EXPECT_TRUE(a.restoreObj(root));
        a.cleanup();
        EXPECT_EQ(seen[512].thread, std::this_thread::get_id());
        EXPECT_EQ(seen[513].threadName, "RestoreStack");
        EXPECT_EQ(seen[1025].threadName, "RestoreStack");
        EXPECT_NE(seen[1025].thread, seen[513].thread);
        int depth = 0;
        for (const Chain* c = &root; c; c = c->next.get())
            EXPECT_EQ(c->level, ++depth);
        EXPECT_EQ(depth, 1025);

        seen.assign(seen.size(), {});
        a.setState(State::Remap);
        a.setTarget(nullptr);
        a.init();
        a.remapObj(root);
        a.cleanup();
        EXPECT_EQ(a.nestDepth(), 0u);
        EXPECT_EQ(seen[512].thread, std::this_thread::get_id());
        EXPECT_EQ(seen[513].threadName, "RemapStack");
        EXPECT_EQ(seen[1025].threadName, "RemapStack");
    }
}

// Continuation threads are kept between calls: archives on several threads at once, each
// needing more of them than are kept, save and restore their chains whole, again and again;
// an error on one of them leaves the threads fit for the next call.
TEST(ArchiveDriver, SeveralDeepArchivesAtOnceShareTheContinuationThreads)
{
    constexpr int levels = 5000; // nine continuation threads each
    auto roundTrip = [](int throwAt) {
        std::vector<Seen> seen(size_t(levels) + 1);
        Chain root;
        root.levels = levels;
        root.seen = &seen;
        root.throwAt = throwAt;
        const std::string bytes = saveToBytes(layouts[0], [&](Archive2& a) {
            a.saveObj("Chain", root);
        });
        Chain back;
        back.levels = levels;
        back.seen = &seen;
        restoreFromBytes(bytes, [&](Archive2& a) {
            a.restoreLabel();
            a.restoreObj(back);
        });
        int depth = 0;
        for (const Chain* c = &back; c; c = c->next.get()) {
            if (c->level != depth + 1)
                return -1;
            ++depth;
        }
        return depth;
    };
    for (int round = 0; round < 3; ++round) {
        std::vector<int> depths(3, 0);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < depths.size(); ++t)
            threads.emplace_back([&, t] { depths[t] = roundTrip(0); });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(depths, std::vector<int>(depths.size(), levels)) << "round " << round;
        EXPECT_EQ(errorOf<Exception>([&] { roundTrip(4000); }), "failed at level 4000");
    }
}

// Nesting is bounded: 8192 levels save and restore (on 16 continuation threads); a save one
// level deeper is refused, and so is a stream that nests deeper, before it can start more
// threads (a million levels used to start about 1,950 of them).
TEST(ArchiveDriver, NestingBeyondTheLimitIsRefused)
{
    std::vector<Seen> seen;
    const std::string bytes = saveChain(layouts[1], 8192, seen);
    {
        Chain root;
        root.levels = 8192;
        root.seen = &seen;
        restoreFromBytes(bytes, [&](Archive2& a) {
            a.restoreLabel();
            EXPECT_TRUE(a.restoreObj(root));
        });
        EXPECT_EQ(seen[8192].threadName, "RestoreStack");
    }
    EXPECT_EQ(errorOf<Exception>([&] { saveChain(layouts[1], 8193, seen); }),
              "The archive cannot nest objects and arrays deeper than 8192 levels.");

    // 9000 levels written byte by byte: a label "Next" and an object block, again and again.
    std::string deep = bytes.substr(0, 32);
    const uint64_t next = Label("Next").encode_;
    for (int i = 0; i < 9000; ++i) {
        deep += '\x40';
        for (uint64_t v = next; v >= 0x80; v >>= 7)
            deep += char(uint8_t(v) | 0x80);
        for (uint64_t v = next;; v >>= 7)
            if (v < 0x80) {
                deep += char(uint8_t(v));
                break;
            }
        deep += '\x0d';
    }
    seen.assign(9001, {});
    Chain root;
    root.levels = 9000;
    root.seen = &seen;
    const std::string error = errorOf<Exception>([&] {
        restoreFromBytes(deep, [&](Archive2& a) {
            a.restoreLabel();
            a.restoreObj(root);
        });
    });
    EXPECT_NE(error.find("objects and arrays are nested deeper than 8192 levels"),
              std::string::npos)
        << error;
    std::set<std::thread::id> threads;
    for (const Seen& s : seen)
        if (s.threadName == "RestoreStack")
            threads.insert(s.thread);
    EXPECT_EQ(threads.size(), 15u); // levels 513 to 8192
    EXPECT_EQ(seen[8193].threadName, "");
}

TEST(ArchiveDriver, ErrorsOnContinuationsReachTheCaller)
{
    struct Case {
        Chain::Error error;
        const char* text;
    };
    const Case cases[] = {
        {Chain::Error::Exception, "failed at level 600"},
        {Chain::Error::Runtime, "failed at level 600"},
        {Chain::Error::Quit, "quit"},
    };
    for (const Case& c : cases) {
        std::vector<Seen> seen(1201);
        Chain root;
        root.levels = 1200;
        root.throwAt = 600;
        root.error = c.error;
        root.seen = &seen;
        shared::StreamBuffer buffer;
        Archive2 a(buffer, State::Save, Archive2::Binary, Archive2::Save);
        a.init();
        bool quit = false;
        try {
            a.saveObj("Chain", root);
            ADD_FAILURE() << "no exception";
        } catch (const QuitException& e) {
            quit = true;
            EXPECT_STREQ(e.what(), c.text);
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        // A QuitException keeps its type; any other error arrives as Exception.
        EXPECT_EQ(quit, c.error == Chain::Error::Quit);
        EXPECT_EQ(a.nestDepth(), 0u);
        EXPECT_EQ(a.openBlocks(), 0u);
        EXPECT_EQ(seen[600].threadName, "SaveStack");
        a.cleanup();
        // Every block left by the error is marked, so reading it back fails clearly.
        std::vector<Seen> again(1201);
        Chain back;
        back.seen = &again;
        const std::string bytes = buffer.data();
        try {
            restoreFromBytes(bytes, [&](Archive2& r) {
                r.restoreLabel();
                r.restoreObj(back);
            });
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("whose save did not complete"), std::string::npos)
                << e.what();
        }
    }
}

TEST(ArchiveDriver, RestoreErrorAtDepthKeepsItsText)
{
    std::vector<Seen> seen;
    const std::string bytes = saveChain(layouts[1], 700, seen);
    Chain root;
    root.levels = 700;
    root.throwAt = 650;
    root.seen = &seen;
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, State::Restore, Archive2::Binary, Archive2::Save);
    a.init();
    a.restoreLabel();
    try {
        a.restoreObj(root);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "failed at level 650");
    }
    EXPECT_EQ(a.nestDepth(), 0u);
    EXPECT_EQ(a.openBlocks(), 0u);
}

} // namespace
} // namespace kelvor::test
