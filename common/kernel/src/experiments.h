// The developer experiments of "program -moo" and "program -mdp": small runs over the engine's
// building blocks (observer signals, type sizes, host names, the label codec, the handle table,
// the extended-precision accumulator) that print what they find. Kernel::moo and Kernel::mdp
// read the words and call these; nothing here keeps state between commands except the value
// generator's memory and the process-wide handle table.
#pragma once

#include "shared/src/archivelabel.h"
#include "utility/src/accumulator.h"
#include "utility/src/textstream.h"

#include <QtCore/QString>

#include <cstdint>
#include <ctime>

namespace kelvorxd {

class Terminal;

namespace experiment {

// A connection that removes itself while its signal emits: writes the value (5) on a line.
void signalDisconnect(kelvor::TextStream& ts);
// The sizes of the scripting value, the kinds of data it holds and a few kernel types.
void taviSize(kelvor::TextStream& ts);
// The calling thread's priority set to the maximum of its scheduling policy; prints nothing.
void highPriorityThread();
// The local domain and host names and the name a look-up of the host name gives.
void domain(kelvor::TextStream& ts);
// Three case-insensitive searches, written as true, true, false.
void caseTest(kelvor::TextStream& ts);
// "0x" and the time in lower-case hexadecimal, on a line.
void id(kelvor::TextStream& ts, std::time_t now);
// The label codec both ways.
void decode(kelvor::TextStream& ts, std::uint64_t code);
void encode(kelvor::TextStream& ts, const QString& text);
// The packed code of an archive label.
std::uint64_t testSave(const kelvor::Label& label);

// Times lookups of `count` objects through an array, a hash map, an ordered map and the
// handle table, writing four lines of times and memory as multiples of the array's. `term`
// (may be null) shows the progress of the index list.
void lookupExperiment(kelvor::TextStream& ts, Terminal* term, std::uint64_t count);

// "Accumulator Error" unless a and b are equal (a NaN never is).
void dComp(double a, double b);
// "Accum ", the value in a field of 22 (exponent form, 16 digits), then each raw word in
// lower-case hexadecimal in a field of 16 followed by a blank; ends the line.
void outAcc(kelvor::TextStream& ts, const kelvor::AccOnly& acc);
// Kind 1: a sine of a uniform draw, now and then times 10,000,000; kind 2: values that come
// back almost negated, from three slots kept between calls; otherwise uniform in [-1, 1].
double generateValue(std::uint32_t kind);

// The self-test battery of the accumulator on fixed data; raises its error at the first check
// that fails. Two results go out as information on `term` (may be null).
void accum(kelvor::TextStream& ts, Terminal* term);
// The repeatability benchmark: 200 passes over 10,240,000 shuffled vectors, each summed
// plainly and with an accumulator; the accumulator's sum must never change. Interruptible.
void testAccum(kelvor::TextStream& ts, std::uint32_t kind);
// The same timing over `count` vectors, `repetitions` times, without the check.
void testAccum2(kelvor::TextStream& ts, std::uint32_t count, std::uint32_t repetitions);
// What an accumulator keeps that plain doubles lose.
void extended(kelvor::TextStream& ts);
// The six lines of "-mdp mult": an accumulator multiplied by 0, 1, -1, 0.1 and -0.1.
QString multiplyText();

} // namespace experiment
} // namespace kelvorxd
