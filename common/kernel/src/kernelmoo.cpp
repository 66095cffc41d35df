// "program -moo": the developer experiments, tried word by word in the order of their table.
// The first experiment whose word matches runs and ends the command, except "parameter",
// "leak" and "accum", after which the entries below them are tried on the next word.
#include "kernel/src/experiments.h"
#include "kernel/src/handlelookup.h"
#include "kernel/src/kernel.h"

#include "module/src/parse.h"
#include "module/src/progress.h"
#include "module/src/terminal.h"

#include "tavi/src/parameter.h"

#include "shared/src/signal.h"
#include "utility/src/poll.h"

#include "base/src/formatcore.h"
#include "base/src/istring.h"
#include "base/src/symtensor.h"
#include "base/src/vect.h"

#include "system/include/system.h"

#include <QtNetwork/QHostInfo>

#include <fmt/format.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kelvorxd {

namespace experiment {

using kelvor::AccOnly;
using kelvor::Accumulator;
using kelvor::Accumulator3;
using kelvor::TextStream;

void signalDisconnect(TextStream& ts)
{
    // The receiver is the key under which the connection is made and removed. It is declared after
    // the signal and so is destroyed before it.
    shared::Signal<int> signal;
    shared::Connector receiver;
    // The callable removes its own connection, which destroys it once the emission ends: it
    // touches none of its state after the call.
    signal.connect(&receiver, [&ts, &signal, &receiver](int value) {
        ts << value << "\n";
        signal.disconnect(&receiver);
    });
    signal(5);
}

void taviSize(TextStream& ts)
{
    // An enumeration without a stated underlying type, so the size printed for it is the one
    // chosen by the platform's compiler.
    enum Plain { PlainValue };
    ts << "sizeof Param " << sizeof(tavi::Parameter) << "\n";
    ts << "sizelf QString " << sizeof(QString) << "\n";
    ts << "sizeof Pointer " << sizeof(tavi::Pointer) << "\n";
    ts << "sizeof DVect3 " << sizeof(DVect3) << "\n";
    ts << "sizeof SymTensor " << sizeof(SymTensor) << "\n";
    ts << "sizeof List      " << sizeof(tavi::List) << "\n";
    ts << "sizeof Map       " << sizeof(tavi::Map) << "\n";
    ts << "sizeof Structure " << sizeof(tavi::Struct) << "\n";
    ts << "sizeof Index     " << sizeof(tavi::Index) << "\n";
    ts << "sizeof Array     " << sizeof(tavi::Array) << "\n";
    ts << "sizeof Memory    " << sizeof(tavi::Memory) << "\n";
    ts << "sizeof Matrix    " << sizeof(tavi::Matrix) << "\n";
    ts << "sizeof Iterator  " << sizeof(tavi::Iterator) << "\n";
    ts << "sizeof Reference " << sizeof(tavi::Reference) << "\n";
    ts << "sizeof AccOnly   " << sizeof(AccOnly) << "\n";
    ts << "sizeof enum " << sizeof(Plain) << "\n";
    ts << "sizeof bool " << sizeof(bool) << "\n";
}

void highPriorityThread()
{
    // The thread whose priority changes is the calling one; no new thread is started.
    const pthread_t self = pthread_self();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int policy = SCHED_OTHER;
    // The policy is read from freshly initialised attributes, so it is the default for new threads
    // and not a query of the running thread.
    pthread_attr_getschedpolicy(&attr, &policy);
    const int priority = sched_get_priority_max(policy);
    pthread_setschedprio(self, priority);
    pthread_attr_destroy(&attr);
}

void domain(TextStream& ts)
{
    ts << "QHostInfo::localDomainName() " << QHostInfo::localDomainName() << "\n";
    const QString host = QHostInfo::localHostName();
    ts << "QHostInfo::localHostName() " << host << "\n";
    // This form of the lookup blocks until the name is resolved or the lookup fails, so a slow
    // name service holds up the command.
    const QHostInfo info = QHostInfo::fromName(host);
    ts << "info.hostName() " << info.hostName() << "\n";
}

// The first two searches differ only in the case of the text and should both succeed; the third
// looks for "-e", which the text does not contain in either case, and should fail.
void caseTest(TextStream& ts)
{
    ts << (caseInsensitiveFind("shear-p", "-p", 0) != std::string::npos) << "\n";
    ts << (caseInsensitiveFind("SHEAR-P", "-p", 0) != std::string::npos) << "\n";
    ts << (caseInsensitiveFind("SHEAR-P", "-e", 0) != std::string::npos) << "\n";
}

// The time is handed in by the caller, so the text depends on the argument alone: 255 gives 0xff.
void id(TextStream& ts, std::time_t now)
{
    ts << fmt::format("0x{:x}", static_cast<std::uint64_t>(now)) << "\n";
}

void decode(TextStream& ts, std::uint64_t code) { ts << kelvor::runtime_decode(code) << "\n"; }

void encode(TextStream& ts, const QString& text)
{
    ts << kelvor::runtime_encode(text.toStdString()) << "\n";
}

std::uint64_t testSave(const kelvor::Label& label) { return label.encode_; }

// ---------------------------------------------------------------------------------------------
// The lookup experiment.

void lookupExperiment(TextStream& ts, Terminal* term, std::uint64_t count)
{
    namespace sys = kelvor::system;
    // 1. The index list.
    std::vector<std::uint64_t> indices;
    // All four timed stages draw their positions from this one list, so they visit the same
    // objects in the same order and their times can be compared. It is built beforehand to keep
    // the cost of the random draws out of the timings.
    indices.reserve(count);
    {
        // With a terminal the progress display is updated on each step; without one the poll is
        // called instead.
        std::unique_ptr<Progress> progress;
        kelvor::Poll poll;
        if (term)
            progress = std::make_unique<Progress>(*term, "Randomizing list");
        for (std::uint64_t j = 0; j < count; ++j) {
            // The loop body runs only for a count above zero, so the division is defined. Position
            // 50 of 200 gives 25 percent.
            const int percent = int(std::min<std::uint64_t>(100 * j / count, 100));
            if (progress)
                progress->setProgress(percent);
            else
                poll();
            // The draw is scaled to the range 0 to count - 1, both ends included. For a count of
            // 11 the largest draw, 2147483647, gives 10, so no index lies past the end.
            const double r = double(std::rand());
            indices.push_back(
                static_cast<std::uint64_t>(r / 2147483647.0 * double(count - 1)));
        }
    }
    // 2. The objects; deleted through `copy` on every way out.
    std::vector<TestData2*> objects;
    // Space is reserved first so that storing a new object never has to reallocate, which could
    // fail and lose the object just created.
    objects.reserve(count);
    std::vector<TestData2*> copy;
    // This guard deletes the objects when the function is left, also by an exception. It works on
    // the list `objects`, which is declared earlier and so outlives it. The array copy, the maps
    // and the handles only refer to the same objects and free nothing.
    struct Owner {
        std::vector<TestData2*>& list;
        ~Owner()
        {
            for (TestData2* t : list)
                delete t;
        }
    } owner{objects};
    for (std::uint64_t k = 0; k < count; ++k)
        objects.push_back(new TestData2);

    // 3. The array baseline.
    std::uint64_t m0 = sys::getProcessMemory();
    // The copy is made between the two memory readings, so its storage is the memory baseline.
    copy = objects;
    std::uint64_t m1 = sys::getProcessMemory();
    // Process memory can shrink between the readings. Taking the smaller one caps the difference
    // at zero from below: 500 before and 400 after gives 0, where a plain unsigned subtraction
    // would wrap round.
    const std::uint64_t baseMemory = m1 - std::min(m0, m1);
    std::uint64_t c0 = sys::getCounter();
    for (std::uint64_t i : indices) {
        TestData2* t = copy[i];
        // Flipping the flag makes every lookup end in a read and a write of the object. The later
        // stages do the same work, which leaves the way to the object as the difference.
        t->setHidden(!t->getHidden());
    }
    std::uint64_t c1 = sys::getCounter();
    const std::uint64_t baseTime = c1 - c0;
    ts << "Array lookup took " << baseTime << " (baseline) using " << baseMemory << "\n";
    ts.flush();

    // Time and memory are written as multiples of the array's: 30 ticks against 10 print as 3. The
    // division is done in doubles, because whole numbers would lose the fraction.
    const auto ratioLine = [&](const char* what, std::uint64_t time, std::uint64_t memory) {
        ts << what << double(time) / double(baseTime) << " using "
           << double(memory) / double(baseMemory) << "\n";
        ts.flush();
    };

    // 4. Hash map.
    {
        // The map is filled between the memory readings but before the counter starts, so memory
        // includes its storage while the time covers lookups alone.
        m0 = sys::getProcessMemory();
        std::unordered_map<std::uint64_t, TestData2*> hash;
        for (std::uint64_t k = 0; k < count; ++k)
            hash[k] = objects[k];
        m1 = sys::getProcessMemory();
        c0 = sys::getCounter();
        for (std::uint64_t i : indices) {
            // This operator would insert a missing key, but every index is below count and was
            // filled in above, so the map does not grow while it is timed.
            TestData2* t = hash[i];
            t->setHidden(!t->getHidden());
        }
        c1 = sys::getCounter();
        ratioLine("Hash lookup took ", c1 - c0, m1 - std::min(m0, m1));
    }
    // 5. Ordered map.
    {
        m0 = sys::getProcessMemory();
        // The surrounding block has already destroyed the hash map, so the two maps are never held
        // at the same time.
        std::map<std::uint64_t, TestData2*> ordered;
        for (std::uint64_t k = 0; k < count; ++k)
            ordered[k] = objects[k];
        m1 = sys::getProcessMemory();
        c0 = sys::getCounter();
        for (std::uint64_t i : indices) {
            TestData2* t = ordered[i];
            t->setHidden(!t->getHidden());
        }
        c1 = sys::getCounter();
        ratioLine("Map lookup took ", c1 - c0, m1 - std::min(m0, m1));
    }
    // 6. Handles, looked up without the checks of lookupHandle.
    {
        m0 = sys::getProcessMemory();
        // Every object is asked for its handle before the second memory reading, so what that
        // costs counts as memory and not as lookup time.
        for (TestData2* t : objects)
            t->handle();
        m1 = sys::getProcessMemory();
        // The handles are copied out in the order of the index list. The timed loop therefore
        // walks this vector directly and does not read the indices; the vector itself is outside
        // the memory figure.
        std::vector<ThingHandle> handles;
        handles.reserve(count);
        for (std::uint64_t i : indices)
            handles.push_back(objects[i]->handle());
        c0 = sys::getCounter();
        for (const ThingHandle& h : handles) {
            // The handle gives the process table and then the entry, which holds the object's
            // address. Nothing is verified on the way, so this depends on the objects staying
            // alive until the guard runs.
            TestData2* t =
                handleLookup.process_[h.originatingProcess_].entries_[h.index_].thing_;
            t->setHidden(!t->getHidden());
        }
        c1 = sys::getCounter();
        ratioLine("Handle lookup took ", c1 - c0, m1 - std::min(m0, m1));
    }
    // 7. Each object returns its handle as it is deleted (Owner).
}

// ---------------------------------------------------------------------------------------------
// The accumulator experiments.

namespace {

// E-form, G-form, D-form and V-form of the number texts.
QString eForm(double v) { return ::toQString(v, 22, 'e', 16, ' '); }
// Fifteen digits do not tell all doubles apart, so two values that differ only in their last bits
// can give equal text. The comparisons made with this form are that much looser than those of
// dComp.
QString gForm(double v) { return ::toQString(v, 20, 'g', 15, ' '); }
// One digit before the point and 17 after it are enough to tell any two doubles apart.
std::string dForm(double v) { return kelvor::fw(v, 24, 'e', 17); }
std::string vForm(const DVect3& v) { return kelvor::fw(v, 64, 'e', 17); }

const char* const hyphens29 = "-----------------------------";
const char* const hyphens65 =
    "-----------------------------------------------------------------";
const char* const hyphens38 = "--------------------------------------";

void line(TextStream& ts, const char* text) { ts << text << "\n"; }

// Adds the terms in order to a fresh accumulator, writing it after each term.
AccOnly addListed(TextStream& ts, std::initializer_list<double> terms)
{
    // Writing the state after every term lets a reader find the first step at which two orders
    // stop agreeing.
    AccOnly acc;
    for (double t : terms) {
        acc.accumulate(t);
        outAcc(ts, acc);
    }
    return acc;
}

// Messages are dropped when there is no terminal. The text is an argument of the format, so
// percent signs in it are not read as placeholders.
void information(Terminal* term, const QString& text)
{
    if (term)
        term->information("%1", text);
}

// State of generateValue for kind 2: three waiting values and the slot whose turn it is. Zero
// marks an empty slot. The state lasts between calls and is shared by testAccum and testAccum2.
double generatorLast[3] = {0.0, 0.0, 0.0};
std::uint32_t generatorCount = 0;

// A position in [0, n) from a draw of rand, without overflow.
std::size_t drawPosition(std::size_t n)
{
    // The draw is widened to 64 bits before it is multiplied: with 10240000 positions the product
    // reaches about 2.2e16, far more than 32 bits can hold.
    const std::uint64_t r = std::uint64_t(std::rand());
    // The largest draw would give n itself, so the result is capped at n - 1. With n = 10 a draw
    // of 1073741824 gives 5. The caller must pass at least 1.
    return std::min<std::size_t>(std::size_t(r * n / 2147483647u), n - 1);
}

} // namespace

// The comparison is exact, with no tolerance, because the experiments expect the same double from
// every order of the terms. Written as a negated equality it also throws when either value is not
// a number.
void dComp(double a, double b)
{
    if (!(a == b))
        throw Exception("Accumulator Error");
}

// The raw words follow the rounded value in hexadecimal, so two accumulators that round to the
// same double can still be seen to differ inside.
void outAcc(TextStream& ts, const AccOnly& acc)
{
    std::string text = "Accum " + eForm(acc.toDouble()).toStdString() + " ";
    for (std::uint64_t word : acc.getData())
        text += kelvor::fw(fmt::format("{:x}", word), 16) + " ";
    ts << text << "\n";
}

double generateValue(std::uint32_t kind)
{
    // A draw from 0 to 1, both ends included.
    const auto draw = [] { return double(std::rand()) / 2147483647.0; };
    // Sines between -1 and 1, of which about one in a thousand is enlarged ten million times, so
    // that large and small terms meet in one sum.
    if (kind == 1) {
        const double a = std::sin(2.0 * M_PI * draw());
        return draw() > 0.999 ? 10000000.0 * a : a;
    }
    // Every value is followed three calls later by almost its negative. A draw of 0.5 is answered
    // by -0.49999999999999965, and the pair leaves only about 3.5e-16, which a careless sum would
    // lose.
    if (kind == 2) {
        double& slot = generatorLast[generatorCount];
        double result;
        // An empty slot takes a new draw and a filled one gives its partner and is emptied. A draw
        // of exactly zero leaves the slot empty, so the next turn simply draws again.
        if (slot != 0.0) {
            result = slot * -0.9999999999999993;
            slot = 0.0;
        } else {
            result = draw();
            slot = result;
        }
        // The slots take turns, so callers that draw x, y and z in that order get pairs that
        // cancel within one coordinate.
        generatorCount = (generatorCount + 1) % 3;
        return result;
    }
    // Every other kind gives values spread evenly from -1 to 1.
    return 2.0 * draw() - 1.0;
}

// Runs the numbered checks in order. The first mismatch throws, so later blocks are not reached
// and the output ends near the failing sum.
void accum(TextStream& ts, Terminal* term)
{
    // 1.
    {
        AccOnly a(1.0);
        ts << a.toDouble() << "\n";
        a.accumulate(2.0);
        ts << a.toDouble() << "\n";
        dComp(a.toDouble(), 3.0);
    }
    // 2.
    {
        // Two terms of nearly equal size and opposite sign. A single value must come back
        // unchanged, and the sum of two must equal the correctly rounded double sum.
        const double a = 0.0027586185899407287;
        const double b = -0.0028824702164800585;
        AccOnly ab(b);
        ts << eForm(ab.toDouble()) << " " << eForm(b) << "\n";
        dComp(ab.toDouble(), b);
        AccOnly aa(a);
        ts << gForm(aa.toDouble()) << " " << gForm(a) << "\n";
        dComp(aa.toDouble(), a);
        aa.accumulate(b);
        ts << gForm(aa.toDouble()) << " " << gForm(a + b) << "\n";
        dComp(aa.toDouble(), a + b);
        line(ts, hyphens29);
    }
    // 3. Three terms in two orders.
    {
        // Writes each term in an accumulator of its own and then the running sum, so the words of
        // a term can be set beside the state it changes.
        const auto run = [&](double t0, double t1, double t2) {
            AccOnly running(t0);
            outAcc(ts, AccOnly(t0));
            outAcc(ts, running);
            for (double t : {t1, t2}) {
                running.accumulate(t);
                outAcc(ts, AccOnly(t));
                outAcc(ts, running);
            }
            return running.toDouble();
        };
        const double first =
            run(0.0027586185899407287, 0.0001238516265393301, 0.005447363285592614);
        line(ts, hyphens29);
        const double second =
            run(0.0001238516265393301, 0.005447363285592614, 0.0027586185899407287);
        dComp(first, second);
        line(ts, hyphens29);
    }
    // 4. Seven terms in two orders.
    {
        const auto run = [&](std::initializer_list<double> terms) {
            AccOnly running;
            for (double t : terms) {
                // Checks that the term survives storage before it is added. The test compares text
                // of 15 digits, not bits.
                if (gForm(AccOnly(t).toDouble()) != gForm(t))
                    throw Exception("Accumulator test error.");
                running.accumulate(t);
                outAcc(ts, running);
            }
            return running.toDouble();
        };
        // The first six terms nearly cancel, so the tiny seventh has a real share in the total and
        // lost low bits would show. The second order moves the first term to fourth place.
        const double first = run({0.0027586185899407287, -0.0028824702164800585,
                                  0.0001238516265393301, 0.005447363285592614,
                                  -0.0013636765971713112, -0.004083686688421303,
                                  2.6756963660529102e-18});
        line(ts, hyphens29);
        const double second = run({-0.0028824702164800585, 0.0001238516265393301,
                                   0.005447363285592614, 0.0027586185899407287,
                                   -0.0013636765971713112, -0.004083686688421303,
                                   2.6756963660529102e-18});
        dComp(first, second);
    }
    // 5. The vector accumulator in two orders.
    {
        // The z column holds the seven terms of the previous block, and the second order below
        // applies the same move, so that case is repeated through the vector form with two more
        // columns beside it.
        const DVect3 v[7] = {
            DVect3(-0.001616160631664954, 0.0023361028292429122, 0.0027586185899407287),
            DVect3(0.0039299807354179475, -0.0009244791899722198, -0.0028824702164800585),
            DVect3(-0.002313820103752993, -0.0014116236392706922, 0.0001238516265393301),
            DVect3(0.0032116146563697994, 0.022215631484716877, 0.005447363285592614),
            DVect3(0.0020223001153843083, -0.009270650727514972, -0.0013636765971713112),
            DVect3(-0.0052339147717541095, -0.012944980757201907, -0.004083686688421303),
            DVect3(5.0951628526513216e-18, 1.1378883243422129e-18, 2.6756963660529102e-18)};
        Accumulator3 first;
        for (const DVect3& w : v)
            first.accumulate(w);
        Accumulator3 second;
        for (int k : {1, 2, 3, 0, 4, 5, 6})
            second.accumulate(v[k]);
        // One text of 17 decimals holds all three components, so a single comparison covers them.
        const QString firstText = ::toQString(first.toDVect<DVect3>(), 0, 'e', 17);
        const QString secondText = ::toQString(second.toDVect<DVect3>(), 0, 'e', 17);
        information(term, " test1 = " + firstText);
        information(term, " test2 = " + secondText);
        if (firstText != secondText)
            throw Exception("Accumulator test error.");
        line(ts, hyphens65);
    }
    // 6. Negative terms in two orders, with the plain running sum beside the accumulator.
    {
        // The start is far too small to affect a double of a few hundred, so the plain sum drops
        // it at the first term. The plain sum is only printed; agreement is required of the
        // accumulator alone.
        const double start = -1.0599433636300703e-29;
        const auto run = [&](std::initializer_list<double> terms) {
            AccOnly acc(start);
            double plain = start;
            ts << eForm(plain);
            outAcc(ts, acc);
            for (double t : terms) {
                acc.accumulate(t);
                plain += t;
                ts << eForm(plain);
                outAcc(ts, acc);
            }
            line(ts, hyphens65);
            return acc.toDouble();
        };
        const double first = run({-228.10305317261162, -373.552607729908, -105.80004277180859,
                                  -8.884575807147826});
        const double second = run({-228.10305317261162, -8.884575807147826,
                                   -373.552607729908, -105.80004277180859});
        dComp(first, second);
    }
    // 7. Fourteen vectors in two orders: two tiny, three zero, the others from about 8 to
    // about 4400 of both signs.
    {
        // The second order below takes entries 7 to 11 ahead of entries 5 and 6. All three
        // components are summed, but only x is written and compared.
        const DVect3 w[14] = {
            DVect3(-1.0599433636300703e-29, -4.529582125906676e-30, 1.2271454419470166e-28),
            DVect3(0.0, 0.0, 0.0),
            DVect3(373.552607729908, -1204.6531871250946, 88.41036592280273),
            DVect3(-228.10305317261162, -68.67978890177224, -3365.939942836998),
            DVect3(-105.80004277180859, 2207.8461893462054, -17.230958817102645),
            DVect3(4391.870564120617, -8.884575807147826, 655.0291170263719),
            DVect3(-2930.1871458311277, 512.7380416928413, -44.88133009562361),
            DVect3(12.963487531196548, -3977.1029163371056, 1490.561102835416),
            DVect3(5.2608722772228566e-30, -8.751654800348612e-30, 1.1537003766013886e-29),
            DVect3(0.0, 0.0, 0.0),
            DVect3(-8.120957306226813, 301.44970263011425, -2784.5582910342694),
            DVect3(1766.3047815502043, -23.917066408735613, 9.551378044516093),
            DVect3(0.0, 0.0, 0.0),
            DVect3(-641.2809954017416, 4102.995834921175, -1177.0484123946157)};
        Accumulator3 first;
        for (const DVect3& v : w)
            first.accumulate(v);
        Accumulator3 second;
        for (int k : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 5, 6, 12, 13})
            second.accumulate(w[k]);
        outAcc(ts, first.x());
        outAcc(ts, second.x());
        dComp(first.x().toDouble(), second.x().toDouble());
    }
    // 8. Five mixed terms in three interleavings that keep the order within each sign.
    {
        // The terms with a minus sign are entries 0, 1 and 3, those with a plus sign 2 and 4. Each
        // order below lists both groups in rising order and varies only how they are mixed.
        const double e[5] = {-5.861840646908598e-29, -35123.797510949815, 15822.194029101593,
                             -644.6835456473066, 22193.164597060302};
        AccOnly first, second, third;
        for (int k : {0, 1, 2, 3, 4})
            first.accumulate(e[k]);
        for (int k : {2, 4, 0, 1, 3})
            second.accumulate(e[k]);
        for (int k : {0, 2, 1, 3, 4})
            third.accumulate(e[k]);
        outAcc(ts, first);
        outAcc(ts, second);
        ts << eForm(third.toDouble()) << "\n";
        // Both later sums are checked against the first, which makes all three equal.
        dComp(first.toDouble(), second.toDouble());
        dComp(first.toDouble(), third.toDouble());
    }
    // 9. Near cancellation.
    {
        // The pairs leave about 4e-16 and 3e-16, so the whole result lies in the last digits of
        // the terms. One order cancels each pair at once, the other adds the two positive terms
        // first.
        const double p1 = 0.5850093081453902, n1 = -0.5850093081453898;
        const double n2 = -0.5635853144932398, p2 = 0.5635853144932401;
        AccOnly a, b;
        for (double t : {p1, n1, n2, p2})
            a.accumulate(t);
        for (double t : {p1, p2, n2, n1})
            b.accumulate(t);
        ts << " test12 = ";
        outAcc(ts, a);
        ts << " test22 = ";
        outAcc(ts, b);
        // The plain sums of both orders are written for comparison by eye and are not tested,
        // since rounding may make them differ.
        ts << eForm(((p1 + n1) + n2) + p2) << "\n";
        ts << eForm(((p1 + p2) + n2) + n1) << "\n";
        dComp(a.toDouble(), b.toDouble());
    }
    // 10. Fourteen terms in two orders, written after every term.
    {
        const double tiny1 = -3.87758066590131e-33, tiny2 = -4.19139458025055e-17;
        // Four terms of 10000 and four of -10000 cancel completely, which leaves the two tiny
        // terms, about -4.19e-17 together. The second order also swaps those two, and the zeros
        // must change nothing.
        const AccOnly first = addListed(ts, {10000, 10000, 10000, -10000, 10000, -10000, -10000,
                                             -10000, 0, 0, 0, 0, tiny1, tiny2});
        const AccOnly second = addListed(ts, {10000, 10000, 10000, 10000, -10000, -10000,
                                              -10000, -10000, 0, 0, 0, 0, tiny2, tiny1});
        dComp(first.toDouble(), second.toDouble());
        line(ts, hyphens38);
    }
    // 11. Twenty-three terms in two orders: eight within 0.00003 of 10000 or -10000,
    // fourteen zeros and one tiny term.
    {
        // The second order has the same terms with the zeros in other places, so the check also
        // covers zeros added between large terms.
        const double a = -9999.9999997941, b = 9999.99997417733, c = 10000.000000159;
        const double d = -10000.0000012346, e = 9999.99999876543, f = -9999.99998765432;
        const double g = 10000.0000234567, h = -10000.0000123456, t = 3.08480850543424e-54;
        const AccOnly first = addListed(
            ts, {a, b, 0, 0, c, d, 0, 0, 0, e, f, 0, 0, t, g, 0, 0, h, 0, 0, 0, 0, 0});
        const AccOnly second = addListed(
            ts, {h, 0, g, 0, 0, t, f, e, 0, 0, 0, d, 0, c, 0, 0, b, 0, 0, a, 0, 0, 0});
        dComp(first.toDouble(), second.toDouble());
    }
    // 12. Eight terms in two orders.
    {
        // Terms above 13000 leave about -0.0089, so most leading digits cancel and the result
        // depends on the digits that remain.
        const AccOnly first =
            addListed(ts, {13500, 13499.9923011714, -13500, 16499.9954024426,
                           -13499.9978833473, -16499.9987424706, 16500, -16500});
        const AccOnly second =
            addListed(ts, {13500, -13500, 16499.9954024426, -16499.9987424706,
                           13499.9923011714, 16500, -13499.9978833473, -16500});
        dComp(first.toDouble(), second.toDouble());
    }
    // 13. Raw words.
    {
        AccOnly acc;
        // The state is loaded directly as words, not reached by adding, and one tiny term is then
        // added. The outcome is only written; nothing is compared.
        acc.setData({0x40a6cc5144d90c39ull, 0xc688aba789941000ull, 0, 0});
        acc.accumulate(8.897145579588424e-36);
        outAcc(ts, acc);
    }
    // 14 and 15. Permutations of twelve terms.
    const std::vector<double> v12 = {
        439.9936242840971,    1.5153968722347924e-13, 254.1340270595351,
        1016.6797320049083,   862.324938760405,       345.02308270399516,
        0.003323579414600219, 8.897145579588424e-36,  86.27057946974043,
        0.06595201079463929,  0.04117448305660312,    0.009467193865233989};
    // The same twelve values as v12 in another order. An edit to one list must be made in the
    // other too, or the consistency check below throws.
    const std::vector<double> v22 = {
        439.9936242840971,    1.5153968722347924e-13, 345.02308270399516,
        8.897145579588424e-36, 1016.6797320049083,    254.1340270595351,
        862.324938760405,     0.06595201079463929,    0.003323579414600219,
        0.009467193865233989, 0.04117448305660312,    86.27057946974043};
    {
        // Equal sizes, and each of the twelve distinct values found exactly once in the other
        // list, show that the two are permutations. Without this a typing error could pass for an
        // accumulator error.
        if (v12.size() != v22.size())
            throw Exception("Setup error");
        for (std::size_t i = 0; i < v12.size(); ++i) {
            if (std::count(v22.begin(), v22.end(), v12[i]) != 1)
                throw Exception("List consistency error, value %1 index %2 in v12 not found in v22",
                                v12[i], i);
        }
        // Leaves out one value at a time and compares the two orders of the other eleven. If they
        // differ, the message names the value whose removal did not help, which narrows the search
        // for the term at fault.
        for (std::size_t i = 0; i < v12.size(); ++i) {
            AccOnly a, b;
            for (std::size_t k = 0; k < v12.size(); ++k)
                if (k != i)
                    a.accumulate(v12[k]);
            // The value is known to be present from the check above. Skipping by position and not
            // by value leaves out exactly one entry.
            const auto skip = std::find(v22.begin(), v22.end(), v12[i]);
            for (auto it = v22.begin(); it != v22.end(); ++it)
                if (it != skip)
                    b.accumulate(*it);
            if (a.toDouble() != b.toDouble())
                throw Exception("Removing value %1 index %2 from v12 still causes error.",
                                v12[i], i);
        }
    }
    {
        // Now all twelve terms are added. Each line has the term, the plain sum so far and the
        // accumulator, so the step where the orders part can be found.
        const auto run = [&](const char* title, const std::vector<double>& terms) {
            line(ts, title);
            AccOnly acc;
            double plain = 0.0;
            for (double t : terms) {
                acc.accumulate(t);
                plain += t;
                ts << "Add " << eForm(t) << " d " << eForm(plain) << ": ";
                outAcc(ts, acc);
            }
            return acc.toDouble();
        };
        const double first = run("FIRST -----------------------------------------", v12);
        const double second = run("SECOND -----------------------------------------", v22);
        dComp(first, second);
    }
}

namespace {

// The timed plain and accumulator sums of the vectors, in array order.
struct TimedSums {
    DVect3 plain;
    DVect3 accumulated;
    // Both times are differences of getCounter readings and are in that counter's units; the
    // callers use them as totals and ratios.
    std::uint64_t plainTime = 0;
    std::uint64_t accumTime = 0;
};

// Sums the same vectors twice, first in plain doubles and then in the accumulator. When a poll is
// given it is called once per vector in both loops, so its cost falls on both times.
TimedSums timedSums(const std::vector<DVect3>& v, kelvor::Poll* poll)
{
    TimedSums r;
    const std::uint64_t c0 = kelvor::system::getCounter();
    double x = 0.0, y = 0.0, z = 0.0;
    for (const DVect3& w : v) {
        x += w.x();
        y += w.y();
        z += w.z();
        if (poll)
            (*poll)();
    }
    // One reading ends the first interval and starts the second, so nothing between the loops goes
    // uncounted.
    const std::uint64_t c1 = kelvor::system::getCounter();
    Accumulator3 acc;
    for (const DVect3& w : v) {
        acc.accumulate(w);
        if (poll)
            (*poll)();
    }
    const std::uint64_t c2 = kelvor::system::getCounter();
    // The results are stored after the last reading, which keeps the copying out of the plain
    // time.
    r.plain = DVect3(x, y, z);
    r.accumulated = acc.toDVect<DVect3>();
    r.plainTime = c1 - c0;
    r.accumTime = c2 - c1;
    return r;
}

// Makes as many swaps as there are vectors, with both positions drawn from the whole list. Drawing
// the same position twice changes nothing. An empty list never enters the loop, so drawPosition is
// not called with zero.
void shuffle(std::vector<DVect3>& v)
{
    const std::size_t n = v.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t a = drawPosition(n);
        const std::size_t b = drawPosition(n);
        std::swap(v[a], v[b]);
    }
}

void totals(TextStream& ts, std::uint64_t totRef, std::uint64_t totAccum)
{
    ts << "TotRef = " << totRef << "\n";
    ts << "TotAccum = " << totAccum << "\n";
    // The extra time in percent: 200 against 500 gives 150. Both totals become doubles before the
    // subtraction, so a faster accumulator gives a negative number and does not wrap round.
    ts << "Increase = " << (double(totAccum) - double(totRef)) * 100.0 / double(totRef) << "\n";
}

} // namespace

void testAccum(TextStream& ts, std::uint32_t kind)
{
    kelvor::Poll poll;
    // The fixed seed makes the draws repeat from run to run, so a failing order can be produced
    // again.
    std::srand(1);
    constexpr std::size_t count = 10240000;
    std::vector<DVect3> v;
    v.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Separate statements fix the order of the draws, which function arguments would not. For
        // kind 2 this ties x, y and z each to one slot of the generator.
        const double x = generateValue(kind);
        const double y = generateValue(kind);
        const double z = generateValue(kind);
        v.emplace_back(x, y, z);
    }
    std::uint64_t totRef = 0, totAccum = 0;
    DVect3 reference;
    for (int pass = 0; pass < 200; ++pass) {
        // The list is shuffled before the first sum as well. Each pass goes on from the order the
        // last one left, always with the same vectors.
        shuffle(v);
        const TimedSums s = timedSums(v, &poll);
        totRef += s.plainTime;
        totAccum += s.accumTime;
        ts << pass << " = " << vForm(s.plain) << "accum = " << vForm(s.accumulated) << "\n";
        // The first pass sets the reference and each later one must match it exactly in all three
        // components. The plain sums are written beside it but not compared.
        if (pass == 0)
            reference = s.accumulated;
        else if (!(s.accumulated.x() == reference.x() && s.accumulated.y() == reference.y() &&
                   s.accumulated.z() == reference.z()))
            throw Exception("Accumulator test error.");
    }
    totals(ts, totRef, totAccum);
}

// A small variant to be read by eye: it always uses the cancelling pairs of kind 2, lists the y
// values in their shuffled order before each sum, and writes both totals without testing them.
void testAccum2(TextStream& ts, std::uint32_t count, std::uint32_t repetitions)
{
    std::srand(1);
    std::vector<DVect3> v;
    v.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const double x = generateValue(2);
        const double y = generateValue(2);
        const double z = generateValue(2);
        v.emplace_back(x, y, z);
    }
    std::uint64_t totRef = 0, totAccum = 0;
    for (std::uint32_t j = 0; j < repetitions; ++j) {
        if (count != 0)
            shuffle(v);
        // The test for zero replaces a negative zero with a positive one, so that no stray minus
        // sign is printed.
        for (const DVect3& w : v)
            ts << "Value = " << kelvor::fw(w.y() == 0.0 ? 0.0 : w.y(), 64, 'e', 17) << "\n";
        // No poll is passed, so the times hold nothing but the additions.
        const TimedSums s = timedSums(v, nullptr);
        totRef += s.plainTime;
        totAccum += s.accumTime;
        ts << "rep = " << ::clipLen(kelvor::fw(j, 2), 2) << " ref = " << vForm(s.plain)
           << "accum = " << vForm(s.accumulated) << "\n";
    }
    totals(ts, totRef, totAccum);
}

void extended(TextStream& ts)
{
    const auto d = [&](double v) { ts << "d = " << dForm(v) << "\n"; };
    // Shows the bits of the double, where a difference in the last place is plain to see: 1.0
    // gives 3ff0000000000000.
    const auto hex = [&](double v) {
        ts << fmt::format("hex = {:x}", std::bit_cast<std::uint64_t>(v)) << "\n";
    };
    // 1.
    d(AccOnly(1.0).toDouble());
    d(AccOnly(10.0).toDouble());
    // 2. The accumulator, then the same sum in doubles.
    for (double v : {-1.23456789012345e+25, -1.23456789012345e-25, 2.0}) {
        d(AccOnly(v).toDouble());
        d(v);
    }
    // For each pair the accumulator's sum is written first and the double sum below it. The pairs
    // run from equal terms through partial cancellation to a sum of zero.
    const std::pair<double, double> sums[] = {{1.0, 1.0},
                                              {1.234567, 1.234567},
                                              {-1.234567, -1.234567},
                                              {1.234567, -1.0},
                                              {1.234567, -1.234567},
                                              {1000.0, -999.0},
                                              {123456789.0, -223456789.0},
                                              {123456789.0, -123456789.1}};
    for (const auto& [a, b] : sums) {
        AccOnly acc(a);
        acc.accumulate(b);
        d(acc.toDouble());
        d(a + b);
    }
    // 3 to 6. Many small terms.
    const double s = 2.2204460492503132e-17;
    // The term is smaller than half the gap between 1.0 and the doubles on either side, so adding
    // it to 1.0 in doubles, or subtracting it, gives 1.0 again.
    ts << "s = " << dForm(s) << "\n";
    {
        AccOnly acc(1.0);
        // The plain sum therefore stays at 1.0 through all 10000 steps, while the exact total has
        // moved by about 2.2e-13. The last line of the block gives that total with the product
        // formed first.
        double plain = 1.0;
        for (int k = 0; k < 10000; ++k) {
            acc.accumulate(s);
            plain += s;
        }
        d(acc.toDouble());
        d(plain);
        d(1.0 + 10000 * s);
    }
    {
        AccOnly acc(1.0);
        double plain = 1.0;
        for (int k = 0; k < 10000; ++k) {
            acc.accumulate(-s);
            plain += -s;
        }
        d(acc.toDouble());
        hex(acc.toDouble());
        d(plain);
        d(1.0 - 10000 * s);
        hex(1.0 - 10000 * s);
    }
    {
        // One hundred million subtractions of 1e-20 amount to 1e-12. There is no plain sum here;
        // the accumulator is set against the directly computed value, in digits and in bits.
        AccOnly acc(1.0);
        for (int k = 0; k < 100000000; ++k)
            acc.accumulate(-1e-20);
        d(acc.toDouble());
        hex(acc.toDouble());
        d(1.0 - 100000000 * 1e-20);
        hex(1.0 - 100000000 * 1e-20);
    }
}

} // namespace experiment

void Kernel::moo(Parse& parse)
{
    // A word's place, counted from 0, is its case number below. A new word at the end keeps the
    // numbers; one put in between shifts the cases after it.
    static constexpr std::string_view words[] = {
        "signal-disconnect", "tavi-size", "high-priority-thread", "domain", "lookup-experiment",
        "crash", "test", "parameter", "leak", "decode", "encode", "id", "accum", "testaccum",
        "testaccum2", "accum5", "extended"};
    constexpr std::size_t n = std::size(words);
    // The first table entry still to be tried. It only grows, so a word cannot be used again once
    // its place has been passed.
    std::size_t from = 0;
    while (from < n) {
        // The table size stands for "no match" and leads to the default case, which ends the
        // command without a message.
        std::size_t match = n;
        for (std::size_t k = from; k < n; ++k) {
            if (parse.isKeyword(words[k]) == kelvor::IParse::rcOK) {
                match = k;
                break;
            }
        }
        switch (match) {
        case 0:
            experiment::signalDisconnect(parse);
            return;
        case 1:
            experiment::taviSize(parse);
            return;
        case 2:
            experiment::highPriorityThread();
            return;
        case 3:
            experiment::domain(parse);
            return;
        case 4: {
            // The objects of a larger count would exhaust memory before an error could be given.
            const std::uint64_t count = parse.toULong(nullptr, 0, 10000000);
            experiment::lookupExperiment(parse, getTerminal(), count);
            return;
        }
        case 5:
            // A data file must not be able to end the program and lose unsaved work.
            throw Exception("Crash experiment disabled.");
        case 6:
            experiment::caseTest(parse);
            return;
        case 7:
            parse << "Size of parameter " << sizeof(tavi::Parameter) << "\n";
            break;
        case 8:
            parse << "Leaked Memory";
            break;
        case 9:
            experiment::decode(parse, parse.toULong());
            return;
        case 10:
            experiment::encode(parse, parse.toString());
            return;
        case 11:
            experiment::id(parse, std::time(nullptr));
            return;
        case 12:
            // A failed check throws from here, so the words after this one are then not tried.
            experiment::accum(parse, getTerminal());
            break;
        case 13:
            experiment::testAccum(parse, parse.toUInt(nullptr, 1));
            return;
        case 14: {
            // Each number is read in a statement of its own, because the order in which call
            // arguments are evaluated is not fixed and the two could be exchanged.
            const std::uint32_t count = parse.toUInt();
            const std::uint32_t repetitions = parse.toUInt();
            experiment::testAccum2(parse, count, repetitions);
            return;
        }
        case 15:
            return;
        case 16:
            experiment::extended(parse);
            return;
        default:
            return;
        }
        // Reached only by the cases that break. After "parameter", place 7, the search goes on at
        // place 8 with "leak"; after "accum", place 12, at 13 with "testaccum".
        from = match + 1;
    }
}

} // namespace kelvorxd
