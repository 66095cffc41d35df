// Intrinsic libraries and the global runtime: the signature grammar (with the spellings the
// families use), registration and lookup, the vector, tensor and matrix registration
// templates, component results, deferred actions, symbols and structures.
#include "tavi/src/components.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/signature.h"
#include "tavi/src/library.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

using tavi::GetArgument;
using tavi::Library;
using tavi::LocalRuntime;
using tavi::Main;
using tavi::Parameter;
using tavi::Signature;

namespace {

using kelvor::test::errorOf;

// A family without a list: reads its code and sub-ID.
class Probe : public Library {
public:
    Probe(std::uint32_t code, const IString& signature) : Library(code, signature) {}
    void get(const GetArgument&, Parameter* result) override
    {
        // Code and sub-ID share one integer: code 4 with sub-ID 2 gives 42. They can be told apart
        // while the sub-ID is below 10, and the largest one here, that of a 3 by 3 matrix's last
        // component, is 9.
        result->setInt(std::int64_t(code()) * 10 + subID());
    }
};

// A family over a list (any class will do here).
struct Owner {
    int registered = 0;
};
class OwnedProbe : public Library {
public:
    // The count goes up once for each library constructed, so a test can tell how many a
    // registration template has made for its owner.
    OwnedProbe(Owner* owner, std::uint32_t code, const IString& signature)
        : Library(code, signature), owner_(owner)
    {
        ++owner->registered;
    }
    Owner* owner_;
};

class RuntimeTest : public ::testing::Test {
protected:
    // The static registration templates are given no Main, yet what they register is looked up
    // through rt(), so the global pointer has to be set before a test body runs.
    void SetUp() override { Main::global_ = main_.get(); }
    // This runs before the fixture's members are destroyed, so the global pointer never points to
    // a Main that is gone.
    void TearDown() override { Main::global_ = nullptr; }
    tavi::GlobalRuntime& rt() { return *main_->globalRuntime(); }

    // Googletest builds a new fixture for each test, so the counts and IDs in each test start from
    // an empty runtime.
    std::unique_ptr<Main> main_ = std::make_unique<Main>();
};

} // namespace

TEST(Signature, ParsesTheFamiliesSpellings)
{
    const struct {
        const char* text;
        const char* canonical;
        std::uint32_t min, max; // max in 3D
        bool settable;
    } cases[] = {
        {"{1}_list_pnt/list := {0}.list(<list>)", nullptr, 0, 0, false},
        {"label_list_pnt/list := data.label.list(<list>)",
         "label_list_pnt/list := data.label.list(<list>)", 0, 1, false},
        {"str := data.label.group(label_pnt,<str/index>) := str/index",
         "str := data.label.group(label_pnt,<str/index>) := str/index", 1, 2, true},
        {"vec2 := table.value(int/str/list/table_pnt,int) = vec2",
         "vec2 := table.value(int/str/list/table_pnt,int) := vec2", 2, 2, true},
        {"label_pnt := data.label.create(vec+,<str/int>) ",
         "label_pnt := data.label.create(vec+,<str/int>)", 1, 4, false},
        {"int := data.label.maxid()", "int := data.label.maxid()", 0, 0, false},
        {"data.label_pnt := data.label.find(int)", "data.label_pnt := data.label.find(int)", 1, 1,
         false},
        {"flt := table(int/str/list/table_pnt,num) := flt",
         "flt := table(int/str/list/table_pnt,num) := flt", 2, 2, true},
        {"  bool:=range.isin( range_pnt/str , pnt/vec )",
         "bool := range.isin(range_pnt/str,pnt/vec)", 2, 2, false},
    };
    for (const auto& c : cases) {
        // A null canonical text marks a signature that must be refused; only that an error is
        // raised is checked, not its wording.
        if (!c.canonical) {
            EXPECT_NE(errorOf([&] { Signature::parse(c.text); }), "") << c.text;
            continue;
        }
        const Signature s = Signature::parse(c.text);
        // The canonical text drops stray blanks and writes ":=" even where the family wrote "="
        // before the accepted type.
        EXPECT_EQ(s.text(), c.canonical);
        EXPECT_EQ(s.minArguments(), c.min) << c.text;
        EXPECT_EQ(s.maxArguments(3), c.max) << c.text;
        EXPECT_EQ(s.settable_, c.settable) << c.text;
    }
    const Signature s = Signature::parse("label_pnt := data.label.create(vec+,<str/int>)");
    // A vec+ may be spelled out as one number per dimension, so the upper limit depends on the
    // dimension: 2 + 1 optional argument gives 3 in 2D, and 3 + 1 gives 4 in 3D. The lower limit
    // stays 1, for a single vector.
    EXPECT_EQ(s.maxArguments(2), 3u);
    EXPECT_EQ(s.arguments_[0].types_.alternatives_[0].kind_, tavi::SignatureType::VectorPlus);
    EXPECT_EQ(s.result_.alternatives_[0].kind_, tavi::SignatureType::ObjectPointer);
    EXPECT_EQ(tavi::SignatureType::kindOf("data.label_pnt"), tavi::SignatureType::ObjectPointer);
    // A name ending in _list_pnt also ends in _pnt, so the longer ending has to win for it to
    // count as a list pointer.
    EXPECT_EQ(tavi::SignatureType::kindOf("data.label_list_pnt"), tavi::SignatureType::ListPointer);
    // An empty part between two dots, or nothing at all before the ending, gives Unknown instead
    // of an error.
    EXPECT_EQ(tavi::SignatureType::kindOf("data..label_pnt"), tavi::SignatureType::Unknown);
    EXPECT_EQ(tavi::SignatureType::kindOf("_pnt"), tavi::SignatureType::Unknown);
}

TEST(Signature, RejectsMalformedTexts)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"int := a.b(int", "\")\" expected after the arguments"},
        {"int := a..b()", "a name expected"},
        {"int := a.b(<int>,int)", "a required argument follows an optional one"},
        {"a.b(int)", "it neither gives a value nor accepts one"},
        {"int := a.b() := ", "a type word expected"},
        {"int : a.b()", "\":\" without \"=\""},
        {"int := a.b() x", "unexpected text after the signature"},
    };
    // The message quotes the signature exactly as it was passed in, not in its canonical spelling.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { Signature::parse(c.text); }),
                  std::string("Invalid intrinsic signature \"") + c.text + "\": " + c.reason + ".");
}

TEST(Signature, TypesAcceptTheirValues)
{
    const Signature s = Signature::parse("any := f(int,flt/str,vec,vec+,pnt)");
    const auto& a = s.arguments_;
    EXPECT_TRUE(a[0].types_.accepts(Parameter(3), 3));
    // A float is accepted for int only when it is whole: 3.0 passes and 3.5 does not.
    EXPECT_TRUE(a[0].types_.accepts(Parameter(3.0), 3));
    EXPECT_FALSE(a[0].types_.accepts(Parameter(3.5), 3));
    EXPECT_TRUE(a[1].types_.accepts(Parameter("x"), 3));
    // The second argument of accepts is the dimension: a two-component vector counts as vec in 2D
    // but not in 3D.
    EXPECT_TRUE(a[2].types_.accepts(Parameter(DVect2()), 2));
    EXPECT_FALSE(a[2].types_.accepts(Parameter(DVect2()), 3));
    // A lone number is accepted for vec+, since it may be the first of the components given one by
    // one.
    EXPECT_TRUE(a[3].types_.accepts(Parameter(1.0), 3));
    EXPECT_FALSE(a[4].types_.accepts(Parameter(1), 3));
}

TEST_F(RuntimeTest, RegistersParsesAndFindsIntrinsics)
{
    // Name, description and access flags are filled in from the signature; this one has no
    // accepted type after the call, so it can be read but not written.
    Library* lib = main_->registerLibrary(new Probe(4, "int := data.label.num()"), false);
    EXPECT_EQ(lib->name_, "data.label.num");
    EXPECT_EQ(lib->desc_, "int := data.label.num()");
    EXPECT_TRUE(lib->canRead_);
    EXPECT_FALSE(lib->canWrite_);
    EXPECT_EQ(rt().findLibrary("DATA.Label.num"), lib);

    main_->registerLibrary(new Probe(1, "str := data.label.group(label_pnt,<str>) := str"), true);
    const tavi::LibraryData d = main_->getLibraryData("data.label.group", false);
    EXPECT_EQ(d.name_, "data.label.group");
    // One argument is required and the one in angle brackets may be left out, hence 1 to 2.
    EXPECT_EQ(d.arguments_, UVect2(1, 2));
    EXPECT_TRUE(d.canWrite_);
    EXPECT_TRUE(d.plugin_);
    EXPECT_EQ(d.reference_, (std::vector<bool>{false, false}));
    // An unknown name gives data with an empty name, not an error. With true as the second
    // argument, a name spelled in other case than the registered one counts as unknown too.
    EXPECT_TRUE(main_->getLibraryData("nothing", false).name_.isEmpty());
    EXPECT_TRUE(main_->getLibraryData("Data.Label.Group", true).name_.isEmpty());

    // Names that differ only in case collide, and the message shows the spelling of the refused
    // one.
    EXPECT_EQ(
        errorOf([&] { main_->registerLibrary(new Probe(9, "int := Data.Label.Num()"), false); }),
        "Intrinsic Data.Label.Num is already registered.");
    EXPECT_EQ(errorOf([&] { main_->registerLibrary(new Probe(9, "foo := a.b()"), false); }),
              "Unknown type \"foo\" in intrinsic signature \"foo := a.b()\".");
    main_->registerLibrary(new Probe(2, "int := Alpha()"), false);
    // The names come sorted, not in order of registration: Alpha was registered last. The two
    // refused registrations have left nothing behind, so the count is 3.
    EXPECT_EQ(rt().allIntrinsicNames(),
              (IStringList{"Alpha", "data.label.group", "data.label.num"}));
    EXPECT_EQ(rt().numberOfLibraries(), 3u);

    LocalRuntime local;
    const GetArgument none(local, 0, 0);
    Library* readOnly = rt().findLibrary("data.label.num");
    EXPECT_EQ(errorOf([&] {
                  tavi::SetArgumentStore store;
                  // Probe overrides only get, so this call reaches Library's own set, which raises
                  // the error.
                  readOnly->set(tavi::SetArgumentList(store, local, 1));
              }),
              "Intrinsic data.label.num cannot be assigned.");
}

TEST_F(RuntimeTest, RegistrationTemplatesMakeOneIntrinsicPerComponent)
{
    // The whole-value intrinsic gets sub-ID 0 and each component its position from 1, all under
    // the same code. The whole one also gains an optional index and "flt" beside "vec", because
    // with an index it gives a single number.
    Library::createVector3Intrinsic<Probe, void>(nullptr, 101,
                                                 "vec := data.label.pos(label_pnt) := vec");
    const struct {
        const char* name;
        const char* desc;
        std::uint32_t subID;
    } vector[] = {
        {"data.label.pos", "vec/flt := data.label.pos(label_pnt,<int>) := vec/flt", 0},
        {"data.label.pos.x", "flt := data.label.pos.x(label_pnt) := flt", 1},
        {"data.label.pos.y", "flt := data.label.pos.y(label_pnt) := flt", 2},
        {"data.label.pos.z", "flt := data.label.pos.z(label_pnt) := flt", 3},
    };
    for (const auto& v : vector) {
        const Library* lib = rt().findLibrary(v.name);
        ASSERT_NE(lib, nullptr) << v.name;
        EXPECT_EQ(lib->desc_, v.desc);
        EXPECT_EQ(lib->code(), 101u);
        EXPECT_EQ(lib->subID(), v.subID);
    }
    EXPECT_EQ(rt().numberOfLibraries(), 4u);

    Library::createTensorIntrinsic<Probe, void>(nullptr, 200,
                                                "ten := data.tensor.value(data_tensor_pnt) := ten");
    // One whole tensor and six components add 7 to the 4 of the vector. A symmetric tensor has no
    // separate zy, so yz is the sixth and last.
    EXPECT_EQ(rt().numberOfLibraries(), 11u);
    EXPECT_EQ(rt().findLibrary("data.tensor.value.yz")->subID(), 6u);
    // Two optional integers are added, so that one index can pick a component by position and two
    // can pick it by row and column.
    EXPECT_EQ(rt().findLibrary("data.tensor.value")->desc_,
              "ten/flt := data.tensor.value(data_tensor_pnt,<int>,<int>) := ten/flt");

    Owner owner;
    Library::createDimMatrixIntrinsic<OwnedProbe, Owner>(
        3, &owner, 13, "flt/mat := domain.strain.rate() := flt/mat");
    // A 3 by 3 matrix makes ten libraries, the whole and nine components, and each was constructed
    // with the owner: 11 + 10 = 21.
    EXPECT_EQ(owner.registered, 10);
    EXPECT_EQ(rt().numberOfLibraries(), 21u);
    EXPECT_EQ(rt().findLibrary("domain.strain.rate.zy")->subID(), 9u);
    EXPECT_EQ(static_cast<OwnedProbe*>(rt().findLibrary("domain.strain.rate.xx"))->owner_, &owner);
    // The signature already names "flt" beside "mat", so it is not added a second time.
    EXPECT_EQ(rt().findLibrary("domain.strain.rate")->desc_,
              "flt/mat := domain.strain.rate(<int>,<int>) := flt/mat");

    Library::createDimMatrixIntrinsic<Probe, void>(2, nullptr, 14, "mat := two.by.two()");
    // In two dimensions there are four components and the whole, 21 + 5 = 26, and no name with a z
    // in it. The vector below adds the whole and two components, which makes 29.
    EXPECT_EQ(rt().numberOfLibraries(), 26u);
    EXPECT_EQ(rt().findLibrary("two.by.two.yx")->subID(), 4u);
    EXPECT_EQ(rt().findLibrary("two.by.two.zz"), nullptr);

    Library::createVector2Intrinsic<Probe, void>(nullptr, 0, "vec := domain.min() := vec");
    EXPECT_EQ(rt().numberOfLibraries(), 29u);
    EXPECT_EQ(rt().findLibrary("domain.min.z"), nullptr);
}

TEST_F(RuntimeTest, ComponentIndicesAndResults)
{
    Library* tensor = main_->registerLibrary(new Probe(1, "ten := t.v(int) := ten"), false);
    const SymTensor t(11, 22, 33, 12, 13, 23);
    LocalRuntime local;
    // The three calls below read different windows of this stack: the first number given to
    // GetArgument is how many arguments there are, the second is the stack index of the first of
    // them.
    local.stack_ = {Parameter(0), Parameter(5), Parameter(1), Parameter(3)};
    Parameter r;
    // The last argument, 1, says how many arguments belong to the intrinsic itself; what follows
    // them is taken as component indices. Only one argument is given here, so no index is left and
    // the result is the whole tensor.
    tensor->setTensorIntrinsic(&r, t, GetArgument(local, 1, 0), 1);
    EXPECT_EQ(r.asTensor()(1, 2), 23.0);
    tensor->setTensorIntrinsic(&r, t, GetArgument(local, 2, 0), 1);
    EXPECT_EQ(r.asDouble(), 13.0); // component 5 in the order 11, 22, 33, 12, 13, 23
    // The window starts at the 5, which now stands in the place of the intrinsic's own argument; 1
    // and 3 are left as row and column.
    tensor->setTensorIntrinsic(&r, t, GetArgument(local, 3, 1), 1);
    EXPECT_EQ(r.asDouble(), 13.0); // row 1, column 3
    // A sub-ID other than 0 fixes the component without an index: the second one is 22.
    tensor->subID(2);
    tensor->setTensorIntrinsic(&r, t, GetArgument(local, 1, 0), 1);
    EXPECT_EQ(r.asDouble(), 22.0);

    kelvor::Mat m(3, 3);
    // Each element spells its own row and column from 1, so a swapped index shows at once: row 3,
    // column 2 holds 32, not 23.
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            m(i, j) = 10 * (i + 1) + (j + 1);
    Library* matrix = main_->registerLibrary(new Probe(2, "mat := m()"), false);
    local.stack_ = {Parameter(7)};
    matrix->setDimMatrixIntrinsic(3, &r, m, GetArgument(local, 1, 0), 0);
    EXPECT_EQ(r.asDouble(), 31.0); // component 7 is zx
    // With no argument the result is the whole matrix, whose at() counts from 0: (2,1) is row 3,
    // column 2.
    matrix->setDimMatrixIntrinsic(3, &r, m, GetArgument(local, 0, 0), 0);
    EXPECT_EQ(r.asMatrix().at(2, 1), 32.0);
    local.stack_ = {Parameter(10)};
    EXPECT_EQ(
        errorOf([&] { matrix->setDimMatrixIntrinsic(3, &r, m, GetArgument(local, 1, 0), 0); }),
        "10 is out of range (1 to 9).");

    std::uint32_t index = 99;
    // The single argument is the intrinsic's own, so no index follows it: getDOF returns false and
    // leaves index alone. The 99 is a value no component has, which would show a write.
    EXPECT_FALSE(Library::getDOF(GetArgument(local, 1, 0), &index, 3, 1));
    EXPECT_EQ(index, 99u);
}

// Each component's name spells its row and column (x, y, z for the first, second, third), the
// tensor's six are in the order SymTensor takes them, and a 2 by 2 matrix's four stay in it.
TEST(Components, NamesMatchPositions)
{
    // Maps 'x', 'y', 'z' to 0, 1, 2. A letter before 'x' wraps to a huge unsigned number, so a
    // wrong name cannot match a position by chance.
    auto axis = [](char c) { return unsigned(c - 'x'); };
    for (unsigned k = 0; k < 3; ++k)
        EXPECT_EQ(axis(tavi::vectorComponents[k][0]), k);
    // Each value equals its position from 1, so reading k + 1 at the row and column of entry k
    // proves that the table follows the constructor's order.
    const SymTensor t(1, 2, 3, 4, 5, 6);
    for (unsigned k = 0; k < 6; ++k) {
        const tavi::Component& c = tavi::tensorComponents[k];
        EXPECT_EQ(axis(c.name_[0]), c.row_) << c.name_;
        EXPECT_EQ(axis(c.name_[1]), c.col_) << c.name_;
        EXPECT_EQ(t(c.row_, c.col_), k + 1.0) << c.name_;
    }
    for (unsigned k = 0; k < 9; ++k) {
        const tavi::Component& c = tavi::matrixComponents[k];
        EXPECT_EQ(axis(c.name_[0]), c.row_) << c.name_;
        EXPECT_EQ(axis(c.name_[1]), c.col_) << c.name_;
        // The first four entries keep to rows and columns 0 and 1, so a 2 by 2 matrix can use the
        // start of the 3 by 3 table.
        EXPECT_TRUE(k >= 4 || (c.row_ < 2 && c.col_ < 2)) << c.name_;
    }
}

TEST_F(RuntimeTest, DeferredActionsWaitForTheirBlock)
{
    int ran = 0;
    // Without a block the action runs inside the call, so ran is 1 straight away.
    Library::deferredAction(
        {Parameter(1)}, [&](std::vector<Parameter>& v) { ran += int(v[0].asInt()); }, nullptr);
    EXPECT_EQ(ran, 1);
    // The block is declared after ran, which its action captures by reference, so it is destroyed
    // before the variable.
    tavi::DeferredBlock block;
    Library::deferredAction(
        {Parameter(2)}, [&](std::vector<Parameter>& v) { ran += int(v[0].asInt()); }, &block);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(block.size(), 1u);
    // Running adds the stored 2 to make 3 and empties the block, so the same action is not kept
    // for another run.
    block.run();
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(block.size(), 0u);
}

TEST_F(RuntimeTest, SymbolsByNameIgnoringCase)
{
    tavi::Symbol* a = rt().createSymbol("Alpha", {});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getID(), 1u);
    EXPECT_EQ(a->value().list(), "0 (integer)");
    // A name already taken in another case gives null, whereas an empty name raises an error. The
    // refused call uses up no ID: the next symbol gets 2.
    EXPECT_EQ(rt().createSymbol("ALPHA", {}), nullptr);
    EXPECT_EQ(rt().findSymbol("alpha"), a);
    // Having arguments does not make a symbol a function; only setFunction does. The leading $
    // keeps it out of the public symbols.
    tavi::Symbol* f = rt().createSymbol("$hidden", {"x", "y"});
    EXPECT_EQ(f->getID(), 2u);
    EXPECT_EQ(f->getNumArguments(), 2u);
    EXPECT_FALSE(f->getIsFunction());
    rt().createSymbol("beta", {});
    EXPECT_EQ(errorOf([&] { rt().createSymbol("", {}); }), "A symbol needs a name.");

    const auto all = rt().allSymbols();
    ASSERT_EQ(all.size(), 3u);
    // The symbols come in order of creation; sorted by name, "$hidden" would be first.
    EXPECT_EQ(all[1].first, "$hidden");
    const auto pub = rt().allPublicSymbols();
    ASSERT_EQ(pub.size(), 2u);
    EXPECT_EQ(pub.begin()->first, "Alpha");

    EXPECT_EQ(errorOf([&] { a->execute({}, nullptr); }), "Symbol Alpha is not a function.");
    class Twice : public tavi::FunctionCode {
    public:
        void execute(tavi::Symbol&, const std::vector<Parameter>& args, Parameter* result) override
        {
            result->setInt(2 * args[0].asInt());
        }
    };
    // This gives code and an argument name to a symbol that was created without either, after
    // which the execute that failed above works: 2 * 21 = 42.
    a->setFunction(std::make_shared<Twice>(), {"n"}, false);
    Parameter r;
    a->execute({Parameter(21)}, &r);
    EXPECT_EQ(r.asInt(), 42);

    EXPECT_FALSE(main_->isOperator('~'));
    // The last argument, true, makes this function an operator, and its character is then
    // recognised. The code is never executed here, so it does not matter that Twice reads only its
    // first argument.
    rt().createSymbol("~", {"a", "b"})->setFunction(std::make_shared<Twice>(), {"a", "b"}, true);
    EXPECT_TRUE(main_->isOperator('~'));

    rt().clearSymbols();
    EXPECT_EQ(rt().findSymbol("alpha"), nullptr);
    EXPECT_EQ(rt().numberOfSymbols(), 0u);
}

// The characters the lexer reads as operators and punctuation are operators without any
// symbol; names, numbers, strings, blanks and comments are not.
TEST_F(RuntimeTest, LexerOperatorCharactersAreOperators)
{
    for (char c : std::string_view("+-*/%^=!<>()[]{},:"))
        EXPECT_TRUE(main_->isOperator(c)) << c;
    // Some of these, such as '~', can still become operators through a symbol. The one made in the
    // test before does not count here, since each test has its own runtime.
    for (char c : std::string_view("aZ_09.$\"' ;&~#|@\t"))
        EXPECT_FALSE(main_->isOperator(c)) << c;
    // The null character is checked by itself because a string_view made from a literal stops at
    // the first one.
    EXPECT_FALSE(main_->isOperator('\0'));
}

TEST_F(RuntimeTest, Structures)
{
    const tavi::StructureType* point = rt().defineStructure("point", {"x", "y"});
    EXPECT_EQ(rt().numberOfStructures(), 1u);
    EXPECT_EQ(rt().getStructureByIndex(0), point);
    EXPECT_EQ(rt().getStructureByIndex(1), nullptr);

    tavi::Struct value(rt().findStructure("POINT"));
    // Members count from 0, so 1 is y; find ignores case and gives the same index for "Y".
    value.memberForSet(1) = Parameter(2.5);
    EXPECT_EQ(value.find("Y"), 1);
    EXPECT_EQ(Parameter(value).list(), "point (struct)");

    // Defining a name again, even in other case, replaces the type at its index, so the count
    // stays 1. Values made earlier still rely on the old type, which therefore has to stay alive
    // as long as they do.
    const tavi::StructureType* again = rt().defineStructure("Point", {"x", "y", "z"});
    EXPECT_EQ(rt().numberOfStructures(), 1u);
    EXPECT_EQ(rt().getStructureByIndex(0), again);
    EXPECT_EQ(value.size(), 2u); // the value keeps its old type
    EXPECT_EQ(value.member(1).asDouble(), 2.5);

    // Member names are compared without case too, and the message shows the second spelling.
    EXPECT_EQ(errorOf([&] {
                  rt().defineStructure("bad", {"a", "A"});
              }),
              "Structure bad has the member A twice.");
    EXPECT_EQ(errorOf([&] { rt().defineStructure("", {}); }), "A structure needs a name.");
}
