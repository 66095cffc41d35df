// Container traits: lists, sets and maps as arrays, with the rules for emptying, duplicates
// and extra labels inside map entries.
#include "archive_testutil.h"

#include <gtest/gtest.h>

#include <limits>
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

// The bytes of a vector of numbers written element by element, as any other list is written.
template <typename T>
std::string elementByElement(const Layout& layout, const std::vector<T>& values)
{
    return saveToBytes(layout, [&](Archive2& a) {
        a.saveLabel("V");
        Archive2::ArraySave array(a, values.size(), archive::baseTypeCode<T>(), Archive2::Auto);
        for (const T& v : values)
            archive::saveBaseType(a, v);
    });
}

// Restores through a stream that hands out `chunk` bytes a read, so that elements straddle the
// reader's look-ahead.
template <typename T>
std::vector<T> restoreInChunks(const std::string& bytes, size_t chunk)
{
    FaultyStream stream(bytes, chunk);
    Archive2 a(stream, State::Restore, Archive2::Text, Archive2::Save);
    a.init();
    EXPECT_EQ(a.restoreLabel(), Label("V").encode_);
    std::vector<T> values{T(7)};
    a.restore(values);
    a.cleanup();
    return values;
}

template <typename T>
void checkWholeArrays()
{
    using L = std::numeric_limits<T>;
    std::vector<T> many(20000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = T(i % 3 == 0 ? L::max() - T(i) : i % 3 == 1 ? L::lowest() + T(i) : T(i));
    // Long runs of small values (one byte each when packed) broken by wide ones.
    std::vector<T> runs(70000);
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i] = i % 4099 == 4098 ? L::max() : T(i % 128);
    const std::vector<std::vector<T>> cases{{}, {T(0), L::max(), L::lowest(), T(1)}, many, runs};
    for (const Layout& layout : layouts) {
        for (const std::vector<T>& values : cases) {
            SCOPED_TRACE(::testing::Message() << layout.name << ", " << values.size() << " of "
                                              << Archive2::typeName(archive::baseTypeCode<T>()));
            const std::string bytes = saveValue(layout, values);
            EXPECT_EQ(bytes, elementByElement(layout, values));
            const std::string twice = saveToBytes(layout, [&](Archive2& a) {
                a.save("V", values);
                a.save("W", values);
                a.save("X", values);
            });
            for (size_t chunk : {size_t(5), size_t(1) << 20}) {
                EXPECT_EQ(restoreInChunks<T>(bytes, chunk), values);
                // Read over by a reader that does not take the label, and by the integrity
                // check.
                FaultyStream stream(twice, chunk);
                Archive2 a(stream, State::Restore, Archive2::Text, Archive2::Save);
                a.init();
                EXPECT_EQ(a.restoreLabel(), Label("V").encode_);
                EXPECT_TRUE(a.skipValue());
                EXPECT_EQ(a.restoreLabel(), Label("W").encode_);
                std::vector<T> again;
                a.restore(again);
                EXPECT_EQ(again, values);
                a.cleanup();
            }
        }
    }
}

TEST(ArchiveTraits, VectorsOfNumbersKeepTheBytesOfElementByElementArrays)
{
    checkWholeArrays<double>();
    checkWholeArrays<int32_t>();
    checkWholeArrays<uint32_t>();
    checkWholeArrays<int64_t>();
    checkWholeArrays<uint64_t>();
}

TEST(ArchiveTraits, VectorsOfNumbersConvertOtherElementsAndRefuseWhatDoesNotFit)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Elements of other types among those of the array's own, as an older writer might
        // have left them.
        const std::string mixed = saveToBytes(layout, [](Archive2& a) {
            a.saveLabel("V");
            Archive2::ArraySave array(a, 5, Archive2::Type::Double, Archive2::Auto);
            a.saveDouble(0.5);
            a.saveInt(Archive2::Type::Int32, -3);
            a.saveFloat(2.25f);
            a.saveUInt(Archive2::Type::UInt64, 12);
            a.saveDouble(-1e300);
        });
        EXPECT_EQ(restoreInChunks<double>(mixed, 64), (std::vector<double>{0.5, -3, 2.25, 12, -1e300}));
        using T = Archive2::Type;
        const std::string mixedInts = saveToBytes(layout, [](Archive2& a) {
            a.saveLabel("V");
            Archive2::ArraySave array(a, 8, T::UInt32, Archive2::Auto);
            a.saveUInt(T::UInt32, 1);
            a.saveUInt(T::UInt32, 2);
            a.saveUInt(T::UInt8, 3);
            a.saveInt(T::Int32, 4);
            a.saveUInt(T::UInt32, 300);
            a.saveUInt(T::UInt32, 6);
            a.saveUInt(T::UInt64, 7);
            a.saveUInt(T::UInt32, 8);
        });
        for (size_t chunk : {size_t(3), size_t(64)})
            EXPECT_EQ(restoreInChunks<uint32_t>(mixedInts, chunk),
                      (std::vector<uint32_t>{1, 2, 3, 4, 300, 6, 7, 8}));

        const std::string wide = saveValue(layout, std::vector<int64_t>{1, int64_t(1) << 40});
        std::vector<int32_t> narrow;
        try {
            restoreValue(wide, narrow);
            ADD_FAILURE() << "a value beyond Int32 was read";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
        }
    }
    // A packed Int32 element whose variable-length value exceeds 32 bits.
    std::string packed = saveValue(layouts[1], std::vector<int32_t>{5});
    const std::string element("\x04\x0a", 2);
    const size_t at = packed.rfind(element);
    ASSERT_NE(at, std::string::npos);
    packed.replace(at, 2, std::string("\x04\x80\x80\x80\x80\x10", 6));
    std::vector<int32_t> values;
    try {
        restoreValue(packed, values);
        ADD_FAILURE() << "a value beyond Int32 was read";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("does not fit a value of type Int32"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace kelvor::test
