// Test support for the tavi language (see testsupport.h).
#include "tavi/lang/tests/testsupport.h"

#include "tavi/lang/compiler.h"
#include "tavi/lang/language.h"
#include "tavi/lang/proto.h"
#include "tavi/lang/value.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/library.h"

#include "utility/src/interruptexception.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

namespace tavi::test {

namespace {

// Runs script files line by line against one runtime that the whole process shares. runScript
// sorts each line into a directive, a definition, an option, a structure or inline code; a
// directive about an error or interrupt only records what the next item must do, and the run
// lambda judges that item and clears the record. Scripts see their effects through the TestLibrary
// intrinsics, which share the TestHost with the virtual machine: test.interrupt arms the countdown
// that poll() works off, and test.commands empties what sendCommand has recorded. Call reset()
// before each script.
enum Code : std::uint32_t {
    Check = 1,
    Equal,
    Error,
    Ops,
    Listing,
    Commands,
    Interrupt,
    Cell,
    Vec,
    Sink
};

// These back test.cell, test.sink and test.vec. reset() assigns none of them, so a value left by
// one script is still there for the next, and a script should set them before it reads them.
Parameter cells[10];
Parameter sink;
DVect3 vector3(1.0, 2.0, 3.0);

// The text of a value with the elements of its lists and maps.
std::string show(const Parameter& v)
{
    // Goes down through nested lists and maps. Strings are quoted so that a failed test.equal
    // tells 1 from "1"; a list of 1 and "a" shows as [1, "a"].
    if (v.is(ParameterType::List)) {
        std::string t = "[";
        for (const Parameter& e : v.asList())
            t += (t.size() > 1 ? ", " : "") + show(e);
        return t + "]";
    }
    if (v.is(ParameterType::Map)) {
        std::string t = "{";
        const Map& m = v.asMap();
        for (std::uint64_t i = 0; i < m.size(); ++i)
            t += (i ? ", " : "") + show(m.keyAt(i)) + ": " + show(m.valueAt(i));
        return t + "}";
    }
    if (v.is(ParameterType::String))
        return "\"" + v.asString() + "\"";
    return v.list();
}

const Symbol& functionNamed(const Parameter& name)
{
    const Symbol* s = runtime().globalRuntime()->findSymbol(name.toString());
    if (!s)
        throw Exception("There is no symbol {}.", name.toString());
    return *s;
}

// One class serves all the test intrinsics: each registered object carries its own code, and get()
// and set() branch on it. Only Cell, Sink and Vec handle assignment here; the others fall through
// to Library::set.
class TestLibrary : public Library {
public:
    TestLibrary(std::uint32_t code, const IString& signature) : Library(code, signature) {}

    void get(const GetArgument& args, Parameter* result) override
    {
        switch (code()) {
        case Check:
            if (!value::truth(args[0]))
                throw Exception("test.check failed.");
            result->setBool(true);
            return;
        case Equal:
            if (!value::equal(args[0], args[1]))
                throw Exception("test.equal failed: {} is not {}.", show(args[0]), show(args[1]));
            result->setBool(true);
            return;
        case Error: {
            const IString code = args[0].toString();
            const IString text = args[1].toString();
            try {
                lang::inlineCommand(code, {kelvor::InputLine("", "test.error", 1, false, false)},
                                    1);
            } catch (const Exception& e) {
                const std::string what = e.what();
                if (what.find(text) == std::string::npos)
                    throw Exception("test.error: \"{}\" gave \"{}\", which does not hold \"{}\".",
                                    code, what, text);
                result->setBool(true);
                return;
            }
            // Reached only when the code ran without an error. Inside the try block this exception
            // would itself be caught and searched for the expected text.
            throw Exception("test.error: \"{}\" gave no error.", code);
        }
        case Ops: {
            const code::Proto* p = vm::protoOf(functionNamed(args[0]));
            if (!p)
                throw Exception("{} has no compiled code.", args[0].toString());
            std::string ops;
            for (const code::Instr& i : p->code_) {
                if (!ops.empty())
                    ops += ' ';
                ops += code::opName(i.op());
            }
            *result = Parameter(IString(ops));
            return;
        }
        case Listing: {
            const code::Proto* p = vm::protoOf(functionNamed(args[0]));
            if (!p)
                throw Exception("{} has no compiled code.", args[0].toString());
            *result = Parameter(IString(code::listing(*p)));
            return;
        }
        case Commands: {
            List l;
            for (const std::string& c : host().commands_)
                l.append(Parameter(IString(c)));
            host().commands_.clear();
            *result = Parameter(l);
            return;
        }
        case Interrupt:
            host().interruptIn_ = args[0].toInt(1, 1 << 30);
            result->setBool(true);
            return;
        case Cell:
            *result = cells[index(args[0])];
            return;
        case Sink:
            *result = sink;
            return;
        case Vec: {
            std::uint32_t c = 0;
            // A positive subID selects a component counted from 1, so 2 reads vector3[1].
            // Otherwise getDOF looks for a component among the arguments and leaves its zero-based
            // number in c; if there is none, the whole vector is the result.
            if (subID() > 0)
                result->setDouble(vector3[subID() - 1]);
            else if (getDOF(args, &c, 3, 0))
                result->setDouble(vector3[c]);
            else
                result->setVect3(vector3);
            return;
        }
        default:
            Library::get(args, result);
        }
    }

    void set(const SetArgumentList& args) override
    {
        switch (code()) {
        case Cell: {
            Parameter& c = cells[index(args[0])];
            const Parameter v = args.newValue(c);
            c = v;
            return;
        }
        case Sink: {
            const Parameter v = args.newValue(sink);
            sink = v;
            return;
        }
        case Vec: {
            std::uint32_t c = 0;
            if (subID() > 0)
                vector3[subID() - 1] = args.newValue(vector3[subID() - 1]).toDouble();
            else if (getDOF(args, &c, 3, 0))
                vector3[c] = args.newValue(vector3[c]).toDouble();
            else
                vector3 = args.newValue(vector3).toVect3();
            return;
        }
        default:
            Library::set(args);
        }
    }

private:
    static std::size_t index(const Parameter& i) { return std::size_t(i.toInt(1, 10) - 1); }
};

void registerTestLibraries(Main& m)
{
    const std::pair<Code, const char*> table[] = {
        {Check, "bool := test.check(any)"},         {Equal, "bool := test.equal(any,any)"},
        {Error, "bool := test.error(str,str)"},     {Ops, "str := test.ops(str)"},
        {Listing, "str := test.listing(str)"},      {Commands, "list := test.commands()"},
        {Interrupt, "bool := test.interrupt(int)"}, {Cell, "any := test.cell(int) := any"},
        {Sink, "any := test.sink(any) := any"},
    };
    for (const auto& [code, signature] : table)
        m.registerLibrary(new TestLibrary(code, signature), false);
    Library::createVector3Intrinsic<TestLibrary, void>(nullptr, Vec, "vec := test.vec() := vec");
}

std::string trimmed(const std::string& s)
{
    return QString::fromStdString(s).trimmed().toStdString();
}

std::string firstWord(const std::string& line)
{
    // A word ends at a blank, an opening parenthesis or a semicolon, so "Define(x)" gives
    // "define". The lower case makes the line keywords case-insensitive.
    const QString t = QString::fromStdString(line).trimmed();
    return t.section(QRegularExpression("[\\s(;]"), 0, 0).toLower().toStdString();
}

} // namespace

void TestHost::poll()
{
    ++polls_;
    // With interruptIn_ at 3, two polls leave 2 and 1, and the third reaches 0 and throws. Zero
    // and negative values never fire.
    if (interruptIn_ > 0 && --interruptIn_ == 0) {
        interruptIn_ = -1;
        throw kelvor::InterruptException();
    }
}

IString TestHost::sendCommand(const std::vector<kelvor::InputLine>& lines)
{
    for (const kelvor::InputLine& l : lines) {
        if (engine_) {
            const IString error = engine_(l);
            if (!error.empty())
                return error;
            continue;
        }
        const std::string text = trimmed(l.text_.toStdString());
        if (text.rfind("fail", 0) == 0)
            return IString("Command failed: " + text);
        commands_.push_back(build("{}@{}", text, l.line_));
    }
    return IString();
}

IString TestHost::getInput(const IString& prompt)
{
    if (inputs_.empty())
        throw Exception("No input for \"{}\".", prompt);
    const std::string s = inputs_.front();
    inputs_.erase(inputs_.begin());
    return IString(s);
}

Main& runtime()
{
    // Built on the first call and held by a plain pointer, so static destruction does not take it
    // down. Nothing reached from this initialiser may call runtime(), since entering a static's
    // initialisation again from within it is undefined; registerTestLibraries is handed m instead.
    static Main* main = [] {
        Main* m = new Main();
        Main::global_ = m;
        registerTestLibraries(*m);
        vm::setHost(&host());
        return m;
    }();
    return *main;
}

TestHost& host()
{
    static TestHost h;
    return h;
}

// Symbols go, the options that script lines can switch return to off, and a pending interrupt is
// cancelled. polls_ keeps counting, so a test that measures polls must take the difference of two
// readings.
void reset()
{
    Main& m = runtime();
    m.globalRuntime()->clearSymbols();
    m.autoCreate(false);
    m.allowSingleSplitAssignment(false);
    m.globalRuntime()->polling(true);
    TestHost& h = host();
    h.commands_.clear();
    h.inputs_.clear();
    h.interruptIn_ = -1;
    h.engine_ = nullptr;
    vm::setHost(&h);
}

FunctionInfo definition(const std::vector<std::string>& lines, const QString& source, int firstLine)
{
    FunctionInfo info;
    for (std::size_t i = 0; i < lines.size(); ++i)
        info.source_.emplace_back(QString::fromStdString(lines[i]), source,
                                  std::uint32_t(firstLine + int(i)), false, false);
    // The header as the engine's command reads it: [tavi] define NAME ARG ... or
    // [tavi] operator NAME(ARG, ...).
    QStringList words = QString::fromStdString(lines.empty() ? std::string() : lines.front())
                            .section(';', 0, 0)
                            .split(QRegularExpression("[\\s,()=]+"), Qt::SkipEmptyParts);
    // "tavi define add a b ; sum" has lost its comment by now and is split into tavi, define, add,
    // a, b. Dropping the keywords leaves the name add and the arguments a and b. Each step tests
    // for an empty list first, so a short or blank header gives a record without a name.
    if (!words.isEmpty() && words.front().toLower() == "tavi")
        words.removeFirst();
    if (!words.isEmpty()) {
        info.operator_ = words.front().toLower() == "operator";
        words.removeFirst();
    }
    if (!words.isEmpty())
        info.name_ = words.takeFirst().toStdString();
    for (const QString& w : words)
        info.arguments_.push_back(w.toStdString());
    return info;
}

std::vector<std::string> runScript(const QString& path, std::string* output)
{
    std::vector<std::string> failures;
    QFile f(path);
    // An unreadable file counts as one failure; *output is then left untouched.
    if (!f.open(QIODevice::ReadOnly)) {
        failures.push_back(path.toStdString() + ": cannot be read");
        return failures;
    }
    const QString name = QFileInfo(path).fileName();
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    std::string out;
    std::string lastOutput;
    // Kept apart from lastOutput because an item may give an empty text, which can still be
    // compared.
    bool hadOutput = false;
    // These three describe the next item only. A directive sets them, and run() clears them once
    // an item has been judged. expectInterrupt is set together with expecting.
    std::string expectError;
    bool expectInterrupt = false;
    bool expecting = false;

    auto fail = [&](int line, const std::string& what) {
        failures.push_back(build("{}:{}: {}", name.toStdString(), line, what));
    };
    auto run = [&](int line, const std::function<void()>& item) {
        try {
            item();
            if (expecting)
                fail(line, expectInterrupt ? "no interrupt"
                                           : "no error (expected \"" + expectError + "\")");
        } catch (const kelvor::InterruptException& e) {
            if (!expectInterrupt)
                fail(line, std::string("interrupted: ") + e.what());
        } catch (const std::exception& e) {
            const std::string what = e.what();
            if (!expecting || expectInterrupt)
                fail(line, what);
            else if (what.find(expectError) == std::string::npos)
                fail(line, "error \"" + what + "\" does not hold \"" + expectError + "\"");
        }
        // The item may have ended before its countdown did, and the rest must not hit a later
        // item. Without the expectation the countdown stays, since an earlier line may have armed
        // it for the item to come.
        if (expectInterrupt)
            host().interruptIn_ = -1;
        expecting = false;
        expectInterrupt = false;
        expectError.clear();
    };

    for (int i = 0; i < lines.size(); ++i) {
        std::string text = lines[i].toStdString();
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const std::string t = trimmed(text);
        const int lineNo = i + 1;
        // Directives are looked for before plain comments, because both start with a semicolon.
        if (t.rfind(";!", 0) == 0) {
            const std::string d = trimmed(t.substr(2));
            if (d.rfind("error", 0) == 0) {
                expecting = true;
                // ";! error Division by zero." leaves "Division by zero." to be searched for in
                // the message.
                expectError = trimmed(d.substr(5));
            } else if (d == "interrupt") {
                expecting = true;
                expectInterrupt = true;
            } else if (d.rfind("output", 0) == 0) {
                const std::string want = trimmed(d.substr(6));
                if (!hadOutput)
                    fail(lineNo, "no output to compare");
                else if (lastOutput != want)
                    fail(lineNo, "output \"" + lastOutput + "\", expected \"" + want + "\"");
            } else {
                fail(lineNo, "unknown directive " + d);
            }
            continue;
        }
        if (t.empty() || t[0] == ';')
            continue;
        const std::string w = firstWord(t);
        std::string second;
        if (w == "tavi")
            second = firstWord(trimmed(t.substr(4)));
        if (w == "define" || w == "def" || w == "operator" ||
            (w == "tavi" && (second == "define" || second == "operator"))) {
            std::vector<std::string> block{text};
            lang::DefinitionGatherer gather;
            gather.headerContinues(compiler::continues(text));
            int j = i + 1;
            for (; j < lines.size(); ++j) {
                std::string b = lines[j].toStdString();
                if (!b.empty() && b.back() == '\r')
                    b.pop_back();
                // Added before the test, so the closing line belongs to the block.
                block.push_back(b);
                if (gather.addLine(QString::fromStdString(b)))
                    break;
            }
            run(lineNo, [&] { lang::define(definition(block, name, lineNo)); });
            // i moves to the closing line and the loop steps past it: a header at index 4 with its
            // end at 7 resumes at 8. Without an end, j is lines.size(), the whole rest has been
            // taken as the block, and the loop stops.
            i = j;
            continue;
        }
        if (w == "tavi" &&
            (second == "automatic-create" || second == "allow-single-split-assignment")) {
            // Whatever does not end in "on" switches the option off. The line bypasses run(), so
            // an expectation set before it still waits for the next item.
            const bool on = QString::fromStdString(t).section(';', 0, 0).trimmed().endsWith("on");
            if (second == "automatic-create")
                runtime().autoCreate(on);
            else
                runtime().allowSingleSplitAssignment(on);
            continue;
        }
        if (w == "tavi" && second == "structure") {
            const QStringList words =
                QString::fromStdString(t).section(';', 0, 0).split(' ', Qt::SkipEmptyParts);
            IStringList members;
            for (int k = 3; k < words.size(); ++k)
                members.push_back(IString(words[k]));
            run(lineNo, [&] {
                runtime().globalRuntime()->defineStructure(IString(words.value(2)), members);
            });
            continue;
        }
        const std::vector<kelvor::InputLine> input{kelvor::InputLine(
            QString::fromStdString(text), name, std::uint32_t(lineNo), false, false)};
        // Columns count from 1: for "  @x" the '@' is in column 3, and the code after it is passed
        // as starting in column 4.
        const int column = int(text.find_first_not_of(" \t")) + 1;
        if (t[0] == '@') {
            run(lineNo, [&] { lang::inlineCommand(IString(t.substr(1)), input, column + 1); });
            continue;
        }
        if (t[0] == '[') {
            // The last bracket closes the item, so "[a[1]]" gives "a[1]". With no closing bracket
            // the rest of the line is the code.
            const std::size_t close = t.rfind(']');
            const std::string code =
                t.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            run(lineNo, [&] {
                // If this throws, lastOutput and hadOutput keep what the previous item left.
                lastOutput = lang::inlineCommand(IString(code), input, column + 1);
                hadOutput = true;
                if (!lastOutput.empty())
                    out += lastOutput + "\n";
            });
            continue;
        }
        fail(lineNo, "unknown line: " + t);
    }
    if (output)
        *output = out;
    return failures;
}

} // namespace tavi::test
