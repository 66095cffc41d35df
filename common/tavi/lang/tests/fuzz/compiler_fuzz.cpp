// Fuzz target over the tavi compiler: arbitrary text is compiled as the body of a definition
// (two arguments) and, line by line, as inline code, in a runtime that has a global symbol, a
// structure and intrinsics (a settable one and a vector with its components). A compile error
// is an Exception and fine; anything else (a crash, a sanitizer report, another exception
// type) is a finding. Compiled code is listed, not run.
#include "tavi/lang/compiler.h"
#include "tavi/lang/proto.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/library.h"

#include "base/src/baseexception.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class Cell : public tavi::Library {
public:
    Cell(std::uint32_t code, const IString& signature) : Library(code, signature) {}
    void get(const tavi::GetArgument&, tavi::Parameter* result) override { result->setInt(1); }
    void set(const tavi::SetArgumentList&) override {}
};

tavi::GlobalRuntime& runtime()
{
    static tavi::GlobalRuntime* g = [] {
        auto* m = new tavi::Main();
        tavi::Main::global_ = m;
        m->registerLibrary(new Cell(1, "any := fz.cell(int,<int>) := any"), false);
        m->registerLibrary(new Cell(2, "int := count"), false);
        tavi::Library::createVector3Intrinsic<Cell, void>(nullptr, 3, "vec := fz.vec() := vec");
        tavi::GlobalRuntime* r = m->globalRuntime();
        r->createSymbol("g", IStringList());
        r->defineStructure("point", IStringList{"x", "y"});
        return r;
    }();
    return *g;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tavi::GlobalRuntime& g = runtime();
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
        try {
            const auto p = tavi::compiler::compileFunction(info, g, autoCreate);
            (void)tavi::code::listing(*p);
        } catch (const Exception&) {
        }
    }
    for (const QString& l : lines.mid(0, 8)) {
        try {
            const auto p =
                tavi::compiler::compileInline(IString(l), {info.source_.front()}, 1, g, false);
            (void)tavi::code::listing(*p);
        } catch (const Exception&) {
        }
    }
    return 0;
}
