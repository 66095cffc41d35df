// tavi::Library: one intrinsic (a built-in function of scripts), registered with the runtime
// (Main::registerLibrary), which then owns it. It carries its signature text and an integer
// code; the intrinsics of one family share a class whose get (the intrinsic is read) and set
// (it is assigned) switch on the code. The registration templates register a vector, tensor
// or matrix intrinsic together with one component intrinsic per component, all with the same
// code and told apart by their sub-ID (0: the whole value; c + 1: component c).
#pragma once

#include "shared/src/signal.h"

#include "tavi/src/deferred.h"
#include "tavi/src/main.h"
#include "tavi/src/signature.h"
#include "tavi/interface/librarydata.h"
#include "tavi/src/arguments.h"
#include "tavi/src/parameter.h"

#include "base/src/matrix.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace tavi {

class Library : public LibraryData {
public:
    using GetSignal = shared::Signal<Library*, const GetArgument&, Parameter*, bool*>;
    using SetSignal = shared::Signal<Library*, const SetArgumentList&, bool*>;

    // The signature is parsed when the library is registered.
    Library(std::uint32_t code, const IString& signature) : code_(code) { desc_ = signature; }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    virtual ~Library() = default;

    // Saving, restoring and resetting do nothing unless a family says otherwise.
    virtual bool willSave() const { return false; }
    virtual void save(Archive2&) const {}
    virtual bool restore(Archive2&, std::uint64_t) { return false; }
    virtual void remap(Archive2&) {}
    virtual void reset() {}
    // The vector dimension of the intrinsic's build (vec, vec+).
    virtual std::uint32_t getCodeDim() const { return 3; }
    // Parses desc_ into the signature, the name, the argument counts and the read and write
    // flags. A malformed signature, or one with a type word checkType refuses, raises
    // Exception.
    virtual void parseDescription();
    // True when word is a type word of signatures.
    virtual bool checkType(const IString& word) const;
    // Reads the intrinsic into result. The default raises "Intrinsic <name> cannot be read.".
    virtual void get(const GetArgument& arg, Parameter* result);
    // Assigns the intrinsic. The default raises "Intrinsic <name> cannot be assigned.".
    virtual void set(const SetArgumentList& arg);

    std::uint32_t code() const noexcept { return code_; }
    std::uint32_t subID() const noexcept { return subID_; }
    void subID(std::uint32_t id) noexcept { subID_ = id; }
    // The parsed signature (valid once registered).
    const Signature& signature() const noexcept { return signature_; }

    // Signatures of a whole vector (tensor, matrix) intrinsic and of its component c (from 0).
    // The whole one also gives and accepts a number and takes one (two) optional component
    // indices at the end; component c is the name followed by "." and the name of component c
    // in components.h (".x", ".xx", ...) and gives and accepts a number. A malformed signature
    // or a component out of range raises Exception.
    static IString modMainVecDesc(const IString& signature, std::uint32_t count);
    static IString modSubVecDesc(const IString& signature, std::uint32_t c);
    static IString modMainTenDesc(const IString& signature);
    static IString modSubTenDesc(const IString& signature, std::uint32_t c);
    static IString modMainDimMatrixDesc(const IString& signature);
    static IString modSubDimMatrixDesc(const IString& signature, std::uint32_t c);

    // Registers family F (constructed from the list, the code and the signature; from the code
    // and the signature alone when L is void) as a whole intrinsic and its components.
    template <typename F, typename L>
    static void createVector3Intrinsic(L* list, std::uint32_t code, const IString& signature)
    {
        registerFamily<F, L>(list, code, modMainVecDesc(signature, 3));
        for (std::uint32_t c = 0; c < 3; ++c)
            registerFamily<F, L>(list, code, modSubVecDesc(signature, c))->subID(c + 1);
    }
    template <typename F, typename L>
    static void createVector2Intrinsic(L* list, std::uint32_t code, const IString& signature)
    {
        registerFamily<F, L>(list, code, modMainVecDesc(signature, 2));
        for (std::uint32_t c = 0; c < 2; ++c)
            registerFamily<F, L>(list, code, modSubVecDesc(signature, c))->subID(c + 1);
    }
    template <typename F, typename L>
    static void createTensorIntrinsic(L* list, std::uint32_t code, const IString& signature)
    {
        registerFamily<F, L>(list, code, modMainTenDesc(signature));
        for (std::uint32_t c = 0; c < 6; ++c)
            registerFamily<F, L>(list, code, modSubTenDesc(signature, c))->subID(c + 1);
    }
    // Components 0 to 3 (2 by 2), or 0 to 8 for any other dimension.
    template <typename F, typename L>
    static void createDimMatrixIntrinsic(std::uint32_t dim, L* list, std::uint32_t code,
                                         const IString& signature)
    {
        registerFamily<F, L>(list, code, modMainDimMatrixDesc(signature));
        const std::uint32_t n = dim == 2 ? 4 : 9;
        for (std::uint32_t c = 0; c < n; ++c)
            registerFamily<F, L>(list, code, modSubDimMatrixDesc(signature, c))->subID(c + 1);
    }

    // The component index that an optional argument at position pos gives (1 to count in the
    // script, 0 to count - 1 in *index): false when no such argument is given; an index out of
    // range raises the runtime's range error.
    static bool getDOF(const SetArgumentList& args, std::uint32_t* index, std::uint32_t count,
                       std::uint32_t pos);
    static bool getDOF(const GetArgument& args, std::uint32_t* index, std::uint32_t count,
                       std::uint32_t pos);
    // The result of a tensor intrinsic: component subID() - 1 of a component intrinsic; else
    // component i (d11, d22, d33, d12, d13, d23) or (i, j) when the call gives indices at pos
    // (and pos + 1); else the whole tensor.
    void setTensorIntrinsic(Parameter* result, const SymTensor& value, const GetArgument& args,
                            std::uint32_t pos) const;
    // The result of a matrix intrinsic of a dim-by-dim matrix: component subID() - 1 (in the
    // order of modSubDimMatrixDesc) of a component intrinsic; else element i in that order or
    // (i, j) when the call gives indices at pos (and pos + 1); else the whole matrix.
    void setDimMatrixIntrinsic(std::uint32_t dim, Parameter* result, const kelvor::Mat& value,
                               const GetArgument& args, std::uint32_t pos) const;
    // Row and column of component c (from 0) of a dim-by-dim matrix, in the order of
    // modSubDimMatrixDesc.
    static std::pair<std::uint32_t, std::uint32_t> matrixComponent(std::uint32_t dim,
                                                                   std::uint32_t c);

    // Runs action with values at once when block is null; otherwise queues it in block, to run
    // when the script threads have joined.
    static void deferredAction(std::vector<Parameter> values, DeferredBlock::Action action,
                               DeferredBlock* block);

    GetSignal getSignal_;
    SetSignal setSignal_;

private:
    template <typename F, typename L>
    static Library* registerFamily(L* list, std::uint32_t code, const IString& signature)
    {
        if (!Main::global_)
            throw Exception("The scripting runtime does not exist.");
        std::unique_ptr<F> f;
        if constexpr (std::is_void_v<L>) {
            (void)list;
            f.reset(new F(code, signature));
        } else {
            f.reset(new F(list, code, signature));
        }
        return Main::global_->registerLibrary(f.release(), false);
    }

    std::uint32_t code_;
    std::uint32_t subID_ = 0;
    Signature signature_;
};

} // namespace tavi
