// The tavi virtual machine (see vm.h and opcodes.h).
#include "tavi/lang/vm.h"

#include "tavi/lang/builtins.h"
#include "tavi/lang/value.h"

#include "tavi/interface/idebug.h"

#include "tavi/src/arith.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/library.h"

#include "utility/src/interruptexception.h"

#include "base/src/build.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace tavi::vm {

namespace {

using code::Instr;
using code::OpCode;
using code::Proto;
using T = ParameterType;

class DefaultHost : public Host {
public:
    void poll() override {}
    IString sendCommand(const std::vector<kelvor::InputLine>&) override
    {
        throw Exception("Command sections cannot run: no engine takes the commands.");
    }
    IString getInput(const IString&) override { throw Exception("There is no input for scripts."); }
};

DefaultHost defaultHost;
Host* currentHost = &defaultHost;
std::atomic<std::uint64_t> definitionCount{1};

// Plain values are copied field by field, inline; the rest through the value's assignment.
[[gnu::always_inline]] inline void copyValue(Parameter& d, const Parameter& s)
{
    switch (s.type()) {
    case T::Int:
        d.setInt(s.asInt());
        return;
    case T::Double:
        d.setDouble(s.asDouble());
        return;
    case T::Bool:
        d.setBool(s.asBool());
        return;
    default:
        d = s;
        return;
    }
}

[[gnu::always_inline]] inline void moveValue(Parameter& d, Parameter& s)
{
    switch (s.type()) {
    case T::Int:
        d.setInt(s.asInt());
        return;
    case T::Double:
        d.setDouble(s.asDouble());
        return;
    case T::Bool:
        d.setBool(s.asBool());
        return;
    default:
        d = std::move(s);
        return;
    }
}

struct CallInfo {
    const Proto* proto_;
    Symbol* symbol_;
    std::uint32_t base_;      // first register
    std::uint32_t ret_;       // where the result goes
    const Instr* pc_;         // the next instruction (saved when the frame calls out)
    bool entry_;              // started by call(): its return leaves the loop
    std::uint32_t outer_;     // inline code in a command section: the section's frame base
};
// Trivial, so that the frame array of a thread is not written (and its pages not touched)
// before frames are pushed; every push gives all fields.
static_assert(std::is_trivially_default_constructible_v<CallInfo>);

// The frames of one thread: a fixed array (a push never reallocates; the depth is checked
// before it).
class CallStack {
public:
    CallStack() : frames_(new CallInfo[maxDepth + 2]) {}
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    CallInfo& back() noexcept { return frames_[size_ - 1]; }
    const CallInfo& back() const noexcept { return frames_[size_ - 1]; }
    const CallInfo& operator[](std::size_t i) const noexcept { return frames_[i]; }
    void push_back(const CallInfo& c) noexcept { frames_[size_++] = c; }
    void pop_back() noexcept { --size_; }

private:
    std::unique_ptr<CallInfo[]> frames_;
    std::size_t size_ = 0;
};

// Stepping state of one thread (see the debugger in vm.h).
struct DebugState {
    enum class Mode : std::uint8_t { None, Line, Instruction, ToLine, ToInstruction };
    Mode mode_ = Mode::None;
    bool into_ = false;
    std::size_t depth_ = 0;        // frames when the step was asked for
    const Proto* proto_ = nullptr; // the function stepped in
    std::int64_t target_ = 0;      // ToLine: the line number; ToInstruction: the index
    // The line each running frame checked last (outermost first): a line starts in a frame
    // where its line changes, not where a call it made returns.
    std::vector<std::int32_t> lines_;
    bool started_ = false; // a frame was pushed since the last check
    bool inStop_ = false;
};

struct State {
    State() { local_.stack_.reserve(maxStack); }
    LocalRuntime local_;
    CallStack calls_;
    std::vector<CommandFrame> commands_;
    std::vector<std::shared_ptr<FunctionCode>> retired_;
    int pollCount_ = pollInterval;
    int locks_ = 0; // times this thread holds the script lock
    DebugState debug_;
    // Set when code ran under the debugger (every change of debug_ happens there); the
    // outermost call then resets debug_ at its end.
    bool debugUsed_ = false;
};

// The breakpoints of every thread. Lines and instructions belong to a function's symbol (so
// they stay through a redefinition), or to the code itself for inline code.
struct Breakpoints {
    std::mutex lock_;
    std::set<std::string> functions_; // lower-case names
    std::set<std::pair<const void*, std::int64_t>> lines_;
    std::set<std::pair<const void*, std::int64_t>> instructions_;
    std::atomic<std::size_t> count_{0};

    void update() { count_.store(functions_.size() + lines_.size() + instructions_.size()); }
};

Breakpoints& breakpoints()
{
    static Breakpoints b;
    return b;
}

const void* breakKey(const Proto& p) noexcept
{
    return p.symbol_ ? static_cast<const void*>(p.symbol_) : static_cast<const void*>(&p);
}

std::string lowerName(const std::string& name)
{
    std::string l(name);
    for (char& c : l)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

// The lock of "lock" statements, one for all scripts.
std::recursive_mutex scriptLock;

void releaseLocks(State& st, int keep) noexcept
{
    while (st.locks_ > keep) {
        --st.locks_;
        scriptLock.unlock();
    }
}

// The thread's state, reached through a pointer of the initial-exec model: one load from the
// thread pointer, where the library's own thread-locals take a call to the dynamic loader on
// every use.
[[gnu::tls_model("initial-exec")]] thread_local State* currentState = nullptr;

[[gnu::noinline]] State& firstState()
{
    static thread_local State s;
    currentState = &s;
    return s;
}

inline State& state()
{
    State* s = currentState;
    return s ? *s : firstState();
}

// Makes the stack hold at least n registers (it never reallocates: registers keep their
// addresses while code runs).
[[gnu::noinline]] void growStack(State& st, std::uint32_t n)
{
    if (n > maxStack)
        throw Exception("Stack overflow: the scripts call too deeply.");
    st.local_.stack_.resize(n);
}

inline void ensureStack(State& st, std::uint32_t n)
{
    if (st.local_.stack_.size() < n)
        growStack(st, n);
}

void poll(State& st)
{
    st.pollCount_ = pollInterval;
    const Main* m = Main::global_;
    if (m && m->globalRuntime() && !m->globalRuntime()->polling())
        return;
    currentHost->poll();
}

Symbol* findFunction(const code::CallSite& site)
{
    Symbol* s = site.symbol_.load(std::memory_order_acquire);
    if (s)
        return s;
    const Main* m = Main::global_;
    s = m && m->globalRuntime() ? m->globalRuntime()->findSymbol(site.name_) : nullptr;
    if (!s)
        throw Exception("There is no function {}.", site.name_);
    site.symbol_.store(s, std::memory_order_release);
    return s;
}

int storeArguments(const SetArgumentStore& store)
{
    int n = 0;
    for (const SetArgumentStore::Entry& e : store.list_)
        if (e.entry_ == SetArgumentStore::Type::Argument)
            n += e.args_;
    return n;
}

using arith::isNumber;
using arith::numberOf;

// The fast paths of arithmetic and comparison take plain integers and floats; everything else
// (booleans under boolConvert included) goes to the value helpers.
[[gnu::always_inline]] inline bool isPlainNumber(const Parameter& p) noexcept
{
    return p.is(T::Int) || p.is(T::Double);
}
[[gnu::always_inline]] inline double plainNumberOf(const Parameter& p) noexcept
{
    return p.is(T::Int) ? double(p.asInt()) : p.asDouble();
}

// Comparisons and conditions: plain numbers and booleans inline, the rest by the value helpers
// (which give the same answers for numbers: an integer compares as its float value).
[[gnu::always_inline]] inline bool isEqual(const Parameter& x, const Parameter& y)
{
    if (x.is(T::Int) && y.is(T::Int))
        return x.asInt() == y.asInt();
    if (isPlainNumber(x) && isPlainNumber(y))
        return plainNumberOf(x) == plainNumberOf(y);
    return value::equal(x, y);
}
[[gnu::always_inline]] inline bool isLess(const Parameter& x, const Parameter& y)
{
    if (x.is(T::Int) && y.is(T::Int))
        return x.asInt() < y.asInt();
    if (isPlainNumber(x) && isPlainNumber(y))
        return plainNumberOf(x) < plainNumberOf(y);
    return value::less(x, y);
}
[[gnu::always_inline]] inline bool isLessEqual(const Parameter& x, const Parameter& y)
{
    if (x.is(T::Int) && y.is(T::Int))
        return x.asInt() <= y.asInt();
    if (isPlainNumber(x) && isPlainNumber(y))
        return plainNumberOf(x) <= plainNumberOf(y);
    return value::lessEqual(x, y);
}
[[gnu::always_inline]] inline bool isTrue(const Parameter& v)
{
    switch (v.type()) {
    case T::Bool:
        return v.asBool();
    case T::Int:
        return v.asInt() != 0;
    case T::Double:
        return v.asDouble() != 0.0;
    default:
        return value::truth(v);
    }
}

// Sets a register to a number. A register that holds a number already (the usual case in a
// loop) is written without the check of what it held before.
[[gnu::always_inline]] inline void putInt(Parameter& d, std::int64_t v) noexcept
{
    if (d.is(T::Int))
        d.setInt(v); // known plain: no release
    else
        d.setInt(v);
}
[[gnu::always_inline]] inline void putDouble(Parameter& d, double v) noexcept
{
    if (d.is(T::Double))
        d.setDouble(v);
    else
        d.setDouble(v);
}

// Copies src into dst, src possibly being part of what dst holds.
inline void assignFrom(Parameter& dst, const Parameter& src)
{
    if (!value::holdsData(dst) && !value::holdsData(src)) {
        dst = src;
        return;
    }
    Parameter tmp(src);
    dst = std::move(tmp);
}

[[noreturn]] void wrongCount(const Symbol& s, int want, int given)
{
    throw Exception("{} takes {} arguments ({} given).", s.name(), want, given);
}

void splitInto(Parameter* to, int n, const Parameter& whole)
{
    const Parameter& v = value::deref(whole);
    if (v.is(T::List) && v.asList().size() == std::uint64_t(n)) {
        const List l = v.asList();
        for (int i = 0; i < n; ++i)
            to[i] = l[std::uint64_t(i)];
        return;
    }
    if (v.is(T::Vect2) && n == 2) {
        to[0].setDouble(v.asVect2().x());
        to[1].setDouble(v.asVect2().y());
        return;
    }
    if (v.is(T::Vect3) && n == 3) {
        for (unsigned i = 0; i < 3; ++i)
            to[i].setDouble(v.asVect3()[i]);
        return;
    }
    const bool single = !v.is(T::List) && !v.is(T::Vect2) && !v.is(T::Vect3);
    if (single && Main::global_ && Main::global_->allowSingleSplitAssignment()) {
        const Parameter copy(v);
        for (int i = 0; i < n; ++i)
            to[i] = copy;
        return;
    }
    if (v.is(T::List))
        throw Exception("Cannot split a list of {} elements into {} values.", v.asList().size(), n);
    throw Exception("Cannot split {} into {} values.", value::withArticle(v, false), n);
}

void makeVector(Parameter& dst, const Parameter* c, int n)
{
    double x[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const Parameter& v = value::deref(c[i]);
        if (!isNumber(v))
            throw Exception("Component {} of a vector must be a number, not {}.", i + 1,
                            value::withArticle(v, false));
        x[i] = numberOf(v);
    }
    if (n == 2)
        dst.setVect2(DVect2(x[0], x[1]));
    else
        dst.setVect3(DVect3(x[0], x[1], x[2]));
}

void eachPrepare(Parameter& container)
{
    const Parameter& v = value::deref(container);
    if (v.is(T::List)) {
        if (&v != &container) {
            Parameter l(v);
            container = std::move(l);
        }
        return;
    }
    if (v.is(T::Map)) {
        List keys;
        const Map& m = v.asMap();
        for (std::uint64_t i = 0; i < m.size(); ++i)
            keys.append(m.keyAt(i));
        container = Parameter(keys);
        return;
    }
    throw Exception("'foreach' needs a list or a map, not {}.", value::withArticle(v, false));
}

// The loop instruction's check: the float form (any bound or step a float).
bool forPrepare(Parameter* r, Parameter& var)
{
    Parameter& i = r[0];
    Parameter& limit = r[1];
    Parameter& step = r[2];
    for (int k = 0; k < 3; ++k)
        if (!isNumber(value::deref(r[k])))
            throw Exception("'loop for' needs numbers, not {}.",
                            value::withArticle(value::deref(r[k]), false));
    if (arith::isInteger(value::deref(i)) && arith::isInteger(value::deref(limit)) &&
        arith::isInteger(value::deref(step))) {
        // The loop instruction counts plain integers.
        for (int k = 0; k < 3; ++k)
            r[k].setInt(arith::integerOf(value::deref(r[k])));
        if (step.asInt() == 0)
            throw Exception("The step of 'loop for' is 0.");
        const bool runs =
            step.asInt() > 0 ? i.asInt() <= limit.asInt() : i.asInt() >= limit.asInt();
        if (runs)
            var.setInt(i.asInt());
        return runs;
    }
    const double a = numberOf(value::deref(i)), b = numberOf(value::deref(limit)),
                 s = numberOf(value::deref(step));
    if (s == 0.0)
        throw Exception("The step of 'loop for' is 0.");
    i.setDouble(a);
    limit.setDouble(b);
    step.setDouble(s);
    const bool runs = s > 0 ? a <= b : a >= b;
    if (runs)
        var.setDouble(a);
    return runs;
}

// R(at) := the list of the results of the split call, made once per element of its split
// arguments (lists of one size; the other arguments as they are), with R(at+1) .. R(at+n)
// the arguments and R(at+n+1) .. R(at+2n) the arguments of one call.
void splitCall(State& st, const Proto& p, const code::SplitCall& sc, std::uint32_t at, int n)
{
    std::uint64_t count = 0;
    bool sized = false;
    for (int j = 0; j < n; ++j) {
        if (!sc.split_[std::size_t(j)])
            continue;
        const Parameter& v = value::deref(st.local_.stack_[at + 1 + std::uint32_t(j)]);
        if (!v.is(T::List))
            throw Exception("A split argument must be a list, not {}.",
                            value::withArticle(v, false));
        if (sized && v.asList().size() != count)
            throw Exception("The split arguments are lists of different sizes ({} and {}).", count,
                            v.asList().size());
        count = v.asList().size();
        sized = true;
    }
    List out{count};
    for (std::uint64_t k = 0; k < count; ++k) {
        // The stack does not move (it never reallocates), but index it anew after each call.
        for (int j = 0; j < n; ++j) {
            const Parameter& a = st.local_.stack_[at + 1 + std::uint32_t(j)];
            Parameter& one = st.local_.stack_[at + 1 + std::uint32_t(n + j)];
            if (sc.split_[std::size_t(j)])
                one = value::deref(a).asList()[k];
            else
                one = a;
        }
        Parameter r;
        if (sc.lib_) {
            sc.lib_->signature().checkArguments(&st.local_.stack_[at + 1 + std::uint32_t(n)], n,
                                                sc.lib_->getCodeDim());
            const GetArgument args(st.local_, n, int(at) + 1 + n);
            sc.lib_->get(args, &r);
        } else {
            Symbol* s = findFunction(p.calls_[std::size_t(sc.site_)]);
            const std::vector<Parameter> args(st.local_.stack_.begin() + (at + 1 + n),
                                              st.local_.stack_.begin() + (at + 1 + 2 * n));
            s->execute(args, &r);
        }
        out.getForSet(k) = std::move(r);
    }
    for (int j = 1; j <= 2 * n; ++j)
        value::release(st.local_.stack_[at + std::uint32_t(j)]);
    st.local_.stack_[at] = Parameter(out);
}

// A stopped position: frame `frame` of the thread's call stack, at instruction `pc`.
class Debugger final : public IDebug {
public:
    Debugger(State& st, std::size_t frame, std::int64_t pc) : st_(st), frame_(frame), pc_(pc) {}
    bool resumed() const noexcept { return resumed_; }

    IString getSource() const override { return proto().info_.source_; }
    std::int64_t getLineNumber() const override { return proto().lineOf(std::size_t(pc_)); }
    std::pair<std::int64_t, std::int64_t> getColumnRange() const override
    {
        const Proto& p = proto();
        const auto [first, end] = p.columnsOf(std::size_t(pc_));
        // Inline code counts its columns in the code's text, which starts at info_.column_
        // (from 1) of its line.
        const std::int64_t offset =
            p.info_.function_.empty() && p.info_.column_ > 0 ? p.info_.column_ - 1 : 0;
        return {first + offset, end + offset};
    }
    IString getFunction() const override { return proto().info_.function_; }
    std::int64_t getInstruction() const override { return pc_; }

    void stepLine(bool into) override { step(DebugState::Mode::Line, into, 0); }
    void stepInstruction(bool into) override { step(DebugState::Mode::Instruction, into, 0); }
    void stepToLine(std::int64_t line) override { step(DebugState::Mode::ToLine, false, line + 1); }
    void stepToInstruction(std::int64_t instruction) override
    {
        step(DebugState::Mode::ToInstruction, false, instruction);
    }
    void run() override { step(DebugState::Mode::None, false, 0); }

    void setBreakAtInstruction(std::int64_t instruction, bool on) override
    {
        change(&Breakpoints::instructions_, {breakKey(proto()), instruction}, on);
    }
    void setBreakAtFunction(const IString& name, bool on) override
    {
        Breakpoints& b = breakpoints();
        const std::lock_guard<std::mutex> guard(b.lock_);
        if (on)
            b.functions_.insert(lowerName(name));
        else
            b.functions_.erase(lowerName(name));
        b.update();
    }
    void setBreakAtLine(std::int64_t line, bool on) override
    {
        change(&Breakpoints::lines_, {breakKey(proto()), line}, on);
    }
    void clearAllBreakpoints() override { clearBreakpoints(); }

    IStringList getLocalNames() const override
    {
        IStringList names;
        for (const code::LocalInfo& l : proto().locals_)
            names.push_back(l.name_);
        return names;
    }
    Parameter getLocalValue(std::int64_t index) const override
    {
        const std::vector<code::LocalInfo>& locals = proto().locals_;
        if (index < 0 || std::uint64_t(index) >= locals.size())
            throw Exception("There is no local {} ({} locals).", index + 1, locals.size());
        const CallInfo& c = st_.calls_[frame_];
        return value::deref(
            st_.local_.stack_[c.base_ + std::uint32_t(locals[std::size_t(index)].reg_)]);
    }
    IStringList getCallStack() const override
    {
        IStringList out;
        for (std::size_t f = frame_ + 1; f > 0; --f) {
            const CallInfo& c = st_.calls_[f - 1];
            std::int32_t line = 0;
            if (f - 1 == frame_) {
                line = c.proto_->lineOf(std::size_t(pc_));
            } else {
                const std::size_t pc = std::size_t(c.pc_ - c.proto_->code_.data());
                line = c.proto_->lineOf(pc ? pc - 1 : 0);
            }
            out.push_back(IString(diag::where(c.proto_->info_) + " at line " +
                                  std::to_string(line) + " of source " +
                                  std::string(c.proto_->info_.source_)));
        }
        return out;
    }

private:
    const Proto& proto() const noexcept { return *st_.calls_[frame_].proto_; }
    void step(DebugState::Mode mode, bool into, std::int64_t target)
    {
        DebugState& d = st_.debug_;
        d.mode_ = mode;
        d.into_ = into;
        d.depth_ = frame_ + 1;
        d.proto_ = &proto();
        d.target_ = target;
        resumed_ = true;
    }
    static void change(std::set<std::pair<const void*, std::int64_t>> Breakpoints::*which,
                       const std::pair<const void*, std::int64_t>& at, bool on)
    {
        Breakpoints& b = breakpoints();
        const std::lock_guard<std::mutex> guard(b.lock_);
        if (on)
            (b.*which).insert(at);
        else
            (b.*which).erase(at);
        b.update();
    }

    State& st_;
    std::size_t frame_;
    std::int64_t pc_;
    bool resumed_ = false;
};

std::string functionText(const Proto& p)
{
    return p.info_.function_.empty() ? diag::where(p.info_) : std::string(p.info_.function_);
}

// Stops at instruction pc of the innermost frame: the host's debugger runs; a stop that ends
// without resuming ends the script.
void debugStop(State& st, std::int64_t pc, const IString& message, bool mayAbort)
{
    DebugState& d = st.debug_;
    Debugger debugger(st, st.calls_.size() - 1, pc);
    d.mode_ = DebugState::Mode::None;
    d.inStop_ = true;
    try {
        currentHost->debug(&debugger, message);
    } catch (...) {
        d.inStop_ = false;
        throw;
    }
    d.inStop_ = false;
    if (!debugger.resumed() && mayAbort)
        throw Exception(abortedText);
}

// Before instruction pc of the innermost frame runs under the debugger: whether it stops there.
[[gnu::noinline]] void debugCheck(State& st, const Instr* at)
{
    DebugState& d = st.debug_;
    if (d.inStop_)
        return;
    const CallInfo& c = st.calls_.back();
    const Proto& p = *c.proto_;
    const std::int64_t pc = at - p.code_.data();
    const std::int32_t line = p.lineOf(std::size_t(pc));
    const std::size_t depth = st.calls_.size();
    const bool started = d.started_;
    d.started_ = false;
    d.lines_.resize(depth, std::numeric_limits<std::int32_t>::min());
    const bool newLine = started || d.lines_[depth - 1] != line;
    d.lines_[depth - 1] = line;
    const std::string where = functionText(p);
    const auto stop = [&](const std::string& why) {
        debugStop(st, pc,
                  IString(build("{} {}, line {}, instruction {}.", why, where, line, pc + 1)),
                  true);
    };
    if (started) {
        GlobalRuntime* g = Main::global_ ? Main::global_->globalRuntime() : nullptr;
        if (g && g->debugStopAtStart()) {
            g->debugStopAtStart(false);
            return stop("Stopped at the start of");
        }
    }
    Breakpoints& b = breakpoints();
    if (b.count_.load(std::memory_order_relaxed)) {
        bool hit = false;
        {
            const std::lock_guard<std::mutex> guard(b.lock_);
            const void* key = breakKey(p);
            hit = (started && !p.info_.function_.empty() &&
                   b.functions_.count(lowerName(p.info_.function_))) ||
                  b.instructions_.count({key, pc}) || (newLine && b.lines_.count({key, line}));
        }
        if (hit)
            return stop("Breakpoint in");
    }
    bool stepped = false;
    switch (d.mode_) {
    case DebugState::Mode::None:
        break;
    case DebugState::Mode::Line:
        stepped = newLine && (d.into_ || depth <= d.depth_);
        break;
    case DebugState::Mode::Instruction:
        stepped = d.into_ || depth <= d.depth_;
        break;
    case DebugState::Mode::ToLine:
        stepped = newLine && &p == d.proto_ && line == d.target_ && depth <= d.depth_;
        break;
    case DebugState::Mode::ToInstruction:
        stepped = &p == d.proto_ && pc == d.target_ && depth <= d.depth_;
        break;
    }
    if (stepped)
        stop("Stepped in");
}

// An error at instruction pc of the innermost frame, under the debugger: a stop that shows it
// (once, where it was raised). The error goes on whatever the stop does.
void debugError(State& st, const Instr* at) noexcept
{
    DebugState& d = st.debug_;
    if (d.inStop_ || st.calls_.empty())
        return;
    try {
        throw;
    } catch (const ScriptError&) {
        return; // stopped where it was raised, in a nested call
    } catch (const kelvor::InterruptException&) {
        return;
    } catch (const QuitException&) {
        return;
    } catch (const std::exception& e) {
        // Ending the script from a stop is no error to stop at.
        if (std::string_view(e.what()) == abortedText)
            return;
        const Proto& p = *st.calls_.back().proto_;
        const std::int64_t pc = at - p.code_.data() - 1;
        try {
            debugStop(st, pc < 0 ? 0 : pc, IString(build("ERROR: {}", e.what())), false);
        } catch (...) {
        }
    } catch (...) {
    }
}

// Runs the innermost frame until the frame started by call() returns. Debug: the loop under the
// debugger, which checks every instruction before it runs. Each instance is a function of its
// own, never inlined (its table of handler addresses is a static of the function) and never
// specialised for the thread's state (noipa: the clone would look the thread-local state up
// again at every use; clang has no such attribute and makes no such clone).
// Label addresses and computed gotos (the threaded dispatch below) are a GNU extension, which
// GCC and clang both have.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
template <bool Debug>
#if defined(__clang__)
[[gnu::noinline]]
#else
[[gnu::noinline, gnu::noipa, gnu::optimize("no-gcse")]]
#endif
void runLoop(State& st)
{
    CallInfo* ci = &st.calls_.back();
    const Proto* p = ci->proto_;
    const Instr* pc = ci->pc_;
    Parameter* base = st.local_.stack_.data() + ci->base_;
    // The constants are read through the function's code (not kept in a variable of the loop,
    // so that the registers the handlers use most stay in machine registers).
#define k (p->constants_.data())

// Before an instruction that calls out of the loop: the frame's position, for errors and for
// the helpers that look at running frames.
#define SAVE_PC() (ci->pc_ = pc)
#define POLL()                                                                                     \
    do {                                                                                           \
        if (--st.pollCount_ == 0) {                                                                \
            SAVE_PC();                                                                             \
            poll(st);                                                                              \
        }                                                                                          \
    } while (0)
// Numbers of two registers: the fast paths of arithmetic and comparison.
#define BOTH_INT(x, y) ((x).is(T::Int) && (y).is(T::Int))
#define BOTH_NUM(x, y) (isPlainNumber(x) && isPlainNumber(y))

    // Threaded dispatch: outside the debugger the common instructions end by fetching the
    // next one and jumping straight to its handler (one indirect jump per handler, which
    // predicts better than the switch's single one); the others, and every instruction under
    // the debugger, go back to the top of the loop.
    // The operation code indexes the table masked to its low six bits, without a range check:
    // every place past the last operation raises the invalid instruction (the table is
    // longer than 64, so that the filling needs no count).
    static_assert(code::numOpCodes < 64);
#define TAVI_LABEL_ADDRESS(name, format, text) &&op_##name,
#define TAVI_INVALID4 &&op_NumOpCodes, &&op_NumOpCodes, &&op_NumOpCodes, &&op_NumOpCodes,
#define TAVI_INVALID16 TAVI_INVALID4 TAVI_INVALID4 TAVI_INVALID4 TAVI_INVALID4
    static const void* const handlers[128] = {TAVI_OPCODES(TAVI_LABEL_ADDRESS) TAVI_INVALID16
                                                  TAVI_INVALID16 TAVI_INVALID16 TAVI_INVALID16};
#undef TAVI_INVALID16
#undef TAVI_INVALID4
#undef TAVI_LABEL_ADDRESS
    (void)handlers;
#define CASE(NAME)                                                                                 \
    case OpCode::NAME:                                                                             \
    op_##NAME
#define NEXT()                                                                                     \
    if constexpr (Debug)                                                                           \
        break;                                                                                     \
    else                                                                                           \
        do {                                                                                       \
            i = *pc++;                                                                             \
            goto* handlers[i.w_ & 63];                                                             \
        } while (0)

    Instr i;
    try {
        for (;;) {
            if constexpr (Debug)
                debugCheck(st, pc);
            i = *pc++;
            if constexpr (!Debug)
                goto* handlers[i.w_ & 63];
            switch (i.op()) {
            CASE(MOVE):
                base[i.a()] = base[i.b()];
                NEXT();
            CASE(TAKE): {
                Parameter& b = base[i.b()];
                base[i.a()] = std::move(b);
                value::release(b);
                NEXT();
            }
            CASE(LOADK):
                base[i.a()] = k[i.b()];
                NEXT();
            CASE(LOADI):
                base[i.a()].setInt(i.sc());
                NEXT();
            CASE(LOADBOOL):
                base[i.a()].setBool(i.b() != 0);
                NEXT();
            CASE(GETGLOBAL):
                assignFrom(base[i.a()], p->globals_[i.b()]->value());
                NEXT();
            CASE(GETOUTER):
                assignFrom(base[i.a()], st.local_.stack_[ci->outer_ + std::uint32_t(i.b())]);
                NEXT();
            CASE(SETOUTER):
                st.local_.stack_[ci->outer_ + std::uint32_t(i.b())] = base[i.a()];
                NEXT();
            CASE(SETGLOBAL): {
                Parameter& a = base[i.a()];
                Parameter& g = p->globals_[i.b()]->value();
                if (i.c()) {
                    g = std::move(a);
                    value::release(a);
                } else {
                    g = a;
                }
                NEXT();
            }

            CASE(ADD):
            CASE(ADDK): {
                Parameter& a = base[i.a()];
                const Parameter& b = base[i.b()];
                const Parameter& c = i.op() == OpCode::ADD ? base[i.c()] : k[i.c()];
                std::int64_t r;
                if (BOTH_INT(b, c)) {
                    if (__builtin_add_overflow(b.asInt(), c.asInt(), &r))
                        throw Exception("Integer overflow.");
                    putInt(a, r);
                } else if (BOTH_NUM(b, c)) {
                    putDouble(a, plainNumberOf(b) + plainNumberOf(c));
                } else if (&a == &b && a.is(T::String)) {
                    SAVE_PC();
                    value::appendText(a, c);
                } else if (b.is(T::String) && c.is(T::String)) {
                    SAVE_PC();
                    value::concatText(a, b, c);
                } else {
                    SAVE_PC();
                    value::arith(OpCode::ADD, a, b, c);
                }
                NEXT();
            }
            CASE(SUB):
            CASE(SUBK): {
                Parameter& a = base[i.a()];
                const Parameter& b = base[i.b()];
                const Parameter& c = i.op() == OpCode::SUB ? base[i.c()] : k[i.c()];
                std::int64_t r;
                if (BOTH_INT(b, c)) {
                    if (__builtin_sub_overflow(b.asInt(), c.asInt(), &r))
                        throw Exception("Integer overflow.");
                    putInt(a, r);
                } else if (BOTH_NUM(b, c)) {
                    putDouble(a, plainNumberOf(b) - plainNumberOf(c));
                } else {
                    SAVE_PC();
                    value::arith(OpCode::SUB, a, b, c);
                }
                NEXT();
            }
            CASE(MUL):
            CASE(MULK): {
                Parameter& a = base[i.a()];
                const Parameter& b = base[i.b()];
                const Parameter& c = i.op() == OpCode::MUL ? base[i.c()] : k[i.c()];
                std::int64_t r;
                if (BOTH_INT(b, c)) {
                    if (__builtin_mul_overflow(b.asInt(), c.asInt(), &r))
                        throw Exception("Integer overflow.");
                    putInt(a, r);
                } else if (BOTH_NUM(b, c)) {
                    putDouble(a, plainNumberOf(b) * plainNumberOf(c));
                } else {
                    SAVE_PC();
                    value::arith(OpCode::MUL, a, b, c);
                }
                NEXT();
            }
            CASE(DIV):
            CASE(DIVK): {
                Parameter& a = base[i.a()];
                const Parameter& b = base[i.b()];
                const Parameter& c = i.op() == OpCode::DIV ? base[i.c()] : k[i.c()];
                if (BOTH_NUM(b, c) && !BOTH_INT(b, c)) {
                    putDouble(a, plainNumberOf(b) / plainNumberOf(c));
                } else if (BOTH_INT(b, c) && c.asInt() != 0 && c.asInt() != -1) {
                    a.setInt(b.asInt() / c.asInt());
                } else {
                    SAVE_PC();
                    value::arith(OpCode::DIV, a, b, c);
                }
                NEXT();
            }
            CASE(MOD):
            CASE(POW):
                SAVE_PC();
                value::arith(i.op(), base[i.a()], base[i.b()], base[i.c()]);
                NEXT();
            CASE(UNM): {
                Parameter& a = base[i.a()];
                const Parameter& b = base[i.b()];
                if (b.is(T::Double))
                    a.setDouble(-b.asDouble());
                else if (b.is(T::Int) && b.asInt() != std::numeric_limits<std::int64_t>::min())
                    a.setInt(-b.asInt());
                else {
                    SAVE_PC();
                    value::negate(a, b);
                }
                NEXT();
            }
            CASE(NOT): {
                const bool t = isTrue(base[i.b()]);
                base[i.a()].setBool(!t);
                NEXT();
            }
            CASE(EQ): {
                SAVE_PC();
                const bool r = isEqual(base[i.b()], base[i.c()]);
                base[i.a()].setBool(r);
                NEXT();
            }
            CASE(NE): {
                SAVE_PC();
                const bool r = !isEqual(base[i.b()], base[i.c()]);
                base[i.a()].setBool(r);
                NEXT();
            }
            CASE(LT): {
                const Parameter& b = base[i.b()];
                const Parameter& c = base[i.c()];
                const bool r = isLess(b, c);
                base[i.a()].setBool(r);
                NEXT();
            }
            CASE(LE): {
                const Parameter& b = base[i.b()];
                const Parameter& c = base[i.c()];
                const bool r = isLessEqual(b, c);
                base[i.a()].setBool(r);
                NEXT();
            }
            CASE(JMP):
                pc += i.sc();
                if (i.sc() < 0)
                    POLL();
                NEXT();
            CASE(JT):
            CASE(JF): {
                const bool t = isTrue(base[i.a()]);
                if (t == (i.op() == OpCode::JT))
                    pc += i.sc();
                NEXT();
            }

// The compare-and-jump instructions: jump when the comparison fails.
#define CMPJUMP(OPC, RB, INTCMP, GENERIC)                                                          \
    CASE(OPC): {                                                                            \
        const Parameter& a = base[i.a()];                                                          \
        const Parameter& b = RB;                                                                   \
        bool r;                                                                                    \
        if (BOTH_INT(a, b)) {                                                                      \
            const std::int64_t x = a.asInt(), y = b.asInt();                                       \
            r = INTCMP;                                                                            \
        } else {                                                                                   \
            r = GENERIC;                                                                           \
        }                                                                                          \
        if (!r)                                                                                    \
            pc += i.sc();                                                                          \
        NEXT();                                                                                    \
    }
                CMPJUMP(JNEQ, base[i.b()], x == y, isEqual(a, b))
                CMPJUMP(JNNE, base[i.b()], x != y, !isEqual(a, b))
                CMPJUMP(JNLT, base[i.b()], x < y, isLess(a, b))
                CMPJUMP(JNLE, base[i.b()], x <= y, isLessEqual(a, b))
                CMPJUMP(JNEQK, k[i.b()], x == y, isEqual(a, b))
                CMPJUMP(JNNEK, k[i.b()], x != y, !isEqual(a, b))
                CMPJUMP(JNLTK, k[i.b()], x < y, isLess(a, b))
                CMPJUMP(JNLEK, k[i.b()], x <= y, isLessEqual(a, b))
                CMPJUMP(JNGTK, k[i.b()], x > y, isLess(b, a))
                CMPJUMP(JNGEK, k[i.b()], x >= y, isLessEqual(b, a))
#undef CMPJUMP

            CASE(CALL): {
                SAVE_PC();
                const code::CallSite& site = p->calls_[std::size_t(i.b())];
                const int n = i.c();
                const std::uint64_t gen = definitionCount.load(std::memory_order_relaxed);
                const Proto* callee = nullptr;
                Symbol* s = nullptr;
                if (site.generation_.load(std::memory_order_acquire) == gen) {
                    callee = site.proto_.load(std::memory_order_relaxed);
                    s = site.symbol_.load(std::memory_order_relaxed);
                } else {
                    s = findFunction(site);
                    FunctionCode* fc = s->code().get();
                    if (!fc)
                        throw Exception("{} is not a function.", s->name());
                    if (typeid(*fc) != typeid(CompiledFunction)) {
                        // Code of another kind runs through its own entry.
                        std::vector<Parameter> args(base + i.a() + 1, base + i.a() + 1 + n);
                        Parameter r;
                        fc->execute(*s, args, &r);
                        base[i.a()] = std::move(r);
                        for (int j = 1; j <= n; ++j)
                            value::release(base[i.a() + j]);
                        break;
                    }
                    callee = &static_cast<CompiledFunction*>(fc)->proto();
                    site.proto_.store(callee, std::memory_order_relaxed);
                    site.generation_.store(gen, std::memory_order_release);
                }
                if (callee->numArgs_ != n)
                    wrongCount(*s, callee->numArgs_, n);
                if (st.calls_.size() > maxDepth)
                    throw Exception("Stack overflow: the scripts call too deeply.");
                const std::uint32_t newBase = ci->base_ + std::uint32_t(i.a()) + 1;
                ensureStack(st, newBase + std::uint32_t(callee->maxRegs_));
                Parameter* nb = st.local_.stack_.data() + newBase;
                for (int r = callee->numArgs_; r < callee->numLocals_; ++r)
                    nb[r].setInt(0);
                st.calls_.push_back(
                    CallInfo{callee, s, newBase, newBase - 1, callee->code_.data(), false, 0});
                if constexpr (Debug)
                    st.debug_.started_ = true;
                ci = &st.calls_.back();
                p = callee;
                base = nb;
                pc = ci->pc_;
                POLL();
                NEXT();
            }
            CASE(CALLI): {
                SAVE_PC();
                Library* lib = p->intrinsics_[std::size_t(i.b())];
                const int n = i.c();
                lib->signature().checkArguments(base + i.a() + 1, n, lib->getCodeDim());
                Parameter r;
                {
                    const GetArgument args(st.local_, n, int(ci->base_) + i.a() + 1);
                    lib->get(args, &r);
                }
                base[i.a()] = std::move(r);
                for (int j = 1; j <= n; ++j)
                    value::release(base[i.a() + j]);
                break;
            }
            CASE(SETI): {
                SAVE_PC();
                Library* lib = p->intrinsics_[std::size_t(i.b())];
                const SetArgumentStore& store = p->stores_[std::size_t(i.c())];
                // The lists of split arguments are the intrinsic's to take or refuse.
                if (store.list_.size() < 2 ||
                    store.list_[1].entry_ != SetArgumentStore::Type::Split)
                    lib->signature().checkArguments(base + i.a() + 1, store.list_.front().args_,
                                                    lib->getCodeDim());
                {
                    const SetArgumentList args(store, st.local_,
                                               ci->base_ + std::uint32_t(i.a()) + 1);
                    lib->set(args);
                }
                const int n = storeArguments(store);
                for (int j = 0; j <= n; ++j)
                    value::release(base[i.a() + j]);
                NEXT();
            }
            CASE(SPLITCALL): {
                SAVE_PC();
                splitCall(st, *p, p->splits_[std::size_t(i.b())], ci->base_ + std::uint32_t(i.a()),
                          i.c());
                NEXT();
            }
            CASE(BUILTIN): {
                SAVE_PC();
                const int n = i.c();
                builtin::get(i.b()).function_(base + i.a() + 1, n, base[i.a()]);
                for (int j = 1; j <= n; ++j)
                    value::release(base[i.a() + j]);
                NEXT();
            }
            CASE(RETURN):
            CASE(RETURN0): {
                Parameter& v = base[i.a()];
                if (i.op() == OpCode::RETURN0)
                    v.setInt(0);
                const CallInfo done = *ci;
                moveValue(st.local_.stack_[done.ret_], v);
                for (int r = 0; r < p->maxRegs_; ++r)
                    value::release(base[r]);
                st.calls_.pop_back();
                if (done.entry_)
                    return;
                ci = &st.calls_.back();
                p = ci->proto_;
                base = st.local_.stack_.data() + ci->base_;
                pc = ci->pc_;
                NEXT();
            }
            CASE(NEWLIST): {
                const int n = i.b();
                List l{std::uint64_t(n)};
                for (int j = 0; j < n; ++j) {
                    Parameter& e = base[i.a() + 1 + j];
                    l.getForSet(j) = std::move(e);
                    value::release(e);
                }
                base[i.a()] = Parameter(l);
                break;
            }
            CASE(NEWMAP): {
                SAVE_PC();
                Map m;
                for (int j = 0; j < i.b(); ++j) {
                    Parameter& key = base[i.a() + 1 + 2 * j];
                    Parameter& val = base[i.a() + 2 + 2 * j];
                    m.set(value::deref(key), val, true);
                    value::release(key);
                    value::release(val);
                }
                base[i.a()] = Parameter(m);
                break;
            }
            CASE(NEWVEC):
                SAVE_PC();
                makeVector(base[i.a()], base + i.b(), i.c());
                NEXT();
            CASE(GETINDEX): {
                const Parameter& b = base[i.b()];
                const Parameter& c = base[i.c()];
                if (b.is(T::List) && c.is(T::Int)) {
                    const List& l = b.asList();
                    const std::int64_t n = c.asInt();
                    if (n >= 1 && std::uint64_t(n) <= l.size()) {
                        const Parameter& e = l[std::uint64_t(n - 1)];
                        if (value::holdsData(e) || value::holdsData(base[i.a()]))
                            assignFrom(base[i.a()], e);
                        else
                            copyValue(base[i.a()], e);
                        NEXT();
                    }
                }
                SAVE_PC();
                if (b.is(T::Map)) {
                    // A missing key (and a key of another type) raises its error in the helper.
                    if (const Parameter* e = b.asMap().find(value::deref(c))) {
                        assignFrom(base[i.a()], *e);
                        NEXT();
                    }
                }
                value::getIndex(base[i.a()], b, &c, 1);
                NEXT();
            }
            CASE(SETINDEX): {
                Parameter& a = base[i.a()];
                const Parameter& b = base[i.b()];
                const Parameter& c = base[i.c()];
                if (a.is(T::List) && b.is(T::Int) && !value::holdsData(c)) {
                    // A list of its own, written in place or appended to within its capacity,
                    // inline; sharing, growth and errors by the helper.
                    List& l = a.asList();
                    const ListBase* d = l.d_.data();
                    if (d && d->ref_.load(std::memory_order_acquire) == 1) {
                        ElementVector& e = l.d_->elements_;
                        const std::uint64_t n = std::uint64_t(b.asInt());
                        if (n - 1 < e.size()) {
                            copyValue(e[n - 1], c);
                            NEXT();
                        }
                        if (n == e.size() + 1 && e.size() < e.capacity()) {
                            copyValue(e.emplace_back(), c);
                            NEXT();
                        }
                    }
                    SAVE_PC();
                    copyValue(listElementForPlainWrite(l, b.asInt()), c);
                    NEXT();
                }
                if (a.is(T::Map) && !value::holdsData(c)) {
                    SAVE_PC();
                    copyValue(a.asMap().getForSet(value::deref(b)), c);
                    NEXT();
                }
                SAVE_PC();
                const Parameter v(c);
                value::setIndex(a, b, v);
                break;
            }
            CASE(GETMEMBER): {
                // A vector's component inline; everything else (and every error) by the helper.
                const Parameter& b = base[i.b()];
                const code::Member& m = p->members_[std::size_t(i.c())];
                if (b.is(T::Vect3) && m.vector_ >= 0 && m.vector_ <= 2) {
                    const double x = b.asVect3()[unsigned(m.vector_)];
                    base[i.a()].setDouble(x);
                    NEXT();
                }
                if (b.is(T::Vect2) && m.vector_ >= 0 && m.vector_ <= 1) {
                    const double x = b.asVect2()[unsigned(m.vector_)];
                    base[i.a()].setDouble(x);
                    NEXT();
                }
                SAVE_PC();
                value::getMember(base[i.a()], b, m);
                NEXT();
            }
            CASE(GETPATH): {
                SAVE_PC();
                const code::Path& path = p->paths_[std::size_t(i.b())];
                const Parameter& whole =
                    path.global_ ? p->globals_[std::size_t(path.base_)]->value() : base[path.base_];
                value::readPath(base[i.a()], whole, path, *p, base);
                NEXT();
            }
            CASE(SETPATH): {
                SAVE_PC();
                const code::Path& path = p->paths_[std::size_t(i.b())];
                Parameter& whole =
                    path.global_ ? p->globals_[std::size_t(path.base_)]->value() : base[path.base_];
                const Parameter v(base[i.a()]);
                value::assignPath(whole, path, *p, base, v);
                break;
            }
            CASE(SPLIT):
                SAVE_PC();
                splitInto(base + i.b(), i.c(), base[i.a()]);
                NEXT();
            CASE(FORPREP):
                SAVE_PC();
                if (!forPrepare(base + i.a(), base[i.b()]))
                    pc += i.sc();
                NEXT();
            CASE(FORLOOP): {
                Parameter* r = base + i.a();
                if (r[0].is(T::Int)) {
                    const std::int64_t step = r[2].asInt();
                    std::int64_t v;
                    if (__builtin_add_overflow(r[0].asInt(), step, &v))
                        break;
                    if (step > 0 ? v > r[1].asInt() : v < r[1].asInt())
                        break;
                    r[0].setInt(v);
                    putInt(base[i.b()], v);
                } else {
                    const double step = r[2].asDouble();
                    const double v = r[0].asDouble() + step;
                    if (step > 0 ? v > r[1].asDouble() : v < r[1].asDouble())
                        break;
                    r[0].setDouble(v);
                    base[i.b()].setDouble(v);
                }
                pc += i.sc();
                POLL();
                NEXT();
            }
            CASE(EACHPREP):
                SAVE_PC();
                eachPrepare(base[i.a()]);
                base[i.a() + 1].setInt(0);
                pc += i.sc();
                NEXT();
            CASE(EACHLOOP): {
                Parameter* r = base + i.a();
                const std::int64_t n = r[1].asInt() + 1;
                const List& l = r[0].asList();
                if (std::uint64_t(n) > l.size())
                    break;
                r[1].setInt(n);
                assignFrom(base[i.b()], l[std::uint64_t(n - 1)]);
                pc += i.sc();
                POLL();
                NEXT();
            }
            CASE(CLEAR):
                for (int j = 0; j < i.b(); ++j)
                    value::release(base[i.a() + j]);
                NEXT();
            CASE(COMMAND): {
                SAVE_PC();
                st.commands_.push_back(CommandFrame{p, ci->base_});
                IString error;
                try {
                    error = currentHost->sendCommand(p->commands_[std::size_t(i.b())]);
                } catch (...) {
                    st.commands_.pop_back();
                    throw;
                }
                st.commands_.pop_back();
                if (!error.empty())
                    throw Exception(error);
                break;
            }
            CASE(LOCK):
                // Taken only while scripts run on several threads; the count lets an error
                // give back what its frames took (see call()).
                if (LocalRuntime::threading()) {
                    scriptLock.lock();
                    ++st.locks_;
                }
                NEXT();
            CASE(UNLOCK):
                if (st.locks_ > 0) {
                    --st.locks_;
                    scriptLock.unlock();
                }
                NEXT();
            CASE(NumOpCodes):
                throw Exception("Invalid instruction.");
            }
        }
    } catch (...) {
        ci->pc_ = pc;
        if constexpr (Debug)
            debugError(st, pc);
        throw;
    }
#undef SAVE_PC
#undef POLL
#undef BOTH_INT
#undef CASE
#undef NEXT
#undef k
#pragma GCC diagnostic pop
#undef BOTH_NUM
}

void run(State& st)
{
    runLoop<false>(st);
}

#if defined(__clang__)
void runDebug(State& st)
#else
[[gnu::cold]] void runDebug(State& st)
#endif
{
    runLoop<true>(st);
}

// The place lines of frames from the innermost down to (not including) depth0, after
// `have` lines that the error already carries; at most 8 in all.
IString places(const State& st, std::size_t depth0, int have, int* added)
{
    IString text;
    int n = 0;
    for (std::size_t f = st.calls_.size(); f > depth0 && have + n < 8; --f) {
        const CallInfo& c = st.calls_[f - 1];
        const std::size_t pc = std::size_t(c.pc_ - c.proto_->code_.data());
        const std::int32_t line = c.proto_->lineOf(pc ? pc - 1 : 0);
        if (have + n == 0)
            text += diag::place(c.proto_->info_, line);
        else
            text += diag::calledFrom(c.proto_->info_, line);
        ++n;
    }
    *added = n;
    return text;
}

// Drops the frames above depth0, releasing what their registers hold.
void unwind(State& st, std::size_t depth0, std::uint32_t resultSlot)
{
    while (st.calls_.size() > depth0) {
        const CallInfo& c = st.calls_.back();
        Parameter* b = st.local_.stack_.data() + c.base_;
        for (int r = 0; r < c.proto_->maxRegs_; ++r)
            value::release(b[r]);
        st.calls_.pop_back();
    }
    value::release(st.local_.stack_[resultSlot]);
}

} // namespace

void ScriptError::addPlaces(const IString& text, int n)
{
    setMessage(IString(what()) + text);
    places_ += n;
}

Host& host()
{
    return *currentHost;
}

void setHost(Host* h)
{
    currentHost = h ? h : &defaultHost;
}

void Host::debug(IDebug*, const IString&) {}

std::size_t breakpointCount()
{
    return breakpoints().count_.load();
}

void clearBreakpoints()
{
    Breakpoints& b = breakpoints();
    const std::lock_guard<std::mutex> guard(b.lock_);
    b.functions_.clear();
    b.lines_.clear();
    b.instructions_.clear();
    b.update();
}

void CompiledFunction::execute(Symbol& symbol, const std::vector<Parameter>& arguments,
                               Parameter* result)
{
    if (int(arguments.size()) != proto_->numArgs_)
        wrongCount(symbol, proto_->numArgs_, int(arguments.size()));
    call(*proto_, &symbol, arguments, result);
}

const code::Proto* protoOf(const Symbol& symbol) noexcept
{
    const FunctionCode* fc = symbol.code().get();
    if (!fc || typeid(*fc) != typeid(CompiledFunction))
        return nullptr;
    return &static_cast<const CompiledFunction*>(fc)->proto();
}

void call(const code::Proto& p, Symbol* symbol, const std::vector<Parameter>& arguments,
          Parameter* result, const CommandFrame* outer)
{
    State& st = state();
    const std::size_t depth0 = st.calls_.size();
    if (depth0 > maxDepth)
        throw ScriptError("Stack overflow: the scripts call too deeply.", 0);
    std::uint32_t top = 0;
    if (depth0) {
        const CallInfo& c = st.calls_.back();
        top = c.base_ + std::uint32_t(c.proto_->maxRegs_);
    }
    const std::uint32_t frameBase = top + 1;
    try {
        ensureStack(st, frameBase + std::uint32_t(p.maxRegs_));
    } catch (const Exception& e) {
        throw ScriptError(e.what(), 0);
    }
    Parameter* b = st.local_.stack_.data() + frameBase;
    st.local_.stack_[top].setInt(0);
    const std::size_t given = std::min(arguments.size(), std::size_t(p.numArgs_));
    for (std::size_t a = 0; a < given; ++a)
        b[a] = arguments[a];
    for (int r = p.numArgs_; r < p.numLocals_; ++r)
        b[r].setInt(0);
    st.calls_.push_back(
        CallInfo{&p, symbol, frameBase, top, p.code_.data(), true, outer ? outer->base_ : 0});
    const int locks0 = st.locks_;
    const GlobalRuntime* runtime = Main::global_ ? Main::global_->globalRuntime() : nullptr;
    const bool debug = runtime && runtime->debugEngaged() && !LocalRuntime::threading();
    // Stepping ends with the outermost call.
    struct EndSteps {
        State& st;
        bool outermost;
        ~EndSteps()
        {
            if (outermost && st.debugUsed_) {
                st.debug_ = DebugState();
                st.debugUsed_ = false;
            }
        }
    } endSteps{st, depth0 == 0};
    try {
        if (debug) {
            st.debugUsed_ = true;
            st.debug_.started_ = true;
            runDebug(st);
        } else {
            run(st);
        }
    } catch (const kelvor::InterruptException&) {
        releaseLocks(st, locks0);
        unwind(st, depth0, top);
        throw;
    } catch (const QuitException&) {
        releaseLocks(st, locks0);
        unwind(st, depth0, top);
        throw;
    } catch (ScriptError& e) {
        releaseLocks(st, locks0);
        int n = 0;
        const IString more = places(st, depth0, e.places(), &n);
        unwind(st, depth0, top);
        e.addPlaces(more, n);
        throw;
    } catch (const std::bad_alloc&) {
        releaseLocks(st, locks0);
        int n = 0;
        const IString text = IString("Out of memory.") + places(st, depth0, 0, &n);
        unwind(st, depth0, top);
        throw ScriptError(text, n);
    } catch (const std::exception& e) {
        releaseLocks(st, locks0);
        int n = 0;
        const IString text = IString(e.what()) + places(st, depth0, 0, &n);
        unwind(st, depth0, top);
        throw ScriptError(text, n);
    }
    Parameter& slot = st.local_.stack_[top];
    if (result)
        moveValue(*result, slot);
    value::release(slot);
    if (st.calls_.empty())
        st.retired_.clear();
}

std::uint64_t definitions() noexcept
{
    return definitionCount.load(std::memory_order_relaxed);
}

void definitionsChanged() noexcept
{
    definitionCount.fetch_add(1, std::memory_order_relaxed);
}

bool running() noexcept
{
    return !state().calls_.empty();
}

void retire(std::shared_ptr<FunctionCode> code)
{
    if (code)
        state().retired_.push_back(std::move(code));
}

const CommandFrame* commandFrame() noexcept
{
    const State& st = state();
    return st.commands_.empty() ? nullptr : &st.commands_.back();
}

Parameter* commandLocal(const IString& name) noexcept
{
    const CommandFrame* f = commandFrame();
    if (!f)
        return nullptr;
    for (const code::LocalInfo& l : f->proto_->locals_)
        if (l.name_.compare(name, IString::Insensitive) == 0)
            return state().local_.stack_.data() + f->base_ + l.reg_;
    return nullptr;
}

} // namespace tavi::vm
