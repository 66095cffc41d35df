// The runtime half of intrinsics: parsing their signatures, the signatures of vector, tensor
// and matrix components, the component index readers and results, and deferred actions.
#include "tavi/src/library.h"

#include "tavi/src/components.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

namespace tavi {

// Derives the name, argument counts and read and write flags from desc_. The signature is parsed
// and checked in a local first, so an unknown type raises Exception with the members still
// unchanged.
void Library::parseDescription()
{
    Signature sig = Signature::parse(desc_);
    auto check = [this](const SignatureTypes& types) {
        for (const SignatureType& t : types.alternatives_)
            if (!checkType(t.word_))
                throw Exception("Unknown type \"{}\" in intrinsic signature \"{}\".", t.word_,
                                desc_);
    };
    check(sig.result_);
    for (const SignatureArgument& a : sig.arguments_)
        check(a.types_);
    check(sig.set_);
    signature_ = std::move(sig);
    name_ = signature_.name_;
    // The smallest and largest number of arguments; the largest may depend on the dimension the
    // code is built for.
    arguments_ = UVect2(signature_.minArguments(), signature_.maxArguments(getCodeDim()));
    // A signature without a result type makes an intrinsic that cannot be read.
    canRead_ = !signature_.result_.empty();
    canWrite_ = signature_.settable_;
    reference_.assign(signature_.arguments_.size(), false);
}

bool Library::checkType(const IString& word) const
{
    return SignatureType::kindOf(word) != SignatureType::Unknown;
}

void Library::get(const GetArgument&, Parameter*)
{
    throw Exception("Intrinsic {} cannot be read.", name_);
}

void Library::set(const SetArgumentList&)
{
    throw Exception("Intrinsic {} cannot be assigned.", name_);
}

namespace {

// The whole-value form: also gives and accepts a number, and takes `indices` optional
// component indices at the end.
IString mainDesc(const IString& signature, int indices)
{
    // With two indices, a signature giving a tensor comes out giving that type or "flt" and taking
    // two more optional "int" arguments. The number type is added only where it is missing, and a
    // signature without a result or without assignment stays that way.
    Signature sig = Signature::parse(signature);
    if (!sig.result_.empty() && !sig.result_.has(SignatureType::Float))
        sig.result_.add("flt");
    if (sig.settable_ && !sig.set_.has(SignatureType::Float))
        sig.set_.add("flt");
    for (int i = 0; i < indices; ++i) {
        SignatureArgument a;
        a.types_.add("int");
        a.optional_ = true;
        sig.arguments_.push_back(std::move(a));
    }
    return sig.text();
}

// The component form: the name followed by "." and the component's name, giving and
// accepting a number.
IString subDesc(const IString& signature, const char* component)
{
    // Unlike the whole-value form, this replaces the result and assigned types instead of adding
    // to them. The arguments are kept as they are.
    Signature sig = Signature::parse(signature);
    sig.name_ += IString(".") + component;
    if (!sig.result_.empty()) {
        sig.result_ = SignatureTypes();
        sig.result_.add("flt");
    }
    if (sig.settable_) {
        sig.set_ = SignatureTypes();
        sig.set_.add("flt");
    }
    return sig.text();
}

// Takes an index counted from 0 and reports it counted from 1: index 6 gives "There is no
// component 7."
[[noreturn]] void noComponent(std::uint32_t c)
{
    throw Exception("There is no component {}.", c + 1);
}

} // namespace

IString Library::modMainVecDesc(const IString& signature, std::uint32_t count)
{
    // The count is only checked; the description is the same for 2 and 3 components.
    if (count < 2 || count > 3)
        throw Exception("A vector has 2 or 3 components, not {}.", count);
    return mainDesc(signature, 1);
}

IString Library::modSubVecDesc(const IString& signature, std::uint32_t c)
{
    if (c >= 3)
        noComponent(c);
    return subDesc(signature, vectorComponents[c]);
}

IString Library::modMainTenDesc(const IString& signature)
{
    return mainDesc(signature, 2);
}

IString Library::modSubTenDesc(const IString& signature, std::uint32_t c)
{
    if (c >= 6)
        noComponent(c);
    return subDesc(signature, tensorComponents[c].name_);
}

IString Library::modMainDimMatrixDesc(const IString& signature)
{
    return mainDesc(signature, 2);
}

IString Library::modSubDimMatrixDesc(const IString& signature, std::uint32_t c)
{
    if (c >= 9)
        noComponent(c);
    return subDesc(signature, matrixComponents[c].name_);
}

namespace {

// Reads the optional index at position pos. Scripts count from 1 and the result from 0, so an
// argument of 3 stores 2. Without an argument there it returns false and leaves *index as it was,
// which lets callers tell the forms of a call apart.
template <typename Args>
bool readDOF(const Args& args, std::uint32_t* index, std::uint32_t count, std::uint32_t pos)
{
    if (static_cast<std::int64_t>(pos) >= args.size())
        return false;
    const std::int64_t i = args[static_cast<int>(pos)].toInt(1, count);
    // index may be null; the argument is then still converted with the range 1 to count.
    if (index)
        *index = static_cast<std::uint32_t>(i - 1);
    return true;
}

} // namespace

bool Library::getDOF(const SetArgumentList& args, std::uint32_t* index, std::uint32_t count,
                     std::uint32_t pos)
{
    return readDOF(args, index, count, pos);
}

bool Library::getDOF(const GetArgument& args, std::uint32_t* index, std::uint32_t count,
                     std::uint32_t pos)
{
    return readDOF(args, index, count, pos);
}

// Gives one number or the whole tensor. A component intrinsic (subID_ above 0) ignores the
// arguments; otherwise one index picks one of the 6 components, two pick row and column, and none
// gives the tensor.
void Library::setTensorIntrinsic(Parameter* result, const SymTensor& value, const GetArgument& args,
                                 std::uint32_t pos) const
{
    if (!result)
        return;
    if (subID_ > 0) {
        // subID_ counts components from 1, as 0 stands for the whole value: subID_ 4 reads entry 3
        // of the table.
        const std::uint32_t c = subID_ - 1;
        if (c >= 6)
            noComponent(c);
        result->setDouble(value(tensorComponents[c].row_, tensorComponents[c].col_));
        return;
    }
    std::uint32_t i = 0;
    // Read with the limit 6, because only the next argument tells whether this is a component or a
    // row.
    if (getDOF(args, &i, 6, pos)) {
        std::uint32_t j = 0;
        if (getDOF(args, &j, 3, pos + 1)) {
            // As a row the first index may only go to 3: the arguments (5,1) give i = 4 and are
            // refused here, while 5 alone is a valid component.
            if (i >= 3)
                throw Exception("{} is out of range (1 to 3).", i + 1);
            result->setDouble(value(i, j));
        } else {
            result->setDouble(value(tensorComponents[i].row_, tensorComponents[i].col_));
        }
        return;
    }
    result->setTensor(value);
}

// With dim 2 only the first four entries of the table can be reached, with any other dim all nine.
std::pair<std::uint32_t, std::uint32_t> Library::matrixComponent(std::uint32_t dim, std::uint32_t c)
{
    if (c >= (dim == 2 ? 4u : 9u))
        noComponent(c);
    return {matrixComponents[c].row_, matrixComponents[c].col_};
}

void Library::setDimMatrixIntrinsic(std::uint32_t dim, Parameter* result, const kelvor::Mat& value,
                                    const GetArgument& args, std::uint32_t pos) const
{
    if (!result)
        return;
    // Checks against the actual size of value, which can be smaller than dim: with dim 3 and a 2
    // by 2 matrix, the indices (3,1) end in this exception instead of a read outside the matrix.
    auto element = [&value](std::uint32_t r, std::uint32_t c) {
        if (r >= value.rows() || c >= value.cols())
            throw Exception("Element ({},{}) is outside the {} by {} matrix.", r + 1, c + 1,
                            value.rows(), value.cols());
        return value(r, c);
    };
    if (subID_ > 0) {
        const auto [r, c] = matrixComponent(dim, subID_ - 1);
        result->setDouble(element(r, c));
        return;
    }
    std::uint32_t i = 0;
    if (getDOF(args, &i, dim == 2 ? 4 : 9, pos)) {
        std::uint32_t j = 0;
        if (getDOF(args, &j, dim, pos + 1)) {
            // The first index was accepted up to 4 or 9 as a component. With dim 2, the arguments
            // (3,1) give i = 2 and are refused here, while 3 alone picks the third component.
            if (i >= dim)
                throw Exception("{} is out of range (1 to {}).", i + 1, dim);
            result->setDouble(element(i, j));
        } else {
            const auto [r, c] = matrixComponent(dim, i);
            result->setDouble(element(r, c));
        }
        return;
    }
    *result = Parameter(Matrix(value));
}

// Without a block the action runs at once, on this call's own copy of the values, and its
// exceptions reach the caller. With one it is only queued, so its effects must not be relied on
// until the block has run.
void Library::deferredAction(std::vector<Parameter> values, DeferredBlock::Action action,
                             DeferredBlock* block)
{
    if (!block) {
        if (action)
            action(values);
        return;
    }
    block->add(std::move(values), std::move(action));
}

} // namespace tavi
