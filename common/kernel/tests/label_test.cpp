// Labels and the label list: what a label keeps through a save file, the label notice its
// setters tag (the name excepted), the implicit end point, the interface codes it answers, the
// list's results switch.
#include "kernel/src/label.h"

#include "module/src/noticemanager.h"

#include "utility/tests/restoreprotocol.h"

#include "shared/src/archive.h"
#include "shared/src/stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace kelvorxd {
namespace {

using kelvor::Archive2;

// Sets just the first two components, so the same points serve a build with two dimensions and one
// with three.
DVect at(double x, double y)
{
    DVect p;
    p[0] = x;
    p[1] = y;
    return p;
}

class LabelTest : public ::testing::Test {
protected:
    LabelTest()
    {
        // The lambda holds this while the manager is static and outlives every fixture, so the
        // connection must not outlast receiver_, the member it is made with.
        notices().notification.connect(&receiver_, [this](const kelvor::NoticeSet& s) {
            sent_.insert(s.begin(), s.end());
        });
    }

    // True when the label notice was sent after running f (the notices flushed after it).
    bool tags(const std::function<void()>& f)
    {
        // Flushes what earlier calls left pending before sent_ is cleared. Without this first
        // notify a notice tagged during setup, say by create(), would go out with the second
        // notify and be counted as the work of f.
        notices().notify();
        sent_.clear();
        f();
        notices().notify();
        return sent_.count(Label::notice()) != 0;
    }

    // The order matters: init, one saveObj under the label "List", then cleanup, and the buffer is
    // read last. The restoring side has to ask for the same label.
    std::string saved(const LabelList& list, Archive2::Mode mode)
    {
        kelvor::Thing::clearAllHandles();
        shared::StreamBuffer buffer;
        Archive2 a(buffer, Archive2::State::Save, mode, Archive2::Save);
        a.init();
        a.saveObj("List", list);
        a.cleanup();
        return buffer.data();
    }

    // One manager for every test: the label notice keeps the code the first one gave it.
    static NoticeManager& notices()
    {
        // Built at the first call, which comes from the body of the first fixture's constructor
        // and so after that fixture's labels_ exists.
        static NoticeManager manager;
        return manager;
    }
    shared::Connector receiver_;
    // Codes received since tags() last cleared it. A set is enough because the tests ask whether a
    // notice came, not how often.
    std::set<std::uint32_t> sent_;
    LabelList labels_;
};

TEST_F(LabelTest, SettersTagTheNoticeButTheNameDoesNot)
{
    Label* l = labels_.create(at(1, 2), QStringLiteral("A"));
    struct Case {
        const char* what;
        std::function<void()> change;
        bool tagged;
    };
    // The rows run in order on one list. The second repeats (3,4) to show that a setter tags even
    // when the value stays the same. The last row erases the first label, the one l points to, so
    // no row that uses l may follow it.
    const Case cases[] = {
        {"position", [l] { l->setPos(at(3, 4)); }, true},
        {"same position again", [l] { l->setPos(at(3, 4)); }, true},
        {"end", [l] { l->setEnd(at(5, 6)); }, true},
        {"text", [l] { l->setText(QStringLiteral("t")); }, true},
        {"arrow", [l] { l->setArrow(true); }, true},
        {"name", [l] { l->setName(QStringLiteral("B")); }, false},
        {"a new label", [this] { labels_.create(at(0, 0), QString()); }, true},
        {"a removed label", [this] { labels_.erase(labels_.getFirst()); }, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tags(c.change), c.tagged) << c.what;
}

TEST_F(LabelTest, ImplicitEndMovesOnlyUntilAnEndIsSet)
{
    Label* l = labels_.create(at(0, 0), QString());
    EXPECT_FALSE(l->isEndDefined());
    // An implicit end moves the end and tags the notice but leaves isEndDefined() false. After
    // setEnd(2,2) the implicit call with (9,9) has no effect: no notice is tagged and the end
    // stays (2,2).
    EXPECT_TRUE(tags([l] { l->setEndImplicitly(at(1, 1)); }));
    EXPECT_EQ(l->getEnd(), at(1, 1));
    EXPECT_FALSE(l->isEndDefined());
    l->setEnd(at(2, 2));
    EXPECT_TRUE(l->isEndDefined());
    EXPECT_FALSE(tags([l] { l->setEndImplicitly(at(9, 9)); }));
    EXPECT_EQ(l->getEnd(), at(2, 2));
}

TEST_F(LabelTest, NamesAndTypeCodes)
{
    // An unnamed label takes its ID as its name; lookups ignore case.
    const Label* first = labels_.create(at(0, 0), QString());
    // The unnamed label gets ID 1 and so the name "1". "top" and "TOP" both find "Top" and the
    // size stays 2, whereas "new" matches nothing and makes the third label.
    const Label* named = labels_.create(at(0, 0), QStringLiteral("Top"));
    EXPECT_EQ(QString(first->getName()), QStringLiteral("1"));
    EXPECT_EQ(labels_.lookupWithName(QStringLiteral("top")), named);
    EXPECT_EQ(labels_.findOrCreateWithName(QStringLiteral("TOP")), named);
    EXPECT_EQ(labels_.size(), 2u);
    EXPECT_EQ(QString(labels_.findOrCreateWithName(QStringLiteral("new"))->getName()),
              QStringLiteral("new"));
    EXPECT_EQ(labels_.size(), 3u);

    struct Case {
        TType type;
        bool answers;
    };
    for (const Case& c : {Case{Label::type_, true}, Case{ILabel::type_, true},
                          Case{kelvor::IThing::type_, true}, Case{ThingData::type_, false},
                          Case{ILabelList::type_, false}})
        EXPECT_EQ(first->convertToType(c.type) != nullptr, c.answers) << std::hex << c.type;
    // The pointer handed back must already address the ILabel part of the object, so it is
    // compared with the compiler's own conversion of first.
    EXPECT_EQ(static_cast<const ILabel*>(first->convertToType(ILabel::type_)),
              static_cast<const ILabel*>(first));
    EXPECT_NE(labels_.convertToType(ILabelList::type_), nullptr);
}

TEST_F(LabelTest, SaveAndRestoreKeepEverythingAndNameTheUnnamed)
{
    Label* a = labels_.create(at(1, 2), QStringLiteral("A"));
    a->setEnd(at(3, 4));
    a->setText(QStringLiteral("two words"));
    a->setArrow(true);
    Label* b = labels_.create(at(5, 6), QString());
    // An implicit end is saved too: (7,8) comes back below with isEndDefined() still false.
    b->setEndImplicitly(at(7, 8));
    b->setName(QString()); // saved without a name: restored under its ID
    // Removes ID 1, so the file starts at ID 2. The next label still gets 3, since a freed ID is
    // not handed out again.
    labels_.erase(labels_.getFirst());
    labels_.create(at(0, 0), QStringLiteral("C"));
    labels_.resultsActive(true);
    // The label a pointed to was erased above, so the pointer is dropped before anything can use
    // it.
    a = nullptr;
    for (Archive2::Mode mode : {Archive2::Binary, Archive2::Text}) {
        const std::string bytes = saved(labels_, mode);
        LabelList copy;
        kelvor::test::restoreWithRemap(bytes, "List", copy);
        ASSERT_EQ(copy.size(), 2u);
        const Label* r = copy.getFirst();
        EXPECT_EQ(r->getID(), 2u);
        EXPECT_EQ(QString(r->getName()), QStringLiteral("2"));
        EXPECT_EQ(r->getPos(), at(5, 6));
        EXPECT_EQ(r->getEnd(), at(7, 8));
        EXPECT_FALSE(r->isEndDefined());
        EXPECT_FALSE(r->isArrow());
        const Label* c = r->getNext();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getID(), 3u);
        EXPECT_EQ(QString(c->getName()), QStringLiteral("C"));
        EXPECT_TRUE(copy.resultsActive());
        // The IDs go on after the restored ones.
        EXPECT_EQ(copy.create(at(0, 0), QString())->getID(), 4u);
    }
    // A label with every field set comes back with them.
    LabelList full;
    // The label that had all its fields set in the first part was the one erased there, so a
    // second list is needed to see the text, the arrow and the explicit end come back.
    Label* f = full.create(at(1, 2), QStringLiteral("F"));
    f->setEnd(at(3, 4));
    f->setText(QStringLiteral("two words"));
    f->setArrow(true);
    for (Archive2::Mode mode : {Archive2::Binary, Archive2::Text}) {
        const std::string bytes = saved(full, mode);
        LabelList copy;
        kelvor::test::restoreWithRemap(bytes, "List", copy);
        ASSERT_EQ(copy.size(), 1u);
        const Label* r = copy.getFirst();
        EXPECT_EQ(QString(r->getName()), QStringLiteral("F"));
        EXPECT_EQ(r->getText(), QStringLiteral("two words"));
        EXPECT_EQ(r->getEnd(), at(3, 4));
        EXPECT_TRUE(r->isEndDefined());
        EXPECT_TRUE(r->isArrow());
        EXPECT_FALSE(copy.resultsActive());
    }
}

TEST_F(LabelTest, ClearEmptiesTheListAndSwitchesResultsOff)
{
    labels_.create(at(0, 0), QString());
    labels_.resultsActive(true);
    EXPECT_TRUE(tags([this] { labels_.clear(); }));
    EXPECT_EQ(labels_.size(), 0u);
    EXPECT_FALSE(labels_.resultsActive());
    // Clearing empties the list but does not withdraw it: it is still the one global_ points to.
    EXPECT_EQ(LabelList::global_, &labels_);
}

} // namespace
} // namespace kelvorxd
