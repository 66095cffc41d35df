// Test support for the tavi language: a runtime with test-only intrinsics, a host that
// records command sections and can raise an interrupt, and the runner of script files.
//
// Script files are read like data files:
//   define ... / def ... / operator ...   up to its "end" (lang::DefinitionGatherer): a
//                              definition (lang::define)
//   tavi structure NAME M ...  a structure type
//   tavi automatic-create on|off, tavi allow-single-split-assignment on|off   the options
//   @CODE                      inline code, its value dropped
//   [EXPR]                     inline code whose text is kept as the file's output
//   ;! error TEXT              the next item must fail with an error whose text holds TEXT
//   ;! interrupt               the next item must be stopped by an interrupt
//   ;! output TEXT             the last [EXPR] gave exactly TEXT
// Other lines starting with ';', and blank lines, are skipped.
//
// Test intrinsics: test.check(v) fails unless v is true; test.equal(a, b) fails unless a == b;
// test.error(code, text) runs inline code and fails unless it raises an error holding text;
// test.ops(name) the opcode names of a function, blank-separated; test.listing(name) its
// listing; test.commands() the command lines sent so far (a list, then forgotten);
// test.interrupt(n) makes the n-th poll from now raise an interrupt; test.cell(i) := v a
// settable store of 10 values; test.sink(x) := v one settable value whose assignment applies
// every level of its set arguments (test.sink(::l) = v meets the Split level); test.vec(<i>)
// := v a vector intrinsic with its components.
#pragma once

#include "tavi/lang/vm.h"

#include "tavi/src/main.h"
#include "tavi/src/functioninfo.h"

#include <QtCore/QString>

#include <functional>
#include <string>
#include <vector>

namespace tavi::test {

class TestHost : public vm::Host {
public:
    void poll() override;
    IString sendCommand(const std::vector<kelvor::InputLine>& lines) override;
    IString getInput(const IString& prompt) override;

    std::vector<std::string> commands_; // "text@line"
    std::vector<std::string> inputs_;   // answers for input(), in order
    std::int64_t interruptIn_ = -1;     // polls until an interrupt (-1: never)
    std::int64_t polls_ = 0;
    // What sendCommand runs for each line (the engine's part); by default a line "fail ..."
    // gives an error and any other line is recorded.
    std::function<IString(const kelvor::InputLine&)> engine_;
};

// The process's runtime for tests (made once, with the test intrinsics) and its host.
Main& runtime();
TestHost& host();
// Clears the symbols and the host's records, and resets options.
void reset();

// Runs a script file; returns the failures, one text each ("file:line: what").
std::vector<std::string> runScript(const QString& path, std::string* output = nullptr);

// A definition record from the lines of a define block (as the engine's command makes it).
FunctionInfo definition(const std::vector<std::string>& lines, const QString& source = "test",
                        int firstLine = 1);

} // namespace tavi::test
