// tavi::Main: the scripting runtime (one object, Main::global_, which the kernel creates). It
// keeps the bridges to the engine, the global runtime (symbols, structures and the registered
// intrinsics) and the runtime's options.
#pragma once

#include "shared/src/signalbase.h"

#include "tavi/interface/imain.h"

#include "base/src/istring.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace kelvor {
class Archive2;
}

namespace tavi {

class GlobalRuntime;
class IInput;
class IOutput;
class Library;

class Main : public IMain, public shared::ConnectorBase {
public:
    // The runtime of the process (null until the kernel makes one).
    static Main* global_;

    Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;
    virtual ~Main();

    // Keeps the bridges to the engine's input and output and the program's name.
    void initialize(IInput* input, IOutput* output, const IString& name);
    IInput* input() const noexcept { return input_; }
    IOutput* output() const noexcept { return output_; }
    const IString& name() const noexcept { return name_; }

    GlobalRuntime* globalRuntime() const noexcept { return globalRuntime_.get(); }

    // Takes lib over (it is deleted with the runtime, or at once when registration fails),
    // parses its signature and registers it under its name; plugin marks an intrinsic of a
    // plug-in. A malformed signature or a name already registered raises Exception. Returns
    // lib.
    Library* registerLibrary(Library* lib, bool plugin);

    // The model's reset: every global symbol goes (the intrinsics and structure types stay).
    // Refused with Exception while a script runs on this thread, since the running code and
    // its symbols would go with them.
    void reset();
    // The count by which unnamed functions are numbered; a model reset starts it again at 0.
    // (The language has no unnamed functions yet, so nothing counts up.)
    std::uint64_t lambdaCount() const noexcept { return lambdaCount_; }
    void modelResetLambdaCount() noexcept { lambdaCount_ = 0; }

    // IMain.
    bool isOperator(char c) const override;
    LibraryData getLibraryData(const IString& name, bool exact) const override;
    std::vector<GlobalSymbol> getPublicGlobals() const override;

    // Options, kept here for the language: autoCreate (an unknown name in a definition or an
    // inline line is a new global symbol; on from the start, "tavi automatic-create off" makes
    // it a compile error), allowSingleSplitAssignment (the language's rule for split
    // assignments), resultsActive (the runtime's state goes into results files).
    void autoCreate(bool on) noexcept { autoCreate_ = on; }
    bool autoCreate() const noexcept { return autoCreate_; }
    void allowSingleSplitAssignment(bool on) noexcept { allowSingleSplitAssignment_ = on; }
    bool allowSingleSplitAssignment() const noexcept { return allowSingleSplitAssignment_; }
    void resultsActive(bool on) noexcept { resultsActive_ = on; }
    bool resultsActive() const noexcept { return resultsActive_; }
    // Set for the time of a results import that leaves the runtime's state as it is: the
    // model reset keeps the symbols and the file's runtime block is skipped.
    void stayOnResultsImport(bool on) noexcept { stayOnResultsImport_ = on; }
    bool stayOnResultsImport() const noexcept { return stayOnResultsImport_; }

    // Receivers of the engine's signals.
    void engineCycling(bool cycling) noexcept { engineCycling_ = cycling; }
    void mpiConfigured(bool configured) noexcept { mpiConfigured_ = configured; }
    void setPrecision(unsigned precision) noexcept { precision_ = precision; }
    bool isEngineCycling() const noexcept { return engineCycling_; }
    bool isMpiConfigured() const noexcept { return mpiConfigured_; }
    unsigned precision() const noexcept { return precision_; }

    // The runtime's block of a model save (taviarchive.cpp; layout in docs/kernel-blocks.md):
    // the structure types, the arrays and memory blocks the symbols reach, and every symbol
    // with its value and, for a function, its source. restore takes the block's labels into an
    // emptied runtime (symbols are created; an existing name raises Exception); remap resolves
    // the pointers and compiles the functions again from their sources (one that no longer
    // compiles stays without code, with an archive warning). save raises Exception, before it
    // writes anything, when a value is of a kind that cannot be saved.
    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, std::uint64_t label);
    void remap(kelvor::Archive2& a);

    // Between restore and remap (public for the data classes' archive code).
    struct ArchiveState;

private:
    IInput* input_ = nullptr;
    IOutput* output_ = nullptr;
    IString name_;
    std::unique_ptr<GlobalRuntime> globalRuntime_;
    bool autoCreate_ = true;
    bool allowSingleSplitAssignment_ = false;
    bool resultsActive_ = false;
    bool stayOnResultsImport_ = false;
    std::atomic<bool> engineCycling_{false};
    bool mpiConfigured_ = false;
    unsigned precision_ = 6;
    std::uint64_t lambdaCount_ = 0;
    std::shared_ptr<ArchiveState> archive_;
};

// Whether booleans convert to numbers (true 1, false 0); off by default. Numbers always
// convert to booleans (non-zero is true).
void boolConvert(bool on) noexcept;
bool boolConvert() noexcept;

} // namespace tavi
