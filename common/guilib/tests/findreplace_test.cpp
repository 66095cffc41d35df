// The find and replace window's histories, offscreen: the most-recently-used rule of the cache
// and the combo box that shows it.
#include "guilib/src/findreplacedialog.h"

#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

using namespace kelvorxd;

namespace {

using Entries = std::vector<std::string>;

TEST(StringCache, TheNewestComesFirstOnce)
{
    struct Case {
        const char* name;
        Entries before;
        std::string added;
        Entries after;
    } cases[] = {
        {"already first (an empty entry further down stays)",
         {"abc", "", "y"},
         "abc",
         {"abc", "", "y"}},
        {"an older copy moves up", {"x", "abc", "y"}, "abc", {"abc", "x", "y"}},
        {"an empty entry goes", {"x", "", "y"}, "abc", {"abc", "x", "y"}},
        {"an empty entry is stored", {"x"}, "", {"", "x"}},
        {"letter case counts", {"ABC"}, "abc", {"abc", "ABC"}},
        {"into an empty cache", {}, "abc", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringCache cache;
        cache.assign(c.before.begin(), c.before.end());
        cache.addEntry(c.added);
        EXPECT_EQ(Entries(cache.begin(), cache.end()), c.after);
    }
    // At most 20: the 21st drops the oldest.
    StringCache cache;
    for (int i = 1; i <= 21; ++i)
        cache.addEntry(std::to_string(i));
    ASSERT_EQ(cache.size(), 20u);
    EXPECT_EQ(cache.front(), "21");
    EXPECT_EQ(cache.back(), "2");
}

TEST(CacheComboBox, TheListMirrorsTheHistory)
{
    static guitest::SuiteApplication<KelvorApplication> suite;
    suite.start("findreplace_test");
    {
        CacheComboBox box;
        EXPECT_EQ(box.count(), 0);
        // An empty edit adds nothing.
        box.addEntry();
        EXPECT_TRUE(box.cache().empty());
        for (int i = 1; i <= 21; ++i) {
            box.lineEdit()->setText(QString::number(i));
            EXPECT_EQ(box.queryEntry(), std::to_string(i));
        }
        EXPECT_EQ(box.count(), 20);
        EXPECT_EQ(box.itemText(0), QStringLiteral("21"));
        EXPECT_EQ(box.itemText(19), QStringLiteral("2"));
        EXPECT_EQ(box.currentText(), QStringLiteral("21"));
        // Non-ASCII text goes through UTF-8 unchanged.
        box.lineEdit()->setText(QStringLiteral("größe"));
        EXPECT_EQ(box.queryEntry(), std::string("gr\xc3\xb6\xc3\x9f"
                                                "e"));
        EXPECT_EQ(box.itemText(0), QStringLiteral("größe"));
        // An empty entry is shown first until the next one.
        box.addEntry(std::string());
        EXPECT_EQ(box.itemText(0), QString());
        box.addEntry("next");
        EXPECT_EQ(box.itemText(0), QStringLiteral("next"));
        EXPECT_EQ(box.itemText(1), QStringLiteral("größe"));
        EXPECT_EQ(box.count(), 20);
    }
    suite.stop();
}

} // namespace
