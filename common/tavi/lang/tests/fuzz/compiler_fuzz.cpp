// Fuzz target over the tavi compiler and virtual machine: arbitrary text is compiled as the
// body of a definition (two arguments) and, line by line, as inline code, in a runtime that
// has a global symbol, a structure and intrinsics (a settable one and a vector with its
// components); whatever compiles then runs, for a bounded time. A compile or run-time error is
// an Exception and fine, and so is the interrupt that ends a run that takes too long; anything
// else (a crash, a sanitizer report, another exception type) is a finding.
//
// Bounds: the host's poll (called every vm::pollInterval backward jumps and calls) interrupts
// the run after pollBudget polls, and one allocation larger than 64 MB fails with
// std::bad_alloc (the language's "Out of memory." error), so that scripts that grow a value
// without end stop without exhausting the fuzzer's memory.
#include "tavi/lang/compiler.h"
#include "tavi/lang/language.h"
#include "tavi/lang/proto.h"
#include "tavi/lang/vm.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/library.h"
#include "tavi/src/symbol.h"

#include "utility/src/interruptexception.h"

#include "base/src/baseexception.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One allocation above 64 MB fails as std::bad_alloc instead of ending the run (the fuzz
// build runs under the address sanitizer, which reads these options).
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

namespace {

constexpr int pollBudget = 32;

class Cell : public tavi::Library {
public:
    Cell(std::uint32_t code, const IString& signature) : Library(code, signature) {}
    void get(const tavi::GetArgument&, tavi::Parameter* result) override { result->setInt(1); }
    void set(const tavi::SetArgumentList& args) override { (void)args.newValue(1.0); }
};

// Commands are taken and do nothing; input is an empty line; polls run out.
class Host : public tavi::vm::Host {
public:
    void poll() override
    {
        if (--left_ <= 0)
            throw kelvor::InterruptException();
    }
    IString sendCommand(const std::vector<kelvor::InputLine>&) override { return IString(); }
    IString getInput(const IString&) override { return IString(); }
    int left_ = pollBudget;
};

Host host;

tavi::GlobalRuntime& runtime()
{
    static tavi::GlobalRuntime* g = [] {
        auto* m = new tavi::Main();
        tavi::Main::global_ = m;
        m->registerLibrary(new Cell(1, "any := fz.cell(int,<int>) := any"), false);
        m->registerLibrary(new Cell(2, "int := count"), false);
        tavi::Library::createVector3Intrinsic<Cell, void>(nullptr, 3, "vec := fz.vec() := vec");
        tavi::vm::setHost(&host);
        return m->globalRuntime();
    }();
    return *g;
}

// Runs f, taking the errors and interrupts that scripts may end with.
template <typename F> void guarded(F f)
{
    host.left_ = pollBudget;
    try {
        f();
    } catch (const kelvor::InterruptException&) {
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tavi::GlobalRuntime& g = runtime();
    g.clearSymbols();
    g.createSymbol("g", IStringList());
    g.defineStructure("point", IStringList{"x", "y"});
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QStringList lines = text.split('\n');

    tavi::FunctionInfo info;
    info.name_ = "fuzzed";
    info.arguments_ = {"a", "b"};
    info.source_.emplace_back("define fuzzed a b", "fuzz", 1, false, false);
    std::uint32_t n = 2;
    for (const QString& l : lines)
        info.source_.emplace_back(l, "fuzz", n++, false, false);
    for (bool autoCreate : {false, true}) {
        tavi::Main::global_->autoCreate(autoCreate);
        guarded([&] {
            tavi::Symbol* s = tavi::lang::define(info);
            (void)tavi::code::listing(*tavi::vm::protoOf(*s));
            tavi::Parameter r;
            s->execute({tavi::Parameter(std::int64_t(3)), tavi::Parameter(IString("x"))}, &r);
            (void)r.toString();
        });
    }
    tavi::Main::global_->autoCreate(false);
    for (const QString& l : lines.mid(0, 8))
        guarded([&] { (void)tavi::lang::inlineCommand(IString(l), {info.source_.front()}, 1); });
    return 0;
}
