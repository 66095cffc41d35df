// Scripting values: the default, texts and type names, conversions and their errors, copies
// and moves between types (including a source that lives inside the value it replaces), and
// the IParameter view.
#include "tavi/src/parameter.h"

#include "tavi/src/main.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <type_traits>

using tavi::List;
using tavi::Parameter;
using Type = tavi::ParameterType;

namespace {

using kelvor::test::errorOf;

} // namespace

// A boolean never turns into a number (or a pointer into a boolean) by accident.
static_assert(!std::is_convertible_v<bool, Parameter>);
static_assert(std::is_convertible_v<int, Parameter>);
static_assert(std::is_convertible_v<float, Parameter>);

TEST(Parameter, DefaultIsIntegerZero)
{
    const Parameter p;
    EXPECT_EQ(p.type(), Type::Int);
    EXPECT_EQ(p.asInt(), 0);
    EXPECT_EQ(p.list(), "0 (integer)");
}

TEST(Parameter, ListGivesTextAndTypeName)
{
    tavi::Map map;
    map.set(Parameter(1), Parameter("a"), true);
    // Containers show their size and not their contents, so the map is given one entry to be told
    // from an empty one; a negative zero loses its sign.
    const struct {
        Parameter value;
        const char* listed;
    } cases[] = {
        {Parameter(5), "5 (integer)"},
        {Parameter(true), "true (boolean)"},
        {Parameter(2.5), "2.5 (float)"},
        {Parameter(-0.0), "0 (float)"},
        {Parameter("abc"), "abc (string)"},
        {Parameter(DVect2(1, 2)), "(1,2) (vector2)"},
        {Parameter(DVect3(1, 2.5, -3)), "(1,2.5,-3) (vector3)"},
        {Parameter(SymTensor(1, 2, 3, 4, 5, 6)), "(1,2,3,4,5,6) (tensor)"},
        {Parameter(List(3)), "list(3) (list)"},
        {Parameter(map), "map(1) (map)"},
        {Parameter(tavi::Matrix(2, 3)), "matrix(2,3) (matrix)"},
        {Parameter(tavi::Matrix()), "matrix(0,0) (matrix)"},
        {Parameter(tavi::Array(tavi::ArrayIndex{2, 3})), "array(2,3) (array)"},
        {Parameter(tavi::Memory(4)), "memory(4) (memory)"},
        {Parameter(kelvor::ExtendedPrecision()), "0 (accum)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.list(), c.listed);
}

TEST(Parameter, NameFromTypeNamesEveryCode)
{
    // The position in this table is the numeric type code, from 0 for boolean to 19 for pointer,
    // so a type inserted in the middle shifts every later name; 20 gives "unknown".
    const char* names[] = {"boolean", "integer", "float",  "string",   "pntold", "vector2",
                           "vector3", "tensor",  "list",   "map",      "struct", "index",
                           "array",   "memory",  "matrix", "iterator", "ref",    "compat",
                           "accum",   "pointer", "unknown"};
    for (std::uint32_t code = 0; code <= 20; ++code)
        EXPECT_EQ(Parameter::nameFromType(Type(code)), names[code]) << code;
}

TEST(Parameter, ConversionsAndTheirErrors)
{
    EXPECT_EQ(Parameter(3.0).toInt(0, 10), 3);
    EXPECT_EQ(Parameter(7).toDouble(), 7.0);
    EXPECT_TRUE(Parameter(2).toBool());
    EXPECT_FALSE(Parameter(0.0).toBool());
    // A single number fills all three components. A vector2 is not widened that way and is an
    // error below.
    EXPECT_EQ(Parameter(2.0).toVect3(), DVect3(2, 2, 2));
    EXPECT_EQ(Parameter(4).toString(), "4");

    const struct {
        std::function<void()> f;
        const char* error;
    } cases[] = {
        {[] { Parameter(3.5).toInt(0, 10); }, "Cannot convert 3.5 (float) to integer."},
        {[] { Parameter("x").toDouble(); }, "Cannot convert x (string) to float."},
        {[] { Parameter(200).toInt(1, 128); }, "200 is out of range (1 to 128)."},
        {[] { Parameter(std::nan("")).toInt(0, 1); }, "Cannot convert nan (float) to integer."},
        {[] { Parameter(1e300).toInt(0, 1); }, "Cannot convert 1e+300 (float) to integer."},
        {[] { Parameter("t").toBool(); }, "Cannot convert t (string) to boolean."},
        {[] { Parameter(DVect2(1, 2)).toVect3(); }, "Cannot convert (1,2) (vector2) to vector3."},
        {[] { Parameter(1).toList(); }, "Cannot convert 1 (integer) to list."},
        {[] { Parameter(1.5).getDouble(0, 1); }, "1.5 is out of range (0 to 1)."},
    };
    // Whether the value can be an integer is settled before its range: 1e300 against 0 to 1 gives
    // the conversion error, while 200 against 1 to 128 gives the range error.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.f), c.error);
}

TEST(Parameter, BooleansBecomeNumbersOnlyWithBoolConvert)
{
    EXPECT_EQ(errorOf([] { Parameter(true).toInt(0, 1); }),
              "Cannot convert true (boolean) to integer.");
    // The switch outlives this test unless it is put back. The checks in between use EXPECT, so
    // that a failed one still reaches the reset.
    tavi::boolConvert(true);
    EXPECT_EQ(Parameter(true).toInt(0, 1), 1);
    EXPECT_EQ(Parameter(false).toDouble(), 0.0);
    tavi::boolConvert(false);
}

TEST(Parameter, MovedTextIsTakenOverAndLeftEmpty)
{
    // The first assignment has to release a list handle, the second replaces one text by another;
    // both must leave the source empty, which is more than a moved-from standard string promises.
    Parameter p(List(2));
    IString s("some text");
    p = std::move(s);
    EXPECT_EQ(p.type(), Type::String);
    EXPECT_EQ(p.asString(), "some text");
    EXPECT_TRUE(s.isEmpty());
    IString t("other");
    p = std::move(t);
    EXPECT_EQ(p.asString(), "other");
    EXPECT_TRUE(t.isEmpty());
}

// A value replaced by a part of itself (an element of the only list it holds) must copy the
// part before it releases the list.
TEST(Parameter, AssignmentFromAPartOfItself)
{
    List inner(1);
    inner.getForSet(0) = Parameter("deep");
    List outer(1);
    outer.getForSet(0) = Parameter(inner);
    // Drops the local handle, so that the element in outer is the last holder of this list and the
    // whole chain hangs on p once outer is cleared too.
    inner = List();

    Parameter p(outer);
    outer = List();
    p = p.asList()[0]; // p held the only handle to outer
    ASSERT_EQ(p.type(), Type::List);
    // The same step one level down: p is now the sole holder of the inner list, and releasing that
    // before copying would destroy the text.
    p = p.asList()[0];
    EXPECT_EQ(p.asString(), "deep");

    Parameter q(List(1));
    q.asList().getForSet(0) = Parameter(5);
    Parameter r(q);
    // r shares the list, so getForSet first gives q a copy of its own and the move takes the 5 out
    // of that copy; the list in r keeps its element.
    q = std::move(q.asList().getForSet(0));
    EXPECT_EQ(q.asInt(), 5);
    EXPECT_EQ(r.asList().size(), 1u);
}

TEST(Parameter, CopiesShareHandlesAndKeepTheirType)
{
    const Parameter a(List(2));
    Parameter b(1.5);
    b = a;
    EXPECT_TRUE(b.asList().sharesData(a.asList()));
    b = Parameter("x");
    EXPECT_EQ(b.asString(), "x");
    b = Parameter(DVect3(1, 2, 3));
    EXPECT_EQ(b.asVect3(), DVect3(1, 2, 3));
    Parameter c(std::move(b));
    EXPECT_EQ(c.asVect3(), DVect3(1, 2, 3));
    const tavi::Matrix m(2, 2);
    const Parameter pm(m);
    EXPECT_EQ(pm.toMatrix().d_.data(), m.d_.data());
    EXPECT_EQ(pm.toMatrix().d_.id_, 0u);
    // Two holders, m and the value in pm: constructing the value added a count and did not copy
    // the numbers.
    EXPECT_EQ(m.d_->ref_.load(), 2);
}

// What a list's elements hold survives the list's growth (past the mapped block sizes) and
// is released when the list goes.
TEST(Parameter, ListElementsKeepAndReleaseWhatTheyHold)
{
    const List inner(2);
    const tavi::Matrix m(2, 2);
    const std::string text = "a text longer than any short-string buffer";
    {
        List outer;
        outer.append(Parameter(inner));
        outer.append(Parameter(m));
        outer.append(Parameter(text.c_str()));
        // The three held values sit in front while the list grows behind them. A count of 2 below,
        // one for the local and one for the element, shows that growth neither added nor dropped a
        // holder.
        for (int i = 0; i < 40000; ++i)
            outer.append(Parameter(i));
        EXPECT_EQ(inner.d_->ref_.load(), 2);
        EXPECT_EQ(m.d_->ref_.load(), 2);
        EXPECT_TRUE(outer[0].asList().sharesData(inner));
        EXPECT_EQ(outer[2].asString(), text);
        // Three held values come first, so the integer i is at index i + 3.
        EXPECT_EQ(outer[40002].asInt(), 39999);
    }
    EXPECT_EQ(inner.d_->ref_.load(), 1);
    EXPECT_EQ(m.d_->ref_.load(), 1);
}

TEST(Parameter, CleanupGivesAReadableTypeName)
{
    const Parameter p;
    EXPECT_EQ(p.cleanup("PN8kelvor3d5LabelE"), "Label");
    EXPECT_EQ(p.cleanup("PKN8kelvor3d5RangeE"), "Range");
    EXPECT_EQ(p.cleanup("N4tavi9ParameterE"), "Parameter");
}

TEST(Parameter, FromStringReadsTheSimpleForms)
{
    const struct {
        const char* text;
        const char* listed;
    } cases[] = {
        {"true", "true (boolean)"},   {" FALSE ", "false (boolean)"},
        {"42", "42 (integer)"},       {"-2.5", "-2.5 (float)"},
        {"(1,2)", "(1,2) (vector2)"}, {"(1,2,3)", "(1,2,3) (vector3)"},
        {"(1,a)", "(1,a) (string)"},  {"word", "word (string)"},
    };
    // Blanks around the word and its case do not matter for booleans. One part that is no number,
    // as in "(1,a)", makes the whole text a string instead of raising an error.
    for (const auto& c : cases) {
        Parameter p;
        p.fromString(c.text);
        EXPECT_EQ(p.list(), c.listed) << c.text;
    }
}

// A value that is not a Parameter is copied through the interface.
TEST(Parameter, CopyThroughTheInterface)
{
    class Forty : public Parameter {
    public:
        Forty() : Parameter(40) {}
    };
    Parameter p("old");
    p.copy(Forty());
    EXPECT_EQ(p.list(), "40 (integer)");

    List l(2);
    l.getForSet(1) = Parameter("b");
    Parameter q;
    q.copy(Parameter(l));
    EXPECT_TRUE(q.asList().sharesData(l));
    const QVariantList v = q.getList();
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[1].toString(), QString("b"));
}

TEST(Parameter, SafeConversionsNeverRaise)
{
    EXPECT_EQ(Parameter("x").safeToDouble(-1, 1), 0.0);
    EXPECT_EQ(Parameter(5).safeToDouble(-1, 1), 1.0);
    EXPECT_EQ(Parameter(-2.0).safeToVect2(), DVect2(-2, -2));
    EXPECT_EQ(Parameter(List(1)).safeToVect3(), DVect3(0, 0, 0));
}

TEST(Parameter, ReferencesConvertAsTheirTarget)
{
    Parameter target(12);
    // The reference holds the address of target, which therefore has to outlive it. Without a
    // target there is nothing to convert, and the error below says so instead of naming a type.
    const Parameter ref(tavi::Reference{&target});
    EXPECT_EQ(ref.toInt(0, 100), 12);
    EXPECT_EQ(ref.toString(), "12");
    const Parameter dangling(tavi::Reference{});
    EXPECT_EQ(errorOf([&] { dangling.toInt(0, 1); }), "Reference to no value.");
}
