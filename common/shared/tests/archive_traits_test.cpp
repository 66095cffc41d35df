// Container traits: lists, sets and maps as arrays, with the rules for emptying, duplicates
// and extra labels inside map entries.
#include "archive_testutil.h"

#include <gtest/gtest.h>

#include <map>

namespace kelvor::test {
namespace {

// Names compared without regard to case.
struct CaseInsensitive {
    bool operator()(const QString& a, const QString& b) const
    {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
};
using InnerMap = std::map<unsigned long long, std::vector<double>>;
using NameMap = std::map<QString, InnerMap, CaseInsensitive>;

template <typename T>
std::string saveValue(const Layout& layout, const T& value)
{
    return saveToBytes(layout, [&](Archive2& a) { a.save("V", value); });
}

template <typename T>
void restoreValue(const std::string& bytes, T& value)
{
    restoreFromBytes(bytes, [&](Archive2& a) {
        EXPECT_EQ(a.restoreLabel(), Label("V").encode_);
        EXPECT_TRUE(a.restore(value));
    });
}

TEST(ArchiveTraits, ContainersRoundTripAndReplaceWhatWasThere)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const QSet<QString> set{"a", "B", "c c"};
        QSet<QString> set2{"old"};
        restoreValue(saveValue(layout, set), set2);
        EXPECT_EQ(set2, set);

        const std::vector<double> list{3, 1.5, -2};
        std::vector<double> list2{9, 9, 9, 9, 9};
        restoreValue(saveValue(layout, list), list2);
        EXPECT_EQ(list2, list);

        const QStringList words{"x", "", "y z"};
        QStringList words2{"old"};
        restoreValue(saveValue(layout, words), words2);
        EXPECT_EQ(words2, words);

        const NameMap names{{"First", {{1, {1.0}}, {7, {}}}}, {"second", {}}};
        NameMap names2{{"stale", {}}};
        restoreValue(saveValue(layout, names), names2);
        EXPECT_EQ(names2, names);

        const QMap<double, QString> reals{{0.5, "half"}, {-1, "minus"}};
        QMap<double, QString> reals2{{9, "stale"}};
        restoreValue(saveValue(layout, reals), reals2);
        EXPECT_EQ(reals2, reals);

        // Empty containers empty what they are restored into.
        std::vector<double> filled{1, 2};
        restoreValue(saveValue(layout, std::vector<double>()), filled);
        EXPECT_TRUE(filled.empty());
        NameMap filledMap{{"x", {}}};
        restoreValue(saveValue(layout, NameMap()), filledMap);
        EXPECT_TRUE(filledMap.empty());
    }
}

// Map entries written by hand, to get duplicates, missing and extra labels.
struct Entry {
    const char* key;   // null: no "Key" label
    const char* value; // null: no "Value" label
    bool extra;        // an unknown label before "Value"
};
std::string mapBytes(const std::vector<Entry>& entries, bool realKeys)
{
    return saveToBytes(layouts[2], [&](Archive2& a) {
        a.saveLabel("V");
        Archive2::ArraySave array(a, entries.size(), Archive2::Type::Object, Archive2::Auto);
        for (const Entry& e : entries) {
            Archive2::ObjectSave block(a, typeid(int));
            if (e.key) {
                if (realKeys)
                    a.save("Key", QString(e.key).toDouble());
                else
                    a.save("Key", QString(e.key));
            }
            if (e.extra)
                a.save("Extra", std::vector<double>{1, 2, 3});
            if (e.value) {
                if (realKeys)
                    a.save("Value", QString(e.value));
                else
                    a.save("Value", InnerMap{{uint64_t(QString(e.value).toInt()), {1.0}}});
            }
        }
    });
}

TEST(ArchiveTraits, MapEntriesFollowTheirMapsRules)
{
    // std::map keeps the first of two names that differ only in case.
    NameMap names;
    restoreValue(mapBytes({{"Name", "1", false}, {"NAME", "2", false}}, false), names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.begin()->first, "Name");
    EXPECT_EQ(names.begin()->second.begin()->first, 1u);

    // QMap keeps the last of two equal keys.
    QMap<double, QString> reals;
    restoreValue(mapBytes({{"2", "first", false}, {"2", "second", false}}, true), reals);
    EXPECT_EQ(reals, (QMap<double, QString>{{2, "second"}}));

    // An extra label is skipped; a missing value is empty; a missing key is the default.
    restoreValue(mapBytes({{"1", "one", true}, {"3", nullptr, false}, {nullptr, "nokey", false}},
                          true),
                 reals);
    EXPECT_EQ(reals, (QMap<double, QString>{{1, "one"}, {3, ""}, {0, "nokey"}}));
    restoreValue(mapBytes({{nullptr, "5", false}}, false), names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.begin()->first, "");
}

TEST(ArchiveTraits, ItemTypesOfTheContainers)
{
    using T = Archive2::Type;
    EXPECT_EQ(archive::TraitsFor<QSet<QString>>::type::type(), T::QString);
    EXPECT_EQ(archive::TraitsFor<std::vector<double>>::type::type(), T::Double);
    EXPECT_EQ(archive::TraitsFor<QStringList>::type::type(), T::QString);
    EXPECT_EQ(archive::TraitsFor<NameMap>::type::type(), T::Object);
    EXPECT_EQ(archive::TraitsFor<InnerMap>::type::type(), T::Object);
    EXPECT_EQ((archive::TraitsFor<QMap<double, QString>>::type::type()), T::Object);
    EXPECT_EQ(archive::TraitsFor<std::vector<std::vector<double>>>::type::type(), T::Array);
}

TEST(ArchiveTraits, PartlyRestoredListKeepsWhatWasRead)
{
    std::string bytes = saveValue(layouts[0], std::vector<double>{1, 2, 3});
    // The integrity check (label 9 bytes, UInt32 5), the array end and half of the third
    // element go.
    bytes.resize(bytes.size() - 14 - 5);
    std::vector<double> list;
    EXPECT_THROW(restoreValue(bytes, list), Exception);
    EXPECT_EQ(list, (std::vector<double>{1, 2}));
}

} // namespace
} // namespace kelvor::test
