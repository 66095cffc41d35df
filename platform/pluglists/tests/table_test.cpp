// Tests of tables: range-checked point access, insertion order, interpolation, table files
// (good, csv, bad number, one column, empty; a bad file leaves the table as it was) and the
// table list's lookups.
#include "pluglists/include/table.h"

#include "module/src/parse.h"

#include "base/src/baseexception.h"
#include "shared/src/stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelvorxd::Table;
using kelvorxd::TableList;

std::vector<DVect2> points(std::initializer_list<std::pair<double, double>> xy)
{
    std::vector<DVect2> v;
    for (const auto& [x, y] : xy)
        v.emplace_back(x, y);
    return v;
}

// A rising segment of slope 2 from x = 0 to 1, then a flat one from 1 to 3. The expected values
// and slopes of the interpolation test follow from these numbers.
void threePoints(Table& t)
{
    t.add(DVect2(0.0, 0.0));
    t.add(DVect2(1.0, 2.0));
    t.add(DVect2(3.0, 2.0));
}

TEST(Table, AccessOutsideTheTableIsAnErrorNamingThePositionAndTheSize)
{
    Table t("t");
    threePoints(t);
    // Index 0 and 2 are the first and last points; 3 and 4 lie beyond the end.
    EXPECT_EQ(t.get(0), DVect2(0.0, 0.0));
    EXPECT_EQ(t.get(2), DVect2(3.0, 2.0));
    // The three setters differ in reach: put replaces the whole point, putx only its x and puty
    // only its y. The points become (0,-1), (1,4) and (5,2).
    t.put(1, DVect2(1.0, 4.0));
    t.putx(2, 5.0);
    t.puty(0, -1.0);
    EXPECT_EQ(t.points(), points({{0, -1}, {1, 4}, {5, 2}}));
    // The largest index guards against wraparound: a check written as index + 1 <= size would turn
    // it into 0 and let it through.
    for (std::uint64_t index : {std::uint64_t(3), std::uint64_t(4), UINT64_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(t.get(index), Exception);
        EXPECT_THROW(t.put(index, DVect2()), Exception);
        EXPECT_THROW(t.putx(index, 1.0), Exception);
        EXPECT_THROW(t.puty(index, 1.0), Exception);
    }
    try {
        // Indices count from 0 but the message counts positions from 1, so index 3 is reported as
        // position 4.
        t.get(3);
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Position 4 is outside table t, which holds 3 points.");
    }
    EXPECT_EQ(t.getSize(), 3u);
    Table empty("e");
    EXPECT_THROW(empty.get(0), Exception);
}

TEST(Table, InsertKeepsXOrderAndSortIsStable)
{
    Table t("t");
    // Two points share x = 2. The later one, with y = 3, must land behind the earlier one with y =
    // 1.
    for (auto [x, y] : {std::pair{2.0, 1.0}, {0.0, 2.0}, {2.0, 3.0}, {1.0, 4.0}})
        t.insert(DVect2(x, y));
    EXPECT_EQ(t.points(), points({{0, 2}, {1, 4}, {2, 1}, {2, 3}}));
    Table u("u");
    for (auto [x, y] : {std::pair{2.0, 1.0}, {0.0, 2.0}, {2.0, 3.0}, {1.0, 4.0}})
        u.add(DVect2(x, y));
    // The same points appended unsorted must end in the order that insert gave, which holds only
    // if sorting keeps points of equal x in their original order.
    u.sort();
    EXPECT_EQ(u.points(), t.points());
}

TEST(Table, ValueInterpolatesAndSlopeIsThatSegmentsSlope)
{
    Table t("t");
    threePoints(t);
    t.add(DVect2(3.0, 7.0)); // a vertical step at x = 3
    // Outside the points the value stays at the nearest end and the slope is 0. At x = 0.5 the
    // value is 0 + 2 * 0.5 = 1. At an inner point the slope is that of the segment to its right,
    // so x = 1 gives 0, not 2. At the vertical step, x = 3 gives the first point's value, 2, and
    // anything beyond gives 7.
    struct Case {
        double x, value, slope;
    } cases[] = {
        {-1.0, 0.0, 0.0}, {0.0, 0.0, 2.0}, {0.5, 1.0, 2.0}, {1.0, 2.0, 0.0},
        {2.0, 2.0, 0.0},  {3.0, 2.0, 0.0}, {4.0, 7.0, 0.0},
    };
    // Twice, backwards the second time, so the search hint starts on either side.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 7; ++k) {
            const Case& c = cases[pass ? 6 - k : k];
            SCOPED_TRACE(c.x);
            EXPECT_DOUBLE_EQ(t.getValue(c.x), c.value);
            EXPECT_DOUBLE_EQ(t.getSlope(c.x), c.slope);
        }
    }
    // A table without points gives 0 rather than an error, unlike point access by index.
    EXPECT_EQ(Table("e").getValue(1.0), 0.0);
    const DExtent2 e = t.getTableExtent();
    EXPECT_EQ(e, DExtent2(DVect2(0.0, 0.0), DVect2(3.0, 7.0)));
    EXPECT_EQ(Table("e").getTableExtent(), DExtent2(DVect2(), DVect2()));
}

TEST(Table, FilesAreReadWholeOrNotAtAll)
{
    // A null error marks a case that must read successfully; otherwise the text must match
    // exactly, including the line number, which counts from 1.
    struct Case {
        const char* name;
        const char* text;
        std::vector<DVect2> points; // when read
        const char* error;          // else
    } cases[] = {
        {"written", "; table t format 1\n0.0e+00 1.0e+00\n2.5e+00 -3.0e+00\n",
         points({{0, 1}, {2.5, -3}}), nullptr},
        {"csv", "1,2\r\n3 , 4\r\n", points({{1, 2}, {3, 4}}), nullptr},
        {"plain", "# comment\n\n 1\t2\n3 4", points({{1, 2}, {3, 4}}), nullptr},
        {"empty", "", {}, nullptr},
        {"bad number", "1 2\n3 x4\n", {}, "File in.tab, line 2: \"3 x4\" is not a pair of numbers."},
        {"one column", "1 2\n3\n", {}, "File in.tab, line 2: two numbers (x and y) are expected."},
        {"three columns", "1 2 3\n", {}, "File in.tab, line 1: more than two values on the line."},
        {"not finite", "1 nan\n", {}, "File in.tab, line 1: \"1 nan\" is not a pair of numbers."},
        {"newer format", "; table t format 2\n1 2\n", {},
         "File in.tab, line 1: table format 2 is newer than this build reads (1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table starts with three points in every case, so a successful read must replace them
        // rather than append, and an empty file must leave none.
        Table t("t");
    threePoints(t);
        const std::vector<DVect2> before = t.points();
        shared::StreamBuffer in{QByteArray(c.text)};
        if (!c.error) {
            t.read(in, "in.tab");
            EXPECT_EQ(t.points(), c.points);
            continue;
        }
        try {
            t.read(in, "in.tab");
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(t.points(), before);
    }
}

TEST(Table, WrittenFilesReadBack)
{
    for (bool csv : {false, true}) {
        SCOPED_TRACE(csv);
        Table t("curve");
        // Neither 0.1 nor -2/3 is exact in binary, and the next point lies near the ends of a
        // double's exponent range, so lost digits or range would show in the exact comparison
        // below.
        t.add(DVect2(0.1, -2.0 / 3.0));
        t.add(DVect2(1e-300, 4e300));
        shared::StreamBuffer out;
        t.write(out, 17, csv);
        const std::string text = out.toByteArray().toStdString();
        EXPECT_EQ(text.substr(0, text.find('\n')), "; table curve format 1");
        // The search begins at the first newline because the header line contains blanks in both
        // formats. After it, a csv file has no blank and a plain file no comma.
        EXPECT_EQ(text.find(csv ? ' ' : ',', text.find('\n')), std::string::npos);
        Table back("back");
        shared::StreamBuffer in(out.toByteArray());
        back.read(in);
        EXPECT_EQ(back.points(), t.points());
    }
}

TEST(TableList, LookupsTryTheNameThenTheIDAndCreateOnlyWhenAsked)
{
    TableList list;
    Table* a = list.findOrCreateWithName("Alpha");
    Table* b = list.findOrCreateWithName("7");
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.find("ALPHA"), a);
    EXPECT_EQ(list.find("1"), a);
    // The table named "7" has ID 2, so it is found by either text: "7" through its name, "2"
    // through its ID.
    EXPECT_EQ(list.find("7"), b);
    EXPECT_EQ(list.find("2"), b);
    EXPECT_EQ(list.find("beta"), nullptr);
    // Names are compared without regard to case, so this returns the existing table and the size
    // stays 2.
    EXPECT_EQ(list.findOrCreateWithName("alpha"), a);
    EXPECT_EQ(list.size(), 2u);
    kelvorxd::Parse p(kelvor::InputLine("beta", "test.dat", 1, false, false));
    Table* c = list.findOrCreate(p);
    EXPECT_EQ(c->getName(), IString("beta"));
    EXPECT_EQ(c->getID(), 3u);
    // With no token on the line there is no name to find or create, which is an error rather than
    // a nameless table.
    kelvorxd::Parse none(kelvor::InputLine("", "test.dat", 1, false, false));
    EXPECT_THROW(list.findOrCreate(none), Exception);
    EXPECT_EQ(list.lookupWithName("beta"), static_cast<const kelvor::ITable*>(c));
    list.erase(a);
    EXPECT_EQ(list.find("alpha"), nullptr);
    // The global pointer refers to the list constructed in this test, with no separate call to set
    // it.
    EXPECT_EQ(TableList::global_, &list);
}

} // namespace
