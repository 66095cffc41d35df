// The archive core: round trips in every layout, skipping of unknown items, mode switches,
// value conversions, and the handling of truncated, corrupt and hostile input and of failing
// streams.
#include "archive_testutil.h"

#include "shared/src/archivecodec.h"
#include "shared/src/archivetexts.h"
#include "shared/src/debugconsole.h"
#include "shared/src/file.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace kelvor::test {
namespace {

using kelvor::test::errorOf;

// The label "Root" written here is the one restoreSample expects, so the two helpers have to
// change together.
std::string sampleBytes(const Layout& layout, const Node& tree)
{
    return saveToBytes(layout, [&](Archive2& a) { a.saveObj("Root", tree); });
}

// With checkLabel false the label is read but not compared. The damage tests need that: a flipped
// byte may fall in the label itself, and a failed EXPECT there would report an outcome that those
// tests allow.
std::unique_ptr<Node> restoreSample(const std::string& bytes, bool checkLabel = true)
{
    auto tree = std::make_unique<Node>();
    restoreFromBytes(bytes, [&](Archive2& a) {
        const uint64_t label = a.restoreLabel();
        if (checkLabel) {
            EXPECT_EQ(label, Label("Root").encode_);
        }
        a.restoreObj(*tree);
    });
    return tree;
}

TEST(ArchiveCore, NestedTreeRoundTripsInEveryLayout)
{
    // One tree serves all layouts, so a difference between them can only come from the encoding.
    // The size comparison at the end uses layouts[1], the packed binary form, against layouts[0],
    // the one with fixed-width numbers; layouts[2], used further down, is the text form.
    const auto tree = sampleTree();
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = sampleBytes(layout, *tree);
        EXPECT_TRUE(*restoreSample(bytes) == *tree);
    }
    // BytePack is the compact one.
    EXPECT_LT(sampleBytes(layouts[1], *tree).size(), sampleBytes(layouts[0], *tree).size());
}

// A deep chain's text save indents no more than 32 levels, so that its size grows linearly with
// the depth, and restores to the same tree.
TEST(ArchiveCore, DeepTextSaveIndentsAtMostThirtyTwoLevels)
{
    // Builds a chain of 61 nodes, the root and 60 descendants, each the single child of the one
    // before. That is well beyond the 32 levels at which the indentation has to stop growing.
    auto tree = std::make_unique<Node>();
    Node* last = tree.get();
    for (int i = 0; i < 60; ++i) {
        last->children.push_back(std::make_unique<Node>());
        // The raw pointer stays good while the chain grows, because the node it points to lives on
        // the heap and is owned by its parent's unique_ptr.
        last = last->children.back().get();
        last->id = i;
    }
    const std::string bytes = sampleBytes(layouts[2], *tree);
    size_t widest = 0;
    // For each line end, counts the blanks that open the next line. After the final line end there
    // is nothing left to find, so the end of the text stands in and the count is 0.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        const size_t text = bytes.find_first_not_of(' ', at + 1);
        widest = std::max(widest, (text == std::string::npos ? bytes.size() : text) - at - 1);
    }
    // Two blanks a level times 32 levels gives 64. Asking for equality also proves that the chain
    // reached the limit; a chain that was too shallow would pass a mere upper bound.
    EXPECT_EQ(widest, 64u);
    EXPECT_TRUE(*restoreSample(bytes) == *tree);
}

// Text mode writes a long array of numbers in rows of 16 on lines of their own, a short one on
// its label's line, and texts, tuples and arrays asked for one element a line one a line; the
// elements restore bit for bit, and the item after the array starts a line of its own.
TEST(ArchiveCore, TextArraysOfNumbersAreWrittenInRows)
{
    // How the array gets into the archive. Numbers, Texts and Tuples save a whole container in one
    // call; Elements and OneALine open an ArraySave and write the doubles one by one, with
    // automatic layout or with one element a line.
    enum How { Numbers, Elements, OneALine, Texts, Tuples };
    struct Case {
        const char* name;
        How how;
        size_t count;
        std::vector<size_t> rows; // elements on each line below the array's; none: all inline
    };
    const std::vector<size_t> twenty(20, 1);
    // The counts sit on the limits of the layout: 16 numbers still fit on the label's line while
    // 17 make rows of 16 and 1, and 4 tuples stay inline while 5 get a line each. Forty numbers
    // written singly must give the same kind of rows as a container saved in one call.
    const Case cases[] = {
        {"no numbers", Numbers, 0, {}},
        {"16 numbers", Numbers, 16, {}},
        {"17 numbers", Numbers, 17, {16, 1}},
        {"32 numbers", Numbers, 32, {16, 16}},
        {"40 numbers one at a time", Elements, 40, {16, 16, 8}},
        {"20 numbers asked one a line", OneALine, 20, twenty},
        {"20 texts", Texts, 20, twenty},
        {"4 tuples", Tuples, 4, {}},
        {"5 tuples", Tuples, 5, {1, 1, 1, 1, 1}},
    };
    // Numbers of every length of text: negative zero, integers, short and 17-digit fractions,
    // the largest and the smallest.
    const auto number = [](size_t i) {
        // The index picks the kind of number by its remainder modulo 5. Index 2 gives 0.5 * 2 +
        // 0.1 = 1.1, index 3 gives 10/7 scaled by 2 to the power -29, index 4 is even and gives
        // the smallest denormal, and index 9 is odd and gives the largest double.
        switch (i % 5) {
        case 0:
            return -0.0;
        case 1:
            return double(i);
        case 2:
            return 0.5 * double(i) + 0.1;
        case 3:
            return std::ldexp(1.0 + double(i) / 7.0, int(i % 64) - 32);
        default:
            return i % 2 ? std::numeric_limits<double>::max()
                         : std::numeric_limits<double>::denorm_min();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> numbers;
        QStringList texts;
        std::vector<DVect3> tuples;
        // All three containers are filled for every case, although a case saves just one of them,
        // so that the comparisons at the end have their expected values at hand.
        for (size_t i = 0; i < c.count; ++i) {
            numbers.push_back(number(i));
            texts.push_back(QString("text %1").arg(i));
            tuples.push_back(DVect3(number(i), 1, -2));
        }
        const std::string bytes = saveToBytes(layouts[2], [&](Archive2& a) {
            if (c.how == Numbers) {
                a.save("A", numbers);
            } else if (c.how == Texts) {
                a.save("A", texts);
            } else if (c.how == Tuples) {
                a.save("A", tuples);
            } else {
                a.saveLabel("A");
                // The array has to be closed before the next label is saved. Its scope ends with
                // this branch, so the destructor has run by the time "After" is written; a label
                // inside an open array is refused.
                Archive2::ArraySave array(a, c.count, Archive2::Type::Double,
                                          c.how == OneALine ? Archive2::Newline : Archive2::Auto);
                for (const double d : numbers)
                    a.saveDouble(d);
            }
            // An item behind the array shows two things: that the writer starts a new line after
            // the closing bracket, and, on restore, that the reader stopped exactly at the array's
            // end.
            a.save("After", 7);
        });
        // The elements on a line: its words outside quotes and parentheses.
        const auto elementsOn = [](const std::string& line) {
            // A word is counted at its first character, before the quote and parenthesis states
            // are updated, so an opening quote or parenthesis counts as the start of its own word
            // and the blanks inside do not. The line "(1 2) 3" gives 2, and a quoted text with
            // blanks in it gives 1.
            size_t n = 0;
            bool quoted = false;
            int open = 0;
            char before = ' ';
            for (const char ch : line) {
                if (before == ' ' && ch != ' ' && !quoted && open == 0)
                    ++n;
                // Flips the state at each quote character and leaves it alone at others.
                quoted = quoted != (ch == '"');
                open += ch == '(' ? 1 : ch == ')' ? -1 : 0;
                before = ch;
            }
            return n;
        };
        // The lines from the array's own to the item after it.
        std::vector<std::string> lines;
        // The search begins at the line end before "A [", so at points to a line end on each turn
        // and the line's text starts one further on. If the array is not found, lines stays empty
        // and the size check below ends the test. The longest case takes 23 lines, so the bound of
        // 50 matters just when the layout has gone wrong.
        for (size_t at = bytes.find("\nA ["); at != std::string::npos && lines.size() < 50;) {
            const size_t end = bytes.find('\n', at + 1);
            lines.push_back(bytes.substr(at + 1, end - at - 1));
            if (lines.back().rfind("After ", 0) == 0 || end == std::string::npos)
                break;
            at = end;
        }
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), "After Int32 7");
        // An inline array takes one line, closed by its bracket, and the item after it makes the
        // second.
        if (c.rows.empty()) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].back(), ']');
        } else {
            // Beside the rows there are three lines: the array's own, ending in a colon, the
            // closing bracket and the item after it. Seventeen numbers therefore give 2 + 3 = 5
            // lines.
            ASSERT_EQ(lines.size(), c.rows.size() + 3);
            EXPECT_EQ(lines[0].back(), ':');
            EXPECT_EQ(lines[lines.size() - 2], "]");
            for (size_t r = 0; r < c.rows.size(); ++r) {
                const std::string& row = lines[r + 1];
                // Together these two checks ask for an indentation of exactly two blanks: the row
                // begins with two, and the third character is something else.
                EXPECT_EQ(row.rfind("  ", 0), 0u) << row;
                EXPECT_NE(row[2], ' ') << row;
                EXPECT_EQ(elementsOn(row), c.rows[r]) << row;
            }
        }
        std::vector<double> numbersBack;
        QStringList textsBack;
        std::vector<DVect3> tuplesBack;
        int after = 0;
        restoreFromBytes(bytes, [&](Archive2& a) {
            EXPECT_EQ(a.restoreLabel(), Label("A").encode_);
            if (c.how == Texts)
                a.restore(textsBack);
            else if (c.how == Tuples)
                a.restore(tuplesBack);
            else
                a.restore(numbersBack);
            EXPECT_EQ(a.restoreLabel(), Label("After").encode_);
            a.restore(after);
        });
        EXPECT_EQ(after, 7);
        if (c.how == Texts) {
            EXPECT_EQ(textsBack, texts);
        } else if (c.how == Tuples) {
            EXPECT_EQ(tuplesBack, tuples);
        } else {
            // The sizes must agree before the bytes are compared, or memcmp could read past the
            // shorter vector.
            ASSERT_EQ(numbersBack.size(), numbers.size());
            if (!numbers.empty()) {
                // Compares bits and not values, since -0.0 == 0.0 would hide a lost sign. The
                // empty case is kept out because data() of an empty vector may be null, which
                // memcmp does not accept even for zero bytes.
                EXPECT_EQ(std::memcmp(numbersBack.data(), numbers.data(), 8 * numbers.size()), 0);
            }
        }
    }
}

TEST(ArchiveCore, NotANumberSurvivesEveryLayout)
{
    for (const Layout& layout : layouts) {
        const std::string bytes = saveToBytes(layout, [](Archive2& a) {
            a.save("N", std::numeric_limits<double>::quiet_NaN());
        });
        // Starts from an ordinary number, so a restore that left the variable alone would fail the
        // test.
        double v = 0;
        restoreFromBytes(bytes, [&](Archive2& a) {
            a.restoreLabel();
            a.restore(v);
        });
        // A NaN is unequal to itself, so EXPECT_EQ cannot be used here. The layout's name goes
        // into the message because this loop sets no trace.
        EXPECT_TRUE(std::isnan(v)) << layout.name;
    }
}

TEST(ArchiveCore, ValueTypesRoundTripInEveryLayout)
{
    // The orientations come in two forms, given by a normal or by dip angles. The normal (0, 3, 4)
    // has length 5 on purpose: the user's own vector has to come back, not a normalised one.
    Orientation3 byNormal(DVect3(0, 3, 4));
    Orientation3 byDip;
    byDip.setDipDD(0.5, 2.0);
    Orientation2 byNormal2(DVect2(1, 1));
    Orientation2 byDip2;
    byDip2.setDip(-0.25);
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = saveToBytes(layout, [&](Archive2& a) {
            // The values lean on the edges of their types: the smallest and largest int, the
            // largest unsigned, 1e300, a negative zero and an extent that holds nothing.
            a.save("D2", DVect2(1.5, -2));
            a.save("D3", DVect3(0.1, 1e300, -0.0));
            a.save("I2", IVect2(std::numeric_limits<int>::min(), 7));
            a.save("I3", IVect3(1, -2, std::numeric_limits<int>::max()));
            a.save("U2", UVect2(0, std::numeric_limits<unsigned>::max()));
            a.save("U3", UVect3(1, 2, 3));
            a.save("A2", DAVect2(-4.5));
            a.save("T", SymTensor(1, 2, 3, 4, 5, 6));
            a.save("E2", DExtent2(DVect2(-1, -2), DVect2(3, 4)));
            a.save("E3", DExtent3::nothing());
            a.save("O3n", byNormal);
            a.save("O3d", byDip);
            a.save("O2n", byNormal2);
            a.save("O2d", byDip2);
        });
        DVect2 d2;
        DVect3 d3;
        IVect2 i2;
        IVect3 i3;
        UVect2 u2;
        UVect3 u3;
        DAVect2 a2;
        SymTensor t;
        DExtent2 e2;
        DExtent3 e3;
        Orientation3 o3n, o3d;
        Orientation2 o2n, o2d;
        restoreFromBytes(bytes, [&](Archive2& a) {
            // Reads past the label without checking it, so the order of the calls below must be
            // the order of the saves above. The comma operator evaluates from left to right, which
            // makes that order certain.
            auto next = [&](auto& v) {
                a.restoreLabel();
                a.restore(v);
            };
            next(d2), next(d3), next(i2), next(i3), next(u2), next(u3), next(a2), next(t);
            next(e2), next(e3), next(o3n), next(o3d), next(o2n), next(o2d);
        });
        EXPECT_EQ(d2, DVect2(1.5, -2));
        EXPECT_EQ(d3, DVect3(0.1, 1e300, -0.0));
        // The comparison of the whole vector accepts either zero, so the sign of the last
        // component needs a check of its own.
        EXPECT_TRUE(std::signbit(d3.z()));
        EXPECT_EQ(i2, IVect2(std::numeric_limits<int>::min(), 7));
        EXPECT_EQ(i3, IVect3(1, -2, std::numeric_limits<int>::max()));
        EXPECT_EQ(u2, UVect2(0, std::numeric_limits<unsigned>::max()));
        EXPECT_EQ(u3, UVect3(1, 2, 3));
        EXPECT_EQ(a2.z(), -4.5);
        // Pins the component order of the six constructor arguments: the three diagonal values
        // come first, then (0, 1), (0, 2) and (1, 2). That is why (1, 2) holds 6 and (2, 2) holds
        // 3.
        EXPECT_EQ(t(0, 1), 4);
        EXPECT_EQ(t(1, 2), 6);
        EXPECT_EQ(t(2, 2), 3);
        EXPECT_EQ(e2, DExtent2(DVect2(-1, -2), DVect2(3, 4)));
        EXPECT_EQ(e3, DExtent3::nothing());
        // A restored orientation must still know how it was defined, as well as return the values
        // the user gave.
        EXPECT_TRUE(o3n.wasDefinedByNormal());
        EXPECT_EQ(o3n.getNormalUser(), DVect3(0, 3, 4));
        EXPECT_FALSE(o3d.wasDefinedByNormal());
        EXPECT_EQ(o3d.getDipDD(), DVect2(0.5, 2.0));
        EXPECT_EQ(o2n.getNormalUser(), DVect2(1, 1));
        EXPECT_EQ(o2d.getDip(), -0.25);
    }
}

// A labelled boolean or text, saved in one call, is the label and then the value as the
// separate calls write them: short ASCII texts, empty ones, ones too long for the short way,
// and texts that turn out not to be ASCII after their first units (inside object blocks and
// across the buffer's flushes).
TEST(ArchiveCore, LabelledBooleansAndTextsAreTheBytesOfTheLongWay)
{
    // The long texts lie around 256 units, and one has 255 ASCII units before a character that is
    // not ASCII, so a writer that has begun on the ASCII assumption finds out at the very end. The
    // last text holds no ASCII at all.
    const QString texts[] = {QString(),
                             QStringLiteral("zone17"),
                             QString(256, QChar('a')),
                             QString(257, QChar('b')),
                             QStringLiteral("Zon\u00e9"),
                             QString(255, QChar('c')) + QChar(0x4e2d),
                             QStringLiteral("\u6a21\u578b")};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Writes the same content in two ways: with oneCall through the combined save of label and
        // value, otherwise label and value separately. Both run through this one function so that
        // nothing else can differ.
        auto save = [&](bool oneCall) {
            return saveToBytes(layout, [&](Archive2& a) {
                a.saveObjFunc(
                    "Block",
                    [&](Archive2& b) {
                        for (int round = 0; round < 1000; ++round) {
                            for (const QString& text : texts) {
                                if (oneCall) {
                                    b.save("On", round % 2 == 0);
                                    b.save("Name", text);
                                } else {
                                    b.saveLabel("On");
                                    b.saveBool(round % 2 == 0);
                                    b.saveLabel("Name");
                                    const QByteArray utf8 = text.toUtf8();
                                    // The size passed is that of the UTF-8 bytes, not of the
                                    // QString: the text of 256 units that ends in U+4E2D takes 255
                                    // + 3 = 258 bytes.
                                    b.saveBytes(Archive2::Type::QString, utf8.constData(),
                                                size_t(utf8.size()));
                                }
                            }
                        }
                    },
                    typeid(int));
            });
        };
        const std::string bytes = save(true);
        // One round holds 0 + 6 + 256 + 257 + 5 + 258 + 6 = 788 bytes of text, so 1000 rounds give
        // 788000, and labels, types and lengths push the total past the bound. A size like this is
        // what makes the writer flush its buffer in the midst of items.
        EXPECT_GT(bytes.size(), size_t(800000));
        EXPECT_EQ(bytes, save(false));
        restoreFromBytes(bytes, [&](Archive2& a) {
            a.restoreLabel();
            int seen = 0;
            // Returning false tells the archive that the label was not handled, and it then skips
            // the value. That is how the "On" items pass by unread.
            a.restoreObjFunc([&](Archive2& b, uint64_t label) {
                if (label == Label("Name").encode_) {
                    QString text;
                    b.restore(text);
                    // The texts repeat in the order of the list, so the running count modulo its
                    // length, 7, finds the expected one.
                    EXPECT_EQ(text, texts[seen % std::size(texts)]);
                    ++seen;
                    return true;
                }
                return false;
            });
            // Without this count the test would pass even if the callback had never met a "Name".
            EXPECT_EQ(seen, 1000 * int(std::size(texts)));
        });
    }
    // The one-call forms refuse what saveLabel refuses.
    const std::string error = errorOf<Exception>([] {
        saveToBytes(layouts[0], [](Archive2& a) {
            // Opens an array so that the combined save is tried in a place where a label is not
            // allowed. The fast form must make the same check as saveLabel.
            Archive2::ArraySave array(a, 1, Archive2::Type::Bool, Archive2::Auto);
            a.save("X", QStringLiteral("x"));
        });
    });
    EXPECT_NE(error.find("cannot be written inside an array"), std::string::npos) << error;
}

// Tuples of every length from 1 to 12 components keep their bits, and neither the save nor the
// restore touches a byte beyond the components.
TEST(ArchiveCore, TuplesOfEveryLengthCopyExactlyTheirComponents)
{
    constexpr unsigned most = 12;
    // One element more than needed at either end. The saved tuple starts at source + 1, so a copy
    // that began too early or ran too far would pick up a neighbour with a different value.
    double source[most + 2];
    for (unsigned i = 0; i < most + 2; ++i)
        source[i] = i == 3 ? -0.0 : (i + 1) * -1.25e-300 * (i % 2 ? 1e299 : 1.0);
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        for (unsigned count = 1; count <= most; ++count) {
            SCOPED_TRACE(count);
            const std::string bytes = saveToBytes(layout, [&](Archive2& a) {
                a.saveLabel("T");
                // The component count is free here although the type says DVect3. The type code is
                // just stored and compared, which lets one type serve for all twelve lengths.
                a.saveTuple(Archive2::Type::DVect3, source + 1, count);
                a.save("After", 7);
            });
            double read[most + 2];
            // 42 does not occur in the source, so any stray write into the array shows.
            std::fill(std::begin(read), std::end(read), 42.0);
            int after = 0;
            restoreFromBytes(bytes, [&](Archive2& a) {
                a.restoreLabel();
                // Accepts 1 to 12 components and returns how many were stored; the return value is
                // the sole sign of the real length.
                EXPECT_EQ(a.restoreTuple(Archive2::Type::DVect3, read + 1, 1, most), count);
                a.restoreLabel();
                a.restore(after);
            });
            // Bits are compared since index 3 holds a negative zero.
            EXPECT_EQ(std::memcmp(read + 1, source + 1, 8 * count), 0);
            EXPECT_EQ(read[0], 42.0);
            // The element just behind the last component. For 12 components that is read[13], the
            // last one in the array.
            EXPECT_EQ(read[count + 1], 42.0);
            EXPECT_EQ(after, 7);
        }
    }
}

// A value read as another tuple type, or with the wrong component count, is refused.
TEST(ArchiveCore, TupleTypeAndCountAreChecked)
{
    // Two items fail for different reasons when read as a DVect3: "V" has the wrong type, while
    // "W" has the right type code but 4 components in place of 3.
    const std::string bytes = saveToBytes(layouts[2], [](Archive2& a) {
        a.save("V", DVect2(1, 2));
        const double four[4] = {1, 2, 3, 4};
        a.saveLabel("W");
        a.saveTuple(Archive2::Type::DVect3, four, 4);
    });
    restoreFromBytes(bytes, [](Archive2& a) {
        DVect3 v;
        a.restoreLabel();
        EXPECT_THROW(a.restore(v), Exception);
    });
    // A second reader is needed, because after the exception above the first one has stopped in
    // the middle of an item. This one steps over "V" to reach "W".
    restoreFromBytes(bytes, [](Archive2& a) {
        DVect3 v;
        a.restoreLabel();
        a.skipValue();
        a.restoreLabel();
        EXPECT_THROW(a.restore(v), Exception);
    });
}

// Writes the labels a Node knows between items of every kind that it does not know.
struct Wider {
    void save(Archive2& a) const
    {
        // Known and unknown items alternate, so a skip that stops too early or too late spoils the
        // "Id" or "Name" that comes next.
        a.save("Extra", 2.5);
        a.save("Id", 42);
        // Brackets and quotes inside a text must not count as structure when the text layout is
        // skipped.
        a.save("ExtraText", std::string("} ] ) \" { [ ("));
        a.saveLabel("ExtraList");
        a.addDivider();
        {
            // Elements of an array carry no label of their own, hence the empty Label below. The
            // braces around this part close the array before the next item is written.
            Archive2::ArraySave array(a, 2, Archive2::Type::Object, Archive2::Newline);
            for (int i = 0; i < 2; ++i)
                a.saveObj(Label(), Wider2{});
        }
        a.addCount();
        a.saveObj("ExtraDeep", Wider2{});
        a.save("ExtraEmpty", std::vector<double>());
        a.save("Name", QString("kept"));
        // Arrays inside an array, with an empty one in the middle, so that skipping has to follow
        // the nesting and not just count elements.
        a.save("ExtraLast", std::vector<std::vector<double>>{{1, 2}, {}, {3}});
    }
    struct Wider2 {
        void save(Archive2& a) const
        {
            // Labels at this depth are unknown too, yet they must not be reported by themselves: a
            // skipped block is read over as a whole.
            a.save("Inner", QStringList{"x", "y"});
            const double t[6] = {1, 2, 3, 4, 5, 6};
            a.saveLabel("Tensor");
            a.saveTuple(Archive2::Type::SymTensor, t, 6);
            a.saveObj("Deeper", Leaf{});
        }
    };
    struct Leaf {
        void save(Archive2& a) const { a.save("U", uint64_t(7)); }
    };
};

TEST(ArchiveCore, UnknownLabelsAreSkippedAndReportedOnlyWhenAsked)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes =
            saveToBytes(layout, [](Archive2& a) { a.saveObj("Root", Wider{}); });
        for (bool report : {false, true}) {
            std::vector<std::string> lines;
            // The handler stores into a local vector by reference, so the previous one has to be
            // put back before that vector goes out of scope.
            auto previous = shared::setDebugConsoleHandler(
                [&](const std::string& line) { lines.push_back(line); });
            Node node;
            restoreFromBytes(bytes, [&](Archive2& a) {
                a.setReportSkippedLabels(report);
                a.restoreLabel();
                EXPECT_TRUE(a.restoreObj(node));
                // After the block has been restored, each level opened on the way, skipped ones
                // included, must be closed again.
                EXPECT_EQ(a.openBlocks(), 0u);
            });
            shared::setDebugConsoleHandler(previous);
            EXPECT_EQ(node.id, 42);
            EXPECT_EQ(node.name, "kept");
            // One line for each unknown label at the level of the node, in stream order and in
            // lower case, since a label is decoded from its code and the code does not keep the
            // case. "Id" and "Name" are absent because the node takes them.
            const std::vector<std::string> expected =
                report ? std::vector<std::string>{"Skipping label extra",
                                                  "Skipping label extratext",
                                                  "Skipping label extralist",
                                                  "Skipping label extradeep",
                                                  "Skipping label extraempty",
                                                  "Skipping label extralast"}
                       : std::vector<std::string>{};
            EXPECT_EQ(lines, expected);
        }
    }
}

TEST(ArchiveCore, BlockWithOnlyItsEndCallsRestoreWithStartAndFinish)
{
    struct Empty {
        void save(Archive2&) const {}
    };
    // Notes each label it is called with and handles none of them.
    struct Recorder {
        std::vector<uint64_t> labels;
        bool restore(Archive2&, uint64_t label)
        {
            labels.push_back(label);
            return false;
        }
    };
    for (const Layout& layout : layouts) {
        const std::string bytes = saveToBytes(layout, [](Archive2& a) { a.saveObj("E", Empty{}); });
        Recorder r;
        restoreFromBytes(bytes, [&](Archive2& a) {
            a.restoreLabel();
            EXPECT_TRUE(a.restoreObj(r));
        });
        // A block without items still leads to two calls, one with the start code and one with the
        // finish code. An object may rely on them to prepare and to complete itself.
        EXPECT_EQ(r.labels, (std::vector<uint64_t>{Archive2::start_, Archive2::finish_}));
    }
}

TEST(ArchiveCore, ModeSwitchesAreRecordedInTheStream)
{
    // A text head and a binary body, as a model save writes them; the reader follows the
    // stream whether it switches at the right point, too early, or not at all.
    for (Archive2::FileFormat format : {Archive2::Original, Archive2::BytePack}) {
        shared::StreamBuffer buffer;
        {
            // The archive starts in Text and changes twice. The binary format is chosen before
            // init(), and the scope ends after cleanup(), so the buffer is complete when the
            // readers below use it.
            Archive2 a(buffer, State::Save, Archive2::Text, Archive2::Save);
            a.setSaveFormat(format);
            a.init();
            a.save("Head", QString("text part"));
            a.setMode(Archive2::Binary);
            a.save("Body", 1.25);
            a.setMode(Archive2::Text);
            a.save("Tail", 3);
            a.cleanup();
        }
        // 0 leaves the reader's mode alone, 1 switches before the text head has been read, and 2
        // switches at the point where the writer did. None of them switches back to Text before
        // "Tail", so the reader has to take that change from the stream in all three.
        for (int readerSwitch = 0; readerSwitch < 3; ++readerSwitch) {
            QString head;
            double body = 0;
            int tail = 0;
            restoreFromBytes(buffer.data(), [&](Archive2& a) {
                if (readerSwitch == 1)
                    a.setMode(Archive2::Binary);
                EXPECT_EQ(a.restoreLabel(), Label("Head").encode_);
                a.restore(head);
                if (readerSwitch == 2)
                    a.setMode(Archive2::Binary);
                EXPECT_EQ(a.restoreLabel(), Label("Body").encode_);
                a.restore(body);
                EXPECT_EQ(a.restoreLabel(), Label("Tail").encode_);
                a.restore(tail);
                // Nothing follows: the next label cannot be read.
                EXPECT_NE(errorOf<Exception>([&] { a.restoreLabel(); }), "");
            });
            EXPECT_EQ(head, "text part");
            EXPECT_EQ(body, 1.25);
            EXPECT_EQ(tail, 3);
        }
    }
}

TEST(ArchiveCore, ValuesConvertWhenTheyFitAndFailOtherwise)
{
    struct Case {
        const char* name;
        std::function<void(Archive2&)> save;
        std::function<void(Archive2&)> restore;
        const char* error; // "" when the restore succeeds
    };
    // A number is converted when the target can hold its value: 200 fits an int64, 300 does not
    // fit an unsigned char, which ends at 255. Kinds are not mixed, though: the text "7" and the
    // double 1.0 are both refused for an int, and the int 1 is refused for a bool, even where the
    // value itself would do.
    const Case cases[] = {
        {"uint8 into int64", [](Archive2& a) { a.save("V", uint8_t(200)); },
         [](Archive2& a) { int64_t v; a.restore(v); EXPECT_EQ(v, 200); }, ""},
        {"int16 into double", [](Archive2& a) { a.save("V", short(-7)); },
         [](Archive2& a) { double v; a.restore(v); EXPECT_EQ(v, -7.0); }, ""},
        {"float into double", [](Archive2& a) { a.save("V", 0.5f); },
         [](Archive2& a) { double v; a.restore(v); EXPECT_EQ(v, 0.5); }, ""},
        {"QString into std::string", [](Archive2& a) { a.save("V", QString("t")); },
         [](Archive2& a) { std::string v; a.restore(v); EXPECT_EQ(v, "t"); }, ""},
        {"int32 too big for uint8", [](Archive2& a) { a.save("V", 300); },
         [](Archive2& a) { unsigned char v; a.restore(v); }, "the value 300 is out of range"},
        {"negative into unsigned", [](Archive2& a) { a.save("V", -1); },
         [](Archive2& a) { unsigned v; a.restore(v); }, "the value -1 is out of range"},
        {"uint64 max into int64", [](Archive2& a) { a.save("V", ~uint64_t(0)); },
         [](Archive2& a) { int64_t v; a.restore(v); }, "is out of range"},
        {"text into int", [](Archive2& a) { a.save("V", QString("7")); },
         [](Archive2& a) { int v; a.restore(v); },
         "an integer was expected, found a value of type QString"},
        {"double into int", [](Archive2& a) { a.save("V", 1.0); },
         [](Archive2& a) { int v; a.restore(v); },
         "an integer was expected, found a value of type Double"},
        {"int into bool", [](Archive2& a) { a.save("V", 1); },
         [](Archive2& a) { bool v; a.restore(v); }, "a boolean was expected"},
        {"array into double", [](Archive2& a) { a.save("V", std::vector<double>{1}); },
         [](Archive2& a) { double v; a.restore(v); },
         "a real value was expected, found an array"},
        {"object into list", [](Archive2& a) { a.saveObj("V", Wider::Leaf{}); },
         [](Archive2& a) { std::vector<double> v; a.restore(v); },
         "an array was expected, found an object block"},
    };
    for (const Layout& layout : layouts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(layout.name) + ": " + c.name);
            const std::string bytes = saveToBytes(layout, c.save);
            const std::string error = errorOf<Exception>([&] {
                restoreFromBytes(bytes, [&](Archive2& a) {
                    a.restoreLabel();
                    c.restore(a);
                });
            });
            // An empty expected text means success. In the other cases a part of the message is
            // looked for, as its beginning depends on the layout and the position.
            if (*c.error == 0)
                EXPECT_EQ(error, "");
            else
                EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(ArchiveCore, MisuseWhileSavingIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(Archive2&)> body;
        const char* error;
    };
    // Each body breaks one rule of the writer: labels belong to blocks and not to arrays, a value
    // in a block needs one label and no more, codes have to be known and free, and a value has to
    // fit the type it is stored as.
    const Case cases[] = {
        {"label inside an array",
         [](Archive2& a) {
             Archive2::ArraySave array(a, 1, Archive2::Type::Double, Archive2::Auto);
             a.save("X", 1.0);
         },
         "cannot be written inside an array"},
        {"value without a label in a block",
         [](Archive2& a) {
             // Opens a block with a type id chosen at will; the mistake is the value that follows
             // with no label before it.
             Archive2::ObjectSave block(a, typeid(int));
             a.saveDouble(1.0);
         },
         "needs a label"},
        {"two labels in a row",
         [](Archive2& a) {
             a.saveLabel("A");
             a.saveLabel("B");
         },
         "follows a label"},
        {"reserved code", [](Archive2& a) { a.saveLabel(Label(Archive2::finish_, "x")); },
         "is reserved"},
        {"type code 8",
         [](Archive2& a) { a.startArraySave(0, Archive2::Type(8), Archive2::Auto); },
         "is not an archive type code"},
        {"int16 out of range", [](Archive2& a) { a.saveInt(Archive2::Type::Int16, 40000); },
         "does not fit"},
        {"wrong tuple type",
         [](Archive2& a) {
             // The values are doubles while the type asked for holds integers, so the pair cannot
             // be written.
             const double v[2] = {1, 2};
             a.saveTuple(Archive2::Type::IVect2, v, 2);
         },
         "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error =
            errorOf<Exception>([&] { saveToBytes(layouts[2], [&](Archive2& a) { c.body(a); }); });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Restore operations on a saving archive, and the reverse.
    EXPECT_NE(
        errorOf<Exception>([] { saveToBytes(layouts[0], [](Archive2& a) { a.restoreLabel(); }); }),
        "");
    // A proper archive is needed for the reverse case, so that the failure comes from the call to
    // save() and not from the input.
    const std::string bytes = saveToBytes(layouts[0], [](Archive2& a) { a.save("X", 1); });
    EXPECT_NE(
        errorOf<Exception>([&] { restoreFromBytes(bytes, [](Archive2& a) { a.save("X", 1); }); }),
        "");
}

std::string withByte(std::string s, size_t i, char value)
{
    // An index beyond the end leaves the string as it is.
    if (i < s.size())
        s[i] = value;
    return s;
}

TEST(ArchiveCore, PreambleIsChecked)
{
    const std::string good = saveToBytes(layouts[0], [](Archive2& a) { a.save("X", 1); });
    struct Case {
        const char* name;
        std::function<std::string(std::string)> damage;
        const char* error;
    };
    // The positions damaged here are fixed places in the 32-byte preamble: byte 4 is the major
    // version (setting it to 2 gives "2.1", as byte 5 holds the minor version 1), byte 12 the
    // format, byte 14 the integer size, and byte 16 belongs to the sample of the number format.
    // Moving a field in the preamble means changing these numbers.
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }, "does not begin with the archive signature"},
        {"other file", [](std::string) { return std::string("PK\x03\x04 a zip file, say"); },
         "does not begin with the archive signature"},
        {"cut in the preamble", [](std::string s) { return s.substr(0, 20); }, "ends inside the preamble"},
        {"newer version", [](std::string s) { return withByte(s, 4, 2); }, "format version 2.1 is newer"},
        {"line ends converted",
         [](std::string s) {
             std::string out;
             // Puts a carriage return before each line feed, as a transfer in text mode does. The
             // binary archive is changed throughout, but the preamble alone must give it away.
             for (char c : s) {
                 if (c == '\n')
                     out += '\r';
                 out += c;
             }
             return out;
         },
         "text-mode transfer"},
        {"8-bit stripped",
         [](std::string s) {
             // Clears the top bit of each byte, as a 7-bit channel does.
             for (char& c : s)
                 c = char(c & 0x7F);
             return s;
         },
         "text-mode transfer"},
        {"other integer size", [](std::string s) { return withByte(s, 14, 4); }, "sizes other than 8"},
        {"other number format", [](std::string s) { return withByte(s, 16, char(s[16] ^ 1)); }, "number format differs"},
        {"bad format byte", [](std::string s) { return withByte(s, 12, 7); }, "preamble is corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function handed to the reader does nothing, so the error cannot come from reading an
        // item.
        const std::string error =
            errorOf<Exception>([&] { restoreFromBytes(c.damage(good), [](Archive2&) {}); });
        EXPECT_NE(error.find("holds no archive that this program can read"), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Restores the sample from damaged bytes: the only outcomes allowed are success and Exception.
bool restoresOrThrows(const std::string& bytes, std::string* error)
{
    // An exception of another type is not caught here and fails the test that called, which is
    // what makes the promise of "success or Exception" a real check.
    try {
        restoreSample(bytes, false);
        return true;
    } catch (const Exception& e) {
        *error = e.what();
        return false;
    }
}

TEST(ArchiveCore, TruncatedArchivesThrowAtEveryLength)
{
    const auto tree = sampleTree();
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = sampleBytes(layout, *tree);
        // In Text mode the final line end may go; nothing else may.
        const size_t complete = layout.mode == Archive2::Text ? bytes.size() - 1 : bytes.size();
        // Tries each shorter length, from the empty file up to one byte less than a complete
        // archive. ASSERT ends the test at the first length that is accepted, where EXPECT could
        // print thousands of failures.
        for (size_t n = 0; n < complete; ++n) {
            std::string error;
            ASSERT_FALSE(restoresOrThrows(bytes.substr(0, n), &error)) << n;
            ASSERT_FALSE(error.empty());
        }
    }
    // The preamble takes 32 bytes, and a label in this layout is one tag byte and an 8-byte code.
    // Forty bytes thus hold the tag and 7 of the 8 code bytes, and the message has to name the
    // position where the bytes ran out.
    const std::string binary = sampleBytes(layouts[0], *tree);
    EXPECT_EQ(errorOf<Exception>([&] { restoreSample(binary.substr(0, 40)); }),
              "The archive ends at byte 40 where a label code was expected.");
}

TEST(ArchiveCore, DamagedBytesNeverCrash)
{
    const auto tree = sampleTree();
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(12345);
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = sampleBytes(layout, *tree);
        // Starts behind the 32 bytes of the preamble, which have their own test, and damages a
        // single byte on each turn.
        for (size_t i = 32; i < bytes.size(); ++i) {
            std::string damaged = bytes;
            damaged[i] = char(random());
            std::string error;
            // The result is not looked at, because the random byte may equal the old one or give
            // another readable archive. What the test asks is that reading ends without a crash or
            // a foreign exception.
            restoresOrThrows(damaged, &error);
        }
    }
}

// Raw binary archives, written byte by byte, holding counts that promise far more than the
// stream holds, or nesting that is far too deep.
std::string rawArchive(const std::string& body, Archive2::FileFormat format = Archive2::Original)
{
    // An empty archive made by the real writer supplies the preamble, so it fits the format asked
    // for and follows any change of the writer.
    std::string preamble = saveToBytes({"", Archive2::Binary, format}, [](Archive2&) {});
    return preamble.substr(0, 32) + body; // the preamble without the empty archive's check
}

TEST(ArchiveCore, HostileCountsAndNestingEndInAnException)
{
    // A label item in the fixed-width layout: the tag 0x40 and the code 1 as eight bytes, lowest
    // first. The lengths are passed to the string constructor because the bytes contain NULs.
    const std::string label = std::string("\x40", 1) + std::string("\x01\0\0\0\0\0\0\0", 8);
    struct Case {
        const char* name;
        std::string body;
        const char* error;
    };
    // Counts are stored with the lowest byte first, so 0x40 in the eighth byte means 2^62 and 0x10
    // means 2^60. The reader must find out that the stream is too short instead of reserving
    // memory for the promised size, and must notice when rows times columns no longer fits in 64
    // bits.
    const Case cases[] = {
        {"string of 2^62 bytes",
         label + std::string("\x0c\0\0\0\0\0\0\0\x40", 9) + "abc",
         "ends at byte"},
        {"matrix whose size overflows",
         label + std::string("\x18", 1) + std::string(8, '\xff') + std::string(8, '\xff'),
         "matrix is too large"},
        {"array of 2^60 elements holding one",
         label + std::string("\x15\x0e", 2) + std::string("\0\0\0\0\0\0\0\x10", 8) +
             std::string("\x0e", 1) + std::string(8, '\0'),
         "ends at byte"},
        {"unknown tag", label + "\x99", "unknown item tag 0x99"},
        {"bad boolean", label + std::string("\x01\x05", 2), "neither 0 nor 1"},
        {"deep arrays", label + std::string(200000, '\x15'), "nested deeper than 8192 levels"},
        {"deep objects", [&] {
             std::string s;
             // Each turn opens one more block inside the last, a label followed by the object tag
             // 0x0d, giving 50000 levels where 8192 are allowed.
             for (int i = 0; i < 50000; ++i)
                 s += label + "\x0d";
             return s;
         }(), "nested deeper than 8192 levels"},
        {"objects nested 8192 deep, cut", [&] {
             std::string s;
             // With 8191 blocks the nesting stays within the limit, so the fault reported has to
             // be the missing rest of the stream and not the depth.
             for (int i = 0; i < 8191; ++i)
                 s += label + "\x0d";
             return s;
         }(), "ends at byte"},
        {"deep variants", label + std::string(200000, '\x1a'), "ends at byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = errorOf<Exception>([&] {
            restoreFromBytes(rawArchive(c.body), [](Archive2& a) {
                // The label is valid in each case; the trouble starts with the value, which
                // skipValue() has to walk through without knowing what it is.
                a.restoreLabel();
                a.skipValue();
            });
        });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A variable-length integer of more than 64 bits.
    const std::string error = errorOf<Exception>([&] {
        // A packed integer carries 7 bits a byte, so nine bytes give 63 bits and the tenth has
        // room for one more. Here the tenth is 0xff and asks for yet another byte, which goes
        // beyond 64 bits.
        restoreFromBytes(rawArchive(std::string("\x40", 1) + std::string(10, '\xff') + "\x01",
                                    Archive2::BytePack),
                         [](Archive2& a) { a.restoreLabel(); });
    });
    EXPECT_NE(error.find("exceeds 64 bits"), std::string::npos) << error;
    // Text nesting far too deep is refused at the limit.
    std::string text = saveToBytes(layouts[2], [](Archive2&) {}).substr(0, 32);
    text += "\nX [Array 1:" + std::string(0, ' ');
    // Each turn opens a block and starts an item labelled Y in it, whose value is the next block.
    // Nothing is ever closed, and the depth of 100000 must be refused before the end of the text
    // is reached.
    for (int i = 0; i < 100000; ++i)
        text += "{\nY ";
    EXPECT_NE(errorOf<Exception>([&] {
                  restoreFromBytes(text, [](Archive2& a) {
                      a.restoreLabel();
                      a.skipValue();
                  });
              }).find("nested deeper than 8192 levels"),
              std::string::npos);
}

TEST(ArchiveCore, ReservedLabelCodesAreRefusedOnRestore)
{
    // The reserved codes are the two highest 64-bit values, written here lowest byte first: all
    // bits set, and the same less one. A restore function is called with such codes for the start
    // and finish of a block, so one found in the stream would be taken for a call that the archive
    // itself makes.
    const std::string fixedEnd(8, '\xff');
    const std::string fixedStart = std::string(1, '\xfe') + std::string(7, '\xff');
    // The same two values in packed form: nine bytes of 7 bits fill 63 bits, and the final 0x01
    // adds the last one. In the start code the first byte is 0xfe, which leaves the lowest bit
    // clear.
    const std::string packedEnd = std::string(9, '\xff') + "\x01";
    const std::string packedStart = std::string(1, '\xfe') + std::string(8, '\xff') + "\x01";
    // Opens a block under the ordinary label 1, so that the reserved code is met inside it. The
    // packed form below needs one byte for the code where this one needs eight.
    const std::string openA = std::string("\x40\x01", 2) + std::string(7, '\0') + "\x0d";
    const std::string openPackedA("\x40\x01\x0d", 3);
    // Block ends after the label, so that the look-ahead holds more than the label or not.
    const std::string padding(16, '\x41');
    struct Case {
        const char* name;
        Archive2::FileFormat format;
        std::string body;
    };
    // Cases with padding and cases that stop right after the code are both listed, because a
    // reader may decode a label straight from its buffer when enough bytes are there and take a
    // slower path when they are not.
    const Case cases[] = {
        {"top level", Archive2::Original, "\x40" + fixedEnd + padding},
        {"in a block", Archive2::Original, openA + "\x40" + fixedEnd + padding},
        {"in a block, start code", Archive2::Original, openA + "\x40" + fixedStart + padding},
        {"in a block, at the end", Archive2::Original, openA + "\x40" + fixedEnd},
        {"packed, in a block", Archive2::BytePack, openPackedA + "\x40" + packedEnd + padding},
        {"packed, start code", Archive2::BytePack, openPackedA + "\x40" + packedStart + padding},
        {"packed, at the end", Archive2::BytePack, openPackedA + "\x40" + packedEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = errorOf<Exception>([&] {
            restoreFromBytes(rawArchive(c.body, c.format), [](Archive2& a) {
                // In the top-level case this call has to throw by itself; in the others it reads
                // the label 1 and the block's own loop meets the reserved code.
                a.restoreLabel();
                a.restoreObjFunc([](Archive2&, uint64_t) { return false; });
            });
        });
        EXPECT_NE(error.find("a reserved label code"), std::string::npos) << error;
    }
}

TEST(ArchiveCore, FailingReadsAndWritesGiveAnException)
{
    // A save large enough to need several writes; the n-th write fails, once or for good.
    Node big;
    // 100000 doubles are 800000 bytes of values, more than the archive passes to the stream in one
    // write.
    big.values.assign(100000, 0.25);
    for (bool persistent : {false, true}) {
        // Moves the failure one call further on each turn. When the fault no longer fires, n has
        // gone past the last call, so each call of the stream has failed once by then, and the
        // loop ends.
        for (int n = 1;; ++n) {
            FaultyStream stream;
            stream.failAt(n, persistent);
            const std::string error = errorOf<Exception>([&] {
                // The archive is built by hand within the guarded function, so an error counts
                // wherever it surfaces: in init(), in the save or in cleanup().
                Archive2 a(stream, State::Save, Archive2::Binary, Archive2::Save);
                a.init();
                a.saveObj("Root", big);
                a.cleanup();
            });
            if (!stream.fired()) {
                EXPECT_EQ(error, "");
                // Leaving the loop with n above 3 shows that the save took at least three calls;
                // with fewer, the case of a failure in the middle would not have been tried.
                EXPECT_GT(n, 3);
                break;
            }
            // A write that fails once and works again afterwards must give the same error as a
            // lasting failure, or a gap in the file would go unnoticed.
            EXPECT_EQ(error, "Unable to write the archive: disk full") << n;
        }
    }
    // Reads come in small pieces; the n-th read fails, once or for good.
    const std::string bytes = sampleBytes(layouts[2], *sampleTree());
    for (bool persistent : {false, true}) {
        for (int n = 1;; ++n) {
            // Small pieces make the reader refill often, so a failure can fall inside a word, a
            // number or a label.
            FaultyStream stream(bytes, 61);
            stream.failAt(n, persistent);
            Node node;
            const std::string error = errorOf<Exception>([&] {
                Archive2 a(stream, State::Restore, Archive2::Text, Archive2::Save);
                a.init();
                a.restoreLabel();
                a.restoreObj(node);
                a.cleanup();
            });
            if (!stream.fired()) {
                EXPECT_EQ(error, "");
                EXPECT_GT(n, 10);
                break;
            }
            // The wording is left open, since a read that fails may show as a stream error or as
            // an archive that ends too early, depending on where it happens.
            EXPECT_NE(error, "") << n;
        }
    }
}

TEST(ArchiveCore, CleanupHandsUnreadBytesBack)
{
    std::string bytes = saveToBytes(layouts[0], [](Archive2& a) { a.save("X", 5); });
    // Stands for data that another reader owns, placed right behind the archive in the same
    // stream.
    bytes += "TAIL";
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, State::Restore, Archive2::Binary, Archive2::Save);
    a.init();
    int x = 0;
    a.restoreLabel();
    a.restore(x);
    // The archive reads ahead in larger pieces, so until this call the buffer's position may lie
    // beyond the end of the archive. cleanup() also passes the integrity check item, and then sets
    // the position to the first byte that is not its own.
    a.cleanup();
    EXPECT_EQ(x, 5);
    // Ten bytes are asked for and four are left; readString gives what there is, so the result
    // also proves that nothing else follows.
    EXPECT_EQ(buffer.readString(10), "TAIL");
}

TEST(ArchiveCore, WarningsAndRemapState)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, State::Remap, Archive2::Text, Archive2::Save);
    a.setTarget(nullptr);
    // A remap archive counts as active from init() to cleanup(). Merely building one must not
    // change the answer, which is the same for all callers as it comes from a static function.
    EXPECT_FALSE(Archive2::isRemapArchiveActive());
    a.init();
    EXPECT_TRUE(Archive2::isRemapArchiveActive());
    // Without further arguments the text is taken as it stands, so braces in it are not treated as
    // a place to fill in.
    a.warning("plain {} text");
    a.warning("Failed to find Module plugin {}", runtime_decode(Label("Mech").encode_));
    a.cleanup();
    EXPECT_FALSE(Archive2::isRemapArchiveActive());
    // Warnings remain readable after cleanup(), in the order given. The label comes back as "mech"
    // because decoding gives lower case.
    EXPECT_EQ(a.warnings(), (StringList{"plain {} text", "Failed to find Module plugin mech"}));
}

// Format 1.1 ends an archive with a CRC-32C of the bytes before it. Whatever the reader leaves
// unread is read over at cleanup() and counts; a mismatch names the file.
// In a Text array only numbers and booleans stand as bare words: a word where a string belongs
// (a digit glued to its quote, a lost quote) is corrupt where it stands, and is never left read
// ahead for the next label to pick up.
TEST(ArchiveCore, BareWordsStandOnlyForNumbersInTextArrays)
{
    const QStringList lines{"first", "second"};
    const std::vector<double> numbers{1.5, -2};
    // The item after the two arrays shows whether a stray word was left over and taken for the
    // next label.
    const std::string good = saveToBytes(layouts[2], [&](Archive2& a) {
        a.save("Lines", lines);
        a.save("Numbers", numbers);
        a.save("After", 7);
    });
    const auto replaced = [&](const char* from, const char* to) {
        std::string b = good;
        const size_t at = b.find(from);
        // A pattern that is not there fails the test at once. Otherwise a change in the text
        // layout would leave the bytes intact and the case would test nothing.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            b.replace(at, std::strlen(from), to);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* error; // "" for none
    };
    // In the first damaged case the digit takes the place of the blank before the quote, so the
    // bare word 0 runs straight into the string. In the second the extra letter follows the
    // closing quote, and in the third the quotes are gone altogether.
    const Case cases[] = {
        {"intact", good, ""},
        {"digit glued before a string", replaced(" \"second\"", "0\"second\""),
         "\"0\" is not a value of type QString"},
        {"word glued after a string", replaced("\"first\"", "\"first\"x"),
         "\"x\" is not a value of type QString"},
        {"string without its quotes", replaced("\"second\"", "second"),
         "\"second\" is not a value of type QString"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList readLines;
        std::vector<double> readNumbers;
        int after = 0;
        const std::string error = errorOf<Exception>([&] {
            restoreFromBytes(c.bytes, [&](Archive2& a) {
                EXPECT_EQ(a.restoreLabel(), Label("Lines").encode_);
                a.restore(readLines);
                EXPECT_EQ(a.restoreLabel(), Label("Numbers").encode_);
                a.restore(readNumbers);
                EXPECT_EQ(a.restoreLabel(), Label("After").encode_);
                a.restore(after);
            });
        });
        if (!*c.error) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(readLines, lines);
            EXPECT_EQ(readNumbers, numbers);
            EXPECT_EQ(after, 7);
            continue;
        }
        // The damage breaks the integrity check as well, but that is compared at the end. Asking
        // for the message with a byte position proves that the bad word was refused where it
        // stands.
        EXPECT_EQ(error.rfind("Corrupt archive at byte ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ArchiveCore, IntegrityCheckCoversWhatTheReaderLeftAndNamesTheFile)
{
    QTemporaryDir dir;
    const std::string name = (dir.path() + "/model.sav").toStdString();
    // The file is closed before it is read again, so the bytes are all in it by then.
    const auto write = [&](const std::string& bytes) {
        shared::FileWriteErr f{IString(name)};
        f.open();
        f.write(bytes.data(), bytes.size());
        f.close();
    };
    // Reads "Value" only, from the file.
    const auto readValue = [&](int* value) {
        // Stops after the first of two items. The rest is left to cleanup(), which has to read it
        // for the check to cover it.
        shared::FileReadErr f{IString(name)};
        f.open();
        Archive2 a(f, State::Restore, Archive2::Text, Archive2::Save);
        a.init();
        EXPECT_EQ(a.restoreLabel(), Label("Value").encode_);
        a.restore(*value);
        a.cleanup();
    };
    const std::string good = saveToBytes(layouts[2], [](Archive2& a) {
        a.save("Value", 1234567);
        a.save("Other", 7654321);
    });
    // Makes sure that byte 5 is the minor version, since the loop at the end of this test
    // overwrites that byte to pass the archive off as format 1.0.
    ASSERT_EQ(good[5], '\x01'); // format 1.1
    struct Case {
        const char* name;
        std::string bytes;
        const char* error; // "" for none
    };
    // The replacements below have the length of what they replace and are valid numbers, so the
    // text still reads without error and nothing but the check can notice the change.
    const auto replaced = [&](const char* from, const char* to) {
        std::string b = good;
        b.replace(b.find(from), std::strlen(from), to);
        return b;
    };
    const Case cases[] = {
        {"intact", good, ""},
        {"value read changed", replaced("1234567", "1234568"), "do not match their integrity check"},
        {"value left unread changed", replaced("7654321", "7654320"),
         "do not match their integrity check"},
        {"check changed", [&] {
             std::string b = good;
             // The very last byte is the line end, so the last character of the check's value is
             // the one before it. It is exchanged for a digit that surely differs from it.
             char& last = b[b.size() - 2];
             last = last == '0' ? '1' : '0';
             return b;
         }(), "do not match their integrity check"},
        {"check cut off", good.substr(0, good.find("Integrity")),
         "without the integrity check of format 1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        int value = 0;
        const std::string error = errorOf<Exception>([&] { readValue(&value); });
        if (!*c.error) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(value, 1234567);
            continue;
        }
        // The message must begin with the file's name, which the archive can get only from the
        // stream it was given.
        EXPECT_EQ(error.rfind("The file \"" + name + "\" is damaged: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }

    // To a reader of format 1.0 the check is one more top-level item, read over like any unknown
    // label; a 1.0 archive that ends with one had its version byte damaged.
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::string old = saveToBytes(layout, [](Archive2& a) { a.save("X", 5); });
        // Byte 5 holds the minor version, so the archive now claims format 1.0 while its end still
        // carries the check of 1.1.
        old[5] = 0;
        int x = 0;
        restoreFromBytes(old, [&](Archive2& a) {
            a.restoreLabel();
            a.restore(x);
            // This reader takes the check as an ordinary item and skips it, after which nothing is
            // left for cleanup() to object to.
            EXPECT_EQ(a.restoreLabel(), Label("Integrity").encode_);
            EXPECT_TRUE(a.skipValue());
        });
        EXPECT_EQ(x, 5);
        // The same bytes with a reader that stops after "X". Now cleanup() finds the leftover
        // check itself and reports that the version and the ending contradict each other.
        const std::string error = errorOf<Exception>([&] {
            restoreFromBytes(old, [&](Archive2& a) {
                a.restoreLabel();
                a.restore(x);
            });
        });
        EXPECT_EQ(error, "The archive is damaged: its preamble names format 1.0, yet it ends "
                         "with the integrity check of a later format.");
    }
}

// The plain-byte check of a whole archive after its first item: true only for an archive that
// ends with its integrity check intact, in every layout and in either mode at the end, with
// bytes across the reader's chunks; any changed, added or missing byte, and format 1.0, give
// false, and the item-by-item reading then finds the fault.
TEST(ArchiveCore, RestMatchesIntegrityOnlyForAnIntactArchive)
{
    // One MiB, so that the bytes to be checked do not fit into a single chunk of the reader.
    const std::string big(1 << 20, 'x');
    for (const Layout& layout : layouts) {
        for (const bool switchMode : {false, true}) {
            for (const bool large : {false, true}) {
                SCOPED_TRACE(std::string(layout.name) + (switchMode ? ", mode switched" : "") +
                             (large ? ", large" : ""));
                const std::string good = saveToBytes(layout, [&](Archive2& a) {
                    a.save("First", 17);
                    a.save("Text", large ? big : std::string("short"));
                    // Changes to the other mode before the last item, so each layout is also
                    // tested with an ending in the mode it did not start in.
                    if (switchMode)
                        a.setMode(layout.mode == Archive2::Text ? Archive2::Binary
                                                                : Archive2::Text);
                    a.save("Last", 2.5);
                });
                struct Case {
                    const char* name;
                    std::string bytes;
                    bool matches;
                };
                const auto flipped = [&](size_t at) {
                    std::string b = good;
                    // Flipping the lowest bit guarantees a different byte. In the small archive
                    // the third letter of "short" goes from o to n; in the large one an x in the
                    // middle of the text, 524288 bytes in, becomes y.
                    b[at] = char(b[at] ^ 0x01);
                    return b;
                };
                std::string oldFormat = good;
                oldFormat[5] = 0;
                const Case cases[] = {
                    {"intact", good, true},
                    {"a byte of a later item changed",
                     flipped(good.find(large ? "xxxx" : "short") + (large ? big.size() / 2 : 2)),
                     false},
                    {"the check's last byte changed", flipped(good.size() - 1), false},
                    {"the check's value changed", flipped(good.size() - 2), false},
                    {"a byte after the check", good + '\n', false},
                    {"the last byte missing", good.substr(0, good.size() - 1), false},
                    {"format 1.0", oldFormat, false},
                };
                for (const Case& c : cases) {
                    SCOPED_TRACE(c.name);
                    shared::StreamBuffer in(c.bytes);
                    // Text is passed whatever the layout is, as the reader takes the real mode
                    // from the stream.
                    Archive2 a(in, State::Restore, Archive2::Text, Archive2::Save);
                    a.init();
                    // The first item is read in the normal way before the check, so the check has
                    // to start from a position inside the archive and still account for the bytes
                    // already read.
                    int first = 0;
                    EXPECT_EQ(a.restoreLabel(), Label("First").encode_);
                    a.restore(first);
                    EXPECT_EQ(first, 17);
                    EXPECT_EQ(a.restMatchesIntegrity(), c.matches);
                    if (c.matches) {
                        // Once the answer is true the archive must also close without complaint.
                        // After a false one it is not closed here, since the item-by-item reading
                        // has other tests.
                        EXPECT_NO_THROW(a.cleanup());
                    }
                }
            }
        }
    }
}

// The integrity check's CRC-32C against a bit-by-bit reference: the standard check value, and
// lengths and offsets on either side of the interleaved runs of the fast path, continued from a
// previous value as the archive does chunk by chunk.
TEST(ArchiveCore, Crc32cMatchesTheBitwiseDefinition)
{
    // The published check value of CRC-32C, the checksum of the nine digits. It guards against an
    // error that the reference below might share.
    EXPECT_EQ(archive_detail::crc32c(0, "123456789", 9), 0xE3069283u);
    const auto reference = [](uint32_t crc, const char* p, size_t n) {
        // The value is inverted on entry and again on return. Passing in an earlier result
        // therefore undoes its last inversion, which is what lets a checksum continue over several
        // pieces.
        crc = ~crc;
        while (n--) {
            // Takes in one byte at the low end and shifts it out bit by bit. Where the lowest bit
            // is set, 0 - 1 gives a mask of all ones and the polynomial is applied; otherwise the
            // mask is 0 and the shift stands alone.
            crc ^= static_cast<unsigned char>(*p++);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    std::mt19937 random(7);
    std::string bytes(40000, '\0');
    for (char& c : bytes)
        c = char(random());
    // The values gather around 12288 = 3 * 4096 and its double, with one byte less or more, and
    // include lengths too short for a wide step. The longest, 39990, still fits in the 40000 bytes
    // with the offset of 3 added.
    const size_t lengths[] = {0, 1, 7, 8, 4095, 12287, 12288, 12289, 24576, 24583, 39990};
    for (const size_t n : lengths) {
        for (const size_t offset : {size_t(0), size_t(3)}) {
            SCOPED_TRACE(std::to_string(n) + " bytes from " + std::to_string(offset));
            const char* p = bytes.data() + offset;
            const uint32_t whole = archive_detail::crc32c(0, p, n);
            EXPECT_EQ(whole, reference(0, p, n));
            // For a length of 1 the first half is empty, so this also covers a call with no bytes,
            // which must return the value it was given.
            const size_t half = n / 2;
            EXPECT_EQ(archive_detail::crc32c(archive_detail::crc32c(0, p, half), p + half, n - half),
                      whole);
        }
    }
}

// A text's block is kept when its capacity is of a kept size, and lent to a read of a size that
// it holds and that is more than half of it; the text lent is empty and holds the same block.
TEST(ArchiveCore, SpareTextsKeepAndLendBlocksOfFittingSizes)
{
    struct Case {
        size_t capacity; // of the text kept
        uint64_t size;   // of the read
        bool kept;
        bool lent;
    };
    // To be lent, a block must hold the size asked for and be smaller than twice that size. A
    // capacity of 30 serves 20 and 30, not 31; a capacity of 40 does not serve 20, as it is
    // exactly double.
    const Case cases[] = {
        {30, 20, true, true},    // the usual case: a block of the size's own class
        {30, 30, true, true},
        {30, 31, true, false},   // the block is too small
        {30, 40, true, false},   // the block is less than half the size
        {40, 20, true, false},   // the block is twice the size or more
        {30, 12, true, false},   // a short text needs no block
        {255, 200, true, true},
        {300, 300, false, false}, // too long to be kept
        {15, 15, false, false},   // no block of its own to keep
    };
    shared::StreamBuffer buffer;
    Archive2 archive(buffer, State::Restore, Archive2::Text, Archive2::Save);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.size);
        // A fresh collection for each case, so a block left from the case before cannot be lent in
        // this one.
        SpareTexts spare(archive);
        std::string text;
        text.reserve(c.capacity);
        text.assign("abc");
        // Taken after reserve(), which may move the text to a new block. From here on the address
        // identifies the block.
        const char* block = text.data();
        spare.keep(text);
        // A kept text has given up its block and is empty, while one that was refused keeps its
        // "abc".
        EXPECT_EQ(text.empty(), c.kept);
        std::string read;
        spare.lend(read, c.size);
        // Equal addresses prove that the very block was handed over and not a new one of the same
        // size.
        EXPECT_EQ(read.data() == block, c.lent);
        EXPECT_TRUE(read.empty());
    }
    // Many blocks: each is lent once, and then there are none.
    SpareTexts spare(archive);
    std::set<const char*> blocks;
    for (int i = 0; i < 5000; ++i) {
        std::string text(20, 'k');
        // Addresses identify the blocks here as well. They cannot repeat, as the blocks kept
        // earlier are still held and so are not free for reuse.
        blocks.insert(text.data());
        spare.keep(text);
    }
    // One more than were kept, so the last request comes when nothing is left.
    std::vector<std::string> lent(5001);
    std::set<const char*> back;
    for (std::string& text : lent) {
        spare.lend(text, 18);
        // A capacity above 15 means that the string has a block of its own; up to that it uses the
        // space inside the string object, whose address says nothing about lending.
        if (!text.empty() || text.capacity() > 15)
            back.insert(text.data());
    }
    EXPECT_EQ(back, blocks);
}

// The runs that hold the kept texts outlive their SpareTexts for the next one; that one lends
// only the blocks kept in it, also after a SpareTexts that closed with texts still kept (freed
// with it) or one that lent all of them.
TEST(ArchiveCore, SpareTextsLendOnlyTheirOwnBlocksOneAfterAnother)
{
    shared::StreamBuffer buffer;
    Archive2 archive(buffer, State::Restore, Archive2::Text, Archive2::Save);
    // The numbers cover a collection closed with texts still in it (2000, 0 and 4097 of 5000), one
    // asked for more than it has (6000) and one emptied exactly (5000). The order matters, since
    // each round starts with what the round before left behind.
    for (const int lentCount : {2000, 6000, 0, 4097, 5000}) {
        SCOPED_TRACE(lentCount);
        SpareTexts spare(archive);
        // Copying the sample gives each text a block of its own, and all are alive at once, so
        // their addresses differ.
        std::vector<std::string> kept(5000, std::string(20, 'k'));
        std::set<const char*> blocks;
        for (std::string& text : kept) {
            blocks.insert(text.data());
            spare.keep(text);
        }
        for (int i = 0; i < lentCount; ++i) {
            std::string text;
            spare.lend(text, 18);
            EXPECT_TRUE(text.empty());
            // The first 5000 requests must be met from the blocks of this round. Later ones must
            // give a plain string without a block, not an address remembered from an earlier
            // round.
            if (i < 5000)
                EXPECT_EQ(blocks.count(text.data()), 1u) << i;
            else
                EXPECT_LE(text.capacity(), 15u) << i;
        }
    }
}

// An open SpareTexts collects on its own thread only and lends to its own archive only, one is
// open at a time, and none is left once it closes.
TEST(ArchiveCore, SpareTextsServeOneArchiveAndThread)
{
    shared::StreamBuffer buffer;
    Archive2 archive(buffer, State::Restore, Archive2::Text, Archive2::Save);
    Archive2 other(buffer, State::Restore, Archive2::Text, Archive2::Save);
    {
        SpareTexts spare(archive);
        EXPECT_EQ(SpareTexts::collecting(), &spare);
        EXPECT_EQ(SpareTexts::lentTo(&archive), &spare);
        EXPECT_EQ(SpareTexts::lentTo(&other), nullptr);
        // Starts as a value other than null, so the result shows that the thread really made its
        // query. The join on the same line ends the thread before the variable is read.
        SpareTexts* elsewhere = &spare;
        std::thread([&] { elsewhere = SpareTexts::collecting(); }).join();
        EXPECT_EQ(elsewhere, nullptr);
        {
            // Opened while the first is still open, so it has no effect: the first goes on
            // collecting, and the other archive gets no spare texts even from the one made for it.
            SpareTexts second(other);
            EXPECT_EQ(SpareTexts::collecting(), &spare);
            EXPECT_EQ(SpareTexts::lentTo(&other), nullptr);
        }
        // Closing the one without effect must not close the first along with it.
        EXPECT_EQ(SpareTexts::lentTo(&archive), &spare);
    }
    // With the scope left, neither query may return the collection, which no longer exists.
    EXPECT_EQ(SpareTexts::collecting(), nullptr);
    EXPECT_EQ(SpareTexts::lentTo(&archive), nullptr);
}

// Texts read with spare blocks lent are the texts written, in every layout, a block lent holds
// a text read in Binary mode, and a text cut short fails as it does without spare blocks.
TEST(ArchiveCore, TextsReadIntoSpareBlocksAreTheTextsWritten)
{
    // The lengths cover an empty text, one that needs no block, two that fit the block of 24 kept
    // below, and two that are too long for it.
    const std::vector<std::string> texts = {"", "short", "twenty bytes of text", std::string(40, 'x'),
                                            std::string(300, 'y'), "twenty bytes, again."};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = saveToBytes(layout, [&](Archive2& a) {
            for (const std::string& t : texts)
                a.save("T", t);
        });
        std::vector<std::string> read;
        const char* block = nullptr;
        restoreFromBytes(bytes, [&](Archive2& a) {
            SpareTexts spare(a);
            std::string kept;
            // A capacity of 24 holds a text of 20 bytes and is less than twice as large, so the
            // third text is the first that can take it. The empty and the short text before it
            // must leave it alone.
            kept.reserve(24);
            block = kept.data();
            spare.keep(kept);
            for (size_t i = 0; i < texts.size(); ++i) {
                EXPECT_EQ(a.restoreLabel(), Label("T").encode_);
                // Moving a string with a block of its own into the vector, or within it, keeps the
                // block's address, so the comparison after the restore is still valid. The texts
                // own their blocks by then, as the collection has already closed.
                read.push_back(a.restoreBytes());
            }
        });
        EXPECT_EQ(read, texts);
        EXPECT_EQ(read[2].data() == block, layout.mode == Archive2::Binary);

        // Cuts the archive ten bytes into the third text, after "twenty byt", which is the text
        // that would be read into the spare block.
        const size_t cut = bytes.find("twenty bytes of") + 10;
        const auto restoreCut = [&](bool spare) {
            return errorOf<Exception>([&] {
                restoreFromBytes(bytes.substr(0, cut), [&](Archive2& a) {
                    // An optional lets both variants share the same reading code: the collection
                    // exists just when it is asked for, and is closed when the function is left by
                    // the exception.
                    std::optional<SpareTexts> s;
                    if (spare) {
                        s.emplace(a);
                        std::string kept;
                        kept.reserve(24);
                        s->keep(kept);
                    }
                    for (size_t i = 0; i < texts.size(); ++i) {
                        a.restoreLabel();
                        a.restoreBytes();
                    }
                });
            });
        };
        EXPECT_FALSE(restoreCut(false).empty());
        // The two messages must be the same, position included, so a lent block changes nothing
        // that a user sees when a file is cut short. The check before it makes sure that there is
        // an error to compare.
        EXPECT_EQ(restoreCut(true), restoreCut(false));
    }
}

} // namespace
} // namespace kelvor::test
